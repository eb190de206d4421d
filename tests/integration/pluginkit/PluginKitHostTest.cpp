// A plug-in made with the kit in the running program: the fixture plug-in, loaded by the
// program's own plug-in manager from a plug-in folder of the test build, with its menus, its bar,
// its toggles over the real parser component's preparsed libraries, its site and news feed on a
// loopback server, its table read at its first use and its second pass without "MySQL
// Plugin".

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Kit/DockingBar.h"
#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/pluginkit/FrameworksPage.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Lib/pluginkit/tests/FixturePlugin.h"
#include "Lib/pluginkit/tests/ZipFixtures.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/ShellRequests.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Quillmere/PrefControls/PageControls.h"
#include "Quillmere/Preferences/PreferencesDlg.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Responder.h"
#include "Win/Registry.h"

#include <QAction>
#include <QLabel>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;

QM_RUNNING_HOST("qm_pluginkit_host");

QM::Testing::CFixtureHttpServer& Site()
{
    static QM::Testing::CFixtureHttpServer s_server;
    return s_server;
}

// Before the program starts: its plug-ins come from the fixture's folder, where the test writes
// the two preparsed libraries, and the plug-in's site is the loopback server.
class CFixtureSetUp : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Each test runs in a process of its own, several at once: a plug-in folder shared by
        // them would have one process rewrite the data files another is reading. The library is
        // linked in, its data copied.
        const std::filesystem::path built(QM_FIXTURE_PLUGIN_FOLDER);
        const std::filesystem::path plugins = std::filesystem::path(m_data.Path()) / "plugins";
        std::filesystem::create_directories(plugins);
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(built))
        {
            if (entry.is_directory())
                std::filesystem::copy(entry.path(), plugins / entry.path().filename(),
                                      std::filesystem::copy_options::recursive);
            else
                std::filesystem::create_symlink(entry.path(), plugins / entry.path().filename());
        }
        setenv("QM_PLUGIN_FOLDER", plugins.c_str(), 1);
        const std::string sData = (plugins / "FixtureData").string();
        std::ofstream(sData + "/fixture1_ac.xml") << R"(<l><class name="FixtureOneModel"><function name="save"/></class></l>)";
        std::ofstream(sData + "/fixture2_ac.xml") << R"(<l><function name="fixture_two_helper"/></l>)";
        ASSERT_TRUE(Site().IsUp());
        Site().AddStatus("/news/feed/", 200, "<rss><channel><item><title>Fixture news</title><link>http://127.0.0.1/</link>"
                                        "<pubDate>Thu, 31 Dec 2026 02:00:00 GMT</pubDate></item></channel></rss>");
        Host().SetDataFolder(m_data.Path());
        QM::Testing::UseUserDataFolder(m_data.Path());
        Win::CRegistry registry(Win::FromUtf8(m_data.Path() + "/registry.db"));
        Win::CRegKey key;
        ASSERT_TRUE(key.Create(registry, Win::HKEY_CURRENT_USER, L"Software\\QmStudio\\Quillmere\\Plugins\\Fixture"));
        key.SetString(L"Site", Site().Url(""));
        // The download command's archive: 8 MB sent 64 KB every 25 ms, some three seconds.
        Site().AddTrickle("/fixture-release.zip", std::string(8u << 20, 'x'), 65536, 25);
        key.SetString(L"DownloadUrl", Site().Url("/fixture-release.zip"));
        key.SetString(L"DownloadSize", std::to_wstring(8u << 20));
        key.SetString(L"DownloadSha256", std::wstring(64, L'0'));
        // The unpack command's release: eight files of 8 MB below a top folder.
        ASSERT_TRUE(PluginKitTests::MakeZip("big", m_data.Path() + "/release.zip"));
        key.SetString(L"UnpackArchive", Win::FromUtf8(m_data.Path() + "/release.zip"));
        // The acquire command's release, its hash in the fixture's table of known releases (the
        // address publishes none), and the new site folder it goes into.
        ASSERT_TRUE(PluginKitTests::MakeZip("release", m_data.Path() + "/fixture-1.0.zip"));
        std::ifstream release(m_data.Path() + "/fixture-1.0.zip", std::ios::binary);
        const std::string sRelease((std::istreambuf_iterator<char>(release)), {});
        Site().ServeFile("/releases/fixture-1.0.zip", sRelease);
        std::ofstream(sData + "/releases.xml") << "<releases><release name=\"fixture\" version=\"1.0\" sha256=\"" +
                                                      QM::DbgChannel::ToHex(QM::DbgChannel::Sha256(sRelease)) +
                                                      "\"/></releases>";
        key.SetString(L"AcquireUrl", Site().Url("/releases/fixture-1.0.zip"));
        key.SetString(L"AcquireFolder", Win::FromUtf8(m_data.Path() + "/sites/first"));
        // The frameworks' index address a packager put into the settings.
        Win::CRegKey frameworks;
        ASSERT_TRUE(frameworks.Create(registry, Win::HKEY_CURRENT_USER,
                                      L"Software\\QmStudio\\Quillmere\\Plugins\\Frameworks"));
        frameworks.SetString(L"IndexUrl", kPackagersIndexUrl);
    }

    static constexpr const wchar_t* kPackagersIndexUrl = L"https://downloads.example.org/fw/frameworks.xml";

