#include "Kit/VirtualListCtrl.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/ImageListIcons.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/ReportGridLines.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace Kit
{

// The rows as the view sees them: every answer comes from the list's subclass when asked.
class CVirtualListCtrl::CRowModel final : public QAbstractTableModel
{
public:
    CRowModel(CVirtualListCtrl* pList, QObject* pParent) : QAbstractTableModel(pParent), m_pList(pList) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_nRows; }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_aCaptions.size());
    }
    QVariant data(const QModelIndex& index, int nRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override
    {
        if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole || nSection < 0 ||
            nSection >= int(m_aCaptions.size()))
            return {};
        return m_aCaptions[std::size_t(nSection)];
    }

    void InsertColumn(int nColumn, const QString& sCaption)
    {
        beginInsertColumns(QModelIndex(), nColumn, nColumn);
        m_aCaptions.insert(m_aCaptions.begin() + nColumn, sCaption);
        endInsertColumns();
    }
    // A new count is a new set of rows: one reset, which costs the same for fifty thousand rows
    // as for ten, where removing and inserting rows costs per row. The header keeps its
    // column widths (SetRows is no column change).
    void SetRows(int nRows)
    {
        if (nRows == m_nRows)
            return;
        beginResetModel();
        m_nRows = nRows;
        endResetModel();
    }
    int Rows() const { return m_nRows; }
    QString Caption(int nColumn) const
    {
        return nColumn >= 0 && nColumn < int(m_aCaptions.size()) ? m_aCaptions[std::size_t(nColumn)] : QString();
    }

private:
    CVirtualListCtrl* m_pList;
    std::vector<QString> m_aCaptions;
    int m_nRows = 0;
};

struct CVirtualListCtrl::SPrivate
{
    CRowView* pView = nullptr;
    CRowModel* pModel = nullptr;
    Win::CImageListIcons icons;
    Win::DWORD dwListStyle = 0;
    Win::DWORD dwExStyle = 0;
};

// The view: draws owner-drawn rows through the list's DrawItem and the grid lines.
class CVirtualListCtrl::CRowView final : public QTreeView
{
public:
    CRowView(CVirtualListCtrl* pList, QWidget* pParent) : QTreeView(pParent), m_pList(pList) {}

protected:
    void drawRow(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Win::DWORD dwStyle = m_pList->m_p->dwListStyle;
        if (dwStyle & LVS_OWNERDRAWFIXED)
        {
            Win::CDC dc;
            dc.Attach(pPainter);
            const int nLeft = -header()->offset();
            Win::DRAWITEMSTRUCT item{Win::UINT(index.row()),
                                     selectionModel() && selectionModel()->isRowSelected(index.row(), QModelIndex())
                                         ? Win::ODS_SELECTED
                                         : 0u,
                                     &dc,
                                     Win::RECT{nLeft, option.rect.top(), std::max(nLeft + header()->length(),
                                                                                  option.rect.right() + 1),
                                               option.rect.bottom() + 1},
                                     0};
            m_pList->DrawItem(&item);
            dc.Detach();
        }
        else
            QTreeView::drawRow(pPainter, option, index);
        if (m_pList->m_p->dwExStyle & LVS_EX_GRIDLINES)
            Win::DrawReportGridLines(pPainter, header(), option.rect, palette());
    }

private:
    CVirtualListCtrl* m_pList;
};

QVariant CVirtualListCtrl::CRowModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() >= m_nRows)
        return {};
    switch (nRole)
    {
    case Qt::DisplayRole:
        return Win::ToQString(m_pList->GetRowText(index.row(), index.column()));
    case Qt::DecorationRole:
        if (index.column() == 0)
        {
            const QIcon icon = m_pList->m_p->icons.Icon(m_pList->GetRowImage(index.row()));
            if (!icon.isNull())
                return icon;
        }
        return {};
    case Qt::ToolTipRole:
        if (m_pList->m_p->dwExStyle & LVS_EX_INFOTIP)
        {
            const std::wstring sTip = m_pList->GetRowTip(index.row());
            if (!sTip.empty())
                return Win::ToQString(sTip);
        }
        return {};
    default:
        return {};
    }
}

namespace
{

// A double-click on the rows' area, wherever it lands, is told to the list's parent.
class CDoubleClickFilter final : public QObject
{
public:
    CDoubleClickFilter(Win::CWnd* pList, QObject* pParent) : QObject(pParent), m_pList(pList) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            if (Win::CWnd* pParent = m_pList->GetParent())
            {
                NMHDR hdr{m_pList->GetSafeHwnd(), m_pList->GetDlgCtrlID(), NM_DBLCLK};
                pParent->SendMessage(Win::WM_NOTIFY, m_pList->GetDlgCtrlID(), reinterpret_cast<Win::LPARAM>(&hdr));
            }
        return false;
    }

private:
    Win::CWnd* m_pList;
};

} // namespace

