#pragma once
// The parser mode of files that no file type of the library claims: whenever a parser document
// is made for a file whose extension none of the library's types lists, the extension is
// associated with the mode (the factory's name) the document got, and the document factories
// ask for that mode the next time such a file opens. The associations are kept in the settings
// store under "SynxFiles" (one value per extension, named by it, holding the mode), each one
// written as soon as it is learned, so portable mode keeps them and a crash loses none.

#include <boost/signals2/trackable.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QM::SDK
{
class IFileType;
class IQMRegistryManager;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CParserComponent;
class ISynxDocument;
class ISynxDocumentManager;

class CParserModeResolver : public boost::signals2::trackable
{
public:
    // The key of the associations below the settings root.
    static constexpr const wchar_t* kKey = L"SynxFiles";

    CParserModeResolver();
    ~CParserModeResolver();
    CParserModeResolver(const CParserModeResolver&) = delete;
    CParserModeResolver& operator=(const CParserModeResolver&) = delete;

    // Called once, right after the component registered its file types: takes their extensions,
    // listens to the component's parser-document manager (when it has one) and loads the
    // associations from the application's settings store.
    void RegisterFileTypes(const std::vector<QM::SDK::IFileType*>& aTypes, CParserComponent* pComponent);
    // The same with the parts named; either may be null.
    void RegisterFileTypes(const std::vector<QM::SDK::IFileType*>& aTypes, ISynxDocumentManager* pManager,
                           QM::SDK::IQMRegistryManager* pStore);
    // Learns from the documents the manager sets up from now on.
    void Connect(ISynxDocumentManager* pManager);

    // The mode associated with the path's extension (letter case counts), "" for none.
    std::wstring GetParserMode(const std::wstring& sPath) const;
    // The extension without the dot: from the last dot of the file name, "" when there is none;
    // a name ending in a lone dot has none either.
    static std::wstring GetExtension(const std::wstring& sPath);

    // The manager's signal that a parser document was set up.
    void OnDocumentCreated(std::shared_ptr<ISynxDocument> pDocument);

    // Reads the associations from the store (adding to those known).
    void Load();
    // Writes every association to the store; learning already writes each one.
    void Save();

    const std::map<std::wstring, std::wstring>& GetAssociations() const { return m_associations; }

private:
    bool IsKnown(const std::wstring& sExtension) const;
    void Store(const std::wstring& sExtension, const std::wstring& sMode);

    // Folded (letter case ignored): the file types match extensions that way.
    std::set<std::wstring> m_knownExtensions;
    std::map<std::wstring, std::wstring> m_associations;
    QM::SDK::IQMRegistryManager* m_pStore = nullptr;
};

} // namespace QM::SyntaxParser
