// List boxes (with check boxes too) and combo boxes of dialogs.
#include "Win/Gui/DialogPrivate.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/ListBoxExtras.h"
#include "Win/Gui/Messages.h"

#include <QMouseEvent>

#include <QStyledItemDelegate>
#include <QStylePainter>

namespace Win
{

// CListBox ------------------------------------------------------------------------------------

namespace
{

QListWidget* ListOf(const CWnd* pWnd)
{
    return qobject_cast<QListWidget*>(pWnd->GetWidget());
}

// Hands the list's double-clicks to its window as WM_LBUTTONDBLCLK, with the
// point in the client area (the list's viewport). The toolkit still handles
// the click itself (and sends LBN_DBLCLK for an item).
class CDoubleClickForwarder : public QObject
{
public:
    CDoubleClickForwarder(CListBox* pList, QObject* pParent) : QObject(pParent), m_pList(pList) {}

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::MouseButtonDblClick)
        {
            const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            if (pMouse->button() == Qt::LeftButton)
            {
                const QPoint pt = pMouse->position().toPoint();
                m_pList->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(pt.x(), pt.y()));
            }
        }
        return QObject::eventFilter(pObject, pEvent);
    }

private:
    CListBox* m_pList;
};

// The horizontal extent is kept on the widget: the width every item claims.
const char* const kExtentProperty = "qmHorizontalExtent";

} // namespace

int ListBoxItemFromPoint(const CListBox& list, POINT pt, bool& bOutside)
{
    bOutside = true;
    QListWidget* pList = ListOf(&list);
    if (pList == nullptr || pList->count() == 0)
        return LB_ERR;
    if (QListWidgetItem* pItem = pList->itemAt(QPoint(pt.x, pt.y)))
    {
        bOutside = false;
        return pList->row(pItem);
    }
    // Past the items: the nearest one, by the rows' vertical places.
    const QRect first = pList->visualItemRect(pList->item(0));
    if (pt.y < first.top())
        return 0;
    for (int i = 0; i < pList->count(); ++i)
    {
        const QRect rc = pList->visualItemRect(pList->item(i));
        if (pt.y >= rc.top() && pt.y <= rc.bottom())
            return i;
    }
    return pList->count() - 1;
}

void SetListBoxHorizontalExtent(CListBox& list, int cxExtent)
{
    QListWidget* pList = ListOf(&list);
    if (pList == nullptr)
        return;
    pList->setProperty(kExtentProperty, cxExtent);
    // Items of uniform size take the first item's size hint: its width becomes the range
    // the list scrolls over.
    if (pList->count() > 0)
    {
        QListWidgetItem* pFirst = pList->item(0);
        const int cy = pList->visualItemRect(pFirst).height();
        pFirst->setSizeHint(QSize(cxExtent, cy > 0 ? cy : pList->fontMetrics().height()));
    }
    pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pList->doItemsLayout();
}

int GetListBoxHorizontalExtent(const CListBox& list)
{
    QListWidget* pList = ListOf(&list);
    return pList == nullptr ? 0 : pList->property(kExtentProperty).toInt();
}

bool CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateControl(pParent, nID, rect, dwStyle, {});
}

QWidget* CListBox::CreateWidget(QWidget* pParent)
{
    const DWORD dwStyle = GetControlStyle();
    auto* pList = new QListWidget(pParent);
    if (dwStyle & LBS_EXTENDEDSEL)
        pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (dwStyle & LBS_MULTIPLESEL)
        pList->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        pList->setSelectionMode(QAbstractItemView::SingleSelection);
    pList->setUniformItemSizes(true);
    pList->viewport()->installEventFilter(new CDoubleClickForwarder(this, pList));
    if (dwStyle & LBS_NOTIFY)
    {
        QObject::connect(pList, &QListWidget::itemSelectionChanged, pList, [this] { Notify(LBN_SELCHANGE); });
        QObject::connect(pList, &QListWidget::itemDoubleClicked, pList, [this] { Notify(LBN_DBLCLK); });
    }
    return pList;
}

std::wstring CListBox::GetControlText() const
{
    const int n = GetCurSel();
    return n >= 0 ? GetText(n) : std::wstring();
}

int CListBox::AddString(const std::wstring& sText)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr)
        return LB_ERR;
    const QString s = ToQString(sText);
    const int nIndex = (GetControlStyle() & LBS_SORT)
                           ? SortedIndex(pList->count(), s, [pList](int i) { return pList->item(i)->text(); })
                           : pList->count();
    return InsertString(nIndex, sText);
}