CVirtualListCtrl::CVirtualListCtrl() : m_p(std::make_unique<SPrivate>()) {}

CVirtualListCtrl::~CVirtualListCtrl()
{
    if (IsWindow())
        DestroyWindow();
}

bool CVirtualListCtrl::CreateList(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rc, Win::DWORD dwStyle)
{
    m_p->dwListStyle = dwStyle & 0xFFFF;
    if (!Create(pParent, nID, rc, dwStyle))
        return false;
    m_p->pView->setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                           : QAbstractItemView::ExtendedSelection);
    m_p->pView->setHeaderHidden((dwStyle & LVS_NOCOLUMNHEADER) != 0);
    return true;
}

QWidget* CVirtualListCtrl::CreateWidget(QWidget* pParent)
{
    auto* pView = new CRowView(this, pParent);
    auto* pModel = new CRowModel(this, pView);
    pView->setModel(pModel);
    pView->setRootIsDecorated(false);
    pView->setItemsExpandable(false);
    pView->setUniformRowHeights(true);
    pView->setIconSize(QSize(16, 16));
    pView->setSelectionBehavior(QAbstractItemView::SelectRows);
    pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pView->setAllColumnsShowFocus(true);
    pView->header()->setStretchLastSection(false);
    pView->header()->setSectionsMovable(false);
    pView->viewport()->installEventFilter(new CDoubleClickFilter(this, pView));
    QObject::connect(pView, &QObject::destroyed, pView,
                     [p = m_p.get()]
                     {
                         p->pView = nullptr;
                         p->pModel = nullptr;
                     });
    m_p->pView = pView;
    m_p->pModel = pModel;
    return pView;
}

void CVirtualListCtrl::ModifyListStyle(Win::DWORD dwRemove, Win::DWORD dwAdd)
{
    m_p->dwListStyle = (m_p->dwListStyle & ~dwRemove) | dwAdd;
    if (m_p->pView)
        m_p->pView->viewport()->update();
}

Win::DWORD CVirtualListCtrl::GetListStyle() const
{
    return m_p->dwListStyle;
}

void CVirtualListCtrl::SetExtendedStyle(Win::DWORD dwExStyle)
{
    m_p->dwExStyle = dwExStyle;
    if (m_p->pView)
        m_p->pView->viewport()->update();
}

Win::DWORD CVirtualListCtrl::GetExtendedStyle() const
{
    return m_p->dwExStyle;
}

int CVirtualListCtrl::InsertColumn(int nColumn, const std::wstring& sCaption, int nWidth)
{
    if (!m_p->pModel)
        return -1;
    nColumn = std::clamp(nColumn, 0, GetColumnCount());
    m_p->pModel->InsertColumn(nColumn, Win::ToQString(sCaption));
    if (nWidth > 0)
        m_p->pView->setColumnWidth(nColumn, nWidth);
    return nColumn;
}

int CVirtualListCtrl::GetColumnCount() const
{
    return m_p->pModel ? m_p->pModel->columnCount(QModelIndex()) : 0;
}

std::wstring CVirtualListCtrl::GetColumnCaption(int nColumn) const
{
    return m_p->pModel ? Win::FromQString(m_p->pModel->Caption(nColumn)) : std::wstring();
}

int CVirtualListCtrl::GetColumnWidth(int nColumn) const
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return 0;
    return m_p->pView->columnWidth(nColumn);
}

bool CVirtualListCtrl::SetColumnWidth(int nColumn, int nWidth)
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return false;
    m_p->pView->setColumnWidth(nColumn, std::max(nWidth, 0));
    return true;
}

void CVirtualListCtrl::SetItemCountEx(int nCount, Win::DWORD dwFlags)
{
    if (!m_p->pModel)
        return;
    m_p->pModel->SetRows(std::max(nCount, 0));
    // The rows in view may now stand for other items: their texts are asked for again.
    m_p->pView->viewport()->update();
    if (!(dwFlags & LVSICF_NOINVALIDATEALL))
        m_p->pView->scrollToTop();
}

int CVirtualListCtrl::GetItemCount() const
{
    return m_p->pModel ? m_p->pModel->Rows() : 0;
}

std::wstring CVirtualListCtrl::GetItemText(int nItem, int nColumn) const
{
    if (nItem < 0 || nItem >= GetItemCount() || nColumn < 0 || nColumn >= GetColumnCount())
        return {};
    return GetRowText(nItem, nColumn);
}

int CVirtualListCtrl::GetItemImage(int nItem) const
{
    return nItem >= 0 && nItem < GetItemCount() ? GetRowImage(nItem) : -1;
}

