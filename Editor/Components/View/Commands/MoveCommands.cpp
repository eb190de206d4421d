#include "Editor/Components/View/Commands/MoveCommands.h"

#include "Editor/Components/View/Commands/CommandHelpers.h"
#include "Editor/Components/View/Commands/Movers.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Lib/viewcells/ViewCells.h"

namespace QM::Editor
{

using CommandHelpers::VisibleOf;

namespace
{

ISelection* SelectionOf(IViewEdit* pView)
{
    return pView->GetTextProcessor()->GetSelection();
}
CMove* CheckedMover(CMove* pMover, IViewEdit* pView)
{
    QM::Base::CheckAlive(pMover && pMover->m_nValid == 10, __LINE__,
                         "Components\\View\\Commands\\Move\\TextCommands");
    pMover->SetViewEdit(pView);
    return pMover;
}

} // namespace

CSimpleMoveCommand::CSimpleMoveCommand(IViewEdit* pView, CMove* pMover, CKeySelComparer* pComparer)
    : CKeySelCommand(pView, pComparer), m_pMover(CheckedMover(pMover, pView))
{
}

CSimpleMoveCommand::CSimpleMoveCommand(IViewEdit* pView, CMove* pMover, int nKey, int nMods)
    : CKeySelCommand(pView, nKey, nMods), m_pMover(CheckedMover(pMover, pView))
{
}

CSimpleMoveCommand::~CSimpleMoveCommand()
{
    if (m_pMover && m_pMover->m_nValid == 10)
        delete m_pMover;
    m_nValid2 = 100;
}

void CSimpleMoveCommand::Execute()
{
    try
    {
        MoveSelection();
        AlignOffset();
    }
    catch (const QM::Base::CException&)
    {
    }
}

void CSimpleMoveCommand::AlignOffset()
{
    IVisible* pVisible = VisibleOf(m_pView);
    const Win::POINT offset = m_pMover->ScrollOffset(pVisible->GetOffset());
    pVisible->SetOffset(offset.x, offset.y);
    pVisible->EnsureSelectionVisible(0);
}

void CMoveCur::MoveSelection()
{
    SViewRange sel = SelectionOf(m_pView)->GetSel();
    m_pMover->Apply(sel.end);
    sel.begin = sel.end;
    sel.m_bBlock = false;
    SelectionOf(m_pView)->SetSel(sel, true);
}

void CMoveSel::MoveSelection()
{
    SViewRange sel = SelectionOf(m_pView)->GetSel();
    sel.m_bBlock = false;
    m_pMover->Apply(sel.end);
    SelectionOf(m_pView)->SetSel(sel, true);
}

void CMoveBlockSel::MoveSelection()
{
    SViewRange sel = SelectionOf(m_pView)->GetSel();
    sel.m_bBlock = true;
    m_pMover->Apply(sel.end);
    SelectionOf(m_pView)->SetSel(sel, true);
}

void COnIns::Execute()
{
    ISettings* pSettings = m_pView->GetSettings();
    pSettings->SetOverwriteMode(!pSettings->GetOverwriteMode());
}

namespace
{

// Scrolls one line up (nDir -1) or down (1) and keeps the caret in view.
void ScrollOneLine(IViewEdit* pView, int nDir)
{
    IVisible* pVisible = VisibleOf(pView);
    const int nLine = pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
    const Win::POINT offset = pVisible->GetOffset();
    pVisible->SetOffset(offset.x, offset.y + nDir * nLine);

    SViewRange sel = SelectionOf(pView)->GetSel();
    const Win::RECT rc = pVisible->ClientRectToText(pVisible->GetTextRect());
    const int nTop = (*sel.end).rc.top;
    int y = 0;
    if (nTop < rc.top)
        y = rc.top;
    else if (nTop >= rc.bottom)
        y = nDir < 0 ? rc.bottom - nLine : rc.bottom;
    else
        return;
    sel.end.SetPosByPoint(0, y, false, false);
    pVisible->MoveToDesiredX(sel.end);
    sel.begin = sel.end;
    sel.m_bBlock = false;
    SelectionOf(pView)->SetSel(sel, true);
}

} // namespace

void CMoveCurUpCtrl::Execute()
{
    ScrollOneLine(m_pView, -1);
}

void CMoveCurDownCtrl::Execute()
{
    ScrollOneLine(m_pView, 1);
}

} // namespace QM::Editor
