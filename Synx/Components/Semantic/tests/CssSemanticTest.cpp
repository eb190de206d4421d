// The rule tree of the CSS semantic parser over text the real CSS lexer reads, as the keeper
// stores it; the code areas of a page's style elements; the inline style areas of a page; partial
// passes that leave the tree and areas a whole pass would, on chosen and on random edits of real
// style sheets and pages.
#include "Synx/Components/Semantic/tests/RandomEdits.h"
#include "Synx/Components/Semantic/tests/StyleDocument.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/CssInlineSemanticParser.h"
#include "Synx/Components/Semantic/CssSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Lib/testing/WordPressKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace SemanticHarness;

namespace
{

enum class EText
{
    Sheet,
    Page,
    PhpPage,
};

CParserImpl* LexerFor(CDefRegions* pRegions, EText text)
{
    switch (text)
    {
    case EText::Page:
        return new CHtmlParser(pRegions, false);
    case EText::PhpPage:
        return new CXmlPhpParser(pRegions, false);
    default:
        return new CCSSParser(pRegions, false);
    }
}

// A style sheet, or a page whose style elements hold CSS, with the CSS semantic parser.
struct SCssDocument : SStyleDocument
{
    SCssDocument(CDefRegions* pRegions, const std::wstring& sText, EText text)
        : SCssDocument(pRegions, sText, text, std::make_shared<CCSSSemanticParser>(pRegions, text == EText::Sheet))
    {
    }
    SCssDocument(CDefRegions* pRegions, const std::wstring& sText, EText text,
                 std::shared_ptr<CCSSSemanticParser> pCss)
        : SStyleDocument(LexerFor(pRegions, text), std::move(pCss), sText)
    {
    }
    bool WasPartial() const { return !static_cast<CCSSSemanticParser&>(*pSemantic).WasFullPass(); }
    // The stored tree and where CSS is written.
    std::wstring Stored()
    {
        std::wstring s = SStyleDocument::Stored() + L"areas:";
        for (const SAreaRange& area : pDocument->GetStructuresKeeper()->GetCodeArea(L"CSS")->GetRanges())
            s += L" " + Pt(area.start) + L"-" + Pt(area.end);
        return s;
    }
};

class CssSemanticTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;

    std::unique_ptr<SStyleDocument> Sheet(const std::wstring& sText)
    {
        return std::make_unique<SStyleDocument>(new CCSSParser(&m_regions, false),
                                                std::make_shared<CCSSSemanticParser>(&m_regions, true), sText);
    }
    std::wstring Tree(const std::wstring& sText) { return Brief(Sheet(sText)->StoredTree()); }
    std::unique_ptr<SCssDocument> Document(const std::wstring& sText, EText text)
    {
        return std::make_unique<SCssDocument>(&m_regions, sText, text);
    }
};