private:
    QM::Testing::CTempFolder m_data{"qm_pluginkit_data"};
};
const ::testing::Environment* const g_pSetUp = ::testing::AddGlobalTestEnvironment(new CFixtureSetUp);

PluginKitFixture::CFixturePlugin* Fixture()
{
    return dynamic_cast<PluginKitFixture::CFixturePlugin*>(Host().Get().GetPlugin(L"Fixture Plugin"));
}

QMenu* TopMenu(const QString& sText)
{
    return HostTest::TopMenu(Host(), sText);
}

using QM::Testing::MenuEntries;
using QM::Testing::MenuEntry;

// Runs the loop as the program's own does, idle passes and all, until the condition holds.
bool RunUntil(const std::function<bool()>& fnDone, int nMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone())
    {
        if (timer.elapsed() > nMs)
            return false;
        Win::CApp::PumpMessages(50);
    }
    return true;
}

QM::SDK::ICommand* CommandByName(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    return nullptr;
}

QM::SyntaxParser::ICodeStructure& CodeModel()
{
    auto* pParser =
        dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
    return *pParser->GetCodeStructure();
}

TEST(PluginKitHost, TheProgramLoadsTheFixtureFromItsPluginFolderAndRunsBothPasses)
{
    const VS aPlugins = Host().Get().GetPlugins();
    EXPECT_EQ(aPlugins, VS{L"Fixture Plugin"}) << "the folder of the test, not the program's";
    ASSERT_NE(Fixture(), nullptr);
    EXPECT_EQ(Fixture()->GetComponentName(), L"CFixtureComponent");
    EXPECT_NE(Fixture()->GetIcon(), nullptr);
    EXPECT_TRUE(Win::IsIcon(Fixture()->GetIcon()));
    // The site of the setting: the loopback server.
    EXPECT_EQ(Fixture()->GetSite().Url(), Site().Url("/"));
    // Without "MySQL Plugin" the second pass handed nothing over and raised nothing.
    EXPECT_EQ(Fixture()->m_nHandOvers, 0);
    EXPECT_FALSE(Fixture()->HasHandedOverDbConnectionHandler());
    // Its table waits for its first use: the first picture and the idle passes after it read
    // nothing (reading would open the XML library, which this start has no other use for).
    EXPECT_TRUE(RunUntil([] { return Win::CApp::Get()->IsMainWindowPainted(); }, 10000));
    for (int i = 0; i < 5; ++i)
        Win::CApp::PumpMessages(20);
    EXPECT_FALSE(Fixture()->AreTablesLoaded());
    EXPECT_EQ(Fixture()->m_nTableRows, -1);
    // The news reader reads the plug-in's feed from the host of the setting.
    EXPECT_TRUE(RunUntil(
        []
        {
            const auto log = Site().Requests();
            return std::any_of(log.begin(), log.end(), [](const auto& r) { return r.sTarget == "/news/feed/"; });
        },
        15000));
}

