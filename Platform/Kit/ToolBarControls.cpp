#include "Kit/ToolBarControls.h"

#include "Kit/ToolBarImages.h"
#include "Win/Color.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/QtConvert.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <algorithm>

using namespace Win;

namespace Kit
{

namespace
{

bool SameText(const std::wstring& a, const std::wstring& b)
{
    return ToQString(a).compare(ToQString(b), Qt::CaseInsensitive) == 0;
}

// Holds a control window inside the bar. The control is a window of its own (it receives
// messages); the holder gives it its width and, for an alert, its background.
QWidget* NewControlHolder(QWidget* pParent, QWidget* pControl, int nWidth)
{
    auto* pHolder = new QWidget(pParent);
    auto* pLayout = new QHBoxLayout(pHolder);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(pControl);
    pControl->show();
    if (nWidth > 0)
        pHolder->setFixedWidth(nWidth);
    return pHolder;
}

// The clipboard keys of a toolbar's edit boxes (and a combo box's edit part), which they keep
// for themselves even where the frame has the same keys as shortcuts: Shift+Insert and Ctrl+V
// paste, Ctrl+Insert and Ctrl+C copy, Ctrl+Delete clears the selection, Ctrl+X cuts, Ctrl+Z
// undoes; with bSelectAll also Ctrl+A, which selects everything with the caret at the end.
bool HandleClipboardKey(QLineEdit* pEdit, UINT nKey, bool bSelectAll)
{
    if (!pEdit)
        return false;
    const bool bCtrl = GetKeyState(VK_CONTROL) < 0;
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    if ((bShift && nKey == VK_INSERT) || (bCtrl && nKey == 'V'))
        pEdit->paste();
    else if (bCtrl && (nKey == VK_INSERT || nKey == 'C'))
        pEdit->copy();
    else if (bCtrl && nKey == VK_DELETE)
    {
        if (pEdit->hasSelectedText())
            pEdit->del();
    }
    else if (bSelectAll && bCtrl && nKey == 'A')
    {
        pEdit->selectAll();
        pEdit->end(true);
    }
    else if (bCtrl && nKey == 'X')
        pEdit->cut();
    else if (bCtrl && nKey == 'Z')
        pEdit->undo();
    else
        return false;
    return true;
}

} // namespace

// ---- CToolBarMenuButton -----------------------------------------------------------------------

CToolBarMenuButton::CToolBarMenuButton(UINT nID, int nImage, const std::wstring& sText, bool bUserButton)
    : CToolBarButton(nID, nImage, sText, bUserButton)
{
}

std::unique_ptr<CToolBarButton> CToolBarMenuButton::CreateEmpty() const
{
    return std::make_unique<CToolBarMenuButton>();
}

void CToolBarMenuButton::CopyFrom(const CToolBarButton& src)
{
    CToolBarButton::CopyFrom(src);
    if (const auto* pMenu = dynamic_cast<const CToolBarMenuButton*>(&src))
        m_aEntries = pMenu->m_aEntries;
}

void CToolBarMenuButton::InsertEntry(const SEntry& entry, int nPos)
{
    if (nPos < 0 || nPos >= int(m_aEntries.size()))
        m_aEntries.push_back(entry);
    else
        m_aEntries.insert(m_aEntries.begin() + nPos, entry);
}

void CToolBarMenuButton::RemoveAllEntries()
{
    m_aEntries.clear();
}

QWidget* CToolBarMenuButton::CreateButtonWidget(CToolBar* pBar, QWidget* pParent)
{
    auto* pButton = static_cast<QToolButton*>(CToolBarButton::CreateButtonWidget(pBar, pParent));
    m_pMenu = new QMenu(pButton);
    pButton->setMenu(m_pMenu);
    pButton->setPopupMode(GetID() == 0 ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    // The list is built as it opens, so entries added at any time show, each in the state its
    // command reports now.
    QObject::connect(m_pMenu, &QMenu::aboutToShow, m_pMenu, [this] { FillMenu(); });
    FillMenu();
    return pButton;
}

void CToolBarMenuButton::DestroyButtonWidget()
{
    m_pMenu = nullptr;
}

void CToolBarMenuButton::FillMenu()
{
    if (!m_pMenu)
        return;
    m_pMenu->clear();
    CToolBar* pBar = GetToolBar();
    CWnd* pTarget = pBar ? pBar->GetCommandTarget() : nullptr;
    for (const SEntry& entry : m_aEntries)
    {
        if (entry.nID == 0 && entry.sText.empty())
        {
            m_pMenu->addSeparator();
            continue;
        }
        QAction* pAction = m_pMenu->addAction(ToQString(entry.sText));
        const QImage image = CToolBarImages::Get().GetImage(entry.nImage, GetTransparentColor());
        if (!image.isNull())
            pAction->setIcon(QIcon(QPixmap::fromImage(image)));
        bool bEnabled = !(entry.nStyle & TBBS_DISABLED);
        if (pTarget && entry.nID != 0)
        {
            CCmdUI ui(entry.nID);
            if (pTarget->SendMessage(WM_UPDATECOMMANDUI, 0, reinterpret_cast<LPARAM>(&ui)) != 0)
            {
                if (ui.m_bEnableChanged)
                    bEnabled = ui.m_bEnabled;
                if (ui.m_bCheckChanged)
                {
                    pAction->setCheckable(true);
                    pAction->setChecked(ui.m_nCheck != 0);
                }
                if (ui.m_bTextChanged)
                    pAction->setText(ToQString(ui.m_sText));
            }
        }
        pAction->setEnabled(bEnabled);
        const UINT nID = entry.nID;
        QObject::connect(pAction, &QAction::triggered, m_pMenu,
                         [pBar, nID]
                         {
                             if (pBar)
                                 pBar->SendCommand(nID);
                         });
    }
}

// ---- CToolBarComboBoxButton -----------------------------------------------------------------

// The combo box window: every message reaches the handler before the box handles it.
class CToolBarComboBoxButton::CComboCtrl : public CComboBox
{
public:
    explicit CComboCtrl(CToolBarComboBoxButton* pButton) : m_pButton(pButton) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        m_pButton->ReportMessage(message, wParam, lParam);
        QComboBox* pCombo = Combo();
        if (message == WM_KEYDOWN && pCombo && HandleClipboardKey(pCombo->lineEdit(), UINT(wParam), true))
            return 0;
        return CComboBox::WindowProc(message, wParam, lParam);
    }

    QComboBox* Combo() const { return qobject_cast<QComboBox*>(GetWidget()); }

private:
    CToolBarComboBoxButton* m_pButton;
};

CToolBarComboBoxButton::CToolBarComboBoxButton(UINT nID, int nImage, DWORD dwStyle, int nWidth)
    : CToolBarButton(nID, nImage), m_dwComboStyle(dwStyle), m_nWidth(nWidth)
{
}

CToolBarComboBoxButton::~CToolBarComboBoxButton() = default;

std::unique_ptr<CToolBarButton> CToolBarComboBoxButton::CreateEmpty() const
{
    return std::make_unique<CToolBarComboBoxButton>();
}

void CToolBarComboBoxButton::CopyFrom(const CToolBarButton& src)
{
    CToolBarButton::CopyFrom(src);
    if (const auto* pCombo = dynamic_cast<const CToolBarComboBoxButton*>(&src))
    {
        m_dwComboStyle = pCombo->m_dwComboStyle;
        m_nWidth = pCombo->m_nWidth;
        m_nDropDownHeight = pCombo->m_nDropDownHeight;
        m_bNoToolTip = pCombo->m_bNoToolTip;
        m_aItems = pCombo->m_aItems;
        m_nSelected = pCombo->m_nSelected;
        m_sText = pCombo->GetContents();
    }
}

QWidget* CToolBarComboBoxButton::CreateButtonWidget(CToolBar* pBar, QWidget* pParent)
{
    m_pCombo = std::make_unique<CComboCtrl>(this);
    const int nWidth = m_nWidth > 0 ? m_nWidth : 150;
    if (!m_pCombo->Create(m_dwComboStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{0, 0, nWidth, 22}, pBar,
                          GetID()))
    {
        m_pCombo.reset();
        return new QWidget(pParent);
    }
    for (const auto& [sText, nData] : m_aItems)
    {
        const int nIndex = m_pCombo->AddString(sText);
        m_pCombo->SetItemData(nIndex, nData);
    }
    if (m_nSelected >= 0)
        m_pCombo->SetCurSel(m_nSelected);
    if (m_pCombo->IsEditable())
        m_pCombo->SetWindowText(m_sText);
    return NewControlHolder(pParent, m_pCombo->GetWidget(), nWidth);
}

void CToolBarComboBoxButton::DestroyButtonWidget()
{
    if (m_pCombo)
    {
        m_sText = GetContents();
        m_pCombo->DestroyWindow();
    }
}

void CToolBarComboBoxButton::UpdateButtonWidget()
{
    CToolBarButton::UpdateButtonWidget();
    QComboBox* pCombo = m_pCombo ? m_pCombo->Combo() : nullptr;
    if (!pCombo)
        return;
    const int nRow = std::max(1, pCombo->fontMetrics().height() + 2);
    pCombo->setMaxVisibleItems(std::max(1, m_nDropDownHeight / nRow));
    pCombo->setToolTip(m_bNoToolTip ? QString() : ToolTipFor(CToolBarButton::GetText()));
}

void CToolBarComboBoxButton::OnMove()
{
    ShowOnBar();
    if (GetButtonWidget() && IsPlacedByUser())
    {
        const int cx = GetUserRect().right - GetUserRect().left;
        if (cx > 0)
            GetButtonWidget()->setFixedWidth(cx);
    }
}

bool CToolBarComboBoxButton::OnControlCommand(UINT nCode, CWnd* pControl)
{
    if (!m_pCombo || pControl != m_pCombo.get())
        return false;
    if (nCode == CBN_SELCHANGE || nCode == CBN_SELENDOK)
    {
        m_nSelected = m_pCombo->GetCurSel();
        m_sText = m_pCombo->GetWindowText();
    }
    ReportNotify(nCode);
    return true;
}

int CToolBarComboBoxButton::FindItem(const std::wstring& sText) const
{
    for (std::size_t i = 0; i < m_aItems.size(); ++i)
        if (SameText(m_aItems[i].first, sText))
            return int(i);
    return -1;
}

int CToolBarComboBoxButton::AddItem(const std::wstring& sText, UINT_PTR nData)
{
    const int nFound = FindItem(sText);
    if (nFound >= 0)
        return nFound;
    m_aItems.emplace_back(sText, nData);
    const int nIndex = int(m_aItems.size()) - 1;
    if (m_pCombo)
    {
        const int nAt = m_pCombo->InsertString(nIndex, sText);
        m_pCombo->SetItemData(nAt, nData);
    }
    if (nIndex == 0)
        SelectItem(0);
    return nIndex;
}

int CToolBarComboBoxButton::InsertItem(int nIndex, const std::wstring& sText, UINT_PTR nData)
{
    if (nIndex < 0 || nIndex > int(m_aItems.size()))
        nIndex = int(m_aItems.size());
    m_aItems.insert(m_aItems.begin() + nIndex, {sText, nData});
    if (m_nSelected >= nIndex)
        ++m_nSelected;
    if (m_pCombo)
    {
        const int nAt = m_pCombo->InsertString(nIndex, sText);
        m_pCombo->SetItemData(nAt, nData);
    }
    return nIndex;
}

bool CToolBarComboBoxButton::SelectItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_aItems.size()))
        return false;
    m_nSelected = nIndex;
    m_sText = m_aItems[std::size_t(nIndex)].first;
    if (m_pCombo)
        m_pCombo->SetCurSel(nIndex);
    return true;
}

