#pragma once
// The two built-in pair-highlight handlers: bracket pairs of a script language
// (PHP, JavaScript, CSS, LESS, SCSS), and start and end tags of HTML and XML with
// bracket pairs where the caret is in no tag. Both read what the semantic parsers
// stored in the document's structures keeper.

#include "Interface/SyntaxParser/IHighlightManager.h"

#include <memory>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class ISemanticParserBase;
class ISynRegion;

class CScriptHighlightHandler : public IHighlightHandler
{
public:
    // pApp: whose preferences give the colours ("Editor:Pair highlight" and its font).
    CScriptHighlightHandler(std::shared_ptr<ISemanticParserBase> pParser, ISynxDocument* pDocument,
                            QM::SDK::IApplication* pApp);
    ~CScriptHighlightHandler() override { m_nValid = 100; }

    // The opening and the closing bracket of the innermost pair around the caret.
    std::vector<SHighlightRange> GetPairs(const QM::Base::CTextPoint& ptCaret) override;
    QM::SDK::SPrefColor GetHighlightColors() override;
    int GetHighlightFont() override;
    // The language whose pairs it shows.
    std::wstring GetLanguage() const;

    int m_nValid = 10;

private:
    std::shared_ptr<ISemanticParserBase> m_pParser;
    ISynxDocument* m_pDocument;
    QM::SDK::IApplication* m_pApp;
};

class CXmlHighlightHandler : public IHighlightHandler
{
public:
    CXmlHighlightHandler(ISynxDocument* pDocument, CDefRegions* pRegions,
                         std::shared_ptr<ISemanticParserBase> pParser);
    ~CXmlHighlightHandler() override { m_nValid = 100; }

    // In a start tag: the tag's opening character and name, its last character and the
    // closing tag of its element; elsewhere the innermost bracket pair.
    std::vector<SHighlightRange> GetPairs(const QM::Base::CTextPoint& ptCaret) override;
    // Those of the region "XML:Pair Highlight".
    QM::SDK::SPrefColor GetHighlightColors() override;
    int GetHighlightFont() override;

    int m_nValid = 10;

private:
    ISynRegion* PairRegion();

    CDefRegions* m_pRegions;
    ISynxDocument* m_pDocument;
    std::shared_ptr<ISemanticParserBase> m_pParser;
};

} // namespace QM::SyntaxParser