TEST_F(CssSemanticTest, RuleTrees)
{
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szText;
        const wchar_t* szTree;
    } aCases[] = {
        {"a selector list with a declaration", L"a, b { color: red; }",
         L"1 34 \"\" 0:0-0:20\n"
         L"2 14 \"a, b\" 0:0-0:4\n"
         L"3 15 \"a\" 0:0-0:1\n"
         L"3 15 \"b\" 0:3-0:4\n"
         L"2 34 \"CCS BODY\" 0:5-0:20\n"
         L"3 34 \"color\" 0:7-0:18\n"
         L"4 34 \" red\" 0:12-0:18\n"},
        {"div.c: the element holds the class", L"div.c {}",
         L"1 34 \"\" 0:0-0:8\n"
         L"2 34 \"CCS BODY\" 0:6-0:8\n"
         L"2 14 \"div.c\" 0:0-0:5\n"
         L"3 15 \"div\" 0:0-0:5\n"
         L"4 17 \"c\" 0:3-0:5\n"},
        {"a > b: a child part", L"a > b {}",
         L"1 34 \"\" 0:0-0:8\n"
         L"2 14 \"a > b\" 0:0-0:5\n"
         L"3 15 \"a\" 0:0-0:5\n"
         L"4 20 \"b\" 0:4-0:5\n"
         L"2 34 \"CCS BODY\" 0:6-0:8\n"},
        {"a + b: an adjacent part", L"a + b {}",
         L"1 34 \"\" 0:0-0:8\n"
         L"2 14 \"a + b\" 0:0-0:5\n"
         L"3 15 \"a\" 0:0-0:5\n"
         L"4 21 \"b\" 0:4-0:5\n"
         L"2 34 \"CCS BODY\" 0:6-0:8\n"},
        {"a ~ b: a sibling part", L"a ~ b {}",
         L"1 34 \"\" 0:0-0:8\n"
         L"2 14 \"a ~ b\" 0:0-0:5\n"
         L"3 15 \"a\" 0:0-0:5\n"
         L"4 22 \"b\" 0:4-0:5\n"
         L"2 34 \"CCS BODY\" 0:6-0:8\n"},
        {"a class after a blank opens a descendant compound", L"a .b {}",
         L"1 34 \"\" 0:0-0:7\n"
         L"2 14 \"a .b\" 0:0-0:4\n"
         L"3 15 \"a\" 0:0-0:4\n"
         L"4 19 \"\" 0:2-0:4\n"
         L"5 17 \"b\" 0:2-0:4\n"
         L"2 34 \"CCS BODY\" 0:5-0:7\n"},
        {"an attribute selector with ^= and a quoted value", L"[href^='x'] {}",
         L"1 34 \"\" 0:0-0:14\n"
         L"2 14 \"[href^='x']\" 0:0-0:11\n"
         L"3 16 \"\" 0:1-0:11\n"
         L"4 23 \"href\" 0:1-0:10\n"
         L"5 27 \"x\" 0:7-0:10\n"
         L"2 34 \"CCS BODY\" 0:12-0:14\n"},
        {"a pseudo-class argument, split at its element region", L"li:nth-child(2n+1) {}",
         L"1 34 \"\" 0:0-0:21\n"
         L"2 34 \"CCS BODY\" 0:19-0:21\n"
         L"2 14 \"li:nth-child(2n+1)\" 0:0-0:18\n"
         L"3 15 \"li\" 0:0-0:18\n"
         L"4 30 \":nth-child\" 0:2-0:18\n"
         L"5 32 \"+1\" 0:15-0:17\n"
         L"5 32 \"2n\" 0:13-0:15\n"},
        {":not() holds its class", L":not(.a) {}",
         L"1 34 \"\" 0:0-0:11\n"
         L"2 14 \":not(.a)\" 0:0-0:8\n"
         L"3 16 \"\" 0:0-0:8\n"
         L"4 30 \":not\" 0:0-0:8\n"
         L"5 17 \"a\" 0:5-0:7\n"
         L"2 34 \"CCS BODY\" 0:9-0:11\n"},
        {"@import url(...)", L"@import url('a.css');",
         L"1 34 \"\" 0:0-0:21\n"
         L"2 14 \"\" 0:0-0:0\n"
         L"2 33 \"a.css\" 0:12-0:19\n"},
        {"@import with a string", L"@import \"b.css\";",
         L"1 34 \"\" 0:0-0:16\n"
         L"2 14 \"\" 0:0-0:0\n"
         L"2 33 \"b.css\" 0:9-0:14\n"},
        {"a selector ended by a semicolon", L"a; b {}",
         L"1 34 \"\" 0:0-0:2\n"
         L"2 14 \"a;\" 0:0-0:2\n"
         L"3 15 \"a\" 0:0-0:2\n"
         L"1 34 \"\" 0:2-0:7\n"
         L"2 14 \"b\" 0:2-0:4\n"
         L"3 15 \"b\" 0:3-0:4\n"
         L"2 34 \"CCS BODY\" 0:5-0:7\n"},
        {"a combinator without its part stays in its rule: c follows b as a descendant", L"a > {} b c {}",
         L"1 34 \"\" 0:0-0:6\n"
         L"2 14 \"a >\" 0:0-0:3\n"
         L"3 15 \"a\" 0:0-0:3\n"
         L"2 34 \"CCS BODY\" 0:4-0:6\n"
         L"1 34 \"\" 0:6-0:13\n"
         L"2 14 \"b c\" 0:6-0:10\n"
         L"3 15 \"b\" 0:7-0:10\n"
         L"4 19 \"c\" 0:9-0:10\n"
         L"2 34 \"CCS BODY\" 0:11-0:13\n"},
        {"a trailing empty rule block is removed", L"a {} ",
         L"1 34 \"\" 0:0-0:4\n"
         L"2 14 \"a\" 0:0-0:1\n"
         L"3 15 \"a\" 0:0-0:1\n"
         L"2 34 \"CCS BODY\" 0:2-0:4\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(Tree(c.szText), c.szTree);
    }
}

