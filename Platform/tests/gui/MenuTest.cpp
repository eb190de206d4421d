// Menus by handle with the Windows rules, and accelerator entries with their text and keys.
#include "Win/Gui/Menu.h"
#include "Win/Gui/Accel.h"
#include "Win/Gui/Messages.h"

#include <QKeySequence>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Win;
using VS = std::vector<std::wstring>;

namespace
{

VS Texts(HMENU hMenu)
{
    VS aTexts;
    for (int i = 0; i < GetMenuItemCount(hMenu); ++i)
        aTexts.push_back(GetMenuText(hMenu, UINT(i), MF_BYPOSITION));
    return aTexts;
}

TEST(MenuTest, EntriesGoInByPositionAndReadBack)
{
    const HMENU hMenu = CreatePopupMenu();
    ASSERT_TRUE(IsMenu(hMenu));
    EXPECT_TRUE(InsertMenu(hMenu, UINT(-1), MF_BYPOSITION | MF_STRING, 100, L"&Open"));
    EXPECT_TRUE(InsertMenu(hMenu, 0, MF_BYPOSITION | MF_STRING, 101, L"&New"));
    EXPECT_TRUE(InsertMenu(hMenu, 1, MF_BYPOSITION | MF_SEPARATOR, 0));
    EXPECT_TRUE(InsertMenu(hMenu, 99, MF_BYPOSITION | MF_STRING, 102, L"E&xit"));
    const HMENU hSub = CreatePopupMenu();
    EXPECT_TRUE(InsertMenu(hMenu, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(hSub), L"Recent"));
    // By command: before the entry with the identifier.
    EXPECT_TRUE(InsertMenu(hMenu, 102, MF_BYCOMMAND | MF_STRING, 103, L"&Close"));
    EXPECT_FALSE(InsertMenu(hMenu, 999, MF_BYCOMMAND | MF_STRING, 104, L"Nowhere"));

    EXPECT_EQ(Texts(hMenu), (VS{L"&New", L"", L"&Open", L"Recent", L"&Close", L"E&xit"}));
    EXPECT_EQ(GetMenuItemID(hMenu, 0), 101u);
    EXPECT_EQ(GetMenuItemID(hMenu, 1), 0u);
    EXPECT_EQ(GetMenuItemID(hMenu, 3), kMenuNone);
    EXPECT_EQ(GetSubMenu(hMenu, 3), hSub);
    EXPECT_EQ(GetSubMenu(hMenu, 2), nullptr);
    EXPECT_EQ(GetMenuState(hMenu, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(hMenu, 3, MF_BYPOSITION), MF_POPUP);
    EXPECT_EQ(GetMenuText(hMenu, 103, MF_BYCOMMAND), L"&Close");

    // A short buffer gets what fits, terminated.
    wchar_t szBuffer[4];
    EXPECT_EQ(GetMenuString(hMenu, 2, szBuffer, 4, MF_BYPOSITION), 3);
    EXPECT_EQ(std::wstring(szBuffer), L"&Op");
    EXPECT_EQ(GetMenuString(hMenu, 2, nullptr, 0, MF_BYPOSITION), 5);
    EXPECT_EQ(GetMenuString(hMenu, 40, szBuffer, 4, MF_BYPOSITION), 0);
    EXPECT_EQ(std::wstring(szBuffer), L"");
    DestroyMenu(hMenu);
}

TEST(MenuTest, DefaultEntryStatesAndCommandsInSubMenus)
{
    const HMENU hMenu = CreateMenu();
    const HMENU hSub = CreatePopupMenu();
    AppendMenu(hMenu, MF_STRING, 1, L"One");
    AppendMenu(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hSub), L"Sub");
    AppendMenu(hSub, MF_STRING, 2, L"Two");

    EXPECT_EQ(GetMenuDefaultItem(hMenu, 1), kMenuNone);
    EXPECT_TRUE(SetMenuDefaultItem(hMenu, 0, 1));
    EXPECT_EQ(GetMenuDefaultItem(hMenu, 1), 0u);
    EXPECT_EQ(GetMenuDefaultItem(hMenu, 0), 1u);
    EXPECT_EQ(GetMenuState(hMenu, 0, MF_BYPOSITION) & MF_DEFAULT, MF_DEFAULT);
    EXPECT_FALSE(SetMenuDefaultItem(hMenu, 5, 1));
    EXPECT_TRUE(SetMenuDefaultItem(hMenu, kMenuNone, 1));
    EXPECT_EQ(GetMenuDefaultItem(hMenu, 1), kMenuNone);

    // By command, sub-menus are searched too.
    EXPECT_EQ(EnableMenuItem(hMenu, 2, MF_BYCOMMAND | MF_GRAYED), 0u);
    EXPECT_EQ(GetMenuState(hSub, 0, MF_BYPOSITION), MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(hMenu, 1, MF_BYCOMMAND | MF_CHECKED), 0u);
    EXPECT_EQ(CheckMenuItem(hMenu, 1, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(hMenu, 77, MF_BYCOMMAND), kMenuNone);
    DestroyMenu(hMenu);
}

TEST(MenuTest, DeletingAndDestroyingTakeSubMenusAlongAndBadHandlesFail)
{
    const HMENU hMenu = CreateMenu();
    const HMENU hKept = CreatePopupMenu();
    const HMENU hGone = CreatePopupMenu();
    const HMENU hInner = CreatePopupMenu();
    AppendMenu(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hKept), L"Kept");
    AppendMenu(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hGone), L"Gone");
    AppendMenu(hGone, MF_POPUP, reinterpret_cast<UINT_PTR>(hInner), L"Inner");
    // A menu in two places, or inside itself, is refused.
    EXPECT_FALSE(AppendMenu(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hKept), L"Twice"));
    EXPECT_FALSE(AppendMenu(hKept, MF_POPUP, reinterpret_cast<UINT_PTR>(hKept), L"Self"));

    EXPECT_TRUE(RemoveMenu(hMenu, 0, MF_BYPOSITION)); // the sub-menu survives
    EXPECT_TRUE(IsMenu(hKept));
    EXPECT_TRUE(DeleteMenu(hMenu, 0, MF_BYPOSITION)); // the sub-menu goes, with its own
    EXPECT_FALSE(IsMenu(hGone));
    EXPECT_FALSE(IsMenu(hInner));
    EXPECT_FALSE(DeleteMenu(hMenu, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(hMenu), 0);

    const HMENU hCopySource = CreateMenu();
    AppendMenu(hKept, MF_STRING, 5, L"Five");
    AppendMenu(hCopySource, MF_POPUP, reinterpret_cast<UINT_PTR>(hKept), L"Kept");
    const HMENU hCopy = CopyMenu(hCopySource);
    DestroyMenu(hCopySource);
    EXPECT_FALSE(IsMenu(hKept));
    EXPECT_EQ(Texts(GetSubMenu(hCopy, 0)), (VS{L"Five"}));
    DestroyMenu(hCopy);

    DestroyMenu(hMenu);
    // A destroyed handle is never taken for a live menu.
    EXPECT_FALSE(IsMenu(hMenu));
    EXPECT_EQ(GetMenuItemCount(hMenu), -1);
    EXPECT_FALSE(AppendMenu(hMenu, MF_STRING, 1, L"x"));
    EXPECT_FALSE(DestroyMenu(hMenu));
    EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(std::uintptr_t(0x7))), -1);
    const HMENU hNext = CreateMenu();
    EXPECT_NE(hNext, hMenu);
    DestroyMenu(hNext);
}

