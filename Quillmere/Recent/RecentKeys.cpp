#include "Quillmere/Recent/RecentKeys.h"

#include "Interface/SDK/IQMRegistryManager.h"

#include <climits>
#include <cwctype>

namespace QM::Recent
{

std::wstring IndexedKey(std::wstring_view sPrefix, std::wstring_view sName, std::size_t nIndex)
{
    std::wstring sKey(sPrefix);
    sKey += L'\\';
    sKey += sName;
    sKey += std::to_wstring(nIndex);
    return sKey;
}

int ParseNumber(std::wstring_view sText)
{
    std::size_t i = 0;
    while (i < sText.size() && std::iswspace(static_cast<wint_t>(sText[i])))
        ++i;
    bool bNegative = false;
    if (i < sText.size() && (sText[i] == L'+' || sText[i] == L'-'))
        bNegative = sText[i++] == L'-';
    long long nValue = 0;
    for (; i < sText.size() && sText[i] >= L'0' && sText[i] <= L'9'; ++i)
    {
        // Saturated at once: the next digits cannot bring it back into range.
        nValue = nValue * 10 + (sText[i] - L'0');
        if (nValue > static_cast<long long>(INT_MAX) + 1)
            nValue = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative)
        return static_cast<int>(-nValue);
    return nValue > INT_MAX ? INT_MAX : static_cast<int>(nValue);
}

void DeleteLeftoverEntries(QM::SDK::IQMRegistryManager& store, std::wstring_view sPrefix,
                           std::wstring_view sName, std::size_t nFrom)
{
    for (std::size_t i = nFrom;; ++i)
    {
        const std::wstring sKey = IndexedKey(sPrefix, sName, i);
        if (!store.KeyExists(sKey))
            break;
        store.DeleteKey(sKey);
    }
}

} // namespace QM::Recent