void CToolBarComboBoxButton::RemoveAllItems()
{
    m_aItems.clear();
    m_nSelected = -1;
    m_sText.clear();
    if (m_pCombo)
    {
        m_pCombo->ResetContent();
        if (m_pCombo->IsEditable())
            m_pCombo->SetWindowText({});
    }
}

std::wstring CToolBarComboBoxButton::GetItem(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_aItems.size()) ? m_aItems[std::size_t(nIndex)].first
                                                        : std::wstring();
}

UINT_PTR CToolBarComboBoxButton::GetItemData(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_aItems.size()) ? m_aItems[std::size_t(nIndex)].second : 0;
}

std::wstring CToolBarComboBoxButton::GetContents() const
{
    return m_pCombo && m_pCombo->IsWindow() ? m_pCombo->GetWindowText() : m_sText;
}

void CToolBarComboBoxButton::SetContents(const std::wstring& sText)
{
    m_sText = sText;
    if (!m_pCombo)
        return;
    if (m_pCombo->IsEditable())
        m_pCombo->SetWindowText(sText);
    else
        m_pCombo->SetCurSel(FindItem(sText));
}

CComboBox* CToolBarComboBoxButton::GetComboBox() const
{
    return m_pCombo && m_pCombo->IsWindow() ? m_pCombo.get() : nullptr;
}

