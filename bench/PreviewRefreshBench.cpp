// What a look at the preview costs after an edit: the running host with the real engine
// offscreen shows a WordPress-sized page (about 1,600 elements and 100 KB of HTML in the shape of
// a WordPress front page, with the block-library style sheet of Debian's wordpress package and a
// small theme sheet). Each round types a character in code mode and switches to the preview:
// the document is saved, the page loaded without the cache and the reader's place restored.
// Printed beside it, in the same run: the engine's own reload of the same file (the baseline;
// the target is a median under 150 ms and a ratio of at most 1.25), and the same round for a
// ".php" copy through the local PHP server (for information). Both the rounds and the reload end
// when the agent reads the page's place after the load: the renderer answers only once it has
// laid the loaded page out, which is when the reader sees it.
//   build/bin/bench_preview_refresh

#include "bench/PreviewRounds.h"

#include "Win/File.h"
#include "Win/Gui/App.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace PreviewBench;

std::vector<double> g_switch, g_reload, g_php, g_before;

void BM_EditThenPreview(benchmark::State& state)
{
    DocTest::Host();
    Site();
    for (auto _ : state)
    {
        Rounds(Site().sHtml, 15, &g_switch, &g_reload, &g_before);
        Rounds(Site().sPhp, 8, &g_php, nullptr, nullptr);
    }
    state.SetLabel("edit, then the preview");
}
BENCHMARK(BM_EditThenPreview)->Iterations(1)->Unit(benchmark::kMillisecond);

void Report()
{
    if (g_switch.empty() || g_reload.empty())
        return;
    // The first round pays for the renderer's start.
    g_switch.erase(g_switch.begin());
    g_reload.erase(g_reload.begin());
    g_before.erase(g_before.begin());
    const double dSwitch = QM::Bench::Percentile(g_switch, 0.5);
    const double dReload = QM::Bench::Percentile(g_reload, 0.5);
    std::printf("edit then preview: median %.1f ms over %zu rounds (target < 150 ms)\n", dSwitch, g_switch.size());
    std::printf("  of which before the browser was asked to load (save, the preview shown): median %.1f ms\n",
                QM::Bench::Percentile(g_before, 0.5));
    std::printf("the engine's own reload of the same file: median %.1f ms; ratio %.2f (target <= 1.25)\n", dReload,
                dSwitch / dReload);
    if (!g_php.empty())
        std::printf("the same through the local PHP server: median %.1f ms over %zu rounds (for information)\n",
                    QM::Bench::Percentile(g_php, 0.5), g_php.size());
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
