// The JavaScript lexer on small scripts (region by region), on JavaScript in an
// attribute value, on random edits of a real script (a range re-parse gives
// what a full parse gives) and on random text.

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Lib/SynxBase/tests/LexTestKit.h"
#include "Lib/testing/TempFolder.h"
#include "Synx/Components/State/JSStates.h"
#include "Synx/Components/State/JSStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"

#include <gtest/gtest.h>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

// Stands for the XML part of the HTML system (built by a later step): text and
// tag values where a quoted value that begins with "javascript:" hands its quote
// to the inline start state, linked to the JavaScript states as an embedder
// links them, so inline JavaScript runs through the real states.
class CInlineHostState : public CState
{
public:
    CInlineHostState(CJSStatesSystem* pSystem, CRegionMaker* pMaker, ISynRegion* pText)
        : CState(pSystem), m_pSystem(pSystem), m_pMaker(pMaker), m_pText(pText)
    {
    }
    CState* FindNextState(const CToken& token) override
    {
        CState* pNext = Step(token);
        // Every token of the host is read alike, so a re-parse may resume in it.
        // Armed after the token is used: arming may replace the class object the
        // token belongs to.
        m_pSystem->ArmIdent();
        return pNext;
    }
    void ResetRules() override { m_nStep = 0; }

private:
    CState* Step(const CToken& token)
    {
        const bool bPunct = token.GetType() == TokenPunct;
        m_pMaker->ExtendFirstRegion(token);
        if (m_nStep == 0 && bPunct && (token.GetText() == L"'" || token.GetText() == L"\""))
        {
            m_sQuote = token.GetText();
            m_nStep = 1;
            return this;
        }
        if (m_nStep == 1 && token.GetText() == L"javascript")
        {
            m_nStep = 2;
            return this;
        }
        if (m_nStep == 2 && bPunct && token.GetText() == L":")
        {
            m_nStep = 0;
            m_pSystem->m_pInlineStart->ReleaseComparer(new CTokenComparer(TokenPunct, m_sQuote));
            return m_pSystem->m_pInlineStart;
        }
        m_nStep = 0;
        m_pMaker->CloseRegions(m_pText, nullptr, 0);
        return this;
    }

    CJSStatesSystem* m_pSystem;
    CRegionMaker* m_pMaker;
    ISynRegion* m_pText;
    int m_nStep = 0;
    std::wstring m_sQuote;
};

class CInlineHost : public CJSStatesSystem
{
public:
    CInlineHost(CDefRegions* pRegions, CRegionMaker* pMaker) : CJSStatesSystem(pRegions, pMaker)
    {
        CState* pHost = AddState(new CInlineHostState(this, pMaker, pRegions->m_pXml->m_pText));
        // Its records are of the language "XML", after which a restart reads XML
        // names; the host reads identifiers, so it resumes only through JavaScript.
        pHost->m_bRestart = false;
        SetStartState(pHost);
        m_pBase->SetParentState(pHost);
        m_pInlineEnd->SetParentState(pHost);
        m_pCloseScript->SetParentState(pHost);
    }
};

struct SGolden
{
    const wchar_t* szText;
    const char* szRegions;
};

template <class TSystem = CJSStatesSystem> void CheckGoldens(const std::vector<SGolden>& aCases)
{
    for (const SGolden& c : aCases)
        EXPECT_EQ(Dump<TSystem>(Regions(), c.szText), c.szRegions) << "text: " << Narrow(c.szText);
}

std::vector<std::wstring> JsPieces()
{
    return {L"a",    L"foo", L"function", L"var", L"new", L"return", L"if", L"script", L"12", L"3.14",
            L"0x1f", L"gi",  L".",        L",",   L":",   L";",      L"=",  L"==",     L"(",  L")",
            L"{",    L"}",   L"[",        L"]",   L"/",   L"//",     L"/*", L"*/",     L"*",  L"\\",
            L"'",    L"\"",  L"<",        L"</",  L">",   L" ",      L"\n", L"\t",     L"+",  L"-",
            L"!",    L"?",   L"&&",       L"$",   L"_x",  L"\u00e9", L"`"};
}

} // namespace

