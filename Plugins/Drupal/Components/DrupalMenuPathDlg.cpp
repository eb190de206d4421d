#include "Plugins/Drupal/Components/DrupalMenuPathDlg.h"

#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Messages.h"

#include <algorithm>
#include <memory>

namespace Drupal
{

void CDrupalMenuFunctionsList::OnItemAreaDoubleClick(Win::POINT)
{
    m_dialog.Choose();
}

void CDrupalMenuFunctionsEdit::OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags)
{
    // The arrows move the list's selection while the typing stays in the box.
    if (nChar == Win::VK_UP || nChar == Win::VK_DOWN)
    {
        const int nCount = m_list.GetItemCount();
        if (nCount == 0)
            return;
        int nItem = m_list.GetSelectedItem();
        nItem = nItem < 0 ? 0 : nItem + (nChar == Win::VK_UP ? -1 : 1);
        nItem = std::clamp(nItem, 0, nCount - 1);
        m_list.SelectItem(nItem);
        m_list.EnsureVisible(nItem);
        return;
    }
    Win::CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

CDrupalMenuPathDlg::CDrupalMenuPathDlg(std::vector<std::pair<std::wstring, std::wstring>> aPairs,
                                       std::wstring sFirstCaption, std::wstring sSecondCaption, Win::CWnd* pParent)
    : Win::CDialog(L"Menu functions", Win::DluToPixelsX(399), Win::DluToPixelsY(215), pParent),
      m_aPairs(std::move(aPairs)), m_sFirstCaption(std::move(sFirstCaption)), m_sSecondCaption(std::move(sSecondCaption))
{
}

bool CDrupalMenuPathDlg::OnInitDialog()
{
    m_sResult.clear();
    auto pList = std::make_unique<CDrupalMenuFunctionsList>(*this);
    const Win::RECT rcList = Win::DluToPixelsRect(7, 7, 385, 181);
    if (pList->CreateList(this, IDC_LIST, rcList, Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Kit::LVS_REPORT |
                                                      Kit::LVS_SINGLESEL | Kit::LVS_SHOWSELALWAYS))
    {
        pList->SetExtendedStyle(Kit::LVS_EX_FULLROWSELECT);
        const int nWidth = rcList.right - rcList.left;
        pList->InsertColumn(0, m_sFirstCaption, nWidth / 2);
        pList->InsertColumn(1, m_sSecondCaption, nWidth - nWidth / 2 - 22);
        m_pList = static_cast<CDrupalMenuFunctionsList*>(KeepControl(std::move(pList)));
    }
    if (m_pList)
    {
        auto pFilter = std::make_unique<CDrupalMenuFunctionsEdit>(*m_pList);
        if (pFilter->Create(Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::ES_AUTOHSCROLL,
                            Win::DluToPixelsRect(7, 194, 227, 14), this, IDC_FILTER))
            m_pFilter = static_cast<CDrupalMenuFunctionsEdit*>(KeepControl(std::move(pFilter)));
    }
    AddButton(Win::IDOK, L"OK", Win::DluToPixelsRect(281, 194, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, L"Cancel", Win::DluToPixelsRect(342, 194, 50, 14));
    if (m_pFilter)
        m_pFilter->SetFocus();
    Fill({});
    return true;
}

bool CDrupalMenuPathDlg::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::LOWORD(wParam) == IDC_FILTER && Win::HIWORD(wParam) == Win::EN_CHANGE && m_pFilter)
    {
        Fill(m_pFilter->GetWindowText().substr(0, 299));
        return true;
    }
    return Win::CDialog::OnCommand(wParam, lParam);
}

void CDrupalMenuPathDlg::Fill(const std::wstring& sFilter)
{
    if (!m_pList)
        return;
    m_pList->DeleteAllItems();
    for (const auto& [sFirst, sSecond] : m_aPairs)
    {
        if (sFirst.compare(0, sFilter.size(), sFilter) != 0)
            continue;
        // Each row at the top: the list shows the pairs in reverse.
        const int nItem = m_pList->InsertItem(0, sFirst);
        m_pList->SetItemText(nItem, 1, sSecond);
    }
    if (m_pList->GetItemCount() > 0)
    {
        m_pList->SelectItem(0);
        m_pList->EnsureVisible(0);
    }
}

void CDrupalMenuPathDlg::Choose()
{
    const int nItem = m_pList ? m_pList->GetSelectedItem() : -1;
    m_sResult = nItem >= 0 ? m_pList->GetItemText(nItem, 1) : std::wstring();
    EndDialog(Win::IDOK);
}

} // namespace Drupal
