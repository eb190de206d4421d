#include "Kit/PropertyGrid.h"

#include "Win/Gui/Keys.h"
#include "Win/Gui/QtConvert.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace Kit
{

namespace
{

// The value column gives up this much room at its right end to a browse button...
constexpr int kBrowseRoom = 20;
// ...which is this wide and stands this far inside the row's top and bottom.
constexpr int kBrowseWidth = 15;
constexpr int kBrowseInset = 2;
constexpr int kValueInset = 3;
const QColor kGreyText(0x80, 0x80, 0x80);

int ModifiersOf(Qt::KeyboardModifiers modifiers)
{
    int n = 0;
    if (modifiers & Qt::ShiftModifier)
        n |= 1;
    if (modifiers & Qt::ControlModifier)
        n |= 2;
    if (modifiers & Qt::AltModifier)
        n |= 4;
    return n;
}

QRect BrowseButtonRect(const QRect& rcValue)
{
    return QRect(rcValue.right() + 1 - kBrowseWidth, rcValue.top() + kBrowseInset, kBrowseWidth,
                 rcValue.height() - 2 * kBrowseInset);
}

// The square of a check row: from 2 pixels below the top to 1 pixel above the bottom, centred.
QRect CheckSquareRect(const QRect& rcValue)
{
    const int nSide = std::max(rcValue.height() - 3, 4);
    return QRect(rcValue.left() + (rcValue.width() - nSide) / 2, rcValue.top() + 2, nSide, nSide);
}

} // namespace

class CPropertyGridDelegate;

struct CPropertyGrid::SPrivate
{
    QWidget* pRoot = nullptr;
    QTreeWidget* pTree = nullptr;
    QLabel* pDescription = nullptr;
    CPropertyGridDelegate* pDelegate = nullptr;
    bool bHeader = false;
    bool bDescription = false;
    std::vector<QTreeWidgetItem*> aGroups;
    std::map<QTreeWidgetItem*, std::unique_ptr<IPropertyRow>> rows;

    IPropertyRow* RowOf(const QModelIndex& index) const
    {
        if (!pTree || !index.isValid())
            return nullptr;
        const auto it = rows.find(pTree->itemFromIndex(index.siblingAtColumn(0)));
        return it == rows.end() ? nullptr : it->second.get();
    }
    QTreeWidgetItem* ItemOf(const IPropertyRow* pRow) const
    {
        for (const auto& [pItem, pOwned] : rows)
            if (pOwned.get() == pRow)
                return pItem;
        return nullptr;
    }
    // The value area of a row as the grid draws it: the value column minus the browse room.
    static QRect ValueRect(const IPropertyRow& row, QRect rc)
    {
        if (row.HasBrowseButton())
            rc.setRight(rc.right() - kBrowseRoom);
        return rc;
    }
    static std::wstring ShownText(const IPropertyRow& row)
    {
        std::wstring s = row.GetValueText();
        if (const wchar_t c = row.GetPasswordChar())
            s.assign(s.size(), c);
        return s;
    }
    static bool HasEditor(const IPropertyRow& row)
    {
        return row.GetKind() != IPropertyRow::EKind::Check && (row.CanType() || !row.GetItems().empty());
    }
};

class CPropertyGridDelegate : public QStyledItemDelegate
{
public:
    CPropertyGridDelegate(CPropertyGrid::SPrivate* p, QObject* pParent) : QStyledItemDelegate(pParent), m_p(p) {}

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        IPropertyRow* pRow = m_p->RowOf(index);
        if (pRow == nullptr || index.column() != 1)
        {
            QStyledItemDelegate::paint(pPainter, option, index);
            return;
        }
        if (option.state & QStyle::State_Selected)
            pPainter->fillRect(option.rect, option.palette.color(QPalette::AlternateBase));
        if (pRow->GetKind() == IPropertyRow::EKind::Check)
        {
            QStyleOptionButton box;
            box.rect = CheckSquareRect(option.rect);
            box.state = QStyle::State_Enabled | (pRow->IsChecked() ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, pPainter, option.widget);
            return;
        }
        const QRect rcValue = CPropertyGrid::SPrivate::ValueRect(*pRow, option.rect);
        const QRect rcText = rcValue.adjusted(kValueInset, 0, -kValueInset, 0);
        const QString sText = Win::ToQString(CPropertyGrid::SPrivate::ShownText(*pRow));
        const bool bGrey = !pRow->CanType() && pRow->GetItems().empty();
        pPainter->save();
        pPainter->setPen(bGrey ? kGreyText : QColor(Qt::black));
        pPainter->drawText(rcText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           option.fontMetrics.elidedText(sText, Qt::ElideRight, rcText.width()));
        pPainter->restore();
        if (pRow->HasBrowseButton())
        {
            QStyleOptionButton button;
            button.rect = BrowseButtonRect(option.rect);
            button.text = QStringLiteral("...");
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            QApplication::style()->drawControl(QStyle::CE_PushButton, &button, pPainter, option.widget);
        }
    }

    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        IPropertyRow* pRow = m_p->RowOf(index);
        if (pRow == nullptr || index.column() != 1 || !CPropertyGrid::SPrivate::HasEditor(*pRow))
            return nullptr;
        const std::vector<std::wstring> aItems = pRow->GetItems();
        if (!aItems.empty())
        {
            auto* pCombo = new QComboBox(pParent);
            pCombo->setEditable(pRow->CanType());
            for (const std::wstring& sItem : aItems)
                pCombo->addItem(Win::ToQString(sItem));
            return pCombo;
        }
        auto* pEdit = new QLineEdit(pParent);
        pEdit->setFrame(false);
        if (pRow->GetKind() == IPropertyRow::EKind::Number)
            pEdit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pEdit));
        if (pRow->GetPasswordChar() != 0)
            pEdit->setEchoMode(QLineEdit::Password);
        return pEdit;
    }

    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override
    {
        IPropertyRow* pRow = m_p->RowOf(index);
        if (pRow == nullptr)
            return;
        const QString sValue = Win::ToQString(pRow->GetValueText());
        if (auto* pCombo = qobject_cast<QComboBox*>(pEditor))
        {
            const int nIndex = pCombo->findText(sValue);
            if (nIndex >= 0)
                pCombo->setCurrentIndex(nIndex);
            if (pCombo->isEditable())
                pCombo->setEditText(sValue);
        }
        else if (auto* pEdit = qobject_cast<QLineEdit*>(pEditor))
        {
            pEdit->setText(sValue);
            pEdit->selectAll();
        }
    }

    void setModelData(QWidget* pEditor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        IPropertyRow* pRow = m_p->RowOf(index);
        if (pRow == nullptr)
            return;
        QString sText;
        if (auto* pCombo = qobject_cast<QComboBox*>(pEditor))
            sText = pCombo->currentText();
        else if (auto* pEdit = qobject_cast<QLineEdit*>(pEditor))
            sText = pEdit->text();
        else
            return;
        pRow->OnEdited(Win::FromQString(sText));
    }

    void updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        IPropertyRow* pRow = m_p->RowOf(index);
        pEditor->setGeometry(pRow ? CPropertyGrid::SPrivate::ValueRect(*pRow, option.rect) : option.rect);
    }

    bool editorEvent(QEvent* pEvent, QAbstractItemModel* pModel, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        IPropertyRow* pRow = m_p->RowOf(index);
        if (pRow != nullptr && index.column() == 1 && pEvent->type() == QEvent::MouseButtonPress)
        {
            const QPoint pt = static_cast<QMouseEvent*>(pEvent)->position().toPoint();
            if (pRow->GetKind() == IPropertyRow::EKind::Check)
            {
                const QRect rcSquare = CheckSquareRect(option.rect);
                if (pt.x() > rcSquare.left() && pt.x() < rcSquare.right() + 1)
                    pRow->OnToggle();
                return true;
            }
            if (pRow->HasBrowseButton() && pt.x() > option.rect.right() - kBrowseRoom)
            {
                pRow->OnBrowse();
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(pEvent, pModel, option, index);
    }

private:
    CPropertyGrid::SPrivate* m_p;
};

namespace
{

// Keys reach the selected row before the tree moves or edits.
class CGridKeyFilter : public QObject
{
public:
    CGridKeyFilter(CPropertyGrid* pGrid, QObject* pParent) : QObject(pParent), m_pGrid(pGrid) {}

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::KeyPress)
            return QObject::eventFilter(pWatched, pEvent);
        IPropertyRow* pRow = m_pGrid->GetSelectedRow();
        if (pRow == nullptr)
            return false;
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const Win::UINT nVk = Win::VkFromQtKey(pKey->key(), (pKey->modifiers() & Qt::KeypadModifier) != 0);
        const int nModifiers = ModifiersOf(pKey->modifiers());
        if (pRow->OnKey(nVk, nModifiers))
            return true;
        if (pRow->GetKind() == IPropertyRow::EKind::Check && nVk == 0x20 && nModifiers == 0)
        {
            pRow->OnToggle();
            return true;
        }
        return false;
    }

private:
    CPropertyGrid* m_pGrid;
};

} // namespace

