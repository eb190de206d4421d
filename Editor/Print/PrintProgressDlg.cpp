#include "Editor/Print/PrintProgressDlg.h"

#include "Polyglot/Polyglot.h"
#include "Win/Gui/App.h"

namespace QM::Editor
{

namespace
{

constexpr int kWidth = 320;
constexpr int kHeight = 116;
constexpr Win::UINT kPageText = 1001;

std::wstring Translated(const wchar_t* pszText)
{
    return QM::Polyglot::CPolyglot::LoadStr(pszText);
}

} // namespace

CPrintProgressDlg::CPrintProgressDlg(const std::wstring& sDocName)
    : CDialog(Translated(L"Printing"), kWidth, kHeight), m_sDocName(sDocName)
{
}

std::wstring CPrintProgressDlg::PageText(int nPage, int nPages)
{
    return Translated(L"Page") + L" " + std::to_wstring(nPage) + L" " + Translated(L"of") + L" " +
           std::to_wstring(nPages);
}

bool CPrintProgressDlg::OnInitDialog()
{
    AddStatic(m_sDocName, Win::RECT{12, 12, kWidth - 12, 32}, Win::SS_CENTER | Win::SS_NOPREFIX);
    m_pPage = AddStatic({}, Win::RECT{12, 36, kWidth - 12, 56}, Win::SS_CENTER | Win::SS_NOPREFIX, kPageText);
    AddButton(Win::IDCANCEL, Translated(L"Cancel"), Win::RECT{kWidth / 2 - 45, 72, kWidth / 2 + 45, 100});
    return true;
}

void CPrintProgressDlg::OnCancel()
{
    // The job sees it before its next page and drops what it printed.
    m_bCancelled = true;
    if (Win::CWnd* pButton = GetDlgItem(Win::IDCANCEL))
        pButton->EnableWindow(false);
}

bool CPrintProgressDlg::Step(int nPage, int nPages)
{
    if (m_pPage && IsWindow())
        m_pPage->SetWindowText(PageText(nPage, nPages));
    Win::CApp::PumpMessages();
    return !m_bCancelled;
}

} // namespace QM::Editor
