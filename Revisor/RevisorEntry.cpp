// The entry of the version-control library Revisor.so: the host calls it once, stores the
// component under "IRevisor" and owns it from then on.

#include "Revisor/Components/RevisorComponent.h"

extern "C" __attribute__((visibility("default"))) QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return new QM::Revisor::CRevisorComponent;
}
