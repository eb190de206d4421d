// The JavaScript semantic tree and call tree as the keeper stores them: over labelled region
// streams (what each region role does to the state machine), over text the real JavaScript and
// HTML lexers read, and after seeded random edits of real scripts.
#include "Synx/Components/Semantic/tests/RandomEdits.h"
#include "Synx/Components/Semantic/tests/StyleDocument.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/JSSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Lib/testing/WordPressKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace SemanticHarness;

namespace
{

std::wstring Joined(const std::vector<std::wstring>& a)
{
    std::wstring s;
    for (const std::wstring& x : a)
        s += (s.empty() ? L"" : L",") + x;
    return s;
}

class JSSemanticTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;

    std::shared_ptr<CJSSemanticParser> Parser(bool bInArea = true)
    {
        return std::make_shared<CJSSemanticParser>(&m_regions, std::make_shared<CJSObjectItemsKeeper>(), false,
                                                   bInArea);
    }

    // The labels of the region roles: function keyword (fk), function name (fn), the declaration
    // brackets (do, dc), call name (call), var name (var), comment (rem), base (b), keyword (kw),
    // brackets (ob, cb), string (str), comma, semicolon (semi), "=" (eq), new, dot, colon, number
    // (num); the script element's open and close regions (so, sc) and markup text (t).
    std::map<std::wstring, ISynRegion*> Kinds() const
    {
        const SJsRegions& js = *m_regions.m_pJs;
        const SJsBaseSet& base = *js.m_pBase;
        return {{L"fk", js.m_pFunction->m_pKeyword},
                {L"fn", js.m_pFunction->m_pName},
                {L"do", js.m_pFunction->m_pOpenBracket},
                {L"dc", js.m_pFunction->m_pCloseBracket},
                {L"call", js.m_pFunction->m_pCall},
                {L"var", js.m_pVar->m_pName},
                {L"rem", js.m_pComment->m_aComment[0]},
                {L"b", base.m_a[0]},
                {L"kw", base.m_a[1]},
                {L"ob", base.m_a[2]},
                {L"cb", base.m_a[3]},
                {L"str", base.m_a[4]},
                {L"comma", base.m_a[7]},
                {L"semi", base.m_a[8]},
                {L"eq", base.m_a[9]},
                {L"new", base.m_a[10]},
                {L"dot", base.m_a[11]},
                {L"num", base.m_a[12]},
                {L"colon", base.m_a[15]},
                {L"so", m_regions.m_pXml->m_pScript->m_pOpen},
                {L"sc", m_regions.m_pXml->m_pScript->m_pClose},
                {L"t", m_regions.m_pXml->m_pText}};
    }

    std::wstring Label(const ISynRegion* p) const
    {
        if (p == m_regions.m_pJs->m_pFunction->m_pName)
            return L"function";
        if (p == m_regions.m_pJs->m_pVar->m_pName)
            return L"var";
        return p ? L"?" : L"-";
    }

    // One node a line below the root: depth, role, name, start-end and the details that are set.
    std::wstring Brief(const CSemanticTree& tree) const
    {
        std::wstring s;
        for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
        {
            if (!n->parent)
                continue;
            const SSemanticTreeNode& d = n->data;
            s += std::to_wstring(CSemanticTree::depth(n)) + L" " + Label(d.m_pRegion) + L" " + d.m_sName + L" " +
                 Pt(d.m_ptStart) + L"-" + Pt(d.m_ptEnd);
            if (!d.m_Info->m_sType.empty())
                s += L" type=" + d.m_Info->m_sType;
            if (!d.m_Info->m_aParams.empty())
                s += L" params=" + Joined(d.m_Info->m_aParams);
            if (d.m_Info->m_ptBody != CTextPoint(-1, -1))
                s += L" body=" + Pt(d.m_Info->m_ptBody);
            s += L"\n";
        }
        return s;
    }

    static std::wstring Areas(ISynxStructuresKeeper& keeper)
    {
        std::wstring s;
        for (const SAreaRange& r : keeper.GetCodeArea(L"JS")->GetRanges())
            s += Pt(r.start) + L"-" + Pt(r.end) + L" ";
        return s;
    }

