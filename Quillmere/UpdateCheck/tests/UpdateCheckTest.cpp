// The update check against a loopback server: which answers announce a new version, that the
// preference keeps the server unasked, and that a server that never answers ends the check by
// its time-out. The dialog is seen by the test's responder.
#include "Lib/controls/Button.h"
#include "Lib/controls/tests/PhpTestServer.h"
#include "Lib/testing/FakeApplication.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Settings/QMRegistryManager.h"
#include "Quillmere/Threads/ThreadManager.h"
#include "Quillmere/UpdateCheck/UpdateCheck.h"
#include "Common/TimerController.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Responder.h"
#include "Win/Registry.h"
#include "Win/Thread.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

// Answers /scripts/verinfo.php with answer.txt and the status in status.txt; with hang.txt
// present it never answers in time.
const char* const kVersionRouter = R"PHP(<?php
$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
file_put_contents(__DIR__ . '/requests.log', ($_SERVER['HTTP_USER_AGENT'] ?? '-') . ' ' . $path . "\n", FILE_APPEND);
if (file_exists(__DIR__ . '/hang.txt')) { sleep(30); }
$status = (int)@file_get_contents(__DIR__ . '/status.txt');
http_response_code($status ?: 200);
if ($status == 302) { header('Location: /scripts/verinfo.php?again'); }
$body = (string)@file_get_contents(__DIR__ . '/answer.txt');
header('Content-Length: ' . strlen($body));
echo $body;
)PHP";

// The application as the check sees it: real preferences, settings store and thread manager.
class CUpdateApp : public QM::Testing::CFakeApplication
{
public:
    explicit CUpdateApp(const std::wstring& sServer)
    {
        m_settings.Init(nullptr, L"Software\\QmStudio\\Quillmere");
        m_settings.WriteString(kUpdateKey, L"Server", sServer);
        m_settings.WriteString(kUpdateKey, L"DownloadPage", L"http://127.0.0.1/download page/");
    }
    QM::SDK::IQMRegistryManager* GetRegistryManager() override { return &m_settings; }
    QM::SDK::IASManager* GetASManager() override { return m_pPrefs.get(); }
    // The preferences as the next start reads them from the store.
    void Restart() { m_pPrefs = std::make_unique<QM::SDK::CASManager>(nullptr, &m_settings); }
    QM::SDK::IThreadManager* GetThreadManager() override { return &m_threads; }

    QM::Testing::CTempFolder m_folder{"qm_update"};
    Win::CRegistry m_registry{Win::FromUtf8(m_folder.Path() + "/settings.db")};
    CQMRegistryManager m_settings{m_registry};
    std::unique_ptr<QM::SDK::CASManager> m_pPrefs = std::make_unique<QM::SDK::CASManager>(nullptr, &m_settings);
    QM::SDK::CThreadManager m_threads;
};

