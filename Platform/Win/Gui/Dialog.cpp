#include "Win/Gui/DialogPrivate.h"
#include "Win/Gui/Reflect.h"

namespace Win
{

// CDialogControl ------------------------------------------------------------------------------

bool CDialogControl::CreateControl(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle,
                                   const std::wstring& sText)
{
    if (pParent == nullptr || pParent->GetWidget() == nullptr)
        return false;
    m_dwControlStyle = dwStyle;
    m_sInitialText = sText;
    // The Qt controls scroll themselves; the window's own scroll bars would double them.
    const DWORD dwWndStyle = (dwStyle | WS_CHILD) & ~(WS_POPUP | WS_VSCROLL | WS_HSCROLL);
    CQuiet quiet(this);
    if (!CWnd::Create(pParent, nID, rect, dwWndStyle, {}, 0))
        return false;
    GetWidget()->setProperty(kGroupStart, (dwStyle & WS_GROUP) != 0);
    return true;
}

bool CDialogControl::Create(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle,
                            const std::wstring& sText, DWORD /*dwExStyle*/)
{
    return CreateControl(pParent, nID, rect, dwStyle, sText);
}

std::wstring CDialogControl::GetWindowText() const
{
    return GetWidget() != nullptr ? GetControlText() : std::wstring();
}

void CDialogControl::SetWindowText(const std::wstring& sText)
{
    if (GetWidget() != nullptr)
        SetControlText(sText);
}

LRESULT CDialogControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SETTEXT:
        SetWindowText(lParam != 0 ? std::wstring(reinterpret_cast<const wchar_t*>(lParam)) : std::wstring());
        return 1;
    case WM_GETTEXTLENGTH:
        return LRESULT(GetWindowText().size());
    case WM_GETTEXT:
    {
        // wParam: the buffer's size in characters, with the terminating null.
        auto* pBuffer = reinterpret_cast<wchar_t*>(lParam);
        if (pBuffer == nullptr || wParam == 0)
            return 0;
        const std::wstring sText = GetWindowText();
        const std::size_t n = std::min<std::size_t>(sText.size(), std::size_t(wParam) - 1);
        std::copy_n(sText.data(), n, pBuffer);
        pBuffer[n] = L'\0';
        return LRESULT(n);
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CDialogControl::Notify(UINT nCode)
{
    if (m_nQuiet > 0 || !IsWindow())
        return;
    const WPARAM wParam = MAKEWPARAM(int(GetDlgCtrlID()), int(nCode));
    // The control itself first: one that handles its own notification keeps it from the parent.
    if (SendMessage(OCM_COMMAND, wParam, HandleParam(this)) != 0)
        return;
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, wParam, HandleParam(this));
}

// CDialog -------------------------------------------------------------------------------------

// The dialog's Qt side: the toolkit's accept and reject (Escape, and closing when the toolkit
// does it) become the IDOK and IDCANCEL commands a Windows dialog gets.
class CDialogWidget final : public QDialog
{
public:
    CDialogWidget(CDialog* pDialog, QWidget* pParent) : QDialog(pParent), m_pDialog(pDialog)
    {
        // A dialog going away is never the application's last window closing.
        setAttribute(Qt::WA_QuitOnClose, false);
    }

    void accept() override { Command(IDOK); }
    void reject() override { Command(IDCANCEL); }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
        const auto mods = pEvent->modifiers() & ~Qt::KeypadModifier;
        if (bEnter && mods == Qt::NoModifier && !HasDefaultButton())
        {
            // A Windows dialog's default command is IDOK even without such a button.
            Command(IDOK);
            return;
        }
        QDialog::keyPressEvent(pEvent);
    }

    void hideEvent(QHideEvent* pEvent) override
    {
        QDialog::hideEvent(pEvent);
        // Hidden by anyone but EndDialog: an invisible modal loop would lock the program.
        if (!pEvent->spontaneous() && m_pDialog->m_pLoop != nullptr && !m_pDialog->m_bEnded)
            m_pDialog->m_pLoop->exit();
    }

private:
    bool HasDefaultButton() const
    {
        const QList<QPushButton*> buttons = findChildren<QPushButton*>();
        return std::any_of(buttons.begin(), buttons.end(),
                           [](const QPushButton* pButton)
                           { return pButton->isDefault() && pButton->isVisible(); });
    }

    void Command(int nID)
    {
        if (m_pDialog->IsWindow())
            m_pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(nID, int(BN_CLICKED)), 0);
    }

    CDialog* m_pDialog;
};

CDialog::CDialog(const std::wstring& sCaption, int cx, int cy, CWnd* pParent)
    : m_sCaption(sCaption), m_cx(std::max(cx, 1)), m_cy(std::max(cy, 1)), m_pParentWnd(pParent)
{
}

