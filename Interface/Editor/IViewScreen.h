#pragma once
// The view screen of an edit view: the margins on the left of the host window
// and the text area that takes the rest of its width.

#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace Win
{
class CDC;
}

namespace QM::Editor
{

class IViewScreen;

// The text area of the view screen.
class ITextScreenArea
{
public:
    // Mouse events over the text area (client x, y, modifier bits 1 Shift,
    // 2 Ctrl, 4 Alt), for the mouse controller.
    boost::signals2::signal<void(int, int, int)> sigTextLButtonDown;
    boost::signals2::signal<void(int, int, int)> sigTextReserved1;
    boost::signals2::signal<void(int, int, int)> sigTextLButtonUp;
    // Client x, y and 0.
    boost::signals2::signal<void(int, int, int)> sigTextContextMenu;
    boost::signals2::signal<void(int, int, int)> sigTextReserved2;
    boost::signals2::signal<void(int, int, int)> sigTextMouseMove;
    // The text area's rectangle changed (the wrap width may have).
    boost::signals2::signal<void()> sigTextRectChanged;
    int m_nValid = 10;

    // The text area's rectangle, client coordinates.
    virtual Win::RECT GetRect() = 0;

protected:
    virtual ~ITextScreenArea() = default;
};

// A vertical strip of the view screen: a margin (line numbers, changed
// lines, folding, breakpoints) or the text area.
class IViewScreenItem
{
public:
    int m_nValid = 10;

    virtual void Release() = 0;
    // 0 for the text area, which takes the rest.
    virtual int GetWidth() = 0;
    virtual void SetScreen(IViewScreen* pScreen) = 0;
    virtual void SetRect(const Win::RECT& rc) = 0;
    virtual void Draw(Win::CDC* pDC, const Win::RECT& rc) = 0;
    // Client x, y and modifier bits.
    virtual int OnLButtonDown(int x, int y, int nMods) = 0;
    // Screen x, y.
    virtual void OnContextMenu(int x, int y) = 0;
    virtual int OnLButtonUp(int x, int y, int nMods) = 0;
    virtual int OnMouseMove(int x, int y, int nMods) = 0;
    virtual std::wstring GetName() = 0;

protected:
    virtual ~IViewScreenItem() = default;
};

class IViewScreen
{
public:
    // nPos -1 appends; otherwise inserts before the margin of that index (or
    // appends when the list is shorter). Returns RecalcLayout's result.
    virtual int AddItem(IViewScreenItem* pItem, int nPos) = 0;
    virtual ITextScreenArea* GetTextScreen() = 0;
    // Lays the margins out left to right, then the text area; repaints.
    virtual int RecalcLayout() = 0;
    virtual void OnDraw(Win::CDC* pDC) = 0;
    virtual void UpdateTextRect() = 0;
    virtual Win::RECT GetClientRect() = 0;
    virtual void OnLButtonDblClk(int x, int y, int nMods) = 0;
    // Screen x, y.
    virtual void OnContextMenu(int x, int y) = 0;
    // What the text area receives when no margin lies under x.
    virtual void OnTextLButtonDown(int x, int y, int nMods) = 0;
    virtual void OnTextLButtonDblClk(int x, int y, int nMods) = 0;
    virtual void OnTextLButtonUp(int x, int y, int nMods) = 0;
    virtual void OnTextMouseMove(int x, int y, int nMods) = 0;
    // The client rectangle less the margins.
    virtual Win::RECT GetTextAreaRect() = 0;
    virtual void Release() = 0;

protected:
    virtual ~IViewScreen() = default;
};

} // namespace QM::Editor
