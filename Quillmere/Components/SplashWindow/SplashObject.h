#pragma once
// A clickable picture object of the splash window and the About box: a rectangle of the
// window's client area with a state that follows the mouse. The window hands its mouse
// messages on; the object redraws the window when its state changes.

#include "Win/Gui/Image.h"
#include "Win/Types.h"

namespace Win
{
class CDC;
class CWnd;
} // namespace Win

class CSplashObject
{
public:
    enum EState
    {
        kNormal = 0,
        kHot = 1,
        kPressed = 2,
        kDisabled = 3
    };

    explicit CSplashObject(Win::CWnd* pWnd);
    CSplashObject(const CSplashObject&) = delete;
    CSplashObject& operator=(const CSplashObject&) = delete;
    virtual ~CSplashObject();

    virtual void SetRect(const Win::RECT& rect) { m_rect = rect; }
    // The point (client co-ordinates) lies in the rectangle.
    virtual bool HitTest(int x, int y) const;
    virtual void OnLButtonDown(Win::UINT nFlags, Win::POINT point);
    // Runs OnClick when the release is still inside the rectangle.
    virtual void OnLButtonUp(Win::UINT nFlags, Win::POINT point);
    virtual void OnMouseMove(Win::UINT nFlags, Win::POINT point);
    // Whether the object set the cursor; it sets none by default.
    virtual bool OnSetCursor(Win::POINT point) { return false; }
    virtual void Draw(Win::CDC* pDC) {}
    // The object's action.
    virtual void OnClick() {}

    // The window the object lies on, which a change of its state repaints.
    void SetWindow(Win::CWnd* pWnd) { m_pWnd = pWnd; }
    int GetState() const { return m_nState; }
    // A disabled object ignores the mouse; enabling it makes it normal.
    void Enable(bool bEnable);
    const Win::RECT& GetRect() const { return m_rect; }

    int m_nValid;

protected:
    // Sets the state and redraws the window when it changed.
    void SetState(int nState);

    Win::CWnd* m_pWnd;
    Win::RECT m_rect{};
    int m_nState = kNormal;
};

// A picture button: the picture of its state, drawn in its rectangle. The pressed state shows
// the hot picture when it has no picture of its own, the disabled state the normal one.
class CSplashButton : public CSplashObject
{
public:
    using CSplashObject::CSplashObject;

    // Replaces each picture whose bitmap resource number is not 0 and keeps the others; a
    // number with no bitmap leaves that state without a picture.
    virtual void SetBitmaps(Win::UINT nNormal, Win::UINT nHot, Win::UINT nPressed);
    void Draw(Win::CDC* pDC) override;

private:
    Win::CBitmap m_normal;
    Win::CBitmap m_hot;
    Win::CBitmap m_pressed;
};
