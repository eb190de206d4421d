// The text steps of the expansion: tabs for the "indent with spaces" setting, the indentation of
// the continuation lines, the marks taken out of the text, and their places.

#include "Snipster/Components/SMPlaceholderManager.h"

#include "Win/CodePage.h"

#include <gtest/gtest.h>

namespace
{

using QM::Snipster::CSMPlaceholderManager;
using QM::Snipster::SExpandedSnippet;
using QM::Snipster::SPlaceholderRange;
using QM::Snipster::TPlaceholders;

} // namespace

TEST(SnippetText, MarksAreTakenOutAndOnlyTheMarksAreRead)
{
    const struct
    {
        const wchar_t* szText;
        const wchar_t* szIndent;
        SExpandedSnippet expected;
    } cases[] = {
        {L"if (@cond) {\n\t@\n}", L"\t", {L"if () {\n\t\t\n\t}", {{4, L"cond"}, {10, L""}}}},
        // "@@" is one "@" and no mark.
        {L"a@@b", L"", {L"a@b", {}}},
        {L"@@@x", L"", {L"@", {{1, L"x"}}}},
        // A name ends at the next "@", which opens an unnamed mark at the same place.
        {L"@a@b", L"", {L"", {{0, L"a"}, {0, L"b"}}}},
        {L"x@", L"", {L"x", {{1, L""}}}},
        {L"$@i = @i;", L"", {L"$ = ;", {{1, L"i"}, {4, L"i"}}}},
        // Nothing else is interpreted: no variables, no escapes, no shell.
        {L"$HOME ${x} `ls` %d \\n", L"", {L"$HOME ${x} `ls` %d \\n", {}}},
        // Names are word characters, letters beyond ASCII included.
        {L"@\u00e9t\u00e9.", L"", {L".", {{0, L"\u00e9t\u00e9"}}}},
        // The indentation follows every line break, also the one of an empty line.
        {L"a\n\nb", L"  ", {L"a\n  \n  b", {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSMPlaceholderManager::BuildText(c.szText, c.szIndent), c.expected) << Win::ToUtf8(c.szText);
}

TEST(SnippetText, TheIndentationCountsEachTabAtTheFullTabSize)
{
    const struct
    {
        const wchar_t* szBefore;
        int nTab;
        bool bSpaces;
        const wchar_t* szIndent;
    } cases[] = {
        {L"", 4, false, L""},
        {L"    ", 4, false, L"\t"},
        {L"    ", 4, true, L"    "},
        {L"\t", 4, false, L"\t"},
        // Tabs are not aligned to tab stops: "ab\t" is 2 + 4 columns.
        {L"ab\t", 4, false, L"\t  "},
        {L"ab", 4, false, L"  "},
        {L"x = ", 2, false, L"\t\t"},
        {L"\t\t", 3, true, L"      "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSMPlaceholderManager::ComputeIndent(c.szBefore, c.nTab, c.bSpaces), c.szIndent)
            << Win::ToUtf8(c.szBefore) << " tab " << c.nTab;
    EXPECT_EQ(CSMPlaceholderManager::ReplaceTabs(L"\ta\t", 2, true), L"  a  ");
    EXPECT_EQ(CSMPlaceholderManager::ReplaceTabs(L"\ta\t", 2, false), L"\ta\t");
}

TEST(SnippetText, MarksBecomeEmptyPlaceholdersFromTheInsertionPoint)
{
    const SExpandedSnippet expanded = CSMPlaceholderManager::BuildText(L"if (@cond) {\n\t@\n}", L"\t");
    EXPECT_EQ(CSMPlaceholderManager::MarksToRanges({4, 7}, expanded),
              (TPlaceholders{SPlaceholderRange{8, 7, 8, 7, L"cond"}, SPlaceholderRange{2, 8, 2, 8, L""}}));
    // A mark at the very end of the text sits after its last character.
    EXPECT_EQ(CSMPlaceholderManager::MarksToRanges({0, 0}, CSMPlaceholderManager::BuildText(L"ab\n@", L"")),
              (TPlaceholders{SPlaceholderRange{0, 1, 0, 1, L""}}));
}
