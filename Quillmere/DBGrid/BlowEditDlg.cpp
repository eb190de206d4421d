#include "Quillmere/DBGrid/BlowEditDlg.h"

#include "Interface/SDK/IHotKeyManager.h"
#include "Kit/MenuBar.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/Menu.h"

#include <array>
#include <memory>

using namespace Win;
using QM::Polyglot::CPolyglot;
using QM::SDK::kHotKeyCtrl;
using QM::SDK::kHotKeyShift;

CUndoBlowCmd::CUndoBlowCmd() : CBaseBlowCmd(ID_BLOW_UNDO, {{int('Z'), kHotKeyCtrl}}) {}
CRedoBlowCmd::CRedoBlowCmd() : CBaseBlowCmd(ID_BLOW_REDO, {{int('Y'), kHotKeyCtrl}}) {}
CCutBlowCmd::CCutBlowCmd() : CBaseBlowCmd(ID_BLOW_CUT, {{int('X'), kHotKeyCtrl}}) {}
CCopyBlowCmd::CCopyBlowCmd() : CBaseBlowCmd(ID_BLOW_COPY, {{int(VK_INSERT), kHotKeyCtrl}}) {}
CPasteBlowCmd::CPasteBlowCmd() : CBaseBlowCmd(ID_BLOW_PASTE, {{int(VK_INSERT), kHotKeyShift}}) {}

namespace
{

// The hot-key manager keeps the commands it is given by address for the whole run, and has no
// way to forget one: the five commands are made once and live as long as the process, so
// registering them before every menu never leaves it an address that was freed.
std::array<CBaseBlowCmd*, 5>& BlowCommands()
{
    static std::array<CBaseBlowCmd*, 5> aCommands{new CUndoBlowCmd, new CRedoBlowCmd, new CCutBlowCmd,
                                                  new CCopyBlowCmd, new CPasteBlowCmd};
    return aCommands;
}

// Menu 225: its one pop-up.
HMENU LoadBlowMenu()
{
    const HMENU hPopup = CreatePopupMenu();
    AppendMenu(hPopup, MF_STRING, ID_BLOW_UNDO, CPolyglot::LoadStr(L"Undo"));
    AppendMenu(hPopup, MF_STRING, ID_BLOW_REDO, CPolyglot::LoadStr(L"Redo"));
    AppendMenu(hPopup, MF_SEPARATOR, 0);
    AppendMenu(hPopup, MF_STRING, ID_BLOW_CUT, CPolyglot::LoadStr(L"Cut"));
    AppendMenu(hPopup, MF_STRING, ID_BLOW_COPY, CPolyglot::LoadStr(L"Copy"));
    AppendMenu(hPopup, MF_STRING, ID_BLOW_PASTE, CPolyglot::LoadStr(L"Paste"));
    const HMENU hMenu = CreateMenu();
    AppendMenu(hMenu, MF_POPUP, UINT_PTR(hPopup), L"");
    return hMenu;
}

} // namespace

bool CBlowRichEditCtrl::IsCommandEnabled(int nId) const
{
    switch (nId)
    {
    case ID_BLOW_UNDO:
        return CanUndo();
    case ID_BLOW_REDO:
        return CanRedo();
    case ID_BLOW_CUT:
    case ID_BLOW_COPY:
    {
        int nStart = 0, nEnd = 0;
        GetSel(nStart, nEnd);
        return nEnd > nStart;
    }
    case ID_BLOW_PASTE:
        return CanPaste();
    default:
        return false;
    }
}

bool CBlowRichEditCtrl::RunCommand(int nId)
{
    switch (nId)
    {
    case ID_BLOW_UNDO:
        Undo();
        return true;
    case ID_BLOW_REDO:
        Redo();
        return true;
    case ID_BLOW_CUT:
        Cut();
        return true;
    case ID_BLOW_COPY:
        Copy();
        return true;
    case ID_BLOW_PASTE:
        Paste();
        return true;
    default:
        return false;
    }
}

void CBlowRichEditCtrl::ShowContextMenu(POINT ptScreen)
{
    const HMENU hMenu = LoadBlowMenu();
    if (m_pHotKeys)
    {
        for (CBaseBlowCmd* pCmd : BlowCommands())
            m_pHotKeys->AddCommand(pCmd, pCmd->GetNumber());
        m_pHotKeys->RebuildAccelerators();
    }
    Kit::TrackPopupMenu(GetSubMenu(hMenu, 0), ptScreen, this);
    DestroyMenu(hMenu); // the popup keeps its own copy
}

void CBlowRichEditCtrl::OnContextMenu(CWnd*, POINT pt)
{
    if (pt.x == -1 && pt.y == -1)
    {
        pt = POINT{0, 0};
        ClientToScreen(&pt);
    }
    ShowContextMenu(pt);
}

LRESULT CBlowRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_UPDATECOMMANDUI)
    {
        auto* pCmdUI = reinterpret_cast<CCmdUI*>(lParam);
        if (!pCmdUI || pCmdUI->m_nID < UINT(ID_BLOW_UNDO) || pCmdUI->m_nID > UINT(ID_BLOW_PASTE))
            return CRichEditCtrl::WindowProc(message, wParam, lParam);
        pCmdUI->Enable(IsCommandEnabled(int(pCmdUI->m_nID)));
        return 1;
    }
    if (message == WM_COMMAND && RunCommand(LOWORD(wParam)))
        return 0;
    return CRichEditCtrl::WindowProc(message, wParam, lParam);
}

CBlowEditDlg::CBlowEditDlg(QM::SDK::IHotKeyManager* pHotKeys, CWnd* pParent)
    : CDialog(CPolyglot::LoadStr(L"Edit Text"), DluToPixelsX(327), DluToPixelsY(245), pParent), m_edit(pHotKeys)
{
}

bool CBlowEditDlg::OnInitDialog()
{
    if (!m_edit.Create(this, kEditId, DluToPixelsRect(6, 7, 314, 212),
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL))
        return false;
    m_edit.SetReadOnly(false);
    m_edit.SetPlainText(m_sText);
    AddButton(IDOK, CPolyglot::LoadStr(L"&OK"), DluToPixelsRect(217, 224, 50, 14), BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), DluToPixelsRect(270, 224, 50, 14));
    m_edit.SetFocus();
    return false;
}

void CBlowEditDlg::OnOK()
{
    // Unchanged, the text goes back as it came, line breaks and all.
    if (m_edit.IsModified())
        m_sText = m_edit.GetPlainText();
    EndDialog(IDOK);
}
