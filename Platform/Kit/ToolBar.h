#pragma once
// Toolbars of the kit (the control buttons are in Kit/ToolBarControls.h): a bar of buttons docked in a frame
// (or placed in any window) whose buttons send their command identifiers to the frame as WM_COMMAND. A button
// is a plain command button with an image from the shared toolbar image list (Kit/ToolBarImages.h), a
// drop-down button with a list of entries, a combo box, an edit box, a text label or a
// separator.
//
// Buttons are inserted by copy, as the kit always did: InsertButton takes a button as a
// template and keeps a copy of it. A control button (combo box, edit box) may have a handler
// object; the copy takes the handler over and the handler is told which button holds it now.
// The handler hears every message that reaches the control before the control handles it and
// the control's notifications afterwards.
//
// Before a button shows its state, the bar asks the frame with WM_UPDATECOMMANDUI (Win/Gui/
// CmdUI.h) at idle time; a frame that answers sets the button's enabled and checked state.
//
// Rectangles are in the bar's client coordinates. User-interface thread only.

#include "Win/Gui/Image.h"
#include "Win/Gui/Wnd.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAction;
class QWidget;
class QToolBar;
class QString;

namespace Kit
{

// Bar styles: where a bar docks and which borders and features it has (creation style of
// CToolBar::CreateEx, together with the window styles).
constexpr Win::DWORD CBRS_FLOATING = 0x0001;
constexpr Win::DWORD CBRS_SIZE_FIXED = 0x0002;
constexpr Win::DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr Win::DWORD CBRS_HIDE_INPLACE = 0x0008;
constexpr Win::DWORD CBRS_TOOLTIPS = 0x0010;
constexpr Win::DWORD CBRS_FLYBY = 0x0020;
constexpr Win::DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr Win::DWORD CBRS_BORDER_TOP = 0x0200;
constexpr Win::DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr Win::DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr Win::DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr Win::DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr Win::DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr Win::DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr Win::DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr Win::DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr Win::DWORD CBRS_GRIPPER = 0x00400000;
constexpr Win::DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr Win::DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr Win::DWORD TBSTYLE_FLAT = 0x0800;
// The frame's default toolbar identifier.
constexpr Win::UINT AFX_IDW_TOOLBAR = 0xE800;

// Button styles.
constexpr Win::UINT TBBS_BUTTON = 0x0000;
constexpr Win::UINT TBBS_SEPARATOR = 0x0001;
constexpr Win::UINT TBBS_CHECKBOX = 0x0002;
constexpr Win::UINT TBBS_CHECKED = 0x0100;
constexpr Win::UINT TBBS_INDETERMINATE = 0x0200;
constexpr Win::UINT TBBS_DISABLED = 0x0400;
constexpr Win::UINT TBBS_HIDDEN = 0x0800;

class CToolBar;
class CToolBarButton;

// The object a control button reports to. The kit never deletes it.
class IToolBarControlHandler
{
public:
    virtual ~IToolBarControlHandler() = default;
    // The button that holds the control now (null when the button is gone).
    virtual void AttachButton(CToolBarButton* pButton) = 0;
    // A message reached the control (or its edit part), before the control handles it.
    virtual void OnControlMessage(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) = 0;
    // A command notification of the control (CBN_*, EN_*), after the kit has handled it.
    virtual void OnControlNotify(Win::UINT nCode) = 0;
};

// A command button, and the base of the other kinds. A button with identifier 0 and the
// separator style is a separator.
class CToolBarButton
{
public:
    explicit CToolBarButton(Win::UINT nID = 0, int nImage = -1, const std::wstring& sText = {},
                            bool bUserButton = false, bool bLocked = false);
    virtual ~CToolBarButton();
    CToolBarButton(const CToolBarButton&) = delete;
    CToolBarButton& operator=(const CToolBarButton&) = delete;

    // A new button of the same kind and state, not in any bar. A control handler moves to the
    // copy.
    std::unique_ptr<CToolBarButton> Copy() const;

    Win::UINT GetID() const { return m_nID; }
    void SetID(Win::UINT nID) { m_nID = nID; }
    // The image index: in the shared list, or in the bar's own list for a locked button.
    int GetImage() const { return m_nImage; }
    void SetImage(int nImage);
    const std::wstring& GetText() const { return m_sText; }
    void SetText(const std::wstring& sText);
    // The name the button shows (its tool tip, and its caption where that shows): what its
    // command's last update named it, else its text. The text stays what the button is found by.
    const std::wstring& GetShownText() const { return m_sShownText.empty() ? m_sText : m_sShownText; }
    void SetShownText(const std::wstring& sText);
    Win::UINT GetStyle() const { return m_nStyle; }
    void SetStyle(Win::UINT nStyle);
    bool IsSeparator() const { return (m_nStyle & TBBS_SEPARATOR) != 0; }
    // The caption beside the image (image at the left edge).
    bool IsTextShown() const { return m_bText; }
    void ShowText(bool bShow);
    // Pixels of this colour in the image are drawn transparent (CLR_NONE: none).
    Win::COLORREF GetTransparentColor() const { return m_crTransparent; }
    void SetTransparentColor(Win::COLORREF cr);
    bool IsUserButton() const { return m_bUserButton; }
    bool IsLocked() const { return m_bLocked; }
    // A click on the button during a bounded wait stops the work waited for, as Escape does
    // (Win/Gui/BoundedWait.h), instead of being held until the wait is over: a Run button that
    // reads "Cancel" while its work runs.
    bool StopsWaits() const { return m_bStopsWaits; }
    void SetStopsWaits(bool bStops);