TEST(PluginKitHost, PlugInsHoldsItsSubmenuEndingWithASeparatorAndItsBarIsMade)
{
    QMenu* pPlugins = TopMenu(QStringLiteral("Plug&ins"));
    ASSERT_NE(pPlugins, nullptr);
    QAction* pFixture = MenuEntry(pPlugins, QStringLiteral("Fixture"));
    ASSERT_NE(pFixture, nullptr);
    const VS aEntries = MenuEntries(pFixture->menu());
    ASSERT_GE(aEntries.size(), 3u);
    EXPECT_EQ(aEntries.front(), L"Fixture Command");
    EXPECT_NE(std::find(aEntries.begin(), aEntries.end(), L"Fixture Web Site"), aEntries.end());
    EXPECT_EQ(aEntries.back(), L"-");
    EXPECT_EQ(aEntries[aEntries.size() - 2], L"Fixture Web Site");

    ASSERT_NE(Fixture()->GetBar(), nullptr);
    EXPECT_NE(dynamic_cast<Kit::CDockingBar*>(Fixture()->GetBar()), nullptr);
}

TEST(PluginKitHost, TheGoToSiteCommandHandsTheSiteToTheDesktopAsOneAddress)
{
    if (!Host().Get().GetMainFrame()->GetDefaultBrowserPath().empty())
        GTEST_SKIP() << "this desktop names a browser program, which the command would start";
    QM::SDK::ICommand* pCmd = CommandByName(L"CGoToSiteCmd");
    ASSERT_NE(pCmd, nullptr);
    EXPECT_EQ(QM::Testing::ShellRequestsOf([pCmd] { pCmd->Execute(0); }), VS{L"open " + Site().Url("/start/")});
}

TEST(PluginKitHost, TheTogglesAttachAndDetachTheirLibrariesAndTheLastOneSetsTheFlag)
{
    QMenu* pView = TopMenu(QStringLiteral("&View"));
    QAction* pAuto = MenuEntry(pView, QStringLiteral("Autocomplete for ..."));
    ASSERT_NE(pAuto, nullptr);
    const VS aToggles = MenuEntries(pAuto->menu());
    EXPECT_NE(std::find(aToggles.begin(), aToggles.end(), L"Fixture 1"), aToggles.end());
    EXPECT_NE(std::find(aToggles.begin(), aToggles.end(), L"Fixture 2"), aToggles.end());
    // At every start they are off and nothing is attached.
    EXPECT_FALSE(MenuEntry(pAuto->menu(), QStringLiteral("Fixture 1"))->isChecked());
    EXPECT_FALSE(CodeModel().HasPreparsed(L"Fixture1"));
    EXPECT_FALSE(Fixture()->IsCompletionEnabled());

    auto* pOne = dynamic_cast<QM::PluginKit::CEnableLibraryCmd*>(CommandByName(L"CFixture1EnableACCmd"));
    auto* pTwo = dynamic_cast<QM::PluginKit::CEnableLibraryCmd*>(CommandByName(L"CFixture2EnableACCmd"));
    ASSERT_NE(pOne, nullptr);
    ASSERT_NE(pTwo, nullptr);
    // The menu's own entry runs the command, as a click does; completion switched on is the
    // table's first use, which reads it whole.
    MenuEntry(pAuto->menu(), QStringLiteral("Fixture 1"))->trigger();
    EXPECT_TRUE(Fixture()->AreTablesLoaded());
    EXPECT_EQ(Fixture()->m_nTableRows, 3);
    EXPECT_TRUE(Fixture()->m_bTableWhole);
    EXPECT_TRUE(pOne->IsChecked());
    EXPECT_TRUE(CodeModel().HasPreparsed(L"Fixture1"));
    EXPECT_TRUE(Fixture()->IsCompletionEnabled());
    EXPECT_TRUE(MenuEntry(pAuto->menu(), QStringLiteral("Fixture 1"))->isChecked());

    // "Fixture 1" on, "Fixture 2" on and off again: 1 stays on and attached, the flag is off.
    pTwo->Execute(0);
    EXPECT_TRUE(CodeModel().HasPreparsed(L"Fixture2"));
    pTwo->Execute(0);
    EXPECT_FALSE(CodeModel().HasPreparsed(L"Fixture2"));
    EXPECT_TRUE(CodeModel().HasPreparsed(L"Fixture1"));
    EXPECT_TRUE(pOne->IsChecked());
    EXPECT_FALSE(pTwo->IsChecked());
    EXPECT_FALSE(Fixture()->IsCompletionEnabled());
    EXPECT_FALSE(MenuEntry(pAuto->menu(), QStringLiteral("Fixture 2"))->isChecked());

    MenuEntry(pAuto->menu(), QStringLiteral("Fixture 1"))->trigger();
    EXPECT_FALSE(CodeModel().HasPreparsed(L"Fixture1"));
    EXPECT_FALSE(pOne->IsChecked());
}