    // A script read by the real lexer, or a page by the page lexer.
    std::unique_ptr<SStyleDocument> Script(const std::wstring& sText)
    {
        return std::make_unique<SStyleDocument>(new CJSParser(&m_regions, false), Parser(true), sText);
    }
    std::unique_ptr<SStyleDocument> Page(const std::wstring& sText)
    {
        return std::make_unique<SStyleDocument>(new CHtmlParser(&m_regions, false), Parser(false), sText);
    }
    // The marked text given to a new parser in the harness, one whole pass.
    std::shared_ptr<CJSSemanticParser> Run(CSemanticHarness& h, const wchar_t* szMarked, bool bInArea = true)
    {
        auto pParser = Parser(bInArea);
        h.Add(pParser);
        h.Init();
        h.SetText(Mark(szMarked, Kinds()));
        h.Pass(SChangedRange(), {pParser.get()});
        return pParser;
    }
    static CSemanticTree StoredTree(CSemanticHarness& h)
    {
        CSemanticTree tree;
        h.Keeper().GetSemanticTree(L"JS", tree);
        return tree;
    }
    CFunctionsTree StoredCalls(SStyleDocument& document)
    {
        CFunctionsTree tree;
        document.pDocument->GetStructuresKeeper()->GetFunctionsTree(L"JS", tree);
        return tree;
    }
};

TEST_F(JSSemanticTest, RegionStreamsMakeTheirNodes)
{
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szMarked;
        const wchar_t* szTree;
    } aCases[] = {
        {"a function assigned to a variable, with a parameter and a variable typed by its this",
         L"[var:a][eq: =][fk: function][ob:(][var:x][cb:)][ob: {][var:b][eq: =][kw: this][semi:;][cb:}]",
         L"1 function a 0:0-0:27 params=x body=0:16\n"
         L"2 var b 0:17-0:18 type=a\n"
         L"2 var x 0:13-0:14\n"},
        {"a declared function with a member set through this",
         L"[fk:function][fn: F][do:(][dc:)][ob: {][kw:this][dot:.][var:v][eq: =][num: 1][cb:}]",
         L"1 function F 0:0-0:25 body=0:13\n"
         L"2 var v 0:19-0:20\n"},
        {"new gives the variable its type and a prototype child",
         L"[var:o][eq: =][new: new][b: Foo][ob:(]",
         L"1 var o 0:0-0:1 type=Foo\n"
         L"2 var prototype 0:0-0:1 type=Foo\n"},
        {"Object.create gives the members of its object to the prototype",
         L"[var:o][eq: =][kw: Object][dot:.][call:create][ob:(][ob:{][var:m][colon::][num: 1][cb:}][cb:)]",
         L"1 var o 0:0-0:1\n"
         L"2 var prototype 0:0-0:24 body=0:18\n"
         L"3 var m 0:19-0:20\n"},
        {"a dotted assignment builds the chain and gives the value to its last name",
         L"[var:a][dot:.][var:b][dot:.][var:c][eq: =][str: 's']",
         L"1 var a 0:0-0:1\n"
         L"2 var b 0:2-0:3\n"
         L"3 var c 0:4-0:5 type=String\n"},
        {"a member read declares only its object", L"[var:x][dot:.][var:y][semi:;]", L"1 var x 0:0-0:1\n"},
        {"a call at the top level declares nothing", L"[call:f][ob:(][num:1][comma:,][num: 2][cb:)]", L""},
        {"a function whose brace never comes ends with the JavaScript",
         L"[fk:function][fn: g][do:(][dc:)][ob: {][var: z][rem: // open]",
         L"1 function g 0:0-0:24 body=0:13\n"
         L"2 var z 0:15-0:16\n"},
        {"an array and an object initialiser", L"[var:a][eq: =][ob: \\[][cb:\\]][semi:;][var:o][eq:=][ob:{][var:k][colon::][str:'v'][cb:}]",
         L"1 var a 0:0-0:1 type=Array\n"
         L"1 var o 0:7-0:16 body=0:9\n"
         L"2 var k 0:10-0:11 type=String\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        CSemanticHarness h;
        Run(h, c.szMarked);
        EXPECT_EQ(Brief(StoredTree(h)), c.szTree);
    }
}

