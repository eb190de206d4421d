#include "Quillmere/FileDialogs/ChangeEncDlg.h"

#include "Interface/Base/Check.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentFilesManager.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/FileDialogs/Preview.h"

using QM::Polyglot::CPolyglot;

namespace
{

// The names the list shows, with the line break each stands for.
struct SLineBreakName
{
    const wchar_t* pszName;
    const wchar_t* pszBreak;
};
constexpr SLineBreakName kLineBreakNames[] = {{L"Windows", L"\r\n"}, {L"Unix", L"\n"}, {L"Mac", L"\r"}};

// Enough lines to fill the preview a few times over; scrolling reads nothing more.
constexpr int kPreviewLines = 200;

} // namespace

CChangeEncDlg::CChangeEncDlg(const std::wstring& sPath, const std::wstring& sLineBreak, QM::Encoding::IEnc* pEnc,
                             QM::SDK::IApplication* pApp)
    : CDialog(L"Change encoding", 440, 520), m_sPath(sPath), m_sLineBreak(sLineBreak), m_pApp(pApp)
{
    QM_CHECK_ALIVE(pApp);
    m_nDocCodePage = pEnc ? pEnc->GetCodePage() : 0;
    m_nChosenCodePage = m_nDocCodePage;
}

bool CChangeEncDlg::OnInitDialog()
{
    QM::Encoding::IEncoding* pEncodings = m_pApp->GetEncoding();
    Win::CComboBox* pList =
        AddComboBox(kEncodingList, Win::RECT{10, 10, 270, 310}, Win::CBS_DROPDOWNLIST | Win::CBS_SORT);
    AddStatic(CPolyglot::LoadStr(std::string("Linebreaks:")), Win::RECT{10, 40, 270, 56});
    Win::CComboBox* pBreaks =
        AddComboBox(kLineBreakList, Win::RECT{10, 58, 270, 140}, Win::CBS_DROPDOWN | Win::CBS_SORT);
    AddEdit(kPreview, Win::RECT{10, 92, 430, 510}, Win::ES_MULTILINE | Win::ES_READONLY | Win::ES_AUTOVSCROLL);
    AddButton(Win::IDOK, CPolyglot::LoadStr(std::string("&OK")), Win::RECT{280, 10, 352, 34}, Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CPolyglot::LoadStr(std::string("&Cancel")), Win::RECT{358, 10, 430, 34});

    if (pEncodings && pList)
    {
        for (QM::Encoding::IEnc* pEnc : pEncodings->GetEncodings())
        {
            const int nIndex = pList->AddString(pEnc->GetName());
            pList->SetItemData(nIndex, reinterpret_cast<Win::UINT_PTR>(pEnc));
        }
        pList->SetCurSel(pList->FindStringExact(-1, pEncodings->GetEncoding(m_nDocCodePage)->GetName()));
    }
    if (pBreaks)
    {
        for (const SLineBreakName& name : kLineBreakNames)
            pBreaks->AddString(name.pszName);
        // Anything but "\r\n" and "\n" is shown as "Mac"; no line break (a document whose lines
        // end differently) selects none, so that only a choice changes them.
        const wchar_t* pszShown = L"Mac";
        for (const SLineBreakName& name : kLineBreakNames)
            if (m_sLineBreak == name.pszBreak)
                pszShown = name.pszName;
        pBreaks->SetCurSel(m_sLineBreak.empty() ? -1 : pBreaks->FindStringExact(-1, pszShown));
    }
    LoadPreview();
    SetWindowText(CPolyglot::LoadStr(std::string("Change encoding")) + L": " + m_sPath);
    return true;
}

void CChangeEncDlg::LoadPreview()
{
    if (Win::CEdit* pPreview = GetControl<Win::CEdit>(kPreview))
        pPreview->SetWindowText(CPreview::Load(m_sPath, m_nChosenCodePage, kPreviewLines));
}

bool CChangeEncDlg::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::LOWORD(wParam) == kEncodingList && Win::HIWORD(wParam) == Win::CBN_SELCHANGE)
    {
        Win::CComboBox* pList = GetControl<Win::CComboBox>(kEncodingList);
        const int nIndex = pList ? pList->GetCurSel() : Win::CB_ERR;
        if (nIndex != Win::CB_ERR)
        {
            auto* pEnc = reinterpret_cast<QM::Encoding::IEnc*>(pList->GetItemData(nIndex));
            m_nChosenCodePage = pEnc->GetCodePage();
            LoadPreview();
        }
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CChangeEncDlg::OnOK()
{
    if (Win::CComboBox* pBreaks = GetControl<Win::CComboBox>(kLineBreakList))
    {
        const int nIndex = pBreaks->GetCurSel();
        const std::wstring sName = nIndex != Win::CB_ERR ? pBreaks->GetLBText(nIndex) : pBreaks->GetWindowText();
        // Typed text names no line break and changes nothing.
        for (const SLineBreakName& name : kLineBreakNames)
            if (sName == name.pszName)
                m_sLineBreak = name.pszBreak;
    }
    QM::SDK::IQMRegistryManager* pRegistry = m_pApp->GetRegistryManager();
    if (QM::SDK::IRecentFilesManager* pRecent = pRegistry ? pRegistry->GetRecentFilesManager() : nullptr)
        pRecent->SetLastEncoding(m_nChosenCodePage);
    CDialog::OnOK();
}
