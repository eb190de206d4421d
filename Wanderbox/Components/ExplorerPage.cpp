#include "Wanderbox/Components/ExplorerPage.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Polyglot/Polyglot.h"
#include "Wanderbox/Components/WanderboxComponent.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Reflect.h"

#include <functional>

namespace QM::Wanderbox
{

using QM::Polyglot::CPolyglot;

namespace
{

// A control of the page: made each time the page is shown, its notification handed to the
// page. The page keeps it (the preference page does not own its custom controls).
template <class TControl> class CPageControl : public TControl, public QM::SDK::IPFCustomControl
{
public:
    using FCreate = std::function<bool(TControl&, Win::CWnd*, int)>;
    CPageControl(FCreate fnCreate, std::function<void(Win::UINT)> fnNotify = {}, std::function<void()> fnShow = {})
        : m_fnCreate(std::move(fnCreate)), m_fnNotify(std::move(fnNotify)), m_fnShow(std::move(fnShow))
    {
    }
    ~CPageControl() override
    {
        if (this->IsWindow())
            this->DestroyWindow();
    }
    using TControl::Create;
    int Create(Win::CWnd* pParent, int nId) override
    {
        if (this->IsWindow())
            this->DestroyWindow();
        return m_fnCreate(*this, pParent, nId) ? 1 : 0;
    }
    void Apply() override { m_fnApply ? m_fnApply() : void(); }
    void Cancel() override { m_fnCancel ? m_fnCancel() : void(); }
    void Show() override { m_fnShow ? m_fnShow() : void(); }
    void Release() override {}
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override
    {
        if (message == Win::OCM_COMMAND && m_fnNotify)
        {
            m_fnNotify(Win::HIWORD(wParam));
            return 1;
        }
        return TControl::WindowProc(message, wParam, lParam);
    }
    bool Shown() { return this->IsWindow(); }

    std::function<void()> m_fnApply;
    std::function<void()> m_fnCancel;

private:
    FCreate m_fnCreate;
    std::function<void(Win::UINT)> m_fnNotify;
    std::function<void()> m_fnShow;
};

const wchar_t* const kNoKeyringText = L"No keyring is running: the password is kept in a file only you can read";

const wchar_t* const kFieldCaptions[] = {L"Name", L"Host", L"Port", L"User", L"Password", L"Key file", L"Base folder"};
// The page is about 450 pixels wide: the list on the left, the fields beside it.
constexpr int kLeft = 160;
constexpr int kLabelWidth = 75;
constexpr int kFieldWidth = 205;
constexpr int kRowHeight = 28;

Win::RECT Row(int nRow)
{
    const int nTop = 12 + nRow * kRowHeight;
    return Win::RECT{kLeft + kLabelWidth, nTop, kLeft + kLabelWidth + kFieldWidth, nTop + 22};
}

std::wstring PortText(int nPort)
{
    return nPort > 0 ? std::to_wstring(nPort) : std::wstring();
}

int PortOf(const std::wstring& sText)
{
    try
    {
        const int n = std::stoi(sText);
        return n > 0 && n <= 65535 ? n : 0;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

} // namespace

class CExplorerPage::CControls
{
public:
    std::unique_ptr<CPageControl<Win::CListBox>> pList;
    std::unique_ptr<CPageControl<Win::CButton>> pAdd;
    std::unique_ptr<CPageControl<Win::CButton>> pRemove;
    std::unique_ptr<CPageControl<Win::CComboBox>> pProtocol;
    std::unique_ptr<CPageControl<Win::CComboBox>> pMode;
    std::unique_ptr<CPageControl<Win::CEdit>> apFields[kFieldCount];
    std::unique_ptr<CPageControl<Win::CStatic>> pNoKeyring;
    std::unique_ptr<CPageControl<Win::CButton>> pStorePassword;
};

CExplorerPage::CExplorerPage(CWanderboxComponent& component) : m_component(component), m_pControls(std::make_unique<CControls>())
{
    CControls& c = *m_pControls;
    c.pList = std::make_unique<CPageControl<Win::CListBox>>(
        [](Win::CListBox& list, Win::CWnd* pParent, int nId)
        {
            return list.Create(Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::WS_BORDER | Win::LBS_NOTIFY,
                               Win::RECT{10, 12, 150, 290}, pParent, Win::UINT(nId));
        },
        [this](Win::UINT nCode)
        {
            if (nCode == Win::LBN_SELCHANGE)
                OnSelect(m_pControls->pList->GetCurSel());
        });
    auto button = [](const wchar_t* pszCaption, Win::RECT rc)
    {
        return [pszCaption, rc](Win::CButton& b, Win::CWnd* pParent, int nId)
        {
            return b.Create(CPolyglot::LoadStr(pszCaption), Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::BS_PUSHBUTTON,
                            rc, pParent, Win::UINT(nId));
        };
    };
    c.pAdd = std::make_unique<CPageControl<Win::CButton>>(button(L"Add", Win::RECT{10, 298, 76, 322}),
                                                          [this](Win::UINT nCode)
                                                          {
                                                              if (nCode == Win::BN_CLICKED)
                                                                  OnAdd();
                                                          });
    c.pRemove = std::make_unique<CPageControl<Win::CButton>>(button(L"Remove", Win::RECT{84, 298, 150, 322}),
                                                             [this](Win::UINT nCode)
                                                             {
                                                                 if (nCode == Win::BN_CLICKED)
                                                                     OnRemove();
                                                             });
    for (int i = 0; i < kFieldCount; ++i)
    {
        const int nRow = i < 1 ? 0 : i + 1; // the protocol's row follows the name
        const Win::DWORD dwExtra = i == kPassword ? Win::ES_PASSWORD : 0;
        c.apFields[i] = std::make_unique<CPageControl<Win::CEdit>>(
            [nRow, dwExtra](Win::CEdit& edit, Win::CWnd* pParent, int nId)
            {
                return edit.Create(Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::WS_BORDER | Win::ES_AUTOHSCROLL | dwExtra,
                                   Row(nRow), pParent, Win::UINT(nId));
            });
    }
    auto combo = [](int nRow, std::vector<std::wstring> aItems)
    {
        return [nRow, aItems](Win::CComboBox& box, Win::CWnd* pParent, int nId)
        {
            Win::RECT rc = Row(nRow);
            rc.bottom += 100;
            if (!box.Create(Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::CBS_DROPDOWNLIST, rc, pParent, Win::UINT(nId)))
                return false;
            for (const std::wstring& sItem : aItems)
                box.AddString(sItem);
            return true;
        };
    };
    c.pProtocol = std::make_unique<CPageControl<Win::CComboBox>>(combo(1, {L"FTP", L"FTPS", L"SFTP"}));
    // Below the fields, across the label column too: shown only while no keyring runs.
    const int nNoticeTop = Row(kFieldCount + 2).top;
    c.pNoKeyring = std::make_unique<CPageControl<Win::CStatic>>(
        [nNoticeTop](Win::CStatic& text, Win::CWnd* pParent, int nId)
        {
            return text.Create(CPolyglot::LoadStr(kNoKeyringText), Win::WS_CHILD | Win::SS_LEFT | Win::SS_NOPREFIX,
                               Win::RECT{kLeft, nNoticeTop, kLeft + kLabelWidth + kFieldWidth, nNoticeTop + 34},
                               pParent, Win::UINT(nId));
        });
    c.pStorePassword = std::make_unique<CPageControl<Win::CButton>>(
        [nNoticeTop](Win::CButton& box, Win::CWnd* pParent, int nId)
        {
            return box.Create(CPolyglot::LoadStr(L"Store the password"),
                              Win::WS_CHILD | Win::WS_TABSTOP | Win::BS_AUTOCHECKBOX,
                              Win::RECT{kLeft, nNoticeTop + 36, kLeft + kLabelWidth + kFieldWidth, nNoticeTop + 58},
                              pParent, Win::UINT(nId));
        });
    // The last control made fills the page: every other one is there by then.
    c.pMode = std::make_unique<CPageControl<Win::CComboBox>>(
        combo(kFieldCount + 1, {CPolyglot::LoadStr(L"Passive"), CPolyglot::LoadStr(L"Active")}), std::function<void(Win::UINT)>(),
        [this] { Fill(); });
    c.pMode->m_fnApply = [this] { OnApply(); };
    c.pMode->m_fnCancel = [this] { OnCancel(); };
}

CExplorerPage::~CExplorerPage() = default;

void CExplorerPage::Declare(QM::SDK::IApplication* pApp)
{
    QM::SDK::IASManager* pPrefs = pApp ? pApp->GetASManager() : nullptr;
    QM::SDK::IPreferenceTab* pTab = pPrefs ? pPrefs->AddPreferenceTab(kPagePath) : nullptr;
    if (!pTab)
        return;
    CControls& c = *m_pControls;
    for (int i = 0; i < kFieldCount; ++i)
    {
        const Win::RECT rc = Row(i < 1 ? 0 : i + 1);
        pTab->AddLabel(Win::RECT{kLeft, rc.top + 3, kLeft + kLabelWidth - 5, rc.bottom}, CPolyglot::LoadStr(kFieldCaptions[i]), 0);
    }
    const Win::RECT rcProtocol = Row(1);
    pTab->AddLabel(Win::RECT{kLeft, rcProtocol.top + 3, kLeft + kLabelWidth - 5, rcProtocol.bottom}, CPolyglot::LoadStr(L"Protocol"), 0);
    const Win::RECT rcMode = Row(kFieldCount + 1);
    pTab->AddLabel(Win::RECT{kLeft, rcMode.top + 3, kLeft + kLabelWidth - 5, rcMode.bottom}, CPolyglot::LoadStr(L"FTP mode"), 0);
    pTab->AddCustomControl(c.pList.get());
    pTab->AddCustomControl(c.pAdd.get());
    pTab->AddCustomControl(c.pRemove.get());
    pTab->AddCustomControl(c.apFields[kName].get());
    pTab->AddCustomControl(c.pProtocol.get());
    for (int i = kName + 1; i < kFieldCount; ++i)
        pTab->AddCustomControl(c.apFields[i].get());
    pTab->AddCustomControl(c.pNoKeyring.get());
    pTab->AddCustomControl(c.pStorePassword.get());
    pTab->AddCustomControl(c.pMode.get());
}

Win::CEdit* CExplorerPage::Field(EField eField) const
{
    return m_pControls->apFields[eField]->Shown() ? m_pControls->apFields[eField].get() : nullptr;
}
Win::CComboBox* CExplorerPage::Protocol() const
{
    return m_pControls->pProtocol->Shown() ? m_pControls->pProtocol.get() : nullptr;
}
Win::CComboBox* CExplorerPage::FtpMode() const
{
    return m_pControls->pMode->Shown() ? m_pControls->pMode.get() : nullptr;
}
Win::CListBox* CExplorerPage::List() const
{
    return m_pControls->pList->Shown() ? m_pControls->pList.get() : nullptr;
}
Win::CStatic* CExplorerPage::NoKeyringNotice() const
{
    return m_bNoKeyring && m_pControls->pNoKeyring->Shown() ? m_pControls->pNoKeyring.get() : nullptr;
}
Win::CButton* CExplorerPage::StorePassword() const
{
    return m_bNoKeyring && m_pControls->pStorePassword->Shown() ? m_pControls->pStorePassword.get() : nullptr;
}

void CExplorerPage::Fill()
{
    if (!m_bLoaded)
    {
        m_aEdited = m_component.GetConnections();
        m_nSelected = m_aEdited.empty() ? -1 : 0;
        m_bLoaded = true;
    }
    // Where the password is typed, the user hears that it would go to a file rather than a
    // keyring, and may keep it out of any store.
    QM::SDK::IQMRegistryManager* pStore = m_component.GetApplication() ? m_component.GetApplication()->GetRegistryManager() : nullptr;
    m_bNoKeyring = pStore && pStore->SecretsKeptInFile();
    m_pControls->pNoKeyring->ShowWindow(m_bNoKeyring ? Win::SW_SHOW : Win::SW_HIDE);
    m_pControls->pStorePassword->ShowWindow(m_bNoKeyring ? Win::SW_SHOW : Win::SW_HIDE);
    if (Win::CListBox* pList = List())
    {
        pList->ResetContent();
        for (const SConnection& c : m_aEdited)
            pList->AddString(c.sName);
        pList->SetCurSel(m_nSelected);
    }
    LoadFields();
}

void CExplorerPage::LoadFields()
{
    const SConnection none;
    const SConnection& c = m_nSelected >= 0 && m_nSelected < int(m_aEdited.size()) ? m_aEdited[m_nSelected] : none;
    const std::wstring aTexts[kFieldCount] = {c.sName, c.sHost, PortText(c.nPort), c.sUser, c.sPassword, c.sKeyFile, c.sBaseFolder};
    for (int i = 0; i < kFieldCount; ++i)
        if (Win::CEdit* pEdit = Field(EField(i)))
        {
            pEdit->SetWindowText(aTexts[i]);
            pEdit->EnableWindow(m_nSelected >= 0);
        }
    if (Win::CComboBox* pProtocol = Protocol())
    {
        pProtocol->SetCurSel(m_nSelected >= 0 ? int(c.eProtocol) : -1);
        pProtocol->EnableWindow(m_nSelected >= 0);
    }
    if (Win::CComboBox* pMode = FtpMode())
    {
        pMode->SetCurSel(m_nSelected >= 0 ? (c.bActiveMode ? 1 : 0) : -1);
        pMode->EnableWindow(m_nSelected >= 0);
    }
    if (Win::CButton* pStore = StorePassword())
    {
        pStore->SetCheck(c.bStorePassword ? Win::BST_CHECKED : Win::BST_UNCHECKED);
        pStore->EnableWindow(m_nSelected >= 0);
    }
}

void CExplorerPage::StoreFields()
{
    if (m_nSelected < 0 || m_nSelected >= int(m_aEdited.size()) || !Field(kName))
        return;
    SConnection& c = m_aEdited[m_nSelected];
    std::wstring* apTexts[kFieldCount] = {&c.sName, &c.sHost, nullptr, &c.sUser, &c.sPassword, &c.sKeyFile, &c.sBaseFolder};
    for (int i = 0; i < kFieldCount; ++i)
        if (apTexts[i])
            *apTexts[i] = Field(EField(i))->GetWindowText();
    c.nPort = PortOf(Field(kPort)->GetWindowText());
    if (Protocol() && Protocol()->GetCurSel() >= 0)
        c.eProtocol = EProtocol(Protocol()->GetCurSel());
    if (FtpMode())
        c.bActiveMode = FtpMode()->GetCurSel() == 1;
    if (StorePassword())
        c.bStorePassword = StorePassword()->GetCheck() == Win::BST_CHECKED;
    if (Win::CListBox* pList = List(); pList && pList->GetText(m_nSelected) != c.sName)
    {
        // The row shows the new name; the list's selection stays where the user put it (a click
        // on another row stores the fields of this one first).
        const int nCurrent = pList->GetCurSel();
        pList->DeleteString(m_nSelected);
        pList->InsertString(m_nSelected, c.sName);
        pList->SetCurSel(nCurrent);
    }
}

const std::vector<SConnection>& CExplorerPage::Edited()
{
    if (!m_bLoaded)
        Fill();
    StoreFields();
    return m_aEdited;
}

void CExplorerPage::OnSelect(int nIndex)
{
    StoreFields();
    m_nSelected = nIndex >= 0 && nIndex < int(m_aEdited.size()) ? nIndex : -1;
    if (Win::CListBox* pList = List())
        pList->SetCurSel(m_nSelected);
    LoadFields();
}

void CExplorerPage::OnAdd()
{
    StoreFields();
    // A name no other connection has, which the user then changes.
    std::wstring sName = CPolyglot::LoadStr(L"New connection");
    for (int n = 2; !RefusedConnectionName(m_aEdited, sName).empty(); ++n)
        sName = CPolyglot::LoadStr(L"New connection") + L" " + std::to_wstring(n);
    SConnection c;
    c.sName = sName;
    m_aEdited.push_back(c);
    m_nSelected = int(m_aEdited.size()) - 1;
    if (Win::CListBox* pList = List())
    {
        pList->AddString(sName);
        pList->SetCurSel(m_nSelected);
    }
    LoadFields();
}

void CExplorerPage::OnRemove()
{
    if (m_nSelected < 0 || m_nSelected >= int(m_aEdited.size()))
        return;
    StoreFields();
    m_aEdited.erase(m_aEdited.begin() + m_nSelected);
    if (Win::CListBox* pList = List())
        pList->DeleteString(m_nSelected);
    if (m_nSelected >= int(m_aEdited.size()))
        m_nSelected = int(m_aEdited.size()) - 1;
    if (Win::CListBox* pList = List())
        pList->SetCurSel(m_nSelected);
    LoadFields();
}

void CExplorerPage::OnApply()
{
    if (!m_bLoaded)
        return; // the page was not shown: nothing was edited
    StoreFields();
    if (const std::wstring sWhy = m_component.SetConnections(m_aEdited); !sWhy.empty())
    {
        // The stored list stays; the page keeps what the user typed to mend it.
        Win::MessageBox(nullptr, CPolyglot::LoadStr(sWhy), {}, Win::MB_OK | Win::MB_ICONWARNING);
        return;
    }
    m_bLoaded = false;
}

void CExplorerPage::OnCancel()
{
    m_bLoaded = false;
    m_aEdited.clear();
    m_nSelected = -1;
}

} // namespace QM::Wanderbox
