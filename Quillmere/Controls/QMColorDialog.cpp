#include "Quillmere/Controls/QMColorDialog.h"

#include "Polyglot/Polyglot.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Keys.h"

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <memory>

using namespace Win;
using QM::Polyglot::CPolyglot;

namespace
{

// The chooser's own size in dialog units.
constexpr int kDialogCx = 268;
constexpr int kDialogCy = 240;
constexpr std::size_t kDigits = 6;

bool IsHexDigit(UINT nChar)
{
    return (nChar >= '0' && nChar <= '9') || (nChar >= 'A' && nChar <= 'F') || (nChar >= 'a' && nChar <= 'f');
}

} // namespace

// CColorHexEdit --------------------------------------------------------------------------------

void CColorHexEdit::ReadColor(const std::wstring& sText, UINT& nRed, UINT& nGreen, UINT& nBlue)
{
    std::wstring s = sText;
    if (s.size() < kDigits)
        s += L"000000";
    const auto pair = [&s](std::size_t nAt)
    {
        const std::wstring sPair = s.substr(nAt, 2);
        return UINT(std::wcstoul(sPair.c_str(), nullptr, 16));
    };
    nRed = pair(0);
    nGreen = pair(2);
    nBlue = pair(4);
}

void CColorHexEdit::WriteColor()
{
    UINT nRed = 0;
    UINT nGreen = 0;
    UINT nBlue = 0;
    ReadColor(GetWindowText(), nRed, nGreen, nBlue);
    m_dialog.SetRGB(nRed, nGreen, nBlue);
}

void CColorHexEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Enter, Escape and Tab are the dialog's (its default button, Cancel, the next field), as
    // the system's dialogs take them before any field sees them.
    if (nChar == VK_BACK || nChar == VK_RETURN || nChar == VK_ESCAPE || nChar == VK_TAB)
    {
        Default();
        return;
    }
    if (!IsHexDigit(nChar))
        return;
    if (GetWindowText().size() >= kDigits)
    {
        int nStart = 0;
        int nEnd = 0;
        GetSel(nStart, nEnd);
        // A seventh digit only in place of selected ones, not after the sixth.
        if (nStart >= int(kDigits))
            return;
        Clear();
    }
    ReplaceSel(std::wstring(1, wchar_t(nChar)));
    WriteColor();
}

void CColorHexEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const bool bCtrlOnly = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_SHIFT) >= 0;
    if (!bCtrlOnly)
    {
        Default();
        return;
    }
    switch (nChar)
    {
    case 'A':
        // The whole field, as in every other field: the key reaches no other handler here.
        SetSel(0, -1);
        break;
    case 'C':
        Copy();
        break;
    case 'V':
        Paste();
        WriteColor();
        break;
    case 'X':
        Cut();
        break;
    case 'Z':
        Undo();
        break;
    default:
        Default();
        break;
    }
}

// CQMColorDialog -------------------------------------------------------------------------------

CQMColorDialog::CQMColorDialog(COLORREF crInitial)
    : CColorDialog(crInitial, nullptr, CPolyglot::LoadStr(L"Color"), DluToPixelsX(kDialogCx), DluToPixelsY(kDialogCy))
{
}

bool CQMColorDialog::OnInitDialog()
{
    CColorDialog::OnInitDialog();
    CWnd::SetWindowText(CPolyglot::LoadStr(L"Color"));
    SetDlgItemText(IDOK, CPolyglot::LoadStr(L"&OK"));
    SetDlgItemText(IDCANCEL, CPolyglot::LoadStr(L"&Cancel"));

    AddButton(IDC_STATIC, L"HTML", DluToPixelsRect(202, 136, 60, 28), BS_GROUPBOX);
    AddStatic(L"#", DluToPixelsRect(210, 148, 6, 9), SS_RIGHT | SS_NOPREFIX, kHashLabel);
    auto pHex = std::make_unique<CColorHexEdit>(*this);
    if (pHex->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, DluToPixelsRect(218, 146, 36, 12), this,
                     kHexField))
        m_pHexEdit = static_cast<CColorHexEdit*>(KeepControl(std::move(pHex)));
    AddButton(kColorGroup, CPolyglot::LoadStr(L"Color"), DluToPixelsRect(202, 170, 60, 42), BS_GROUPBOX);
    OnColorChange();
    return true;
}

void CQMColorDialog::OnColorChange()
{
    if (!m_pHexEdit || !m_pHexEdit->IsWindow())
        return;
    UINT nRed = 0;
    UINT nGreen = 0;
    UINT nBlue = 0;
    GetRGB(nRed, nGreen, nBlue);
    wchar_t szHex[16] = {};
    std::swprintf(szHex, std::size(szHex), L"%.2X%.2X%.2X", nRed, nGreen, nBlue);
    if (m_pHexEdit->GetWindowText() == szHex)
        return;
    int nStart = 0;
    int nEnd = 0;
    m_pHexEdit->GetSel(nStart, nEnd);
    m_pHexEdit->SetWindowText(szHex);
    m_pHexEdit->SetSel(nStart, nEnd);
}
