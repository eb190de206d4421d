#include "Projectory/Components/NewProjectDlg.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IProjectType.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/dialogs/FolderDialog.h"
#include "Polyglot/Polyglot.h"
#include "Projectory/Components/Projectory.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/MessageBox.h"
#include "Win/CodePage.h"
#include "Win/Path.h"

#include <algorithm>

namespace QM::Projectory
{

namespace
{

bool EndsWithSeparator(const std::wstring& sText)
{
    return !sText.empty() && Win::Path::IsSeparator(sText.back());
}

const wchar_t* const kNewProjectType = L"New Project";

// Room added before the edit column: the layer's dialog font is wider than the one the
// resource's 308 units were measured for, and "Base URL for debug:" must show whole.
constexpr int kLabelRoom = 24;

} // namespace

// The selected type's picture, beside the list.
class CNewProjectDlg::CPicture : public Win::CWnd
{
public:
    void SetBitmap(Win::CBitmap* pBitmap) { m_pBitmap = pBitmap; }
    Win::CBitmap* GetBitmap() const { return m_pBitmap; }

protected:
    void OnPaint() override
    {
        Win::CPaintDC dc(this);
        if (!m_pBitmap || m_pBitmap->GetSize().cx == 0)
            return;
        Win::CDC memory;
        if (!memory.CreateCompatibleDC(&dc))
            return;
        Win::CBitmap* pOld = memory.SelectObject(m_pBitmap);
        dc.BitBlt(0, 0, kPictureWidth, kPictureHeight, &memory, 0, 0, Win::SRCCOPY);
        memory.SelectObject(pOld);
    }
    void PostNcDestroy() override { delete this; }

private:
    Win::CBitmap* m_pBitmap = nullptr;
};

bool CPrjTemplateListCtrl::OnItemAreaPress(Win::POINT pt, bool)
{
    if (HitTest(pt) < 0)
        return false;
    // Choosing the type it selects again sets the box again.
    m_pDialog->PostMessage(CNewProjectDlg::WM_CHOOSE_TYPE);
    return true;
}

void CPrjTemplateListCtrl::OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags)
{
    Kit::CListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
    m_pDialog->PostMessage(CNewProjectDlg::WM_CHOOSE_TYPE);
}

void CPrjTemplateListCtrl::OnSelectionChanged()
{
    m_pDialog->OnChooseType();
}

CNewProjectDlg::CNewProjectDlg(IProjectory* pProjectory, QM::SDK::IApplication* pApp, Win::CWnd* pParent)
    : Win::CDialog(L"Create Project", Win::DluToPixelsX(308 + kLabelRoom), Win::DluToPixelsY(232), pParent),
      m_pProjectory(pProjectory), m_pApp(pApp)
{
}

CNewProjectDlg::~CNewProjectDlg() = default;

std::wstring CNewProjectDlg::ShortenFolder(const std::wstring& sFolder)
{
    if (sFolder.size() <= 60)
        return sFolder;
    return sFolder.substr(0, 3) + L"..." + sFolder.substr(54);
}

std::wstring CNewProjectDlg::DeriveUrl(const std::wstring& sFolder, const std::wstring& sWebRoot,
                                       const std::wstring& sBaseUrl)
{
    // The folder must start with the web root: the root ends with a separator, so a match
    // covers whole components ("/var/www/" is no part of "/home/u/var/www/site/").
    if (sWebRoot.empty() || sWebRoot.size() >= sFolder.size() || sFolder.compare(0, sWebRoot.size(), sWebRoot) != 0)
        return {};
    std::wstring sRest = sFolder.substr(sWebRoot.size());
    std::replace(sRest.begin(), sRest.end(), L'\\', L'/');
    return sBaseUrl + sRest;
}

std::wstring CNewProjectDlg::InitialLocation() const
{
    if (m_pApp)
    {
        const std::wstring sStored = m_pApp->GetProfileString(kProfileSection, kProfileEntry, std::wstring());
        if (!sStored.empty())
            return sStored;
    }
    if (!m_sWebRoot.empty())
        return m_sWebRoot;
    std::wstring sData = m_pApp ? m_pApp->GetDataFolder() : std::wstring();
    if (!sData.empty() && !EndsWithSeparator(sData))
        sData += L'/';
    return sData + L"Projects/";
}

