#pragma once
// Text without the white space at its ends (the space class of the process
// locale, as the C library's iswspace answers it).

#include <string>
#include <string_view>

namespace QM::Base
{

// The library's answer (for what IsSpaceChar cannot tell at once).
bool IsSpaceCharSlow(wchar_t ch);

// Whether iswspace counts the character as space. Printable ASCII other than the space itself is
// never space in any locale, and is most of what is trimmed: it is told without the library call;
// so are the space and the white-space controls (tab to carriage return), which every locale's
// space class holds (a doc comment's text is trimmed of runs of blanks).
inline bool IsSpaceChar(wchar_t ch)
{
    if (ch > L' ' && ch < 0x7f)
        return false;
    if (ch == L' ' || (ch >= L'\t' && ch <= L'\r'))
        return true;
    return IsSpaceCharSlow(ch);
}

// The part of the text between its leading and trailing space.
inline std::wstring_view TrimSpacesView(std::wstring_view sText)
{
    std::size_t nBegin = 0;
    std::size_t nEnd = sText.size();
    while (nBegin < nEnd && IsSpaceChar(sText[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && IsSpaceChar(sText[nEnd - 1]))
        --nEnd;
    return sText.substr(nBegin, nEnd - nBegin);
}
std::wstring TrimSpaces(std::wstring_view sText);
// Text without any of the characters of sChars at its ends; empty when it holds nothing else.
std::wstring TrimChars(std::wstring_view sText, std::wstring_view sChars);

} // namespace QM::Base
