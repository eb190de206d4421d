#include "Plugins/MySQL/NewConnectionDialog.h"

#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/PluginTexts.h"
#include "Win/Gui/MessageBox.h"

namespace DbDesk
{

namespace
{

// The TLS choices in the combo's order, and the modes they stand for.
const ETLSMode kTLSModes[] = {ETLSMode::ByHost, ETLSMode::Off, ETLSMode::Preferred, ETLSMode::Required};

} // namespace

CSQLNewConnectionDialog::CSQLNewConnectionDialog(Win::CWnd* pParent)
    : Win::CDialog(Tr("Add new MySQL connection"), 380, 300, pParent)
{
}

CSQLNewConnectionDialog::~CSQLNewConnectionDialog() = default;

bool CSQLNewConnectionDialog::OnInitDialog()
{
    struct SField
    {
        const char* pszLabel;
        Win::UINT nLabel;
        Win::UINT nEdit;
        Win::DWORD dwStyle;
    };
    const SField aFields[] = {
        {"Connection &Alias", 1035, kAlias, Win::ES_AUTOHSCROLL},
        {"&Host/IP", 1036, kHost, Win::ES_AUTOHSCROLL},
        {"&Port", 1037, kPort, Win::ES_AUTOHSCROLL},
        {"&Database", 1038, kDatabase, Win::ES_AUTOHSCROLL},
        {"&User Name", 1039, kUserName, Win::ES_AUTOHSCROLL},
        {"&Password", 1040, kPassword, Win::ES_AUTOHSCROLL | Win::ES_PASSWORD},
    };
    int y = 12;
    for (const SField& field : aFields)
    {
        AddStatic(Tr(field.pszLabel), Win::RECT{12, y + 3, 130, y + 21}, Win::SS_LEFT, field.nLabel);
        AddEdit(field.nEdit, Win::RECT{136, y, 368, y + 24}, field.dwStyle);
        y += 30;
    }
    AddStatic(Tr("&TLS"), Win::RECT{12, y + 3, 130, y + 21}, Win::SS_LEFT, 1041);
    if (Win::CComboBox* pTLS = AddComboBox(kTLS, Win::RECT{136, y, 368, y + 24}))
    {
        for (const char* psz : {"By host (loopback preferred, others required)", "Off", "Preferred",
                                "Required, certificate checked"})
            pTLS->AddString(Tr(psz));
        pTLS->SetCurSel(0);
    }
    y += 30;
    AddStatic(Tr("&CA file"), Win::RECT{12, y + 3, 130, y + 21}, Win::SS_LEFT, 1042);
    AddEdit(kTLSCA, Win::RECT{136, y, 368, y + 24});
    y += 36;
    AddButton(Win::IDOK, Tr("&OK"), Win::RECT{196, y, 278, y + 28}, Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, Tr("&Cancel"), Win::RECT{286, y, 368, y + 28});

    SetDlgItemText(kPort, L"3306");
    if (m_pSource)
    {
        const SSQLConnectionInfo& info = m_pSource->m_info;
        SetDlgItemText(kUserName, info.UserName);
        SetDlgItemText(kPassword, info.Password);
        SetDlgItemText(kHost, info.Host);
        SetDlgItemText(kAlias, info.Alias);
        SetDlgItemText(kPort, info.Port);
        for (int i = 0; i < 4; ++i)
            if (kTLSModes[i] == m_pSource->m_tls.eMode)
                if (auto* pTLS = GetControl<Win::CComboBox>(kTLS))
                    pTLS->SetCurSel(i);
        SetDlgItemText(kTLSCA, m_pSource->m_tls.sCA);
        if (Win::CWnd* pDatabase = GetDlgItem(kDatabase))
            pDatabase->SetFocus();
    }
    return true;
}

void CSQLNewConnectionDialog::OnOK()
{
    SSQLConnectionInfo info;
    info.UserName = GetDlgItemText(kUserName);
    info.Password = GetDlgItemText(kPassword);
    info.Host = GetDlgItemText(kHost);
    info.Port = GetDlgItemText(kPort);
    info.Alias = GetDlgItemText(kAlias);
    info.Database = GetDlgItemText(kDatabase);
    if (info.Host.empty())
    {
        Win::MessageBox(this, Tr("The host value can not be blank!"), std::wstring(), Win::MB_OK | Win::MB_ICONWARNING);
        if (Win::CWnd* pHost = GetDlgItem(kHost))
            pHost->SetFocus();
        return;
    }
    SSQLTLSSettings tls;
    if (auto* pTLS = GetControl<Win::CComboBox>(kTLS))
    {
        const int n = pTLS->GetCurSel();
        tls.eMode = n >= 0 && n < 4 ? kTLSModes[n] : ETLSMode::ByHost;
    }
    tls.sCA = GetDlgItemText(kTLSCA);
    const bool bAdded = m_pManager && m_pManager->AddConnection(info, false, tls);
    info.Password.assign(info.Password.size(), L'\0');
    if (!bAdded)
        return;
    WipePassword();
    EndDialog(Win::IDOK);
}

void CSQLNewConnectionDialog::OnCancel()
{
    WipePassword();
    EndDialog(Win::IDCANCEL);
}

void CSQLNewConnectionDialog::WipePassword()
{
    SetDlgItemText(kPassword, std::wstring());
}

} // namespace DbDesk
