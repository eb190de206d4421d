#include "Quillmere/Controls/CSSResolveDlg.h"

#include "Polyglot/Polyglot.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/ListBoxExtras.h"

#include <algorithm>
#include <string>

using namespace Win;
using QM::Polyglot::CPolyglot;

CCSSResolveDlg::CCSSResolveDlg(CWnd* pParent)
    : CDialog(CPolyglot::LoadStr(L"Resolve Ambiguity"), DluToPixelsX(331), DluToPixelsY(127), pParent)
{
}

Controls::SResolveItem CCSSResolveDlg::GetSelectedItem()
{
    if (m_nChosen >= 0 && m_nChosen < int(m_aItems.size()))
        return m_aItems[std::size_t(m_nChosen)];
    return m_aItems.empty() ? Controls::SResolveItem{} : m_aItems.front();
}

bool CCSSResolveDlg::OnInitDialog()
{
    AddButton(IDOK, CPolyglot::LoadStr(L"&OK"), DluToPixelsRect(274, 7, 50, 14), BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), DluToPixelsRect(274, 24, 50, 14));
    CListBox* pList =
        AddListBox(kListId, DluToPixelsRect(7, 7, 263, 113), LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL);
    if (!pList)
        return true;
    // One line per place: the path and the line counted from 1; the list scrolls sideways over
    // the widest.
    CClientDC dc(pList);
    int cxWidest = 0;
    for (const Controls::SResolveItem& item : m_aItems)
    {
        const std::wstring sLine = item.sPath + L", " + std::to_wstring(item.nLine + 1);
        pList->AddString(sLine);
        cxWidest = std::max<int>(cxWidest, dc.GetTextExtent(sLine).cx);
    }
    SetListBoxHorizontalExtent(*pList, cxWidest);
    pList->SetCurSel(0);
    pList->SetFocus();
    return false;
}

void CCSSResolveDlg::OnOK()
{
    if (const CListBox* pList = GetList())
        m_nChosen = pList->GetCurSel();
    EndDialog(IDOK);
}

bool CCSSResolveDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK)
    {
        OnOK();
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}
