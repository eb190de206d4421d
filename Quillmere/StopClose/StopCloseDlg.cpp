#include "StopCloseDlg.h"

#include "Interface/SDK/IStopCloseManager.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/DialogUnits.h"

#include <string>
#include <utility>

namespace QM::SDK
{

namespace
{

// The dialog is laid out in dialog units of "MS Shell Dlg" 8.
constexpr int DluX(int n)
{
    return Win::DluToPixelsX(n);
}
constexpr int DluY(int n)
{
    return Win::DluToPixelsY(n);
}

Win::RECT DluRect(int x, int y, int cx, int cy)
{
    return Win::RECT{DluX(x), DluY(y), DluX(x + cx), DluY(y + cy)};
}

} // namespace

CStopCloseDlg::CStopCloseDlg(std::vector<IStopCloseItem*> aItems, Win::CWnd* pParent)
    : Win::CDialog(QM::Polyglot::CPolyglot::LoadStr(L"Process termination"), DluX(269), DluY(95), pParent),
      m_aItems(std::move(aItems))
{
}

bool CStopCloseDlg::OnInitDialog()
{
    using QM::Polyglot::CPolyglot;
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"&Terminate"), DluRect(212, 7, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(IDC_WAIT, CPolyglot::LoadStr(L"&Wait"), DluRect(212, 24, 50, 14));
    AddButton(IDC_REFRESH, CPolyglot::LoadStr(L"&Refresh"), DluRect(212, 41, 50, 14));
    AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), DluRect(212, 59, 50, 14));
    AddStatic(CPolyglot::LoadStr(L"Active threads:"), DluRect(7, 7, 50, 8));
    m_pList = AddListBox(IDC_LIST, DluRect(7, 15, 201, 73), 0);

    // When everything has already ended the dialog closes here as if "&Terminate" were pressed.
    RefreshList();
    return true;
}

bool CStopCloseDlg::RefreshList()
{
    if (m_pList != nullptr)
        m_pList->ResetContent();

    bool bRunning = false;
    for (IStopCloseItem* pItem : m_aItems)
    {
        if (pItem->IsFinished())
            continue;
        bRunning = true;
        std::wstring sName;
        pItem->GetName(sName);
        if (m_pList != nullptr)
            m_pList->InsertString(0, sName);
    }
    if (bRunning)
        return true;
    EndDialog(Win::IDOK);
    return false;
}

bool CStopCloseDlg::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::HIWORD(wParam) == Win::BN_CLICKED)
    {
        switch (Win::LOWORD(wParam))
        {
        case IDC_WAIT:
            OnWait();
            return true;
        case IDC_REFRESH:
            RefreshList();
            return true;
        default:
            break;
        }
    }
    return Win::CDialog::OnCommand(wParam, lParam);
}

void CStopCloseDlg::OnWait()
{
    // While waiting only "&Terminate" stays usable: the wait ends by itself or by exiting anyway.
    for (const Win::UINT nID : {Win::UINT(IDC_WAIT), Win::UINT(IDC_REFRESH), Win::UINT(Win::IDCANCEL)})
        if (Win::CWnd* pButton = GetDlgItem(nID))
            pButton->EnableWindow(false);
    SetTimer(TIMER_WAIT, WAIT_PERIOD_MS);
}

void CStopCloseDlg::OnTimer(Win::UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_WAIT)
    {
        Win::CDialog::OnTimer(nIDEvent);
        return;
    }
    if (RefreshList())
        SetTimer(TIMER_WAIT, WAIT_PERIOD_MS);
    else
        KillTimer(TIMER_WAIT);
}

} // namespace QM::SDK
