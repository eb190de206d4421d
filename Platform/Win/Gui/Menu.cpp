#include "Win/Gui/Menu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Win
{

namespace
{

struct SItem
{
    UINT nFlags = 0; // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
    UINT nID = 0;
    std::wstring sText;
    HMENU hSub = nullptr;
    bool bDefault = false;
};

struct SMenu
{
    std::vector<SItem> aItems;
    HMENU hOwner = nullptr; // the menu whose popup entry holds this one
};

// Handles are numbers that are never given out twice, so a destroyed handle can never name a
// new menu by accident.
struct STable
{
    std::recursive_mutex mutex;
    std::map<HMENU, std::unique_ptr<SMenu>> menus;
    std::uintptr_t nNext = 0x10;
};

STable& Table()
{
    static STable table;
    return table;
}

SMenu* Lookup(HMENU hMenu)
{
    auto& menus = Table().menus;
    const auto it = menus.find(hMenu);
    return it == menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu()
{
    STable& table = Table();
    std::lock_guard lock(table.mutex);
    const HMENU hMenu = reinterpret_cast<HMENU>(table.nNext);
    table.nNext += 0x10;
    table.menus.emplace(hMenu, std::make_unique<SMenu>());
    return hMenu;
}

void Destroy(HMENU hMenu)
{
    auto& menus = Table().menus;
    const auto it = menus.find(hMenu);
    if (it == menus.end())
        return;
    std::unique_ptr<SMenu> pMenu = std::move(it->second);
    menus.erase(it);
    for (const SItem& item : pMenu->aItems)
        if (item.hSub)
            Destroy(item.hSub);
}

struct SFound
{
    SMenu* pMenu = nullptr;
    std::size_t nIndex = 0;
};

SFound FindById(SMenu* pMenu, UINT nID)
{
    for (std::size_t i = 0; i < pMenu->aItems.size(); ++i)
    {
        SItem& item = pMenu->aItems[i];
        if (!(item.nFlags & (MF_POPUP | MF_SEPARATOR)) && item.nID == nID)
            return {pMenu, i};
        if (item.hSub)
            if (SMenu* pSub = Lookup(item.hSub))
                if (SFound found = FindById(pSub, nID); found.pMenu)
                    return found;
    }
    return {};
}

SFound Find(HMENU hMenu, UINT uItem, UINT uFlags)
{
    SMenu* pMenu = Lookup(hMenu);
    if (!pMenu)
        return {};
    if (uFlags & MF_BYPOSITION)
    {
        if (uItem >= pMenu->aItems.size())
            return {};
        return {pMenu, uItem};
    }
    return FindById(pMenu, uItem);
}

SItem* FindItem(HMENU hMenu, UINT uItem, UINT uFlags)
{
    const SFound found = Find(hMenu, uItem, uFlags);
    return found.pMenu ? &found.pMenu->aItems[found.nIndex] : nullptr;
}

bool Take(HMENU hMenu, UINT uPosition, UINT uFlags, bool bDestroySub)
{
    std::lock_guard lock(Table().mutex);
    const SFound found = Find(hMenu, uPosition, uFlags);
    if (!found.pMenu)
        return false;
    const HMENU hSub = found.pMenu->aItems[found.nIndex].hSub;
    found.pMenu->aItems.erase(found.pMenu->aItems.begin() + std::ptrdiff_t(found.nIndex));
    if (hSub)
    {
        if (bDestroySub)
            Destroy(hSub);
        else if (SMenu* pSub = Lookup(hSub))
            pSub->hOwner = nullptr;
    }
    return true;
}

} // namespace

HMENU CreateMenu()
{
    return NewMenu();
}

HMENU CreatePopupMenu()
{
    return NewMenu();
}

bool DestroyMenu(HMENU hMenu)
{
    std::lock_guard lock(Table().mutex);
    SMenu* pMenu = Lookup(hMenu);
    if (!pMenu)
        return false;
    // A sub-menu destroyed on its own leaves its popup entry pointing nowhere, as on Windows;
    // the entry then has no sub-menu.
    if (pMenu->hOwner)
        if (SMenu* pOwner = Lookup(pMenu->hOwner))
            for (SItem& item : pOwner->aItems)
                if (item.hSub == hMenu)
                    item.hSub = nullptr;
    Destroy(hMenu);
    return true;
}

bool IsMenu(HMENU hMenu)
{
    std::lock_guard lock(Table().mutex);
    return Lookup(hMenu) != nullptr;
}

bool InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, const std::wstring& sText)
{
    std::lock_guard lock(Table().mutex);
    SMenu* pMenu = Lookup(hMenu);
    if (!pMenu)
        return false;
    SItem item;
    item.nFlags = uFlags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (uFlags & MF_SEPARATOR)
        item.nFlags = MF_SEPARATOR;
    else
        item.sText = sText;
    if (item.nFlags & MF_POPUP)
    {
        const HMENU hSub = reinterpret_cast<HMENU>(uIDNewItem);
        SMenu* pSub = Lookup(hSub);
        // A menu inside itself, or in two places, would be destroyed twice.
        if (!pSub || pSub->hOwner || hSub == hMenu)
            return false;
        item.hSub = hSub;
        item.nID = kMenuNone;
        pSub->hOwner = hMenu;
    }
    else if (!(item.nFlags & MF_SEPARATOR))
        item.nID = UINT(uIDNewItem);

    SMenu* pTarget = pMenu;
    std::size_t nAt = pMenu->aItems.size();
    if (uFlags & MF_BYPOSITION)
    {
        if (uPosition < pMenu->aItems.size())
            nAt = uPosition;
    }
    else if (uPosition != kMenuNone)
    {
        const SFound found = FindById(pMenu, uPosition);
        if (!found.pMenu)
            return false;
        pTarget = found.pMenu;
        nAt = found.nIndex;
    }
    pTarget->aItems.insert(pTarget->aItems.begin() + std::ptrdiff_t(nAt), std::move(item));
    return true;
}

bool AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, const std::wstring& sText)
{
    return InsertMenu(hMenu, kMenuNone, uFlags | MF_BYPOSITION, uIDNewItem, sText);
}