TEST_F(JSSemanticTest, APassOverTheSameTextAddsNothing)
{
    CSemanticHarness h;
    const auto pParser = Run(h, L"[var:o][eq: =][new: new][b: Foo][ob:(][cb:)][semi:;]");
    h.Pass(SChangedRange(), {pParser.get()});
    EXPECT_EQ(Brief(StoredTree(h)), L"1 var o 0:0-0:1 type=Foo\n"
                           L"2 var prototype 0:0-0:1 type=Foo\n");
}

TEST_F(JSSemanticTest, CallsKeepTheirArgumentRanges)
{
    CSemanticHarness h;
    Run(h, L"[call:f][ob:(][num:1][comma:,][num: 2][cb:)]");
    CFunctionsTree calls;
    h.Keeper().GetFunctionsTree(L"JS", calls);
    EXPECT_EQ(BriefCalls(calls), L"1 f 0:0-0:6 (0:2-0:6) [0:2-0:3] [0:4-0:6]\n");
}

TEST_F(JSSemanticTest, ScriptIslandsStartAtTheTopLevel)
{
    // The first island leaves an object open; the second one's variable is still at the top.
    CSemanticHarness h;
    Run(h,
        L"[t:a][so:<script>][var:o][eq:=][ob:{][var:k][colon::][sc:</script>][t:b]"
        L"[so:<script>][var:n][eq:=][num:1][sc:</script>][t:c]",
        false);
    EXPECT_EQ(Brief(StoredTree(h)), L"1 var n 0:32-0:33\n"
                           L"1 var o 0:9-0:10 body=0:11\n"
                           L"2 var k 0:12-0:13\n");
    EXPECT_EQ(Areas(h.Keeper()), L"0:1-0:21 0:24-0:42 ");
}

TEST_F(JSSemanticTest, RealScripts)
{
    const auto pScript = Script(L"function Person(name) {\n"
                                L"  this.name = name;\n"
                                L"  this.greet = function(other) { return other; };\n"
                                L"}\n"
                                L"var p = new Person('x');\n"
                                L"var q = Object.create(base);\n"
                                L"var s = 'str', list = [1];\n"
                                L"app.config.debug = true;\n"
                                L"f(g(1, 2), 3);\n");
    EXPECT_EQ(Brief(pScript->StoredTree()), L"1 function Person 0:0-3:1 params=name body=0:22\n"
                                            L"2 function greet 2:7-2:48 params=other body=2:31\n"
                                            L"3 var other 2:24-2:29\n"
                                            L"2 var name 0:16-0:20\n"
                                            L"1 var app 7:0-7:3\n"
                                            L"2 var config 7:4-7:10\n"
                                            L"3 var debug 7:11-7:16\n"
                                            L"1 var list 6:15-6:19 type=Array\n"
                                            L"1 var p 4:4-4:5 type=Person\n"
                                            L"2 var prototype 4:4-4:5 type=Person\n"
                                            L"1 var q 5:4-5:5\n"
                                            L"2 var prototype 5:4-5:5 type=base\n"
                                            L"1 var s 6:4-6:5 type=String\n");
    EXPECT_EQ(BriefCalls(StoredCalls(*pScript)), L"1 Person 4:12-4:22 (4:19-4:22) [4:19-4:22]\n"
                                                 L"1 create 5:15-5:26 (5:22-5:26) [5:22-5:26]\n"
                                                 L"1 f 8:0-8:12 (8:2-8:12) [8:2-8:9] [8:10-8:12]\n"
                                                 L"2 g 8:2-8:8 (8:4-8:8) [8:4-8:5] [8:6-8:8]\n");
    EXPECT_EQ(Areas(*pScript->pDocument->GetStructuresKeeper()), L"0:0-1073741823:1073741823 ");
}