// A "/" after "=", "(", "," or ":" begins a regular expression; after a name,
// a number or a closing bracket it is a division. A "/" inside "[" "]" is part
// of the expression.
TEST(JSLexTest, RegularExpressionsDivisionsAndExpressions)
{
    CheckGoldens({
        {L"a = /[/]/", "JSVarName\"a\" JSAssign\" =\" JSRegexp\" /[/]/\""},
        {L"x = y / 2 / z", "JSVarName\"x\" JSAssign\" =\" JSVarName\" y\" JSBase\" /\" JSNumber\" 2\" "
                           "JSBase\" /\" JSVarName\" z\""},
        {L"f(/a\\/b/i)", "JSFuncCall\"f\" JSOpenBracket\"(\" JSRegexp\"/a\\/b/i\" JSCloseBracket\")\""},
        {L"return /x/", "JSKeyword\"return\" JSRegexp\" /x/\""},
        {L"x = /re/gi;", "JSVarName\"x\" JSAssign\" =\" JSRegexp\" /re/gi\" JSSemicolon\";\""},
        {L"x = a / b;",
         "JSVarName\"x\" JSAssign\" =\" JSVarName\" a\" JSBase\" /\" JSVarName\" b\" JSSemicolon\";\""},
        {L"x = /a\\\\/ + 1",
         "JSVarName\"x\" JSAssign\" =\" JSRegexp\" /a\\\\/\" JSBase\" +\" JSNumber\" 1\""},
        {L"x = /ab\ncd", "JSVarName\"x\" JSAssign\" =\" JSRegexp\" /ab\" JSBase\"\\n\" JSVarName\"cd\""},
        {L"a: /b/", "JSVarName\"a\" JSColon\":\" JSRegexp\" /b/\""},
        {L"if(x){y;}", "JSKeyword\"if\" JSOpenBracket\"(\" JSVarName\"x\" JSCloseBracket\")\" "
                       "JSOpenBracket\"{\" JSVarName\"y\" JSSemicolon\";\" JSCloseBracket\"}\""},
        {L"3.14", "JSNumber\"3.14\""},
        {L"a.b", "JSVarName\"a\" JSDot\".\" JSVarName\"b\""},
        {L"new Foo()", "JSNew\"new\" JSFuncCall\" Foo\" JSOpenBracket\"(\" JSCloseBracket\")\""},
        {L"foo(1)", "JSFuncCall\"foo\" JSOpenBracket\"(\" JSNumber\"1\" JSCloseBracket\")\""},
        {L"foo.bar", "JSVarName\"foo\" JSDot\".\" JSVarName\"bar\""},
    });
}

TEST(JSLexTest, StringsEndAtTheirOwnQuoteAndCommentsAtTheirCloser)
{
    CheckGoldens({
        {L"'it\\'s'", "JSStringOpen\"'\" JSString\"it\" JSString\"\\'s\" JSStringClose\"'\""},
        {L"\"a'b\"", "JSStringOpen\"\"\" JSString\"a'b\" JSStringClose\"\"\""},
        {L"// end", "JSCommentOpen\"/\" JSComment\"/ end\""},
        {L"/**/", "JSCommentOpen\"/\" JSComment\"*\" JSCommentClose\"*/\""},
        {L"/* a **/ b", "JSCommentOpen\"/\" JSComment\"* a *\" JSCommentClose\"*/\" JSVarName\" b\""},
    });
}

// Parameters, their default values (one level of parentheses), and names that
// are keywords, which no function may be called.
TEST(JSLexTest, FunctionAndVariableDeclarations)
{
    CheckGoldens({
        {L"function foo(a, b) {}",
         "JSFuncKeyword\"function\" JSFuncName\" foo\" JSFuncOpenBracket\"(\" JSVarName\"a\" JSComma\",\" "
         "JSVarName\" b\" JSFuncCloseBracket\")\" JSOpenBracket\" {\" JSCloseBracket\"}\""},
        {L"function (a) {}", "JSFuncKeyword\"function\" JSOpenBracket\" (\" JSVarName\"a\" "
                             "JSCloseBracket\")\" JSOpenBracket\" {\" JSCloseBracket\"}\""},
        {L"function if()",
         "JSFuncKeyword\"function\" JSKeyword\" if\" JSOpenBracket\"(\" JSCloseBracket\")\""},
        {L"function f(a = 1 + g(2, 3), b)",
         "JSFuncKeyword\"function\" JSFuncName\" f\" JSFuncOpenBracket\"(\" JSVarName\"a\" JSAssign\" =\" "
         "JSBase\" 1\" JSBase\" +\" JSBase\" g\" JSOpenBracket\"(\" JSBase\"2\" JSComma\",\" JSBase\" 3\" "
         "JSCloseBracket\")\" JSComma\",\" JSVarName\" b\" JSFuncCloseBracket\")\""},
        {L"function f(a = g, b)",
         "JSFuncKeyword\"function\" JSFuncName\" f\" JSFuncOpenBracket\"(\" JSVarName\"a\" JSAssign\" =\" "
         "JSVarName\" g\" JSComma\",\" JSVarName\" b\" JSCloseBracket\")\""},
        {L"function f(a = \"x\", b)",
         "JSFuncKeyword\"function\" JSFuncName\" f\" JSFuncOpenBracket\"(\" JSVarName\"a\" JSAssign\" =\" "
         "JSStringOpen\" \"\" JSString\"x\" JSStringClose\"\"\" JSComma\",\" JSVarName\" b\" "
         "JSFuncCloseBracket\")\""},
        {L"var x = 1", "JSVarKeyword\"var\" JSVarName\" x\" JSAssign\" =\" JSNumber\" 1\""},
    });
}

