#include "Projectory/Components/ProjectPropertiesDialog.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/dialogs/FolderDialog.h"
#include "Polyglot/Polyglot.h"
#include "Projectory/Components/Projectory.h"
#include "Win/CharType.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/ListBoxExtras.h"
#include "Win/Gui/Messages.h"
#include "Win/Path.h"

#include <algorithm>

namespace QM::Projectory
{

void CLibsListBox::OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags)
{
    if (nChar == Win::VK_DELETE)
    {
        if (auto* pDialog = dynamic_cast<CProjectPropertiesDialog*>(GetParent()))
            pDialog->RemoveSelectedLibrary();
        return;
    }
    Win::CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

CProjectPropertiesDialog::CProjectPropertiesDialog(Win::CWnd* pOwner, QM::SDK::IApplication* pApp)
    : Win::CDialog(L"Project Properties", Win::DluToPixelsX(351), Win::DluToPixelsY(311), pOwner), m_pApp(pApp)
{
}

std::vector<std::wstring> CProjectPropertiesDialog::SplitLibraries(const std::wstring& sLibs)
{
    std::vector<std::wstring> aPieces;
    std::size_t nStart = 0;
    for (std::size_t nEnd = sLibs.find(L';'); nEnd != std::wstring::npos; nEnd = sLibs.find(L';', nStart))
    {
        std::wstring sPiece = CProjectory::TrimText(sLibs.substr(nStart, nEnd - nStart));
        if (!sPiece.empty())
            aPieces.push_back(std::move(sPiece));
        nStart = nEnd + 1;
    }
    if (nStart < sLibs.size())
        aPieces.push_back(sLibs.substr(nStart));
    return aPieces;
}

std::wstring CProjectPropertiesDialog::AddStartFolder(const std::wstring& sLastEntry)
{
    std::wstring sFolder = sLastEntry;
    if (!sFolder.empty() && Win::Path::IsSeparator(sFolder.back()))
        sFolder.pop_back();
    const std::size_t nAt = sFolder.find_last_of(L"/\\");
    return nAt == std::wstring::npos ? sFolder : sFolder.substr(0, nAt);
}

std::vector<QM::SDK::IPreferenceVariable*> CProjectPropertiesDialog::LookUpSettings() const
{
    std::vector<QM::SDK::IPreferenceVariable*> aSettings;
    QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!pPrefs)
        return aSettings;
    // The stored settings are the edited ones, in the same order.
    for (const std::wstring& pszKey : CProjectory::StoredSettingKeys())
    {
        QM::SDK::IPreferenceVariable* pVariable = nullptr;
        try
        {
            pVariable = pPrefs->GetVariable(pszKey);
        }
        catch (const std::exception&)
        {
        }
        // A setting that cannot be found ends the list: the ones after it are left alone too.
        if (!pVariable)
            break;
        aSettings.push_back(pVariable);
    }
    return aSettings;
}

void CProjectPropertiesDialog::AddLibrary(const std::wstring& sFolder)
{
    m_libraries.AddString(sFolder);
    Win::CClientDC dc(&m_libraries);
    const int cx = int(dc.GetTextExtent(sFolder).cx);
    if (Win::GetListBoxHorizontalExtent(m_libraries) < cx)
        Win::SetListBoxHorizontalExtent(m_libraries, cx);
}

