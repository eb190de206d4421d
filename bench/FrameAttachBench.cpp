// What the preview costs when documents open: the running host opens 50 small documents one
// after the other (each in its own frame, activated, so the preview builds its frame storage)
// with PagePeek.so's component in place, and again without it, in pairs of rounds. Reported, in
// processor time (the measure the target is read in: a busy machine moves it least) and in
// clock time: the median of a round of 50 for each, and the median of the pairs' ratios against
// the target (at most 1.10).
//   build/bin/bench_frame_attach

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Win/File.h"
#include "Win/Library.h"

#include "bench/BenchSupport.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kDocuments = 50;

// Per round, in milliseconds: the time on the clock and the processor time of the whole
// program (all its threads), which the other programs of a busy machine disturb less.
struct SRound
{
    double wall = 0;
    double cpu = 0;
};
std::vector<SRound> g_with;
std::vector<SRound> g_without;

const std::vector<std::wstring>& Files()
{
    static QM::Testing::CTempFolder s_folder{"qm_frame_attach"};
    static std::vector<std::wstring> s_files;
    if (s_files.empty())
        for (int i = 0; i < kDocuments; ++i)
        {
            const std::wstring sPath = s_folder.W() + L"/page" + std::to_wstring(i) + L".html";
            Win::WriteFileAtomic(sPath, "<html><body><p class=\"x\">page " + std::to_string(i) + "</p></body></html>\n");
            s_files.push_back(sPath);
        }
    return s_files;
}

// The preview component as the host made it from the library, when it is not in the
// application.
void SetPreview(bool bWanted)
{
    CQuillmereApp& app = DocTest::Host();
    const bool bThere = !app.GetComponents(L"IWebBrowserComponent").empty();
    if (bWanted == bThere)
        return;
    if (!bWanted)
    {
        app.RemoveComponent(L"IWebBrowserComponent");
        return;
    }
    static Win::CLibrary s_library;
    if (!s_library.Open(app.GetProgramFolder() + L"PagePeek.so"))
        return;
    auto* pEntry = s_library.GetFunction<QM::SDK::IApplicationComponent*()>("GetModuleComponent");
    std::shared_ptr<QM::SDK::IApplicationComponent> pComponent(pEntry());
    app.AddComponent(pComponent);
    pComponent->InitComponent(&app);
}

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

SRound OpenRound()
{
    const double cpuStart = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    for (const std::wstring& sPath : Files())
        DocTest::Manager().OpenDocument(sPath, nullptr, true);
    DocTest::Pump(0);
    const auto end = std::chrono::steady_clock::now();
    const double cpuEnd = ProcessCpuMs();
    DocTest::Manager().CloseAll()->Close();
    DocTest::Pump(0);
    return SRound{std::chrono::duration<double, std::milli>(end - start).count(), cpuEnd - cpuStart};
}

// One iteration is a pair of rounds, one with the preview and one without, in turns of which
// goes first: a machine that grows busier over the run weighs on both kinds alike, and each
// pair gives a ratio of its own.
void BM_OpenDocuments(benchmark::State& state)
{
    DocTest::Host();
    Files();
    OpenRound(); // warms the caches of both kinds alike
    bool bPreviewFirst = false;
    for (auto _ : state)
    {
        SRound aRounds[2];
        for (const bool bPreview : {bPreviewFirst, !bPreviewFirst})
        {
            SetPreview(bPreview);
            aRounds[bPreview ? 1 : 0] = OpenRound();
        }
        g_without.push_back(aRounds[0]);
        g_with.push_back(aRounds[1]);
        state.SetIterationTime((aRounds[0].wall + aRounds[1].wall) / 1000.0);
        bPreviewFirst = !bPreviewFirst;
    }
    SetPreview(true);
    state.SetLabel("a round with PagePeek and one without");
}
BENCHMARK(BM_OpenDocuments)->Iterations(16)->UseManualTime()->Unit(benchmark::kMillisecond);

// The median of one measure of the rounds, and the median of its ratios with / without over
// the pairs.
void ReportMeasure(const char* pszWhat, double SRound::*pMeasure)
{
    std::vector<double> vWith, vWithout, vRatios;
    for (std::size_t i = 0; i < g_with.size(); ++i)
    {
        vWith.push_back(g_with[i].*pMeasure);
        vWithout.push_back(g_without[i].*pMeasure);
        vRatios.push_back(g_with[i].*pMeasure / g_without[i].*pMeasure);
    }
    std::printf("opening %d documents, %s: median %.1f ms with PagePeek, %.1f ms without; median ratio of %zu "
                "pairs %.3f (target <= 1.10)\n",
                kDocuments, pszWhat, QM::Bench::Percentile(vWith, 0.5), QM::Bench::Percentile(vWithout, 0.5),
                vRatios.size(), QM::Bench::Percentile(vRatios, 0.5));
}

void Report()
{
    if (g_with.empty() || g_with.size() != g_without.size())
        return;
    ReportMeasure("processor time", &SRound::cpu);
    ReportMeasure("clock time", &SRound::wall);
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
