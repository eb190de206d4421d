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

char32_t LowerOf(char32_t c)
{
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    using Detail::kLowerCaseRuns;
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
