// The HTML lexer: markup with JavaScript in script elements and "javascript:"
// values and CSS in style elements and style attributes; the hand-over and the
// way back; restarts inside embedded code; re-parse by range and random input on
// real pages.

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Lib/SynxBase/tests/LexTestKit.h"
#include "Synx/Components/State/CSSStates.h"
#include "Synx/Components/State/HtmlStatesSystem.h"
#include "Synx/Components/State/JSStates.h"
#include "Synx/Components/State/XmlTagStates.h"
#include "Synx/Components/State/tests/StyleLexKit.h"

#include <tuple>
#include <typeinfo>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

void CheckGoldens(const std::vector<STextDump>& aCases)
{
    CheckDumps<CHtmlStatesSystem>(aCases);
}

std::vector<std::wstring> HtmlPieces()
{
    return {L"<",        L">",      L"</",      L"/>",       L"/",           L"=",          L"'",
            L"\"",       L"a",      L"div",     L"<script>", L"</script>",   L"script",     L"<style>",
            L"</style>", L"style",  L"style='", L"href=\"",  L"javascript:", L"javascript", L":",
            L"go('x')",  L"{",      L"}",       L";",        L"color:red",   L"p{a:b}",     L"/*",
            L"*/",       L"//",     L"&amp;",   L"<!--",     L"-->",         L" ",          L"\n",
            L"\t",       L"data-x", L"var",     L"function", L"(",           L")",          L"12",
            L"\\",       L"@media", L"<?",      L"\u00e9"};
}

class CHtmlWithGuest : public CHtmlStatesSystem
{
public:
    CHtmlWithGuest(CDefRegions* pRegions, CRegionMaker* pMaker)
        : CHtmlStatesSystem(pRegions, pMaker), m_guest(pRegions, pMaker)
    {
        AddStatesSystem(&m_guest);
    }
    CGuestSystem m_guest;
};

} // namespace

// Script elements: JavaScript up to the first "</script" outside a string,
// comment or regular expression, in any letter case, a blank allowed after "</".
TEST(HtmlLexTest, ScriptElements)
{
    CheckGoldens({
        {L"<SCRIPT>x=1;</Script>",
         "XML.Tag1\"<\"@c600 XML.TagName\"SCRIPT\"@c600 XML.Tag2\">\"@c600 XML.Script1\">\" "
         "JSVarName\"x\"@c600 JSAssign\"=\"@c600 JSNumber\"1\"@c600 JSSemicolon\";\"@c600 "
         "XML.TagBracket\"</\"@c600 XML.CloseName\"Script\" XML.Close2\">\""},
        {L"<script>a</ script>b", "XML.Tag1\"<\"@c600 XML.TagName\"script\"@c600 XML.Tag2\">\"@c600 "
                                  "XML.Script1\">\" JSVarName\"a\"@c600 XML.TagBracket\"</\"@c600 "
                                  "XML.CloseName\" script\" XML.Close2\">\" XML.Text\"b\"@c600"},
        {L"<script>s='</script>';x</script>",
         "XML.Tag1\"<\"@c600 XML.TagName\"script\"@c600 XML.Tag2\">\"@c600 XML.Script1\">\" "
         "JSVarName\"s\"@c600 JSAssign\"=\"@c600 JSStringOpen\"'\"@c600 JSString\"</script>\"@c600 "
         "JSStringClose\"'\"@c600 JSSemicolon\";\"@c600 JSVarName\"x\"@c600 XML.TagBracket\"</\"@c600 "
         "XML.CloseName\"script\" XML.Close2\">\""},
        {L"<script>if (a<b) x();</script>",
         "XML.Tag1\"<\"@c600 XML.TagName\"script\"@c600 XML.Tag2\">\"@c600 XML.Script1\">\" "
         "JSKeyword\"if\"@c600 JSOpenBracket\" (\"@c600 JSVarName\"a\"@c600 JSBase\"<\"@c600 "
         "JSVarName\"b\"@c600 JSCloseBracket\")\"@c600 JSFuncCall\" x\"@c600 JSOpenBracket\"(\"@c600 "
         "JSCloseBracket\")\"@c600 JSSemicolon\";\"@c600 XML.TagBracket\"</\"@c600 XML.CloseName\"script\" "
         "XML.Close2\">\""},
        {L"<SCRIPT Src='a.js'></script>",
         "XML.Tag1\"<\"@c600 XML.TagName\"SCRIPT\"@c600 XML.AttrName\" Src\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val4\"a.js\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600 XML.Script1\">\" "
         "XML.TagBracket\"</\"@c600 XML.CloseName\"script\" XML.Close2\">\""},
        {L"<script type=text/javascript>var v;</script>",
         "XML.Tag1\"<\"@c600 XML.TagName\"script\"@c600 XML.AttrName\" type\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val3\"text/javascript\"@c600 XML.Tag2\">\"@c600 XML.Script1\">\" JSVarKeyword\"var\"@c600 "
         "JSVarName\" v\"@c600 JSSemicolon\";\"@c600 XML.TagBracket\"</\"@c600 XML.CloseName\"script\" "
         "XML.Close2\">\""},
    });
}