bool CNewProjectDlg::OnInitDialog()
{
    using Win::DluToPixelsRect;
    m_bOpen = true;
    m_list.CreateList(this, kTypeList, DluToPixelsRect(7, 7, 140, 131),
                      Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Kit::LVS_SMALLICON | Kit::LVS_SINGLESEL |
                          Kit::LVS_SHOWSELALWAYS);
    const Win::RECT rcList = DluToPixelsRect(7, 7, 140, 131);
    m_pPicture = new CPicture;
    if (!m_pPicture->Create(this, kPicture,
                            Win::RECT{rcList.right + 5, rcList.top, rcList.right + 5 + kPictureWidth,
                                      rcList.top + kPictureHeight}))
    {
        delete m_pPicture;
        m_pPicture = nullptr;
    }
    AddStatic(std::wstring(), DluToPixelsRect(152, 67, 149, 71), Win::SS_LEFT | Win::SS_NOPREFIX, kDescription);
    AddStatic(CProjectory::Translate("Location:"), DluToPixelsRect(8, 145, 47 + kLabelRoom, 10));
    m_pLocation = AddEdit(kLocation, DluToPixelsRect(77 + kLabelRoom, 144, 167, 13));
    AddButton(kBrowse, CProjectory::Translate("&Browse"), DluToPixelsRect(246 + kLabelRoom, 144, 49, 13));
    AddStatic(CProjectory::Translate("Project Name:"), DluToPixelsRect(8, 158, 48 + kLabelRoom, 13));
    m_pName = AddEdit(kName, DluToPixelsRect(77 + kLabelRoom, 159, 218, 12));
    AddStatic(CProjectory::Translate("Base URL for debug:"), DluToPixelsRect(8, 176, 69 + kLabelRoom, 8));
    m_pUrl = AddEdit(kUrl, DluToPixelsRect(77 + kLabelRoom, 173, 218, 14));
    AddStatic(CProjectory::Translate("Project will be created at:"), DluToPixelsRect(6, 192, 289 + kLabelRoom, 12),
              Win::SS_LEFT | Win::SS_NOPREFIX, kCreatedAt);
    AddButton(kNewFolder, CProjectory::Translate("Create project in a new folder"), DluToPixelsRect(6, 207, 185, 10),
              Win::BS_AUTOCHECKBOX);
    AddButton(Win::IDOK, CProjectory::Translate("&OK"), DluToPixelsRect(199 + kLabelRoom, 215, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CProjectory::Translate("&Cancel"), DluToPixelsRect(251 + kLabelRoom, 215, 50, 14));
    SetWindowText(CProjectory::Translate("Create Project"));

    // The check box starts cleared; the folder text is computed once.
    Recompute();

    m_images.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 4);
    m_list.SetImageList(&m_images);
    m_aTypes = m_pProjectory ? m_pProjectory->GetProjectTypes() : std::vector<std::shared_ptr<IProjectType>>{};
    {
        // Filling the list is no choice of the user's.
        const bool bOpen = m_bOpen;
        m_bOpen = false;
        for (std::size_t i = 0; i < m_aTypes.size(); ++i)
        {
            IProjectType* pType = m_aTypes[i].get();
            if (!pType)
                continue;
            const std::wstring sName = pType->GetName();
            const std::wstring sText =
                CProjectory::Translate("Create") + L" " + QM::Polyglot::CPolyglot::LoadStr(Win::ToUtf8(sName));
            int nImage = -1;
            if (Win::HICON hIcon = pType->GetIcon())
                nImage = m_images.Add(hIcon);
            const int nAt = m_list.InsertItem(sName == kNewProjectType ? 0 : m_list.GetItemCount(), sText, nImage);
            m_list.SetItemData(nAt, Win::UINT_PTR(i));
        }
        if (m_list.GetItemCount() > 0)
            m_list.SelectItem(0);
        m_bOpen = bOpen;
    }

    std::wstring sUrl;
    if (QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr)
    {
        sUrl = CProjectory::TextOf(pPrefs->GetVariable(L"stepper_url"));
        m_sWebRoot = CProjectory::TextOf(pPrefs->GetVariable(L"stepper_www"));
    }
    m_pUrl->SetWindowText(sUrl);
    // Not translated: a name nobody would keep.
    m_pName->SetWindowText(L"<Enter project name>");
    m_sBaseUrl = sUrl;
    if (!m_sWebRoot.empty() && !EndsWithSeparator(m_sWebRoot))
        m_sWebRoot += L'/';
    OnChooseType();
    m_pLocation->SetWindowText(InitialLocation());
    return true;
}

void CNewProjectDlg::OnDestroy()
{
    m_bOpen = false;
    Win::CDialog::OnDestroy();
}

Win::LRESULT CNewProjectDlg::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == WM_CHOOSE_TYPE)
    {
        OnChooseType();
        return 0;
    }
    return Win::CDialog::WindowProc(message, wParam, lParam);
}

IProjectType* CNewProjectDlg::SelectedType() const
{
    const int nItem = m_list.GetSelectedItem();
    if (nItem < 0)
        return nullptr;
    const std::size_t nType = std::size_t(m_list.GetItemData(nItem));
    return nType < m_aTypes.size() ? m_aTypes[nType].get() : nullptr;
}