TEST_F(JSSemanticTest, PageIslandsByTheRealLexer)
{
    const auto pPage = Page(L"<p>var x = 1;</p>\n"
                            L"<script>var o = {k: 1</script>\n"
                            L"<div onclick=\"go()\"></div>\n"
                            L"<script type=\"text/javascript\">\nvar n = 2;\n</script>\n");
    EXPECT_EQ(Brief(pPage->StoredTree()), L"1 var n 4:4-4:5\n"
                                          L"1 var o 1:12-1:13 body=1:16\n"
                                          L"2 var k 1:17-1:18\n");
    const std::unique_ptr<ICodeArea> pArea = pPage->pDocument->GetStructuresKeeper()->GetCodeArea(L"JS");
    EXPECT_FALSE(pArea->IsInArea(5, 0));
    EXPECT_TRUE(pArea->IsInArea(12, 1));
    EXPECT_TRUE(pArea->IsInArea(2, 4));
    EXPECT_FALSE(pArea->IsInArea(2, 2));
}

TEST_F(JSSemanticTest, AScriptElementTypedIntoTheMarkupIsRead)
{
    // The change lies outside every script the keeper knows of: the page's parser reads it all
    // the same, since it opens a script of its own.
    std::wstring sText = L"<p>a</p>\n<script>var a = 1;</script>\n<p>b</p>\n";
    const auto pPage = Page(sText);
    const std::wstring sTyped = L"<script>var z = {k: 2};</script>";
    const CTextPoint at(0, 2), after(static_cast<int>(sTyped.size()), 2);
    sText.insert(sText.find(L"<p>b"), sTyped);
    pPage->pReader->SetText(sText);
    static_cast<CSynxStructuresKeeper&>(*pPage->pDocument->GetStructuresKeeper()).OnTextInserted(at, after);
    pPage->pParser->ParseRange(sTyped, at, after, true);
    EXPECT_EQ(Brief(pPage->StoredTree()), L"1 var a 1:12-1:13\n"
                                          L"1 var z 2:12-2:22 body=2:16\n"
                                          L"2 var k 2:17-2:18\n");
}

TEST_F(JSSemanticTest, OnlyStructuralCharactersInsideTheScriptCount)
{
    const auto pPage = Page(L"<p>a</p><script>var a = f(1);</script><p>b</p>");
    CSemanticParserBase& parser = *pPage->pSemantic;
    const auto Typed = [](int x, std::wstring s) { return Inserted({x, 0}, {x + int(s.size()), 0}, s); };
    for (const wchar_t* sz : {L"(", L")", L"{", L"}", L",", L" "})
        EXPECT_TRUE(parser.IsSignificantChar(Typed(20, sz))) << Win::ToUtf8(sz);
    EXPECT_FALSE(parser.IsSignificantChar(Typed(20, L"a")));
    EXPECT_FALSE(parser.IsSignificantChar(Typed(2, L"(")));
}

// A script or page document whose stored structure is compared as the dumper writes it.
struct SComparedDocument : SStyleDocument
{
    using FDump = std::function<std::wstring(SStyleDocument&)>;
    SComparedDocument(CParserImpl* pImpl, std::shared_ptr<CSemanticParserBase> pParser, const std::wstring& sText,
                      FDump fnDump)
        : SStyleDocument(pImpl, std::move(pParser), sText), fnDump(std::move(fnDump))
    {
    }
    std::wstring Stored() { return fnDump(*this); }
    bool WasPartial() const { return !static_cast<CJSSemanticParser&>(*pSemantic).WasFullPass(); }
    bool StoppedEarly() const { return static_cast<CJSSemanticParser&>(*pSemantic).StoppedEarly(); }
    FDump fnDump;
};