// Standalone, "</script" has no tag to hand over to: the name stays text.
TEST(JSLexTest, AClosingScriptTagInAStandaloneScript)
{
    CheckGoldens({
        {L"x </y", "JSVarName\"x\" JSBase\" </\" JSVarName\"y\""},
        {L"a</script>b", "JSVarName\"a\" XML.TagBracket\"</\" JSBase\"script>\" JSVarName\"b\""},
    });
}

// A value that begins with "javascript:" runs JavaScript up to its own closing
// quote; strings inside use the other quote; the records carry the value's context.
TEST(JSLexTest, JavaScriptInAttributeValues)
{
    CheckGoldens<CInlineHost>({
        {L"<a href=\"javascript:alert('a')\">b</a>",
         "XML.Text\"<\" XML.Text\"a\" XML.Text\" href\" XML.Text\"=\" XML.InlineOpen\"\"javascript:\"@cb02 "
         "JSFuncCall\"alert\"@cb02 JSOpenBracket\"(\"@cb02 JSStringOpen\"'\"@cb02 JSString\"a\"@cb02 "
         "JSStringClose\"'\"@cb02 JSCloseBracket\")\"@cb02 XML.InlineClose\"\"\"@cb02 XML.Text\">\" "
         "XML.Text\"b\" XML.Text\"<\" XML.Text\"/\" XML.Text\"a\" XML.Text\">\""},
        {L"<a href='javascript:f(\"x\");'>b",
         "XML.Text\"<\" XML.Text\"a\" XML.Text\" href\" XML.Text\"=\" XML.InlineOpen\"'javascript:\"@cb01 "
         "JSFuncCall\"f\"@cb01 JSOpenBracket\"(\"@cb01 JSStringOpen\"\"\"@cb01 JSString\"x\"@cb01 "
         "JSStringClose\"\"\"@cb01 JSCloseBracket\")\"@cb01 JSSemicolon\";\"@cb01 XML.InlineClose\"'\"@cb01 "
         "XML.Text\">\" XML.Text\"b\""},
    });
}

TEST(JSLexTest, ContextValuesAndStates)
{
    EXPECT_EQ(Crc8("JS"), 0xCB);
    CRegionLog log;
    CRegionMaker maker(&log);
    CJSStatesSystem js(&Regions(), &maker);
    EXPECT_EQ(js.m_nBaseId, 0xCB00u);
    EXPECT_EQ(js.m_nInlineApostropheId, 0xCB01u);
    EXPECT_EQ(js.m_nInlineQuoteId, 0xCB02u);
    EXPECT_EQ(js.GetStartState(), js.m_pBase);
    EXPECT_EQ(js.GetStates().size(), 35u);
    EXPECT_EQ(js.GetStates().back(), js.m_pBase);
    EXPECT_EQ(js.GetStateForRegion(0xCB00), nullptr);
}

TEST(JSLexTest, ANonLiveRegionMakerBuildsNothing)
{
    CRegionLog log;
    auto* pMaker = new CRegionMaker(&log);
    pMaker->m_nValid = 100;
    EXPECT_THROW(CJSStatesSystem(&Regions(), pMaker), QM::Base::CAccessViolation);
    pMaker->m_nValid = 10;
    delete pMaker;
}

// The keywords come from the installation's file beside the program; without
// it the table is empty and only the constructs of the machine are coloured.
TEST(JSLexTest, KeywordsComeFromTheKeywordFile)
{
    CRegionLog log;
    CRegionMaker maker(&log);
    CJSStatesSystem js(&Regions(), &maker);
    for (const wchar_t* sz : {L"return", L"if", L"typeof", L"this"})
        EXPECT_NE(js.m_pKeywords->FindKeyword(sz), 0) << Narrow(sz);
    EXPECT_EQ(js.m_pKeywords->FindKeyword(L"Return"), 0);

    QM::Testing::CTempFolder folder;
    CJSStatesSystem none(&Regions(), &maker, folder.W() + L"/missing.xml");
    EXPECT_EQ(none.m_pKeywords->FindKeyword(L"return"), 0);
    TStyleDocument<CJSStatesSystem> doc(Regions(), L"return x");
    doc.parser.Parse(true);
    EXPECT_EQ(Format(Regions(), doc.Text(), doc.Stored()), "JSKeyword\"return\" JSVarName\" x\"");
}

