// The entry of the code analyzer library Inspecta.so: the host calls it once, stores the
// component under "ICAComponent" and owns it from then on.

#include "Inspecta/Components/CAComponent.h"
#include "Interface/SDK/IApplication.h"

extern "C" __attribute__((visibility("default"))) QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return new QM::Inspecta::CCAComponent;
}
