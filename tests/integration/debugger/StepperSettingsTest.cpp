// The debugger's settings in the host without a frame: the page the real preferences manager
// builds with the detected defaults, a stored value across a restart, the engine's key, the
// getters, AutoDetect through the page's button, and the port kept in step in real files.
#include "Stepper/Components/StepperSettings/tests/RecordingPreparative.h"
#include "Stepper/Components/StepperSettings/tests/ServerFixtures.h"

#include "Stepper/Components/StepperSettings/BuildTable.h"
#include "Stepper/Components/StepperSettings/SettingsButtons.h"
#include "Stepper/Components/StepperSettings/StepperSettings.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Quillmere/PrefControls/PageControls.h"
#include "Quillmere/tests/HeadlessApp.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Responder.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

using namespace QM::Stepper;
using QM::SDK::IPreferenceVariable;

namespace
{

class StepperSettingsHost : public ::testing::Test
{
protected:
    QM::Testing::CTempFolder m_data{"qm_stepper_data"};
    QM::Testing::CTempFolder m_program{"qm_stepper_program"};
    QM::Testing::CTempFolder m_files{"qm_stepper_files"};
    StepperTest::CMachine m_machine;
    StepperTest::CRecordingPreparative m_owner;
    std::unique_ptr<HostTest::CHeadlessApp> m_pApp;
    std::unique_ptr<CStepperSettings> m_pSettings;

    void SetUp() override
    {
        HostTest::UseDataFolder(m_data.Path());
        setenv("QM_SECRETS_BACKEND", "file", 1);
        std::filesystem::copy(QM_SOURCE_DATA, m_program.Path() + "/Data", std::filesystem::copy_options::recursive);
        m_machine.Debian();
        Start();
    }
    void TearDown() override { Stop(); }

    void Start()
    {
        Stop();
        m_pApp = std::make_unique<HostTest::CHeadlessApp>(m_program.W());
        ASSERT_TRUE(m_pApp->InitInstance());
        m_pSettings = std::make_unique<CStepperSettings>(&m_owner, m_machine.Root());
        m_pSettings->CreatePreferencePage(m_pApp.get());
        WaitForDetectedDefaults(*m_pSettings);
    }
    // The detection's end hands its findings to the user-interface thread, as the running
    // program's loop delivers them.
    static bool WaitForDetectedDefaults(const CStepperSettings& settings)
    {
        return Pump([&settings] { return settings.AreDetectedDefaultsSet(); });
    }
    // Turns the loop as the running program's does until fnDone holds (at most 20 s).
    static bool Pump(const std::function<bool()>& fnDone)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fnDone() && std::chrono::steady_clock::now() < deadline)
        {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return fnDone();
    }
    // No Apache: the PHP is found beside the extension folder the preparation tells.
    static void PhpBesideItsExtensions(StepperTest::CMachine& machine)
    {
        machine.Folder(L"/etc");
        machine.Write(L"/opt/php/bin/php", "x");
        machine.Folder(L"/opt/php/lib/ext");
    }
    void Stop()
    {
        m_pSettings.reset();
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
    }
    IPreferenceVariable* Var(const wchar_t* szName) { return m_pApp->GetASManager()->GetVariable(szName); }
    std::wstring File(const std::wstring& sName) const { return m_files.W() + L"/" + sName; }
};

} // namespace