TEST_F(CssSemanticTest, APageHasCodeAreasOnlyInsideStyleElements)
{
    const std::wstring sPage = L"<p>x</p>\n<style>\na { b: c; }\n</style>\n<i>y</i>\n";
    auto pCss = std::make_shared<CCSSSemanticParser>(&m_regions, false);
    SStyleDocument page(new CHtmlParser(&m_regions, false), pCss, sPage);
    std::wstring sAreas;
    for (const SAreaRange& area : page.pDocument->GetStructuresKeeper()->GetCodeArea(L"CSS")->GetRanges())
        sAreas += Pt(area.start) + L"-" + Pt(area.end) + L" ";
    // The first area is the empty one every pass starts with; the style element's ends two
    // columns before its end tag's "</" ends.
    EXPECT_EQ(sAreas, L"0:0-0:0 1:6-3:0 ");
    EXPECT_EQ(Brief(page.StoredTree()), L"1 34 \"\" 1:7-2:11\n"
                                        L"2 14 \"a\" 1:7-2:1\n"
                                        L"3 15 \"a\" 2:0-2:1\n"
                                        L"2 34 \"CCS BODY\" 2:2-2:11\n"
                                        L"3 34 \"b\" 2:4-2:9\n"
                                        L"4 34 \" c\" 2:5-2:9\n");
    EXPECT_EQ(page.pDocument->GetStructuresKeeper()->GetLanguageAt(3, 2), L"CSS");
    EXPECT_NE(page.pDocument->GetStructuresKeeper()->GetLanguageAt(1, 4), L"CSS");
}

std::wstring Describe(const std::vector<CCSSInlineSemanticParser::SArea>& aAreas)
{
    std::wstring s;
    for (const auto& area : aAreas)
    {
        s += Pt(area.start) + L"-" + Pt(area.end) + L":";
        for (const auto& p : area.aProperties)
            s += L" " + p.sName + L"@" + Pt(p.start) + L"-" + Pt(p.end) + L"=" + Pt(p.valueStart) + L"-" +
                 Pt(p.valueEnd);
        s += L"\n";
    }
    return s;
}

TEST_F(CssSemanticTest, StyleAttributesGiveInlineAreasAndTheirProperties)
{
    //                            0         1         2         3
    //                            0123456789012345678901234567890123456
    const std::wstring sPage = L"<p style=\"color: red; margin: 0\">x</p>\n";
    auto pInline = std::make_shared<CCSSInlineSemanticParser>(&m_regions);
    SStyleDocument page(new CHtmlParser(&m_regions, false), std::make_shared<CCSSSemanticParser>(&m_regions, false),
                        sPage, {pInline});
    EXPECT_EQ(Describe(pInline->GetAreas()), L"0:10-0:32: color@0:10-0:21=0:15-0:20 margin@0:22-0:32=0:28-0:32\n");
    struct SQuery
    {
        int x;
        bool bInArea;
        const wchar_t* szAtValue;
        const wchar_t* szAtName;
        bool bNamePlace;
    } aQueries[] = {
        {10, true, L"", L"", false},
        {12, true, L"", L"color", true},
        // A finished declaration ends after its ";": its value counts as a place for a name.
        {17, true, L"color", L"", true},
        {25, true, L"", L"margin", true},
        {31, true, L"margin", L"", true},
        {2, false, L"", L"", false},
    };
    for (const SQuery& q : aQueries)
    {
        SCOPED_TRACE(q.x);
        EXPECT_EQ(pInline->IsInCssArea(q.x, 0), q.bInArea);
        EXPECT_EQ(pInline->GetPropertyNameAtValue(q.x, 0), q.szAtValue);
        EXPECT_EQ(pInline->GetPropertyNameAtName(q.x, 0), q.szAtName);
        EXPECT_EQ(pInline->IsPropertyNamePlace(q.x, 0), q.bNamePlace);
    }
}

