#include "Win/Gui/TreeCtrl.h"

#include "Win/Gui/Image.h"
#include "Win/Gui/ImageListIcons.h"
#include "Win/Gui/QtConvert.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace Win
{

namespace
{

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;
// Between the state image and what the item shows after it.
constexpr int kStateGap = 2;

QTreeWidgetItem* Q(HTREEITEM h)
{
    return reinterpret_cast<QTreeWidgetItem*>(h);
}
HTREEITEM H(QTreeWidgetItem* p)
{
    return reinterpret_cast<HTREEITEM>(p);
}

} // namespace

struct CTreeCtrl::SPrivate
{
    CTreeCtrl* pOwner = nullptr;
    QTreeWidget* pTree = nullptr;
    CImageListIcons icons;
    CImageListIcons states;
    bool bProgramExpand = false;
    // The label edit under way: its item, the selection to start with, what was typed.
    QTreeWidgetItem* pEditItem = nullptr;
    int nSelStart = 0;
    int nSelEnd = 0;
    bool bCommitted = false;
    std::wstring sTyped;
    // The caret item the owner was told of last: a deletion that takes the caret away without
    // the view's notice is told too.
    QTreeWidgetItem* pToldCaret = nullptr;
    bool bToldCaretGone = false;

    void TellCaret(QTreeWidgetItem* pCurrent)
    {
        if (pCurrent == pToldCaret && !bToldCaretGone)
            return;
        pToldCaret = pCurrent;
        bToldCaretGone = false;
        pOwner->OnCaretItemChanged(H(pCurrent));
    }
    QPointer<QLineEdit> pEditor;

    // Where set, the state image of every item is asked of the owner when it is needed.
    std::function<int(HTREEITEM)> fnStateImage;

    QIcon Icon(int nImage) { return icons.Icon(nImage); }

    // The room a state image takes before the item's own content.
    QSize StateSize() const
    {
        CImageList* pList = states.GetImageList();
        const SIZE size = pList ? pList->GetImageSize() : SIZE{16, 16};
        return QSize(size.cx > 0 ? int(size.cx) : 16, size.cy > 0 ? int(size.cy) : 16);
    }
    // The state image of an item whose cell is rcCell; empty when it shows none.
    QRect StateRect(int nState, const QRect& rcCell)
    {
        if (nState <= 0 || !states.GetImageList())
            return QRect();
        const QSize size = StateSize();
        return QRect(QPoint(rcCell.left(), rcCell.top() + (rcCell.height() - size.height()) / 2), size);
    }

    void ForgetEdit(QTreeWidgetItem* pItem)
    {
        if (pEditItem == pItem)
            pEditItem = nullptr;
    }

    // Forgets every edit target inside the subtree about to go.
    void Forget(QTreeWidgetItem* pTop)
    {
        std::vector<QTreeWidgetItem*> aStack{pTop};
        while (!aStack.empty())
        {
            QTreeWidgetItem* p = aStack.back();
            aStack.pop_back();
            ForgetEdit(p);
            if (p == pToldCaret)
            {
                pToldCaret = nullptr;
                bToldCaretGone = true;
            }
            for (int i = 0; i < p->childCount(); ++i)
                aStack.push_back(p->child(i));
        }
    }
};

namespace
{

// An item of the control: its state image may come from the owner, and it remembers where it
// stood among its siblings last, so that walking a parent's children from one to the next costs
// each step a check instead of a search through all of them.
class CTreeItem : public QTreeWidgetItem
{
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    CTreeItem(const QString& sText, CTreeCtrl::SPrivate* p) : QTreeWidgetItem(QStringList{sText}, kType), m_p(p) {}

    QVariant data(int nColumn, int nRole) const override
    {
        if (nRole == kStateRole && m_p->fnStateImage)
            return m_p->fnStateImage(H(const_cast<CTreeItem*>(this)));
        return QTreeWidgetItem::data(nColumn, nRole);
    }

    int nIndexHint = -1;

private:
    CTreeCtrl::SPrivate* m_p;
};

// The item's place among the children of pParent (the tree's invisible root for a top-level
// item).
int IndexAmongSiblings(QTreeWidgetItem* pParent, QTreeWidgetItem* pItem)
{
    auto* pOurs = pItem->type() == CTreeItem::kType ? static_cast<CTreeItem*>(pItem) : nullptr;
    if (pOurs && pOurs->nIndexHint >= 0 && pOurs->nIndexHint < pParent->childCount() &&
        pParent->child(pOurs->nIndexHint) == pItem)
        return pOurs->nIndexHint;
    const int n = pParent->indexOfChild(pItem);
    if (pOurs)
        pOurs->nIndexHint = n;
    return n;
}

// The label editor: starts with the chosen selection and never writes the typed text into the
// item; the owner hears of it once the editor has closed.
class CLabelDelegate : public QStyledItemDelegate
{
public:
    CLabelDelegate(CTreeCtrl::SPrivate* p, QObject* pParent) : QStyledItemDelegate(pParent), m_p(p) {}

    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* pEdit = new QLineEdit(pParent);
        m_p->pEditor = pEdit;
        return pEdit;
    }
    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override
    {
        auto* pEdit = static_cast<QLineEdit*>(pEditor);
        pEdit->setText(index.data(Qt::DisplayRole).toString());
        if (m_p->nSelEnd > m_p->nSelStart)
            pEdit->setSelection(m_p->nSelStart, m_p->nSelEnd - m_p->nSelStart);
        else
            pEdit->selectAll();
    }
    void setModelData(QWidget* pEditor, QAbstractItemModel*, const QModelIndex&) const override
    {
        m_p->bCommitted = true;
        m_p->sTyped = FromQString(static_cast<QLineEdit*>(pEditor)->text());
    }

    // The state image first, then the item as the style draws it in the rest of the cell.
    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect rcState = m_p->StateRect(index.data(kStateRole).toInt(), option.rect);
        if (rcState.isEmpty())
        {
            QStyledItemDelegate::paint(pPainter, option, index);
            return;
        }
        m_p->states.Icon(index.data(kStateRole).toInt()).paint(pPainter, rcState);
        QStyleOptionViewItem rest(option);
        rest.rect.setLeft(rcState.right() + 1 + kStateGap);
        QStyledItemDelegate::paint(pPainter, rest, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(kStateRole).toInt() > 0 && m_p->states.GetImageList())
        {
            const QSize state = m_p->StateSize();
            size.setWidth(size.width() + state.width() + kStateGap);
            size.setHeight(std::max(size.height(), state.height()));
        }
        return size;
    }
    void updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        QStyleOptionViewItem rest(option);
        const QRect rcState = m_p->StateRect(index.data(kStateRole).toInt(), option.rect);
        if (!rcState.isEmpty())
            rest.rect.setLeft(rcState.right() + 1 + kStateGap);
        QStyledItemDelegate::updateEditorGeometry(pEditor, rest, index);
    }

