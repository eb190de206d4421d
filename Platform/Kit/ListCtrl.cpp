#include "Kit/ListCtrl.h"

#include "Win/Gui/Image.h"
#include "Win/Gui/ImageListIcons.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/ReportGridLines.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>

namespace Kit
{

namespace
{

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// Sorting belongs to the list's Sort: the widget itself never reorders rows.
class CReportWidget : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

    Win::DWORD m_dwExStyle = 0;

protected:
    void drawRow(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QTreeWidget::drawRow(pPainter, option, index);
        if (m_dwExStyle & LVS_EX_GRIDLINES)
            Win::DrawReportGridLines(pPainter, header(), option.rect, palette());
    }
};

} // namespace

struct CListCtrl::SPrivate
{
    CReportWidget* pTree = nullptr;
    Win::CImageListIcons icons;
    int nColumns = 0; // a fresh tree widget has one column with no caption: ours start at 0
    int nSortColumn = -1;
    bool bAscending = true;
    Win::DWORD dwExStyle = 0;

    QIcon Icon(int nImage) { return icons.Icon(nImage); }

    QTreeWidgetItem* Item(int nItem) const
    {
        return pTree && nItem >= 0 && nItem < pTree->topLevelItemCount() ? pTree->topLevelItem(nItem) : nullptr;
    }
};

CListCtrl::CListCtrl() : m_p(std::make_unique<SPrivate>()) {}

CListCtrl::~CListCtrl()
{
    if (IsWindow())
        DestroyWindow();
}

// Presses on the rows' area go to the list's owner first, which may swallow them.
class CListCtrl::CPressFilter : public QObject
{
public:
    CPressFilter(CListCtrl* pList, QObject* pParent) : QObject(pParent), m_pList(pList) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* pMouse = static_cast<QMouseEvent*>(e);
        if (pMouse->button() != Qt::LeftButton && pMouse->button() != Qt::RightButton)
            return false;
        const QPoint at = pMouse->position().toPoint();
        const Win::POINT pt{at.x(), at.y()};
        if (!m_pList->OnItemAreaPress(pt, pMouse->button() == Qt::RightButton))
            return true;
        if (e->type() == QEvent::MouseButtonDblClick && pMouse->button() == Qt::LeftButton)
            m_pList->OnItemAreaDoubleClick(pt);
        return false;
    }

private:
    CListCtrl* m_pList;
};

bool CListCtrl::CreateList(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rc, Win::DWORD dwStyle)
{
    if (!Create(pParent, nID, rc, dwStyle))
        return false;
    if (dwStyle & LVS_SMALLICON)
    {
        m_p->pTree->setHeaderHidden(true);
        m_p->pTree->setColumnCount(1);
        m_p->pTree->setIconSize(QSize(16, 16));
    }
    m_p->pTree->setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                           : QAbstractItemView::ExtendedSelection);
    return true;
}

void CListCtrl::SetImageList(Win::CImageList* pImages)
{
    m_p->icons.SetImageList(pImages);
}

int CListCtrl::GetSelectedItem() const
{
    if (!m_p->pTree)
        return -1;
    const QList<QTreeWidgetItem*> selected = m_p->pTree->selectedItems();
    return selected.isEmpty() ? -1 : m_p->pTree->indexOfTopLevelItem(selected.front());
}

bool CListCtrl::SelectItem(int nItem)
{
    if (!m_p->pTree)
        return false;
    if (nItem < 0)
    {
        m_p->pTree->clearSelection();
        return true;
    }
    QTreeWidgetItem* pItem = m_p->Item(nItem);
    if (!pItem)
        return false;
    m_p->pTree->setCurrentItem(pItem);
    pItem->setSelected(true);
    return true;
}

