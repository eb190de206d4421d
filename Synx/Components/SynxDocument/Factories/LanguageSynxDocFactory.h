#pragma once
// The base of the built-in language factories: it holds the language's file type, the parser
// component, and what an editor document of the language starts from (its code format and its
// language parser), and equips an editor document in one step: the test whether it takes the
// host, the common start, the factory's own parts, the factory's name.

#include "Synx/Components/SynxDocument/Factories/CommonSynxDocFactory.h"

namespace QM::SyntaxParser
{

class CFileType;

class CLanguageSynxDocFactory : public CCommonSynxDocFactory
{
public:
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                       bool bForced) final;

protected:
    // szFormat: the code format of its editor documents (none for a null name).
    CLanguageSynxDocFactory(CParserComponent* pComponent, QM::SDK::IApplication* pApplication,
                            std::unique_ptr<CFileType> pFileType, const wchar_t* szFormat,
                            TParserMaker fnMake);
    ~CLanguageSynxDocFactory() override;

    // The factory's own parts of an editor document after the common start: its handlers
    // registered and its components added in their order.
    virtual void AddEditingParts(const std::shared_ptr<ISynxDocument>& pDocument,
                                 const SEditing& editing) = 0;

    // Whether the factory takes a file by its path or by the text the reader holds.
    bool AcceptsFile(const std::wstring& sPath, const std::shared_ptr<IReader>& pReader);
    // The parser of a text no view shows, with a new language parser.
    std::shared_ptr<CParserBase> TextParser(const std::shared_ptr<IReader>& pReader) const;

    CParserComponent* const m_pComponent;

private:
    std::unique_ptr<CFileType> m_pFileType;
    const wchar_t* m_szFormat;
    TParserMaker m_fnMake;
};

} // namespace QM::SyntaxParser