TEST_F(JSSemanticTest, RandomEditsLeaveTheTreeOfAWholeParse)
{
    const SComparedDocument::FDump fnDump = [this](SStyleDocument& d)
    { return Brief(d.StoredTree()) + BriefCalls(StoredCalls(d)); };
    // Structural text only: a single letter typed into a name, or a line break alone, is left to
    // the keeper's shift.
    const std::vector<std::wstring> aTyped = {L"(",
                                              L")",
                                              L"{",
                                              L"}",
                                              L",",
                                              L" ",
                                              L"ab",
                                              L"x.y = 1;",
                                              L" \n",
                                              L"var q = {",
                                              L"function h(a) {",
                                              L"this.m = 2;",
                                              L"new K(",
                                              L"Object.create({",
                                              L"a = function(b, c) { var d = 'x'; ",
                                              L"f(g(1, 2), 3);",
                                              L"o = { k: new Z(), m: [] };"};
    {
        SCOPED_TRACE("a page with several scripts");
        const std::wstring sPage = QM::SyntaxParser::Testing::ReadText(QM_STATE_DATA "/underscore-excerpt.html");
        ASSERT_FALSE(sPage.empty());
        // Markup and scripts left as they were after an edit are caught up with, not handled.
        EXPECT_GT(EditRandomly<SComparedDocument>(
                      [&](const std::wstring& s) {
                          return std::make_unique<SComparedDocument>(new CHtmlParser(&m_regions, false), Parser(false),
                                                                     s, fnDump);
                      },
                      sPage, aTyped, 81, 60, 3, 2),
                  0);
        // Text of more than one character is read whatever the place: the script areas of the
        // parser come out as a whole pass's too, after every edit.
        const std::vector<std::wstring> aLonger(aTyped.begin() + 6, aTyped.end());
        const SComparedDocument::FDump fnWithAreas = [this](SStyleDocument& d)
        {
            std::wstring s = Brief(d.StoredTree());
            for (const SAreaRange& r : d.pSemantic->GetCodeArea()->GetRanges())
                s += Pt(r.start) + L"-" + Pt(r.end) + L" ";
            return s;
        };
        EditRandomly<SComparedDocument>(
            [&](const std::wstring& s)
            {
                return std::make_unique<SComparedDocument>(new CHtmlParser(&m_regions, false), Parser(false), s,
                                                           fnWithAreas);
            },
            sPage, aLonger, 5, 40, 1, 2);
    }
    const std::wstring sExcerpt = QM::SyntaxParser::Testing::ReadText(QM_STATE_DATA "/jquery-excerpt.js");
    ASSERT_FALSE(sExcerpt.empty());
    int nEarly = 0;
    for (unsigned nSeed = 1; nSeed <= 4; ++nSeed)
    {
        SCOPED_TRACE("a short script, every edit checked, seed " + std::to_string(nSeed));
        nEarly += EditRandomly<SComparedDocument>(
            [&](const std::wstring& s)
            { return std::make_unique<SComparedDocument>(new CJSParser(&m_regions, false), Parser(true), s, fnDump); },
            sExcerpt, aTyped, nSeed, 40, 1, 2);
    }
    EXPECT_GT(nEarly, 0);
    QM_NEED_WORDPRESS(folder);
    SCOPED_TRACE("jquery.js");
    const std::wstring sScript = QM::SyntaxParser::Testing::ReadText(folder / "wp-includes/js/jquery/jquery.js");
    ASSERT_FALSE(sScript.empty());
    EditRandomly<SComparedDocument>(
        [&](const std::wstring& s)
        { return std::make_unique<SComparedDocument>(new CJSParser(&m_regions, false), Parser(true), s, fnDump); },
        sScript, aTyped, 113, 30, 5, 2);
}

TEST_F(JSSemanticTest, EditsWithinALineCatchUpWithTheLastPassAndLeaveTheTreeOfAWholeParse)
{
    // Text typed or deleted within a line leaves every later line where it was: a pass whose
    // machine comes to stand there as the last pass's stood puts back what that pass did from
    // there on. Every edit is checked against a whole parse, and then edited on.
    QM_NEED_WORDPRESS(folder);
    const std::wstring sScript = QM::SyntaxParser::Testing::ReadText(folder / "wp-includes/js/jquery/jquery.js");
    ASSERT_FALSE(sScript.empty());
    const SComparedDocument::FDump fnDump = [this](SStyleDocument& d)
    { return Brief(d.StoredTree()) + BriefCalls(StoredCalls(d)); };
    const std::vector<std::wstring> aTyped = {L"(",  L")", L"{", L"}", L",", L" ", L"ab", L"x.y = 1;", L"var q = {",
                                              L"function h(a) {", L"this.m = 2;", L"new K(", L"f(g(1, 2), 3);",
                                              L"o = { k: new Z(), m: [] };"};
    int nEarly = 0;
    for (unsigned nSeed : {7u, 8u})
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        nEarly += EditRandomly<SComparedDocument>(
            [&](const std::wstring& s)
            { return std::make_unique<SComparedDocument>(new CJSParser(&m_regions, false), Parser(true), s, fnDump); },
            sScript, aTyped, nSeed, 25, 1, 2);
    }
    EXPECT_GT(nEarly, 0);
}