// The entry of a command in "Plug&ins" > "Fixture"; null when either is missing.
QAction* FixtureCommandEntry(const QString& sCaption)
{
    QMenu* pPlugins = TopMenu(QStringLiteral("Plug&ins"));
    QAction* pFixture = pPlugins ? MenuEntry(pPlugins, QStringLiteral("Fixture")) : nullptr;
    return pFixture && pFixture->menu() ? MenuEntry(pFixture->menu(), sCaption) : nullptr;
}

// The download command of the fixture from its menu entry: the progress window shows over the
// program's window with the bar moving, and its Cancel button ends the transfer, which leaves
// nothing in the plug-in's folder. With QM_SCREENSHOT_DIR set (a run on a real display) the
// window is saved there as the user sees it, frame and all.
TEST(PluginKitHost, TheDownloadCommandShowsTheBarMovingAndCancelEndsIt)
{
    QAction* pDownload = FixtureCommandEntry(QStringLiteral("Fixture Download"));
    ASSERT_NE(pDownload, nullptr);

    std::vector<int> aPerMille;
    std::wstring sCaption;
    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            sCaption = request.sCaption;
            auto* pWindow = dynamic_cast<QM::PluginKit::COperationProgressCtrl*>(request.pDialog);
            if (!pWindow)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            auto watch = std::make_shared<std::function<void()>>();
            *watch = [&aPerMille, pWindow, watch]
            {
                if (!pWindow->IsWindow())
                    return;
                aPerMille.push_back(pWindow->GetPerMille());
                if (pWindow->GetPerMille() < 300)
                {
                    QTimer::singleShot(40, *watch);
                    return;
                }
                if (const char* pszFolder = std::getenv("QM_SCREENSHOT_DIR"))
                {
                    const QRect frame = pWindow->GetWidget()->frameGeometry();
                    pWindow->GetWidget()->screen()
                        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                        .save(QString::fromUtf8(pszFolder) + QStringLiteral("/progress-window.png"));
                }
                // The user's click on the window's own button.
                auto* pCancel = dynamic_cast<Win::CButton*>(pWindow->GetDlgItem(Win::IDCANCEL));
                ASSERT_NE(pCancel, nullptr);
                pCancel->Click();
            };
            QTimer::singleShot(40, *watch);
            return std::nullopt;
        });
    const std::size_t nBefore = Fixture()->m_aDownloads.size();
    pDownload->trigger();
    ASSERT_EQ(Fixture()->m_aDownloads.size(), nBefore + 1);
    const Win::SFetchResult& result = Fixture()->m_aDownloads.back();
    EXPECT_EQ(result.eError, Win::EFetchError::Stopped) << Win::ToUtf8(result.sMessage);
    EXPECT_LT(result.nBytes, 8u << 20);
    EXPECT_EQ(sCaption, L"Downloading the fixture archive");
    ASSERT_GE(aPerMille.size(), 2u);
    EXPECT_LT(aPerMille.front(), aPerMille.back()) << "the bar moved";
    EXPECT_GE(aPerMille.back(), 300);
    const std::string sFolder = Win::ToUtf8(QM::PluginKit::StateFolder(L"Fixture"));
    for (const auto& entry : std::filesystem::directory_iterator(sFolder))
        EXPECT_EQ(entry.path().filename().string().find("download.zip"), std::string::npos)
            << "neither the archive nor a temporary: " << entry.path();
}

