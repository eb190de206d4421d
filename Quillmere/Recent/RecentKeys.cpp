#include "Quillmere/Recent/RecentKeys.h"

#include "Interface/SDK/IQMRegistryManager.h"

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
