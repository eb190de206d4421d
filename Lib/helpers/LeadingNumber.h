#pragma once
// The number a text begins with, as the C run-time's conversions read it: leading blanks, one
// sign, decimal digits up to the first other character; 0 without a digit.

#include <climits>
#include <cwctype>
#include <string_view>

namespace QM::Helpers
{

// Saturates far past any int (at a million millions), so that a long run of digits stays out
// of int's range on either side.
inline long long LeadingNumber(std::wstring_view sText)
{
    std::size_t i = 0;
    while (i < sText.size() && std::iswspace(static_cast<wint_t>(sText[i])))
        ++i;
    bool bNegative = false;
    if (i < sText.size() && (sText[i] == L'-' || sText[i] == L'+'))
        bNegative = sText[i++] == L'-';
    long long n = 0;
    for (; i < sText.size() && sText[i] >= L'0' && sText[i] <= L'9'; ++i)
        if (n < 1'000'000'000'000LL)
            n = n * 10 + (sText[i] - L'0');
    return bNegative ? -n : n;
}

// The same, clamped to int's range.
inline int LeadingInt(std::wstring_view sText)
{
    const long long n = LeadingNumber(sText);
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : int(n);
}

} // namespace QM::Helpers
