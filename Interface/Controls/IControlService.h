#pragma once
// The host lends its own small controls to every component through one service object
// (IApplication::GetControlService): each Create... makes a new object that the caller owns and
// destroys with its Release. User-interface thread only.

#include "Interface/SDK/IPathNavigator.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
class CDC;
class CWnd;
} // namespace Win

namespace Controls
{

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

// A small bordered panel. A left-button press in it (or in a paint box inside it) fires
// sigAction. A panel made to take the focus closes itself (sigClosed, then its window goes)
// when it loses the focus.
class IPopupWindow : public IControl
{
public:
    boost::signals2::signal<void(IPopupWindow*)> sigClosed;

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
};

// The choice among the places found for a CSS class (Ctrl+click on a class name); Release
// frees it.
class IResolveDialog
{
public:
    virtual void AddTarget(const std::wstring& sPath, const std::wstring& sSecond, int bShell, int nLine,
                           int nColumn) = 0;
    // Shows the dialog modally; 1 when the user chose a target.
    virtual int DoModal() = 0;
    virtual QM::SDK::CFileLink GetTarget() = 0;
    virtual void Release() = 0;

protected:
    virtual ~IResolveDialog() = default;
};

class IControlService
{
public:
    virtual IPopupWindow* CreatePopupWindow() = 0;
    virtual IIconList* CreateIconList() = 0;
    virtual IPaintBox* CreatePaintBox() = 0;
    // Destroys the service.
    virtual void Release() = 0;
    // A new dialog, owned by the caller until it releases it; null while the host has none.
    virtual IResolveDialog* CreateCssResolveDialog() = 0;

protected:
    virtual ~IControlService() = default;
};

} // namespace Controls