std::vector<int> CListCtrl::GetSelectedItems() const
{
    std::vector<int> aItems;
    if (!m_p->pTree)
        return aItems;
    for (QTreeWidgetItem* pItem : m_p->pTree->selectedItems())
        aItems.push_back(m_p->pTree->indexOfTopLevelItem(pItem));
    std::sort(aItems.begin(), aItems.end());
    return aItems;
}

bool CListCtrl::SetItemSelected(int nItem, bool bSelected)
{
    QTreeWidgetItem* pItem = m_p->Item(nItem);
    if (!pItem)
        return false;
    pItem->setSelected(bSelected);
    return true;
}

int CListCtrl::HitTest(Win::POINT pt) const
{
    if (!m_p->pTree)
        return -1;
    QTreeWidgetItem* pItem = m_p->pTree->itemAt(QPoint(pt.x, pt.y));
    return pItem ? m_p->pTree->indexOfTopLevelItem(pItem) : -1;
}

void CListCtrl::PressAt(Win::POINT pt, bool bRight)
{
    if (!m_p->pTree)
        return;
    const QPoint at(pt.x, pt.y);
    const Qt::MouseButton button = bRight ? Qt::RightButton : Qt::LeftButton;
    QWidget* pViewport = m_p->pTree->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, pViewport->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, pViewport->mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &release);
}

void CListCtrl::DoubleClickAt(Win::POINT pt)
{
    if (!m_p->pTree)
        return;
    PressAt(pt);
    const QPoint at(pt.x, pt.y);
    QWidget* pViewport = m_p->pTree->viewport();
    QMouseEvent click(QEvent::MouseButtonDblClick, at, pViewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &click);
    QMouseEvent release(QEvent::MouseButtonRelease, at, pViewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &release);
}

QWidget* CListCtrl::CreateWidget(QWidget* pParent)
{
    auto* pTree = new CReportWidget(pParent);
    pTree->m_dwExStyle = m_p->dwExStyle;
    pTree->setRootIsDecorated(false);
    pTree->setColumnCount(0);
    pTree->setUniformRowHeights(true);
    pTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pTree->header()->setSectionsClickable(true);
    // A column may be made 0 pixels wide, as a list view's may.
    pTree->header()->setMinimumSectionSize(0);
    pTree->header()->setSortIndicatorShown(false);
    QObject::connect(pTree->header(), &QHeaderView::sectionClicked, pTree,
                     [this](int nColumn) { ClickHeader(nColumn); });
    QObject::connect(pTree, &QObject::destroyed, pTree, [p = m_p.get()] { p->pTree = nullptr; });
    QObject::connect(pTree, &QTreeWidget::itemSelectionChanged, pTree, [this] { OnSelectionChanged(); });
    pTree->viewport()->installEventFilter(new CPressFilter(this, pTree));
    m_p->pTree = pTree;
    return pTree;
}

int CListCtrl::InsertColumn(int nColumn, const std::wstring& sCaption, int nWidth)
{
    if (!m_p->pTree)
        return -1;
    const int nCount = GetColumnCount();
    nColumn = std::clamp(nColumn, 0, nCount);
    QTreeWidgetItem* pHeader = m_p->pTree->headerItem();
    m_p->pTree->setColumnCount(nCount + 1);
    ++m_p->nColumns;
    // Shift the captions and texts right of the new column.
    for (int c = nCount; c > nColumn; --c)
    {
        pHeader->setText(c, pHeader->text(c - 1));
        for (int i = 0; i < m_p->pTree->topLevelItemCount(); ++i)
            m_p->pTree->topLevelItem(i)->setText(c, m_p->pTree->topLevelItem(i)->text(c - 1));
    }
    pHeader->setText(nColumn, Win::ToQString(sCaption));
    for (int i = 0; i < m_p->pTree->topLevelItemCount(); ++i)
        m_p->pTree->topLevelItem(i)->setText(nColumn, QString());
    m_p->pTree->setColumnWidth(nColumn, nWidth);
    return nColumn;
}

int CListCtrl::GetColumnCount() const
{
    return m_p->pTree ? m_p->nColumns : 0;
}