int CListBox::InsertString(int nIndex, const std::wstring& sText)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex > pList->count())
        return LB_ERR;
    if (nIndex < 0)
        nIndex = pList->count();
    CQuiet quiet(this);
    pList->insertItem(nIndex, ToQString(sText));
    if (m_bCheckBoxes)
    {
        QListWidgetItem* pItem = pList->item(nIndex);
        pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
        pItem->setCheckState(Qt::Unchecked);
    }
    return nIndex;
}

int CListBox::DeleteString(int nIndex)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return LB_ERR;
    CQuiet quiet(this);
    delete pList->takeItem(nIndex);
    return pList->count();
}

void CListBox::ResetContent()
{
    if (QListWidget* pList = ListOf(this))
    {
        CQuiet quiet(this);
        pList->clear();
    }
}

int CListBox::GetCount() const
{
    QListWidget* pList = ListOf(this);
    return pList != nullptr ? pList->count() : LB_ERR;
}

int CListBox::GetCurSel() const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr)
        return LB_ERR;
    if (pList->selectionMode() != QAbstractItemView::SingleSelection)
        return pList->currentRow(); // the focused item, as Windows answers for these lists
    const QList<QListWidgetItem*> selected = pList->selectedItems();
    return selected.isEmpty() ? LB_ERR : pList->row(selected.front());
}

int CListBox::SetCurSel(int nIndex)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex >= pList->count())
        return LB_ERR;
    CQuiet quiet(this);
    if (nIndex < 0)
    {
        pList->clearSelection();
        pList->setCurrentRow(-1);
        return LB_ERR;
    }
    pList->setCurrentRow(nIndex, QItemSelectionModel::ClearAndSelect);
    pList->scrollToItem(pList->item(nIndex));
    return nIndex;
}

std::wstring CListBox::GetText(int nIndex) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return {};
    return FromQString(pList->item(nIndex)->text());
}

int CListBox::FindString(int nStartAfter, const std::wstring& sPrefix) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr)
        return LB_ERR;
    const QString s = ToQString(sPrefix);
    return FindItem(pList->count(), nStartAfter,
                    [&](int i) { return StartsNoCase(pList->item(i)->text(), s); });
}

int CListBox::FindStringExact(int nStartAfter, const std::wstring& sText) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr)
        return LB_ERR;
    const QString s = ToQString(sText);
    return FindItem(pList->count(), nStartAfter,
                    [&](int i) { return EqualNoCase(pList->item(i)->text(), s); });
}

bool CListBox::SetItemData(int nIndex, UINT_PTR nData)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return false;
    pList->item(nIndex)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(nData));
    return true;
}

UINT_PTR CListBox::GetItemData(int nIndex) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return UINT_PTR(LB_ERR);
    return UINT_PTR(pList->item(nIndex)->data(Qt::UserRole).toULongLong());
}

int CListBox::GetSel(int nIndex) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return LB_ERR;
    return pList->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int nIndex, bool bSelect)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex >= pList->count() ||
        pList->selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    CQuiet quiet(this);
    for (int i = 0; i < pList->count(); ++i)
    {
        if (nIndex < 0 || i == nIndex)
            pList->item(i)->setSelected(bSelect);
    }
    return 0;
}

int CListBox::GetSelCount() const
{
    QListWidget* pList = ListOf(this);
    return pList != nullptr ? int(pList->selectedItems().size()) : LB_ERR;
}

std::vector<int> CListBox::GetSelItems() const
{
    std::vector<int> aItems;
    if (QListWidget* pList = ListOf(this))
    {
        for (int i = 0; i < pList->count(); ++i)
        {
            if (pList->item(i)->isSelected())
                aItems.push_back(i);
        }
    }
    return aItems;
}

int CCheckListBox::GetCheck(int nIndex) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return LB_ERR;
    return pList->item(nIndex)->checkState() == Qt::Checked ? 1 : 0;
}

void CCheckListBox::SetCheck(int nIndex, int nCheck)
{
    QListWidget* pList = ListOf(this);
    if (pList != nullptr && nIndex >= 0 && nIndex < pList->count())
        pList->item(nIndex)->setCheckState(nCheck ? Qt::Checked : Qt::Unchecked);
}

// CComboBox -----------------------------------------------------------------------------------