TEST_F(StepperSettingsHost, ThePageHoldsSixOptionsWithTheDetectedDefaultsAndAStoredValueSurvivesARestart)
{
    ASSERT_NE(m_pApp->GetASManager()->GetPreferenceTab(L"Debugger/Settings"), nullptr);
    struct SRow
    {
        const wchar_t* szKey;
        const wchar_t* szCaption;
        Win::RECT rc;
        const wchar_t* szDefault;
    };
    const SRow aRows[] = {
        {L"stepper_www", L"Virtual folder:", {10, 20, 300, 55}, L"/var/www/html"},
        {L"stepper_url", L"Virtual host URL:", {10, 60, 300, 95}, L"http://localhost/"},
        {L"stepper_phpini", L"Path to php.ini:", {10, 100, 300, 135}, L"/etc/php/8.2/apache2"},
        {L"stepper_server", L"Web Server:", {10, 140, 300, 230}, L"apache2.service"},
        {L"stepper_version", L"Php version:", {10, 180, 300, 450}, L"PHP_8.2.x_x64_Non_Thread_Safe"},
        {L"stepper_port", L"Port:", {10, 220, 300, 255}, L"6000"},
    };
    for (const SRow& row : aRows)
    {
        IPreferenceVariable* pVar = Var(row.szKey);
        ASSERT_NE(pVar, nullptr) << Win::ToUtf8(row.szKey);
        EXPECT_EQ(pVar->GetViewInfo()->GetCaption(), row.szCaption);
        EXPECT_EQ(pVar->GetViewInfo()->GetRect(), row.rc);
        EXPECT_EQ(pVar->GetString(false, true), row.szDefault);
        EXPECT_EQ(pVar->GetString(), row.szDefault);
    }
    for (const wchar_t* szKey : {L"stepper_www", L"stepper_url", L"stepper_phpini", L"stepper_port"})
        EXPECT_EQ(Var(szKey)->GetViewInfo()->GetCaptionAbove(), 1);
    EXPECT_TRUE(Var(L"stepper_www")->GetViewInfo()->IsBrowseFolder());
    EXPECT_TRUE(Var(L"stepper_phpini")->GetViewInfo()->IsBrowseFolder());
    EXPECT_FALSE(Var(L"stepper_url")->GetViewInfo()->IsBrowseFolder());
    EXPECT_EQ(Var(L"stepper_server")->GetViewInfo()->GetItems(),
              (std::vector<std::wstring>{L"apache2.service", L"apache2@.service", QM::Stepper::kBuiltInServer}));
    EXPECT_EQ(Var(L"stepper_server")->GetViewInfo()->GetEditable(), 1);
    EXPECT_EQ(Var(L"stepper_version")->GetViewInfo()->GetItems(), GetEngineBuildNames());
    EXPECT_EQ(Var(L"stepper_version")->GetViewInfo()->GetEditable(), 0);

    // The engine's key: made once, kept among the secrets and not in the plain settings.
    const std::wstring sKey = m_pSettings->GetEngineKey();
    EXPECT_EQ(sKey.size(), 64u);
    EXPECT_EQ(sKey.find_first_not_of(L"0123456789abcdef"), std::wstring::npos);
    EXPECT_EQ(m_pApp->GetRegistryManager()->ReadString(L"Stepper", L"EngineKey"), L"");

    // A stored value outlives a detection that finds something else.
    Var(L"stepper_www")->SetString(L"/srv/mine");
    m_pApp->GetASManager()->SaveAll();
    m_machine.Write(L"/etc/apache2/sites-enabled/000-default.conf", "DocumentRoot /var/www/other\n");
    Start();
    EXPECT_EQ(Var(L"stepper_www")->GetString(), L"/srv/mine");
    EXPECT_EQ(Var(L"stepper_www")->GetString(false, true), L"/var/www/other");
    EXPECT_EQ(m_pSettings->GetEngineKey(), sKey);
}

