// The line comparison behind "Compare files": the marked lines and filler
// lines on small cases whose answer is known, and on generated texts against
// a plain longest-common-subsequence table.
#include "Editor/Components/Editor/Compare/LineDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using QM::Editor::CompareLines;
using QM::Editor::SLineDiff;

namespace
{

using TLines = std::vector<std::wstring>;
using TFakes = std::vector<std::pair<int, int>>;

struct SCase
{
    const char* sName;
    TLines a, b;
    std::vector<int> differentA, differentB;
    TFakes fakesA, fakesB;
    int nEndA, nEndB;
};

// The length of a longest common subsequence, by the full table.
int LcsLength(const TLines& a, const TLines& b)
{
    std::vector<std::vector<int>> l(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (int i = static_cast<int>(a.size()) - 1; i >= 0; --i)
        for (int j = static_cast<int>(b.size()) - 1; j >= 0; --j)
            l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i][j + 1], l[i + 1][j]);
    return l[0][0];
}

// The rows the two views show: a line, or a filler (nullptr).
std::vector<const std::wstring*> Rows(const TLines& lines, const TFakes& fakes, int nEnd)
{
    std::vector<const std::wstring*> rows;
    std::size_t f = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    {
        for (; f < fakes.size() && fakes[f].first == i; ++f)
            rows.insert(rows.end(), fakes[f].second, nullptr);
        rows.push_back(&lines[i]);
    }
    rows.insert(rows.end(), nEnd, nullptr);
    return rows;
}

} // namespace

TEST(LineDiffTest, KnownCases)
{
    const std::vector<SCase> cases = {
        {"replaced line", {L"a", L"b", L"c"}, {L"a", L"x", L"c"}, {1}, {1}, {}, {}, 0, 0},
        {"line missing in B", {L"a", L"b", L"c"}, {L"a", L"c"}, {1}, {}, {}, {{1, 1}}, 0, 0},
        {"line missing in A", {L"a", L"c"}, {L"a", L"b", L"c"}, {}, {1}, {{1, 1}}, {}, 0, 0},
        {"A one empty line", {L""}, {L"p", L"q", L"r"}, {0}, {0, 1, 2}, {}, {}, 2, 0},
        {"B longer at the end", {L"a"}, {L"a", L"b", L"c"}, {}, {1, 2}, {}, {}, 2, 0},
        {"filler at the top", {L"c"}, {L"a", L"b", L"c"}, {}, {0, 1}, {{0, 2}}, {}, 0, 0},
        {"white space and case count", {L"a ", L"B"}, {L"a", L"b"}, {0, 1}, {0, 1}, {}, {}, 0, 0},
        {"two blocks", {L"1", L"x", L"y", L"2", L"3"}, {L"1", L"2", L"z", L"3"}, {1, 2}, {2}, {{4, 1}}, {{1, 2}}, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.sName);
        const SLineDiff d = CompareLines(c.a, c.b);
        EXPECT_EQ(d.aDifferentA, c.differentA);
        EXPECT_EQ(d.aDifferentB, c.differentB);
        EXPECT_EQ(d.aFakesA, c.fakesA);
        EXPECT_EQ(d.aFakesB, c.fakesB);
        EXPECT_EQ(d.nEndFakesA, c.nEndA);
        EXPECT_EQ(d.nEndFakesB, c.nEndB);
        EXPECT_FALSE(d.Match(static_cast<int>(c.a.size()), static_cast<int>(c.b.size())));
    }
    const TLines same = {L"<?php", L"echo 1;", L""};
    EXPECT_TRUE(CompareLines(same, same).Match(3, 3));
}

// Random texts over a small alphabet (many repeats, so many equal-length
// common subsequences): the unmarked lines are a longest common
// subsequence, and with the fillers every common line stands beside its
// partner and both sides have as many rows.
TEST(LineDiffTest, GeneratedTextsGiveALongestCommonSubsequenceSideBySide)
{
    std::mt19937 rng(39);
    for (int nRound = 0; nRound < 300; ++nRound)
    {
        const int nAlphabet = 2 + static_cast<int>(rng() % 6);
        auto Make = [&](int n)
        {
            TLines lines;
            for (int i = 0; i < n; ++i)
                lines.push_back(std::wstring(1, static_cast<wchar_t>(L'a' + rng() % nAlphabet)));
            return lines;
        };
        const TLines a = Make(1 + static_cast<int>(rng() % 40)), b = Make(1 + static_cast<int>(rng() % 40));
        SCOPED_TRACE(nRound);
        const SLineDiff d = CompareLines(a, b);
        const int nCommonA = static_cast<int>(a.size() - d.aDifferentA.size());
        const int nCommonB = static_cast<int>(b.size() - d.aDifferentB.size());
        ASSERT_EQ(nCommonA, nCommonB);
        ASSERT_EQ(nCommonA, LcsLength(a, b));

        const auto rowsA = Rows(a, d.aFakesA, d.nEndFakesA), rowsB = Rows(b, d.aFakesB, d.nEndFakesB);
        ASSERT_EQ(rowsA.size(), rowsB.size());
        std::vector<bool> markedA(a.size()), markedB(b.size());
        for (int n : d.aDifferentA)
            markedA[n] = true;
        for (int n : d.aDifferentB)
            markedB[n] = true;
        int nSideBySide = 0;
        for (std::size_t r = 0; r < rowsA.size(); ++r)
        {
            const bool bCommonA = rowsA[r] && !markedA[rowsA[r] - a.data()];
            const bool bCommonB = rowsB[r] && !markedB[rowsB[r] - b.data()];
            if (bCommonA || bCommonB)
            {
                ASSERT_TRUE(bCommonA && bCommonB) << "row " << r;
                ASSERT_EQ(*rowsA[r], *rowsB[r]);
                ++nSideBySide;
            }
        }
        EXPECT_EQ(nSideBySide, nCommonA);
    }
}

TEST(LineDiffTest, LargeFilesWithFewChangesAndTheLineLimit)
{
    TLines a, b;
    for (int i = 0; i < 50000; ++i)
        a.push_back(L"line " + std::to_wstring(i));
    b = a;
    b[10] = L"changed";
    b.erase(b.begin() + 20000);
    b.insert(b.begin() + 40000, L"new");
    const SLineDiff d = CompareLines(a, b);
    EXPECT_EQ(d.aDifferentA, (std::vector<int>{10, 20000}));
    EXPECT_EQ(d.aDifferentB, (std::vector<int>{10, 40000}));
    EXPECT_EQ(d.aFakesB, (TFakes{{20000, 1}}));
    EXPECT_EQ(d.aFakesA, (TFakes{{40001, 1}}));

    const TLines huge(QM::Editor::kMaxCompareLines + 1, L"x");
    try
    {
        CompareLines(huge, TLines{L"x"});
        ADD_FAILURE() << "no error above the limit";
    }
    catch (const QM::Editor::CCompareLimitError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"too large"), std::wstring::npos);
    }
}
