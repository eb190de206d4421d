// Lower-casing by the Unicode character data, without the toolkit: the mapping is a table of our
// own (LowerCaseTable.h, generated from the Unicode Character Database of the toolkit's Unicode
// version), so that headless tools lower names as the program does.

#include "Win/CharType.h"

#include "Win/LowerCaseTable.h"

#include <algorithm>
#include <iterator>

namespace Win
{

namespace
{

using Detail::kLowerCaseRuns;

// Which blocks of 256 code points hold a capital at all: most text beyond Latin, Greek and
// Cyrillic (CJK, Arabic, Indic scripts) has none, and is passed over without a search.
constexpr char32_t kBlocksEnd = (std::end(kLowerCaseRuns) - 1)->nLast / 256 + 1;
struct SBlocks
{
    bool a[kBlocksEnd];
    constexpr SBlocks() : a{}
    {
        for (const Detail::SLowerCaseRun& run : kLowerCaseRuns)
            for (char32_t n = run.nFirst / 256; n <= run.nLast / 256; ++n)
                a[n] = true;
    }
};
constexpr SBlocks kBlocksWithCapitals;

// The distance to the small letter of each code point below U+2000 (the alphabets of most
// text: Latin, Greek, Cyrillic, Armenian, Georgian), looked up without a search.
constexpr char32_t kDirectEnd = 0x2000;
struct SDirect
{
    std::int32_t a[kDirectEnd];
    constexpr SDirect() : a{}
    {
        for (const Detail::SLowerCaseRun& run : kLowerCaseRuns)
            for (char32_t c = run.nFirst; c <= run.nLast && c < kDirectEnd; c += run.nStep)
                a[c] = run.nDistance;
    }
};
constexpr SDirect kDirect;

char32_t LowerOf(char32_t c)
{
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    if (c < kDirectEnd)
        return static_cast<char32_t>(static_cast<std::int32_t>(c) + kDirect.a[c]);
    if (c / 256 >= kBlocksEnd || !kBlocksWithCapitals.a[c / 256])
        return c;
    // The last run that starts at or before the character.
    const auto* pRun = std::upper_bound(std::begin(kLowerCaseRuns), std::end(kLowerCaseRuns), c,
                                        [](char32_t ch, const Detail::SLowerCaseRun& run) { return ch < run.nFirst; });
    if (pRun == std::begin(kLowerCaseRuns))
        return c;
    --pRun;
    if (c > pRun->nLast || (c - pRun->nFirst) % pRun->nStep != 0)
        return c;
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + pRun->nDistance);
}

} // namespace

std::wstring ToLowerCase(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& wc : lower)
        wc = static_cast<wchar_t>(LowerOf(static_cast<char32_t>(wc)));
    return lower;
}

wchar_t ToLowerChar(wchar_t ch)
{
    return static_cast<wchar_t>(LowerOf(static_cast<char32_t>(ch)));
}

} // namespace Win