CPropertyGrid::CPropertyGrid() : m_p(std::make_unique<SPrivate>()) {}

CPropertyGrid::~CPropertyGrid()
{
    RemoveAll();
    if (IsWindow())
        DestroyWindow();
}

bool CPropertyGrid::CreateGrid(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rc, Win::DWORD dwStyle,
                               bool bHeader, bool bDescription)
{
    m_p->bHeader = bHeader;
    m_p->bDescription = bDescription;
    return Create(pParent, nID, rc, dwStyle);
}

QWidget* CPropertyGrid::CreateWidget(QWidget* pParent)
{
    m_p->pRoot = new QWidget(pParent);
    auto* pLayout = new QVBoxLayout(m_p->pRoot);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(2);
    m_p->pTree = new QTreeWidget(m_p->pRoot);
    m_p->pTree->setColumnCount(2);
    m_p->pTree->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    m_p->pTree->setHeaderHidden(!m_p->bHeader);
    m_p->pTree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_p->pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_p->pTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_p->pDelegate = new CPropertyGridDelegate(m_p.get(), m_p->pTree);
    m_p->pTree->setItemDelegate(m_p->pDelegate);
    m_p->pTree->installEventFilter(new CGridKeyFilter(this, m_p->pTree));
    pLayout->addWidget(m_p->pTree, 1);
    m_p->pDescription = new QLabel(m_p->pRoot);
    m_p->pDescription->setWordWrap(true);
    m_p->pDescription->setTextFormat(Qt::PlainText);
    m_p->pDescription->setFrameShape(QFrame::StyledPanel);
    m_p->pDescription->setMinimumHeight(40);
    m_p->pDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_p->pDescription->setVisible(m_p->bDescription);
    pLayout->addWidget(m_p->pDescription);
    QObject::connect(m_p->pTree, &QTreeWidget::currentItemChanged, m_p->pRoot,
                     [this](QTreeWidgetItem* pItem)
                     {
                         const auto it = m_p->rows.find(pItem);
                         m_p->pDescription->setText(it == m_p->rows.end()
                                                        ? QString()
                                                        : Win::ToQString(it->second->GetDescription()));
                     });
    QObject::connect(m_p->pRoot, &QObject::destroyed, m_p->pRoot,
                     [p = m_p.get()]
                     {
                         // The rows outlive the window only as objects: the items went with it.
                         p->pTree = nullptr;
                         p->pDescription = nullptr;
                         p->aGroups.clear();
                         p->rows.clear();
                     });
    return m_p->pRoot;
}

