// The LESS semantic parser over text the real LESS lexer reads: nested blocks named by the last
// word before "{", variables, classes and IDs once per block; partial passes that leave the tree a
// whole pass would, on a renamed variable and on random edits of real LESS sheets.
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

struct SLessDocument : SStyleDocument
{
    SLessDocument(CDefRegions* pRegions, const std::wstring& sText)
        : SStyleDocument(new CLESSParser(pRegions, false), std::make_shared<CLESSSemanticParser>(pRegions), sText)
    {
    }
    bool WasPartial() const { return !static_cast<CLESSSemanticParser&>(*pSemantic).WasFullPass(); }
};

class LessSemanticTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;

    std::unique_ptr<SLessDocument> Sheet(const std::wstring& sText)
    {
        return std::make_unique<SLessDocument>(&m_regions, sText);
    }
};

TEST_F(LessSemanticTest, BlockTrees)
{
    // "{" at column 150: the name is read from column 50 on, inside the word "abcdefgh".
    const std::wstring sFar = std::wstring(45, L' ') + L"abcdefgh" + std::wstring(97, L' ') + L"{ }";
    struct SCase
    {
        const char* szWhat;
        std::wstring sText;
        const wchar_t* szTree;
    } aCases[] = {
        {"nested blocks, one variable node per block", L"@w: 10px; .m { @w: 2px; @w: 3px; .n { } }",
         L"1 34 \".m\" 0:13-0:40\n"
         L"2 34 \".n\" 0:36-0:38\n"
         L"2 34 \".n\" 0:32-0:35\n"
         L"2 34 \"w\" 0:16-0:17\n"
         L"1 34 \".m\" 0:9-0:12\n"
         L"1 34 \"w\" 0:1-0:2\n"},
        {"a block is named by the last word before its brace", L"a > .b {\n}\n#ns { .mix() { } }",
         L"1 34 \"#ns\" 2:4-2:17\n"
         L"2 34 \".mix\" 2:5-2:10\n"
         L"2 34 \".mix()\" 2:13-2:15\n"
         L"1 34 \"#ns\" 2:0-2:3\n"
         L"1 34 \".b\" 0:7-1:0\n"
         L"1 34 \".b\" 0:3-0:6\n"},
        {"a brace at column 150", sFar,
         L"1 34 \"fgh\" 0:150-0:152\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(Brief(Sheet(c.sText)->StoredTree()), c.szTree);
    }
}

TEST_F(LessSemanticTest, AVariableRenamedAndReparsedPartiallyIsGone)
{
    std::wstring sText = L".a { @old: 1; color: @old; }\n.b { @keep: 2; }\n";
    auto pSheet = Sheet(sText);
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*pSheet->pDocument->GetStructuresKeeper());
    // "@old" becomes "@new": "old" deleted, "new" typed.
    const CTextPoint from(6, 0), to(9, 0);
    keeper.OnTextDeleting(from, to);
    sText.erase(6, 3);
    pSheet->pReader->SetText(sText);
    pSheet->pParser->ParseRange(L"old", from, to, false);
    sText.insert(6, L"new");
    pSheet->pReader->SetText(sText);
    keeper.OnTextInserted(from, to);
    pSheet->pParser->ParseRange(L"new", from, to, true);
    EXPECT_TRUE(pSheet->WasPartial());
    const std::wstring sTree = Brief(pSheet->StoredTree());
    EXPECT_EQ(sTree.find(L"\"old\""), std::wstring::npos) << sTree;
    EXPECT_NE(sTree.find(L"\"new\""), std::wstring::npos) << sTree;
    EXPECT_NE(sTree.find(L"\"keep\""), std::wstring::npos) << sTree;
    EXPECT_EQ(pSheet->Stored(), Sheet(sText)->Stored());
}

// Every edit here starts a pass: a single character that cannot change the tree (a letter, a line
// break) starts none by design and leaves the tree to the keeper's shifting until a later pass.
TEST_F(LessSemanticTest, RandomEditsOfRealSheetsLeaveTheTreeOfAWholeParse)
{
    unsigned nSeed = 111;
    for (const char* szName : {"/mixins.less", "/selectors.less", "/variables.less"})
    {
        SCOPED_TRACE(szName);
        const std::wstring sText = QM::SyntaxParser::Testing::ReadText(std::string(QM_STATE_DATA) + szName);
        ASSERT_FALSE(sText.empty());
        EditRandomly<SLessDocument>([&](const std::wstring& s) { return Sheet(s); }, sText,
                                    {L"{", L"}", L"@v", L" ", L".c", L"#id", L";", L" \n", L"xy", L":"},
                                    nSeed++, 60, 1, 2);
    }
}

// A single key other than a letter, digit or "_" starts a pass: a quote opens a string and "/" a
// comment that may take in braces and names, "@", "." and "#" begin names; deleted as typed.
// Against a whole parse after every edit, seeded. QM_FUZZ_SEED repeats another run.
TEST_F(LessSemanticTest, SingleKeysThatAreNotLettersLeaveTheTreeOfAWholeParse)
{
    const char* szSeed = std::getenv("QM_FUZZ_SEED");
    unsigned nSeed = szSeed ? unsigned(std::strtoul(szSeed, nullptr, 10)) : 1u;
    for (int nRound = 0; nRound < 8; ++nRound)
        for (const char* szName : {"/mixins.less", "/selectors.less", "/variables.less"})
        {
            SCOPED_TRACE(std::string(szName) + " seed " + std::to_string(nSeed));
            const std::wstring sText = QM::SyntaxParser::Testing::ReadText(std::string(QM_STATE_DATA) + szName);
            ASSERT_FALSE(sText.empty());
            EditRandomly<SLessDocument>([&](const std::wstring& s) { return Sheet(s); }, sText,
                                        {L"\"", L"'", L"/", L"*", L"@", L".", L"#", L"{", L"}", L"(", L")",
                                         L",", L"~", L"&", L">", L"-"},
                                        nSeed++, 50, 1, 2);
            if (HasFailure())
                return;
        }
}

} // namespace
