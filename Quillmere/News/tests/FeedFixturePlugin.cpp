// A fixture plug-in for trying the news reader in the running program: it registers one feed,
// "Feed Fixture", at the host QM_TEST_FEED_HOST names ("127.0.0.1:8765" without it), path
// "/feed.xml". It is built beside the tests, never into the program's Plugins folder.
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPlugin.h"
#include "Interface/SDK/IRSSReader.h"

#include <cstdlib>
#include <string>

namespace
{

class CFeedFixturePlugin : public QM::SDK::CStorageImpl<QM::SDK::IPlugin>
{
public:
    std::wstring GetPluginName() override { return L"Feed Fixture"; }
    std::wstring GetComponentName() override { return L"Feed Fixture"; }
    void SetApplication(QM::SDK::IApplication*) override {}
    void InitPlugin(QM::SDK::IApplication* pApp) override
    {
        const char* pszHost = std::getenv("QM_TEST_FEED_HOST");
        const std::string sHost = pszHost && *pszHost ? pszHost : "127.0.0.1:8765";
        if (QM::SDK::IRSSReader* pReader = pApp ? pApp->GetRSSReader() : nullptr)
            pReader->AddFeed(std::wstring(sHost.begin(), sHost.end()), L"Feed Fixture", L"/feed.xml");
    }
    Win::HICON GetIcon() override { return nullptr; }
    void OnPluginsInitialized(QM::SDK::IApplication*) override {}
    void OnShutdown() override {}
};

CFeedFixturePlugin g_plugin;

} // namespace

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_plugin;
}