private:
    CTreeCtrl::SPrivate* m_p;
};

// Mouse input on the rows reaches the window as its own messages, as it would on Windows; the
// control's own handling follows.
class CViewportFilter : public QObject
{
public:
    CViewportFilter(CTreeCtrl* pOwner, QTreeWidget* pTree) : QObject(pTree), m_pOwner(pOwner), m_pTree(pTree) {}

    bool eventFilter(QObject*, QEvent* e) override
    {
        UINT message = 0;
        switch (e->type())
        {
        case QEvent::MouseButtonPress:
            message = static_cast<QMouseEvent*>(e)->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
            break;
        case QEvent::MouseButtonDblClick:
            message = static_cast<QMouseEvent*>(e)->button() == Qt::RightButton ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
            break;
        default:
            return false;
        }
        const QPoint pt = m_pTree->viewport()->mapTo(m_pTree, static_cast<QMouseEvent*>(e)->position().toPoint());
        QPointer<QTreeWidget> guard(m_pTree);
        m_pOwner->SendMessage(message, message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(pt.x(), pt.y()));
        return !guard;
    }

private:
    CTreeCtrl* m_pOwner;
    QTreeWidget* m_pTree;
};

} // namespace

CTreeCtrl::CTreeCtrl() : m_p(std::make_unique<SPrivate>())
{
    m_p->pOwner = this;
}

CTreeCtrl::~CTreeCtrl()
{
    if (IsWindow())
        DestroyWindow();
}