bool CToolBarComboBoxButton::HasFocus() const
{
    QComboBox* pCombo = m_pCombo ? m_pCombo->Combo() : nullptr;
    if (!pCombo)
        return false;
    QWidget* pFocus = QApplication::focusWidget();
    return pFocus && (pFocus == pCombo || pCombo->isAncestorOf(pFocus));
}

bool CToolBarComboBoxButton::EditHasFocus() const
{
    QComboBox* pCombo = m_pCombo ? m_pCombo->Combo() : nullptr;
    // The edit part takes the keys of the combo box while it has the focus.
    return pCombo && pCombo->lineEdit() && HasFocus();
}

bool CToolBarComboBoxButton::IsTextClipped() const
{
    QComboBox* pCombo = m_pCombo ? m_pCombo->Combo() : nullptr;
    if (!pCombo)
        return false;
    int nAvailable = 0;
    if (QLineEdit* pEdit = pCombo->lineEdit())
        nAvailable = pEdit->width() - pEdit->textMargins().left() - pEdit->textMargins().right();
    else
    {
        QStyleOptionComboBox option;
        option.initFrom(pCombo);
        option.editable = false;
        nAvailable = pCombo->style()
                         ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, pCombo)
                         .width();
    }
    return pCombo->fontMetrics().horizontalAdvance(ToQString(GetContents())) > nAvailable;
}

