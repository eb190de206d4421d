#include "Stepper/Components/VarKit/CopyCmd.h"

#include "Win/Gui/CmdUI.h"

namespace QM::Stepper
{

void CCopyCmd::Execute(int)
{
    if (!m_pControl)
        return;
    const CVariableTreeCtrl::iterator selected = m_pControl->GetSelected();
    if (selected.node)
        m_pControl->GetAdapter().CopyToClipboard(*selected, m_pControl->GetWnd().GetSafeHwnd(), true);
}

void CCopyCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI && (!m_pControl || !m_pControl->GetSelected().node))
        pCmdUI->Enable(0);
}

} // namespace QM::Stepper
