// Where a page's HTML is written, as the HTML semantic parser records it between script
// elements, style elements and attributes, PHP blocks and regions of other languages; which
// changes make it take part in a pass; its element tree through the real page lexer.
#include "Synx/Components/Semantic/tests/PhpDocumentKit.h"
#include "Synx/Components/Semantic/tests/RandomEdits.h"
#include "Synx/Components/Semantic/tests/StyleDocument.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/WordPressKit.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Synx/Components/Semantic/CssSemanticParser.h"
#include "Synx/Components/Semantic/HtmlSemanticParser.h"
#include "Synx/Components/Semantic/JSSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace SemanticHarness;

namespace
{

class HtmlSemanticTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;
    // A region of a template language a plug-in lexes into pages.
    CSynRegion m_template{L"Twig:Block", QM::SDK::SPrefColor(), nullptr, 1000};

    // The markup labels, and: the script element's open and close regions (so, se), the style
    // element's (yo, yc), a style attribute's start and end (is, ie), CSS text (css), JavaScript
    // text (js), the PHP delimiters (pb, pe), PHP text (php) and the template region (tpl).
    std::map<std::wstring, ISynRegion*> Kinds()
    {
        std::map<std::wstring, ISynRegion*> kinds = MarkupKinds(m_regions);
        const SXmlRegions& xml = *m_regions.m_pXml;
        kinds.insert({{L"so", xml.m_pScript->m_pOpen},
                      {L"se", xml.m_pScript->m_pClose},
                      {L"yo", xml.m_pStyle->m_pOpen},
                      {L"yc", xml.m_pStyle->m_pClose},
                      {L"is", m_regions.m_pCss->m_pBody->m_pInlineStart},
                      {L"ie", m_regions.m_pCss->m_pBody->m_pInlineEnd},
                      {L"css", m_regions.m_pCss->m_pBase->m_a[0]},
                      {L"js", m_regions.m_pJs->m_pBase->m_a[0]},
                      {L"pb", m_regions.m_pPhp->m_pDelimiter->m_pBegin},
                      {L"pe", m_regions.m_pPhp->m_pDelimiter->m_pEnd},
                      {L"php", m_regions.m_pPhp->m_pBase->m_pBase},
                      {L"tpl", &m_template}});
        return kinds;
    }

    static std::wstring Areas(ICodeArea& area)
    {
        std::wstring s;
        for (const SAreaRange& r : area.GetRanges())
            s += Pt(r.start) + L"-" + Pt(r.end) + L" ";
        return s;
    }
};

TEST_F(HtmlSemanticTest, AreasEndAtEveryIslandAndStartAfterIt)
{
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szMarked;
        const wchar_t* szAreas;
    } aCases[] = {
        {"a script element; its JavaScript changes no area",
         L"[lt:<][n:p][gt:>][t:a][so:<script>][js:var x][se:</script>][t:b][lt:<][n:i][gt:>]",
         L"0:0-0:4 0:26-0:30 "},
        {"a style attribute", L"[lt:<][n:p][an: style][eq:=][is:\"][css:color: red][ie:\"][gt:>][t:x]",
         L"0:0-0:9 0:21-0:23 "},
        {"a style element", L"[t:a][yo:<style>][css:p {}][yc:</style>][t:b]", L"0:0-0:1 0:20-0:21 "},
        {"a PHP block", L"[t:a][pb:<?php][php: echo 1; ][pe:?>][t:b]", L"0:0-0:1 0:17-0:18 "},
        {"a region of a plug-in's language: the next markup starts the area at its own start",
         L"[t:a][tpl:{{ x }}][tpl:{{ y }}][t:b][t:c]", L"0:0-0:1 0:15-0:17 "},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        CSemanticHarness h;
        auto pParser = std::make_shared<CHtmlSemanticParser>(&m_regions, nullptr, nullptr);
        h.Add(pParser);
        h.Init();
        h.SetText(Mark(c.szMarked, Kinds()));
        h.Pass(SChangedRange(), {pParser.get()});
        EXPECT_EQ(Areas(*h.Keeper().GetCodeArea(L"HTML")), c.szAreas);
    }
}

// A PHP file whose last block has no "?>" ends every pass inside PHP. The next pass reads the
// page from its start again: had it kept the PHP flag, the markup would count as PHP until a PHP
// delimiter came, and with the block deleted the whole page would.
TEST_F(HtmlSemanticTest, APassAfterAnUnclosedPhpBlockStartsInHtml)
{
    auto pHtml = std::make_shared<CHtmlSemanticParser>(&m_regions, nullptr, nullptr);
    std::wstring sText = L"<p class=\"a\">x</p>\n<?php echo 1;\n";
    SPhpDocument document(m_regions, sText, false, {pHtml});
    ISynxStructuresKeeper& keeper = *document.pDocument->GetStructuresKeeper();
    EXPECT_EQ(Areas(*keeper.GetCodeArea(L"HTML")), L"0:0-1:0 ");
    EXPECT_EQ(keeper.GetLanguageAt(8, 1), L"PHP");
    // The block's opener deleted: what was PHP is text of the page.
    EditAt(document, sText, sText.find(L"<?php"), L"", 5);
    EXPECT_EQ(Areas(*keeper.GetCodeArea(L"HTML")), L"0:0-2:0 ");
    EXPECT_EQ(keeper.GetLanguageAt(3, 0), L"HTML");
    EXPECT_EQ(keeper.GetLanguageAt(3, 1), L"HTML");
    document.Reparse(sText + L"<?php\n");
    EXPECT_EQ(Areas(*keeper.GetCodeArea(L"HTML")), L"0:0-2:0 ");
}