// Every region a pass hands its consumers, in order.
class CRegionRecorder : public IStateRegionHandler
{
public:
    std::vector<SStateRegion> m_aRegions;
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override
    {
        m_aRegions.clear();
        return true;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override
    {
        m_aRegions.push_back(region);
        return false;
    }
    std::wstring GetHandlerName() override { return L"CRegionRecorder"; }
};

// The window's thread deletes text holding the start of the style area a pass is building on its
// thread (the host's buffer tells the consumer at once, between two of the pass's regions): the
// pass reads on without that area, giving none of its properties to the area before it, whether
// that one has properties or none. Every place between the pass's regions is tried.
TEST_F(CssSemanticTest, AStyleDeletedWhileAPassBuildsItGivesItsPropertiesToNoOtherArea)
{
    struct SCase
    {
        const wchar_t* szPage;
        CTextPoint deleteFrom;
        CTextPoint deleteTo;
    };
    //  0         1         2         3         4         5
    //  012345678901234567890123456789012345678901234567890123456
    // <p style="a: 1">x</p><b style="color: red; margin: 0">y</b>
    // <p style="">x</p><b style="color: red; margin: 0">y</b>
    const SCase aCases[] = {
        {L"<p style=\"a: 1\">x</p><b style=\"color: red; margin: 0\">y</b>\n", {25, 0}, {33, 0}},
        {L"<p style=\"\">x</p><b style=\"color: red; margin: 0\">y</b>\n", {22, 0}, {30, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - aCases));
        auto pWhole = std::make_shared<CCSSInlineSemanticParser>(&m_regions);
        SStyleDocument page(new CHtmlParser(&m_regions, false),
                            std::make_shared<CCSSSemanticParser>(&m_regions, false), c.szPage, {pWhole});
        const std::vector<CCSSInlineSemanticParser::SArea> aWhole = pWhole->GetAreas();
        ASSERT_EQ(aWhole.size(), 2u);
        ASSERT_EQ(aWhole[1].aProperties.size(), 2u);
        CRegionRecorder recorder;
        page.pParser->AddBackgroundConsumer(&recorder);
        page.pParser->Parse(true);
        page.pParser->RemoveBackgroundConsumer(&recorder);
        ASSERT_GT(recorder.m_aRegions.size(), 4u);
        const std::wstring sFirst = Describe({aWhole[0]});

        for (std::size_t nAt = 0; nAt <= recorder.m_aRegions.size(); ++nAt)
        {
            SCOPED_TRACE(testing::Message() << "deleted before region " << nAt);
            CCSSInlineSemanticParser parser(&m_regions);
            SChangedRange whole;
            ASSERT_TRUE(parser.OnParseBegin(whole, page.pReader));
            for (std::size_t i = 0; i < recorder.m_aRegions.size(); ++i)
            {
                if (i == nAt)
                    parser.OnTextDeleting(c.deleteFrom, c.deleteTo);
                parser.OnRegion(recorder.m_aRegions[i]);
            }
            if (nAt == recorder.m_aRegions.size())
                parser.OnTextDeleting(c.deleteFrom, c.deleteTo);
            parser.OnParseEnd();
            parser.OnParseDone();
            const std::vector<CCSSInlineSemanticParser::SArea> aAreas = parser.GetAreas();
            ASSERT_GE(aAreas.size(), 1u);
            EXPECT_EQ(Describe({aAreas[0]}), sFirst);
        }
    }
}

// One edit each, as the editor reports it: a deletion of nDeleted characters at nAt, or szTyped
// typed there. The rules the edit changes may reach far past the rule it was made in.
TEST_F(CssSemanticTest, APartialPassLeavesTheTreeOfAWholeParse)
{
    const std::wstring sSheet =
        L"a { color: red; }\n.old > b { margin: 0; }\n#c, d:hover { }\n@import 'e.css';\nf {}\n";
    const std::wstring sPage =
        L"<p>x</p>\n<style>\na { b: c; }\n.d { e: f; }\n</style>\n<i style=\"g: h\">y</i>\n"
        L"<style>\nk {}\n</style>\n";
    const std::wstring sPhpPage =
        L"<?php $a = 1; ?>\n<style>\na { b: <?= $c ?>; }\n.d { e: f; }\n</style>\n<p>x</p>\n";
    struct SCase
    {
        const char* szWhat;
        EText text;
        std::size_t nAt;
        std::size_t nDeleted;
        const wchar_t* szTyped;
        bool bPartial;
    } aCases[] = {
        {"a class renamed in a middle rule", EText::Sheet, sSheet.find(L"old") + 2, 0, L"xy", true},
        {"the brace between two rules deleted: they become one", EText::Sheet, sSheet.find(L'}'), 1, L"",
         true},
        {"a brace typed in a declaration block splits the rule", EText::Sheet, sSheet.find(L"margin"), 0,
         L"} ", true},
        {"an open comment takes every later rule", EText::Sheet, sSheet.find(L"#c"), 0, L"/*", true},
        {"a whole rule deleted", EText::Sheet, sSheet.find(L"#c"),
         sSheet.find(L"@import") - sSheet.find(L"#c"), L"", true},
        {"an import's string changed", EText::Sheet, sSheet.find(L"e.css"), 0, L"xy", true},
        {"typed at the very start: no rule begins before it", EText::Sheet, 0, 0, L"xy ", false},
        {"typed at the end", EText::Sheet, sSheet.size(), 0, L"g {", true},
        {"a property renamed in a page's style element", EText::Page, sPage.find(L"e:"), 0, L"xy", true},
        {"a brace typed in a page's style element", EText::Page, sPage.find(L"e:"), 0, L"} ", true},
        {"a rule of the second style element changed", EText::Page, sPage.find(L"k {"), 0, L", m", true},
        {"a class renamed in a PHP page's style element", EText::PhpPage, sPhpPage.find(L".d") + 1, 0, L"xy",
         true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        std::wstring sText = c.text == EText::Sheet ? sSheet : c.text == EText::Page ? sPage : sPhpPage;
        const auto pEdited = Document(sText, c.text);
        auto& keeper = static_cast<CSynxStructuresKeeper&>(*pEdited->pDocument->GetStructuresKeeper());
        const CTextPoint from = OffsetPoint(sText, c.nAt);
        if (c.nDeleted)
        {
            const CTextPoint to = OffsetPoint(sText, c.nAt + c.nDeleted);
            const std::wstring sGone = sText.substr(c.nAt, c.nDeleted);
            keeper.OnTextDeleting(from, to);
            sText.erase(c.nAt, c.nDeleted);
            pEdited->pReader->SetText(sText);
            pEdited->pParser->ParseRange(sGone, from, to, false);
        }
        else
        {
            sText.insert(c.nAt, c.szTyped);
            const CTextPoint to = OffsetPoint(sText, c.nAt + std::wcslen(c.szTyped));
            pEdited->pReader->SetText(sText);
            keeper.OnTextInserted(from, to);
            pEdited->pParser->ParseRange(c.szTyped, from, to, true);
        }
        EXPECT_EQ(pEdited->WasPartial(), c.bPartial);
        EXPECT_EQ(pEdited->Stored(), Document(sText, c.text)->Stored());
    }
}

// A rule's declarations written anew as a pane writes them (its body deleted, the new one put in
// its place): until the pass comes, the keeper's rule ends where its body was taken out (the new
// one is text typed at its end, which a rule's end does not take in), inside its style element;
// the pass then gives the tree of a whole parse. The rule used to keep its end through the
// deletion, and the insertion moved it as many lines past the style element as the body has.
TEST_F(CssSemanticTest, ARuleWhoseBodyIsWrittenAnewEndsWithTheNewBodyBeforeThePass)
{
    const std::wstring sHead = L"<!DOCTYPE html>\n<html><head>\n<style>h1 ";
    const std::wstring sTail = L"</style>\n<link rel=\"stylesheet\" href=\"site.css\">\n</head><body>\n"
                               L"<h1 id=\"head\">Heading</h1>\n</body></html>\n";
    const auto Body = [](const std::wstring& sSize)
    { return L"{\n\tfont-size : " + sSize + L"px;\n\tcolor : rgb(1, 2, 3);\n}"; };
    for (const wchar_t* szSize : {L"87", L"8", L"875"})
    {
        SCOPED_TRACE(std::string(szSize, szSize + std::wcslen(szSize)) + "px");
        std::wstring sText = sHead + Body(L"87") + sTail;
        const auto pEdited = Document(sText, EText::Page);
        auto& keeper = static_cast<CSynxStructuresKeeper&>(*pEdited->pDocument->GetStructuresKeeper());
        const std::size_t nAt = sHead.size();
        const std::size_t nOld = Body(L"87").size();
        keeper.OnTextDeleting(OffsetPoint(sText, nAt), OffsetPoint(sText, nAt + nOld));
        sText.replace(nAt, nOld, Body(szSize));
        const CTextPoint from = OffsetPoint(sText, nAt), to = OffsetPoint(sText, nAt + Body(szSize).size());
        keeper.OnTextInserted(from, to);
        const CSemanticTree moved = pEdited->StoredTree();
        ASSERT_TRUE(moved.begin()->first_child);
        EXPECT_EQ(Pt(moved.begin()->first_child->data.m_ptEnd), Pt(from));
        pEdited->pReader->SetText(sText);
        pEdited->pParser->ParseRange(Body(szSize), from, to, true);
        EXPECT_EQ(pEdited->Stored(), Document(sText, EText::Page)->Stored());
    }
}

// A sheet's first letter deleted: a letter starts no pass, and the keeper holds the stored rules as
// the deletion moved them (the first, whose start went, with it); the next pass gives the tree of a
// whole parse. The deletion used to take the tree's root with it: the sheet had no rules at all
// until some later edit started a pass.
TEST_F(CssSemanticTest, ASheetsFirstLetterDeletedLeavesItsRulesMovedUntilTheNextPass)
{
    std::wstring sText = L"ab { color: red }\n.c { x: y }\n";
    const auto pEdited = Document(sText, EText::Sheet);
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*pEdited->pDocument->GetStructuresKeeper());
    keeper.OnTextDeleting(CTextPoint(0, 0), CTextPoint(1, 0));
    sText.erase(0, 1);
    pEdited->pReader->SetText(sText);
    pEdited->pParser->ParseRange(L"a", CTextPoint(0, 0), CTextPoint(1, 0), false);
    const CSemanticTree moved = pEdited->StoredTree();
    ASSERT_TRUE(moved.begin());
    const CSemanticTree whole = Document(sText, EText::Sheet)->StoredTree();
    std::vector<std::wstring> aMoved, aWhole;
    for (const CSemanticTree* p : {&moved, &whole})
        for (auto c = p->begin()->first_child; c; c = c->next_sibling)
            (p == &moved ? aMoved : aWhole).push_back(Pt(c->data.m_ptStart) + L"-" + Pt(c->data.m_ptEnd));
    ASSERT_EQ(aWhole.size(), 2u);
    EXPECT_EQ(aMoved, std::vector<std::wstring>{aWhole[1]});
    // A blank typed at the end starts a pass.
    const CTextPoint end = OffsetPoint(sText, sText.size());
    sText += L" ";
    pEdited->pReader->SetText(sText);
    keeper.OnTextInserted(end, CTextPoint(end.x + 1, end.y));
    pEdited->pParser->ParseRange(L" ", end, CTextPoint(end.x + 1, end.y), true);
    EXPECT_EQ(pEdited->Stored(), Document(sText, EText::Sheet)->Stored());
}

// A letter typed starts no pass: the keeper keeps the change for the next pass, wherever later
// edits move the text it was typed in.
TEST_F(CssSemanticTest, AChangeNoPassReadYetIsReadByTheNextPartialPass)
{
    std::wstring sText;
    for (int i = 0; i < 40; ++i)
        sText += L".a" + std::to_wstring(i) + L" { color: red; }\n";
    const auto pEdited = Document(sText, EText::Sheet);
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*pEdited->pDocument->GetStructuresKeeper());
    const auto Type = [&](std::size_t nAt, const std::wstring& sTyped)
    {
        const CTextPoint from = OffsetPoint(sText, nAt);
        sText.insert(nAt, sTyped);
        const CTextPoint to = OffsetPoint(sText, nAt + sTyped.size());
        pEdited->pReader->SetText(sText);
        keeper.OnTextInserted(from, to);
        pEdited->pParser->ParseRange(sTyped, from, to, true);
    };
    Type(sText.find(L".a35") + 3, L"x");
    // Lines typed near the top move the rule with the letter down.
    Type(sText.find(L".a2 "), L"\n\n\n ");
    EXPECT_TRUE(pEdited->WasPartial());
    EXPECT_EQ(pEdited->Stored(), Document(sText, EText::Sheet)->Stored());
}