void PumpFor(int nMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < nMs)
    {
        Win::CApp::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs one check on a worker of the thread manager, the user-interface thread painting
// meanwhile, then lets posted calls run. The milliseconds it took.
qint64 RunCheck(const std::wstring& sServer)
{
    QM::SDK::CThreadManager threads;
    QElapsedTimer timer;
    timer.start();
    auto pThread = threads.StartThread(new CUpdateThread(sServer, L"http://127.0.0.1/get/"), true);
    pThread->Resume();
    while (!pThread->GetThread()->Join(5))
        Win::CApp::PumpMessages();
    const qint64 nMs = timer.elapsed();
    PumpFor(50);
    return nMs;
}

struct SDialogSeen
{
    std::wstring sCaption;
    std::vector<std::wstring> aTexts;
    std::wstring sLinkTarget;
    std::wstring sLinkText;
};

// Queues a handler that reads the dialog's texts and presses OK.
void ExpectDialog(Win::CScriptedResponder& responder, SDialogSeen& seen)
{
    responder.PushHandler(
        [&seen](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDlg = dynamic_cast<CNewVersionDlg*>(request.pDialog);
            if (!pDlg)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            seen.sCaption = request.sCaption;
            for (Win::UINT nId : {1u, 1047u, 1048u, 1049u})
                seen.aTexts.push_back(pDlg->GetDlgItemText(nId));
            if (Controls::CStaticLink* pLink = pDlg->GetLink())
            {
                seen.sLinkTarget = pLink->GetTarget();
                seen.sLinkText = pLink->GetWindowText();
                EXPECT_EQ(pLink->GetDlgCtrlID(), CNewVersionDlg::kLinkId);
                EXPECT_GT(pLink->GetClientRect().right, 20) << "sized to its text";
            }
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
}

} // namespace

TEST(UpdateCheckTest, VersionTextsParseAndCompareAsTheServerWritesThem)
{
    const SVersion own = *ParseVersion(kOwnVersion);
    const struct
    {
        const wchar_t* pszText;
        int nExpected; // 1 newer, 0 not newer, -1 no version
    } aCases[] = {
        {L"5.10.2", 1},   {L"5.11", 1},        {L"6.0", 1},    {L"5.10.1", 0},   {L"5.10.1\r\n", 0},
        {L"5.9.9", 0},    {L"4.99.99", 0},     {L"6", -1},     {L"garbage", -1}, {L"", -1},
        {L"..5..10..3", 1}, {L" 5. 10.x1", 0}, {L"a.b.c", 0},  {L"5.10.1.9", 0},
    };
    for (const auto& c : aCases)
    {
        const std::optional<SVersion> version = ParseVersion(c.pszText);
        EXPECT_EQ(version ? int(IsNewer(*version, own)) : -1, c.nExpected) << Win::ToUtf8(c.pszText);
    }
}

TEST(UpdateCheckTest, OnlyANewerVersionInA2xxAnswerShowsTheDialog)
{
    ControlsTest::CPhpTestServer server(kVersionRouter);
    ASSERT_TRUE(server.IsUp());
    const struct
    {
        const char* pszAnswer;
        int nStatus;
        bool bDialog;
    } aCases[] = {
        {"5.10.2", 200, true}, {"5.11", 200, true},     {"5.10.1\r\n", 200, false}, {"5.10.1", 200, false},
        {"5.9.9", 200, false}, {"4.99.99", 200, false}, {"6", 200, false},          {"garbage", 200, false},
        {"5.10.2", 302, false}, {"5.10.2", 404, false}, {"5.10.2", 500, false},
        // The text ends at a zero byte.
        {std::string("5.10.1\0" ".9", 9).c_str(), 200, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszAnswer) + " " + std::to_string(c.nStatus));
        server.WriteFile("answer.txt", c.pszAnswer);
        server.WriteFile("status.txt", std::to_string(c.nStatus));
        Win::CScriptedResponder responder;
        SDialogSeen seen;
        if (c.bDialog)
            ExpectDialog(responder, seen);
        RunCheck(server.Url(""));
        EXPECT_EQ(responder.GetRequests().size(), c.bDialog ? 1u : 0u);
        EXPECT_EQ(responder.GetUnexpectedCount(), 0);
        if (c.bDialog)
        {
            EXPECT_EQ(seen.sCaption, L"Quillmere Update");
            EXPECT_EQ(seen.aTexts, (std::vector<std::wstring>{L"&OK", L"A new version of Quillmere is available!",
                                                              L"Please visit", L"and download new version"}));
            EXPECT_EQ(seen.sLinkTarget, L"http://127.0.0.1/get/");
            EXPECT_EQ(seen.sLinkText, L"http://127.0.0.1/get/");
        }
    }
    // One request a check, with the check's agent, redirects not followed.
    EXPECT_EQ(server.CountRequests("/scripts/verinfo.php"), 12);
    EXPECT_NE(server.Log().find("Quillmere Update Session /scripts/verinfo.php\n"), std::string::npos);
}

TEST(UpdateCheckTest, ThePreferenceDecidesWhetherTheServerIsAsked)
{
    ControlsTest::CPhpTestServer server(kVersionRouter);
    ASSERT_TRUE(server.IsUp());
    server.WriteFile("answer.txt", "5.10.9");
    {
        CUpdateApp app(server.Url(""));
        // The user switched it off in an earlier run.
        QM::SDK::IPreferenceTab* pTab = app.m_pPrefs->AddPreferenceTab(L"IDE/General");
        app.m_pPrefs->AddCheckBoxVariable(L"qm_checkforupdates", pTab, 1, L"Check for updates", Win::RECT{10, 125, 400, 140})
            ->SetInt(0);
        app.m_pPrefs->SaveAll();
        app.Restart();
        Win::CScriptedResponder responder;
        CUpdateCheck check(&app);
        ASSERT_NE(check.GetVariable(), nullptr);
        PumpFor(1500);
        EXPECT_EQ(server.Log(), "");
        EXPECT_TRUE(responder.GetRequests().empty());
    }
    {
        CUpdateApp app(server.Url(""));
        Win::CScriptedResponder responder;
        SDialogSeen seen;
        ExpectDialog(responder, seen);
        CUpdateCheck check(&app);
        ASSERT_NE(check.GetVariable(), nullptr);
        EXPECT_EQ(check.GetVariable()->GetInt(false, true), 1) << "on unless switched off";
        // The check's request may take up to its own time-out to be answered; on a machine busy
        // with other test programs its thread and the server each start late too.
        QElapsedTimer timer;
        timer.start();
        while (responder.GetRequests().empty() && timer.elapsed() < 30000)
            PumpFor(10);
        EXPECT_EQ(server.CountRequests("/scripts/verinfo.php"), 1);
        ASSERT_EQ(responder.GetRequests().size(), 1u);
        EXPECT_EQ(seen.sLinkTarget, L"http://127.0.0.1/download page/");
    }
}

// The main frame's check waits until the program has started: nothing is asked in its first
// seconds, then once.
TEST(UpdateCheckTest, WithATimerTheCheckWaitsBeforeItAsks)
{
    ControlsTest::CPhpTestServer server(kVersionRouter);
    ASSERT_TRUE(server.IsUp());
    server.WriteFile("answer.txt", "5.10.1");
    struct COwner : Win::CWnd
    {
        QM::Base::CTimerController* pTimers = nullptr;
        void OnTimer(Win::UINT_PTR nIDEvent) override
        {
            if (!pTimers || !pTimers->OnTimer(nIDEvent))
                Default();
        }
    } owner;
    ASSERT_TRUE(owner.Create(nullptr, 0, Win::RECT{0, 0, 100, 80}, Win::WS_POPUP));
    QM::Base::CTimerController timers(&owner);
    owner.pTimers = &timers;
    CUpdateApp app(server.Url(""));
    Win::CScriptedResponder responder;
    CUpdateCheck check(&app, &timers);
    PumpFor(int(CUpdateCheck::kStartDelayMs) / 2);
    EXPECT_EQ(server.CountRequests("/scripts/verinfo.php"), 0) << "asked during the start";
    QElapsedTimer timer;
    timer.start();
    while (server.CountRequests("/scripts/verinfo.php") == 0 && timer.elapsed() < 15000)
        PumpFor(20);
    PumpFor(500);
    EXPECT_EQ(server.CountRequests("/scripts/verinfo.php"), 1);
    EXPECT_EQ(timers.GetTimerId(&check), 0u) << "the timer went with the check";
    owner.DestroyWindow();
}

TEST(UpdateCheckTest, AServerThatNeverAnswersEndsTheCheckByItsTimeOut)
{
    ControlsTest::CPhpTestServer server(kVersionRouter);
    ASSERT_TRUE(server.IsUp());
    server.WriteFile("answer.txt", "9.0.0");
    server.WriteFile("hang.txt", "");
    Win::CScriptedResponder responder;
    const qint64 nMs = RunCheck(server.Url(""));
    EXPECT_GE(nMs, 9000);
    EXPECT_LT(nMs, 20000);
    EXPECT_TRUE(responder.GetRequests().empty());
}
