#pragma once
// The "Empty Emberline Site" wizard: the shared framework-site wizard with Emberline's texts and
// pictures, running the Emberline site creator when Finish is pressed.

#include "Lib/pluginkit/FrameworkSiteWizard.h"

namespace Emberline
{

class CEMProjectCreator;

class CEMProjectWizard : public QM::PluginKit::CFrameworkSiteWizard
{
public:
    void Init(QM::SDK::IApplication* pApp, CEMProjectCreator* pCreator);
};

} // namespace Emberline
