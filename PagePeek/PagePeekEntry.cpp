// The entry of the preview library PagePeek.so: the host calls it once, stores the component
// under "IWebBrowserComponent" and owns it from then on.

#include "Interface/SDK/IApplication.h"
#include "PagePeek/components/WebBrowserComponent.h"

extern "C" __attribute__((visibility("default"))) QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return new QM::PagePeek::CWebBrowserComponent;
}
