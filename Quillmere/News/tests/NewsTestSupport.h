#pragma once
// For the news tests: the application as the reader sees it (a real settings store and thread
// manager in a temporary folder, optionally a real main frame), RSS texts, and a loopback feed
// server whose router answers every path with the file of that name (and logs the times of each
// request).

#include "Interface/SDK/IRSSReader.h"
#include "Interface/SDK/IStatusBar.h"
#include "Lib/controls/tests/PhpTestServer.h"
#include "Lib/testing/FakeApplication.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/News/RSSReader.h"
#include "Quillmere/Settings/QMRegistryManager.h"
#include "Quillmere/Threads/ThreadManager.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Registry.h"

#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace NewsTest
{

// Answers /<path> with files/<path> (404 without one); "slow" in the path waits a second first.
// Logs "<agent> <path>" and, to times.log, "<path> <start> <end>" in microseconds.
inline const char* const kFeedRouter = R"PHP(<?php
$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
file_put_contents(__DIR__ . '/requests.log', ($_SERVER['HTTP_USER_AGENT'] ?? '-') . ' ' . $path . "\n", FILE_APPEND);
$start = microtime(true);
if (strpos($path, 'slow') !== false) { usleep(1000000); }
$file = __DIR__ . '/files' . $path;
if (strpos($path, '..') === false && is_file($file)) {
    $body = file_get_contents($file);
} else {
    http_response_code(404);
    $body = '<html><body>not here</body></html>';
}
header('Content-Length: ' . strlen($body));
echo $body;
file_put_contents(__DIR__ . '/times.log', $path . ' ' . (int)($start * 1e6) . ' ' . (int)(microtime(true) * 1e6) . "\n", FILE_APPEND);
)PHP";

// An RSS document of items (title, pubDate); an empty date gives an item without one.
inline std::string Rss(const std::vector<std::pair<std::string, std::string>>& aItems)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>T</title>";
    for (const auto& [sTitle, sDate] : aItems)
        s += "<item><title>" + sTitle + "</title><link>http://127.0.0.1/" + sTitle + "</link><description>d</description>" +
             (sDate.empty() ? "" : "<pubDate>" + sDate + "</pubDate>") + "</item>";
    return s + "</channel></rss>";
}

// Records what the reader shows on the status bar, then hands it to the frame's own bar.
class CRecordingStatus : public QM::SDK::IStatusBarHandler
{
public:
    explicit CRecordingStatus(QM::SDK::IStatusBarHandler* pReal) : m_pReal(pReal) {}
    QM::SDK::IStatusBarLayer* AddLayer(int nValue, const std::wstring& sText) override
    {
        aEvents.push_back(L"push " + std::to_wstring(nValue) + L" " + sText);
        return new CLayer(this, m_pReal->AddLayer(nValue, sText));
    }
    std::vector<std::wstring> aEvents;

private:
    struct CLayer : QM::SDK::IStatusBarLayer
    {
        CLayer(CRecordingStatus* pOwner, QM::SDK::IStatusBarLayer* pReal) : pOwner(pOwner), pReal(pReal) {}
        void Release() override
        {
            pOwner->aEvents.push_back(L"release");
            if (pReal)
                pReal->Release();
            delete this;
        }
        CRecordingStatus* pOwner;
        QM::SDK::IStatusBarLayer* pReal;
    };
    QM::SDK::IStatusBarHandler* m_pReal;
};

class CNewsFrame : public CMainFrame
{
public:
    CNewsFrame() : CMainFrame(nullptr) {}
    QM::SDK::IStatusBarHandler* GetStatusBarHandler() override { return &status; }
    CRecordingStatus status{CMainFrame::GetStatusBarHandler()};
};

// The application with a settings store of its own (kept across "starts" while it lives).
class CNewsApp : public QM::Testing::CFakeApplication
{
public:
    CNewsApp() { m_settings.Init(nullptr, L"Software\\QmStudio\\Quillmere"); }
    QM::SDK::IQMRegistryManager* GetRegistryManager() override { return &m_settings; }
    QM::SDK::IThreadManager* GetThreadManager() override { return &m_threads; }
    QM::SDK::IMainFrame* GetMainFrame() override
    {
        if (!m_pFrame)
            return CFakeApplication::GetMainFrame();
        return m_pFrame;
    }
    std::wstring Setting(const wchar_t* pszName) { return m_settings.ReadString(L"RSSReader", pszName); }

    QM::Testing::CTempFolder m_folder{"qm_news"};
    Win::CRegistry m_registry{Win::FromUtf8(m_folder.Path() + "/settings.db")};
    CQMRegistryManager m_settings{m_registry};
    QM::SDK::CThreadManager m_threads;
    CMainFrame* m_pFrame = nullptr;
};

inline void PumpUntil(const std::function<bool()>& fnDone, int nMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone() && timer.elapsed() < nMs)
    {
        Win::CApp::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The host of a feed on the server: "127.0.0.1:<port>".
inline std::wstring HostOf(const ControlsTest::CPhpTestServer& server)
{
    const std::wstring sUrl = server.Url("");
    return sUrl.substr(7);
}

} // namespace NewsTest
