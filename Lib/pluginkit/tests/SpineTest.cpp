// The spine's passes where the host's parts may be missing: the second pass without "MySQL
// Plugin" or without its connection manager, and a menu without the paths the spine fills.

#include "Interface/SDK/IMenu.h"
#include "Lib/pluginkit/PluginSpine.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/PathMenu.h"

#include <boost/make_shared.hpp>

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <map>
#include <string>
#include <vector>

namespace
{

int g_nHandOvers = 0;

struct STestTraits
{
    static QM::PluginKit::SPluginDescription Describe()
    {
        QM::PluginKit::SPluginDescription d;
        d.sPluginName = L"Spine Test Plugin";
        d.sComponentName = L"CSpineTestComponent";
        d.sMenuCaption = L"Spine";
        d.sSiteDefault = L"https://spine.example.org";
        d.sGoToSiteCaption = L"Spine Web Site";
        d.aLibraries = {{L"Spine1", L"Spine 1", L"CSpine1EnableACCmd", L"SpineData/spine1_ac.xml"}};
        return d;
    }
    static void HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase&,
                                            std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager)
    {
        if (pManager)
            ++g_nHandOvers;
    }
};

class CSpineTestPlugin : public QM::PluginKit::CPluginSpine<STestTraits>
{
};

// A stand-in for "MySQL Plugin": a storage with or without the connection manager.
class CFakeMySQL : public QM::SDK::CStorageImpl<QM::SDK::IPlugin>
{
public:
    std::wstring GetPluginName() override { return L"MySQL Plugin"; }
    std::wstring GetComponentName() override { return L"CMySQLComponent"; }
    void SetApplication(QM::SDK::IApplication*) override {}
    void InitPlugin(QM::SDK::IApplication*) override {}
    Win::HICON GetIcon() override { return nullptr; }
    void OnPluginsInitialized(QM::SDK::IApplication*) override {}
    void OnShutdown() override {}
};

class CManager : public QM::SDK::IComponent1<QM::SDK::IPlugin>
{
public:
    void InitComponent(QM::SDK::IPlugin*) override {}
    std::wstring GetComponentName() override { return L"IProjectDBConnectionManager"; }
};

class CPluginsApp : public QM::Testing::CFakeApplication
{
public:
    QM::SDK::IPlugin* GetPlugin(const std::wstring& sName) override
    {
        return sName == L"MySQL Plugin" ? m_pMySQL : nullptr;
    }
    QM::SDK::IPlugin* m_pMySQL = nullptr;
};

TEST(PluginSpine, TheSecondPassHandsTheHandlerOverOnlyWhenMySQLAndItsManagerExist)
{
    CSpineTestPlugin plugin;
    CPluginsApp app;
    g_nHandOvers = 0;
    EXPECT_NO_THROW(plugin.OnPluginsInitialized(&app));
    EXPECT_EQ(g_nHandOvers, 0) << "without MySQL Plugin nothing is registered";
    EXPECT_FALSE(plugin.HasHandedOverDbConnectionHandler());

    CFakeMySQL mysql;
    app.m_pMySQL = &mysql;
    EXPECT_NO_THROW(plugin.OnPluginsInitialized(&app)) << "a plug-in without the manager raises nothing";
    EXPECT_EQ(g_nHandOvers, 0);
    EXPECT_FALSE(plugin.HasHandedOverDbConnectionHandler());

    mysql.AddComponent(std::make_shared<CManager>());
    plugin.OnPluginsInitialized(&app);
    EXPECT_EQ(g_nHandOvers, 1);
    EXPECT_TRUE(plugin.HasHandedOverDbConnectionHandler());
}

using CFakeMenu = QM::Testing::CPathMenu;

TEST(PluginSpine, AMenuPathTheFrameHasNotGotCostsOnlyThoseEntries)
{
    CSpineTestPlugin plugin;
    using VS = std::vector<std::wstring>;
    {
        // No "Plug&ins": the toggles still come, and nothing leaves the handler.
        CFakeMenu menu;
        menu.m_pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"&View"), -1);
        menu.m_pRoot->m_aSubs[L"&View"]->AddSubMenu(new QM::SDK::CEmptyCmd(L"Autocomplete for ..."), -1);
        EXPECT_NO_THROW(plugin.OnFillMainMenu(&menu));
        EXPECT_EQ(menu.m_pRoot->m_aSubs[L"&View"]->m_aSubs[L"Autocomplete for ..."]->m_aEntries, VS{L"Spine 1"});
    }
    {
        // No "Autocomplete for ...": the submenu is whole, ending with its separator.
        CFakeMenu menu;
        menu.m_pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"Plug&ins"), -1);
        EXPECT_NO_THROW(plugin.OnFillMainMenu(&menu));
        const auto& pPlugins = menu.m_pRoot->m_aSubs[L"Plug&ins"];
        EXPECT_EQ(pPlugins->m_aEntries, VS{L">Spine"});
        EXPECT_EQ(pPlugins->m_aSubs[L"Spine"]->m_aEntries, (VS{L"Spine Web Site", L"-"}));
        EXPECT_EQ(pPlugins->m_aSubs[L"Spine"]->m_aCommands.front()->GetCommandName(), L"CGoToSiteCmd");
    }
}

TEST(PluginSpine, AConfiguredBrowserGetsTheAddressAsItsOneArgument)
{
    // A "browser" that writes each argument it got on a line of its own.
    QM::Testing::CTempFolder folder("qm_browser");
    const std::string sBrowser = folder.Path() + "/my browser";
    const std::string sOut = folder.Path() + "/args.txt";
    std::ofstream(sBrowser) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << sOut << ".new'\nmv '" << sOut
                            << ".new' '" << sOut << "'\n";
    std::filesystem::permissions(sBrowser, std::filesystem::perms::owner_all);
    const std::wstring sUrl =
        L"https://site.example.org/a b;$(touch " + Win::FromUtf8(folder.Path()) + L"/x)?q='1'&r=\"2\"";
    ASSERT_TRUE(QM::PluginKit::OpenInBrowser(Win::FromUtf8(sBrowser), sUrl));
    for (int i = 0; i < 200 && !std::filesystem::exists(sOut); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::stringstream args;
    args << std::ifstream(sOut).rdbuf();
    EXPECT_EQ(args.str(), Win::ToUtf8(sUrl) + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/x")) << "no shell read the address";
    EXPECT_FALSE(QM::PluginKit::OpenInBrowser(Win::FromUtf8(folder.Path() + "/no such browser"), sUrl));
}

} // namespace
