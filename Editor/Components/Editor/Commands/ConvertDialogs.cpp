#include "Editor/Components/Editor/Commands/ConvertDialogs.h"

#include "Polyglot/Polyglot.h"
#include "Win/Gui/DialogUnits.h"

namespace QM::Editor
{

using Win::DluToPixelsRect;

CSelect7BitEncDlg::CSelect7BitEncDlg(const std::wstring& sTitle, Win::CWnd* pParent)
    : Win::CDialog(sTitle, Win::DluToPixelsX(314), Win::DluToPixelsY(99), pParent)
{
}

bool CSelect7BitEncDlg::OnInitDialog()
{
    // The texts of this dialog are shown as they stand: the samples are codes, not words.
    AddButton(Win::IDOK, L"&OK", DluToPixelsRect(257, 62, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, L"&Cancel", DluToPixelsRect(257, 79, 50, 14));
    m_pList = AddListBox(IDC_CODING_LIST, DluToPixelsRect(7, 7, 246, 71), Win::LBS_NOTIFY);
    AddStatic(L"non-english characters only will be coded/encoded", DluToPixelsRect(7, 81, 246, 11));
    if (m_pList != nullptr)
    {
        for (const std::wstring& sSample : m_aSamples)
            m_pList->InsertString(0, sSample);
        m_pList->SetCurSel(-1);
    }
    return true;
}

void CSelect7BitEncDlg::OnOK()
{
    m_nCoding = m_pList != nullptr ? m_pList->GetCurSel() : -1;
    EndDialog(Win::IDOK);
}

CHtmlToPhpDlg::CHtmlToPhpDlg(Win::CWnd* pParent)
    : Win::CDialog(QM::Polyglot::CPolyglot::LoadStr(L"Convert Html To Php"), Win::DluToPixelsX(214),
                   Win::DluToPixelsY(101), pParent)
{
}

bool CHtmlToPhpDlg::OnInitDialog()
{
    using QM::Polyglot::CPolyglot;
    AddButton(IDC_METHOD_GROUP, CPolyglot::LoadStr(L"Method"), DluToPixelsRect(6, 6, 101, 65),
              Win::BS_GROUPBOX);
    AddButton(IDC_STYLE_GROUP, CPolyglot::LoadStr(L"Style"), DluToPixelsRect(108, 6, 101, 65),
              Win::BS_GROUPBOX);
    AddButton(IDC_USE_PRINT, CPolyglot::LoadStr(L"Use Print Construct"), DluToPixelsRect(7, 24, 98, 10),
              Win::BS_AUTORADIOBUTTON | Win::WS_GROUP);
    AddButton(IDC_USE_ECHO, CPolyglot::LoadStr(L"Use Echo Construct"), DluToPixelsRect(7, 41, 98, 10),
              Win::BS_AUTORADIOBUTTON);
    AddButton(IDC_WHOLE_BLOCK, CPolyglot::LoadStr(L"Output Whole Block"), DluToPixelsRect(109, 23, 98, 10),
              Win::BS_AUTORADIOBUTTON | Win::WS_GROUP);
    AddButton(IDC_EACH_LINE, CPolyglot::LoadStr(L"Output Each Line"), DluToPixelsRect(109, 41, 98, 10),
              Win::BS_AUTORADIOBUTTON);
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"&OK"), DluToPixelsRect(48, 78, 50, 14),
              Win::BS_DEFPUSHBUTTON | Win::WS_GROUP);
    AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), DluToPixelsRect(114, 78, 50, 14));
    CheckDlgButton(IDC_WHOLE_BLOCK, Win::BST_CHECKED);
    CheckDlgButton(IDC_USE_PRINT, Win::BST_CHECKED);
    return true;
}

void CHtmlToPhpDlg::OnOK()
{
    m_bWholeBlock = IsDlgButtonChecked(IDC_WHOLE_BLOCK) == Win::BST_CHECKED;
    m_bPrint = IsDlgButtonChecked(IDC_USE_PRINT) == Win::BST_CHECKED;
    EndDialog(Win::IDOK);
}

} // namespace QM::Editor
