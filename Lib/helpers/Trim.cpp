#include "Lib/helpers/Trim.h"

#include <cwctype>

namespace QM::Base
{

bool IsSpaceCharSlow(wchar_t ch)
{
    return std::iswspace(static_cast<wint_t>(ch)) != 0;
}

std::wstring TrimSpaces(std::wstring_view sText)
{
    return std::wstring(TrimSpacesView(sText));
}

std::wstring TrimChars(std::wstring_view sText, std::wstring_view sChars)
{
    const std::size_t nFirst = sText.find_first_not_of(sChars);
    if (nFirst == std::wstring_view::npos)
        return {};
    return std::wstring(sText.substr(nFirst, sText.find_last_not_of(sChars) - nFirst + 1));
}

} // namespace QM::Base
