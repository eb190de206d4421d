#pragma once
// The element tree of a page (the XML parser in HTML mode) and where HTML itself is written: the
// stretches between the script elements, style elements, style attributes, PHP blocks and runs
// of regions of any other language (a plug-in's template language). The page's script and style
// parsers say as well whether a one-character change matters to the page.

#include "Synx/Components/Semantic/XmlSemanticParser.h"

#include <memory>
#include <set>
#include <string>

namespace QM::SyntaxParser
{

class CCSSSemanticParser;
class CJSSemanticParser;

class CHtmlSemanticParser : public CXmlSemanticParser
{
public:
    // pJs, pCss: the page's own script and style parsers (either may be null).
    CHtmlSemanticParser(CDefRegions* pRegions, std::shared_ptr<CJSSemanticParser> pJs,
                        std::shared_ptr<CCSSSemanticParser> pCss);
    ~CHtmlSemanticParser() override;

    std::wstring GetLanguage() override { return L"HTML"; }
    std::wstring GetHandlerName() override { return L"CHtmlSemanticParser"; }
    // Keeps the document and joins its parser's passes, unless SetParser gave it one.
    void InitComponent(ISynxDocument* pDocument) override;
    // What the script or style parser counts, or what counts to the markup inside the HTML.
    bool IsSignificantChar(const SChangedRange& change) override;
    // Inside the page's markup as last read, or in text no language's code claims: a deletion
    // that takes a boundary of a stretch of markup (a script element with its line) takes the
    // stretch from the stored area, and what is typed there afterwards is markup still.
    bool NeedsReparse(int x, int y) override;
    void Reset(bool bFull) override;
    bool OnRegion(const SStateRegion& region) override;
    void OnParseEnd() override { CXmlSemanticParser::OnParseEnd(); }

private:
    bool ClaimedByScript(const SStateRegion& r);
    bool ClaimedByPhp(const SStateRegion& r);
    bool ClaimedByStyle(const SStateRegion& r);
    bool ClaimedByForeign(const SStateRegion& r);
    void CloseArea(const QM::Base::CTextPoint& pt);
    void OpenArea(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to);
    void ResetArea();

    std::shared_ptr<CJSSemanticParser> m_pJs;
    std::shared_ptr<CCSSSemanticParser> m_pCss;
    std::set<const ISynRegion*> m_setXmlRegions;
    int m_bScript = 0;
    int m_bStyle = 0;
    int m_bPhp = 0;
    int m_bForeign = 0;
};

} // namespace QM::SyntaxParser
