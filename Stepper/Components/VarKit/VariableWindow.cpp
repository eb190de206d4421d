#include "Stepper/Components/VarKit/VariableWindow.h"

namespace QM::Stepper
{

void FitTreeCtrl(CVariableTreeCtrl& control, int cx, int cy)
{
    if (control.GetWnd().IsWindow())
        control.Move(0, 0, cx, cy);
}

void FocusTreeCtrl(CVariableTreeCtrl& control)
{
    if (control.GetWnd().IsWindow())
        control.GetWnd().SetFocus();
}

Win::POINT SelectForContextMenu(CVariableTreeCtrl& control, Win::POINT pt)
{
    if (control.GetWnd().IsWindow() && !(pt.x == -1 && pt.y == -1))
    {
        Win::POINT client = pt;
        control.GetWnd().ScreenToClient(&client);
        int nColumn = 0;
        if (CTreeCtrlCore::HNODE hNode = control.HitTest(client, &nColumn))
        {
            control.SelectHandle(hNode);
            return pt;
        }
    }
    return Win::GetCursorPos();
}

} // namespace QM::Stepper
