// The entry of the remote-folder library Wanderbox.so: the host calls it once, stores the
// component under "IExplorer" and owns it from then on.

#include "Interface/SDK/IApplication.h"
#include "Wanderbox/Components/WanderboxComponent.h"

extern "C" __attribute__((visibility("default"))) QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return new QM::Wanderbox::CWanderboxComponent;
}
