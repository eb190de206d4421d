// The character before a region's end, read in place from a reader that keeps its text whole and
// through a copy from any other: both answer as the last character of the region text there.

#include "Synx/Components/Semantic/SemanticText.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/Reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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

} // namespace
} // namespace QM::SyntaxParser