std::wstring CListCtrl::GetColumnCaption(int nColumn) const
{
    return m_p->pTree ? Win::FromQString(m_p->pTree->headerItem()->text(nColumn)) : std::wstring();
}

int CListCtrl::GetColumnWidth(int nColumn) const
{
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_p->pTree->columnWidth(nColumn) : 0;
}

bool CListCtrl::SetColumnWidth(int nColumn, int nWidth)
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return false;
    // A width given to the last column is kept, as a list view keeps it, instead of the
    // column filling the rest of the list.
    if (nColumn == GetColumnCount() - 1)
        m_p->pTree->header()->setStretchLastSection(false);
    m_p->pTree->setColumnWidth(nColumn, std::max(nWidth, 0));
    return true;
}

void CListCtrl::SetExtendedStyle(Win::DWORD dwExStyle)
{
    m_p->dwExStyle = dwExStyle;
    if (m_p->pTree)
    {
        m_p->pTree->m_dwExStyle = dwExStyle;
        m_p->pTree->viewport()->update();
    }
}

Win::DWORD CListCtrl::GetExtendedStyle() const
{
    return m_p->dwExStyle;
}

int CListCtrl::InsertItem(int nItem, const std::wstring& sText, int nImage)
{
    if (!m_p->pTree)
        return -1;
    const int nCount = m_p->pTree->topLevelItemCount();
    if (nItem < 0 || nItem > nCount)
        nItem = nCount;
    auto* pItem = new QTreeWidgetItem(QStringList{Win::ToQString(sText)});
    pItem->setData(0, kImageRole, nImage);
    pItem->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    pItem->setIcon(0, m_p->Icon(nImage));
    m_p->pTree->insertTopLevelItem(nItem, pItem);
    return nItem;
}

bool CListCtrl::SetItemText(int nItem, int nColumn, const std::wstring& sText)
{
    QTreeWidgetItem* pItem = m_p->Item(nItem);
    if (!pItem || nColumn < 0 || nColumn >= std::max(GetColumnCount(), 1))
        return false;
    pItem->setText(nColumn, Win::ToQString(sText));
    return true;
}

std::wstring CListCtrl::GetItemText(int nItem, int nColumn) const
{
    QTreeWidgetItem* pItem = m_p->Item(nItem);
    return pItem ? Win::FromQString(pItem->text(nColumn)) : std::wstring();
}

bool CListCtrl::SetItemData(int nItem, Win::UINT_PTR nData)
{
    QTreeWidgetItem* pItem = m_p->Item(nItem);
    if (!pItem)
        return false;
    pItem->setData(0, kDataRole, QVariant::fromValue<qulonglong>(nData));
    return true;
}

Win::UINT_PTR CListCtrl::GetItemData(int nItem) const
{
    QTreeWidgetItem* pItem = m_p->Item(nItem);
    return pItem ? Win::UINT_PTR(pItem->data(0, kDataRole).toULongLong()) : 0;
}

int CListCtrl::GetItemImage(int nItem) const
{
    QTreeWidgetItem* pItem = m_p->Item(nItem);
    return pItem ? pItem->data(0, kImageRole).toInt() : -1;
}

bool CListCtrl::DeleteItem(int nItem)
{
    QTreeWidgetItem* pItem = m_p->Item(nItem);
    delete pItem;
    return pItem != nullptr;
}

void CListCtrl::DeleteAllItems()
{
    if (m_p->pTree)
        m_p->pTree->clear();
}

int CListCtrl::GetItemCount() const
{
    return m_p->pTree ? m_p->pTree->topLevelItemCount() : 0;
}

bool CListCtrl::EnsureVisible(int nItem)
{
    QTreeWidgetItem* pItem = m_p->Item(nItem);
    if (!pItem)
        return false;
    m_p->pTree->scrollToItem(pItem);
    return true;
}

