// The keyboard map of an edit view: every command in the order in which it
// sees each event.

#include "Editor/Components/View/Commands/CaseCommands.h"
#include "Editor/Components/View/Commands/ClipboardCommands.h"
#include "Editor/Components/View/Commands/Commands.h"
#include "Editor/Components/View/Commands/IndentCommands.h"
#include "Editor/Components/View/Commands/MoveCommands.h"
#include "Editor/Components/View/Commands/Movers.h"
#include "Editor/Components/View/Commands/TextCommands.h"
#include "Win/Gui/Messages.h"

namespace QM::Editor
{
namespace
{

constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kUp = Win::VK_UP, kDown = Win::VK_DOWN, kLeft = Win::VK_LEFT, kRight = Win::VK_RIGHT;
constexpr int kPgUp = Win::VK_PRIOR, kPgDn = Win::VK_NEXT, kHome = Win::VK_HOME, kEnd = Win::VK_END;

} // namespace

std::vector<CInternalCommand*> CreateViewCommands(IViewEdit* v)
{
    std::vector<CInternalCommand*> a;
    try
    {
        const auto cur = [&](CMove* m, CKeySelComparer* c) { a.push_back(new CMoveCur(v, m, c)); };
        const auto sel = [&](CMove* m, int k, int mods)
        { a.push_back(new CMoveSel(v, m, new CSelComparer(k, mods))); };
        const auto block = [&](CMove* m, int k)
        { a.push_back(new CMoveBlockSel(v, m, new CBlockSelComparer(k, kShift | kAlt))); };

        cur(new CMoveUp, new CKeyWithoutSel(kUp, 0));
        cur(new CMoveDown, new CKeyWithoutSel(kDown, 0));
        cur(new CMoveLeft, new CKeyWithoutSel(kLeft, 0));
        cur(new CMoveRight, new CKeyWithoutSel(kRight, 0));
        cur(new CMoveLeftSel, new CKeyWithSel(kLeft, 0));
        cur(new CMoveRightSel, new CKeyWithSel(kRight, 0));
        cur(new CMoveUpSel, new CKeyWithSel(kUp, 0));
        cur(new CMoveDownSel, new CKeyWithSel(kDown, 0));
        cur(new CMovePageUp, new CKeySelComparer(kPgUp, 0));
        cur(new CMovePageDown, new CKeySelComparer(kPgDn, 0));
        cur(new CMoveHome, new CKeySelComparer(kHome, 0));
        cur(new CMoveEnd(true), new CKeySelComparer(kEnd, 0));
        cur(new CMoveHomeCtrl, new CKeySelComparer(kHome, kCtrl));
        cur(new CMoveEndCtrl, new CKeySelComparer(kEnd, kCtrl));
        cur(new CMoveRightCtrl, new CKeySelComparer(kRight, kCtrl));
        cur(new CMoveLeftCtrl, new CKeySelComparer(kLeft, kCtrl));
        cur(new CMovePageDownCtrl, new CKeySelComparer(kPgDn, kCtrl));
        cur(new CMovePageUpCtrl, new CKeySelComparer(kPgUp, kCtrl));
        a.push_back(new CMoveCurUpCtrl(v, kUp, kCtrl));
        a.push_back(new CMoveCurDownCtrl(v, kDown, kCtrl));
        sel(new CMoveUp, kUp, kShift);
        sel(new CMoveDown, kDown, kShift);
        sel(new CMoveLeft, kLeft, kShift);
        sel(new CMoveRight, kRight, kShift);
        sel(new CMovePageUp, kPgUp, kShift);
        sel(new CMovePageDown, kPgDn, kShift);
        sel(new CMoveHome, kHome, kShift);
        sel(new CMoveEnd, kEnd, kShift);
        sel(new CMoveLeftCtrl, kLeft, kShift | kCtrl);
        sel(new CMoveRightCtrl, kRight, kShift | kCtrl);
        sel(new CMoveHomeCtrl, kHome, kShift | kCtrl);
        sel(new CMoveEndCtrl, kEnd, kShift | kCtrl);
        a.push_back(new COnIns(v, Win::VK_INSERT, 0));
        block(new CBlockMoveUp, kUp);
        block(new CBlockMoveDown, kDown);
        block(new CBlockMoveLeft, kLeft);
        block(new CBlockMoveRight, kRight);
        block(new CMoveHome, kHome);
        block(new CMoveEnd, kEnd);
        a.push_back(new CDelete(v, new CDeleteKeyComparer(Win::VK_DELETE, 0)));
        a.push_back(new CDeleteWW(v, new CDeleteWWKeyComparer(Win::VK_DELETE, 0)));
        a.push_back(new CChar(v));
        a.push_back(new CCharIns(v));
        a.push_back(new CBackSp(v, new CDeleteKeyComparer(Win::VK_BACK, 0)));
        a.push_back(new CBackSpWW(v, new CDeleteWWKeyComparer(Win::VK_BACK, 0)));
        a.push_back(new COnTabIncreaseIndent(v, Win::VK_TAB, 0));
        a.push_back(new COnTabIncreaseIndentBlock(v, Win::VK_TAB, 0));
        a.push_back(new COnSLTabDecreaseIndent(v, Win::VK_TAB, kShift));
        a.push_back(new COnMLTabDecreaseIndent(v, Win::VK_TAB, kShift));
        a.push_back(new COnUndo(v, L"&Undo"));
        a.push_back(new COnRedo(v, L"&Redo"));
        a.push_back(new CDeleteLine(v, L"Delete &Line"));
        a.push_back(new CDeleteWord(v, L"Delete &Word"));
        a.push_back(new CDeleteToWordStart(v, L"Delete To Start Word"));
        a.push_back(new CDeleteToWordEnd(v, L"Delete To End Word"));
        a.push_back(new CDeleteToLineEnd(v, L"Delete To &End Line"));
        a.push_back(new CDeleteToLineStart(v, L"Delete To &Start Line"));
        a.push_back(new CCopyClipboardCommand(v, L"&Copy"));
        a.push_back(new CCutClipboardCommand(v, L"Cu&t"));
        a.push_back(new CPasteClipboardCommand(v, L"&Paste"));
        a.push_back(new CAppendCopyClipboardCommand(v, L"Append &Copy"));
        a.push_back(new CAppendCutClipboardCommand(v, L"&Append Cut"));
        a.push_back(new CSelectAllCommand(v, L"Select &All"));
        a.push_back(new CSelectLineCommand(v, L"Select &Line"));
        a.push_back(new CSelectWordCommand(v, L"Select &Word"));
        a.push_back(new CUpperCaseCommand(v, L"&Upper Case"));
        a.push_back(new CLowerCaseCommand(v, L"&Lower Case"));
        a.push_back(new CInvertCaseCommand(v, L"&Invert Case"));
        a.push_back(new CCapitalizeCommand(v, L"&Capitalize"));
        a.push_back(new CIncreaseIndendSL(v, std::wstring(L"&Increase Indent")));
        a.push_back(new CIncreaseIndendML(v, std::wstring(L"&Increase Indent")));
        a.push_back(new CBlockIncreaseIndendML(v, std::wstring(L"&Increase Indent")));
        a.push_back(new CDecreasIndentSL(v, std::wstring(L"&Decrease Indent")));
        a.push_back(new CDecreasIndentML(v, std::wstring(L"&Decrease Indent")));
        a.push_back(new CBlockDecreasIndent(v, std::wstring(L"&Decrease Indent")));
    }
    catch (...)
    {
        DestroyViewCommands(a);
        throw;
    }
    return a;
}

void DestroyViewCommands(std::vector<CInternalCommand*>& aCommands)
{
    for (CInternalCommand* p : aCommands)
        if (p && p->m_nValid == 10)
            delete p;
    aCommands.clear();
}

} // namespace QM::Editor
