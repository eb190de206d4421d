// A tiny plug-in library for the manager tests. Built several times under different file
// and plug-in names: with the usual entry, with only the underscore entry, with an entry
// that gives nothing, and with no entry; and with an offer that lets it wait for its first
// use (QM_TEST_OFFER 1) or asks to be loaded at every start (2).
#include "Interface/SDK/IPlugin.h"

#include <cstdio>
#include <stdexcept>
#include <string>

// Provided by the test program, which exports its symbols.
extern "C" void QmPluginTrace(const char* szWhat);
// Nonzero when the test wants this plug-in's step to throw.
extern "C" int QmPluginFailAt(const char* szPlugin, const char* szStep);

namespace
{

void Trace(const char* szStep, const void* pApp = nullptr)
{
    std::string sLine = std::string(szStep) + " " QM_TEST_PLUGIN_NAME;
    if (pApp)
    {
        char szApp[32];
        std::snprintf(szApp, sizeof szApp, " %p", pApp);
        sLine += szApp;
    }
    QmPluginTrace(sLine.c_str());
    if (QmPluginFailAt(QM_TEST_PLUGIN_NAME, szStep))
        throw std::runtime_error(std::string(szStep) + " failed in " QM_TEST_PLUGIN_NAME);
}

class CTestPlugin : public QM::SDK::CStorageImpl<QM::SDK::IPlugin>
{
public:
    ~CTestPlugin() override { QmPluginTrace("unload " QM_TEST_PLUGIN_NAME); }

    std::wstring GetPluginName() override { return L"" QM_TEST_PLUGIN_NAME; }
    std::wstring GetComponentName() override { return L"" QM_TEST_PLUGIN_NAME; }
    void SetApplication(QM::SDK::IApplication* pApp) override { Trace("SetApplication", pApp); }
    void InitPlugin(QM::SDK::IApplication* pApp) override { Trace("InitPlugin", pApp); }
    Win::HICON GetIcon() override { return nullptr; }
    void OnPluginsInitialized(QM::SDK::IApplication* pApp) override { Trace("OnPluginsInitialized", pApp); }
    void OnShutdown() override { Trace("OnShutdown"); }
#if QM_TEST_OFFER
    bool DescribeOffer(QM::SDK::SPluginOffer& offer) override
    {
        Trace("DescribeOffer");
        offer.bLoadsAtStart = QM_TEST_OFFER == 2;
        offer.sMenuCaption = L"" QM_TEST_PLUGIN_NAME;
        QM::SDK::SOfferedCommand cmd;
        cmd.sName = L"CRunCmd";
        cmd.sCaption = L"&Run\there";
        cmd.aHotKeys = {{'R', QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
        offer.aMenu = {cmd, {}};
        offer.aLibraries = {{L"Lib", L"Data/lib.xml"}};
        return true;
    }
    QM::SDK::ICommand* CreateOfferedCommand(const std::wstring& sName) override
    {
        Trace("CreateOfferedCommand");
        class CRun : public QM::SDK::CEmptyCmd
        {
        public:
            CRun() : CEmptyCmd(L"&Run\there") {}
            std::wstring GetCommandName() override { return L"CRunCmd"; }
            void Execute(int) override { Trace("Execute"); }
        };
        return sName == L"CRunCmd" ? new CRun : nullptr;
    }
    void InitPluginOnFirstUse(QM::SDK::IApplication* pApp) override { Trace("InitPluginOnFirstUse", pApp); }
#endif
};

#if QM_TEST_ENTRY == 1 || QM_TEST_ENTRY == 2
// A static object of the library, as every plug-in's is: its destructor tells when the
// library is unloaded.
CTestPlugin g_plugin;
#endif

} // namespace

#if QM_TEST_ENTRY == 1
extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    QmPluginTrace("entry " QM_TEST_PLUGIN_NAME);
    return &g_plugin;
}
#elif QM_TEST_ENTRY == 2
extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* _GetPluginComponent()
{
    QmPluginTrace("entry " QM_TEST_PLUGIN_NAME);
    return &g_plugin;
}
#elif QM_TEST_ENTRY == 3
extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    QmPluginTrace("entry null");
    return nullptr;
}
#else
extern "C" __attribute__((visibility("default"))) int QmTestNoEntryHere()
{
    return 0;
}
#endif