// Every edit here starts a pass: a single character that cannot change the rules (a letter, a line
// break) starts none by design and leaves the tree to the keeper's shifting until a later pass.
TEST_F(CssSemanticTest, RandomEditsOfRealSheetsAndPagesLeaveTheTreeOfAWholeParse)
{
    struct SFile
    {
        std::filesystem::path path;
        EText text;
        int nCheckEvery;
    };
    std::vector<SFile> aFiles = {{QM_STATE_DATA "/bootstrap-reboot.css", EText::Sheet, 1},
                                 {QM_STATE_DATA "/bootstrap-excerpt.css", EText::Sheet, 1},
                                 {QM_STATE_DATA "/underscore-excerpt.html", EText::Page, 1}};
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (!wordpress.empty() && std::filesystem::exists(wordpress / "wp-admin/css/common.css"))
        aFiles.push_back({wordpress / "wp-admin/css/common.css", EText::Sheet, 6});
    unsigned nSeed = 110;
    for (const SFile& file : aFiles)
    {
        SCOPED_TRACE(file.path.string());
        const std::wstring sText = QM::SyntaxParser::Testing::ReadText(file.path);
        ASSERT_FALSE(sText.empty());
        EditRandomly<SCssDocument>([&](const std::wstring& s) { return Document(s, file.text); }, sText,
                                   {L"{", L"}", L" ", L".c", L"#id", L";", L" \n", L"xy", L":", L",", L" > ",
                                    L"[a^='b']", L"/*", L"*/", L"@import 'x';", L"(2n)"},
                                   nSeed++, 60, file.nCheckEvery, 2);
    }
}

