#pragma once
// The preparsed libraries the framework plug-ins register: each library's file is read once,
// at its first attach, into a tree of its own that stays while the program runs, so that later
// attaches copy that tree into the code model instead of reading the file again. A read that
// fails (the file is missing, unreadable or not well-formed) is logged and not kept: the library
// is attached with what was read, and the next attach reads the file again, so that a file
// mended meanwhile is taken without a restart.

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/PhpMember/CodeStructureTree.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CPreparseManager : public IPreparseManager
{
public:
    using CTree = CCodeStructureTree<CPhpMember>;

    CPreparseManager() = default;
    ~CPreparseManager() override = default;
    CPreparseManager(const CPreparseManager&) = delete;
    CPreparseManager& operator=(const CPreparseManager&) = delete;

    // Set by the parser component while it initialises, before anyone can reach the manager:
    // the code model is its "IParserComponent"'s.
    void SetApplication(QM::SDK::IApplication* pApplication) { m_pApplication = pApplication; }

    void Reserved(const std::wstring&, const std::wstring&) override {}
    void AddLibrary(const std::wstring& sName, const std::wstring& sPath) override;
    void AttachLibrary(const std::wstring& sName) override;
    void DetachLibrary(const std::wstring& sName) override;

    // The names registered, in the order of their first registration, and the file of one
    // (empty for a name never registered). Inline, so that a plug-in's test reads them without
    // linking the parser.
    const std::vector<std::wstring>& GetLibraryNames() const { return m_aNames; }
    std::wstring GetLibraryPath(const std::wstring& sName) const
    {
        const auto it = m_registry.find(sName);
        return it == m_registry.end() ? std::wstring() : it->second;
    }
    // Whether a read of the library's file has succeeded.
    bool HasReadLibrary(const std::wstring& sName) const
    {
        const auto it = m_cache.find(sName);
        return it != m_cache.end() && it->second;
    }

    // The tree read for the library; null when no read of it has succeeded.
    const CTree* GetCachedLibrary(const std::wstring& sName) const;

private:
    ICodeStructure* GetCodeStructure() const;

    QM::SDK::IApplication* m_pApplication = nullptr;
    // Library name to the tree of its one successful read (names compare exactly).
    std::map<std::wstring, std::unique_ptr<CTree>> m_cache;
    // Library name to its file.
    std::map<std::wstring, std::wstring> m_registry;
    std::vector<std::wstring> m_aNames;
};

} // namespace QM::SyntaxParser