void CListCtrl::SortItems(const std::function<bool(Win::UINT_PTR, Win::UINT_PTR)>& fnLess, int nFirstUnsorted)
{
    if (!m_p->pTree || m_p->pTree->topLevelItemCount() < 2)
        return;
    QTreeWidget* pTree = m_p->pTree;
    QTreeWidgetItem* pCurrent = pTree->currentItem();
    const QList<QTreeWidgetItem*> selected = pTree->selectedItems();
    // The rows leave the view and come back: to the list's owner the selection never changed.
    const QSignalBlocker blocker(pTree);
    struct SRow
    {
        Win::UINT_PTR nData;
        QTreeWidgetItem* pItem;
    };
    const auto less = [&](const SRow& a, const SRow& b) { return fnLess(a.nData, b.nData); };
    auto dataOf = [](QTreeWidgetItem* pItem) { return Win::UINT_PTR(pItem->data(0, kDataRole).toULongLong()); };
    const int nCount = pTree->topLevelItemCount();
    if (nFirstUnsorted > 0 && nFirstUnsorted < nCount)
    {
        // Only the new rows move: each goes after the ordered rows that are not after it.
        std::vector<SRow> aNew;
        for (int i = nCount - 1; i >= nFirstUnsorted; --i)
        {
            QTreeWidgetItem* pItem = pTree->takeTopLevelItem(i);
            aNew.push_back({dataOf(pItem), pItem});
        }
        std::reverse(aNew.begin(), aNew.end());
        std::stable_sort(aNew.begin(), aNew.end(), less);
        int nLow = 0;
        for (const SRow& row : aNew)
        {
            int nHigh = pTree->topLevelItemCount();
            while (nLow < nHigh)
            {
                const int nMid = nLow + (nHigh - nLow) / 2;
                if (fnLess(row.nData, dataOf(pTree->topLevelItem(nMid))))
                    nHigh = nMid;
                else
                    nLow = nMid + 1;
            }
            pTree->insertTopLevelItem(nLow, row.pItem);
            ++nLow;
        }
    }
    else if (nFirstUnsorted < nCount)
    {
        QList<QTreeWidgetItem*> items = pTree->invisibleRootItem()->takeChildren();
        std::vector<SRow> aRows;
        aRows.reserve(std::size_t(items.size()));
        for (QTreeWidgetItem* pItem : items)
            aRows.push_back({dataOf(pItem), pItem});
        std::stable_sort(aRows.begin(), aRows.end(), less);
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i] = aRows[std::size_t(i)].pItem;
        pTree->addTopLevelItems(items);
    }
    if (pCurrent)
        pTree->setCurrentItem(pCurrent, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* pItem : selected)
        pItem->setSelected(true);
}

void CListCtrl::SetSortColumn(int nColumn, bool bAscending, bool)
{
    m_p->nSortColumn = nColumn;
    m_p->bAscending = bAscending;
    if (!m_p->pTree)
        return;
    m_p->pTree->header()->setSortIndicatorShown(true);
    m_p->pTree->header()->setSortIndicator(nColumn, bAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CListCtrl::RemoveSortColumn()
{
    m_p->nSortColumn = -1;
    if (m_p->pTree)
        m_p->pTree->header()->setSortIndicatorShown(false);
}

int CListCtrl::GetSortColumn() const
{
    return m_p->nSortColumn;
}

bool CListCtrl::IsSortAscending() const
{
    return m_p->bAscending;
}

void CListCtrl::ClickHeader(int nColumn)
{
    const bool bAscending = m_p->nSortColumn == nColumn ? !m_p->bAscending : true;
    Sort(nColumn, bAscending, false);
}

void CListCtrl::Sort(int nColumn, bool bAscending, bool bAdd)
{
    SetSortColumn(nColumn, bAscending, bAdd);
    if (m_p->pTree)
        m_p->pTree->sortItems(nColumn, bAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

} // namespace Kit