CDialog::~CDialog()
{
    ReleaseWindow();
}

QWidget* CDialog::CreateWidget(QWidget* pParent)
{
    auto* pDialog = new CDialogWidget(this, pParent);
    // A dialog is a window of its own to the toolkit; a page is a plain child.
    if (m_bChildForm)
        pDialog->setWindowFlags(Qt::Widget);
    pDialog->setFixedSize(m_cx, m_cy);
    return pDialog;
}

void CDialog::ReleaseWindow()
{
    if (IsWindow())
        DestroyWindow();
    m_aOwnedControls.clear();
}

int CDialog::DoModal()
{
    if (m_bRunning || IsWindow())
        return -1;
    m_bRunning = true;
    m_bEnded = false;
    m_nResult = IDCANCEL;
    struct SRelease
    {
        CDialog* pDialog;
        ~SRelease()
        {
            pDialog->ReleaseWindow();
            pDialog->m_bRunning = false;
        }
    } release{this};

    if (!CreateOverOwner())
        return -1;

    OnInitDialog();
    if (m_bEnded || !IsWindow())
        return m_nResult;

    SDialogRequest request;
    request.eKind = EDialogKind::Dialog;
    request.sCaption = CWnd::GetWindowText();
    request.pDialog = this;
    FillRequest(request);
    if (std::optional<SDialogAnswer> answer = ResolveDialogRequest(request))
    {
        if (!m_bEnded)
        {
            m_nResult = answer->nResult;
            m_bEnded = true;
            TakeAnswer(*answer);
        }
        return m_nResult;
    }
    RunModalLoop();
    return m_nResult;
}