namespace
{

QComboBox* ComboOf(const CWnd* pWnd)
{
    return qobject_cast<QComboBox*>(pWnd->GetWidget());
}

// The items of an owner-drawn list, painted by the owner at its fixed height.
class COwnerDrawDelegate final : public QStyledItemDelegate
{
public:
    COwnerDrawDelegate(QObject* pParent, CComboWidget::DrawItemFn fnDraw, std::function<int()> fnHeight)
        : QStyledItemDelegate(pParent), m_draw(std::move(fnDraw)), m_height(std::move(fnHeight))
    {
    }
    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_draw(pPainter, index.row(), option.rect,
               (option.state & QStyle::State_Selected) ? ODS_SELECTED : 0u);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), m_height());
    }

private:
    CComboWidget::DrawItemFn m_draw;
    std::function<int()> m_height;
};

} // namespace

void DialogDetail::CComboWidget::paintEvent(QPaintEvent* pEvent)
{
    if (!m_drawItem)
    {
        QComboBox::paintEvent(pEvent);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect rcField = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    m_drawItem(&painter, currentIndex(), rcField, ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0u));
}

int CComboBox::GetOwnerItemHeight() const
{
    const QWidget* pWidget = GetWidget();
    return pWidget ? std::max(16, pWidget->fontMetrics().height() + 4) : 16;
}

bool CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    if (!CreateControl(pParent, nID, rect, dwStyle, {}))
        return false;
    // A Windows combo box's rectangle includes its dropped-down list; the closed box keeps
    // the height of one line.
    QWidget* pWidget = GetWidget();
    const int nHeight = pWidget->sizeHint().height();
    if (pWidget->height() > nHeight)
        pWidget->resize(pWidget->width(), nHeight);
    return true;
}

QWidget* CComboBox::CreateWidget(QWidget* pParent)
{
    auto* pCombo = new CComboWidget(pParent, [this](UINT nCode) { Notify(nCode); });
    if (IsEditable())
    {
        pCombo->setEditable(true);
        // Windows neither adds what is typed to the list nor completes it.
        pCombo->setInsertPolicy(QComboBox::NoInsert);
        pCombo->setCompleter(nullptr);
        QObject::connect(pCombo->lineEdit(), &QLineEdit::textEdited, pCombo,
                         [this] { Notify(CBN_EDITCHANGE); });
    }
    QObject::connect(pCombo, &QComboBox::currentIndexChanged, pCombo, [this] { Notify(CBN_SELCHANGE); });
    QObject::connect(pCombo, &QComboBox::activated, pCombo, [this] { Notify(CBN_SELENDOK); });
    if (GetControlStyle() & CBS_OWNERDRAWFIXED)
    {
        CComboWidget::DrawItemFn fnDraw = [this](QPainter* pPainter, int nItem, const QRect& rc, UINT nState)
        {
            CDC dc;
            dc.Attach(pPainter);
            DRAWITEMSTRUCT item{UINT(nItem), nState, &dc, ToRECT(rc), nItem >= 0 ? GetItemData(nItem) : 0};
            DrawItem(&item);
            dc.Detach();
        };
        pCombo->SetOwnerDraw(fnDraw);
        pCombo->setItemDelegate(new COwnerDrawDelegate(pCombo, fnDraw, [this] { return GetOwnerItemHeight(); }));
    }
    return pCombo;
}

std::wstring CComboBox::GetControlText() const
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr)
        return {};
    if (pCombo->isEditable())
        return FromQString(pCombo->currentText());
    return pCombo->currentIndex() >= 0 ? FromQString(pCombo->itemText(pCombo->currentIndex()))
                                       : std::wstring();
}

void CComboBox::SetControlText(const std::wstring& sText)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr)
        return;
    CQuiet quiet(this);
    if (pCombo->isEditable())
        pCombo->setEditText(ToQString(sText));
    else
        pCombo->setCurrentIndex(FindStringExact(-1, sText));
}

int CComboBox::AddString(const std::wstring& sText)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr)
        return CB_ERR;
    const QString s = ToQString(sText);
    const int nIndex = (GetControlStyle() & CBS_SORT)
                           ? SortedIndex(pCombo->count(), s, [pCombo](int i) { return pCombo->itemText(i); })
                           : pCombo->count();
    return InsertString(nIndex, sText);
}

