#include "Quillmere/Components/FindReplComponent/GoToLineDlg.h"

#include "Interface/Base/Exception.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/DialogUnits.h"

#include <string>

using QM::Polyglot::CPolyglot;

namespace QM::Find
{

namespace
{

// Dialog resource 178, in dialog units.
constexpr int kWidth = 160;
constexpr int kHeight = 62;

Win::CWnd* CheckedParent(Win::CWnd* pParent)
{
    if (!pParent)
        throw QM::Base::CCriticalError(std::string("pParent"), __LINE__, __FILE__);
    return pParent;
}

} // namespace

CGoToLineDlg::CGoToLineDlg(int nLines, Win::CWnd* pParent)
    : Win::CDialog(L"Go to line", Win::DluToPixelsX(kWidth), Win::DluToPixelsY(kHeight), CheckedParent(pParent)),
      m_nLines(nLines)
{
}

bool CGoToLineDlg::OnInitDialog()
{
    SetWindowText(CPolyglot::LoadStr(L"Go to line"));
    AddStatic(CPolyglot::LoadStr(L"Line number") + L" (1 - " + std::to_wstring(m_nLines) + L")",
              Win::DluToPixelsRect(7, 7, 146, 8), Win::SS_LEFT, kRangeLabel);
    m_pEdit = AddEdit(kLineEdit, Win::DluToPixelsRect(7, 18, 146, 14), Win::ES_AUTOHSCROLL | Win::ES_NUMBER);
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"&OK"), Win::DluToPixelsRect(49, 40, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), Win::DluToPixelsRect(103, 40, 50, 14));
    if (m_pEdit)
        m_pEdit->SetFocus();
    return true;
}

void CGoToLineDlg::OnOK()
{
    // Anything that is not a line number (an empty field among it) reads as 0, which goes
    // nowhere.
    m_nLine = GetDlgItemInt(kLineEdit, nullptr, false);
    EndDialog(Win::IDOK);
}

} // namespace QM::Find
