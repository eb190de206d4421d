#include "Lib/helpers/Trim.h"

#include <cwctype>

namespace QM::Base
{

std::wstring TrimSpaces(std::wstring_view sText)
{
    std::size_t nBegin = 0;
    std::size_t nEnd = sText.size();
    while (nBegin < nEnd && std::iswspace(static_cast<wint_t>(sText[nBegin])))
        ++nBegin;
    while (nEnd > nBegin && std::iswspace(static_cast<wint_t>(sText[nEnd - 1])))
        --nEnd;
    return std::wstring(sText.substr(nBegin, nEnd - nBegin));
}

std::wstring TrimChars(std::wstring_view sText, std::wstring_view sChars)
{
    const std::size_t nFirst = sText.find_first_not_of(sChars);
    if (nFirst == std::wstring_view::npos)
        return {};
    return std::wstring(sText.substr(nFirst, sText.find_last_not_of(sChars) - nFirst + 1));
}

} // namespace QM::Base
