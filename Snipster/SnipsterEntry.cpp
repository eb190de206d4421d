// The entry of the snippets library Snipster.so: the host calls it once, stores the component
// under "ISMComponent" and owns it from then on.

#include "Interface/SDK/IApplication.h"
#include "Snipster/Components/SMComponent.h"

extern "C" __attribute__((visibility("default"))) QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return new QM::Snipster::CSMComponent;
}