int CComboBox::InsertString(int nIndex, const std::wstring& sText)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex > pCombo->count())
        return CB_ERR;
    if (nIndex < 0)
        nIndex = pCombo->count();
    CQuiet quiet(this);
    const int nOldSel = pCombo->currentIndex();
    const QString sEdit = pCombo->currentText();
    pCombo->insertItem(nIndex, ToQString(sText));
    // Qt selects the first item put into an empty box; a Windows combo box stays unselected.
    if (nOldSel < 0 && pCombo->currentIndex() >= 0)
    {
        pCombo->setCurrentIndex(-1);
        if (pCombo->isEditable())
            pCombo->setEditText(sEdit);
    }
    return nIndex;
}

int CComboBox::DeleteString(int nIndex)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return CB_ERR;
    CQuiet quiet(this);
    const bool bWasSelected = pCombo->currentIndex() == nIndex;
    const QString sEdit = pCombo->currentText();
    pCombo->removeItem(nIndex);
    // Qt moves the selection to a neighbour; Windows leaves none.
    if (bWasSelected)
    {
        pCombo->setCurrentIndex(-1);
        if (pCombo->isEditable())
            pCombo->setEditText(sEdit);
    }
    return pCombo->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* pCombo = ComboOf(this))
    {
        CQuiet quiet(this);
        pCombo->clear();
        if (pCombo->isEditable())
            pCombo->clearEditText();
    }
}

int CComboBox::GetCount() const
{
    QComboBox* pCombo = ComboOf(this);
    return pCombo != nullptr ? pCombo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    QComboBox* pCombo = ComboOf(this);
    return pCombo != nullptr && pCombo->currentIndex() >= 0 ? pCombo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nIndex)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex >= pCombo->count())
        return CB_ERR;
    CQuiet quiet(this);
    pCombo->setCurrentIndex(nIndex < 0 ? -1 : nIndex);
    return nIndex < 0 ? CB_ERR : nIndex;
}

std::wstring CComboBox::GetLBText(int nIndex) const
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return {};
    return FromQString(pCombo->itemText(nIndex));
}

int CComboBox::FindString(int nStartAfter, const std::wstring& sPrefix) const
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr)
        return CB_ERR;
    const QString s = ToQString(sPrefix);
    return FindItem(pCombo->count(), nStartAfter,
                    [&](int i) { return StartsNoCase(pCombo->itemText(i), s); });
}

int CComboBox::FindStringExact(int nStartAfter, const std::wstring& sText) const
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr)
        return CB_ERR;
    const QString s = ToQString(sText);
    return FindItem(pCombo->count(), nStartAfter, [&](int i) { return EqualNoCase(pCombo->itemText(i), s); });
}

int CComboBox::SelectString(int nStartAfter, const std::wstring& sPrefix)
{
    const int nIndex = FindString(nStartAfter, sPrefix);
    if (nIndex >= 0)
        SetCurSel(nIndex);
    return nIndex;
}

bool CComboBox::SetItemData(int nIndex, UINT_PTR nData)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return false;
    pCombo->setItemData(nIndex, QVariant::fromValue<qulonglong>(nData));
    return true;
}

UINT_PTR CComboBox::GetItemData(int nIndex) const
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return UINT_PTR(CB_ERR);
    return UINT_PTR(pCombo->itemData(nIndex).toULongLong());
}

void CComboBox::ShowDropDown(bool bShow)
{
    if (QComboBox* pCombo = ComboOf(this))
    {
        if (bShow)
            pCombo->showPopup();
        else
            pCombo->hidePopup();
    }
}

void CComboBox::LimitText(int nMax)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo != nullptr && pCombo->lineEdit() != nullptr)
        pCombo->lineEdit()->setMaxLength(nMax <= 0 ? 32767 * 1024 : nMax);
}

} // namespace Win

namespace Win
{

void CComboBox::GetEditSel(int& nStart, int& nEnd) const
{
    nStart = nEnd = 0;
    const QComboBox* pCombo = ComboOf(this);
    if (pCombo != nullptr && pCombo->lineEdit() != nullptr)
        GetLineEditSel(pCombo->lineEdit(), nStart, nEnd);
}

void CComboBox::SetEditSel(int nStart, int nEnd)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo != nullptr && pCombo->lineEdit() != nullptr)
        SetLineEditSel(pCombo->lineEdit(), nStart, nEnd);
}

void CComboBox::ReplaceEditSel(const std::wstring& sText)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || pCombo->lineEdit() == nullptr)
        return;
    const CQuiet quiet(this);
    pCombo->lineEdit()->insert(ToQString(sText));
}

} // namespace Win