bool CProjectPropertiesDialog::OnInitDialog()
{
    using Win::DluToPixelsRect;
    const Win::DWORD dwGroup = Win::BS_GROUPBOX;
    AddButton(Win::IDC_STATIC, CProjectory::Translate("Settings"), DluToPixelsRect(6, 6, 338, 180), dwGroup);
    AddStatic(CProjectory::Translate("Project path:"), DluToPixelsRect(12, 18, 210, 8));
    Win::CEdit* pPath = AddEdit(kPath, DluToPixelsRect(12, 30, 321, 12), Win::ES_AUTOHSCROLL | Win::ES_READONLY);
    AddStatic(CProjectory::Translate("URL for debug:"), DluToPixelsRect(12, 48, 216, 9));
    AddEdit(kUrl, DluToPixelsRect(12, 60, 321, 12));
    AddStatic(CProjectory::Translate("Project home URL:"), DluToPixelsRect(12, 78, 221, 9));
    AddEdit(kHomeUrl, DluToPixelsRect(12, 90, 321, 12));
    AddStatic(CProjectory::Translate("Libraries:"), DluToPixelsRect(12, 108, 204, 8));
    m_libraries.Create(Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::WS_VSCROLL | Win::WS_HSCROLL |
                           Win::LBS_SORT | Win::LBS_NOTIFY,
                       DluToPixelsRect(12, 120, 271, 63), this, kLibraries);
    AddButton(kAdd, CProjectory::Translate("&Add"), DluToPixelsRect(288, 120, 50, 14));
    AddButton(kRemove, CProjectory::Translate("&Remove"), DluToPixelsRect(288, 138, 50, 14));
    AddButton(Win::IDC_STATIC, L"FTP", DluToPixelsRect(6, 192, 337, 96), dwGroup);
    AddStatic(CProjectory::Translate("Connection Name"), DluToPixelsRect(12, 204, 240, 8));
    // The drop-down list is 200 pixels tall.
    Win::RECT rcConnection = DluToPixelsRect(12, 216, 264, 30);
    rcConnection.bottom = rcConnection.top + 200;
    Win::CComboBox* pConnection = AddComboBox(kConnection, rcConnection, Win::CBS_DROPDOWNLIST | Win::CBS_SORT);
    AddStatic(CProjectory::Translate("FTP Directory"), DluToPixelsRect(12, 235, 262, 8));
    AddEdit(kFtpDir, DluToPixelsRect(13, 247, 264, 14));
    AddButton(kUploadOnSave, CProjectory::Translate("Upload files on save"), DluToPixelsRect(12, 270, 268, 10), Win::BS_AUTOCHECKBOX);
    AddButton(Win::IDOK, CProjectory::Translate("&OK"), DluToPixelsRect(240, 294, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CProjectory::Translate("&Cancel"), DluToPixelsRect(294, 294, 50, 14));
    SetWindowText(CProjectory::Translate("Project Properties"));

    const std::vector<QM::SDK::IPreferenceVariable*> aSettings = LookUpSettings();
    if (QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr)
        if (pPath)
            pPath->SetWindowText(CProjectory::TextOf(pPrefs->GetVariable(L"PM_PATH")));
    auto text = [&](std::size_t n) { return n < aSettings.size() ? CProjectory::TextOf(aSettings[n]) : std::wstring(); };
    SetDlgItemText(kUrl, text(0));
    SetDlgItemText(kHomeUrl, text(1));
    for (const std::wstring& sFolder : SplitLibraries(text(2)))
        AddLibrary(sFolder);
    SetDlgItemText(kFtpDir, text(4));
    CheckDlgButton(kUploadOnSave, aSettings.size() > 5 && aSettings[5]->GetInt() != 0 ? Win::BST_CHECKED
                                                                                        : Win::BST_UNCHECKED);
    if (pConnection)
    {
        for (const std::wstring& sName : CProjectory::ConnectionChoices(m_pApp))
            pConnection->AddString(sName);
        const std::wstring sStored = Win::FoldCase(text(3));
        int nSelect = -1;
        for (int i = 0; i < pConnection->GetCount() && nSelect < 0; ++i)
            if (Win::FoldCase(pConnection->GetLBText(i)) == sStored)
                nSelect = i;
        pConnection->SetCurSel(nSelect);
    }
    return true;
}

void CProjectPropertiesDialog::RemoveSelectedLibrary()
{
    const int nSelected = m_libraries.GetCurSel();
    if (nSelected >= 0)
        m_libraries.DeleteString(nSelected);
}

void CProjectPropertiesDialog::AddLibraryFromChooser()
{
    const int nCount = m_libraries.GetCount();
    const std::wstring sStart = nCount > 0 ? AddStartFolder(m_libraries.GetText(nCount - 1)) : std::wstring();
    CFolderDialog chooser(nullptr, sStart.c_str());
    if (chooser.DoModal() == Win::IDOK)
        AddLibrary(chooser.GetFolder());
}

bool CProjectPropertiesDialog::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::HIWORD(wParam) == Win::BN_CLICKED)
    {
        if (Win::LOWORD(wParam) == kAdd)
        {
            AddLibraryFromChooser();
            return true;
        }
        if (Win::LOWORD(wParam) == kRemove)
        {
            RemoveSelectedLibrary();
            return true;
        }
    }
    return Win::CDialog::OnCommand(wParam, lParam);
}

void CProjectPropertiesDialog::OnOK()
{
    const std::vector<QM::SDK::IPreferenceVariable*> aSettings = LookUpSettings();
    const std::size_t nCount = aSettings.size();
    if (nCount > 0)
        aSettings[0]->SetString(GetDlgItemText(kUrl));
    if (nCount > 1)
        aSettings[1]->SetString(GetDlgItemText(kHomeUrl));
    if (nCount > 2)
    {
        std::wstring sLibs;
        for (int i = 0; i < m_libraries.GetCount(); ++i)
            sLibs += m_libraries.GetText(i) + L";";
        aSettings[2]->SetString(sLibs);
    }
    if (nCount > 3)
        if (auto* pConnection = GetControl<Win::CComboBox>(kConnection))
            if (const int nSelected = pConnection->GetCurSel(); nSelected >= 0)
                aSettings[3]->SetString(pConnection->GetLBText(nSelected));
    if (nCount > 4)
        aSettings[4]->SetString(GetDlgItemText(kFtpDir));
    if (nCount > 5)
        aSettings[5]->SetInt(IsDlgButtonChecked(kUploadOnSave) == Win::BST_CHECKED ? 1 : 0);
    EndDialog(Win::IDOK);
}

} // namespace QM::Projectory
