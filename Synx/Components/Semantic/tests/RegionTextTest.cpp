// The character before a region's end, read in place from a reader that keeps its text whole and
// through a copy from any other: both answer as the last character of the region text there.

#include "Synx/Components/Semantic/SemanticText.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/Reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{
using QM::Base::CTextPoint;

// A reader of another type, which the region text reads through copies.
class COtherReader : public CSimpleReader
{
};

TEST(RegionText, TheCharacterBeforeAnEndIsTheLastOfTheTextUpToIt)
{
    const std::wstring sText = L"ab(\n\n\tc\u20ac)\r\nlast{";
    for (const bool bWhole : {true, false})
    {
        std::shared_ptr<CSimpleReader> pReader =
            bWhole ? std::make_shared<CSimpleReader>() : std::make_shared<COtherReader>();
        pReader->SetText(sText);
        const std::shared_ptr<IReader> pAsReader = pReader;
        CRegionText text, reference;
        const std::vector<std::wstring_view>& aLines = pReader->GetLines();
        std::size_t nChars = 0, nLineChars = 0;
        for (const std::wstring_view line : aLines)
            nLineChars += line.size();
        for (int y = 0; y < static_cast<int>(aLines.size()); ++y)
            // Every column of the line, its end and past it.
            for (int x = 0; x <= static_cast<int>(aLines[y].size()) + 2; ++x)
            {
                const std::wstring_view s = reference.Of(pAsReader, CTextPoint(std::max(x - 1, 0), y), CTextPoint(x, y));
                const wchar_t chExpected = s.empty() ? 0 : s.back();
                EXPECT_EQ(text.CharBefore(pAsReader, CTextPoint(x, y)), chExpected)
                    << (bWhole ? "whole" : "copied") << " at " << x << "," << y;
                nChars += chExpected != 0;
            }
        // Each character of each line once.
        EXPECT_EQ(nChars, nLineChars) << (bWhole ? "whole" : "copied");
        EXPECT_GE(nLineChars, sText.size() - 1);
        // Outside the text it fails as the text there does.
        const CTextPoint past(1, static_cast<int>(aLines.size()));
        EXPECT_THROW(text.CharBefore(pAsReader, past), QM::Base::CException);
        EXPECT_EQ(text.CharBefore(nullptr, CTextPoint(1, 0)), 0);
    }
}

// The text of a range read in place is what the reader's own copy of it holds, for every range
// inside the text, ends past a line's end included; a range the reader refuses (backwards, before
// the text, past its last line) fails alike. Two readers taken in turns are each read as
// themselves.
TEST(RegionText, ARangeReadInPlaceIsWhatTheReaderCopies)
{
    const std::wstring sText = L"ab(\n\n\tc\u20ac)\r\nlast{";
    auto pFirst = std::make_shared<CSimpleReader>();
    auto pSecond = std::make_shared<CSimpleReader>();
    pFirst->SetText(sText);
    pSecond->SetText(L"x\ny");
    const std::vector<std::wstring_view>& aLines = pFirst->GetLines();
    const int nLines = static_cast<int>(aLines.size());
    CRegionText text;
    int nRanges = 0;
    for (int y1 = -1; y1 <= nLines; ++y1)
        for (int x1 = -1; x1 <= 6; ++x1)
            for (int y2 = -1; y2 <= nLines; ++y2)
                for (int x2 = -1; x2 <= 6; ++x2)
                {
                    SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " .. " << x2 << "," << y2);
                    const CTextPoint from(x1, y1), to(x2, y2);
                    std::wstring sExpected;
                    bool bRefused = false;
                    try
                    {
                        sExpected = pFirst->GetTextRange(x1, y1, x2, y2);
                    }
                    catch (const QM::Base::CException&)
                    {
                        bRefused = true;
                    }
                    if (bRefused)
                    {
                        EXPECT_THROW(text.Of(pFirst, from, to), QM::Base::CException);
                    }
                    else
                    {
                        EXPECT_EQ(std::wstring(text.Of(pFirst, from, to)), sExpected);
                    }
                    ++nRanges;
                    // The other reader in between: the next read of the first is its own again.
                    if (nRanges % 7 == 0)
                    {
                        EXPECT_EQ(std::wstring(text.Of(pSecond, CTextPoint(0, 0), CTextPoint(1, 1))), L"x\ny");
                    }
                }
    // The other reader let go and a new one made: it is read as itself.
    pSecond.reset();
    auto pThird = std::make_shared<CSimpleReader>();
    pThird->SetText(L"third");
    EXPECT_EQ(std::wstring(text.Of(pThird, CTextPoint(1, 0), CTextPoint(3, 0))), L"hi");
    EXPECT_EQ(std::wstring(text.Of(pFirst, CTextPoint(0, 0), CTextPoint(2, 0))), L"ab");
}

} // namespace
} // namespace QM::SyntaxParser