// A re-parse that starts inside JavaScript in an attribute value expects that
// value's closing quote again; elsewhere the inline end accepts nothing.
TEST(JSLexTest, RestartInsideInlineJavaScriptRestoresTheClosingQuote)
{
    TStyleDocument<CJSStatesSystem> doc(Regions(), L"a");
    CJSStatesSystem& js = *doc.pImpl->m_pSystem;
    const CPunctToken apostrophe = MakeToken<CPunctToken>(L"'"), quote = MakeToken<CPunctToken>(L"\"");
    SStateRegion record;
    record.m_pRegion = js.L.m_pBase;

    record.m_nContext = 0xCB01;
    js.OnRegionChange(js.m_pFuncParam, &record);
    EXPECT_TRUE(js.m_pInlineEnd->OnEnter(apostrophe));
    EXPECT_FALSE(js.m_pInlineEnd->OnEnter(quote));
    EXPECT_EQ(js.m_pFuncParam->GetContext(), 0xCB01u);
    EXPECT_EQ(js.m_pBase->GetContext(), 0xCB01u);

    record.m_nContext = 0xCB02;
    js.OnRegionChange(js.m_pBase, &record);
    EXPECT_TRUE(js.m_pInlineEnd->OnEnter(quote));
    EXPECT_FALSE(js.m_pInlineEnd->OnEnter(apostrophe));

    record.m_nContext = 0xCB00;
    js.OnRegionChange(js.m_pBase, &record);
    EXPECT_FALSE(js.m_pInlineEnd->OnEnter(quote));
    EXPECT_FALSE(js.m_pInlineEnd->OnEnter(apostrophe));
    EXPECT_EQ(js.m_pBase->GetContext(), 0xCB00u);
}

TEST(JSLexTest, StringAndCommentStatesNeedTheirClosingRules)
{
    CRegionLog log;
    CRegionMaker maker(&log);
    CJSStatesSystem js(&Regions(), &maker);
    const CPunctToken quote = MakeToken<CPunctToken>(L"'"), star = MakeToken<CPunctToken>(L"*");
    struct CEmptiedString : CJSStringState
    {
        using CJSStringState::CJSStringState;
        void Empty() { m_aRules.clear(); }
    };
    struct CEmptiedComment : CJSCommentContentState
    {
        using CJSCommentContentState::CJSCommentContentState;
        void Empty() { m_aRules.clear(); }
    };
    CEmptiedString str(&js);
    str.AddEnterToken(new CAllTokenComparer);
    str.Empty();
    EXPECT_THROW(str.OnEnter(quote), QM::Base::CCriticalError);
    CEmptiedComment comment(&js);
    comment.AddEnterToken(new CAllTokenComparer);
    comment.Empty();
    EXPECT_THROW(comment.OnEnter(star), QM::Base::CCriticalError);
}

TEST(JSLexTest, RangeReparseGivesTheRegionsOfAFullParse)
{
    const int nRestarts = CheckRangeReparse<CJSStatesSystem>(Regions(), ReadFixture("jquery-excerpt.js"),
                                                             JsPieces(), 33, 80, 30);
    // Most edits restart inside the text instead of lexing it all again.
    EXPECT_GT(nRestarts, 1000);
}

TEST(JSLexTest, RangeReparseAroundInlineJavaScriptGivesTheRegionsOfAFullParse)
{
    std::wstring sPage;
    for (int n = 0; n < 20; ++n)
        sPage += L"<a href=\"javascript:f('x', " + std::to_wstring(n) +
                 L")\" onclick='javascript:g(\"y\"); return /z/.test(a)'>t</a>\n";
    std::vector<std::wstring> aPieces = JsPieces();
    aPieces.insert(aPieces.end(), {L"\"javascript:", L"'javascript:", L"javascript", L"</script>"});
    CheckRangeReparse<CInlineHost>(Regions(), sPage, aPieces, 34, 60, 30);
}

TEST(JSLexTest, RandomTextNeverRaises)
{
    CheckRandomInput<CJSStatesSystem>(Regions(), JsPieces(), 7, 1500);
    std::vector<std::wstring> aPieces = JsPieces();
    aPieces.insert(aPieces.end(), {L"\"javascript:", L"'javascript:"});
    CheckRandomInput<CInlineHost>(Regions(), aPieces, 8, 800);
}