int CPropertyGrid::AddGroup(const std::wstring& sCaption)
{
    if (!m_p->pTree)
        return -1;
    auto* pItem = new QTreeWidgetItem(m_p->pTree, QStringList{Win::ToQString(sCaption)});
    pItem->setFirstColumnSpanned(true);
    pItem->setFlags(Qt::ItemIsEnabled);
    QFont font = pItem->font(0);
    font.setBold(true);
    pItem->setFont(0, font);
    m_p->aGroups.push_back(pItem);
    return int(m_p->aGroups.size()) - 1;
}

bool CPropertyGrid::AddRow(int nGroup, std::unique_ptr<IPropertyRow> pRow)
{
    if (!pRow || nGroup < 0 || nGroup >= int(m_p->aGroups.size()) || m_p->ItemOf(pRow.get()))
        return false;
    auto* pItem = new QTreeWidgetItem(m_p->aGroups[std::size_t(nGroup)],
                                      QStringList{Win::ToQString(pRow->GetName()), QString()});
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    pRow->m_pGrid = this;
    m_p->rows.emplace(pItem, std::move(pRow));
    return true;
}

void CPropertyGrid::RemoveAll()
{
    // Rows first: a row may still speak to the grid while it goes.
    m_p->rows.clear();
    if (m_p->pTree)
        m_p->pTree->clear();
    m_p->aGroups.clear();
}