// The unpack command of the fixture from its menu entry: the progress window shows the bytes as
// the workers write them, and the release's files are there after it (its top folder stripped).
TEST(PluginKitHost, TheUnpackCommandShowsTheBytesAndUnpacksTheRelease)
{
    QAction* pUnpack = FixtureCommandEntry(QStringLiteral("Fixture Unpack"));
    ASSERT_NE(pUnpack, nullptr);

    std::vector<std::wstring> aStatus;
    // The watch stops with the window's widget, and with this test (a run can end before the
    // watch's next turn; its timer must not reach this test's gone locals then).
    auto pWatching = std::make_shared<bool>(true);
    struct SStop
    {
        std::shared_ptr<bool> p;
        ~SStop() { *p = false; }
    } stop{pWatching};
    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pWindow = dynamic_cast<QM::PluginKit::COperationProgressCtrl*>(request.pDialog);
            if (!pWindow)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            auto watch = std::make_shared<std::function<void()>>();
            const QPointer<QWidget> pWidget = pWindow->GetWidget();
            *watch = [&aStatus, pWindow, pWidget, pWatching, watch]
            {
                if (!*pWatching || !pWidget || !pWindow->IsWindow())
                    return;
                const std::wstring sStatus = pWindow->GetStatusText();
                if (aStatus.empty() || aStatus.back() != sStatus)
                    aStatus.push_back(sStatus);
                if (const char* pszFolder = std::getenv("QM_SCREENSHOT_DIR");
                    pszFolder && sStatus.find(L"MB of") != std::wstring::npos)
                {
                    const QRect frame = pWindow->GetWidget()->frameGeometry();
                    pWindow->GetWidget()->screen()
                        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                        .save(QString::fromUtf8(pszFolder) + QStringLiteral("/unpack-window.png"));
                }
                QTimer::singleShot(5, *watch);
            };
            QTimer::singleShot(0, *watch);
            return std::nullopt;
        });
    const std::size_t nBefore = Fixture()->m_aUnpacks.size();
    const auto started = std::chrono::steady_clock::now();
    pUnpack->trigger();
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(Fixture()->m_aUnpacks.size(), nBefore + 1);
    const QM::PluginKit::SUnpackResult& result = Fixture()->m_aUnpacks.back();
    ASSERT_TRUE(result.bOk) << Win::ToUtf8(result.sFailedEntry) << ": " << Win::ToUtf8(result.sReason);
    EXPECT_EQ(result.nFiles, 8u);
    EXPECT_EQ(result.nBytes, 64u << 20);
    // The bytes show at the window's first progress post; a run over in less than that (the
    // files are written from the page cache on a quiet machine) shows none.
    if (took > std::chrono::milliseconds(200))
    {
        EXPECT_TRUE(std::any_of(aStatus.begin(), aStatus.end(),
                                [](const std::wstring& s) { return s.find(L"MB of 64.0 MB") != std::wstring::npos; }))
            << "the window showed the bytes";
    }
    const std::string sSite = Win::ToUtf8(QM::PluginKit::StateFolder(L"Fixture")) + "/site";
    EXPECT_EQ(std::filesystem::file_size(sSite + "/0.bin"), 8u << 20);
    EXPECT_EQ(std::filesystem::file_size(sSite + "/7.bin"), 8u << 20);
}