TEST(AccelTest, ModifierBitsTextAndKeys)
{
    const struct
    {
        UINT nVk;
        int nMods;
        BYTE fVirt;
        const wchar_t* pText;
        QKeySequence keys;
    } aCases[] = {
        {'S', 2, FVIRTKEY | FCONTROL, L"Ctrl+S", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {VK_F5, 1, FVIRTKEY | FSHIFT, L"Shift+F5", QKeySequence(Qt::SHIFT | Qt::Key_F5)},
        {VK_F4, 4, FVIRTKEY | FALT, L"Alt+F4", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {'Z', 3 | 8, FVIRTKEY | FCONTROL | FSHIFT, L"Ctrl+Shift+Z",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {VK_NEXT, 0, FVIRTKEY, L"Page Down", QKeySequence(Qt::Key_PageDown)},
    };
    for (const auto& c : aCases)
    {
        const ACCEL accel = MakeAccel(c.nVk, c.nMods, 20000);
        EXPECT_EQ(accel.fVirt, c.fVirt) << c.pText;
        EXPECT_EQ(accel.key, c.nVk);
        EXPECT_EQ(accel.cmd, 20000);
        EXPECT_EQ(AccelText(accel), c.pText);
        EXPECT_EQ(AccelKeySequence(accel), c.keys) << c.pText;
    }
}

} // namespace
