// The line-shared text the re-parse worker reads: every character comes back as it went in, edits
// of any size keep the lines in order across the blocks, and a snapshot keeps its text whatever
// is done to the text after it.

#include "Lib/SynxBase/SharedText.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using QM::SyntaxParser::CSharedText;

namespace
{

std::wstring Join(const std::vector<std::wstring>& aLines)
{
    std::wstring s;
    for (std::size_t i = 0; i < aLines.size(); ++i)
        s += (i ? L"\n" : L"") + aLines[i];
    return s;
}

auto LinesFrom(const std::vector<std::wstring>& aLines, std::size_t nFirst = 0)
{
    return [&aLines, nFirst](int i, CSharedText::CLineWriter& writer)
    {
        for (const wchar_t ch : aLines[nFirst + static_cast<std::size_t>(i)])
            writer.Put(ch);
    };
}

CSharedText Made(const std::vector<std::wstring>& aLines)
{
    CSharedText text;
    text.Assign(static_cast<int>(aLines.size()), LinesFrom(aLines));
    return text;
}

} // namespace

TEST(SharedTextTest, EveryCharacterComesBackAsItWentIn)
{
    // The one-byte characters, the two-byte form of a line feed inside a line, the edges of each
    // longer form, the escaped bytes of undecodable files, and values past Unicode.
    const std::vector<std::wstring> aCases = {
        L"",
        L"<?php echo 'x';",
        std::wstring(L"a\nb") + L'\r' + L'\t' + std::wstring(1, L'\0') + L"z",
        {wchar_t(0x7F), wchar_t(0x80), wchar_t(0x7FF), wchar_t(0x800), wchar_t(0xE9), wchar_t(0x20AC)},
        {wchar_t(0xD800), wchar_t(0xDC80), wchar_t(0xDCFF), wchar_t(0xFFFF), wchar_t(0x10000), wchar_t(0x1F600)},
        {wchar_t(0x10FFFF), wchar_t(0x1FFFFF), wchar_t(0x200000), wchar_t(0x3FFFFFF), wchar_t(0x4000000),
         wchar_t(0x7FFFFFFF), wchar_t(-1), wchar_t(-0x7FFFFFFF - 1)},
    };
    for (const std::wstring& sLine : aCases)
    {
        SCOPED_TRACE(testing::Message() << "case of " << sLine.size() << " characters");
        const std::vector<std::wstring> aLines = {L"first", sLine, sLine + sLine, L"last"};
        const CSharedText text = Made(aLines);
        EXPECT_EQ(text.GetLineCount(), 4);
        EXPECT_EQ(text.Snapshot().Text(), Join(aLines));
    }
    EXPECT_EQ(CSharedText().Snapshot().Text(), L"");
    EXPECT_EQ(CSharedText().GetLineCount(), 1);
}

TEST(SharedTextTest, ARangeOffTheTextIsRefusedAndChangesNothing)
{
    const std::vector<std::wstring> aLines = {L"a", L"b", L"c"};
    CSharedText text = Made(aLines);
    const std::vector<std::wstring> aNew = {L"x"};
    struct SCase
    {
        int nFirst, nOld, nNew;
    } cases[] = {{-1, 1, 1}, {0, 4, 1}, {2, 2, 1}, {3, 1, 1}, {0, 3, 0}, {1, -1, 1}};
    for (const SCase& c : cases)
    {
        EXPECT_THROW(text.Replace(c.nFirst, c.nOld, c.nNew, LinesFrom(aNew)), std::out_of_range)
            << c.nFirst << " " << c.nOld << " " << c.nNew;
        EXPECT_EQ(text.Snapshot().Text(), L"a\nb\nc");
        EXPECT_EQ(text.GetLineCount(), 3);
    }
    EXPECT_THROW(text.Assign(0, LinesFrom(aNew)), std::out_of_range);
    EXPECT_EQ(text.Snapshot().Text(), L"a\nb\nc");
}

// Edits against a list of lines: lines put in, taken away and rewritten anywhere, short and
// long ones (a line longer than a block, runs of empty lines), and snapshots taken along the way
// that must still read as the text did when each was taken.
TEST(SharedTextTest, SeededEditsAgreeWithAListOfLinesAndSnapshotsKeepTheirText)
{
    for (const unsigned nSeed : {1u, 62u, 2026u})
    {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        std::mt19937 random(nSeed);
        auto Pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
        auto NewLine = [&]
        {
            const int nKind = Pick(0, 39);
            const int nLength = nKind < 4 ? 0 : nKind == 4 ? Pick(4000, 6000) : Pick(1, 80);
            std::wstring s;
            for (int i = 0; i < nLength; ++i)
            {
                const int nChar = Pick(0, 40);
                s.push_back(nChar == 0 ? L'\n' : nChar == 1 ? wchar_t(0x20AC) : nChar == 2 ? wchar_t(0x1F600)
                                                                                           : wchar_t(L'a' + nChar % 26));
            }
            return s;
        };
        std::vector<std::wstring> aModel;
        for (int i = 0; i < 400; ++i)
            aModel.push_back(NewLine());
        CSharedText text = Made(aModel);
        std::vector<std::pair<CSharedText::CSnapshot, std::wstring>> aKept;
        for (int nStep = 0; nStep < 500; ++nStep)
        {
            const int nLines = static_cast<int>(aModel.size());
            const int nFirst = Pick(0, nLines);
            const int nOld = nFirst == nLines ? 0 : Pick(0, std::min(nLines - nFirst, Pick(0, 1) ? 2 : 60));
            int nNew = Pick(0, 1) ? Pick(0, 3) : Pick(0, 50);
            if (nLines - nOld + nNew < 1)
                nNew = 1;
            std::vector<std::wstring> aNew;
            for (int i = 0; i < nNew; ++i)
                aNew.push_back(NewLine());
            text.Replace(nFirst, nOld, nNew, LinesFrom(aNew));
            aModel.erase(aModel.begin() + nFirst, aModel.begin() + nFirst + nOld);
            aModel.insert(aModel.begin() + nFirst, aNew.begin(), aNew.end());
            ASSERT_EQ(text.GetLineCount(), static_cast<int>(aModel.size())) << "step " << nStep;
            const CSharedText::CSnapshot snapshot = text.Snapshot();
            ASSERT_EQ(snapshot.Text(), Join(aModel)) << "step " << nStep;
            if (nStep % 50 == 0)
                aKept.emplace_back(snapshot, Join(aModel));
        }
        for (const auto& [snapshot, sText] : aKept)
            EXPECT_EQ(snapshot.Text(), sText);
    }
}
