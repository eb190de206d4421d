#include "Kit/ToolBar.h"

#include "Kit/MDIFrameWnd.h"
#include "Kit/ToolBarImages.h"
#include "Win/Color.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/QtConvert.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <map>

using namespace Win;

namespace Kit
{

namespace
{

// Tool tips and labels show a caption without its mnemonic marks ("&&" stays one '&').
QString WithoutMnemonic(const std::wstring& sText)
{
    QString s;
    const QString sIn = ToQString(sText);
    for (qsizetype i = 0; i < sIn.size(); ++i)
    {
        if (sIn[i] == QLatin1Char('&') && i + 1 < sIn.size())
            ++i;
        else if (sIn[i] == QLatin1Char('&'))
            continue;
        s += sIn[i];
    }
    return s;
}

bool SameText(const std::wstring& a, const std::wstring& b)
{
    return ToQString(a).compare(ToQString(b), Qt::CaseInsensitive) == 0;
}

Qt::ToolBarArea AreaOf(DWORD dwStyle)
{
    if (dwStyle & CBRS_ALIGN_TOP)
        return Qt::TopToolBarArea;
    if (dwStyle & CBRS_ALIGN_BOTTOM)
        return Qt::BottomToolBarArea;
    if (dwStyle & CBRS_ALIGN_LEFT)
        return Qt::LeftToolBarArea;
    if (dwStyle & CBRS_ALIGN_RIGHT)
        return Qt::RightToolBarArea;
    return Qt::TopToolBarArea;
}

Qt::ToolBarAreas AreasOf(DWORD dwStyle)
{
    Qt::ToolBarAreas areas;
    if (dwStyle & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (dwStyle & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    if (dwStyle & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (dwStyle & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    return areas;
}

QMainWindow* MainWindowOf(QWidget* pBar)
{
    return pBar ? qobject_cast<QMainWindow*>(pBar->parentWidget()) : nullptr;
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

std::map<std::wstring, std::map<UINT, SToolBarResource>>& Resources()
{
    static std::map<std::wstring, std::map<UINT, SToolBarResource>> s_resources;
    return s_resources;
}

} // namespace

// ---- Toolbar resources ----------------------------------------------------------------------

void RegisterToolBarResource(UINT nID, SToolBarResource res, std::wstring_view sModule)
{
    Resources()[std::wstring(sModule)][nID] = std::move(res);
}

const SToolBarResource* FindToolBarResource(UINT nID, std::wstring_view sModule)
{
    auto& all = Resources();
    if (!sModule.empty())
    {
        const auto itModule = all.find(std::wstring(sModule));
        if (itModule != all.end())
        {
            const auto it = itModule->second.find(nID);
            if (it != itModule->second.end())
                return &it->second;
        }
    }
    for (auto& [sName, byId] : all)
    {
        const auto it = byId.find(nID);
        if (it != byId.end())
            return &it->second;
    }
    return nullptr;
}

// ---- CToolBarButton ---------------------------------------------------------------------------

CToolBarButton::CToolBarButton(UINT nID, int nImage, const std::wstring& sText, bool bUserButton,
                               bool bLocked)
    : m_nID(nID), m_nImage(nImage), m_sText(sText), m_bUserButton(bUserButton), m_bLocked(bLocked)
{
}

CToolBarButton::~CToolBarButton()
{
    // The handler outlives its button (only its owner releases it); it must not keep
    // reaching a button that is gone.
    if (m_pHandler)
        m_pHandler->AttachButton(nullptr);
}

std::unique_ptr<CToolBarButton> CToolBarButton::Copy() const
{
    std::unique_ptr<CToolBarButton> pCopy = CreateEmpty();
    pCopy->CopyFrom(*this);
    return pCopy;
}

std::unique_ptr<CToolBarButton> CToolBarButton::CreateEmpty() const
{
    return std::make_unique<CToolBarButton>();
}

void CToolBarButton::CopyFrom(const CToolBarButton& src)
{
    m_nID = src.m_nID;
    m_nImage = src.m_nImage;
    m_sText = src.m_sText;
    m_nStyle = src.m_nStyle;
    m_bText = src.m_bText;
    m_crTransparent = src.m_crTransparent;
    m_bUserButton = src.m_bUserButton;
    m_bLocked = src.m_bLocked;
    m_bPlacedByUser = src.m_bPlacedByUser;
    m_rcUser = src.m_rcUser;
    // The copy is the button from now on; the handler follows it.
    m_pHandler = std::exchange(src.m_pHandler, nullptr);
    if (m_pHandler)
        m_pHandler->AttachButton(this);
}

void CToolBarButton::SetHandler(IToolBarControlHandler* pHandler)
{
    m_pHandler = pHandler;
    if (m_pHandler)
        m_pHandler->AttachButton(this);
}

void CToolBarButton::SetImage(int nImage)
{
    m_nImage = nImage;
    if (m_pWidget)
        UpdateButtonWidget();
}

void CToolBarButton::SetText(const std::wstring& sText)
{
    m_sText = sText;
    if (m_pWidget)
        UpdateButtonWidget();
}

void CToolBarButton::SetStyle(UINT nStyle)
{
    m_nStyle = nStyle;
    if (m_pWidget)
        UpdateButtonWidget();
}

void CToolBarButton::ShowText(bool bShow)
{
    m_bText = bShow;
    if (m_pWidget)
        UpdateButtonWidget();
}

void CToolBarButton::SetTransparentColor(COLORREF cr)
{
    m_crTransparent = cr;
    if (m_pWidget)
        UpdateButtonWidget();
}

QImage CToolBarButton::ButtonImage() const
{
    if (m_nImage < 0)
        return QImage();
    if (m_bLocked && m_pBar)
        return MakeColourTransparent(m_pBar->GetLockedImages().GetImage(m_nImage), m_crTransparent);
    return CToolBarImages::Get().GetImage(m_nImage, m_crTransparent);
}

QWidget* CToolBarButton::CreateButtonWidget(CToolBar* pBar, QWidget* pParent)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setAutoRaise((pBar->m_dwCtrlStyle & TBSTYLE_FLAT) != 0);
    pButton->setFocusPolicy(Qt::NoFocus);
    QObject::connect(pButton, &QToolButton::clicked, pButton,
                     [pBar, this]
                     {
                         // A check box keeps its own mark; the command sets it on the next update.
                         if (m_nStyle & TBBS_CHECKBOX)
                             UpdateButtonWidget();
                         pBar->SendCommand(m_nID);
                     });
    return pButton;
}

void CToolBarButton::UpdateButtonWidget()
{
    if (m_pAction)
        m_pAction->setVisible(!(m_nStyle & TBBS_HIDDEN));
    auto* pButton = qobject_cast<QToolButton*>(m_pWidget);
    if (!pButton)
    {
        if (m_pWidget)
            m_pWidget->setEnabled(!(m_nStyle & TBBS_DISABLED));
        return;
    }
    const QImage image = ButtonImage();
    pButton->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    pButton->setText(ToQString(m_sText));
    if (image.isNull())
        pButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else
        pButton->setToolButtonStyle(m_bText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    pButton->setCheckable((m_nStyle & TBBS_CHECKBOX) != 0);
    pButton->setChecked((m_nStyle & TBBS_CHECKED) != 0);
    pButton->setEnabled(!(m_nStyle & TBBS_DISABLED));
    const bool bTips = m_pBar && (m_pBar->GetBarStyle() & CBRS_TOOLTIPS);
    pButton->setToolTip(bTips ? WithoutMnemonic(m_sText) : QString());
}

void CToolBarButton::OnMove()
{
    if (m_pWidget && m_bPlacedByUser)
    {
        const int cx = m_rcUser.right - m_rcUser.left;
        const int cy = m_rcUser.bottom - m_rcUser.top;
        if (cx > 0 && cy > 0)
            m_pWidget->setFixedSize(cx, cy);
    }
}

void CToolBarButton::ReportMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (m_pHandler)
        m_pHandler->OnControlMessage(message, wParam, lParam);
}

void CToolBarButton::ReportNotify(UINT nCode) const
{
    if (m_pHandler)
        m_pHandler->OnControlNotify(nCode);
}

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
    const bool bTips = GetToolBar() && (GetToolBar()->GetBarStyle() & CBRS_TOOLTIPS);
    pCombo->setToolTip(bTips && !m_bNoToolTip ? WithoutMnemonic(CToolBarButton::GetText()) : QString());
}

void CToolBarComboBoxButton::OnMove()
{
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
            if (CWnd* pFrame = GetTopLevelParent())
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

// ---- CToolBar -------------------------------------------------------------------------------

CToolBar::CToolBar() = default;

CToolBar::~CToolBar()
{
    if (m_nIdleHandler >= 0 && CApp::Get())
        CApp::Get()->RemoveIdleHandler(m_nIdleHandler);
    m_nIdleHandler = -1;
    if (IsWindow())
        DestroyWindow();
}

QWidget* CToolBar::CreateWidget(QWidget* pParent)
{
    auto* pBar = new QToolBar(pParent);
    pBar->setIconSize(QSize(CToolBarImages::kImageSize, CToolBarImages::kImageSize));
    pBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return pBar;
}

QToolBar* CToolBar::GetToolBarWidget() const
{
    return qobject_cast<QToolBar*>(GetWidget());
}

bool CToolBar::CreateEx(CWnd* pParent, DWORD dwCtrlStyle, DWORD dwStyle, RECT rcBorders, UINT nID)
{
    m_dwBarStyle = dwStyle;
    m_dwCtrlStyle = dwCtrlStyle;
    // The bar styles share the style word with the window styles; the window is told only its own.
    const DWORD dwWndStyle = (dwStyle & 0xFFFF0000u & ~CBRS_GRIPPER) | WS_CHILD;
    if (!CWnd::Create(pParent, nID, RECT{0, 0, 0, 0}, dwWndStyle))
        return false;
    QToolBar* pBar = GetToolBarWidget();
    pBar->setContentsMargins(rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
    pBar->setMovable((dwStyle & CBRS_GRIPPER) != 0);
    pBar->setFloatable((dwStyle & CBRS_GRIPPER) != 0);
    if (QMainWindow* pMain = MainWindowOf(pBar))
    {
        pMain->addToolBar(AreaOf(dwStyle), pBar);
        if (dwStyle & WS_VISIBLE)
            pBar->show();
    }
    if (CApp::Get() && m_nIdleHandler < 0)
        m_nIdleHandler = CApp::Get()->AddIdleHandler(
            [this](long)
            {
                UpdateButtons();
                return false;
            });
    return true;
}

void CToolBar::EnableDocking(DWORD dwDockStyle)
{
    if (QToolBar* pBar = GetToolBarWidget())
    {
        const Qt::ToolBarAreas areas = AreasOf(dwDockStyle);
        pBar->setAllowedAreas(areas ? areas : Qt::ToolBarAreas(Qt::NoToolBarArea));
        pBar->setFloatable(true);
    }
}

void CToolBar::DockInFrame()
{
    QToolBar* pBar = GetToolBarWidget();
    QMainWindow* pMain = pBar ? qobject_cast<QMainWindow*>(pBar->window()) : nullptr;
    if (!pMain)
        return;
    if (pBar->isFloating() || pMain->toolBarArea(pBar) == Qt::NoToolBarArea)
        pMain->addToolBar(AreaOf(m_dwBarStyle), pBar);
}

bool CToolBar::LoadToolBar(UINT nResourceID, UINT /*nHotBitmap*/, bool bLocked, std::wstring_view sModule)
{
    // The hot images only change how the look draws a button under the mouse; every look
    // here highlights the button itself, so they are not needed.
    const SToolBarResource* pRes = FindToolBarResource(nResourceID, sModule);
    if (!pRes || !IsWindow())
        return false;
    RemoveAllButtons();
    int nFirst = -1;
    CBitmap strip;
    if (pRes->bmImages.GetImage())
        strip.CreateFromImage(*pRes->bmImages.GetImage());
    if (bLocked)
    {
        m_lockedImages.Create(pRes->cxImage, pRes->cyImage, ILC_COLOR32 | ILC_MASK, 0, 4);
        nFirst = m_lockedImages.Add(&strip, pRes->crMask);
    }
    else
        nFirst = CToolBarImages::Get().AddBitmap(&strip, pRes->crMask);
    int nImage = 0;
    for (const UINT nID : pRes->aIDs)
    {
        if (nID == 0)
        {
            InsertSeparator();
            continue;
        }
        const int nIndex = nFirst >= 0 ? nFirst + nImage : -1;
        ++nImage;
        if (!bLocked && nIndex >= 0)
            CToolBarImages::Get().SetCommandImage(nID, nIndex, false);
        InsertButton(CToolBarButton(nID, nIndex, {}, false, bLocked));
    }
    return true;
}

CToolBarButton* CToolBar::GetButton(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_aButtons[std::size_t(nIndex)].get() : nullptr;
}

int CToolBar::InsertButton(const CToolBarButton& button, int nPos)
{
    if (!IsWindow())
        return -1;
    if (nPos < 0 || nPos > GetCount())
        nPos = GetCount();
    std::unique_ptr<CToolBarButton> pCopy = button.Copy();
    CToolBarButton* pButton = pCopy.get();
    m_aButtons.insert(m_aButtons.begin() + nPos, std::move(pCopy));
    ShowButton(pButton, nPos);
    return nPos;
}

int CToolBar::InsertSeparator(int nPos)
{
    CToolBarButton separator;
    separator.SetStyle(TBBS_SEPARATOR);
    return InsertButton(separator, nPos);
}

void CToolBar::ShowButton(CToolBarButton* pButton, int nPos)
{
    QToolBar* pBar = GetToolBarWidget();
    pButton->m_pBar = this;
    QAction* pBefore = nPos + 1 < GetCount() ? m_aButtons[std::size_t(nPos) + 1]->m_pAction : nullptr;
    if (pButton->IsSeparator())
    {
        pButton->m_pAction = pBar->insertSeparator(pBefore);
        pButton->m_pWidget = pBar->widgetForAction(pButton->m_pAction);
        return;
    }
    QWidget* pWidget = pButton->CreateButtonWidget(this, pBar);
    pButton->m_pAction = pBar->insertWidget(pBefore, pWidget);
    pButton->m_pWidget = pWidget;
    pButton->UpdateButtonWidget();
    if (pButton->m_bPlacedByUser)
        pButton->OnMove();
}

void CToolBar::HideButton(CToolBarButton* pButton)
{
    pButton->DestroyButtonWidget();
    QAction* pAction = std::exchange(pButton->m_pAction, nullptr);
    pButton->m_pWidget = nullptr;
    if (pAction)
    {
        if (QToolBar* pBar = GetToolBarWidget())
            pBar->removeAction(pAction);
        delete pAction;
    }
}

bool CToolBar::RemoveButton(int nIndex)
{
    CToolBarButton* pButton = GetButton(nIndex);
    if (!pButton)
        return false;
    HideButton(pButton);
    m_aButtons.erase(m_aButtons.begin() + nIndex);
    return true;
}

void CToolBar::RemoveAllButtons()
{
    while (GetCount() > 0)
        RemoveButton(GetCount() - 1);
}

int CToolBar::CommandToIndex(UINT nID) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_aButtons[std::size_t(i)]->GetID() == nID)
            return i;
    return -1;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (CToolBarButton* pButton = GetButton(nIndex))
    {
        pButton->SetStyle(nStyle);
        if (pButton->m_pWidget)
            pButton->m_pWidget->update();
    }
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    const CToolBarButton* pButton = GetButton(nIndex);
    return pButton ? pButton->GetStyle() : 0;
}

RECT CToolBar::GetItemRect(int nIndex) const
{
    const CToolBarButton* pButton = GetButton(nIndex);
    QToolBar* pBar = GetToolBarWidget();
    if (!pButton || !pButton->m_pAction || !pBar)
        return RECT{};
    QWidget* pWidget = pBar->widgetForAction(pButton->m_pAction);
    return pWidget ? ToRECT(pWidget->geometry()) : RECT{};
}

bool CToolBar::SetButtonRect(int nIndex, const RECT& rect)
{
    CToolBarButton* pButton = GetButton(nIndex);
    if (!pButton)
        return false;
    pButton->m_bPlacedByUser = true;
    const RECT rcNow = GetItemRect(nIndex);
    const bool bChanged = rcNow.left != rect.left || rcNow.top != rect.top || rcNow.right != rect.right ||
                          rcNow.bottom != rect.bottom;
    if (bChanged)
    {
        pButton->m_rcUser = rect;
        pButton->OnMove();
    }
    return true;
}

void CToolBar::AdjustLayout()
{
    QToolBar* pBar = GetToolBarWidget();
    if (!pBar)
        return;
    pBar->updateGeometry();
    if (pBar->layout())
    {
        pBar->layout()->invalidate();
        pBar->layout()->activate();
    }
    if (QMainWindow* pMain = MainWindowOf(pBar))
        if (pMain->layout())
            pMain->layout()->activate();
    if (pBar->layout())
        pBar->layout()->activate();
}

int CToolBar::CalcFixedHeight() const
{
    QToolBar* pBar = GetToolBarWidget();
    return pBar ? pBar->sizeHint().height() : 0;
}

void CToolBar::RedrawNow()
{
    if (QToolBar* pBar = GetToolBarWidget())
        pBar->repaint();
}

CWnd* CToolBar::GetCommandTarget() const
{
    return m_pTarget ? m_pTarget : GetTopLevelParent();
}

void CToolBar::SendCommand(UINT nID)
{
    // Posted: the command may change or destroy this very bar, which must not happen while
    // the click that sent it is still being handled.
    if (CWnd* pTarget = GetCommandTarget(); pTarget && nID != 0)
        pTarget->PostMessage(WM_COMMAND, MAKEWPARAM(int(nID), 0), 0);
}

void CToolBar::UpdateButtons()
{
    CWnd* pTarget = GetCommandTarget();
    if (!pTarget || !IsWindow())
        return;
    for (const auto& pButton : m_aButtons)
    {
        if (pButton->GetID() == 0 || pButton->IsSeparator() || !pButton->m_pWidget ||
            !qobject_cast<QToolButton*>(pButton->m_pWidget))
            continue;
        CCmdUI ui(pButton->GetID());
        if (pTarget->SendMessage(WM_UPDATECOMMANDUI, 0, reinterpret_cast<LPARAM>(&ui)) == 0)
            continue;
        UINT nStyle = pButton->GetStyle();
        if (ui.m_bEnableChanged)
            nStyle = ui.m_bEnabled ? (nStyle & ~TBBS_DISABLED) : (nStyle | TBBS_DISABLED);
        if (ui.m_bCheckChanged)
            nStyle = ui.m_nCheck != 0 ? (nStyle | TBBS_CHECKED) : (nStyle & ~TBBS_CHECKED);
        if (nStyle != pButton->GetStyle())
            pButton->SetStyle(nStyle);
    }
}

bool CToolBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Notifications of the bar's own controls go to their buttons.
    CWnd* pControl = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
    if (!pControl)
        return false;
    const UINT nCode = HIWORD(wParam);
    for (const auto& pButton : m_aButtons)
        if (pButton->OnControlCommand(nCode, pControl))
            return true;
    return false;
}

void CToolBar::OnDestroy()
{
    // The widgets go with the window; the buttons stay, without them.
    for (const auto& pButton : m_aButtons)
    {
        pButton->DestroyButtonWidget();
        pButton->m_pAction = nullptr;
        pButton->m_pWidget = nullptr;
    }
    if (m_nIdleHandler >= 0 && CApp::Get())
        CApp::Get()->RemoveIdleHandler(m_nIdleHandler);
    m_nIdleHandler = -1;
}

} // namespace Kit