// The acquire command of the fixture from its menu entry, as a site creator runs it: the
// download's and the unpacking's progress windows show, the new folder holds the release, a
// second folder is served from the kept archive without a request, and a folder that holds files
// is asked about first, No leaving it as it was.
TEST(PluginKitHost, TheAcquireCommandBringsTheReleaseIntoANewFolderAndKeepsItForTheNext)
{
    QAction* pAcquire = FixtureCommandEntry(QStringLiteral("Fixture Acquire"));
    ASSERT_NE(pAcquire, nullptr);
    std::vector<std::wstring> aWindows;
    std::vector<std::wstring> aQuestions;
    const Win::DialogResponder previous = Win::SetDialogResponder(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            if (request.eKind == Win::EDialogKind::MessageBox)
            {
                aQuestions.push_back(request.sText);
                return Win::SDialogAnswer{Win::IDNO, {}};
            }
            if (!dynamic_cast<QM::PluginKit::COperationProgressCtrl*>(request.pDialog))
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            aWindows.push_back(request.sCaption);
            // Shown for real; the window ends when its work has.
            return std::nullopt;
        });
    struct SRestore
    {
        Win::DialogResponder p;
        ~SRestore() { Win::SetDialogResponder(p); }
    } restore{previous};
    QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
    const std::string sSites = Win::ToUtf8(pStore->ReadString(L"Plugins\\Fixture", L"AcquireFolder")) + "/..";

    // The site's other requests (the news feed) come when they come: only the release's count.
    const auto releaseRequests = []
    {
        const std::vector<QM::Testing::SLoggedRequest> aRequests = Site().Requests();
        return std::count_if(aRequests.begin(), aRequests.end(), [](const QM::Testing::SLoggedRequest& request)
                             { return request.sTarget == "/releases/fixture-1.0.zip"; });
    };
    pAcquire->trigger();
    ASSERT_EQ(Fixture()->m_aAcquires.size(), 1u);
    const QM::PluginKit::SAcquireResult& first = Fixture()->m_aAcquires.back();
    ASSERT_TRUE(first.bOk) << (first.aWarnings.empty() ? "" : Win::ToUtf8(first.aWarnings.back()));
    EXPECT_EQ(aWindows, (std::vector<std::wstring>{L"Downloading the fixture release", L"Unpacking the fixture release"}));
    EXPECT_EQ(PluginKitTests::ListTree(sSites + "/first"),
              (std::vector<std::string>{"README.txt", "core/", "core/lib/", "core/lib/Drupal.php", "index.php", "sites/",
                                        "sites/default/", "sites/default/default.settings.php"}));
    EXPECT_EQ(releaseRequests(), 1);

    ASSERT_EQ(pStore->WriteString(L"Plugins\\Fixture", L"AcquireFolder", Win::FromUtf8(sSites + "/second")), 0);
    pAcquire->trigger();
    ASSERT_EQ(Fixture()->m_aAcquires.size(), 2u);
    EXPECT_TRUE(Fixture()->m_aAcquires.back().bFromKept);
    EXPECT_EQ(releaseRequests(), 1) << "no request for the second folder";
    EXPECT_TRUE(std::filesystem::is_regular_file(sSites + "/second/core/lib/Drupal.php"));

    std::filesystem::create_directories(sSites + "/mine");
    std::ofstream(sSites + "/mine/index.php") << "<?php // my own\n";
    ASSERT_EQ(pStore->WriteString(L"Plugins\\Fixture", L"AcquireFolder", Win::FromUtf8(sSites + "/mine")), 0);
    pAcquire->trigger();
    ASSERT_EQ(Fixture()->m_aAcquires.size(), 3u);
    EXPECT_FALSE(Fixture()->m_aAcquires.back().bOk);
    // The question, then the command's report of the refusal.
    ASSERT_EQ(aQuestions.size(), 2u);
    EXPECT_NE(aQuestions[0].find(L"is not empty. Unpack the release into it and replace files of the same names?"),
              std::wstring::npos);
    EXPECT_NE(aQuestions[1].find(L"The fixture release was not brought into"), std::wstring::npos);
    EXPECT_EQ(PluginKitTests::ListTree(sSites + "/mine"), std::vector<std::string>{"index.php"});
}

