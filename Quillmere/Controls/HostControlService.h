#pragma once
// The control service the program hands out: the shared controls of the foundation code,
// completed with what only the host has, the window an edit view is built on and the
// code-folding manager of such a view.

#include "Lib/controls/ControlService.h"

namespace Controls
{

class CHostControlService : public CControlService
{
public:
    explicit CHostControlService(QM::SDK::IApplication* pApp) : CControlService(pApp) {}

    QM::Editor::IWnd* CreateWnd() override;
    QM::SDK::ICodeColapsingManager* CreateCodeColapsingManager() override;
    // Parented to the main window; null while there is none.
    IResolveDialog* CreateResolveDialog() override;
    IColorPickCtrl* CreateColorPickCtrl() override;
};

} // namespace Controls
