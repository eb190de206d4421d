#pragma once
// Reading CSS text as its parser does: where a quoted string ends.

#include <string_view>

namespace QM::PagePeek
{

// Past the string whose quote (" or ') is at i, its escapes passed over; the end of the text for
// a string that is not closed.
inline std::size_t PastCSSString(std::wstring_view s, std::size_t i)
{
    const wchar_t cQuote = s[i];
    for (++i; i < s.size(); ++i)
    {
        if (s[i] == L'\\')
            ++i;
        else if (s[i] == cQuote)
            return i + 1;
    }
    return s.size();
}

} // namespace QM::PagePeek