bool CTreeCtrl::CreateTree(CWnd* pParent, UINT nID, const RECT& rc, DWORD dwStyle)
{
    const bool bMade = Create(pParent, nID, rc, dwStyle);
    if (bMade && m_p->pTree)
    {
        m_p->pTree->setRootIsDecorated((dwStyle & (TVS_LINESATROOT | TVS_HASBUTTONS)) != 0);
        m_p->pTree->setEditTriggers((dwStyle & TVS_EDITLABELS) ? QAbstractItemView::EditKeyPressed
                                                               : QAbstractItemView::NoEditTriggers);
    }
    return bMade;
}

QWidget* CTreeCtrl::CreateWidget(QWidget* pParent)
{
    auto* pTree = new QTreeWidget(pParent);
    pTree->setColumnCount(1);
    pTree->setHeaderHidden(true);
    pTree->setUniformRowHeights(true);
    pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    pTree->setExpandsOnDoubleClick(true);
    pTree->setItemDelegate(new CLabelDelegate(m_p.get(), pTree));
    pTree->viewport()->installEventFilter(new CViewportFilter(this, pTree));
    SPrivate* p = m_p.get();
    QObject::connect(pTree, &QTreeWidget::itemExpanded, pTree,
                     [this, p](QTreeWidgetItem* pItem) { OnItemExpanded(H(pItem), true, !p->bProgramExpand); });
    QObject::connect(pTree, &QTreeWidget::itemCollapsed, pTree,
                     [this, p](QTreeWidgetItem* pItem) { OnItemExpanded(H(pItem), false, !p->bProgramExpand); });
    QObject::connect(pTree, &QTreeWidget::currentItemChanged, pTree,
                     [this, p](QTreeWidgetItem* pCurrent, QTreeWidgetItem*) { p->TellCaret(pCurrent); });
    QObject::connect(pTree->itemDelegate(), &QAbstractItemDelegate::closeEditor, pTree,
                     [this, p](QWidget*, QAbstractItemDelegate::EndEditHint)
                     {
                         QTreeWidgetItem* pItem = p->pEditItem;
                         const bool bKept = p->bCommitted;
                         std::wstring sText = p->sTyped;
                         p->pEditItem = nullptr;
                         p->bCommitted = false;
                         if (!pItem)
                             return;
                         // The owner may change the tree in answer (a rename deletes the item):
                         // it hears of the end once the view has finished with the editor.
                         QPointer<QTreeWidget> guard(p->pTree);
                         QTimer::singleShot(0, p->pTree,
                                            [this, p, pItem, bKept, sText]
                                            {
                                                // The item may have gone meanwhile.
                                                bool bAlive = false;
                                                QTreeWidgetItemIterator it(p->pTree);
                                                for (; *it && !bAlive; ++it)
                                                    bAlive = *it == pItem;
                                                if (bAlive)
                                                    OnEndLabelEdit(H(pItem), bKept ? &sText : nullptr);
                                            });
                     });
    // The vertical scroll bar's actions reach the window as WM_VSCROLL, as a tree's own scroll
    // bar's do, before the tree scrolls.
    QObject::connect(pTree->verticalScrollBar(), &QAbstractSlider::actionTriggered, pTree,
                     [this, pTree](int nAction)
                     {
                         UINT nCode = SB_THUMBTRACK;
                         switch (nAction)
                         {
                         case QAbstractSlider::SliderSingleStepAdd: nCode = SB_LINEDOWN; break;
                         case QAbstractSlider::SliderSingleStepSub: nCode = SB_LINEUP; break;
                         case QAbstractSlider::SliderPageStepAdd: nCode = SB_PAGEDOWN; break;
                         case QAbstractSlider::SliderPageStepSub: nCode = SB_PAGEUP; break;
                         case QAbstractSlider::SliderToMinimum: nCode = SB_TOP; break;
                         case QAbstractSlider::SliderToMaximum: nCode = SB_BOTTOM; break;
                         default: break;
                         }
                         const int nPos = pTree->verticalScrollBar()->sliderPosition();
                         SendMessage(WM_VSCROLL, MAKEWPARAM(int(nCode), nPos), 0);
                     });
    QObject::connect(pTree, &QObject::destroyed, pTree, [p] { p->pTree = nullptr; });
    m_p->pTree = pTree;
    return pTree;
}