// The page "Frameworks/Settings" ----------------------------------------------------------------

std::wstring StoredIndexUrl()
{
    return Host().Get().GetRegistryManager()->ReadString(QM::PluginKit::kFrameworksSection,
                                                         QM::PluginKit::kIndexUrlSetting);
}

// Opens the program's preferences dialog on the page and has fn work it once it shows.
void WithFrameworksPage(Win::CScriptedResponder& responder, const std::function<void(QM::SDK::CQMPreferencesDlg&)>& fn)
{
    responder.PushHandler(
        [&fn](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = dynamic_cast<QM::SDK::CQMPreferencesDlg*>(request.pDialog);
            if (!pDialog)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            // Worked once the dialog shows, as the user sees it.
            QTimer::singleShot(0, [pDialog, &fn]
                               {
                                   fn(*pDialog);
                                   if (!pDialog->IsEnded())
                                       pDialog->ClickButton(Win::IDCANCEL);
                               });
            return std::nullopt;
        });
    Host().Get().GetASManager()->ShowPreferences(QM::PluginKit::kFrameworksPage);
}

QM::SDK::CPFEdit* AddressField(QM::SDK::CQMPreferencesDlg& dialog)
{
    return dynamic_cast<QM::SDK::CPFEdit*>(dialog.GetPageHost()->GetDlgItem(1));
}

std::vector<QString> PageTexts(QM::SDK::CQMPreferencesDlg& dialog)
{
    std::vector<QString> aTexts;
    for (QLabel* pLabel : dialog.GetPageHost()->GetWidget()->findChildren<QLabel*>())
        aTexts.push_back(pLabel->text());
    return aTexts;
}

// The page the kit adds for every plug-in, in the program's own preferences dialog: the address
// the settings hold, the sentence on the trusted keys, and an address typed and applied with OK
// written back to the settings, where the download index is read from. A second plug-in's start
// finds the page made and adds nothing to it.
TEST(PluginKitHost, TheFrameworksPageShowsTheIndexAddressWithTheTrustNoteAndOkWritesItToTheSetting)
{
    QM::PluginKit::AddFrameworksSettingsPage(&Host().Get());
    const std::wstring sTyped = L"https://mirror.example.net/frameworks/frameworks.xml";
    Win::CScriptedResponder responder;
    std::wstring sShown;
    std::vector<QString> aTexts;
    bool bOnPage = false;
    WithFrameworksPage(responder,
                       [&](QM::SDK::CQMPreferencesDlg& dialog)
                       {
                           bOnPage = dialog.GetCurrentPage() ==
                                     Host().Get().GetASManager()->GetPreferenceTab(QM::PluginKit::kFrameworksPage);
                           QM::SDK::CPFEdit* pField = AddressField(dialog);
                           ASSERT_NE(pField, nullptr);
                           sShown = pField->GetWindowText();
                           aTexts = PageTexts(dialog);
                           // With QM_SCREENSHOT_DIR set, the dialog as it draws itself.
                           if (const char* pszFolder = std::getenv("QM_SCREENSHOT_DIR"))
                               dialog.GetWidget()->grab().save(QString::fromUtf8(pszFolder) +
                                                               QStringLiteral("/frameworks-page.png"));
                           pField->SetWindowText(sTyped);
                           dialog.ClickButton(Win::IDOK);
                       });
    EXPECT_TRUE(bOnPage);
    EXPECT_EQ(sShown, CFixtureSetUp::kPackagersIndexUrl);
    const QString sNote = QString::fromStdWString(QM::PluginKit::FrameworksTrustNote(&Host().Get()));
    EXPECT_TRUE(sNote.contains(QStringLiteral("trusted only through a key listed in Plugins/trusted-keys")));
    for (const std::wstring& sFile : QM::PluginKit::TrustedKeysFiles(&Host().Get()))
        EXPECT_TRUE(sNote.contains(QString::fromStdWString(sFile))) << Win::ToUtf8(sFile);
    EXPECT_EQ(std::count(aTexts.begin(), aTexts.end(), sNote), 1) << "the note shows once";
    EXPECT_EQ(std::count(aTexts.begin(), aTexts.end(), QStringLiteral("Download index address:")), 1);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    EXPECT_EQ(StoredIndexUrl(), sTyped);
    EXPECT_EQ(QM::PluginKit::GetFrameworksIndexUrl(&Host().Get()), sTyped);
}