std::wstring CVirtualListCtrl::GetItemTip(int nItem) const
{
    if (!m_p->pModel || nItem < 0 || nItem >= GetItemCount())
        return {};
    return Win::FromQString(m_p->pModel->data(m_p->pModel->index(nItem, 0), Qt::ToolTipRole).toString());
}

void CVirtualListCtrl::SetImageList(Win::CImageList* pImages)
{
    m_p->icons.SetImageList(pImages);
    if (m_p->pView)
        m_p->pView->viewport()->update();
}

Win::CImageList* CVirtualListCtrl::GetImageList() const
{
    return m_p->icons.GetImageList();
}

int CVirtualListCtrl::GetSelectedItem() const
{
    if (!m_p->pView || !m_p->pView->selectionModel())
        return -1;
    const QModelIndexList rows = m_p->pView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    int nRow = rows.front().row();
    for (const QModelIndex& index : rows)
        nRow = std::min(nRow, index.row());
    return nRow;
}

bool CVirtualListCtrl::SelectItem(int nItem)
{
    if (!m_p->pView || !m_p->pView->selectionModel())
        return false;
    if (nItem < 0)
    {
        m_p->pView->selectionModel()->clearSelection();
        return true;
    }
    if (nItem >= GetItemCount())
        return false;
    const QModelIndex index = m_p->pModel->index(nItem, 0);
    m_p->pView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_p->pView->scrollTo(index);
    return true;
}

void CVirtualListCtrl::ScrollRowToTop(int nItem)
{
    if (!m_p->pView || nItem < 0 || nItem >= GetItemCount())
        return;
    m_p->pView->scrollTo(m_p->pModel->index(nItem, 0), QAbstractItemView::PositionAtTop);
}

int CVirtualListCtrl::GetTopIndex() const
{
    if (!m_p->pView || GetItemCount() == 0)
        return 0;
    const QModelIndex index = m_p->pView->indexAt(QPoint(1, 1));
    return index.isValid() ? index.row() : 0;
}

int CVirtualListCtrl::GetCountPerPage() const
{
    if (!m_p->pView)
        return 1;
    const int nRow = std::max(m_p->pView->sizeHintForRow(0), 1);
    return std::max(m_p->pView->viewport()->height() / nRow, 1);
}

Win::RECT CVirtualListCtrl::GetItemRect(int nItem) const
{
    if (!m_p->pView || nItem < 0 || nItem >= GetItemCount())
        return {};
    QRect rc = m_p->pView->visualRect(m_p->pModel->index(nItem, 0));
    if (rc.isEmpty())
        return {};
    // The client area is the view's; the rows lie in its viewport below the header.
    rc.translate(m_p->pView->viewport()->pos());
    rc.setLeft(m_p->pView->viewport()->x());
    rc.setRight(m_p->pView->viewport()->x() + m_p->pView->viewport()->width() - 1);
    return Win::ToRECT(rc);
}

int CVirtualListCtrl::HitTest(Win::POINT pt) const
{
    if (!m_p->pView)
        return -1;
    const QModelIndex index = m_p->pView->indexAt(Win::ToQPoint(pt) - m_p->pView->viewport()->pos());
    return index.isValid() ? index.row() : -1;
}

void CVirtualListCtrl::RedrawNow()
{
    if (m_p->pView)
        m_p->pView->viewport()->repaint();
}

void CVirtualListCtrl::DoubleClickAt(Win::POINT pt)
{
    if (!m_p->pView)
        return;
    QWidget* pViewport = m_p->pView->viewport();
    const QPoint at = Win::ToQPoint(pt) - pViewport->pos();
    const QPoint global = pViewport->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease})
    {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pViewport, &event);
    }
}

void CVirtualListCtrl::OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags)
{
    const int nCount = GetItemCount();
    const int nSelected = GetSelectedItem();
    int nTo = -1;
    switch (nChar)
    {
    case Win::VK_UP:
        nTo = nSelected < 0 ? 0 : std::max(nSelected - 1, 0);
        break;
    case Win::VK_DOWN:
        nTo = nSelected < 0 ? 0 : std::min(nSelected + 1, nCount - 1);
        break;
    case Win::VK_PRIOR:
        nTo = std::max((nSelected < 0 ? 0 : nSelected) - GetCountPerPage(), 0);
        break;
    case Win::VK_NEXT:
        nTo = std::min((nSelected < 0 ? 0 : nSelected) + GetCountPerPage(), nCount - 1);
        break;
    case Win::VK_HOME:
        nTo = 0;
        break;
    case Win::VK_END:
        nTo = nCount - 1;
        break;
    default:
        Win::CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    if (nCount > 0)
        SelectItem(nTo);
}

} // namespace Kit