// Snippets of PHP pages with PHP blocks everywhere CSS can be (between rules, in selectors,
// declarations and values, in style attributes), style elements opened and closed, a script.
std::vector<std::wstring> PhpPageSnippets()
{
    const std::vector<std::wstring> aSnippets = {L"<p class=\"a\">x</p>\n",
                                                 L"<?php echo $a; ?>",
                                                 L"<?= $b ?>\n",
                                                 L"<style>\n",
                                                 L"</style>\n",
                                                 L"a { color: red; }\n",
                                                 L".c <?= $x ?> { b: c; }\n",
                                                 L"d { e: <?php echo 1; ?>; }\n",
                                                 L"<i style=\"g: h; <?= $s ?>\">y</i>\n",
                                                 L"@import 'x.css';\n",
                                                 L"<?php if ($a) { ?>\n",
                                                 L"<?php } ?>",
                                                 L"f:hover, g > h {",
                                                 L"}",
                                                 L" \n",
                                                 L"[a^='b'] {}",
                                                 L"/* c */",
                                                 L":not(.x) { y: z }",
                                                 L"<div>\n",
                                                 L"</div>",
                                                 L"#i <?php ?> .k",
                                                 L"<?php\n$q = '<style>';\n?>\n",
                                                 L"{ m: n }",
                                                 L"<script>var v = 1;</script>\n"};
    return aSnippets;
}

