#include "Quillmere/Components/FindReplComponent/IncrementalSearch/IncrementalMatch.h"

#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"

#include <algorithm>

namespace QM::Find
{

namespace
{

// The last occurrence that starts at or before nLastStart, given the last counted occurrence
// that does (nCounted). Any occurrence after it and before the limit overlaps it: a later one
// clear of it would have been counted. So only the pattern's length is left to look through.
int LastOverlapping(std::wstring_view text, const CMatcher& matcher, int nCounted, int nLastStart)
{
    const int nPattern = static_cast<int>(matcher.GetPattern().size());
    const std::wstring_view window = text.substr(0, static_cast<size_t>(std::min<long long>(
                                                        static_cast<long long>(text.size()),
                                                        static_cast<long long>(nLastStart) + nPattern)));
    int nLast = nCounted;
    for (int n = matcher.FindPlainDown(window, nLast + 1); n >= 0 && n <= nLastStart;
         n = matcher.FindPlainDown(window, nLast + 1))
        nLast = n;
    return nLast;
}

} // namespace

SIncrementalMatch FindIncrementally(std::wstring_view text, const CMatcher& matcher, int nFrom, bool bForward)
{
    SIncrementalMatch result;
    const int nPattern = static_cast<int>(matcher.GetPattern().size());
    const int nLength = static_cast<int>(text.size());
    if (nPattern == 0 || nPattern > nLength)
        return result;
    nFrom = std::clamp(nFrom, 0, nLength);
    // Forward the match is known before the count; backward it follows from the count.
    int nForward = -1;
    if (bForward)
    {
        nForward = matcher.FindPlainDown(text, nFrom);
        if (nForward < 0)
            nForward = matcher.FindPlainDown(text, 0);
        if (nForward < 0)
            return result;
    }
    const int nLastStart = nFrom - nPattern;
    int nAtOrBefore = 0;
    int nLastCountedBefore = -1;
    int nLastCounted = -1;
    for (int n = matcher.FindPlainDown(text, 0); n >= 0; n = matcher.FindPlainDown(text, n + nPattern))
    {
        ++result.nTotal;
        nLastCounted = n;
        if (bForward ? n <= nForward : n <= nLastStart)
        {
            ++nAtOrBefore;
            nLastCountedBefore = n;
        }
    }
    if (result.nTotal == 0)
        return result;
    result.bFound = true;
    if (bForward)
    {
        result.nStart = nForward;
        result.nIndex = nAtOrBefore;
    }
    else if (nLastCountedBefore >= 0)
    {
        result.nStart = LastOverlapping(text, matcher, nLastCountedBefore, nLastStart);
        result.nIndex = nAtOrBefore;
    }
    else
    {
        result.nStart = LastOverlapping(text, matcher, nLastCounted, nLength - nPattern);
        result.nIndex = result.nTotal;
    }
    return result;
}

} // namespace QM::Find
