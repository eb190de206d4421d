#pragma once
// The host lends its own small controls to every component through one service object
// (IApplication::GetControlService): each Create... makes a new object that the caller owns and
// destroys with its Release. User-interface thread only.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IPathNavigator.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
struct HFONT__;
using HFONT = HFONT__*;
struct MSG;
class CDC;
class CWnd;
} // namespace Win
namespace QM::Editor
{
class IWnd;
}
namespace QM::SDK
{
class ICodeColapsingManager;
}

namespace Controls
{

class IImage;

// The icons cut from one numbered bitmap strip.
class IIconList
{
public:
    // Destroys the list and its icons.
    virtual void Release() = 0;
    // Forgets the icons made before, then cuts the numbered bitmap into cx by cy images (crMask
    // pixels transparent) and keeps one icon per image, in order. False when there is no such
    // bitmap.
    virtual bool Load(Win::UINT nBitmapId, int cx, int cy, Win::COLORREF crMask) = 0;
    // The icon of image nIndex; null outside the list. It stays the list's.
    virtual Win::HICON GetIcon(int nIndex) = 0;

protected:
    virtual ~IIconList() = default;
};

// The base of the controls that act: sigAction fires when the user acts on the control.
class IControl
{
public:
    boost::signals2::signal<void()> sigAction;
    virtual ~IControl() = default;
};

// A push button (control number 50): the system's look, or the flat look (white; framed in
// black and filled light blue while the mouse rests on it). A press fires sigAction.
class IButton : public IControl
{
public:
    // Destroys the button and its font.
    virtual void Release() = 0;
    virtual bool Create(Win::CWnd* pParent, const std::wstring& sCaption, const Win::RECT& rect,
                        Win::DWORD dwStyle, bool bSystemLook) = 0;
};

// A child window that draws nothing itself: each paint fires sigPaint with the paint context
// and the client rectangle; a left-button press goes on to the parent window.
class IPaintBox : public IControl
{
public:
    boost::signals2::signal<void(Win::CDC*, Win::RECT)> sigPaint;

    virtual void Release() = 0;
    // A visible child window of pParent at the rectangle.
    virtual bool Create(Win::CWnd* pParent, const Win::RECT& rect) = 0;
};

// A web link: the caption in blue, underlined; a press opens the target with the desktop's
// "open" verb.
class IStaticLink : public IControl
{
public:
    // Destroys the link and its font.
    virtual void Release() = 0;
    virtual bool Create(Win::CWnd* pParent, const Win::RECT& rect, const std::wstring& sTarget,
                        const std::wstring& sCaption) = 0;
};

// A small bordered panel. A left-button press in it (or in a paint box inside it) fires
// sigAction. A panel made to take the focus closes itself (sigClosed, then its window goes)
// when the focus leaves it and every pop-up that named it as parent.
class IPopupWindow : public IControl
{
public:
    boost::signals2::signal<void(IPopupWindow*)> sigClosed;
    // A key-down message that reached the window, before the window handles it.
    boost::signals2::signal<void(const Win::MSG&)> sigKeyDown;

    // Destroys the window, then the object.
    virtual void Release() = 0;
    // A visible child window of pParent at the rectangle, brought to the top; with bTakeFocus
    // it takes the keyboard focus.
    virtual bool Create(Win::CWnd* pParent, const Win::RECT& rect, bool bTakeFocus) = 0;
    virtual Win::CWnd* GetWnd() = 0;
    virtual void Hide() = 0;
    // Moves the window, keeping its size, so that its top-left corner is at (x, y + 13) in its
    // parent, and shows it without taking the focus.
    virtual void ShowAt(int x, int y) = 0;
    // A pop-up that took the focus closes when its parent closes (pop-ups close as a chain).
    virtual void SetParentPopup(IPopupWindow* pParent) = 0;
};

// A flat button with a small arrow that opens its pop-up window when the mouse rests on it.
class IPopupWndController : public IControl
{
public:
    boost::signals2::signal<void()> sigBeforePopup;
    boost::signals2::signal<void()> sigPopupShown;