TEST_F(JSSemanticTest, APassAfterAnEditHandlesOnlyTheRegionsAroundTheChange)
{
    QM_NEED_WORDPRESS(folder);
    const std::wstring sOriginal = QM::SyntaxParser::Testing::ReadText(folder / "wp-includes/js/jquery/jquery.js");
    ASSERT_FALSE(sOriginal.empty());
    const int nLines = static_cast<int>(std::count(sOriginal.begin(), sOriginal.end(), L'\n'));
    struct SCase
    {
        const char* szWhat;
        int nLine;
        const wchar_t* szTyped;
        // Whether the pass can catch up with the last one after the change.
        bool bCatchesUp;
    };
    const SCase aCases[] = {
        {"\"(\" at the start of the middle line", nLines / 2, L"(", true},
        {"\"(\" a hundred lines before the end", nLines - 100, L"(", true},
        {"\",\" at the start of the line after the middle", nLines / 2 + 1, L",", true},
        // A new line moves every line after it: the rest is handled again.
        {"a line break and a blank a hundred lines before the end", nLines - 100, L" \n", false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        std::wstring sScript = sOriginal;
        const auto pParser = Parser(true);
        SStyleDocument script(new CJSParser(&m_regions, false), pParser, sScript);
        const std::size_t nWhole = pParser->HandledRegions();
        std::size_t nAt = 0;
        for (int y = 0; y < c.nLine; ++y)
            nAt = sScript.find(L'\n', nAt) + 1;
        const std::wstring sTyped = c.szTyped;
        const CTextPoint at = OffsetPoint(sScript, nAt);
        sScript.insert(nAt, sTyped);
        const CTextPoint after = OffsetPoint(sScript, nAt + sTyped.size());
        script.pReader->SetText(sScript);
        auto& keeper = static_cast<CSynxStructuresKeeper&>(*script.pDocument->GetStructuresKeeper());
        keeper.OnTextInserted(at, after);
        script.pParser->ParseRange(sTyped, at, after, true);
        EXPECT_FALSE(pParser->WasFullPass());
        EXPECT_EQ(pParser->StoppedEarly(), c.bCatchesUp);
        EXPECT_GT(pParser->HandledRegions(), 0u);
        if (c.bCatchesUp)
        {
            EXPECT_LT(pParser->HandledRegions(), nWhole / 20);
        }
        EXPECT_EQ(Brief(script.StoredTree()) + BriefCalls(StoredCalls(script)),
                  [&]
                  {
                      SStyleDocument whole(new CJSParser(&m_regions, false), Parser(true), sScript);
                      return Brief(whole.StoredTree()) + BriefCalls(StoredCalls(whole));
                  }());
    }
}

TEST_F(JSSemanticTest, TextReadFromBeforeAPlaceThePassCouldRejoinAtIsReadAsItIsNow)
{
    // A constructor's name is the text from "new" to the "(": where hundreds of comment lines lie
    // between them, the machine stands alike at the marks among the comments before and after
    // the name is edited, but the name is still to be read.
    std::wstring sScript = L"var o = new Foo\n";
    for (int i = 0; i < 400; ++i)
        sScript += L"// a note\n";
    sScript += L"(1);\n";
    for (int i = 0; i < 200; ++i)
        sScript += L"var v" + std::to_wstring(i) + L" = f(" + std::to_wstring(i) + L");\n";
    const auto pParser = Parser(true);
    SStyleDocument script(new CJSParser(&m_regions, false), pParser, sScript);
    const CTextPoint at(15, 0), after(17, 0);
    sScript.insert(15, L"ab");
    script.pReader->SetText(sScript);
    static_cast<CSynxStructuresKeeper&>(*script.pDocument->GetStructuresKeeper()).OnTextInserted(at, after);
    script.pParser->ParseRange(L"ab", at, after, true);
    EXPECT_FALSE(pParser->WasFullPass());
    const std::wstring sStored = Brief(script.StoredTree());
    // (The comments are part of the name: all that lies between "new" and the "(".)
    EXPECT_TRUE(sStored.starts_with(L"1 var o 0:4-0:5 type=Fooab\n")) << Win::ToUtf8(sStored.substr(0, 40));
    SStyleDocument whole(new CJSParser(&m_regions, false), Parser(true), sScript);
    EXPECT_EQ(sStored + BriefCalls(StoredCalls(script)), Brief(whole.StoredTree()) + BriefCalls(StoredCalls(whole)));
}

// A PHP page made of seeded pieces: PHP code, markup with script in its attributes, and now and
// then a script island.
std::wstring PhpPage(unsigned nSeed, int nPieces, int* pnIslands = nullptr)
{
    const std::vector<std::wstring> aPieces = {
        L"<?php\nfunction total_$(array $rows): int {\n    $sum = 0;\n    foreach ($rows as $k => $row) {\n"
        L"        $sum += $row['price'] * ($row[\"count\"] ?? 1);\n    }\n    return $sum;\n}\n?>\n",
        L"<?php $items = array_map(fn($x) => $x * 2, [1, 2, 3]); echo count($items); ?>\n",
        L"<div class=\"row\"><a href=\"#\" onclick=\"go($, 'x'); return false;\">Go</a></div>\n",
        L"<ul>\n  <li><?php echo esc_html($title); ?></li>\n  <li>plain text (with brackets) {and braces}</li>\n</ul>\n",
        L"<p title=\"<?php echo $t; ?>\" onmouseover=\"show(this, {k: 1})\">text</p>\n",
    };
    const std::wstring sIsland = L"<script>\nvar o$ = new Thing(1, {a: 2});\nfunction f$(a, b) {\n"
                                 L"    this.m = g(a, h(b));\n    return a;\n}\n</script>\n";
    std::mt19937 random(nSeed);
    std::wstring sPage;
    int nIslands = 0;
    for (int i = 0; i < nPieces; ++i)
    {
        const bool bIsland = random() % 16 == 0;
        std::wstring sPiece = bIsland ? sIsland : aPieces[random() % aPieces.size()];
        nIslands += bIsland ? 1 : 0;
        for (std::size_t n = sPiece.find(L'$'); n != std::wstring::npos; n = sPiece.find(L'$', n + 1))
            if (n + 1 < sPiece.size() && (sPiece[n + 1] == L'(' || sPiece[n + 1] == L',' || sPiece[n + 1] == L' '))
                sPiece.replace(n, 1, std::to_wstring(i));
        sPage += sPiece;
    }
    if (pnIslands)
        *pnIslands = nIslands;
    return sPage;
}

TEST_F(JSSemanticTest, TheMarksAmongAPagesPhpAndMarkupShareTheMachinesState)
{
    // Outside the scripts only the place moves on: every mark there holds the state the one
    // before it holds. Each island makes a few states of its own at most (one inside, one where
    // it ends), and a pass after an edit leaves its marks sharing as a whole pass does.
    for (unsigned nSeed : {3u, 4u})
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        int nIslands = 0;
        std::wstring sPage = PhpPage(nSeed, 400, &nIslands);
        ASSERT_GT(nIslands, 5);
        const auto pParser = Parser(false);
        SStyleDocument page(new CXmlPhpParser(&m_regions, false), pParser, sPage);
        ASSERT_GT(pParser->MarkCount(), 40u);
        EXPECT_LE(pParser->MarkStateCount(), 3u * static_cast<std::size_t>(nIslands) + 1);
        const std::size_t nAt = sPage.find(L"g(a, h(") + 2;
        const std::wstring sTyped = L"(";
        const CTextPoint at = OffsetPoint(sPage, nAt);
        sPage.insert(nAt, sTyped);
        const CTextPoint after = OffsetPoint(sPage, nAt + sTyped.size());
        page.pReader->SetText(sPage);
        static_cast<CSynxStructuresKeeper&>(*page.pDocument->GetStructuresKeeper()).OnTextInserted(at, after);
        page.pParser->ParseRange(sTyped, at, after, true);
        EXPECT_FALSE(pParser->WasFullPass());
        EXPECT_LE(pParser->MarkStateCount(), 3u * static_cast<std::size_t>(nIslands) + 3);
        SStyleDocument whole(new CXmlPhpParser(&m_regions, false), Parser(false), sPage);
        EXPECT_EQ(Brief(page.StoredTree()) + BriefCalls(StoredCalls(page)),
                  Brief(whole.StoredTree()) + BriefCalls(StoredCalls(whole)));
    }
    // Real files of WordPress's: a PHP file without script holds one state, a page with script
    // among its PHP a state for every fourth mark at most.
    QM_NEED_WORDPRESS(folder);
    for (const auto& [szFile, nMostStates] :
         {std::pair{"wp-includes/post.php", std::size_t(1)}, std::pair{"wp-admin/includes/media.php", std::size_t(0)}})
    {
        SCOPED_TRACE(szFile);
        const std::wstring sText = QM::SyntaxParser::Testing::ReadText(folder / szFile);
        ASSERT_FALSE(sText.empty());
        const auto pParser = Parser(false);
        SStyleDocument file(new CXmlPhpParser(&m_regions, false), pParser, sText);
        std::printf("%s: %zu marks, %zu states\n", szFile, pParser->MarkCount(), pParser->MarkStateCount());
        ASSERT_GT(pParser->MarkCount(), 100u);
        EXPECT_LE(pParser->MarkStateCount(), nMostStates ? nMostStates : pParser->MarkCount() / 4);
    }
}

