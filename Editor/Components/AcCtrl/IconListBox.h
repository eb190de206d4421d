#pragma once
// The rows of the completion list: a child window of the list box that draws
// the visible items itself (icon, text, the selected row highlighted), one
// fixed-height row each, asking the items for their text only for the rows
// on screen, so that a list of many thousands costs nothing to show. It takes
// the list's keys (sent on by the list box while the edit view keeps the
// focus) and the mouse.

#include "Editor/Components/AcCtrl/ACFilter.h"
#include "Interface/Base/IBase.h"
#include "Win/Gui/Wnd.h"

namespace QM::Editor
{

class CACListBox;

class CIconListBox : public Win::CWnd
{
public:
    CIconListBox();
    ~CIconListBox() override;

    // A child filling nothing yet; CAccessViolation when the parent is gone.
    void CreateList(CACListBox* pParent);

    CACFilter& Items() { return m_items; }
    const CACFilter& Items() const { return m_items; }
    // After the visible items changed: the count, the scroll range, a redraw.
    void ItemsChanged();
    int GetRowHeight();
    // Scrolls the row into view and selects it; out of range selects nothing.
    void SelectItem(int nRow);
    int GetSelected() const { return m_nSelected; }
    int GetTopRow() const { return m_nTop; }
    // The row's rectangle in this window's client coordinates.
    Win::RECT GetRowRect(int nRow);
    void ScrollToTop();

    int m_nValid = QM::Base::kValidAlive;

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC*) override { return true; }
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;
    bool OnMouseWheel(Win::UINT nFlags, short zDelta, Win::POINT pt) override;
    void OnVScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;

private:
    int RowsPerPage();
    int RowAt(Win::POINT point);
    void SetTop(int nTop);
    void UpdateScrollBar();
    void DrawRow(Win::CDC& dc, int nRow, const Win::RECT& rcRow);

    CACListBox* m_pOwner = nullptr;
    CACFilter m_items;
    int m_nSelected = -1;
    int m_nTop = 0;
    int m_nRowHeight = 0;
};

} // namespace QM::Editor
