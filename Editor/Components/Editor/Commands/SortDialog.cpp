#include "Editor/Components/Editor/Commands/SortDialog.h"

#include "Polyglot/Polyglot.h"
#include "Win/Gui/DialogUnits.h"

namespace QM::Editor
{

using Win::DluToPixelsRect;

CSortDialog::CSortDialog(Win::CWnd* pParent)
    : Win::CDialog(QM::Polyglot::CPolyglot::LoadStr(L"Sort"), Win::DluToPixelsX(290), Win::DluToPixelsY(111),
                   pParent)
{
}

bool CSortDialog::OnInitDialog()
{
    using QM::Polyglot::CPolyglot;
    using Win::BS_AUTOCHECKBOX;
    using Win::BS_AUTORADIOBUTTON;
    using Win::WS_GROUP;
    AddButton(1055, CPolyglot::LoadStr(L"Where"), DluToPixelsRect(7, 7, 142, 81), Win::BS_GROUPBOX);
    AddButton(1056, CPolyglot::LoadStr(L"Order"), DluToPixelsRect(153, 7, 131, 36), Win::BS_GROUPBOX);
    AddButton(1057, CPolyglot::LoadStr(L"Options"), DluToPixelsRect(153, 43, 132, 45), Win::BS_GROUPBOX);
    AddButton(IDC_SORT_SELECTION, CPolyglot::LoadStr(L"&Selection"), DluToPixelsRect(14, 17, 130, 10),
              BS_AUTORADIOBUTTON | WS_GROUP);
    AddButton(IDC_SORT_WHOLE, CPolyglot::LoadStr(L"&Whole document"), DluToPixelsRect(14, 29, 130, 10),
              BS_AUTORADIOBUTTON);
    AddButton(IDC_SORT_RANGE, CPolyglot::LoadStr(L"&Range:"), DluToPixelsRect(14, 41, 130, 10),
              BS_AUTORADIOBUTTON);
    AddStatic(CPolyglot::LoadStr(L"&From line:"), DluToPixelsRect(14, 54, 79, 8), Win::SS_LEFT, 1044);
    AddEdit(IDC_SORT_FROM, DluToPixelsRect(97, 52, 38, 14), Win::ES_AUTOHSCROLL, L"0");
    AddStatic(CPolyglot::LoadStr(L"&To line:"), DluToPixelsRect(15, 71, 78, 8), Win::SS_LEFT, 1045);
    AddEdit(IDC_SORT_TO, DluToPixelsRect(97, 68, 38, 14), Win::ES_AUTOHSCROLL, L"0");
    AddButton(IDC_SORT_ASCENDING, CPolyglot::LoadStr(L"&Ascending"), DluToPixelsRect(161, 17, 118, 10),
              BS_AUTORADIOBUTTON | WS_GROUP);
    AddButton(IDC_SORT_DESCENDING, CPolyglot::LoadStr(L"&Descending"), DluToPixelsRect(161, 29, 118, 10),
              BS_AUTORADIOBUTTON);
    AddButton(IDC_SORT_DUPLICATES, CPolyglot::LoadStr(L"R&emove duplicates"),
              DluToPixelsRect(161, 52, 118, 10), BS_AUTOCHECKBOX | WS_GROUP);
    AddButton(IDC_SORT_NUMERIC, CPolyglot::LoadStr(L"&Numeric sort"), DluToPixelsRect(161, 63, 120, 10),
              BS_AUTOCHECKBOX);
    AddButton(IDC_SORT_CASE, CPolyglot::LoadStr(L"&Case sensitive"), DluToPixelsRect(161, 74, 121, 10),
              BS_AUTOCHECKBOX);
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"&OK"), DluToPixelsRect(99, 92, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), DluToPixelsRect(153, 92, 50, 14));

    CheckDlgButton(m_bEmptySelection ? IDC_SORT_WHOLE : IDC_SORT_SELECTION, Win::BST_CHECKED);
    CheckDlgButton(IDC_SORT_ASCENDING, Win::BST_CHECKED);
    OnWhereClicked();
    return true;
}

void CSortDialog::OnWhereClicked()
{
    const bool bRange = IsDlgButtonChecked(IDC_SORT_RANGE) == Win::BST_CHECKED;
    for (const Win::UINT nID : {IDC_SORT_FROM, IDC_SORT_TO})
        if (Win::CWnd* pEdit = GetDlgItem(nID))
            pEdit->EnableWindow(bRange);
}

bool CSortDialog::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    const Win::UINT nID = Win::LOWORD(wParam);
    if (Win::HIWORD(wParam) == Win::BN_CLICKED && nID >= IDC_SORT_SELECTION && nID <= IDC_SORT_RANGE)
    {
        OnWhereClicked();
        return true;
    }
    return Win::CDialog::OnCommand(wParam, lParam);
}

void CSortDialog::OnOK()
{
    m_nFromLine = GetDlgItemInt(IDC_SORT_FROM);
    m_nToLine = GetDlgItemInt(IDC_SORT_TO);
    if (IsDlgButtonChecked(IDC_SORT_SELECTION) == Win::BST_CHECKED)
        m_nWhere = 1;
    else if (IsDlgButtonChecked(IDC_SORT_WHOLE) == Win::BST_CHECKED)
        m_nWhere = 2;
    else
        m_nWhere = 3;
    m_nOrder = IsDlgButtonChecked(IDC_SORT_ASCENDING) == Win::BST_CHECKED ? 1 : -1;
    m_nOptions = (IsDlgButtonChecked(IDC_SORT_DUPLICATES) == Win::BST_CHECKED ? kRemoveDuplicates : 0) +
                 (IsDlgButtonChecked(IDC_SORT_NUMERIC) == Win::BST_CHECKED ? kNumericSort : 0) +
                 (IsDlgButtonChecked(IDC_SORT_CASE) == Win::BST_CHECKED ? kCaseSensitive : 0);
    EndDialog(Win::IDOK);
}

} // namespace QM::Editor
