// Replace all through the finder in the running host (offscreen, its real "Search Result" bar
// and output window): 10,000 occurrences in a 10 MB file replaced, each run also listing its
// 10,000 result lines, once with the file closed (edited on disk and written back) and once
// with it open in the editor (the whole new text as one undo step). Target: at most 1 s each.
// Each run replaces the other way round from the one before, so every run finds 10,000.
//   build/bin/bench_replaceall [--benchmark_repetitions=N ...]

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/tests/SearchResultUI.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Responder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace
{

constexpr int kOccurrences = 10000;
constexpr size_t kFileBytes = 10u << 20;

// A PHP file of about 10 MB whose every so many lines holds "needle" once.
std::string BigSource()
{
    const std::string sFiller = "    $value = compute($value, 12345); // a line of ordinary code\n";
    const std::string sMatch = "    $result = needle($value, 67890); // the line to replace in\n";
    const size_t nLines = kFileBytes / sFiller.size();
    const size_t nEvery = nLines / kOccurrences;
    std::string s = "<?php\n";
    s.reserve(kFileBytes + 1024);
    for (size_t i = 0, nMatches = 0; i < nLines; ++i)
    {
        const bool bMatch = i % nEvery == 0 && nMatches < kOccurrences;
        nMatches += bMatch ? 1 : 0;
        s += bMatch ? sMatch : sFiller;
    }
    return s;
}

struct SSetup
{
    QM::Testing::CTempFolder folder{"qm_replaceall_bench"};
    std::wstring sPath;
    std::unique_ptr<QM::Find::CFinder> pFinder;
    std::wstring sLastMessage;
    bool bNeedle = true;

    SSetup()
    {
        DocTest::Host();
        DocTest::Pump(200);
        sPath = folder.W() + L"/big.php";
        Win::WriteFileAtomic(sPath, BigSource());
        Win::SetDialogResponder(
            [this](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                sLastMessage = request.sText;
                return Win::SDialogAnswer{Win::IDOK, {}};
            });
        pFinder = std::make_unique<QM::Find::CFinder>();
        pFinder->Init(&DocTest::Host());
        pFinder->SetFindUI(&FindTest::CSearchResultUI::Of(DocTest::Host()));
    }

    // One replace all over the scope, the other way round from the last one.
    void ReplaceAll(int nScope, benchmark::State& state)
    {
        QM::Find::CFindData* pRequest = pFinder->GetFindData();
        pRequest->m_findOptions.m_find.Add(bNeedle ? L"needle" : L"pin");
        pRequest->m_findOptions.m_replace.Add(bNeedle ? L"pin" : L"needle");
        pRequest->m_findOptions.SetFlags(QM::Find::kMatchCase);
        pRequest->m_scopeData.SetScope(nScope);
        pRequest->m_scopeData.m_lookIn.Add(folder.W());
        pRequest->m_scopeData.m_fileTypes.Add(L"*.php");
        bNeedle = !bNeedle;
        pFinder->ReplaceAll();
        if (sLastMessage != std::to_wstring(kOccurrences) + L" occurence(s) replaced.")
            state.SkipWithError(("unexpected: " + Win::ToUtf8(sLastMessage)).c_str());
    }
};

SSetup& Setup()
{
    static SSetup s_setup;
    return s_setup;
}

void BM_ReplaceAllInAClosedFile(benchmark::State& state)
{
    SSetup& setup = Setup();
    for (auto _ : state)
        setup.ReplaceAll(QM::Find::kCustomFolders, state);
    state.counters["target_s"] = 1;
}
BENCHMARK(BM_ReplaceAllInAClosedFile)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_ReplaceAllInAnOpenDocument(benchmark::State& state)
{
    SSetup& setup = Setup();
    if (!DocTest::Manager().OpenDocument(setup.sPath, nullptr, true))
    {
        state.SkipWithError("the file did not open");
        return;
    }
    DocTest::Pump(200);
    for (auto _ : state)
    {
        setup.ReplaceAll(QM::Find::kOpenDocuments, state);
        state.PauseTiming();
        // What the edit started (repaints, the change's listeners) settles outside the time.
        DocTest::Pump(50);
        state.ResumeTiming();
    }
    state.counters["target_s"] = 1;
}
BENCHMARK(BM_ReplaceAllInAnOpenDocument)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Setup().pFinder.reset();
    for (Win::POSITION pos = DocTest::Host().GetFirstDocTemplatePosition(); pos;)
        if (QM::SDK::IDocTemplate* pTemplate = DocTest::Host().GetNextDocTemplate(pos))
            pTemplate->CloseAllDocuments(false);
    DocTest::StopHost();
    return 0;
}