    // The rectangle placed by hand (SetButtonRect); the bar's layout keeps its size.
    bool IsPlacedByUser() const { return m_bPlacedByUser; }
    const Win::RECT& GetUserRect() const { return m_rcUser; }

    IToolBarControlHandler* GetHandler() const { return m_pHandler; }
    // The handler is told at once that this button holds it.
    void SetHandler(IToolBarControlHandler* pHandler);

    CToolBar* GetToolBar() const { return m_pBar; }
    // Layer code: the button's widget in its bar; null when it is not shown in a bar.
    QWidget* GetButtonWidget() const { return m_pWidget; }
    // The size the button needs to show its picture and caption whole; (0, 0) while it is not
    // shown in a bar.
    Win::SIZE GetNeededSize() const;

protected:
    // A new, empty button of the same kind; CopyFrom then brings the state over.
    virtual std::unique_ptr<CToolBarButton> CreateEmpty() const;
    virtual void CopyFrom(const CToolBarButton& src);

    // The widget that stands for the button in the bar (layer code).
    virtual QWidget* CreateButtonWidget(CToolBar* pBar, QWidget* pParent);
    // Before the widget goes: controls destroy their windows (the control objects stay until
    // the button goes, as the window's destruction may still speak to them).
    virtual void DestroyButtonWidget() {}
    // Brings the widget up to date with text, image and style.
    virtual void UpdateButtonWidget();
    // The rectangle was placed by hand.
    virtual void OnMove();
    // A WM_COMMAND notification from the button's own control.
    virtual bool OnControlCommand(Win::UINT nCode, Win::CWnd* pControl) { return false; }
    // Reports to the handler, if any.
    void ReportMessage(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) const;
    void ReportNotify(Win::UINT nCode) const;

    // The image the button shows (transparent colour applied); null when it has none.
    QImage ButtonImage() const;
    // The tool tip of a caption: without its mnemonic marks, empty when the bar shows none.
    QString ToolTipFor(const std::wstring& sText) const;

    // Shows the button on its bar or takes it off: off while hidden by its style or placed off
    // the bar by hand (a rectangle left of and above the bar, as (-1, -1, -1, -1)).
    void ShowOnBar();

private:
    friend class CToolBar;

    bool IsOnBar() const;
    // Sets a field that shows, and brings the widget up to date.
    template <class T, class U> void Change(T& field, const U& value)
    {
        field = value;
        if (m_pWidget)
            UpdateButtonWidget();
    }

    Win::UINT m_nID = 0;
    int m_nImage = -1;
    std::wstring m_sText;
    std::wstring m_sShownText;
    Win::UINT m_nStyle = TBBS_BUTTON;
    bool m_bText = false;
    Win::COLORREF m_crTransparent = Win::CLR_NONE;
    bool m_bUserButton = false;
    bool m_bLocked = false;
    bool m_bStopsWaits = false;
    bool m_bPlacedByUser = false;
    Win::RECT m_rcUser;
    mutable IToolBarControlHandler* m_pHandler = nullptr;

    CToolBar* m_pBar = nullptr;
    QAction* m_pAction = nullptr;
    QWidget* m_pWidget = nullptr;
    // The empty space before a button placed at a left edge, while it needs one.
    QAction* m_pGapAction = nullptr;
    QWidget* m_pGap = nullptr;
};

// A toolbar resource: button and image sizes, the command identifiers of the buttons (0 for a
// separator) and the image strip, one image per non-separator button, left to right.
struct SToolBarResource
{
    int cxButton = 23;
    int cyButton = 22;
    int cxImage = 16;
    int cyImage = 15;
    std::vector<Win::UINT> aIDs;
    Win::CBitmap bmImages;
    Win::COLORREF crMask = 0x00C0C0C0; // RGB(192, 192, 192)
};
// Programs register their toolbar resources under a module name and a number, as the
// numbered bitmaps are registered (Win/Gui/Image.h).
void RegisterToolBarResource(Win::UINT nID, SToolBarResource res, std::wstring_view sModule = L"Quillmere");
// sModule's first when given, then any module; null when there is none.
const SToolBarResource* FindToolBarResource(Win::UINT nID, std::wstring_view sModule = {});

class CToolBar : public Win::CWnd
{
public:
    CToolBar();
    ~CToolBar() override;