TEST(HtmlLexTest, StyleElementsAndAttributes)
{
    CheckGoldens({
        {L"<style>p{color:red}</style>",
         "XML.Tag1\"<\"@c600 XML.TagName\"style\"@c600 XML.Tag2\">\"@c600 XML.Style1\">\" "
         "ElementName1\"p\"@c600 B.OpenBracket\"{\"@c600 ParamName\"color\"@c600 C.Base4\":\"@c600 "
         "ParamValue\"red\"@c600 B.CloseBracket\"}\"@c600 XML.TagBracket\"</\"@9400 XML.CloseName\"style\" "
         "XML.Close2\">\""},
        {L"<style media='x'>@media print{}</STYLE>t",
         "XML.Tag1\"<\"@c600 XML.TagName\"style\"@c600 XML.AttrName\" media\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"x\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600 XML.Style1\">\" "
         "AtRuleName\"@media\"@c600 MediaType\" print\" C.OpenBracket\"{\" C.CloseBracket\"}\" "
         "XML.TagBracket\"</\"@9400 XML.CloseName\"STYLE\" XML.Close2\">\" XML.Text\"t\"@c600"},
        {L"<div style='color:red'>t",
         "XML.Tag1\"<\"@c600 XML.TagName\"div\"@c600 XML.AttrName\" style\"@c600 XML.AttrEq\"=\"@c600 "
         "B.Base2\"'\"@c600 ParamName\"color\"@c600 C.Base4\":\"@c600 ParamValue\"red\" B.Base3\"'\" "
         "XML.Tag2\">\"@c600 XML.Text\"t\"@c600"},
        {L"<div style=\"a:b\" data-x='1'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"div\"@c600 XML.AttrName\" style\"@c600 XML.AttrEq\"=\"@c600 "
         "B.Base2\"\"\"@c600 ParamName\"a\"@c600 C.Base4\":\"@c600 ParamValue\"b\" B.Base3\"\"\" "
         "XML.AttrName\" data-x\"@c600 XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c600 XML.Val3\"1\"@c600 "
         "XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<div style=x>", "XML.Tag1\"<\"@c600 XML.TagName\"div\"@c600 XML.AttrName\" style\"@c600 "
                           "XML.AttrEq\"=\"@c600 XML.Val3\"x\"@c600 XML.Tag2\">\"@c600"},
    });
}