void CToolBarComboBoxButton::NotifySelection()
{
    if (!m_pCombo || !m_pCombo->IsWindow())
        return;
    if (CWnd* pParent = m_pCombo->GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(int(GetID()), int(CBN_SELENDOK)),
                             LPARAM(reinterpret_cast<std::uintptr_t>(m_pCombo->GetSafeHwnd())));
    if (QComboBox* pCombo = m_pCombo ? m_pCombo->Combo() : nullptr)
    {
        if (pCombo->lineEdit())
            pCombo->lineEdit()->update();
        pCombo->update();
    }
}

void CToolBarComboBoxButton::SetNoToolTip(bool bNoToolTip)
{
    m_bNoToolTip = bNoToolTip;
    if (GetButtonWidget())
        UpdateButtonWidget();
}

// ---- CToolBarEditBoxButton --------------------------------------------------------------------

// The edit window: key-downs reach the handler before the edit handles them.
class CToolBarEditBoxButton::CEditCtrl : public CEdit
{
public:
    explicit CEditCtrl(CToolBarEditBoxButton* pButton) : m_pButton(pButton) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN)
        {
            m_pButton->ReportMessage(message, wParam, lParam);
            if (!IsWindow())
                return 0; // the handler took the box away
            if (HandleKey(UINT(wParam)))
                return 0;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    }