void CNewProjectDlg::OnChooseType()
{
    if (!m_bOpen)
        return;
    IProjectType* pType = SelectedType();
    if (pType)
        CheckDlgButton(kNewFolder, pType->GetName() == kNewProjectType ? Win::BST_UNCHECKED : Win::BST_CHECKED);
    Recompute();
    Win::CBitmap* pBitmap = nullptr;
    if (!pType)
        SetDlgItemText(kDescription, std::wstring());
    else
    {
        SetDlgItemText(kDescription, QM::Polyglot::CPolyglot::LoadStr(Win::ToUtf8(pType->GetDescription())));
        pBitmap = pType->GetBitmap();
    }
    if (m_pPicture)
    {
        m_pPicture->SetBitmap(pBitmap);
        m_pPicture->Invalidate();
        m_pPicture->UpdateWindow();
    }
}

void CNewProjectDlg::Recompute()
{
    m_bNewFolder = IsDlgButtonChecked(kNewFolder) == Win::BST_CHECKED;
    const std::wstring sText = m_pLocation ? m_pLocation->GetWindowText() : std::wstring();
    if (sText.empty())
        return;
    m_sLocation = sText;
    m_sFolder = m_sLocation;
    if (!EndsWithSeparator(m_sFolder))
        m_sFolder += L'/';
    if (m_bNewFolder && !m_sName.empty())
        m_sFolder += m_sName + L"/";
    m_sShownFolder = ShortenFolder(m_sFolder);
    SetDlgItemText(kCreatedAt, CProjectory::Translate("Project will be created at:") + L"  " + m_sShownFolder);
    const std::wstring sUrl = DeriveUrl(m_sFolder, m_sWebRoot, m_sBaseUrl);
    if (!sUrl.empty() && m_pUrl)
        m_pUrl->SetWindowText(sUrl);
}

bool CNewProjectDlg::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    const Win::UINT nID = Win::LOWORD(wParam);
    const Win::UINT nCode = Win::HIWORD(wParam);
    if (m_bOpen)
    {
        if (nID == kLocation && nCode == Win::EN_CHANGE)
        {
            Recompute();
            return true;
        }
        if (nID == kName && nCode == Win::EN_CHANGE)
        {
            m_sName = m_pName->GetWindowText();
            Recompute();
            return true;
        }
        if (nID == kNewFolder && nCode == Win::BN_CLICKED)
        {
            Recompute();
            return true;
        }
        if (nID == kBrowse && nCode == Win::BN_CLICKED)
        {
            Browse();
            return true;
        }
    }
    return Win::CDialog::OnCommand(wParam, lParam);
}

void CNewProjectDlg::Browse()
{
    const std::wstring sStart = m_pLocation->GetWindowText();
    CFolderDialog chooser(this, sStart.c_str());
    if (chooser.DoModal() != Win::IDOK)
        return;
    m_pLocation->SetWindowText(chooser.GetFolder());
    Recompute();
}

void CNewProjectDlg::Refuse(const char* pszMessage, Win::UINT nFocus, bool bSelect)
{
    Win::MessageBox(this, CProjectory::Translate(pszMessage), std::wstring(), Win::MB_OK | Win::MB_ICONERROR);
    if (nFocus == 0)
        return;
    if (auto* pEdit = GetControl<Win::CEdit>(nFocus))
    {
        pEdit->SetFocus();
        if (bSelect)
            pEdit->SetSel(0, -1);
    }
}

void CNewProjectDlg::OnOK()
{
    if (m_sName.empty())
        return Refuse("Empty Project Name", kName, false);
    if (m_sName.find_first_of(L"/:&\\*\"'<>|#%") != std::wstring::npos)
        return Refuse("Project Name contains invalid symbol", kName, true);
    const std::wstring sUrl = m_pUrl->GetWindowText();
    if (sUrl.find_first_of(L"&\"'<>") != std::wstring::npos)
        return Refuse("Project Url contains invalid symbol", kUrl, true);
    if (m_sLocation.empty() || m_sLocation.front() != L'/')
        return Refuse("Invalid Project Path", kLocation, true);
    IProjectType* pType = SelectedType();
    if (!pType)
        return Refuse("Project template is not selected", 0, false);
    // Below the web root by whole components, as the debug address is derived.
    if (!m_sWebRoot.empty() && !Win::PathIsInFolder(m_sFolder + m_sName + L".qmpprj", m_sWebRoot))
        if (Win::MessageBox(this, CProjectory::Translate("The project directory is not within the virtual folder. Proceed?"),
                            std::wstring(), Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
            return;
    m_sTypeName = pType->GetName();
    m_sUrl = sUrl;
    if (m_pApp)
        m_pApp->WriteProfileString(kProfileSection, kProfileEntry, m_sLocation);
    EndDialog(Win::IDOK);
}

} // namespace QM::Projectory
