#pragma once
// The one search the incremental search bar runs per keystroke and per Enter: the match it
// selects and the counter it shows, found in the document's whole text.
//
// The counter counts the occurrences of the whole text the way one reads them from its start:
// each one found, the next looked for after it (so "aa" is twice in "aaaa"). The match's number
// is how many of those start at or before it. A match that lies across the position searched
// from is counted like any other, and searching round the end of the text finds it too.

#include <string_view>

namespace QM::Find
{

class CMatcher;

struct SIncrementalMatch
{
    bool bFound = false;
    // The match's first position in the text.
    int nStart = 0;
    // The match's number, from 1; 0 when nothing was found.
    int nIndex = 0;
    // The number of occurrences in the whole text.
    int nTotal = 0;
};

// Forward: the first occurrence that starts at or after nFrom, else (round the end) the first
// of the text. Backward: the last occurrence that ends at or before nFrom, else (round the
// start) the last of the text. The matcher is one of plain text (its whole-words flag is left
// aside); an empty pattern finds nothing.
SIncrementalMatch FindIncrementally(std::wstring_view text, const CMatcher& matcher, int nFrom, bool bForward);

} // namespace QM::Find
