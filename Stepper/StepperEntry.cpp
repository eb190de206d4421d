// The entry of the debugger library Stepper.so: the host calls it once, stores the component
// under "IDebuggerComponent" and owns it from then on.

#include "Interface/SDK/IApplication.h"
#include "Stepper/StepperComponent.h"

extern "C" __attribute__((visibility("default"))) QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return new QM::Stepper::CStepperComponent;
}
