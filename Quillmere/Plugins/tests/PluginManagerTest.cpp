// The plug-in manager against real plug-in libraries copied into a temporary "Plugins"
// folder: scan order, name order, skipped libraries, the start-up and shut-down passes,
// look-up by name and which libraries are unloaded.
#include "Quillmere/Plugins/PluginManager.h"

#include "Interface/SDK/IPlugin.h"
#include "Lib/testing/TempFolder.h"
#include "Win/Gui/Image.h"

#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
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

// ---- Offers kept beside the libraries, and plug-ins that wait for their first use ----

namespace
{

bool HasTrace(const std::string& sTrace)
{
    for (const std::string& s : Traces())
        if (s.rfind(sTrace, 0) == 0)
            return true;
    return false;
}

// One start of the program as far as the manager goes: scan, passes.
void Start(CPluginManager& manager)
{
    manager.LoadPlugins();
    manager.StartPlugins();
}

} // namespace

TEST(PluginOfferTextTest, AnOfferComesBackAsWrittenWhateverItsTextsHold)
{
    CPluginManager::SKeptOffer kept;
    kept.sStamp = "5063064 1798963597428958782";
    kept.sName = L"Blog\tstead \\ Plugin\nnext line\r";
    QM::SDK::SPluginOffer& offer = kept.offer;
    offer.bLoadsAtStart = false;
    offer.sMenuCaption = L"Bl\u00f6gstead \u65e5\u672c";
    QM::SDK::SOfferedCommand a;
    a.sName = L"CCreateCmd";
    a.sCaption = L"&Create \\t not a tab";
    a.sCategory = L"Project";
    a.nExtraData = 0x00C0C0C0;
    a.aHotKeys = {{'N', QM::SDK::kHotKeyCtrl}, {112, QM::SDK::kHotKeyAlt | QM::SDK::kHotKeyShift}};
    QM::SDK::SOfferedCommand b;
    b.sName = L"CGoCmd";
    b.sCaption = L"Go to ";
    b.bCaptionNamesSiteHost = true;
    offer.aMenu = {a, b, {}};
    QM::SDK::SOfferedCommand toggle;
    toggle.sName = L"CToggleCmd";
    toggle.sCaption = L"";
    offer.aToggles = {toggle};
    offer.aLibraries = {{L"Lib One", L"Data/one.xml"}, {L"", L"x\\y"}};
    offer.feed = {L"Plugins\\Blog", L"Site", L"https://blog.example", L"/feed/", L"", L"Blog"};
    offer.aProjectTypes = {L"Empty Site", L"Site\twith tab"};

    const std::string sText = CPluginManager::WriteOffer(kept);
    const std::optional<CPluginManager::SKeptOffer> back = CPluginManager::ReadOffer(sText);
    ASSERT_TRUE(back.has_value()) << sText;
    EXPECT_EQ(back->sStamp, kept.sStamp);
    EXPECT_EQ(back->sName, kept.sName);
    const QM::SDK::SPluginOffer& o = back->offer;
    EXPECT_FALSE(o.bLoadsAtStart);
    EXPECT_EQ(o.sMenuCaption, offer.sMenuCaption);
    ASSERT_EQ(o.aMenu.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(o.aMenu[i].sName, offer.aMenu[i].sName) << i;
        EXPECT_EQ(o.aMenu[i].sCaption, offer.aMenu[i].sCaption) << i;
        EXPECT_EQ(o.aMenu[i].sCategory, offer.aMenu[i].sCategory) << i;
        EXPECT_EQ(o.aMenu[i].nExtraData, offer.aMenu[i].nExtraData) << i;
        EXPECT_EQ(o.aMenu[i].aHotKeys, offer.aMenu[i].aHotKeys) << i;
        EXPECT_EQ(o.aMenu[i].bCaptionNamesSiteHost, offer.aMenu[i].bCaptionNamesSiteHost) << i;
        EXPECT_EQ(o.aMenu[i].hIcon, nullptr) << i;
    }
    EXPECT_TRUE(o.aMenu[2].IsSeparator());
    ASSERT_EQ(o.aToggles.size(), 1u);
    EXPECT_EQ(o.aToggles[0].sName, L"CToggleCmd");
    ASSERT_EQ(o.aLibraries.size(), 2u);
    EXPECT_EQ(o.aLibraries[1].sFile, L"x\\y");
    EXPECT_EQ(o.feed.sSettingsSection, offer.feed.sSettingsSection);
    EXPECT_EQ(o.feed.sSiteDefault, offer.feed.sSiteDefault);
    EXPECT_EQ(o.feed.sPath, offer.feed.sPath);
    EXPECT_EQ(o.feed.sTitle, offer.feed.sTitle);
    EXPECT_EQ(o.aProjectTypes, offer.aProjectTypes);
    EXPECT_THAT(back->aIcons, IsEmpty());
    // Written again it is the same text: nothing is lost on the way.
    EXPECT_EQ(CPluginManager::WriteOffer(*back), sText);
}

