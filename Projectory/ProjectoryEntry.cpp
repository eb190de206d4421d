// The entry of the project manager library Projectory.so: the host calls it once, stores the
// component under "IPMComponent" and owns it from then on.

#include "Projectory/ProjectoryComponent.h"

extern "C" __attribute__((visibility("default"))) QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return new QM::Projectory::CProjectoryComponent;
}
