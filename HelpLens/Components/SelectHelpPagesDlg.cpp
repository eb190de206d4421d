#include "HelpLens/Components/SelectHelpPagesDlg.h"

#include "HelpLens/Components/HelpLensCtrl.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/DialogUnits.h"

namespace QM::DynHelp
{

using QM::Polyglot::CPolyglot;

CSelectHelpPagesDlg::CSelectHelpPagesDlg(std::vector<SHelpPage> aPages)
    : CDialog(CPolyglot::LoadStr(L"Resolving sources ambiguity"), Win::DluToPixelsX(313), Win::DluToPixelsY(108)),
      m_aPages(std::move(aPages))
{
}

const SHelpPage* CSelectHelpPagesDlg::GetLinePage(int nLine) const
{
    const Win::CListBox* pList = GetList();
    if (!pList || nLine < 0 || nLine >= pList->GetCount())
        return nullptr;
    const auto nPage = static_cast<std::size_t>(pList->GetItemData(nLine));
    return nPage < m_aPages.size() ? &m_aPages[nPage] : nullptr;
}

bool CSelectHelpPagesDlg::OnInitDialog()
{
    AddStatic(CPolyglot::LoadStr(L"Help Sources"), Win::DluToPixelsRect(7, 7, 239, 9), Win::SS_LEFT, 5001);
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"&OK"), Win::DluToPixelsRect(256, 7, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), Win::DluToPixelsRect(256, 24, 50, 14));
    Win::CListBox* pList =
        AddListBox(kListId, Win::DluToPixelsRect(7, 16, 241, 85), Win::LBS_NOTIFY | Win::LBS_SORT | Win::WS_VSCROLL);
    if (!pList)
        return true;
    // Sorted by caption as the lines go in: each line keeps the number of its own page.
    for (std::size_t i = 0; i < m_aPages.size(); ++i)
        pList->SetItemData(pList->AddString(m_aPages[i].m_sCaption), i);
    pList->SetCurSel(0);
    return true;
}

void CSelectHelpPagesDlg::OnOK()
{
    const Win::CListBox* pList = GetList();
    if (const SHelpPage* pPage = pList ? GetLinePage(pList->GetCurSel()) : nullptr)
        OpenHelpPage(pPage->m_sAddress);
    EndDialog(Win::IDOK);
}

bool CSelectHelpPagesDlg::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::LOWORD(wParam) == kListId && Win::HIWORD(wParam) == Win::LBN_DBLCLK)
    {
        OnOK();
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void ChooseHelpPage(const std::vector<SHelpPage>& aPages)
{
    if (aPages.size() == 1)
        OpenHelpPage(aPages.front().m_sAddress);
    else if (aPages.size() > 1)
    {
        CSelectHelpPagesDlg dialog(aPages);
        dialog.DoModal();
    }
}

} // namespace QM::DynHelp