// A region of a page's markup or PHP at a rule's start goes past the rule's steps and moves the
// empty rule block along; the index of the tree's starts hears of the moves once, before the next
// step that uses the tree. Seeded pages with PHP blocks everywhere CSS can be (between rules, in
// selectors, declarations and values, in style attributes), and seeded edits of them, against the
// same parser reading every region through every step and telling the index of each move at once:
// the same stored tree and areas after every pass, partial ones among them. (Single letters and
// line breaks among these edits leave the tree to the keeper's moves, so a whole parse is not
// what is held here; the test after this one holds that.)
TEST_F(CssSemanticTest, PhpPagesMoveTheEmptyRuleAsWhenTheIndexHearsOfEveryMove)
{
    const std::vector<std::wstring> aPieces = PhpPageSnippets();
    const std::vector<std::wstring> aTyped = {L"{", L"}", L" ", L".c", L";", L"<?php ", L" ?>", L"<style>",
                                             L"</style>", L":", L"\n", L"xy", L"\"", L"<p>"};
    int nPartial = 0;
    for (unsigned nSeed = 1530; nSeed < 1570; ++nSeed)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        std::wstring sText = JoinedAtRandom(random, aPieces, 20, 40);
        const auto Make = [&](bool bPlain)
        {
            auto pCss = std::make_shared<CCSSSemanticParser>(&m_regions, false);
            pCss->SetPlainSteps(bPlain);
            return std::make_unique<SCssDocument>(&m_regions, sText, EText::PhpPage, pCss);
        };
        const auto pShortcut = Make(false);
        const auto pPlain = Make(true);
        ASSERT_EQ(pShortcut->Stored(), pPlain->Stored());
        std::string sEdits;
        for (int i = 0; i < 12; ++i)
        {
            const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, sText.size())(random);
            const CTextPoint from = OffsetPoint(sText, nAt);
            const bool bDelete = random() % 3 == 0 && nAt < sText.size();
            const std::wstring sEdit =
                bDelete ? sText.substr(nAt, std::min<std::size_t>(2 + random() % 3, sText.size() - nAt))
                        : aTyped[random() % aTyped.size()];
            sEdits += (bDelete ? "delete " : "type ") + std::to_string(sEdit.size()) + " at " +
                      std::to_string(from.y) + ":" + std::to_string(from.x) + "; ";
            if (bDelete)
            {
                const CTextPoint to = OffsetPoint(sText, nAt + sEdit.size());
                sText.erase(nAt, sEdit.size());
                for (SCssDocument* p : {pShortcut.get(), pPlain.get()})
                {
                    static_cast<CSynxStructuresKeeper&>(*p->pDocument->GetStructuresKeeper()).OnTextDeleting(from, to);
                    p->pReader->SetText(sText);
                    p->pParser->ParseRange(sEdit, from, to, false);
                }
            }
            else
            {
                sText.insert(nAt, sEdit);
                const CTextPoint to = OffsetPoint(sText, nAt + sEdit.size());
                for (SCssDocument* p : {pShortcut.get(), pPlain.get()})
                {
                    p->pReader->SetText(sText);
                    static_cast<CSynxStructuresKeeper&>(*p->pDocument->GetStructuresKeeper()).OnTextInserted(from, to);
                    p->pParser->ParseRange(sEdit, from, to, true);
                }
            }
            nPartial += pShortcut->WasPartial() ? 1 : 0;
            SCOPED_TRACE(sEdits);
            ASSERT_EQ(pShortcut->WasPartial(), pPlain->WasPartial());
            ASSERT_EQ(pShortcut->Stored(), pPlain->Stored());
        }
    }
    // The partial passes, which use the index, are what the moves matter for.
    EXPECT_GT(nPartial, 40);
}