TEST(PluginOfferTextTest, ACommandsPictureComesBackPixelForPixelAndOnePictureServesEveryEntryOfIt)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            // Opaque or wholly clear: either keeps its value whatever the icon's pixel format.
            image.setPixel(x, y, x < 8 ? qRgba(x * 16, y * 16, (x * y) & 255, 255) : qRgba(0, 0, 0, 0));
    Win::HICON hIcon = Win::CreateIconFromImage(image);
    ASSERT_NE(hIcon, nullptr);
    CPluginManager::SKeptOffer kept;
    kept.sStamp = "1 2";
    kept.sName = L"P";
    QM::SDK::SOfferedCommand cmd;
    cmd.sName = L"A";
    cmd.hIcon = hIcon;
    kept.offer.aMenu = {cmd, cmd};
    cmd.sName = L"T";
    kept.offer.aToggles = {cmd};
    const std::string sText = CPluginManager::WriteOffer(kept);
    EXPECT_EQ(std::count(sText.begin(), sText.end(), '\n'), 11) << "one picture for the three entries";
    const std::optional<CPluginManager::SKeptOffer> back = CPluginManager::ReadOffer(sText);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->aIcons.size(), 1u);
    for (const QM::SDK::SOfferedCommand* p : {&back->offer.aMenu[0], &back->offer.aMenu[1], &back->offer.aToggles[0]})
        EXPECT_EQ(p->hIcon, back->aIcons[0]);
    EXPECT_EQ(Win::GetIconImage(back->aIcons[0]).convertToFormat(QImage::Format_ARGB32), image);
    for (Win::HICON h : back->aIcons)
        Win::DestroyIcon(h);
    Win::DestroyIcon(hIcon);
}

TEST(PluginOfferTextTest, ATextThatIsNotOneWholeOfferGivesNothing)
{
    CPluginManager::SKeptOffer kept;
    kept.sStamp = "10 20";
    kept.sName = L"P";
    kept.offer.bLoadsAtStart = false;
    QM::SDK::SOfferedCommand cmd;
    cmd.sName = L"C";
    cmd.sCaption = L"Caption";
    kept.offer.aMenu = {cmd};
    const std::string sGood = CPluginManager::WriteOffer(kept);
    ASSERT_TRUE(CPluginManager::ReadOffer(sGood).has_value());

    auto replaced = [&](const std::string& sFrom, const std::string& sTo)
    {
        std::string s = sGood;
        const std::size_t n = s.find(sFrom);
        EXPECT_NE(n, std::string::npos) << sFrom;
        return n == std::string::npos ? s : s.replace(n, sFrom.size(), sTo);
    };
    const std::vector<std::pair<const char*, std::string>> aCases = {
        {"empty", ""},
        {"cut before its end", sGood.substr(0, sGood.size() - 4)},
        {"cut in a line", sGood.substr(0, sGood.find("Caption") + 3)},
        {"another header", replaced("offer 1", "offer 2")},
        {"no stamp", replaced("stamp\t10 20\n", "")},
        {"no name", replaced("name\tP\n", "")},
        {"an empty name", replaced("name\tP\n", "name\t\n")},
        {"no start flag", replaced("loads-at-start\t0\n", "")},
        {"a start flag of 2", replaced("loads-at-start\t0", "loads-at-start\t2")},
        {"an unknown entry", replaced("end\n", "colour\tred\nend\n")},
        {"a field too many", replaced("name\tP", "name\tP\tQ")},
        {"a field too few", replaced("\tCaption\t", "\t")},
        {"a bad escape", replaced("Caption", "Cap\\xtion")},
        {"an escape at the end", replaced("Caption", "Caption\\")},
        {"a bad number", replaced("\t-1\t-\t", "\t1x\t-\t")},
        {"a bad hot key", replaced("\t-1\t-\t", "\t-1\t82\t")},
        {"a picture never written", replaced("\t-\t-1\t", "\t-\t0\t")},
        {"a picture that is no picture", replaced("end\n", "icon\t00ff\nend\n")},
        {"a picture of odd hex", replaced("end\n", "icon\t0\nend\n")},
        {"text after the end", sGood + "name\tQ\n"},
    };
    for (const auto& [szCase, sText] : aCases)
        EXPECT_FALSE(CPluginManager::ReadOffer(sText).has_value()) << szCase << "\n" << sText;
}