void CPropertyGrid::ExpandAll()
{
    if (m_p->pTree)
        m_p->pTree->expandAll();
}

void CPropertyGrid::RefreshRow(IPropertyRow* pRow)
{
    QTreeWidgetItem* pItem = m_p->ItemOf(pRow);
    if (pItem && m_p->pTree)
        m_p->pTree->viewport()->update(m_p->pTree->visualItemRect(pItem));
}

int CPropertyGrid::GetGroupCount() const
{
    return int(m_p->aGroups.size());
}

std::wstring CPropertyGrid::GetGroupCaption(int nGroup) const
{
    if (nGroup < 0 || nGroup >= GetGroupCount())
        return {};
    return Win::FromQString(m_p->aGroups[std::size_t(nGroup)]->text(0));
}

bool CPropertyGrid::IsGroupExpanded(int nGroup) const
{
    return nGroup >= 0 && nGroup < GetGroupCount() && m_p->aGroups[std::size_t(nGroup)]->isExpanded();
}

std::vector<IPropertyRow*> CPropertyGrid::GetRows(int nGroup) const
{
    std::vector<IPropertyRow*> aRows;
    if (nGroup < 0 || nGroup >= GetGroupCount())
        return aRows;
    QTreeWidgetItem* pGroup = m_p->aGroups[std::size_t(nGroup)];
    for (int i = 0; i < pGroup->childCount(); ++i)
        if (const auto it = m_p->rows.find(pGroup->child(i)); it != m_p->rows.end())
            aRows.push_back(it->second.get());
    return aRows;
}

void CPropertyGrid::SelectRow(IPropertyRow* pRow)
{
    if (QTreeWidgetItem* pItem = m_p->ItemOf(pRow); pItem && m_p->pTree)
        m_p->pTree->setCurrentItem(pItem, 0);
}

IPropertyRow* CPropertyGrid::GetSelectedRow() const
{
    if (!m_p->pTree)
        return nullptr;
    const auto it = m_p->rows.find(m_p->pTree->currentItem());
    return it == m_p->rows.end() ? nullptr : it->second.get();
}

std::wstring CPropertyGrid::GetDescriptionText() const
{
    return m_p->pDescription && m_p->bDescription ? Win::FromQString(m_p->pDescription->text()) : std::wstring();
}

std::wstring CPropertyGrid::GetShownText(IPropertyRow* pRow) const
{
    return pRow ? SPrivate::ShownText(*pRow) : std::wstring();
}

bool CPropertyGrid::IsShownGrey(IPropertyRow* pRow) const
{
    return pRow && pRow->GetKind() != IPropertyRow::EKind::Check && !pRow->CanType() && pRow->GetItems().empty();
}