    virtual void Release() = 0;
    // The button (control number 50) in pParent; the pop-up is not owned and is created, taking
    // the focus, in pPopupParent at rcPopup.
    virtual bool Create(Win::CWnd* pParent, const Win::RECT& rect, const std::wstring& sCaption,
                        IPopupWindow* pPopup, Win::CWnd* pPopupParent, const Win::RECT& rcPopup) = 0;
    virtual void HidePopup() = 0;
};

// One cell of an image grid, made by the component that fills the grid; the grid owns it
// once added. It carries the validity word.
class IImageGridItem
{
public:
    virtual void Draw(Win::CDC* pDC, const Win::RECT& rcCell) = 0;
    virtual void OnClick() = 0;
    virtual std::wstring GetText() = 0;
    // True when the text is shown as the cell's tool tip.
    virtual bool HasToolTip() = 0;

    IImageGridItem() { Win::MarkAlive(this); }
    IImageGridItem(const IImageGridItem&) = delete;
    IImageGridItem& operator=(const IImageGridItem&) = delete;
    virtual ~IImageGridItem()
    {
        m_nValid = QM::Base::kValidDestroyed;
        Win::MarkDead(this);
    }

    int m_nValid = QM::Base::kValidAlive;
};

// A matrix of owner-drawn cells with hover highlighting, keyboard movement through an attached
// pop-up, click action and tool tips.
class IImageGrid : public IControl
{
public:
    virtual void Release() = 0;
    // The grid window (control number 0); no cell is hovered.
    virtual bool Create(Win::CWnd* pParent, const Win::RECT& rect, Win::DWORD dwStyle) = 0;
    virtual void SetDimensions(int nColumns, int nRows) = 0;
    virtual void SetCellSize(int cx, int cy) = 0;
    // QM::Base::CAccessViolation when the item is not alive; a negative position appends.
    virtual void AddItem(IImageGridItem* pItem, int nPosition) = 0;
    virtual void RemoveAll() = 0;
    // 1 frames the hovered cell; 2 fills every cell up to the hovered cell's row and column.
    virtual void SetSelectionMode(int nMode) = 0;
    virtual void SetFont(Win::HFONT hFont) = 0;
    virtual void AttachToPopup(IPopupWindow* pPopup) = 0;
};

// One place the user may choose: a path, a second text that travels with it, and three numbers,
// of which the second is the 0-based line. The dialog shows the path and the line.
struct SResolveItem
{
    std::wstring sPath;
    std::wstring sSecond;
    int nShell = 0;
    int nLine = 0;
    int nColumn = 0;
};

// The choice among several places (a CSS class found in several files by Ctrl+click); the
// caller fills it, runs it, reads the choice and releases it.
class IResolveDialog
{
public:
    virtual void Release() = 0;
    // Shows the dialog modally; 1 (OK) when the user chose a place.
    virtual int DoModal() = 0;
    // A copy of the chosen record; the first one when none was chosen.
    virtual SResolveItem GetSelectedItem() = 0;
    // Appends a copy of the record.
    virtual void AddItem(const SResolveItem& item) = 0;

protected:
    virtual ~IResolveDialog() = default;
};

// Lets the user pick a colour in the colour dialog, whose hexadecimal field ("#" and six
// digits) follows the red, green and blue fields both ways.
class IColorPickCtrl : public IControl
{
public:
    virtual void Release() = 0;
    // Opens the dialog showing crColor; on OK writes the colour chosen into it and answers
    // true, otherwise leaves it alone and answers false.
    virtual bool PickColor(Win::COLORREF& crColor) = 0;
};

class IControlService
{
public:
    virtual IImageGrid* CreateImageGrid() = 0;
    virtual IPopupWindow* CreatePopupWindow() = 0;
    virtual IPopupWndController* CreatePopupWndController() = 0;
    virtual IIconList* CreateIconList() = 0;
    virtual IButton* CreateButton() = 0;
    virtual IPaintBox* CreatePaintBox() = 0;
    virtual IImage* CreateImage() = 0;
    virtual IStaticLink* CreateStaticLink() = 0;
    // A new dialog whose parent is the main window, owned by the caller until it releases it;
    // null while the host has none.
    virtual IResolveDialog* CreateResolveDialog() = 0;
    // A window an edit view can be built on (the caller makes its window with
    // GetCWnd()->Create and ends the object with Release).
    virtual QM::Editor::IWnd* CreateWnd() = 0;
    // A new code-folding manager for such an edit view; ended with its Release.
    virtual QM::SDK::ICodeColapsingManager* CreateCodeColapsingManager() = 0;
    // A new colour-pick control; null while the host has none.
    virtual IColorPickCtrl* CreateColorPickCtrl() = 0;
    // Destroys the service.
    virtual void Release() = 0;

protected:
    virtual ~IControlService() = default;
};

} // namespace Controls