TEST_F(JSSemanticTest, RandomEditsOfAPhpPageLeaveTheTreeOfAWholeParse)
{
    // Brackets typed into the script of an attribute change the depth every later mark stands
    // at, among marks that share their state with marks before the edit; islands typed and
    // broken change where the states change.
    const SComparedDocument::FDump fnDump = [this](SStyleDocument& d)
    {
        std::wstring s = Brief(d.StoredTree()) + BriefCalls(StoredCalls(d));
        for (const SAreaRange& r : d.pSemantic->GetCodeArea()->GetRanges())
            s += Pt(r.start) + L"-" + Pt(r.end) + L" ";
        return s;
    };
    const std::vector<std::wstring> aTyped = {L"(",  L")",          L"{",        L"}",          L",",
                                              L" ",  L"f(a, ",      L"<script>", L"</script>",  L"?>",
                                              L"<?php ", L"var q = {", L"function h(a) {", L"onclick=\"k(\" "};
    int nEarly = 0;
    for (unsigned nSeed : {11u, 12u, 13u})
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        nEarly += EditRandomly<SComparedDocument>(
            [&](const std::wstring& s)
            {
                return std::make_unique<SComparedDocument>(new CXmlPhpParser(&m_regions, false), Parser(false), s,
                                                           fnDump);
            },
            PhpPage(nSeed, 120), aTyped, nSeed, 40, 1, 2);
    }
    EXPECT_GT(nEarly, 0);
}