TEST_F(PluginManagerTest, AKeptOfferLetsThePluginWaitUntilItIsFound)
{
    Install({"alpha", "wait1", "atstart"});
    const std::string a = AppText();
    {
        // No offer kept yet: every plug-in loads and starts, and each one's offer is kept.
        CPluginManager manager(App(), Folder());
        Start(manager);
        EXPECT_TRUE(HasTrace("InitPlugin Wait One"));
        EXPECT_TRUE(HasTrace("DescribeOffer Wait One"));
        EXPECT_TRUE(HasTrace("DescribeOffer At Start"));
        EXPECT_FALSE(manager.IsWaiting(L"Wait One"));
        for (const char* szFile : {"alpha.so", "wait1.so", "atstart.so"})
            EXPECT_TRUE(fs::is_regular_file(m_plugins / (std::string(szFile) + ".offer"))) << szFile;
        manager.ShutdownPlugins();
        manager.UnloadPlugins();
    }
    Traces().clear();
    CPluginManager manager(App(), Folder());
    Start(manager);
    // The waiting plug-in's entry is not even asked for; the others start as before, and no
    // offer is asked again for a library that is the same.
    EXPECT_THAT(Traces(), ElementsAre("entry alpha Plugin", "entry At Start", "SetApplication alpha Plugin" + a,
                                      "InitPlugin alpha Plugin" + a, "SetApplication At Start" + a,
                                      "InitPlugin At Start" + a, "OnPluginsInitialized alpha Plugin" + a,
                                      "OnPluginsInitialized At Start" + a));
    EXPECT_THAT(manager.GetPluginNames(), ElementsAre(L"alpha Plugin", L"At Start", L"Wait One"));
    EXPECT_TRUE(manager.IsWaiting(L"Wait One"));
    EXPECT_FALSE(manager.IsWaiting(L"At Start"));

    // Found: loaded and run through the passes a start would have run, once.
    Traces().clear();
    QM::SDK::IPlugin* pPlugin = manager.FindPlugin(L"Wait One");
    ASSERT_NE(pPlugin, nullptr);
    EXPECT_EQ(pPlugin->GetPluginName(), L"Wait One");
    EXPECT_THAT(Traces(), ElementsAre("entry Wait One", "SetApplication Wait One" + a,
                                      "InitPluginOnFirstUse Wait One" + a, "OnPluginsInitialized Wait One" + a));
    EXPECT_FALSE(manager.IsWaiting(L"Wait One"));
    Traces().clear();
    EXPECT_EQ(manager.FindPlugin(L"Wait One"), pPlugin);
    manager.LoadWaitingPlugins();
    EXPECT_THAT(Traces(), IsEmpty());
    manager.ShutdownPlugins();
    EXPECT_TRUE(HasTrace("OnShutdown Wait One"));
}

TEST_F(PluginManagerTest, APluginNeverUsedIsNeitherStartedNorShutDown)
{
    Install({"wait1"});
    {
        CPluginManager first(App(), Folder());
        Start(first);
        first.UnloadPlugins();
    }
    Traces().clear();
    CPluginManager manager(App(), Folder());
    Start(manager);
    manager.ShutdownPlugins();
    manager.UnloadPlugins();
    EXPECT_THAT(Traces(), IsEmpty());
    // Only the first start, which loaded it, kept its library.
    const std::string sLog = Log();
    const std::string sKept = "kept loaded until the process ends: " + (m_plugins / "wait1.so").string() + "\n";
    std::size_t nKept = 0;
    for (std::size_t n = sLog.find(sKept); n != std::string::npos; n = sLog.find(sKept, n + 1))
        ++nKept;
    EXPECT_EQ(nKept, 1u);
}

