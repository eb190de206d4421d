#pragma once
// The kit's menus: a menu bar whose buttons are popups of menu handles (Win/Gui/Menu.h), and
// popup menus shown at a screen point. Both read the handles each time a popup opens, so
// what a program adds to a menu model shows the next time it is opened. Entries show their
// text with its mnemonic ('&'), the shortcut of the command from the keyboard manager's
// table, the command's image and the state the owner window gives for the command
// (WM_UPDATECOMMANDUI); a chosen entry is sent to the owner window as WM_COMMAND with the
// identifier, as a menu click on Windows. User-interface thread only.

#include "Win/Gui/Menu.h"
#include "Win/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QIcon;
class QMenu;
class QMenuBar;
class QMainWindow;

namespace Win
{
class CWnd;
}

namespace Kit
{

// The picture of a command identifier in menus (a null icon for none); process-wide. Without
// one, menus take the images of the shared toolbar image list.
using CCommandIconLookup = std::function<QIcon(Win::UINT nCommandId)>;
void SetCommandIconLookup(CCommandIconLookup lookup);

// The state of a command as the owner answers it: enabled and checked. An owner that does not
// answer leaves the entry as the menu model has it.
struct SCommandState
{
    bool bAnswered = false;
    bool bEnabled = true;
    int nCheck = 0;
    std::wstring sText;
    bool bTextChanged = false;
};
SCommandState QueryCommandState(Win::CWnd* pOwner, Win::UINT nCommandId);

class CMenuBar
{
public:
    // pOwner receives the chosen commands and the state requests (not owned; may be null).
    explicit CMenuBar(Win::CWnd* pOwner);
    ~CMenuBar();
    CMenuBar(const CMenuBar&) = delete;
    CMenuBar& operator=(const CMenuBar&) = delete;

    // Shows the bar as the menu bar of the window; false when there is no window.
    bool Create(QMainWindow* pMainWindow);

    // Makes a button of every popup of the menu, which becomes the bar's current menu.
    // bDefault: the menu is the frame's default menu. bForceUpdate: rebuild even when the menu
    // is the current one.
    void CreateFromMenu(Win::HMENU hMenu, bool bDefault = false, bool bForceUpdate = false);
    Win::HMENU GetHMenu() const;
    Win::HMENU GetDefaultMenu() const;

    void RemoveAllButtons();
    // A button for a popup menu handle (not owned) with the text; nPos past the end or -1
    // appends. Returns the button's index.
    int InsertButton(Win::HMENU hPopup, const std::wstring& sText, int nPos = -1);
    // The bar shows exactly these buttons (popup handle, text), in this order. A button whose
    // popup the bar shows already keeps it (a popup reads its menu each time it opens).
    void SetButtons(const std::vector<std::pair<Win::HMENU, std::wstring>>& aButtons);
    int GetCount() const;
    std::wstring GetButtonText(int nIndex) const;
    Win::HMENU GetButtonMenu(int nIndex) const;
    // Layer code: the popup of a button (filled from its handle when it opens).
    QMenu* GetButtonPopup(int nIndex) const;

    void AdjustLayout();
    QMenuBar* GetWidget() const;

private:
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
};

// Layer code: fills a popup from a menu handle now (as opening it does).
void RefreshPopup(QMenu* pMenu);

// Shows a popup menu at a screen point, with the owner window receiving the chosen command.
// The popup keeps its own copy of the menu, so the caller may destroy hMenu at once. The
// popup takes the keyboard focus and deletes itself when it closes. Returns the popup (layer
// code, for tests); null for a bad handle. Pixels of crMask in the command images become
// transparent (0xFFFFFFFF, "none", leaves them as they are).
QMenu* TrackPopupMenu(Win::HMENU hMenu, Win::POINT ptScreen, Win::CWnd* pOwner,
                      Win::COLORREF crMask = 0xFFFFFFFF);

} // namespace Kit
