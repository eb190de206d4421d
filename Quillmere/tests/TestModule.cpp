// A tiny component library for the loader tests. Built several times: with the usual entry,
// with only the underscore entry, with no entry, and with an entry that gives nothing.
#include "Interface/SDK/IApplication.h"

#include <string>

// Provided by the test program, which exports its symbols.
extern "C" void QmTestTrace(const char* szWhat);

namespace
{

class CTestModuleComponent : public QM::SDK::IApplicationComponent
{
public:
    CTestModuleComponent() { QmTestTrace(("construct " QM_TEST_COMPONENT_NAME)); }
    ~CTestModuleComponent() override { QmTestTrace(("destroy " QM_TEST_COMPONENT_NAME)); }
    void InitComponent(QM::SDK::IApplication*) override { QmTestTrace(("init " QM_TEST_COMPONENT_NAME)); }
    std::wstring GetComponentName() override { return L"" QM_TEST_COMPONENT_NAME; }
};

} // namespace

#if QM_TEST_ENTRY == 1
extern "C" QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return new CTestModuleComponent;
}
#elif QM_TEST_ENTRY == 2
extern "C" QM::SDK::IApplicationComponent* _GetModuleComponent()
{
    return new CTestModuleComponent;
}
#elif QM_TEST_ENTRY == 3
extern "C" QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return nullptr;
}
#else
extern "C" int QmTestNoEntryHere()
{
    return 0;
}
#endif