void CTreeCtrl::SetImageList(CImageList* pImages)
{
    m_p->icons.SetImageList(pImages);
}

void CTreeCtrl::SetStateImageList(CImageList* pImages)
{
    m_p->states.SetImageList(pImages);
    if (m_p->pTree)
        m_p->pTree->viewport()->update();
}

bool CTreeCtrl::SetItemStateImage(HTREEITEM hItem, int nState)
{
    if (!hItem)
        return false;
    Q(hItem)->setData(0, kStateRole, nState);
    return true;
}

int CTreeCtrl::GetItemStateImage(HTREEITEM hItem) const
{
    return hItem ? Q(hItem)->data(0, kStateRole).toInt() : 0;
}

void CTreeCtrl::SetStateImageCallback(std::function<int(HTREEITEM)> fnStateImage)
{
    m_p->fnStateImage = std::move(fnStateImage);
    RedrawStateImages();
}

void CTreeCtrl::RedrawStateImages()
{
    if (m_p->pTree)
        m_p->pTree->viewport()->update();
}

HTREEITEM CTreeCtrl::InsertItem(const std::wstring& sText, int nImage, int nSelectedImage, HTREEITEM hParent)
{
    if (!m_p->pTree)
        return nullptr;
    auto* pItem = new CTreeItem(ToQString(sText), m_p.get());
    pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
    pItem->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    pItem->setData(0, kImageRole, nImage);
    pItem->setIcon(0, m_p->Icon(nImage));
    (void)nSelectedImage;
    QTreeWidgetItem* pParent = hParent ? Q(hParent) : m_p->pTree->invisibleRootItem();
    pItem->nIndexHint = pParent->childCount();
    pParent->addChild(pItem);
    return H(pItem);
}

std::vector<HTREEITEM> CTreeCtrl::InsertItems(const std::vector<SNewItem>& aItems, HTREEITEM hParent)
{
    std::vector<HTREEITEM> aHandles;
    if (!m_p->pTree || aItems.empty())
        return aHandles;
    QTreeWidgetItem* pParent = hParent ? Q(hParent) : m_p->pTree->invisibleRootItem();
    QList<QTreeWidgetItem*> aNew;
    aNew.reserve(qsizetype(aItems.size()));
    aHandles.reserve(aItems.size());
    int nIndex = pParent->childCount();
    for (const SNewItem& item : aItems)
    {
        auto* pItem = new CTreeItem(ToQString(item.sText), m_p.get());
        pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
        pItem->setData(0, kDataRole, QVariant::fromValue<qulonglong>(item.nData));
        pItem->setData(0, kImageRole, item.nImage);
        pItem->setIcon(0, m_p->Icon(item.nImage));
        pItem->nIndexHint = nIndex++;
        aNew.push_back(pItem);
        aHandles.push_back(H(pItem));
    }
    pParent->addChildren(aNew);
    return aHandles;
}

bool CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    if (!hItem || !m_p->pTree)
        return false;
    m_p->Forget(Q(hItem));
    delete Q(hItem);
    m_p->TellCaret(m_p->pTree->currentItem());
    return true;
}

void CTreeCtrl::DeleteAllItems()
{
    if (!m_p->pTree)
        return;
    m_p->pEditItem = nullptr;
    m_p->pTree->clear();
    m_p->TellCaret(m_p->pTree->currentItem());
}

int CTreeCtrl::GetCount() const
{
    if (!m_p->pTree)
        return 0;
    int n = 0;
    for (QTreeWidgetItemIterator it(m_p->pTree); *it; ++it)
        ++n;
    return n;
}

std::wstring CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    return hItem ? FromQString(Q(hItem)->text(0)) : std::wstring();
}

bool CTreeCtrl::SetItemText(HTREEITEM hItem, const std::wstring& sText)
{
    if (!hItem)
        return false;
    Q(hItem)->setText(0, ToQString(sText));
    return true;
}

bool CTreeCtrl::SetItemToolTip(HTREEITEM hItem, const std::wstring& sTip)
{
    if (!hItem)
        return false;
    Q(hItem)->setToolTip(0, ToQString(sTip));
    return true;
}