bool DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return Take(hMenu, uPosition, uFlags, true);
}

bool RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return Take(hMenu, uPosition, uFlags, false);
}

int GetMenuItemCount(HMENU hMenu)
{
    std::lock_guard lock(Table().mutex);
    const SMenu* pMenu = Lookup(hMenu);
    return pMenu ? int(pMenu->aItems.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    std::lock_guard lock(Table().mutex);
    const SItem* pItem = nPos < 0 ? nullptr : FindItem(hMenu, UINT(nPos), MF_BYPOSITION);
    if (!pItem)
        return kMenuNone;
    if (pItem->nFlags & MF_SEPARATOR)
        return 0;
    return pItem->nID;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    std::lock_guard lock(Table().mutex);
    const SItem* pItem = nPos < 0 ? nullptr : FindItem(hMenu, UINT(nPos), MF_BYPOSITION);
    return pItem ? pItem->hSub : nullptr;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, wchar_t* pBuffer, int nMaxCount, UINT uFlags)
{
    std::lock_guard lock(Table().mutex);
    const SItem* pItem = FindItem(hMenu, uIDItem, uFlags);
    if (!pItem)
    {
        if (pBuffer && nMaxCount > 0)
            pBuffer[0] = 0;
        return 0;
    }
    if (!pBuffer)
        return int(pItem->sText.size());
    if (nMaxCount <= 0)
        return 0;
    const std::size_t nCopy = std::min(pItem->sText.size(), std::size_t(nMaxCount - 1));
    std::copy_n(pItem->sText.begin(), nCopy, pBuffer);
    pBuffer[nCopy] = 0;
    return int(nCopy);
}

std::wstring GetMenuText(HMENU hMenu, UINT uIDItem, UINT uFlags)
{
    std::lock_guard lock(Table().mutex);
    const SItem* pItem = FindItem(hMenu, uIDItem, uFlags);
    return pItem ? pItem->sText : std::wstring();
}

UINT GetMenuState(HMENU hMenu, UINT uID, UINT uFlags)
{
    std::lock_guard lock(Table().mutex);
    const SItem* pItem = FindItem(hMenu, uID, uFlags);
    if (!pItem)
        return kMenuNone;
    return pItem->nFlags | (pItem->bDefault ? MF_DEFAULT : 0);
}

UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    std::lock_guard lock(Table().mutex);
    SItem* pItem = FindItem(hMenu, uIDEnableItem, uEnable);
    if (!pItem)
        return kMenuNone;
    const UINT nOld = pItem->nFlags & (MF_GRAYED | MF_DISABLED);
    pItem->nFlags = (pItem->nFlags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return nOld;
}

UINT CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    std::lock_guard lock(Table().mutex);
    SItem* pItem = FindItem(hMenu, uIDCheckItem, uCheck);
    if (!pItem)
        return kMenuNone;
    const UINT nOld = pItem->nFlags & MF_CHECKED;
    pItem->nFlags = (pItem->nFlags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return nOld;
}

bool SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos)
{
    std::lock_guard lock(Table().mutex);
    SMenu* pMenu = Lookup(hMenu);
    if (!pMenu)
        return false;
    std::size_t nAt = pMenu->aItems.size();
    if (uItem != kMenuNone)
    {
        if (fByPos)
            nAt = uItem;
        else
        {
            // By command, only among the menu's own entries.
            const auto it =
                std::find_if(pMenu->aItems.begin(), pMenu->aItems.end(),
                             [&](const SItem& item)
                             { return !(item.nFlags & (MF_POPUP | MF_SEPARATOR)) && item.nID == uItem; });
            nAt = std::size_t(it - pMenu->aItems.begin());
        }
        if (nAt >= pMenu->aItems.size())
            return false;
    }
    for (std::size_t i = 0; i < pMenu->aItems.size(); ++i)
        pMenu->aItems[i].bDefault = i == nAt;
    return true;
}

UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT)
{
    std::lock_guard lock(Table().mutex);
    const SMenu* pMenu = Lookup(hMenu);
    if (!pMenu)
        return kMenuNone;
    for (std::size_t i = 0; i < pMenu->aItems.size(); ++i)
        if (pMenu->aItems[i].bDefault)
            return fByPos ? UINT(i) : pMenu->aItems[i].nID;
    return kMenuNone;
}

HMENU CopyMenu(HMENU hMenu)
{
    std::lock_guard lock(Table().mutex);
    const SMenu* pMenu = Lookup(hMenu);
    if (!pMenu)
        return nullptr;
    const std::vector<SItem> aItems = pMenu->aItems; // the copy's insertions may move the table
    const HMENU hCopy = NewMenu();
    for (const SItem& item : aItems)
    {
        SItem copy = item;
        if (item.hSub)
        {
            copy.hSub = CopyMenu(item.hSub);
            if (!copy.hSub)
                copy.nFlags &= ~MF_POPUP;
            else
                Lookup(copy.hSub)->hOwner = hCopy;
        }
        Lookup(hCopy)->aItems.push_back(std::move(copy));
    }
    return hCopy;
}

} // namespace Win