    // Creates the bar in pParent. In a frame window it docks at the frame's side that dwStyle
    // aligns it to (the top by default). Borders are kept round the buttons.
    virtual bool CreateEx(Win::CWnd* pParent, Win::DWORD dwCtrlStyle = TBSTYLE_FLAT,
                          Win::DWORD dwStyle = Win::WS_CHILD | Win::WS_VISIBLE | CBRS_TOP,
                          Win::RECT rcBorders = Win::RECT{1, 1, 1, 1}, Win::UINT nID = AFX_IDW_TOOLBAR);
    Win::DWORD GetBarStyle() const { return m_dwBarStyle; }
    // A toolbar inside a docking bar shares the bar's width with the tree or list below it: its
    // buttons take the room of their pictures and a small border, its separators a narrow line,
    // with no room between items (the kit's style draws it so). Set before buttons are added.
    void SetCompact(bool bCompact);
    bool IsCompact() const;
    // The sides of a frame the bar may dock at (CBRS_ALIGN_*); 0 keeps it where it is.
    void EnableDocking(Win::DWORD dwDockStyle);
    // Docks the bar in its frame again (at the side its style names) when it floats.
    void DockInFrame();

    // Replaces the buttons with those of a toolbar resource. The images go into the shared
    // list (the command identifiers get them as standard images), or with bLocked into the
    // bar's own list. nHotBitmap: images for the hot state (kept for the look; may be 0).
    bool LoadToolBar(Win::UINT nResourceID, Win::UINT nHotBitmap = 0, bool bLocked = false,
                     std::wstring_view sModule = {});
    // The bar's own images (locked bars).
    const Win::CImageList& GetLockedImages() const { return m_lockedImages; }

    int GetCount() const { return int(m_aButtons.size()); }
    CToolBarButton* GetButton(int nIndex) const;
    // Inserts a copy of the button before nPos (-1 or past the end: at the end). The index of
    // the new button, -1 when it could not be inserted (no window).
    int InsertButton(const CToolBarButton& button, int nPos = -1);
    int InsertSeparator(int nPos = -1);
    bool RemoveButton(int nIndex);
    void RemoveAllButtons();
    int CommandToIndex(Win::UINT nID) const; // -1 when none
    // The button whose control reports to the handler; -1 when none.
    int HandlerToIndex(const IToolBarControlHandler* pHandler) const;
    // Gives the button the icon as its image (in the bar's own list for a locked button, in the
    // shared list otherwise); false for an index out of range or an icon that cannot be added.
    bool SetButtonIcon(int nIndex, Win::HICON hIcon);
    void SetButtonStyle(int nIndex, Win::UINT nStyle);
    Win::UINT GetButtonStyle(int nIndex) const;
    // The button's rectangle in the bar; empty for an index out of range.
    Win::RECT GetItemRect(int nIndex) const;
    // Places a button by hand: the layout keeps its size from now on, and a button whose left
    // edge lies further right than the buttons before it reach starts there (the bar leaves
    // the space between empty). (-1, -1, -1, -1) hides it until it is placed again.
    bool SetButtonRect(int nIndex, const Win::RECT& rect);

    // Lays the bar and its buttons out again now.
    void AdjustLayout();
    // The bar's natural height when it lies horizontally (its width does not change it:
    // buttons that do not fit go to the bar's overflow list).
    int CalcFixedHeight() const;
    // Repaints at once.
    void RedrawNow();

    // Where the buttons' commands go (WM_COMMAND, WM_UPDATECOMMANDUI); the top-level window
    // by default.
    void SetCommandTarget(Win::CWnd* pTarget) { m_pTarget = pTarget; }
    Win::CWnd* GetCommandTarget() const;
    // Sends a command to the target as a click of its button does.
    void SendCommand(Win::UINT nID);
    // Asks the target for the state of every command button and shows it (done at idle time):
    // enabled, checked and the name it shows. Each CCmdUI starts with m_nCheck set to the check
    // the button shows.
    void UpdateButtons();

    // Layer code.
    QToolBar* GetToolBarWidget() const;

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    void OnDestroy() override;
    // The buttons placed by hand at a left edge keep it at the new width.
    void OnSize(Win::UINT nType, int cx, int cy) override;

private:
    friend class CToolBarButton;
    void ShowButton(CToolBarButton* pButton, int nPos);
    void HideButton(CToolBarButton* pButton);
    // The first action of the button on the bar: its gap, when it has one.
    static QAction* FrontAction(const CToolBarButton* pButton);
    // Sizes the gaps before the buttons placed at a left edge, from where the layout put them.
    void PlaceAtLeftEdges();
    void ApplyDockStyle(Win::DWORD dwStyle);

    std::vector<std::unique_ptr<CToolBarButton>> m_aButtons;
    Win::CImageList m_lockedImages;
    Win::DWORD m_dwBarStyle = 0;
    Win::DWORD m_dwCtrlStyle = 0;
    Win::CWnd* m_pTarget = nullptr;
    int m_nIdleHandler = -1;
};

} // namespace Kit