// The detection runs on a thread of its own from the settings' construction: whatever reads it
// first, at once or never, finds the whole of a run, and an end before it is over waits for it.
TEST_F(StepperSettingsHost, EveryReaderOfTheDetectionFindsItsWholeRun)
{
    SDetectedServer expected;
    expected.m_sRoot = m_machine.Root();
    expected.RunDetection();
    ASSERT_EQ(expected.m_strWebServer, L"apache2.service");
    const auto same = [&expected](const SDetectedServer& found)
    {
        EXPECT_EQ(found.m_strWebServer, expected.m_strWebServer);
        EXPECT_EQ(found.m_aServices, expected.m_aServices);
        EXPECT_EQ(found.m_strConfFile, expected.m_strConfFile);
        EXPECT_EQ(found.m_strDocumentRoot, expected.m_strDocumentRoot);
        EXPECT_EQ(found.m_strHostUrl, expected.m_strHostUrl);
        EXPECT_EQ(found.m_strPhpIniFolder, expected.m_strPhpIniFolder);
        EXPECT_EQ(found.m_strPhpVersion, expected.m_strPhpVersion);
    };
    for (int nRound = 0; nRound < 20; ++nRound)
    {
        CStepperSettings settings(&m_owner, m_machine.Root());
        switch (nRound % 4)
        {
        case 0:
            same(settings.GetDetected());
            break;
        case 1:
            EXPECT_EQ(settings.GetPhpPlatform(), expected.DetectPhpPlatform());
            same(settings.GetDetected());
            break;
        case 2:
            EXPECT_EQ(settings.GetPhpToolset(), L"");
            break;
        default:
            break; // ended before anything read it
        }
    }
}