TEST_F(JSSemanticTest, AFullPassEmptiesTheObjectItems)
{
    auto pItems = std::make_shared<CJSObjectItemsKeeper>();
    auto pParser = std::make_shared<CJSSemanticParser>(&m_regions, pItems, false, true);
    pItems->Add(L"o", L"m", m_regions.m_pJs->m_pVar->m_pName);
    pItems->Add(L"o", L"m", m_regions.m_pJs->m_pVar->m_pName);
    EXPECT_EQ(pItems->GetItems(L"o").size(), 1u);
    CSemanticHarness h;
    h.Add(pParser);
    h.Add(pItems);
    h.Init();
    h.SetText(Mark(L"[var:o]", Kinds()));
    h.Pass(SChangedRange(), {pParser.get()});
    EXPECT_TRUE(pItems->IsEmpty());
    EXPECT_EQ(h.Document().GetComponent(L"CJSObjectItemsKeeper"), pItems);
}

TEST_F(JSSemanticTest, AProjectFileKeepsNoCallsOrAreas)
{
    auto pParser = std::make_shared<CJSSemanticParser>(&m_regions, nullptr, true, true);
    SStyleDocument file(new CJSParser(&m_regions, false), pParser, L"function f(a) { g(a); }\n");
    EXPECT_EQ(Brief(file.StoredTree()), L"1 function f 0:0-0:23 params=a body=0:14\n"
                                        L"2 var a 0:11-0:12\n");
    EXPECT_EQ(BriefCalls(StoredCalls(file)), L"");
}

} // namespace