std::wstring CTreeCtrl::GetItemToolTip(HTREEITEM hItem) const
{
    return hItem ? FromQString(Q(hItem)->toolTip(0)) : std::wstring();
}

bool CTreeCtrl::SetItemData(HTREEITEM hItem, UINT_PTR nData)
{
    if (!hItem)
        return false;
    Q(hItem)->setData(0, kDataRole, QVariant::fromValue<qulonglong>(nData));
    return true;
}

UINT_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    return hItem ? UINT_PTR(Q(hItem)->data(0, kDataRole).toULongLong()) : 0;
}

int CTreeCtrl::GetItemImage(HTREEITEM hItem) const
{
    return hItem ? Q(hItem)->data(0, kImageRole).toInt() : -1;
}

bool CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int)
{
    if (!hItem)
        return false;
    Q(hItem)->setData(0, kImageRole, nImage);
    Q(hItem)->setIcon(0, m_p->Icon(nImage));
    return true;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    return m_p->pTree && m_p->pTree->topLevelItemCount() ? H(m_p->pTree->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
    return hItem ? H(Q(hItem)->parent()) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
    if (!hItem)
        return GetRootItem();
    return Q(hItem)->childCount() ? H(Q(hItem)->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
    if (!hItem || !m_p->pTree)
        return nullptr;
    QTreeWidgetItem* pItem = Q(hItem);
    QTreeWidgetItem* pParent = pItem->parent() ? pItem->parent() : m_p->pTree->invisibleRootItem();
    const int n = IndexAmongSiblings(pParent, pItem);
    if (n < 0 || n + 1 >= pParent->childCount())
        return nullptr;
    QTreeWidgetItem* pNext = pParent->child(n + 1);
    if (pNext->type() == CTreeItem::kType)
        static_cast<CTreeItem*>(pNext)->nIndexHint = n + 1;
    return H(pNext);
}

bool CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    return hItem && Q(hItem)->childCount() > 0;
}

void CTreeCtrl::SortChildren(HTREEITEM hItem, const std::function<bool(UINT_PTR, UINT_PTR)>& fnLess)
{
    if (!m_p->pTree)
        return;
    QTreeWidgetItem* pParent = hItem ? Q(hItem) : m_p->pTree->invisibleRootItem();
    if (pParent->childCount() < 2)
        return;
    // The view forgets the expanded state of items taken out of it: it is noted first and put
    // back after.
    std::vector<QTreeWidgetItem*> aWere;
    std::vector<QTreeWidgetItem*> aStack;
    for (int i = 0; i < pParent->childCount(); ++i)
        aStack.push_back(pParent->child(i));
    while (!aStack.empty())
    {
        QTreeWidgetItem* q = aStack.back();
        aStack.pop_back();
        if (q->isExpanded())
            aWere.push_back(q);
        for (int i = 0; i < q->childCount(); ++i)
            aStack.push_back(q->child(i));
    }
    QList<QTreeWidgetItem*> aChildren = pParent->takeChildren();
    std::stable_sort(aChildren.begin(), aChildren.end(),
                     [&](QTreeWidgetItem* a, QTreeWidgetItem* b)
                     { return fnLess(a->data(0, kDataRole).toULongLong(), b->data(0, kDataRole).toULongLong()); });
    const bool bWas = m_p->bProgramExpand;
    m_p->bProgramExpand = true;
    pParent->addChildren(aChildren);
    for (QTreeWidgetItem* q : aWere)
        q->setExpanded(true);
    m_p->bProgramExpand = bWas;
}

bool CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    if (!hItem)
        return false;
    const bool bWas = m_p->bProgramExpand;
    m_p->bProgramExpand = true;
    Q(hItem)->setExpanded(nCode == TVE_EXPAND);
    m_p->bProgramExpand = bWas;
    return true;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nMask) const
{
    if (!hItem)
        return 0;
    return (Q(hItem)->isExpanded() ? TVIS_EXPANDED : 0) & nMask;
}

HTREEITEM CTreeCtrl::HitTest(POINT pt) const
{
    if (!m_p->pTree)
        return nullptr;
    const QPoint inView = m_p->pTree->viewport()->mapFrom(m_p->pTree, ToQPoint(pt));
    return H(m_p->pTree->itemAt(inView));
}