TEST_F(PluginManagerTest, AnOfferThatNoLongerFitsItsLibraryIsKeptAgainAfterALoadAtTheStart)
{
    // What happens to the kept offer or the library between two starts; whether the plug-in is
    // loaded at the second start; the third start finds a fitting offer again either way.
    struct SCase
    {
        const char* szName;
        std::function<void(const fs::path& library, const fs::path& offer)> fnChange;
        bool bLoadsAtSecondStart;
    };
    const std::vector<SCase> aCases = {
        {"nothing changed", [](const fs::path&, const fs::path&) {}, false},
        {"the library rebuilt (a later time)",
         [](const fs::path& library, const fs::path&)
         { fs::last_write_time(library, fs::last_write_time(library) + std::chrono::seconds(3)); },
         true},
        {"the library an older copy (an earlier time)",
         [](const fs::path& library, const fs::path&)
         { fs::last_write_time(library, fs::last_write_time(library) - std::chrono::hours(30)); },
         true},
        {"the library another size, same time",
         [](const fs::path& library, const fs::path&)
         {
             const auto time = fs::last_write_time(library);
             std::ofstream(library, std::ios::app | std::ios::binary) << std::string(64, '\0');
             fs::last_write_time(library, time);
         },
         true},
        {"the offer removed", [](const fs::path&, const fs::path& offer) { fs::remove(offer); }, true},
        {"the offer cut short",
         [](const fs::path&, const fs::path& offer) { fs::resize_file(offer, fs::file_size(offer) / 2); }, true},
        {"the offer emptied", [](const fs::path&, const fs::path& offer) { std::ofstream{offer}; }, true},
        {"the offer a folder",
         [](const fs::path&, const fs::path& offer)
         {
             fs::remove(offer);
             fs::create_directories(offer);
         },
         true},
    };
    int nCase = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        // A folder of its own per case: each loads a fresh library.
        m_plugins = m_root / ("Plugins" + std::to_string(nCase++));
        Install({"wait1"});
        const fs::path library = m_plugins / "wait1.so";
        const fs::path offer = m_plugins / "wait1.so.offer";
        {
            CPluginManager first(App(), Folder());
            Start(first);
            first.UnloadPlugins();
        }
        ASSERT_TRUE(fs::is_regular_file(offer));
        c.fnChange(library, offer);
        Traces().clear();
        {
            CPluginManager second(App(), Folder());
            Start(second);
            EXPECT_EQ(HasTrace("InitPlugin Wait One"), c.bLoadsAtSecondStart);
            EXPECT_EQ(second.IsWaiting(L"Wait One"), !c.bLoadsAtSecondStart);
            EXPECT_THAT(second.GetPluginNames(), ElementsAre(L"Wait One"));
            second.UnloadPlugins();
        }
        if (fs::is_directory(offer))
            continue; // nothing can be kept over a folder: it loads at every start, as before
        Traces().clear();
        CPluginManager third(App(), Folder());
        Start(third);
        EXPECT_FALSE(HasTrace("InitPlugin Wait One"));
        EXPECT_TRUE(third.IsWaiting(L"Wait One"));
        third.UnloadPlugins();
    }
}

TEST_F(PluginManagerTest, WaitingPluginsLoadOnceEachInAnyOrderOfUses)
{
    // Seeded sequences of look-ups, loads of every waiting plug-in and name lists against a
    // model of which plug-ins are loaded.
    const std::vector<std::wstring> aNames = {L"wait two", L"Wait One", L"Wait Three", L"alpha Plugin"};
    for (unsigned nSeed = 1; nSeed <= 12; ++nSeed)
    {
        SCOPED_TRACE(nSeed);
        m_plugins = m_root / ("Seq" + std::to_string(nSeed));
        Install({"wait1", "wait2", "wait3", "alpha"});
        {
            CPluginManager first(App(), Folder());
            Start(first);
            first.UnloadPlugins();
        }
        Traces().clear();
        CPluginManager manager(App(), Folder());
        Start(manager);
        std::set<std::wstring> loaded = {L"alpha Plugin"};
        std::mt19937 random(nSeed);
        for (int nStep = 0; nStep < 12; ++nStep)
        {
            const unsigned nWhat = random() % 6;
            if (nWhat < 4)
            {
                const std::wstring& sName = aNames[nWhat];
                QM::SDK::IPlugin* pPlugin = manager.FindPlugin(sName);
                ASSERT_NE(pPlugin, nullptr);
                EXPECT_EQ(pPlugin->GetPluginName(), sName);
                loaded.insert(sName);
            }
            else if (nWhat == 4)
            {
                manager.LoadWaitingPlugins();
                loaded.insert(aNames.begin(), aNames.end());
            }
            else
                EXPECT_EQ(manager.FindPlugin(L"Wait"), nullptr);
            // The names never change with the loads, nor their order.
            EXPECT_THAT(manager.GetPluginNames(), ElementsAre(L"alpha Plugin", L"Wait One", L"Wait Three", L"wait two"));
            for (const std::wstring& sName : aNames)
                EXPECT_EQ(manager.IsWaiting(sName), loaded.count(sName) == 0);
        }
        for (const std::wstring& sName : aNames)
        {
            const std::string sNarrow(sName.begin(), sName.end());
            const auto nInits = std::count(Traces().begin(), Traces().end(),
                                           "InitPluginOnFirstUse " + sNarrow + AppText());
            EXPECT_EQ(nInits, sName == L"alpha Plugin" ? 0 : (loaded.count(sName) ? 1 : 0)) << sNarrow;
        }
        manager.UnloadPlugins();
    }
}
