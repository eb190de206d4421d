// The entry of the dynamic-help library HelpLens.so: the host calls it once, stores the
// component under "IHelpLensComponent" and owns it from then on.

#include "HelpLens/Components/HelpLensComponent.h"
#include "Interface/SDK/IApplication.h"

extern "C" __attribute__((visibility("default"))) QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return new QM::DynHelp::CHelpLensComponent;
}
