#pragma once
// The preview's round after an edit, as bench_preview_refresh times it and the inspector's page
// build is measured against: the WordPress-sized site (the front page with Debian's
// block-library sheet and a small theme sheet) and the rounds of a character typed in code mode
// and a switch to the preview (save, reload without the cache, the reader's place restored).

#include "bench/BenchSupport.h"
#include "bench/WordPressPage.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include "Win/File.h"
#include "Win/Gui/App.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace PreviewBench
{

using namespace PagePeekTest;
using Clock = std::chrono::steady_clock;

inline const wchar_t* const kTop = L"String(Math.round(document.documentElement.scrollTop))";

// Counts the pages the browser completes, and notes when the last navigation reached it.
struct CCompletions : QM::PagePeek::INavigationListener
{
    void OnReload(QM::PagePeek::CBrowserBase*) override {}
    void OnBeforeNavigate(QM::PagePeek::CBrowserBase*, const std::wstring&) override { asked = Clock::now(); }
    void OnDocumentComplete(QM::PagePeek::CBrowserBase*, const std::wstring&) override { ++n; }
    int n = 0;
    Clock::time_point asked;
};
inline CCompletions g_completions;

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct SSite
{
    QM::Testing::CTempFolder folder{"qm_preview_refresh"};
    std::wstring sHtml, sPhp;
    SSite()
    {
        const std::string sBlocks = ReadAll(QM::Bench::WordPressFile("wp-includes/css/dist/block-library/style.css"));
        Win::WriteFileAtomic(folder.W() + L"/block-library.css", sBlocks);
        Win::WriteFileAtomic(folder.W() + L"/theme.css",
                             "body{margin:0;font:16px/1.6 sans-serif}.site-header{padding:1em;background:#eef}"
                             ".entry-title a{color:#124}.widget-area{padding:1em}.entry-meta{color:#666}\n");
        const std::string sPage = QM::Bench::FrontPage("<link rel=\"stylesheet\" href=\"block-library.css\">"
                                            "<link rel=\"stylesheet\" href=\"theme.css\">");
        sHtml = folder.W() + L"/front.html";
        sPhp = folder.W() + L"/front.php";
        Win::WriteFileAtomic(sHtml, sPage);
        Win::WriteFileAtomic(sPhp, "<?php $n = 1; ?>" + sPage);
        std::printf("page: %zu bytes of HTML, block-library sheet %zu bytes\n", sPage.size(), sBlocks.size());
    }
};
inline SSite& Site()
{
    static SSite s_site;
    return s_site;
}

inline double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Waits for the condition, looking after every pass of the event loop: the host's test helper
// pumps for 5 ms between looks, which would add up to 5 ms to every wait timed here, and a round
// waits twice (the page, then its place) where the engine's reload waits once. Between passes
// the thread sleeps until something comes, as the program's own loop does (and its idle work
// runs, as there): a wait that polled took a whole core from the engine's processes on two
// cores, and most from what waits here longest (the preview's load, where the inspector's first
// switch waits mostly in its own waits, which sleep).
inline bool WaitFor(const std::function<bool()>& fnDone, int nMs = 30000)
{
    const auto until = Clock::now() + std::chrono::milliseconds(nMs);
    // Wakes the loop to look at the clock when nothing else comes.
    QTimer wake;
    wake.start(20);
    while (!fnDone())
    {
        if (Clock::now() > until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline bool Settled(QM::PagePeek::CWebBrowserView* p)
{
    return !p->IsLoading() && !p->IsNavigating();
}

inline std::wstring Answer(QM::PagePeek::CWebBrowserView* p, const std::wstring& sScript)
{
    std::wstring s;
    bool bDone = false;
    p->RunAgentScript(sScript, [&](const std::wstring& r) { s = r, bDone = true; });
    WaitFor([&] { return bDone; });
    return s;
}

// Rounds of an edit in code mode and a switch to the preview of the document at sPath.
// pBefore gets the part of each round before the navigation reached the browser (the save, the
// mode's windows shown and the load asked for).
inline void Rounds(const std::wstring& sPath, int nRounds, std::vector<double>* pSwitch, std::vector<double>* pReload,
            std::vector<double>* pBefore)
{
    QM::SDK::IDocument* pDocument = DocTest::Manager().OpenDocument(sPath, nullptr, true);
    pDocument->Activate();
    DocTest::Pump(20);
    QM::PagePeek::CFrameStorage* pStorage = CurrentStorage();
    pStorage->SwitchToGroup(1);
    auto* pGroup = dynamic_cast<QM::PagePeek::CGroupViewStoragePreview*>(pStorage->GetPreviewGroupStorage());
    auto* pBrowser = dynamic_cast<QM::PagePeek::CWebBrowserView*>(pGroup->GetBrowserStorage()->GetBrowser());
    pBrowser->AddListener(&g_completions);
    DocTest::PumpUntil([&] { return Settled(pBrowser) && pBrowser->GetLocationUrl().find(L"front") != std::wstring::npos; }, 30000);
    Answer(pBrowser, L"window.scrollTo(0, 2000); 'ok'");
    DocTest::PumpUntil([&] { return pBrowser->GetLastGeometry().aRoot[0] >= 2000; });
    for (int i = 0; i < nRounds; ++i)
    {
        pStorage->SwitchToGroup(0);
        DocTest::Type(DocTest::ViewOf(DocTest::Doc(pDocument)), " ");
        const int nBefore = g_completions.n;
        const auto start = Clock::now();
        pStorage->SwitchToGroup(1);
        WaitFor([&] { return g_completions.n > nBefore && Settled(pBrowser); });
        // The place is back once the agent reads it.
        WaitFor([&] { return std::stoi(Answer(pBrowser, kTop)) >= 2000; });
        pSwitch->push_back(Ms(start, Clock::now()));
        if (pBefore)
            pBefore->push_back(Ms(start, g_completions.asked));
        if (pReload)
        {
            // The engine's reload, up to the same point: loaded, and the page's place read back
            // from the agent (which answers only once the page has been laid out after its load).
            const int nLoaded = g_completions.n;
            const auto reload = Clock::now();
            pBrowser->Reload(true);
            WaitFor([&] { return g_completions.n > nLoaded && Settled(pBrowser); });
            Answer(pBrowser, kTop);
            pReload->push_back(Ms(reload, Clock::now()));
            // Back to where the rounds read, as the agent reports it.
            Answer(pBrowser, L"window.scrollTo(0, 2000); 'ok'");
            pBrowser->RequestAgentReport();
            DocTest::PumpUntil([&] { return pBrowser->GetLastGeometry().aRoot[0] == 2000; });
        }
    }
    pDocument->Save();
    DocTest::Manager().CloseAll()->Close();
    DocTest::Pump(0);
}

} // namespace PreviewBench