// Addresses the download could not use, or that would put a password into the settings, are
// refused with a message that does not repeat them, and the setting keeps its address; an
// emptied field clears the setting, so no index is fetched.
TEST(PluginKitHost, TheFrameworksPageRefusesAnAddressTheIndexCannotComeFromAndKeepsTheSetting)
{
    const std::wstring sKept = L"https://kept.example.org/frameworks.xml";
    ASSERT_EQ(Host().Get().GetRegistryManager()->WriteString(QM::PluginKit::kFrameworksSection,
                                                             QM::PluginKit::kIndexUrlSetting, sKept),
              0);
    Host().Get().GetASManager()->GetVariable(QM::PluginKit::kIndexUrlVariable)->SetString(sKept);
    const std::wstring aRefused[] = {L"https://user:s3cret@example.org/frameworks.xml",
                                     L"http://example.org/frameworks.xml", L"ftp://example.org/frameworks.xml",
                                     L"frameworks.xml", L"https:///frameworks.xml"};
    for (const std::wstring& sValue : aRefused)
    {
        Win::CScriptedResponder responder;
        WithFrameworksPage(responder,
                           [&](QM::SDK::CQMPreferencesDlg& dialog)
                           {
                               ASSERT_NE(AddressField(dialog), nullptr);
                               AddressField(dialog)->SetWindowText(sValue);
                               responder.Push(Win::IDOK); // the message
                               dialog.ClickButton(Win::IDOK);
                           });
        ASSERT_EQ(responder.GetRequests().size(), 2u) << Win::ToUtf8(sValue);
        const Win::SDialogRequest& message = responder.GetRequests()[1];
        EXPECT_EQ(message.eKind, Win::EDialogKind::MessageBox);
        EXPECT_NE(message.sText.find(L"refused"), std::wstring::npos) << Win::ToUtf8(message.sText);
        EXPECT_EQ(message.sText.find(L"s3cret"), std::wstring::npos);
        EXPECT_EQ(StoredIndexUrl(), sKept) << Win::ToUtf8(sValue);
        EXPECT_EQ(Host().Get().GetASManager()->GetVariable(QM::PluginKit::kIndexUrlVariable)->GetString(), sKept);
    }

    // Loopback http is the tests' own server, and an empty field means no index.
    for (const std::wstring& sValue : {std::wstring(L"http://127.0.0.1:8080/frameworks.xml"), std::wstring()})
    {
        Win::CScriptedResponder responder;
        WithFrameworksPage(responder,
                           [&](QM::SDK::CQMPreferencesDlg& dialog)
                           {
                               ASSERT_NE(AddressField(dialog), nullptr);
                               AddressField(dialog)->SetWindowText(sValue);
                               dialog.ClickButton(Win::IDOK);
                           });
        EXPECT_EQ(responder.GetUnexpectedCount(), 0) << "no message for " << Win::ToUtf8(sValue);
        EXPECT_EQ(StoredIndexUrl(), sValue);
        EXPECT_EQ(QM::PluginKit::GetFrameworksIndexUrl(&Host().Get()), sValue);
    }
}

} // namespace
