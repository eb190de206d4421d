#pragma once
// Reading numbers and lists out of short texts from outside (server answers, settings, the
// desktop's files), the way the C library's conversions read them.

#include <string>
#include <string_view>
#include <vector>

namespace QM::Text
{

// Leading blanks, one sign, then decimal digits up to the first other character; 0 when there
// are none. Values beyond a billion stop growing rather than overflow.
inline int LeadingNumber(std::wstring_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == L' ' || s[i] == L'\t'))
        ++i;
    bool bNegative = false;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+'))
        bNegative = s[i++] == L'-';
    long long n = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9' && n < 1000000000; ++i)
        n = n * 10 + (s[i] - L'0');
    return int(bNegative ? -n : n);
}

// The pieces between separators; a run of separators counts as one, and empty pieces go.
inline std::vector<std::wstring> SplitSkippingEmpty(std::wstring_view s, wchar_t cSeparator)
{
    std::vector<std::wstring> aParts;
    std::size_t nStart = 0;
    while (nStart <= s.size())
    {
        std::size_t nEnd = s.find(cSeparator, nStart);
        if (nEnd == std::wstring_view::npos)
            nEnd = s.size();
        if (nEnd > nStart)
            aParts.emplace_back(s.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return aParts;
}

} // namespace QM::Text