void CDialog::RunModalLoop()
{
    auto* pDialog = static_cast<QDialog*>(GetWidget());

    // Without a default button Qt would make the first push button the default, where
    // Windows sends IDOK: the IDOK button is the default, or Enter reaches the dialog itself.
    const QList<QPushButton*> buttons = pDialog->findChildren<QPushButton*>();
    if (std::none_of(buttons.begin(), buttons.end(), [](const QPushButton* p) { return p->isDefault(); }))
    {
        if (auto* pOk = dynamic_cast<CButton*>(GetDlgItem(IDOK));
            pOk != nullptr && qobject_cast<QPushButton*>(pOk->GetWidget()) != nullptr)
            static_cast<QPushButton*>(pOk->GetWidget())->setDefault(true);
        else
            for (QPushButton* pButton : buttons)
                pButton->setAutoDefault(false);
    }

    CentreOverOwner();

    QPointer<QDialog> guard(pDialog);
    QEventLoop loop;
    // The owner (or anyone) may take the window away while the loop runs.
    QObject::connect(pDialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    pDialog->setWindowModality(Qt::ApplicationModal);
    // A wait cursor left up by the caller would hide that the dialog wants input.
    const bool bOverride = QApplication::overrideCursor() != nullptr;
    if (bOverride)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    ShowWindow(SW_SHOW);
    if (!m_bEnded && guard && pDialog->isVisible())
    {
        m_pLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_pLoop = nullptr;
    }
    if (bOverride)
        QApplication::restoreOverrideCursor();
    m_bEnded = true;
}

bool CDialog::CreateOverOwner()
{
    CWnd* pOwner = m_pParentWnd;
    if (pOwner == nullptr && CApp::Get() != nullptr)
        pOwner = CApp::Get()->GetMainWnd();
    if (pOwner != nullptr && pOwner->GetWidget() == nullptr)
        pOwner = nullptr;
    return Create(pOwner, 0, RECT{0, 0, m_cx, m_cy}, m_dwDialogStyle, m_sCaption);
}

void CDialog::CentreOverOwner()
{
    QWidget* pDialog = GetWidget();
    QWidget* pOwner = pDialog->parentWidget() != nullptr ? pDialog->parentWidget()->window() : nullptr;
    QRect area;
    if (pOwner != nullptr && pOwner->isVisible() && !m_bCentredOnScreen)
        area = pOwner->frameGeometry();
    else if (QScreen* pScreen = pDialog->screen())
        area = pScreen->availableGeometry();
    if (area.isValid())
        pDialog->move(area.center() - QPoint(pDialog->width() / 2, pDialog->height() / 2));
}

bool CDialog::ShowModeless(bool bBlockOthers)
{
    if (m_bRunning || IsWindow())
        return false;
    m_bEnded = false;
    m_nResult = IDCANCEL;
    if (!CreateOverOwner())
        return false;
    OnInitDialog();
    if (m_bEnded || !IsWindow())
        return IsWindow();
    CentreOverOwner();
    if (bBlockOthers)
        GetWidget()->setWindowModality(Qt::ApplicationModal);
    ShowWindow(SW_SHOW);
    return true;
}

bool CDialog::CreateModeless(CWnd* pParent, DWORD dwStyle)
{
    if (m_bRunning || IsWindow())
        return false;
    m_bModeless = true;
    m_bEnded = false;
    m_nResult = IDCANCEL;
    m_bChildForm = (dwStyle & WS_CHILD) != 0;
    if (m_bChildForm && (pParent == nullptr || pParent->GetWidget() == nullptr))
        return false;
    if (!m_bChildForm && pParent == nullptr && CApp::Get() != nullptr)
        pParent = CApp::Get()->GetMainWnd();
    if (pParent != nullptr && pParent->GetWidget() == nullptr)
        pParent = nullptr;
    // A modeless window of an owner is the owner's tool window, as an owned window is on
    // Windows: it stays above the owner, and the owner's hot keys go on acting while it is
    // the active window (the toolkit keeps a tool window's parent's shortcuts working).
    const DWORD dwExStyle = !m_bChildForm && pParent != nullptr ? WS_EX_TOOLWINDOW : 0;
    if (!Create(pParent, 0, RECT{0, 0, m_cx, m_cy}, dwStyle & ~WS_VISIBLE, m_sCaption, dwExStyle))
        return false;
    OnInitDialog();
    if (!IsWindow())
        return false;
    if (m_bChildForm)
    {
        // The toolkit moves a focused button's automatic default to the window around the
        // page, so a page would lose its default button to whichever button had the focus
        // last: the page keeps its default button fixed, and Enter presses it.
        for (QPushButton* pButton : GetWidget()->findChildren<QPushButton*>())
            pButton->setAutoDefault(false);
        if (dwStyle & WS_VISIBLE)
            ShowWindow(SW_SHOW);
    }
    return true;
}

void CDialog::EndDialog(int nResult)
{
    m_nResult = nResult;
    m_bEnded = true;
    if (QWidget* pWidget = GetWidget())
        pWidget->hide();
    if (m_pLoop != nullptr)
        m_pLoop->exit(nResult);
}

bool CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return false;
    switch (LOWORD(wParam))
    {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

void CDialog::OnClose()
{
    // A dialog's close button is its Cancel, as the Windows dialog manager makes it.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, int(BN_CLICKED)), 0);
}

bool CDialog::ClickButton(UINT nID)
{
    if (!IsWindow())
        return false;
    CWnd* pItem = GetDlgItem(nID);
    if (auto* pButton = dynamic_cast<CButton*>(pItem))
        return pButton->Click();
    if (pItem == nullptr && (nID == UINT(IDOK) || nID == UINT(IDCANCEL)))
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(int(nID), int(BN_CLICKED)), 0);
        return true;
    }
    return false;
}

bool CDialog::SetDlgItemText(UINT nID, const std::wstring& sText)
{
    if (auto* pCtrl = dynamic_cast<CDialogControl*>(GetDlgItem(nID)))
    {
        pCtrl->SetWindowText(sText);
        return true;
    }
    if (CWnd* pItem = GetDlgItem(nID))
    {
        pItem->SetWindowText(sText);
        return true;
    }
    return false;
}

std::wstring CDialog::GetDlgItemText(UINT nID) const
{
    if (auto* pCtrl = dynamic_cast<CDialogControl*>(GetDlgItem(nID)))
        return pCtrl->GetWindowText();
    if (CWnd* pItem = GetDlgItem(nID))
        return pItem->GetWindowText();
    return {};
}

bool CDialog::SetDlgItemInt(UINT nID, int nValue)
{
    return SetDlgItemText(nID, std::to_wstring(nValue));
}

int CDialog::GetDlgItemInt(UINT nID, bool* pbTranslated, bool bSigned) const
{
    if (pbTranslated != nullptr)
        *pbTranslated = false;
    const std::wstring sText = GetDlgItemText(nID);
    std::size_t i = 0;
    while (i < sText.size() && std::iswspace(wint_t(sText[i])))
        ++i;
    bool bNegative = false;
    if (i < sText.size() && (sText[i] == L'-' || sText[i] == L'+'))
    {
        bNegative = sText[i] == L'-';
        if (bNegative && !bSigned)
            return 0;
        ++i;
    }
    long long nValue = 0;
    const std::size_t nDigitsStart = i;
    for (; i < sText.size() && sText[i] >= L'0' && sText[i] <= L'9'; ++i)
    {
        nValue = nValue * 10 + (sText[i] - L'0');
        if (nValue > static_cast<long long>(INT_MAX) + 1)
            return 0;
    }
    if (i == nDigitsStart)
        return 0;
    while (i < sText.size() && std::iswspace(wint_t(sText[i])))
        ++i;
    if (i != sText.size())
        return 0;
    if (bNegative)
        nValue = -nValue;
    if (nValue < INT_MIN || nValue > INT_MAX)
        return 0;
    if (pbTranslated != nullptr)
        *pbTranslated = true;
    return int(nValue);
}