// The settings are made while the program starts, before its loop turns: the detection waits
// for the loop (and there for the main window's first picture; this host has none), and a reader
// that comes first runs it then and there.
TEST_F(StepperSettingsHost, TheDetectionStartsFromTheLoopOrForTheFirstReader)
{
    SDetectedServer expected;
    expected.m_sRoot = m_machine.Root();
    expected.RunDetection();
    {
        CStepperSettings settings(&m_owner, m_machine.Root());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(settings.IsDetectionStarted());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!settings.IsDetectionStarted() && std::chrono::steady_clock::now() < deadline)
        {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(settings.IsDetectionStarted()) << "never started from the loop";
        EXPECT_EQ(settings.GetDetected().m_strWebServer, expected.m_strWebServer);
    }
    {
        CStepperSettings settings(&m_owner, m_machine.Root());
        EXPECT_FALSE(settings.IsDetectionStarted());
        EXPECT_EQ(settings.GetDetected().m_strDocumentRoot, expected.m_strDocumentRoot);
        EXPECT_TRUE(settings.IsDetectionStarted());
        // The loop's turn afterwards starts nothing more; the settings go with nothing running.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }
    // Settings that go before the loop turns leave nothing behind to start.
    {
        CStepperSettings settings(&m_owner, m_machine.Root());
    }
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// The page is made without waiting for the detection: its variables take the findings as their
// defaults when it ends (or when a setting is read first, which waits for it), a value the user
// stored stays the current one, and the server list comes with them.
TEST_F(StepperSettingsHost, TheDetectedDefaultsComeWhenTheDetectionEndsOrAtTheFirstRead)
{
    SDetectedServer expected;
    expected.m_sRoot = m_machine.Root();
    expected.RunDetection();
    // The tests of one process share its settings store: a folder stored by an earlier test goes
    // back to the detected one, so that the first two cases see no value of their own.
    Var(L"stepper_www")->SetString(expected.m_strDocumentRoot);
    m_pApp->GetASManager()->SaveAll();
    for (int nCase = 0; nCase < 3; ++nCase)
    {
        SCOPED_TRACE(nCase);
        if (nCase == 2)
        {
            Var(L"stepper_www")->SetString(L"/srv/stored");
            m_pApp->GetASManager()->SaveAll();
        }
        Stop();
        m_pApp = std::make_unique<HostTest::CHeadlessApp>(m_program.W());
        ASSERT_TRUE(m_pApp->InitInstance());
        m_pSettings = std::make_unique<CStepperSettings>(&m_owner, m_machine.Root());
        m_pSettings->CreatePreferencePage(m_pApp.get());
        if (nCase == 1)
        {
            // A read before the detection's end is delivered waits for it and finds its findings.
            EXPECT_EQ(m_pSettings->GetWebServer(), expected.m_strWebServer);
            EXPECT_TRUE(m_pSettings->AreDetectedDefaultsSet());
        }
        else
            ASSERT_TRUE(WaitForDetectedDefaults(*m_pSettings));
        EXPECT_EQ(Var(L"stepper_www")->GetString(false, true), expected.m_strDocumentRoot);
        EXPECT_EQ(Var(L"stepper_www")->GetString(), nCase == 2 ? L"/srv/stored" : expected.m_strDocumentRoot);
        EXPECT_EQ(Var(L"stepper_url")->GetString(), expected.m_strHostUrl);
        EXPECT_EQ(Var(L"stepper_phpini")->GetString(), expected.m_strPhpIniFolder);
        EXPECT_EQ(Var(L"stepper_server")->GetString(), expected.m_strWebServer);
        EXPECT_EQ(Var(L"stepper_server")->GetViewInfo()->GetItems(), expected.m_aServices);
        EXPECT_EQ(Var(L"stepper_version")->GetString(), expected.m_strPhpVersion);
    }
    // Settings that go before the detection's end is delivered leave it nothing to reach.
    {
        CStepperSettings settings(&m_owner, m_machine.Root());
    }
    for (int i = 0; i < 50; ++i)
    {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The framework plug-ins take the debugger's PHP as their setting's default at every start, and
// finding it may read each running server's module list and run PHP: asked for later, the
// search runs off the window's thread, after the detection if it still runs, and the answer,
// GetPhpExePath's, comes on the window's thread. Settings that go first get no answer.
TEST_F(StepperSettingsHost, ThePhpAskedForLaterIsFoundOffTheWindowsThreadAndIsGetPhpExePathsAnswer)
{
    StepperTest::CMachine machine;
    PhpBesideItsExtensions(machine);
    const std::thread::id window = std::this_thread::get_id();
    std::mutex lock;
    std::vector<std::thread::id> aSearchThreads;
    std::vector<std::wstring> aPhpsAsked;
    m_owner.m_bPresent = true;
    m_owner.m_fnSearch = [&](const std::wstring& sPhp) -> std::optional<std::wstring>
    {
        std::lock_guard guard(lock);
        aSearchThreads.push_back(std::this_thread::get_id());
        aPhpsAsked.push_back(sPhp);
        return L"/opt/php/lib/ext";
    };
    struct SAnswer
    {
        std::wstring sPhp;
        std::thread::id thread;
    };
    std::vector<SAnswer> aAnswers;
    const auto Take = [&aAnswers](const std::wstring& sPhp) { aAnswers.push_back({sPhp, std::this_thread::get_id()}); };
    {
        CStepperSettings settings(&m_owner, machine.Root());
        EXPECT_FALSE(settings.IsDetectionStarted());
        // Asked before the detection ran (it starts for the question), then once it has ended.
        settings.FindPhpExePathLater(Take);
        EXPECT_TRUE(settings.IsDetectionStarted());
        EXPECT_TRUE(aAnswers.empty()) << "answered on the window's thread, which waited";
        ASSERT_TRUE(Pump([&] { return aAnswers.size() == 1; }));
        settings.FindPhpExePathLater(Take);
        EXPECT_EQ(aAnswers.size(), 1u);
        ASSERT_TRUE(Pump([&] { return aAnswers.size() == 2; }));
        {
            std::lock_guard guard(lock);
            ASSERT_FALSE(aSearchThreads.empty());
            for (const std::thread::id& id : aSearchThreads)
                EXPECT_NE(id, window) << "the search ran on the window's thread";
            // The settings' own PHP first (asking none), then that PHP for the folder, each time.
            EXPECT_EQ(aPhpsAsked, (std::vector<std::wstring>{L"", L"/opt/php/bin/php", L"", L"/opt/php/bin/php"}));
            aSearchThreads.clear();
        }
        const std::wstring sNow = settings.GetPhpExePath();
        EXPECT_EQ(sNow, L"/opt/php/bin/php");
        for (const SAnswer& answer : aAnswers)
        {
            EXPECT_EQ(answer.sPhp, sNow);
            EXPECT_EQ(answer.thread, window);
        }
    }
    // Settings that go while their search runs, or before its answer is delivered.
    for (int nPause : {0, 30})
    {
        bool bAnswered = false;
        {
            CStepperSettings settings(&m_owner, machine.Root());
            settings.GetDetected();
            settings.FindPhpExePathLater([&bAnswered](const std::wstring&) { bAnswered = true; });
            std::this_thread::sleep_for(std::chrono::milliseconds(nPause));
        }
        for (int i = 0; i < 100; ++i)
        {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(bAnswered) << nPause;
    }
    m_owner.m_fnSearch = nullptr;
    m_owner.m_bPresent = false;
}

// Every framework plug-in asks for the debugger's PHP at the same start, while the detection
// still runs: one search over the detection's findings answers them all, in the order asked, on
// the window's thread. Questions asked once the answer has come start a search of their own, and
// an answer that throws keeps it from none of the others.
TEST_F(StepperSettingsHost, QuestionsAskedWhileTheDetectionRunsShareOneSearch)
{
    StepperTest::CMachine machine;
    PhpBesideItsExtensions(machine);
    const std::thread::id window = std::this_thread::get_id();
    std::mutex lock;
    int nSearches = 0;
    m_owner.m_bPresent = true;
    m_owner.m_fnSearch = [&](const std::wstring& sPhp) -> std::optional<std::wstring>
    {
        std::lock_guard guard(lock);
        // The settings' own PHP is asked first (none), then the PHP found for the folder.
        if (sPhp.empty())
            ++nSearches;
        return L"/opt/php/lib/ext";
    };
    // Rows: how many questions come while the detection runs, and which of them throws (-1: none).
    struct SRow
    {
        int nAsked;
        int nThrows;
    };
    for (const SRow row : {SRow{1, -1}, SRow{2, -1}, SRow{5, -1}, SRow{3, 0}, SRow{3, 2}})
    {
        SCOPED_TRACE(std::to_string(row.nAsked) + " asked, " + std::to_string(row.nThrows) + " throws");
        {
            std::lock_guard guard(lock);
            nSearches = 0;
        }
        std::vector<std::pair<int, std::wstring>> aAnswers;
        std::vector<std::thread::id> aThreads;
        int nErrors = 0;
        Win::SetHandlerErrorReporter([&nErrors](const Win::SHandlerError&) { ++nErrors; });
        {
            CStepperSettings settings(&m_owner, machine.Root());
            // The window's thread does not turn its loop between the questions: the detection's
            // end cannot have been handled yet, however soon its thread ends.
            for (int i = 0; i < row.nAsked; ++i)
                settings.FindPhpExePathLater(
                    [&, i, bThrow = i == row.nThrows](const std::wstring& sPhp)
                    {
                        aAnswers.emplace_back(i, sPhp);
                        aThreads.push_back(std::this_thread::get_id());
                        if (bThrow)
                            throw std::runtime_error("an answer's taker failed");
                    });
            EXPECT_TRUE(settings.IsDetectionStarted());
            ASSERT_TRUE(Pump([&] { return static_cast<int>(aAnswers.size()) == row.nAsked; }));
            // Nothing more comes.
            for (int i = 0; i < 50; ++i)
            {
                QApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(static_cast<int>(aAnswers.size()), row.nAsked);
            {
                std::lock_guard guard(lock);
                EXPECT_EQ(nSearches, 1);
            }
            for (int i = 0; i < row.nAsked; ++i)
            {
                EXPECT_EQ(aAnswers[i].first, i) << "answered out of the order asked";
                EXPECT_EQ(aAnswers[i].second, L"/opt/php/bin/php");
                EXPECT_EQ(aThreads[i], window);
            }
            EXPECT_EQ(nErrors, row.nThrows >= 0 ? 1 : 0);
            // Once the answer has come, a question is a search of its own.
            aAnswers.clear();
            settings.FindPhpExePathLater([&](const std::wstring& sPhp) { aAnswers.emplace_back(-1, sPhp); });
            settings.FindPhpExePathLater([&](const std::wstring& sPhp) { aAnswers.emplace_back(-2, sPhp); });
            ASSERT_TRUE(Pump([&] { return aAnswers.size() == 2; }));
            std::lock_guard guard(lock);
            EXPECT_EQ(nSearches, 3);
        }
        Win::SetHandlerErrorReporter(nullptr);
    }
    m_owner.m_fnSearch = nullptr;
    m_owner.m_bPresent = false;
}

TEST_F(StepperSettingsHost, GettersTrimNormaliseOrKeepTheStoredText)
{
    // Each row: the stored text of the option and what its getter gives.
    using Getter = std::wstring (CStepperSettings::*)();
    struct SRow
    {
        const wchar_t* szKey;
        Getter fnGet;
        const wchar_t* szValue;
        const wchar_t* szResult;
    };
    const Getter url = &CStepperSettings::GetVirtualHostUrl;
    const Getter www = &CStepperSettings::GetVirtualFolder;
    const Getter ini = &CStepperSettings::GetPhpIniFolder;
    const SRow aRows[] = {
        {L"stepper_url", url, L"http://localhost/site", L"http://localhost/site/"},
        {L"stepper_url", url, L"http://localhost/site/", L"http://localhost/site/"},
        {L"stepper_url", url, L"http://localhost/site\\", L"http://localhost/site\\"},
        {L"stepper_url", url, L"  http://localhost/x \t", L"http://localhost/x/"},
        {L"stepper_url", url, L"", L""},
        {L"stepper_url", url, L"   ", L""},
        {L"stepper_www", www, L"/var/www/site/", L"/var/www/site"},
        {L"stepper_www", www, L"\\var\\www\\site", L"/var/www/site"},
        {L"stepper_www", www, L"/var/www/site//", L"/var/www/site/"},
        {L"stepper_www", www, L" /var/www ", L"/var/www"},
        {L"stepper_www", www, L"", L""},
        {L"stepper_phpini", ini, L"/etc/php/8.2/apache2/", L"/etc/php/8.2/apache2"},
        {L"stepper_phpini", ini, L"\\etc\\php//", L"/etc/php/"},
    };
    for (const SRow& row : aRows)
    {
        Var(row.szKey)->SetString(row.szValue);
        EXPECT_EQ((m_pSettings.get()->*row.fnGet)(), row.szResult) << Win::ToUtf8(row.szValue);
    }
    Var(L"stepper_server")->SetString(L" apache2.service ");
    EXPECT_EQ(m_pSettings->GetWebServer(), L" apache2.service ");
    m_pSettings->ClearPhpIniChanged();
    Var(L"stepper_phpini")->SetString(File(L"none"));
    Var(L"stepper_port")->SetString(L" 6001 ");
    EXPECT_EQ(m_pSettings->GetPort(), L" 6001 ");
    Var(L"stepper_version")->SetString(L"PHP_8.2.x_x64_Non_Thread_Safe");
    EXPECT_EQ(m_pSettings->GetPhpVersion(), L"PHP_8.2.x_x64_Non_Thread_Safe");
    EXPECT_EQ(m_pSettings->GetPhpPlatform(), L"x64");
    EXPECT_EQ(m_pSettings->GetPhpToolset(), L"");
    EXPECT_EQ(m_pSettings->GetPhpExePath(), L"/usr/bin/php8.2");
}

TEST_F(StepperSettingsHost, PortChangesRewriteTheEngineEntryOfRealFiles)
{
    struct SRow
    {
        const char* szBefore;
        const wchar_t* szPort;
        const char* szAfter;
        int nFlag;
    };
    const SRow aRows[] = {
        {"[PHP]\nqmport=6000\nx=1\n", L"6001", "[PHP]\nqmport=6001\nx=1\n", 1},
        // The old value merely contains the new one: still rewritten.
        {"qmport=6000\n", L"600", "qmport=600\n", 1},
        {";qmport=5000\n", L"6001", "qmport=6001\n", 1},
        {"a=1\r\nqmport=6000", L"6001", "a=1\r\nqmport=6001\r\n", 1},
        {"a=1\nb=2", L"6001", "a=1\nb=2", 0},
        {"qmport=6001\nc=3", L"6001", "qmport=6001\nc=3", 0},
        {"qmport = 7\n", L"6001", "qmport = 7\n", 0},
    };
    Win::CScriptedResponder responder;
    Var(L"stepper_phpini")->SetString(m_files.W());
    int nRow = 0;
    for (const SRow& row : aRows)
    {
        Win::WriteFileAtomic(File(L"php.ini"), row.szBefore);
        m_pSettings->ClearPhpIniChanged();
        // Through the option's change signal, as Apply on the page fires it.
        Var(L"stepper_port")->SetString(nRow++ % 2 ? L"1" : L"2");
        m_pSettings->ClearPhpIniChanged();
        Win::WriteFileAtomic(File(L"php.ini"), row.szBefore);
        Var(L"stepper_port")->SetString(row.szPort);
        EXPECT_EQ(Win::ReadWholeFile(File(L"php.ini")), row.szAfter) << row.szBefore;
        EXPECT_EQ(m_pSettings->IsPhpIniChanged(), row.nFlag) << row.szBefore;
    }
    EXPECT_TRUE(responder.GetRequests().empty());

    // A php.ini that cannot be read is passed over.
    Win::RemoveFile(File(L"php.ini"));
    Win::CreateFolder(File(L"php.ini"), false);
    m_pSettings->ClearPhpIniChanged();
    Var(L"stepper_port")->SetString(L"6002");
    EXPECT_EQ(m_pSettings->IsPhpIniChanged(), 0);
    EXPECT_TRUE(responder.GetRequests().empty());
    Win::RemoveFolder(File(L"php.ini"), false);

    // A port that is no port reaches no file.
    for (const wchar_t* szPort : {L"6001\nauto_prepend_file=x", L"70000", L"0", L"", L"6o01", L" 6001"})
    {
        Win::WriteFileAtomic(File(L"php.ini"), "qmport=6000\n");
        Win::CScriptedResponder one;
        one.Push(Win::IDOK);
        Var(L"stepper_port")->SetString(szPort);
        EXPECT_EQ(Win::ReadWholeFile(File(L"php.ini")), "qmport=6000\n") << Win::ToUtf8(szPort);
        ASSERT_EQ(one.GetRequests().size(), 1u) << Win::ToUtf8(szPort);
        EXPECT_NE(one.GetRequests()[0].sText.find(L"65535"), std::wstring::npos);
        EXPECT_EQ(m_pSettings->IsPhpIniChanged(), 0);
    }

    // With a preparation, the file that holds the engine's section is the one kept in step.
    m_owner.m_bPresent = true;
    m_owner.m_sSectionFile = File(L"qmstepper.ini");
    Win::WriteFileAtomic(File(L"qmstepper.ini"), "[QMStepper]\nqmport=6000\n");
    Win::WriteFileAtomic(File(L"php.ini"), "qmport=6000\n");
    Var(L"stepper_port")->SetString(L"6100");
    EXPECT_EQ(Win::ReadWholeFile(File(L"qmstepper.ini")), "[QMStepper]\nqmport=6100\n");
    EXPECT_EQ(Win::ReadWholeFile(File(L"php.ini")), "qmport=6000\n");
    EXPECT_EQ(m_pSettings->IsPhpIniChanged(), 1);
}

TEST_F(StepperSettingsHost, AFileThatTakesNoWriteIsToldOnceAndKeepsItsContentAndTheFlag)
{
    Win::WriteFileAtomic(File(L"php.ini"), "qmport=6000\n");
    Var(L"stepper_phpini")->SetString(m_files.W());
    ASSERT_EQ(::chmod(m_files.Path().c_str(), 0555), 0);
    ASSERT_EQ(::chmod((m_files.Path() + "/php.ini").c_str(), 0444), 0);
    m_pSettings->ClearPhpIniChanged();
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    // Root writes anyway: the change is made as an ordinary user.
    const bool bRoot = ::geteuid() == 0;
    if (bRoot)
    {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    Var(L"stepper_port")->SetString(L"6001");
    if (bRoot)
    {
        ASSERT_EQ(::seteuid(0), 0);
    }
    ::chmod(m_files.Path().c_str(), 0755);
    EXPECT_EQ(Win::ReadWholeFile(File(L"php.ini")), "qmport=6000\n");
    EXPECT_EQ(m_pSettings->IsPhpIniChanged(), 0);
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_NE(responder.GetRequests()[0].sText.find(File(L"php.ini")), std::wstring::npos);
    EXPECT_NE(responder.GetRequests()[0].sText.find(L"Permission denied"), std::wstring::npos);
}

TEST_F(StepperSettingsHost, AutoDetectOnThePageSetsFiveValuesAndLeavesThePort)
{
    QM::SDK::CPFHost host;
    ASSERT_TRUE(host.Create(nullptr, 0, Win::RECT{0, 0, 420, 370}, Win::WS_POPUP | Win::WS_VISIBLE));
    QM::SDK::IPreferenceTab* pTab = m_pApp->GetASManager()->GetPreferenceTab(L"Debugger/Settings");
    pTab->OrderByPosition();
    std::vector<Win::CWnd*> aOut;
    pTab->CreateControls(&host, aOut);
    EXPECT_EQ(aOut.size(), 6u);
    ASSERT_TRUE(m_pSettings->GetAutoDetectButton()->IsWindow());
    ASSERT_TRUE(m_pSettings->GetInstallButton()->IsWindow());
    EXPECT_EQ(m_pSettings->GetAutoDetectButton()->GetWindowText(), L"AutoDetect");
    EXPECT_EQ(m_pSettings->GetInstallButton()->GetWindowText(), L"Install Debugger");
    QApplication::processEvents();
    if (const char* pszDir = std::getenv("QM_SCREENSHOT_DIR"))
        host.GetWidget()->grab().save(QString::fromUtf8(pszDir) + QStringLiteral("/stepper-settings-page.png"));

    Var(L"stepper_phpini")->SetString(m_files.W());
    Var(L"stepper_port")->SetString(L"6123");
    // The server goes away; AutoDetect finds nothing.
    Win::RemoveFile(m_machine.Path(L"/lib/systemd/system/apache2.service"));
    Win::RemoveFile(m_machine.Path(L"/lib/systemd/system/apache2@.service"));
    std::vector<std::wstring> aChanged;
    std::vector<boost::signals2::scoped_connection> aConnections;
    for (const wchar_t* szKey : {L"stepper_www", L"stepper_url", L"stepper_phpini", L"stepper_server",
                                 L"stepper_version", L"stepper_port"})
        aConnections.emplace_back(Var(szKey)->m_sigChanged.connect(
            [&aChanged](IPreferenceVariable* p) { aChanged.push_back(p->GetName()); }));
    ASSERT_TRUE(m_pSettings->GetAutoDetectButton()->Click());
    QApplication::processEvents();
    EXPECT_EQ(aChanged, (std::vector<std::wstring>{L"stepper_www", L"stepper_url", L"stepper_phpini",
                                                   L"stepper_server", L"stepper_version"}));
    aConnections.clear();
    EXPECT_EQ(Var(L"stepper_www")->GetString(), L"/var/www/html");
    EXPECT_EQ(Var(L"stepper_url")->GetString(), L"http://localhost/");
    EXPECT_EQ(Var(L"stepper_phpini")->GetString(), L"/etc");
    EXPECT_EQ(Var(L"stepper_server")->GetString(), L"Service not found");
    EXPECT_EQ(Var(L"stepper_version")->GetString(), L"Undefined");
    EXPECT_EQ(Var(L"stepper_port")->GetString(), L"6123");
    // The defaults stay those of the first detection.
    EXPECT_EQ(Var(L"stepper_server")->GetString(false, true), L"apache2.service");
    pTab->DestroyControls();
    host.DestroyWindow();
}