HTREEITEM CTreeCtrl::HitTest(POINT pt, UINT* pFlags) const
{
    HTREEITEM hItem = HitTest(pt);
    if (pFlags)
    {
        *pFlags = TVHT_NOWHERE;
        if (hItem)
        {
            const RECT rc = GetStateImageRect(hItem);
            const bool bOnState = pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
            *pFlags = bOnState ? TVHT_ONITEMSTATEICON : TVHT_ONITEMLABEL;
        }
    }
    return hItem;
}

RECT CTreeCtrl::GetStateImageRect(HTREEITEM hItem) const
{
    if (!hItem || !m_p->pTree)
        return RECT{};
    const QRect rcCell = m_p->pTree->visualItemRect(Q(hItem));
    QRect rc = m_p->StateRect(GetItemStateImage(hItem), rcCell);
    if (rc.isEmpty() || rcCell.isEmpty())
        return RECT{};
    rc.moveTopLeft(m_p->pTree->viewport()->mapTo(m_p->pTree, rc.topLeft()));
    return ToRECT(rc);
}

RECT CTreeCtrl::GetItemRect(HTREEITEM hItem) const
{
    if (!hItem || !m_p->pTree)
        return RECT{};
    QRect rc = m_p->pTree->visualItemRect(Q(hItem));
    if (rc.isEmpty())
        return RECT{};
    rc.moveTopLeft(m_p->pTree->viewport()->mapTo(m_p->pTree, rc.topLeft()));
    return ToRECT(rc);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    return m_p->pTree ? H(m_p->pTree->currentItem()) : nullptr;
}

bool CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    if (!m_p->pTree)
        return false;
    m_p->pTree->setCurrentItem(Q(hItem));
    return true;
}

bool CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    if (!hItem || !m_p->pTree)
        return false;
    const bool bWas = m_p->bProgramExpand;
    m_p->bProgramExpand = true;
    for (QTreeWidgetItem* p = Q(hItem)->parent(); p; p = p->parent())
        p->setExpanded(true);
    m_p->bProgramExpand = bWas;
    m_p->pTree->scrollToItem(Q(hItem));
    return true;
}

bool CTreeCtrl::EditLabel(HTREEITEM hItem, int nSelStart, int nSelEnd)
{
    if (!hItem || !m_p->pTree)
        return false;
    m_p->pEditItem = Q(hItem);
    m_p->nSelStart = nSelStart;
    m_p->nSelEnd = nSelEnd;
    m_p->bCommitted = false;
    m_p->pTree->setCurrentItem(Q(hItem));
    m_p->pTree->editItem(Q(hItem), 0);
    // The view selects the whole label once the editor is open: the chosen part comes after.
    if (m_p->pEditor && nSelEnd > nSelStart)
        m_p->pEditor->setSelection(nSelStart, nSelEnd - nSelStart);
    return m_p->pEditor != nullptr;
}

bool CTreeCtrl::IsEditingLabel() const
{
    return m_p->pEditItem && m_p->pEditor;
}

std::wstring CTreeCtrl::GetEditText() const
{
    return m_p->pEditor ? FromQString(m_p->pEditor->text()) : std::wstring();
}

void CTreeCtrl::GetEditSel(int& nStart, int& nEnd) const
{
    nStart = nEnd = 0;
    if (!m_p->pEditor)
        return;
    nStart = m_p->pEditor->selectionStart();
    nEnd = nStart < 0 ? 0 : nStart + int(m_p->pEditor->selectedText().size());
    if (nStart < 0)
        nStart = 0;
}

void CTreeCtrl::EndEditLabelNow(bool bCancel)
{
    QLineEdit* pEdit = m_p->pEditor;
    if (!pEdit || !m_p->pTree)
        return;
    auto* pDelegate = m_p->pTree->itemDelegate();
    if (!bCancel)
        pDelegate->commitData(pEdit);
    pDelegate->closeEditor(pEdit, bCancel ? QAbstractItemDelegate::RevertModelCache
                                               : QAbstractItemDelegate::NoHint);
}

} // namespace Win