TEST_F(HtmlSemanticTest, ScriptAndStyleParsersDecideForTheirIslands)
{
    CDefRegions& regions = m_regions;
    auto pJs = std::make_shared<CJSSemanticParser>(&regions, std::make_shared<CJSObjectItemsKeeper>(), false, false);
    auto pCss = std::make_shared<CCSSSemanticParser>(&regions, false);
    auto pHtml = std::make_shared<CHtmlSemanticParser>(&regions, pJs, pCss);
    SStyleDocument page(new CHtmlParser(&regions, false), pHtml,
                        L"<p>a</p><script>f(1);</script><style>p { }</style>", {pJs, pCss});
    const auto Typed = [](int x, std::wstring s) { return Inserted({x, 0}, {x + int(s.size()), 0}, s); };
    struct SCase
    {
        int x;
        const wchar_t* szTyped;
        bool bSignificant;
    } aCases[] = {
        {2, L">", true},   // markup: a tag bracket
        {2, L" ", true},   // markup: a blank
        {5, L"a", false},  // markup: a letter
        {17, L"(", true},  // script: a parenthesis
        {17, L">", false}, // script: nothing the script or the markup counts there
        {40, L"}", true},  // style: a brace
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(pHtml->IsSignificantChar(Typed(c.x, c.szTyped)), c.bSignificant)
            << c.x << " " << Win::ToUtf8(c.szTyped);
}

TEST_F(HtmlSemanticTest, APageReadByTheRealLexer)
{
    auto pHtml = std::make_shared<CHtmlSemanticParser>(&m_regions, nullptr, nullptr);
    SStyleDocument page(new CHtmlParser(&m_regions, false), pHtml,
                        L"<ul><li>one</li></ul>\n<script>if (a < b) {}</script>\n<br><p style=\"color:red\">x</p>\n");
    // The void "br" holds nothing; the script element is an element of the tree as well.
    EXPECT_EQ(Brief(page.StoredTree()), L"1 8 \"br\" 2:0-2:4\n"
                                        L"2 6 \"br\" 2:0-2:4\n"
                                        L"1 3 \"p\" 2:4-2:30\n"
                                        L"2 0 \"/p\" 2:26-2:30\n"
                                        L"2 6 \"p\" 2:4-2:25\n"
                                        L"1 3 \"script\" 1:0-1:30\n"
                                        L"2 0 \"/script\" 1:21-1:30\n"
                                        L"2 6 \"script\" 1:0-1:8\n"
                                        L"1 3 \"ul\" 0:0-0:21\n"
                                        L"2 0 \"/ul\" 0:16-0:21\n"
                                        L"2 3 \"li\" 0:4-0:16\n"
                                        L"3 0 \"/li\" 0:11-0:16\n"
                                        L"3 6 \"li\" 0:4-0:8\n"
                                        L"2 6 \"ul\" 0:0-0:4\n");
    const std::unique_ptr<ICodeArea> pArea = page.pDocument->GetStructuresKeeper()->GetCodeArea(L"HTML");
    EXPECT_TRUE(pArea->IsInArea(2, 0));
    EXPECT_FALSE(pArea->IsInArea(14, 1));
    EXPECT_TRUE(pArea->IsInArea(2, 2));
    EXPECT_FALSE(pArea->IsInArea(18, 2));
}

// Text, PHP and script regions without a step of their own move the open elements' ends once,
// before the next step that uses the elements. Seeded pages of nested elements with attributes,
// PHP blocks in text, tags and attribute values, scripts, style elements and stray or missing end
// tags, read by the real PHP page lexer in both of the parser's modes: the same stored tree,
// values and areas as the parser moving every end at every region.
TEST_F(HtmlSemanticTest, RegionsWithoutAStepMoveTheEndsAsWhenEveryRegionMovesThem)
{
    const std::vector<std::wstring> aPieces = {
        L"<div class=\"a\">", L"</div>", L"<p>", L"</p>\n", L"text ", L"<?php echo $a; ?>", L"<?= $b ?>",
        L"<a href=\"<?= $u ?>\">", L"</a>", L"<br>", L"<img src=\"x.png\" alt=\"<?php e($t); ?>\"/>",
        L"<script>if (a < b) { c(); }</script>\n", L"<style>p { color: red; }</style>", L"<!-- note -->",
        L"<?php if ($x) { ?>", L"<?php } ?>\n", L"<ul><li>", L"</li>", L"</ul>", L"<i style=\"g: h\">",
        L"</i>", L"<input type=\"text\" <?php echo $d; ?>>", L"</b>", L"<span>\n", L"&amp; ",
        L"<?php\nforeach ($a as $b) {\n  echo '<td>' . $b . '</td>';\n}\n?>\n", L"<table><tr><td>"};
    int nNodes = 0;
    for (unsigned nSeed = 1530; nSeed < 1590; ++nSeed)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        std::wstring sText = JoinedAtRandom(random, aPieces, 20, 60);
        const bool bXml = nSeed % 2 == 0;
        const auto Stored = [&](bool bPlain)
        {
            auto pHtml = std::make_shared<CHtmlSemanticParser>(&m_regions, nullptr, nullptr);
            pHtml->SetXmlMode(bXml);
            pHtml->SetPlainSteps(bPlain);
            SStyleDocument page(new CXmlPhpParser(&m_regions, false), pHtml, sText);
            return page.Stored() + L"areas: " + Areas(*page.pDocument->GetStructuresKeeper()->GetCodeArea(L"HTML"));
        };
        const std::wstring sShortcut = Stored(false);
        ASSERT_EQ(sShortcut, Stored(true));
        nNodes += static_cast<int>(std::count(sShortcut.begin(), sShortcut.end(), L'\n'));
    }
    EXPECT_GT(nNodes, 3000);
}

