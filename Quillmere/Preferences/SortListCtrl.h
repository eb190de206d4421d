#pragma once
// The sortable report list: a header click sorts the rows by that column, the
// direction of each column flipping at every click. Columns 2 and 3 hold
// numbers and sort as numbers; the others sort as texts.

#include "Interface/SDK/IListControl.h"
#include "Kit/ListCtrl.h"

#include <vector>

namespace QM::SDK
{

class CSortListCtrlImpl : public Kit::CListCtrl, public IListControl
{
public:
    // A visible child of pParent, report style, always showing its selection, identifier 1;
    // the owner sizes it.
    bool CreateIn(Win::CWnd* pParent);

    Kit::CListCtrl* GetListCtrl() override { return this; }
    void Resort(bool bKeep) override;

    // The header's click: bAscending is ignored, the column's own direction flips.
    void Sort(int nColumn, bool bAscending, bool bAdd) override;

    int GetLastColumn() const { return m_nLastColumn; }
    bool IsLastAscending() const { return m_nLastDirection == 1; }

protected:
    // Told to the parent as a list view does: WM_NOTIFY with NM_DBLCLK.
    void OnItemAreaDoubleClick(Win::POINT pt) override;

private:
    void SortRows();

    std::vector<int> m_aDirections; // 1 ascending, 0 descending
    int m_nLastColumn = -1;
    int m_nLastDirection = 1;
};

} // namespace QM::SDK
