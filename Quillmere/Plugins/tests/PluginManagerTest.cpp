// The plug-in manager against real plug-in libraries copied into a temporary "Plugins"
// folder: scan order, name order, skipped libraries, the start-up and shut-down passes,
// look-up by name and which libraries are unloaded.
#include "Quillmere/Plugins/PluginManager.h"

#include "Interface/SDK/IPlugin.h"
#include "Lib/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace
{

// Never freed: plug-ins kept loaded report their unloading at process exit.
std::vector<std::string>& Traces()
{
    static auto* p = new std::vector<std::string>;
    return *p;
}

std::set<std::pair<std::string, std::string>>& Failures()
{
    static auto* p = new std::set<std::pair<std::string, std::string>>;
    return *p;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void QmPluginTrace(const char* szWhat)
{
    Traces().emplace_back(szWhat);
}

extern "C" __attribute__((visibility("default"))) int QmPluginFailAt(const char* szPlugin, const char* szStep)
{
    return Failures().count({szPlugin, szStep}) ? 1 : 0;
}

namespace
{

class PluginManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        fs::create_directories(m_root / "user");
        setenv("QM_USER_DATA", (m_root / "user").c_str(), 1);
        setenv("QM_REGISTRY_FILE", (m_root / "user" / "registry.db").c_str(), 1);
        m_plugins = m_root / "Plugins";
        Traces().clear();
        Failures().clear();
    }

    void TearDown() override { Failures().clear(); }

    // Copies the built test plug-ins into the "Plugins" folder (a fresh path per test, so
    // each test loads fresh libraries).
    void Install(const std::vector<std::string>& aNames)
    {
        fs::create_directories(m_plugins);
        for (const auto& sName : aNames)
            fs::copy_file(fs::path(QM_TEST_PLUGIN_DIR) / (sName + ".so"), m_plugins / (sName + ".so"));
    }

    std::wstring Folder() const { return m_plugins.wstring(); }

    std::string Log() const
    {
        std::ifstream in(m_root / "user" / "quillmere.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The application is only handed on, never used, by the manager and the test plug-ins.
    QM::SDK::IApplication* App() const { return reinterpret_cast<QM::SDK::IApplication*>(&m_nFakeApp); }
    std::string AppText() const
    {
        char sz[32];
        std::snprintf(sz, sizeof sz, " %p", static_cast<const void*>(App()));
        return sz;
    }

    QM::Testing::CTempFolder m_temp{"qm_plugins"};
    fs::path m_root = m_temp.Path();
    fs::path m_plugins;
    mutable int m_nFakeApp = 0;
};

const std::vector<std::string> kFourPlugins = {"Zeta", "alpha", "m1", "m2"};

TEST_F(PluginManagerTest, ScansInByteOrderSkipsWhatIsNoPluginAndSortsByNameIgnoringCase)
{
    Install({"Zeta", "alpha", "m1", "m2", "empty", "nothing"});
    std::ofstream(m_plugins / "broken.so") << "not a library";
    std::ofstream(m_plugins / "readme.txt") << "text";
    fs::create_directories(m_plugins / "sub.so");

    CPluginManager manager(App(), Folder());
    manager.LoadPlugins();

    // File order is byte order ("Zeta.so" before "alpha.so"); broken.so fails to load and
    // nothing.so has no entry, so neither calls one.
    EXPECT_THAT(Traces(), ElementsAre("entry Zeta Plugin", "entry alpha Plugin", "entry null",
                                      "entry twig plugin", "entry Twig Plugin"));
    // Case does not count in the sort; names equal apart from case keep their scan order.
    EXPECT_THAT(manager.GetPluginNames(),
                ElementsAre(L"alpha Plugin", L"twig plugin", L"Twig Plugin", L"Zeta Plugin"));

    const std::string sLog = Log();
    EXPECT_THAT(sLog, HasSubstr("broken.so"));
    EXPECT_THAT(sLog, HasSubstr("gave no plug-in, unloaded: " + (m_plugins / "empty.so").string()));
    EXPECT_THAT(sLog,
                HasSubstr("no GetPluginComponent entry), unloaded: " + (m_plugins / "nothing.so").string()));
    EXPECT_THAT(sLog, ::testing::Not(HasSubstr("readme.txt")));

    // A second scan would hand out the same static objects again.
    Traces().clear();
    manager.LoadPlugins();
    EXPECT_THAT(Traces(), IsEmpty());
    EXPECT_EQ(manager.GetPluginNames().size(), 4u);
}

TEST_F(PluginManagerTest, PassesRunInSortedOrderAndStartedLibrariesStayLoaded)
{
    Install(kFourPlugins);
    CPluginManager manager(App(), Folder());
    manager.LoadPlugins();
    Traces().clear();

    manager.StartPlugins();
    const std::string a = AppText();
    EXPECT_THAT(Traces(),
                ElementsAre("SetApplication alpha Plugin" + a, "InitPlugin alpha Plugin" + a,
                            "SetApplication twig plugin" + a, "InitPlugin twig plugin" + a,
                            "SetApplication Twig Plugin" + a, "InitPlugin Twig Plugin" + a,
                            "SetApplication Zeta Plugin" + a, "InitPlugin Zeta Plugin" + a,
                            "OnPluginsInitialized alpha Plugin" + a, "OnPluginsInitialized twig plugin" + a,
                            "OnPluginsInitialized Twig Plugin" + a, "OnPluginsInitialized Zeta Plugin" + a));

    Traces().clear();
    manager.ShutdownPlugins();
    EXPECT_THAT(Traces(), ElementsAre("OnShutdown alpha Plugin", "OnShutdown twig plugin",
                                      "OnShutdown Twig Plugin", "OnShutdown Zeta Plugin"));

    // Started plug-ins may still have code in connected signals: their libraries stay.
    Traces().clear();
    manager.UnloadPlugins();
    EXPECT_THAT(Traces(), IsEmpty());
    EXPECT_THAT(manager.GetPluginNames(), IsEmpty());
    EXPECT_EQ(manager.FindPlugin(L"Zeta Plugin"), nullptr);
    EXPECT_THAT(Log(), HasSubstr("kept loaded until the process ends: " + (m_plugins / "Zeta.so").string()));
}

TEST_F(PluginManagerTest, FindPluginMatchesTheNameExactly)
{
    Install(kFourPlugins);
    CPluginManager manager(App(), Folder());
    manager.LoadPlugins();

    const std::vector<std::pair<std::wstring, std::wstring>> aCases = {{L"Twig Plugin", L"Twig Plugin"},
                                                                       {L"twig plugin", L"twig plugin"},
                                                                       {L"TWIG PLUGIN", L""},
                                                                       {L"alpha Plugin", L"alpha Plugin"},
                                                                       {L"Alpha Plugin", L""},
                                                                       {L"Zeta", L""},
                                                                       {L"", L""}};
    for (const auto& [sAsked, sFound] : aCases)
    {
        QM::SDK::IPlugin* pPlugin = manager.FindPlugin(sAsked);
        if (sFound.empty())
            EXPECT_EQ(pPlugin, nullptr) << std::string(sAsked.begin(), sAsked.end());
        else
        {
            EXPECT_NE(pPlugin, nullptr);
            if (pPlugin)
            {
                EXPECT_EQ(pPlugin->GetPluginName(), sFound);
            }
        }
    }
    // The plug-in object is also its own component storage.
    QM::SDK::IPlugin* pTwig = manager.FindPlugin(L"Twig Plugin");
    ASSERT_NE(pTwig, nullptr);
    EXPECT_THAT(pTwig->GetComponents(L"anything"), IsEmpty());
}

TEST_F(PluginManagerTest, MissingOrEmptyFolderGivesNoPluginsAndNoMessage)
{
    for (bool bCreate : {false, true})
    {
        if (bCreate)
            fs::create_directories(m_plugins);
        CPluginManager manager(App(), Folder());
        manager.LoadPlugins();
        manager.StartPlugins();
        manager.ShutdownPlugins();
        manager.UnloadPlugins();
        EXPECT_THAT(manager.GetPluginNames(), IsEmpty());
        EXPECT_EQ(manager.FindPlugin(L"Zeta Plugin"), nullptr);
    }
    EXPECT_THAT(Traces(), IsEmpty());
    EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(PluginManagerTest, PluginLibrariesStayLoadedUntilTheProcessEnds)
{
    Install({"Zeta", "alpha"});
    {
        CPluginManager manager(App(), Folder());
        manager.LoadPlugins();
        Traces().clear();
        // The manager's end keeps even never-started plug-ins loaded.
    }
    EXPECT_THAT(Traces(), IsEmpty());
    EXPECT_THAT(Log(), HasSubstr("kept loaded until the process ends: " + (m_plugins / "alpha.so").string()));
    EXPECT_THAT(Log(), HasSubstr("kept loaded until the process ends: " + (m_plugins / "Zeta.so").string()));
}

TEST_F(PluginManagerTest, StartUpFailureReachesTheCallerAndNoLibraryIsUnloaded)
{
    Install(kFourPlugins);
    Failures().insert({"twig plugin", "InitPlugin"});
    CPluginManager manager(App(), Folder());
    manager.LoadPlugins();
    Traces().clear();

    EXPECT_THROW(manager.StartPlugins(), std::runtime_error);
    const std::string a = AppText();
    EXPECT_THAT(Traces(), ElementsAre("SetApplication alpha Plugin" + a, "InitPlugin alpha Plugin" + a,
                                      "SetApplication twig plugin" + a, "InitPlugin twig plugin" + a));

    Traces().clear();
    manager.UnloadPlugins();
    EXPECT_THAT(Traces(), IsEmpty());
}

TEST_F(PluginManagerTest, OneFailingShutdownDoesNotStopTheOthers)
{
    Install(kFourPlugins);
    Failures().insert({"alpha Plugin", "OnShutdown"});
    CPluginManager manager(App(), Folder());
    manager.LoadPlugins();
    manager.StartPlugins();
    Traces().clear();

    EXPECT_NO_THROW(manager.ShutdownPlugins());
    EXPECT_THAT(Traces(), ElementsAre("OnShutdown alpha Plugin", "OnShutdown twig plugin",
                                      "OnShutdown Twig Plugin", "OnShutdown Zeta Plugin"));
    EXPECT_THAT(Log(), HasSubstr("OnShutdown failed in alpha Plugin"));
}

} // namespace
