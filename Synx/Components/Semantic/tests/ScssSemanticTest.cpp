// The SCSS semantic parser over text the real SCSS lexer reads: functions with their parameters
// and body, mixins, nested blocks, variables and classes once per block; partial passes that
// leave the tree a whole pass would, on random edits of real SCSS sheets.
#include "Synx/Components/Semantic/tests/RandomEdits.h"
#include "Synx/Components/Semantic/tests/StyleDocument.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/StyleDialectSemanticParsers.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Lib/testing/WordPressKit.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace SemanticHarness;

namespace
{

struct SScssDocument : SStyleDocument
{
    SScssDocument(CDefRegions* pRegions, const std::wstring& sText)
        : SStyleDocument(new CSCSSParser(pRegions, false), std::make_shared<CSCSSSemanticParser>(pRegions), sText)
    {
    }
    bool WasPartial() const { return !static_cast<CSCSSSemanticParser&>(*pSemantic).WasFullPass(); }
};

class ScssSemanticTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;

    std::unique_ptr<SScssDocument> Sheet(const std::wstring& sText)
    {
        return std::make_unique<SScssDocument>(&m_regions, sText);
    }
};

TEST_F(ScssSemanticTest, FunctionMixinAndBlockTrees)
{
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szText;
        const wchar_t* szTree;
    } aCases[] = {
        {"a function with a parameter and a body", L"@function double($n) { @return $n * 2; }",
         L"1 34 \"double\" 0:9-0:39\n"
         L"2 34 \"n\" 0:18-0:19\n"},
        {"a function declared without a body leaves nothing", L"@function f($a);", L""},
        {"braces inside a function body are counted", L"@function g($a) { @if $a > 1 { @return 1; } @return 2; }\n.x {}",
         L"1 34 \".x\" 1:3-1:4\n"
         L"1 34 \".x\" 1:0-1:2\n"
         L"1 34 \"g\" 0:9-0:55\n"
         L"2 34 \"a\" 0:13-0:14\n"},
        {"a mixin and the block of its body", L"@mixin m { color: red; }",
         L"1 34 \"m\" 0:9-0:23\n"
         L"1 34 \"m\" 0:6-0:8\n"},
        {"nested blocks, one name node per block", L".a { $x: 1; $x: 2; .b { } }\n$x: 3;",
         L"1 34 \".a\" 0:3-0:26\n"
         L"2 34 \".b\" 0:22-0:24\n"
         L"2 34 \".b\" 0:18-0:21\n"
         L"2 34 \"x\" 0:6-0:7\n"
         L"1 34 \".a\" 0:0-0:2\n"
         L"1 34 \"x\" 1:1-1:2\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(Brief(Sheet(c.szText)->StoredTree()), c.szTree);
    }
}

TEST_F(ScssSemanticTest, AFunctionsBodyStartsAfterItsBrace)
{
    const CSemanticTree tree = Sheet(L"@function double($n) { @return $n * 2; }")->StoredTree();
    const auto function = tree.begin()->first_child;
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(Pt(function->data.m_Info->m_ptBody), L"0:22");
    EXPECT_EQ(function->data.m_pRegion, m_regions.m_pCss->m_pScss->m_pFunction);
}

// Every edit here starts a pass (single letters and line breaks start none by design).
TEST_F(ScssSemanticTest, RandomEditsOfRealSheetsLeaveTheTreeOfAWholeParse)
{
    std::vector<std::filesystem::path> aSheets = {QM_STATE_DATA "/_mixins-buttons.scss", QM_STATE_DATA "/_card.scss"};
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (!wordpress.empty())
        for (const char* szName : {"_admin.scss", "_mixins.scss", "_variables.scss"})
            if (std::filesystem::exists(wordpress / "wp-admin/css/colors" / szName))
                aSheets.push_back(wordpress / "wp-admin/css/colors" / szName);
    unsigned nSeed = 73;
    for (const auto& sheet : aSheets)
    {
        SCOPED_TRACE(sheet.string());
        const std::wstring sText = QM::SyntaxParser::Testing::ReadText(sheet);
        ASSERT_FALSE(sText.empty());
        EditRandomly<SScssDocument>([&](const std::wstring& s) { return Sheet(s); }, sText,
                                    {L"{", L"}", L"$v", L" ", L"@function f($a) {", L"@mixin m", L".c", L";",
                                     L" \n", L"xy", L":"},
                                    nSeed++, 60, 1, 2);
    }
}

// A single key other than a letter, digit or "_" starts a pass: a quote opens a string and "/" a
// comment that may take in braces and names, "$", "@", "." and "#" begin names; deleted as typed.
// Against a whole parse after every edit, seeded. QM_FUZZ_SEED repeats another run.
TEST_F(ScssSemanticTest, SingleKeysThatAreNotLettersLeaveTheTreeOfAWholeParse)
{
    std::vector<std::filesystem::path> aSheets = {QM_STATE_DATA "/_mixins-buttons.scss", QM_STATE_DATA "/_card.scss"};
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (!wordpress.empty() && std::filesystem::exists(wordpress / "wp-admin/css/colors/_mixins.scss"))
        aSheets.push_back(wordpress / "wp-admin/css/colors/_mixins.scss");
    const char* szSeed = std::getenv("QM_FUZZ_SEED");
    unsigned nSeed = szSeed ? unsigned(std::strtoul(szSeed, nullptr, 10)) : 1800u;
    for (int nRound = 0; nRound < 8; ++nRound)
        for (const auto& sheet : aSheets)
        {
            SCOPED_TRACE(sheet.string() + " seed " + std::to_string(nSeed));
            const std::wstring sText = QM::SyntaxParser::Testing::ReadText(sheet);
            ASSERT_FALSE(sText.empty());
            EditRandomly<SScssDocument>([&](const std::wstring& s) { return Sheet(s); }, sText,
                                        {L"\"", L"'", L"/", L"*", L"$", L"@", L".", L"#", L"{", L"}", L"(",
                                         L")", L",", L"&", L">", L"-", L"%"},
                                        nSeed++, 50, 1, 2);
            if (HasFailure())
                return;
        }
}

} // namespace