// Keys and pastes that start a pass on PHP pages, against a whole parse of the text after each:
// quotes that open strings in a rule or in PHP code before a style element, "<?php" and "?>"
// made or broken inside a selector, style elements opened and closed, a closing tag broken so
// that the page's later CSS becomes script, and rules left open past their style element's end.
// QM_FUZZ_SEED repeats another run.
TEST_F(CssSemanticTest, EditsOfPhpPagesLeaveTheTreeAndAreasOfAWholeParse)
{
    std::vector<std::wstring> aSnippets = PhpPageSnippets();
    aSnippets.push_back(L"<?php echo \"s\"; ?>");
    // Single characters only of the kinds that may start a pass; line breaks after a blank.
    const std::vector<std::wstring> aTyped = {L"{",       L"}",        L" ", L".c",  L";",  L"<?php ", L" ?>",
                                              L"<style>", L"</style>", L":", L" \n", L"xy", L"\"",     L"'",
                                              L"<p>",     L"<",        L"/", L"/*",  L"*/", L"</",     L"?"};
    const char* szSeed = std::getenv("QM_FUZZ_SEED");
    const unsigned nFirst = szSeed ? unsigned(std::strtoul(szSeed, nullptr, 10)) : 1530u;
    for (unsigned nSeed = nFirst; nSeed < nFirst + 40; ++nSeed)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        const std::wstring sText = JoinedAtRandom(random, aSnippets, 20, 40);
        EditRandomly<SCssDocument>([&](const std::wstring& s) { return Document(s, EText::PhpPage); }, sText,
                                   aTyped, nSeed, 16, 1, 2, false);
        if (HasFailure())
            return;
    }
}

// The parser tells a region that ends with a line feed by its end alone, at the start of a later
// line, without reading its text: every region the lexers make of real sheets and pages, PHP
// ones among them, ends so exactly when its text ends with a line feed.
TEST_F(CssSemanticTest, ARegionEndsWithALineFeedExactlyWhenItEndsAtALaterLinesStart)
{
    struct SFile
    {
        std::filesystem::path path;
        EText text;
    };
    std::vector<SFile> aFiles = {{QM_STATE_DATA "/bootstrap-reboot.css", EText::Sheet},
                                 {QM_STATE_DATA "/underscore-excerpt.html", EText::Page},
                                 {QM_STATE_DATA "/mixed-page.php", EText::PhpPage}};
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (!wordpress.empty() && std::filesystem::exists(wordpress / "wp-activate.php"))
        aFiles.push_back({wordpress / "wp-activate.php", EText::PhpPage});
    struct SLineFeeds : IStateRegionHandler
    {
        std::shared_ptr<IReader> pReader;
        std::size_t nRegions = 0;
        std::size_t nEndingInLineFeed = 0;
        std::vector<std::string> aWrong;
        bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
        void OnParseEnd() override {}
        void OnParseDone() override {}
        bool OnRegion(const SStateRegion& r) override
        {
            const std::wstring sText =
                pReader->GetTextRange(r.m_ptStart.x, r.m_ptStart.y, r.m_ptEnd.x, r.m_ptEnd.y);
            const bool bLineFeed = !sText.empty() && sText.back() == L'\n';
            const bool bAtLineStart = r.m_ptEnd.x == 0 && r.m_ptStart.y < r.m_ptEnd.y;
            ++nRegions;
            nEndingInLineFeed += bLineFeed ? 1 : 0;
            if (bLineFeed != bAtLineStart && aWrong.size() < 5)
                aWrong.push_back(Pt(r.m_ptStart) + "-" + Pt(r.m_ptEnd));
            return false;
        }
        std::wstring GetHandlerName() override { return L"SLineFeeds"; }
        static std::string Pt(const CTextPoint& pt)
        {
            return std::to_string(pt.y) + ":" + std::to_string(pt.x);
        }
    };
    for (const SFile& file : aFiles)
    {
        SCOPED_TRACE(file.path.string());
        const std::wstring sText = QM::SyntaxParser::Testing::ReadText(file.path);
        ASSERT_FALSE(sText.empty());
        const auto pDocument = Document(sText, file.text);
        SLineFeeds feeds;
        feeds.pReader = pDocument->pReader;
        ASSERT_TRUE(pDocument->pParser->ReplayCache(&feeds));
        EXPECT_EQ(feeds.aWrong, std::vector<std::string>());
        EXPECT_GT(feeds.nEndingInLineFeed, 10u);
        EXPECT_GT(feeds.nRegions, 200u);
    }
}

} // namespace