// A value that begins with "javascript:" is JavaScript up to the value's quote;
// other values, event handlers too, stay attribute values.
TEST(HtmlLexTest, JavaScriptInValues)
{
    CheckGoldens({
        {L"<a href=\"javascript:go('x')\">t",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.InlineOpen\"\"javascript:\"@cb02 JSFuncCall\"go\"@cb02 JSOpenBracket\"(\"@cb02 "
         "JSStringOpen\"'\"@cb02 JSString\"x\"@cb02 JSStringClose\"'\"@cb02 JSCloseBracket\")\"@cb02 "
         "XML.InlineClose\"\"\"@cb02 XML.Tag2\">\"@c600 XML.Text\"t\"@c600"},
        {L"<a href='javascript:go(\"x\")'>t",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.InlineOpen\"'javascript:\"@cb01 JSFuncCall\"go\"@cb01 JSOpenBracket\"(\"@cb01 "
         "JSStringOpen\"\"\"@cb01 JSString\"x\"@cb01 JSStringClose\"\"\"@cb01 JSCloseBracket\")\"@cb01 "
         "XML.InlineClose\"'\"@cb01 XML.Tag2\">\"@c600 XML.Text\"t\"@c600"},
        {L"<a href='JavaScript:go()' data-x='1'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.InlineOpen\"'JavaScript:\"@cb01 JSFuncCall\"go\"@cb01 JSOpenBracket\"(\"@cb01 "
         "JSCloseBracket\")\"@cb01 XML.InlineClose\"'\"@cb01 XML.AttrName\" data-x\"@c600 "
         "XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c600 XML.Val3\"1\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<a onclick='go()'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" onclick\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"go()\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<a title='javascript is fun'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" title\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'javascript\"@c600 XML.Val3\" is fun\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
    });
}

// A re-parse that starts inside inline JavaScript ends it at the quote the
// record's context names; a restart at a markup record reads XML names again.
TEST(HtmlLexTest, RestartInsideInlineJavaScript)
{
    TStyleDocument<CHtmlStatesSystem> doc(Regions(), L"<a href=\"javascript:go()\">");
    doc.parser.Parse(true);
    CHtmlStatesSystem& html = *doc.pImpl->m_pSystem;
    SStateRegion record;
    record.m_pRegion = Regions().m_pJs->m_pBase->m_a[0];
    for (const auto& [nContext, szQuote, szOther] :
         {std::tuple{0xCB02u, L"\"", L"'"}, std::tuple{0xCB01u, L"'", L"\""}})
    {
        record.m_nContext = nContext;
        html.OnRegionChange(html.m_js.m_pBase, &record);
        EXPECT_TRUE(html.m_js.m_pInlineEnd->OnEnter(MakeToken<CPunctToken>(szQuote))) << nContext;
        html.OnRegionChange(html.m_js.m_pBase, &record);
        EXPECT_FALSE(html.m_js.m_pInlineEnd->OnEnter(MakeToken<CPunctToken>(szOther))) << nContext;
        EXPECT_EQ(html.m_js.m_pBase->GetContext(), nContext);
    }
}

// The states that arm their own token class for the next token read the current
// token first: after a restart at a markup record the current token may be the
// XML-name class object itself, which arming another class destroys.
TEST(HtmlLexTest, TokenIsReadBeforeTheNextClassIsArmed)
{
    TStyleDocument<CHtmlStatesSystem> doc(Regions(), L"");
    CHtmlStatesSystem& html = *doc.pImpl->m_pSystem;
    CArmLogTokenizer tokenizer;
    html.SetActiveObject(&tokenizer);
    for (CState* pState : {static_cast<CState*>(html.m_css.m_pBase), static_cast<CState*>(html.m_css.m_pBody),
                           static_cast<CState*>(html.m_js.m_pBase)})
    {
        tokenizer.m_classes.m_nKind = TokenXmlName;
        CWatchedName name(tokenizer.m_classes);
        name.Set(L"color", {0, 0}, {0, 0});
        html.OnRegionChange(pState, nullptr);
        pState->FindNextState(name);
        EXPECT_EQ(name.m_nReadAfterReplaced, 0) << typeid(*pState).name();
        EXPECT_NE(tokenizer.m_classes.m_nKind, TokenXmlName) << typeid(*pState).name();
    }
}

// Attached template languages begin their blocks in the markup and are reset
// with the other parts.
TEST(HtmlLexTest, AttachedSystems)
{
    TStyleDocument<CHtmlWithGuest> doc(Regions(), L"a{b}<p x='{c}'>");
    doc.parser.Parse(true);
    EXPECT_EQ(
        Format(Regions(), doc.Text(), doc.Stored()),
        "XML.Text\"a\"@c600 PHP.End\"{b}\"@c600 XML.Tag1\"<\"@c600 XML.TagName\"p\"@c600 XML.AttrName\" "
        "x\"@c600 XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c601 PHP.End\"{c}\"@c601 XML.Val2\"'\" XML.Tag2\">\"");
    EXPECT_GE(doc.pImpl->m_pSystem->m_guest.m_nRegionChanges, 1);
}

TEST(HtmlLexTest, RangeReparseEqualsFullParse)
{
    for (const char* szFile : {"underscore-excerpt.html", "libxslt-index.xhtml"})
    {
        const int nRestarts =
            CheckRangeReparse<CHtmlStatesSystem>(Regions(), ReadFixture(szFile), HtmlPieces(), 118, 12, 25);
        EXPECT_GT(nRestarts, 50) << szFile << ": re-parses should mostly restart inside the text";
    }
    // Many short embedded pieces: inline JavaScript and CSS in both quote kinds.
    // After a value's code the tag goes on with the context of a tag in text,
    // as a re-parse resuming inside the code starts it: regions, spans and
    // contexts are those of a full parse.
    std::wstring sInline;
    for (int n = 0; n < 12; ++n)
        sInline += L"<p><a href=\"javascript:go('" + std::to_wstring(n) +
                   L"')\" style='color:red;margin:0'>x</a>"
                   L"<a href='javascript:f(\"a\", 1)' title=t>y</a><script>var a=" +
                   std::to_wstring(n) + L";</script><style>p{b:c}</style>\n";
    const int nRestarts =
        CheckRangeReparse<CHtmlStatesSystem>(Regions(), sInline, HtmlPieces(), 119, 30, 25);
    EXPECT_GT(nRestarts, 100);
}

TEST(HtmlLexTest, RandomInputNeverRaises)
{
    CheckRandomInput<CHtmlStatesSystem>(Regions(), HtmlPieces(), 10, 400);
    CheckRandomInput<CHtmlWithGuest>(Regions(), HtmlPieces(), 11, 200);
}
