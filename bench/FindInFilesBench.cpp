// Find in files as the user starts it: the finder in the running host (offscreen, its real
// "Search Result" bar and output window) searches a folder with its subfolders and the mask
// "*" on its worker thread and hands its results to the output manager. Timed from FindAll to
// the moment the manager has taken in the last result line, as the median of the runs after
// one warm-up run. bench/findinfiles.sh runs it beside ripgrep and compares the results.
//   bench_findinfiles FOLDER RUNS OUT_FOLDER NAME FLAGS TEXT [NAME FLAGS TEXT]...
// FLAGS is the request's flags word (1 whole word, 2 match case, 8 expression). For each search
// it prints "NAME MEDIAN_MS RESULTS" and writes OUT_FOLDER/NAME.tsv, one "file<TAB>line" per
// result, and OUT_FOLDER/NAME.hits, one "file<TAB>line<TAB>column<TAB>start<TAB>text" per result
// (the whole of what a change to the search must leave as it was).

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IOutputWnd.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/tests/SearchResultUI.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using TClock = std::chrono::steady_clock;

// One run, the user-interface thread's loop turning meanwhile; its time in milliseconds.
double RunOnce(QM::Find::CFinder& finder)
{
    QM::Find::CFindOutputMgr* pOutput = finder.GetOutputManager();
    const TClock::time_point t0 = TClock::now();
    finder.FindAll();
    while (finder.IsFindAllStarted() || pOutput->GetPendingBatches() > 0)
        Win::CApp::PumpMessages(1);
    return std::chrono::duration<double, std::milli>(TClock::now() - t0).count();
}

void WriteResults(QM::Find::CFindOutputMgr* pOutput, const std::string& sPath)
{
    std::ofstream out(sPath, std::ios::binary);
    for (const auto& pGroup : pOutput->GetGroups())
    {
        const std::string sFile = Win::ToUtf8(pGroup->GetFileName());
        for (const QM::Find::CFindOutputStatus* pStatus : pGroup->GetStatuses())
            out << sFile << '\t' << pStatus->GetLine() << '\n';
    }
}

void WriteHits(QM::Find::CFindOutputMgr* pOutput, const std::string& sPath)
{
    std::ofstream out(sPath, std::ios::binary);
    for (const auto& pGroup : pOutput->GetGroups())
    {
        const std::string sFile = Win::ToUtf8(pGroup->GetFileName());
        for (QM::Find::CFindOutputStatus* pStatus : pGroup->GetStatuses())
            out << sFile << '\t' << pStatus->GetLine() << '\t' << pStatus->GetColumn() << '\t' << pStatus->GetStart()
                << '\t' << Win::ToUtf8(pStatus->GetText()) << '\n';
    }
}

size_t CountResults(QM::Find::CFindOutputMgr* pOutput)
{
    size_t n = 0;
    for (const auto& pGroup : pOutput->GetGroups())
        n += pGroup->GetStatuses().size();
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7 || (argc - 4) % 3 != 0)
    {
        std::fprintf(stderr, "usage: %s FOLDER RUNS OUT_FOLDER NAME FLAGS TEXT [NAME FLAGS TEXT]...\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp app(argc, argv);
    const std::wstring sFolder = Win::FromUtf8(argv[1]);
    const int nRuns = std::max(1, std::atoi(argv[2]));
    const std::string sOut = argv[3];

    DocTest::Host();
    DocTest::Pump(200);
    int nResult = 0;
    {
        QM::Find::CFinder finder;
        finder.Init(&DocTest::Host());
        finder.SetFindUI(&FindTest::CSearchResultUI::Of(DocTest::Host()));
        for (int i = 4; i + 2 < argc; i += 3)
        {
            const std::string sName = argv[i];
            QM::Find::CFindData* pRequest = finder.GetFindData();
            pRequest->m_findOptions.m_find.Add(Win::FromUtf8(argv[i + 2]));
            pRequest->m_findOptions.SetFlags(std::atoi(argv[i + 1]) | QM::Find::kSubfolders);
            pRequest->m_scopeData.SetScope(QM::Find::kCustomFolders);
            pRequest->m_scopeData.m_lookIn.Add(sFolder);
            pRequest->m_scopeData.m_fileTypes.Add(L"*");
            RunOnce(finder);
            std::vector<double> aMs;
            for (int r = 0; r < nRuns; ++r)
                aMs.push_back(RunOnce(finder));
            std::sort(aMs.begin(), aMs.end());
            const double dMedian =
                aMs.size() % 2 ? aMs[aMs.size() / 2] : (aMs[aMs.size() / 2 - 1] + aMs[aMs.size() / 2]) / 2;
            const size_t nResults = CountResults(finder.GetOutputManager());
            std::printf("%s %.1f %zu\n", sName.c_str(), dMedian, nResults);
            std::fflush(stdout);
            WriteResults(finder.GetOutputManager(), sOut + "/" + sName + ".tsv");
            WriteHits(finder.GetOutputManager(), sOut + "/" + sName + ".hits");
            if (nResults == 0)
                nResult = 1;
        }
        finder.GetOutputManager()->Clear();
    }
    DocTest::StopHost();
    return nResult;
}
