// What the preview costs when documents open: the running host opens 50 small documents one
// after the other (each in its own frame, activated, so the preview builds its frame storage)
// with PagePeek.so's component in place, and again without it. Reported: the median time of a
// round of 50 for each, and their ratio against the target (at most 1.10).
//   build/bin/bench_frame_attach

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Win/File.h"
#include "Win/Library.h"

#include "bench/BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kDocuments = 50;

std::vector<double> g_with;
std::vector<double> g_without;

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

double OpenRound()
{
    const auto start = std::chrono::steady_clock::now();
    for (const std::wstring& sPath : Files())
        DocTest::Manager().OpenDocument(sPath, nullptr, true);
    DocTest::Pump(0);
    const auto end = std::chrono::steady_clock::now();
    DocTest::Manager().CloseAll()->Close();
    DocTest::Pump(0);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void BM_OpenDocuments(benchmark::State& state)
{
    const bool bPreview = state.range(0) != 0;
    DocTest::Host();
    Files();
    OpenRound(); // warms the caches of both kinds alike
    for (auto _ : state)
    {
        // Rounds with and without the preview alternate, so the machine's moods fall on both.
        SetPreview(bPreview);
        const double ms = OpenRound();
        state.SetIterationTime(ms / 1000.0);
        (bPreview ? g_with : g_without).push_back(ms);
    }
    SetPreview(true);
    state.SetLabel(bPreview ? "with PagePeek" : "without PagePeek");
}
BENCHMARK(BM_OpenDocuments)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void Report()
{
    if (g_with.empty() || g_without.empty())
        return;
    const double with = QM::Bench::Percentile(g_with, 0.5);
    const double without = QM::Bench::Percentile(g_without, 0.5);
    std::printf("opening %d documents: median %.1f ms with PagePeek, %.1f ms without; ratio %.3f (target <= 1.10)\n",
                kDocuments, with, without, with / without);
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
