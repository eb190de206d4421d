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

} // namespace QM::Base