bool CDialog::CheckDlgButton(UINT nID, int nCheck)
{
    auto* pButton = GetControl<CButton>(nID);
    if (pButton == nullptr)
        return false;
    pButton->SetCheck(nCheck);
    return true;
}

int CDialog::IsDlgButtonChecked(UINT nID) const
{
    auto* pButton = GetControl<CButton>(nID);
    return pButton != nullptr ? pButton->GetCheck() : BST_UNCHECKED;
}

void CDialog::CheckRadioButton(UINT nFirstID, UINT nLastID, UINT nCheckID)
{
    for (CWnd* pChild : GetChildren())
    {
        auto* pButton = dynamic_cast<CButton*>(pChild);
        const UINT nID = pChild->GetDlgCtrlID();
        if (pButton != nullptr && pButton->IsRadio() && nID >= nFirstID && nID <= nLastID && nID != nCheckID)
            pButton->SetCheck(BST_UNCHECKED);
    }
    CheckDlgButton(nCheckID, BST_CHECKED);
}

UINT CDialog::GetCheckedRadioButton(UINT nFirstID, UINT nLastID) const
{
    for (CWnd* pChild : GetChildren())
    {
        auto* pButton = dynamic_cast<CButton*>(pChild);
        const UINT nID = pChild->GetDlgCtrlID();
        if (pButton != nullptr && pButton->IsRadio() && nID >= nFirstID && nID <= nLastID &&
            pButton->GetCheck() == BST_CHECKED)
            return nID;
    }
    return 0;
}

template <class T> T* CDialog::Keep(std::unique_ptr<T> pCtrl, bool bCreated)
{
    if (!bCreated)
        return nullptr;
    T* p = pCtrl.get();
    m_aOwnedControls.push_back(std::move(pCtrl));
    return p;
}

CWnd* CDialog::KeepControl(std::unique_ptr<CWnd> pCtrl)
{
    const bool bCreated = pCtrl && pCtrl->IsWindow();
    return Keep(std::move(pCtrl), bCreated);
}

CButton* CDialog::AddButton(UINT nID, const std::wstring& sText, const RECT& rect, DWORD dwStyle)
{
    auto pButton = std::make_unique<CButton>();
    const DWORD dwTab = (dwStyle & BS_TYPEMASK) == BS_GROUPBOX ? 0 : WS_TABSTOP;
    const bool bCreated = pButton->Create(sText, dwStyle | WS_CHILD | WS_VISIBLE | dwTab, rect, this, nID);
    return Keep(std::move(pButton), bCreated);
}

CStatic* CDialog::AddStatic(const std::wstring& sText, const RECT& rect, DWORD dwStyle, UINT nID)
{
    auto pStatic = std::make_unique<CStatic>();
    const bool bCreated = pStatic->Create(sText, dwStyle | WS_CHILD | WS_VISIBLE, rect, this, nID);
    return Keep(std::move(pStatic), bCreated);
}

CEdit* CDialog::AddEdit(UINT nID, const RECT& rect, DWORD dwStyle, const std::wstring& sText)
{
    auto pEdit = std::make_unique<CEdit>();
    const bool bCreated = pEdit->Create(dwStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, nID, sText);
    return Keep(std::move(pEdit), bCreated);
}

CListBox* CDialog::AddListBox(UINT nID, const RECT& rect, DWORD dwStyle)
{
    auto pList = std::make_unique<CListBox>();
    const bool bCreated = pList->Create(dwStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, nID);
    return Keep(std::move(pList), bCreated);
}

CTabCtrl* CDialog::AddTabCtrl(UINT nID, const RECT& rect, DWORD dwStyle)
{
    auto pTabs = std::make_unique<CTabCtrl>();
    const bool bCreated = pTabs->Create(dwStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, nID);
    return Keep(std::move(pTabs), bCreated);
}

CComboBox* CDialog::AddComboBox(UINT nID, const RECT& rect, DWORD dwStyle)
{
    auto pCombo = std::make_unique<CComboBox>();
    const bool bCreated = pCombo->Create(dwStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, nID);
    return Keep(std::move(pCombo), bCreated);
}

} // namespace Win
