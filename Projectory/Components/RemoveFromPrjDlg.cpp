#include "Projectory/Components/RemoveFromPrjDlg.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Gdi.h"

#include <memory>

namespace QM::Projectory
{

namespace
{

// Wider than the resource's 278 x 65 units: the layer's dialog font is larger than the one those
// were measured for, and the question and the box's caption must show whole.
constexpr int kWidth = 340;

// The question sign beside the question: a blue disc with a white "?".
class CQuestionIcon : public Win::CWnd
{
protected:
    void OnPaint() override
    {
        Win::CPaintDC dc(this);
        Win::CBrush brush(0x00C06000); // RGB(0, 96, 192)
        Win::CBrush* pOld = dc.SelectObject(&brush);
        dc.Ellipse(0, 0, 32, 32);
        dc.SelectObject(pOld);
        dc.SetBkMode(Win::TRANSPARENT);
        dc.SetTextColor(0x00FFFFFF);
        dc.TextOut(12, 8, L"?");
    }
    void PostNcDestroy() override { delete this; }
};

} // namespace

CRemoveFromPrjDlg::CRemoveFromPrjDlg(Win::CWnd* pParent)
    : Win::CDialog(L"Remove confirmation", Win::DluToPixelsX(kWidth), Win::DluToPixelsY(72), pParent)
{
}

bool CRemoveFromPrjDlg::OnInitDialog()
{
    // The texts are shown as they stand.
    AddStatic(L"Are you sure that you want to hide the item from the Project Explorer?\n(you will have ability to "
              L"add it into the project later in any time)",
              Win::DluToPixelsRect(43, 5, kWidth - 50, 28));
    AddButton(kRemoveBox, L"Remove the item physically from the drive (permanently)",
              Win::DluToPixelsRect(7, 38, kWidth - 14, 10), Win::BS_AUTOCHECKBOX);
    AddButton(Win::IDOK, L"Yes", Win::DluToPixelsRect(kWidth - 110, 53, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, L"No", Win::DluToPixelsRect(kWidth - 57, 53, 50, 14));
    auto* pIcon = new CQuestionIcon;
    if (!pIcon->Create(this, kIcon, Win::RECT{15, 15, 50, 50}))
        delete pIcon;
    return true;
}

void CRemoveFromPrjDlg::OnOK()
{
    m_nResult = IsDlgButtonChecked(kRemoveBox) == Win::BST_CHECKED ? 2 : 1;
    EndDialog(Win::IDOK);
}

void CRemoveFromPrjDlg::OnCancel()
{
    m_nResult = 0;
    EndDialog(Win::IDCANCEL);
}

} // namespace QM::Projectory
