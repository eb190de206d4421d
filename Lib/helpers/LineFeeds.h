#pragma once
// A text's line breaks (CR LF, a lone CR, LF) as single line feeds: the form an editor buffer
// gives its text back in, and the one stored texts keep.

#include <string>
#include <string_view>

namespace QM::Base
{

inline std::wstring WithLineFeeds(std::wstring_view s)
{
    std::wstring sOut;
    sOut.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == L'\r')
        {
            sOut += L'\n';
            if (i + 1 < s.size() && s[i + 1] == L'\n')
                ++i;
        }
        else
            sOut += s[i];
    return sOut;
}

} // namespace QM::Base