private:
    bool HandleKey(UINT nKey)
    {
        const bool bShift = GetKeyState(VK_SHIFT) < 0;
        if (nKey == VK_TAB)
        {
            FocusNextControl(bShift);
            return true;
        }
        if (nKey == VK_ESCAPE)
        {
            // A handler that gave the keyboard to a window of its choice keeps it there.
            QWidget* pEdit = GetWidget();
            if (CWnd* pFrame = GetTopLevelParent(); pFrame && pEdit && pEdit->hasFocus())
                pFrame->SetFocus();
            return true;
        }
        return HandleClipboardKey(qobject_cast<QLineEdit*>(GetWidget()), nKey, false);
    }

    // Tab goes round the controls of the bar the box is in.
    void FocusNextControl(bool bBackwards)
    {
        CToolBar* pBar = m_pButton->GetToolBar();
        if (!pBar)
            return;
        std::vector<QWidget*> aControls;
        int nMine = -1;
        for (int i = 0; i < pBar->GetCount(); ++i)
        {
            CToolBarButton* pButton = pBar->GetButton(i);
            QWidget* pFocusable = nullptr;
            if (auto* pEdit = dynamic_cast<CToolBarEditBoxButton*>(pButton))
                pFocusable = pEdit->GetEditBox() ? pEdit->GetEditBox()->GetWidget() : nullptr;
            else if (auto* pCombo = dynamic_cast<CToolBarComboBoxButton*>(pButton))
                pFocusable = pCombo->GetComboBox() ? pCombo->GetComboBox()->GetWidget() : nullptr;
            if (!pFocusable || !pFocusable->isEnabled())
                continue;
            if (pButton == m_pButton)
                nMine = int(aControls.size());
            aControls.push_back(pFocusable);
        }
        if (aControls.size() < 2 || nMine < 0)
            return;
        const int n = int(aControls.size());
        const int nNext = (nMine + (bBackwards ? n - 1 : 1)) % n;
        aControls[std::size_t(nNext)]->setFocus(bBackwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }

    CToolBarEditBoxButton* m_pButton;
};

CToolBarEditBoxButton::CToolBarEditBoxButton(UINT nID, int nImage, DWORD dwStyle, int nWidth)
    : CToolBarButton(nID, nImage), m_dwEditStyle(dwStyle), m_nWidth(nWidth)
{
}

CToolBarEditBoxButton::~CToolBarEditBoxButton() = default;

std::unique_ptr<CToolBarButton> CToolBarEditBoxButton::CreateEmpty() const
{
    return std::make_unique<CToolBarEditBoxButton>();
}

void CToolBarEditBoxButton::CopyFrom(const CToolBarButton& src)
{
    CToolBarButton::CopyFrom(src);
    if (const auto* pEdit = dynamic_cast<const CToolBarEditBoxButton*>(&src))
    {
        m_dwEditStyle = pEdit->m_dwEditStyle;
        m_nWidth = pEdit->m_nWidth;
        m_sText = pEdit->GetContents();
        m_crBack = pEdit->m_crBack;
    }
}

QWidget* CToolBarEditBoxButton::CreateButtonWidget(CToolBar* pBar, QWidget* pParent)
{
    m_pEdit = std::make_unique<CEditCtrl>(this);
    const int nWidth = m_nWidth > 0 ? m_nWidth : 150;
    // A single-line box: the style's other bits (alignment, read-only, number) apply.
    const DWORD dwStyle = (m_dwEditStyle & ~ES_MULTILINE) | WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (!m_pEdit->Create(dwStyle, RECT{0, 0, nWidth, 22}, pBar, GetID(), m_sText))
    {
        m_pEdit.reset();
        return new QWidget(pParent);
    }
    QWidget* pHolder = NewControlHolder(pParent, m_pEdit->GetWidget(), nWidth);
    ApplyBackground();
    return pHolder;
}

void CToolBarEditBoxButton::DestroyButtonWidget()
{
    if (m_pEdit)
    {
        m_sText = GetContents();
        m_pEdit->DestroyWindow();
    }
}