bool CPropertyGrid::EditRow(IPropertyRow* pRow, const std::wstring& sText)
{
    QTreeWidgetItem* pItem = m_p->ItemOf(pRow);
    if (!pItem || !m_p->pTree || !SPrivate::HasEditor(*pRow))
        return false;
    m_p->pTree->setCurrentItem(pItem, 1);
    m_p->pTree->editItem(pItem, 1);
    QWidget* pEditor = m_p->pTree->indexWidget(m_p->pTree->currentIndex());
    if (!pEditor)
        return false;
    bool bTaken = true;
    if (auto* pCombo = qobject_cast<QComboBox*>(pEditor))
    {
        const int nIndex = pCombo->findText(Win::ToQString(sText));
        if (pCombo->isEditable())
            pCombo->setEditText(Win::ToQString(sText));
        else if (nIndex >= 0)
            pCombo->setCurrentIndex(nIndex);
        else
            bTaken = false;
    }
    else if (auto* pEdit = qobject_cast<QLineEdit*>(pEditor))
    {
        pEdit->setText(Win::ToQString(sText));
        // The number editor takes what the user could type: digits only.
        bTaken = pEdit->hasAcceptableInput() || !pEdit->validator();
    }
    if (bTaken)
        Q_EMIT m_p->pDelegate->commitData(pEditor);
    Q_EMIT m_p->pDelegate->closeEditor(pEditor, QAbstractItemDelegate::NoHint);
    return bTaken;
}

bool CPropertyGrid::IsEditorMasked(IPropertyRow* pRow)
{
    QTreeWidgetItem* pItem = m_p->ItemOf(pRow);
    if (!pItem || !m_p->pTree || !SPrivate::HasEditor(*pRow))
        return false;
    m_p->pTree->setCurrentItem(pItem, 1);
    m_p->pTree->editItem(pItem, 1);
    QWidget* pEditor = m_p->pTree->indexWidget(m_p->pTree->currentIndex());
    auto* pEdit = qobject_cast<QLineEdit*>(pEditor);
    const bool bMasked = pEdit && pEdit->echoMode() == QLineEdit::Password;
    if (pEditor)
        Q_EMIT m_p->pDelegate->closeEditor(pEditor, QAbstractItemDelegate::NoHint);
    return bMasked;
}

void CPropertyGrid::ClickValue(IPropertyRow* pRow, int x)
{
    QTreeWidgetItem* pItem = m_p->ItemOf(pRow);
    if (!pItem || !m_p->pTree)
        return;
    m_p->pTree->setCurrentItem(pItem, 1);
    const QRect rc = m_p->pTree->visualItemRect(pItem);
    const int nLeft = m_p->pTree->header()->sectionPosition(1);
    const int nWidth = m_p->pTree->header()->sectionSize(1);
    const QPoint pt(x < 0 ? nLeft + nWidth / 2 : nLeft + x, rc.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, pt, m_p->pTree->viewport()->mapToGlobal(pt), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QStyleOptionViewItem option;
    option.initFrom(m_p->pTree);
    const QModelIndex index = m_p->pTree->currentIndex().siblingAtColumn(1);
    option.rect = m_p->pTree->visualRect(index);
    m_p->pDelegate->editorEvent(&press, m_p->pTree->model(), option, index);
}

bool CPropertyGrid::PressBrowse(IPropertyRow* pRow)
{
    if (!pRow || !pRow->HasBrowseButton() || !m_p->ItemOf(pRow))
        return false;
    // The middle of the button at the right end of the value column.
    ClickValue(pRow, m_p->pTree->header()->sectionSize(1) - kBrowseWidth / 2 - 1);
    return true;
}

void CPropertyGrid::PressKey(IPropertyRow* pRow, Win::UINT nVk, int nModifiers)
{
    if (!m_p->pTree || !m_p->ItemOf(pRow))
        return;
    SelectRow(pRow);
    Qt::KeyboardModifiers modifiers;
    if (nModifiers & 1)
        modifiers |= Qt::ShiftModifier;
    if (nModifiers & 2)
        modifiers |= Qt::ControlModifier;
    if (nModifiers & 4)
        modifiers |= Qt::AltModifier;
    QKeyEvent key(QEvent::KeyPress, Win::QtKeyFromVk(nVk), modifiers);
    QApplication::sendEvent(m_p->pTree, &key);
}

} // namespace Kit