// A page with the HTML parser alone, as the page's parser document holds it.
struct SHtmlPage : SStyleDocument
{
    SHtmlPage(CDefRegions* pRegions, const std::wstring& sText)
        : SStyleDocument(new CHtmlParser(pRegions, false),
                         std::make_shared<CHtmlSemanticParser>(pRegions, nullptr, nullptr), sText)
    {
    }
    // The parser rebuilds its tree in every pass it takes.
    bool WasPartial() const { return false; }
};

TEST_F(HtmlSemanticTest, SingleKeysLeaveTheTreeOfAWholeParse)
{
    const std::wstring sPage =
        L"<html>\n<body>\n<div class=\"a\"><p>Hello world</p>\n<span>x</span></div>\n</body>\n</html>\n";
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szNear; // the edit's place: the first occurrence of this text, then nOffset on
        std::size_t nOffset;
        std::size_t nDelete;
        const wchar_t* szTyped;
    } aCases[] = {
        {"Backspace in a paragraph's text", L"d</p>", 0, 1, L""},
        {"Backspace in a text's middle", L"Hello", 2, 1, L""},
        {"a letter typed into a text", L"d</p>", 1, 0, L"x"},
        {"a letter typed into a tag's name", L"span>x", 2, 0, L"x"},
        {"a letter typed into a close tag's name", L"/div>", 2, 0, L"x"},
        {"a letter deleted from a tag's name", L"span>x", 1, 1, L""},
        {"a letter deleted from a close tag's name", L"/span", 2, 1, L""},
        {"a line typed into a text", L" world", 0, 0, L"\n"},
        {"a line break deleted between elements", L"\n<span>", 0, 1, L""},
        {"a digit typed into an attribute's value", L"a\">", 1, 0, L"1"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        std::wstring sText = sPage;
        SHtmlPage page(&m_regions, sText);
        const std::size_t nNear = sText.find(c.szNear);
        ASSERT_NE(nNear, std::wstring::npos);
        EditAt(page, sText, nNear + c.nOffset, c.szTyped, c.nDelete);
        EXPECT_EQ(page.Stored(), SHtmlPage(&m_regions, sText).Stored()) << Win::ToUtf8(sText);
    }
}

// Single keys among them: a letter or a one-character deletion takes no pass unless it changes
// what the tree holds (a tag's name), and the keeper's shifting must give what a pass would.
TEST_F(HtmlSemanticTest, RandomKeysOnRealPagesLeaveTheTreeOfAWholeParse)
{
    std::vector<std::filesystem::path> aFiles = {QM_STATE_DATA "/underscore-excerpt.html"};
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (!wordpress.empty() && std::filesystem::exists(wordpress / "readme.html"))
        aFiles.push_back(wordpress / "readme.html");
    // QM_FUZZ_SEED repeats another run.
    const char* szSeed = std::getenv("QM_FUZZ_SEED");
    const unsigned nSeed = szSeed ? unsigned(std::strtoul(szSeed, nullptr, 10)) : 145u;
    for (std::size_t i = 0; i < aFiles.size(); ++i)
    {
        SCOPED_TRACE(aFiles[i].string() + ", seed " + std::to_string(nSeed + i));
        const std::wstring sText = QM::SyntaxParser::Testing::ReadText(aFiles[i]);
        ASSERT_FALSE(sText.empty());
        EditRandomly<SHtmlPage>([&](const std::wstring& s) { return std::make_unique<SHtmlPage>(&m_regions, s); },
                                sText,
                                {L"a", L"x", L"7", L"_", L"<", L">", L"/", L" ", L"\n", L"=", L"\"", L"</p>",
                                 L"<b>", L"<br>", L"<li>", L"</div>", L"<!-- ", L" -->", L"<p class=\"q\">"},
                                nSeed + unsigned(i), 150, 1, 1, false);
    }
}

} // namespace