void CToolBarEditBoxButton::OnMove()
{
    ShowOnBar();
    if (GetButtonWidget() && IsPlacedByUser())
    {
        const int cx = GetUserRect().right - GetUserRect().left;
        const int cy = GetUserRect().bottom - GetUserRect().top;
        if (cx > 0)
            GetButtonWidget()->setFixedWidth(cx);
        if (cy > 0)
            GetButtonWidget()->setFixedHeight(cy);
    }
}

bool CToolBarEditBoxButton::OnControlCommand(UINT nCode, CWnd* pControl)
{
    if (!m_pEdit || pControl != m_pEdit.get())
        return false;
    // Every change of the text, by the user or the program, as the edit's update notice.
    if (nCode == EN_UPDATE)
        ReportMessage(EN_UPDATE, 0, 0);
    return true;
}

std::wstring CToolBarEditBoxButton::GetContents() const
{
    return m_pEdit && m_pEdit->IsWindow() ? m_pEdit->GetWindowText() : m_sText;
}

void CToolBarEditBoxButton::SetContents(const std::wstring& sText, bool bSelectAll)
{
    m_sText = sText;
    if (!m_pEdit || !m_pEdit->IsWindow())
        return;
    m_pEdit->SetWindowText(sText);
    if (bSelectAll)
    {
        m_pEdit->SetSel(0, -1);
        if (auto* pLine = qobject_cast<QLineEdit*>(m_pEdit->GetWidget()))
            pLine->end(true); // the caret at the end, in view, the whole text selected
    }
}

CEdit* CToolBarEditBoxButton::GetEditBox() const
{
    return m_pEdit && m_pEdit->IsWindow() ? m_pEdit.get() : nullptr;
}

bool CToolBarEditBoxButton::HasFocus() const
{
    QWidget* pEdit = m_pEdit ? m_pEdit->GetWidget() : nullptr;
    return pEdit && pEdit->hasFocus() && pEdit->isVisible();
}

void CToolBarEditBoxButton::SetFocus()
{
    if (m_pEdit && m_pEdit->IsWindow())
        m_pEdit->SetFocus();
}

void CToolBarEditBoxButton::SetBackgroundColor(COLORREF cr)
{
    m_crBack = cr;
    ApplyBackground();
}

void CToolBarEditBoxButton::ApplyBackground()
{
    QWidget* pEdit = m_pEdit ? m_pEdit->GetWidget() : nullptr;
    QWidget* pHolder = GetButtonWidget();
    if (!pEdit)
        return;
    if (m_crBack == CLR_NONE)
    {
        // Back to what the bar and the look give every edit.
        pEdit->setPalette(QPalette());
        if (pHolder)
        {
            pHolder->setAutoFillBackground(false);
            pHolder->setPalette(QPalette());
        }
        return;
    }
    const QColor colour = ToQColor(m_crBack);
    QPalette palette = pEdit->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    pEdit->setPalette(palette);
    if (pHolder)
    {
        // The holder is painted too, so the whole area of the box shows the colour.
        pHolder->setAutoFillBackground(true);
        pHolder->setPalette(palette);
    }
}

// ---- CToolBarLabel --------------------------------------------------------------------------

CToolBarLabel::CToolBarLabel(UINT nID, const std::wstring& sText) : CToolBarButton(nID, -1, sText) {}

std::unique_ptr<CToolBarButton> CToolBarLabel::CreateEmpty() const
{
    return std::make_unique<CToolBarLabel>();
}

QWidget* CToolBarLabel::CreateButtonWidget(CToolBar*, QWidget* pParent)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setContentsMargins(3, 0, 3, 0);
    return pLabel;
}

void CToolBarLabel::UpdateButtonWidget()
{
    CToolBarButton::UpdateButtonWidget();
    if (auto* pLabel = qobject_cast<QLabel*>(GetButtonWidget()))
        pLabel->setText(ToQString(GetText()));
}

} // namespace Kit
