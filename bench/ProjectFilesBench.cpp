// What ten larger files of a project cost the running host: WordPress's ten largest PHP files of
// wp-includes (about 2.1 MB, 62,000 lines) are opened in its offscreen main window one after the
// other, each shown and coloured, and then closed, over several rounds. Printed: the heap in use
// and the resident memory before the first round, with the ten shown and after each round's
// close has settled, the bytes a character the ten hold, and what each round left behind. The
// yardstick is geany's +11 MiB for the same ten files (at most twice that), and rounds that do
// not grow the program.
//   QM_WORDPRESS_FOLDER=<folder> build/bin/bench_projectfiles [rounds]   (default 3)
// QM_BENCH_END_AT=before|shown|closed ends it at that point of the first round, closed<n> after the
// n-th round's close (bench/EndAt.h).

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IDocManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/App.h"
#include "Win/Heap.h"
#include "bench/EndAt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr double kMiB = 1024.0 * 1024.0;
// geany 1.38 with the same ten files shown, over geany with none (measured beside the program).
constexpr double kGeanyMiB = 11.0;

int Run(const std::filesystem::path& folder, int nRounds)
{
    std::vector<std::filesystem::path> aFiles;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "wp-includes"))
        if (entry.is_regular_file() && entry.path().extension() == ".php")
            aFiles.push_back(entry.path());
    std::sort(aFiles.begin(), aFiles.end(),
              [](const auto& a, const auto& b) { return std::filesystem::file_size(a) > std::filesystem::file_size(b); });
    if (aFiles.size() < 10)
    {
        std::fprintf(stderr, "fewer than ten PHP files under %s\n", (folder / "wp-includes").c_str());
        return 2;
    }
    aFiles.resize(10);
    double dChars = 0;
    double dBytes = 0;
    for (const auto& file : aFiles)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string sText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        dBytes += static_cast<double>(sText.size());
        dChars += static_cast<double>(Win::FromUtf8(sText).size());
    }

    DocTest::Host();
    // As the program does once its start is over: what the start freed goes back to the system.
    Win::ReturnFreedMemory();
    const DocTest::SMemory before = DocTest::SettledMemory();
    QM::Bench::EndIfAt("before");
    DocTest::SMemory shown;
    std::vector<DocTest::SMemory> aClosed;
    for (int nRound = 0; nRound < nRounds; ++nRound)
    {
        std::vector<CQuillmereDoc*> aDocs;
        for (const auto& file : aFiles)
        {
            CQuillmereDoc* pDoc = DocTest::Doc(DocTest::Manager().OpenDocument(file.wstring(), nullptr, true));
            if (!pDoc)
            {
                std::fprintf(stderr, "%s did not open\n", file.c_str());
                return 1;
            }
            DocTest::ViewOf(pDoc)->Activate(true);
            DocTest::WaitUntilColoured(pDoc);
            aDocs.push_back(pDoc);
        }
        if (nRound == 0)
        {
            shown = DocTest::SettledMemory();
            QM::Bench::EndIfAt("shown");
        }
        for (CQuillmereDoc* pDoc : aDocs)
        {
            pDoc->SetModifiedFlag(false);
            pDoc->OnCloseDocument();
        }
        aClosed.push_back(DocTest::SettledMemory());
        QM::Bench::EndIfAt(nRound == 0 ? std::string("closed").c_str()
                                        : ("closed" + std::to_string(nRound + 1)).c_str());
    }

    std::printf("ten largest PHP files of %s: %.2f MB, %.0f characters\n", (folder / "wp-includes").c_str(),
                dBytes / 1e6, dChars);
    std::printf("before: heap in use %.1f MiB, resident %.1f MiB\n", before.dHeap / kMiB, before.dResident / kMiB);
    const double dAdded = shown.dResident - before.dResident;
    std::printf("the ten shown: heap +%.1f MiB, resident +%.1f MiB (%.1f bytes a character; against geany's +%.0f MiB: "
                "%.2f, target 2)\n",
                (shown.dHeap - before.dHeap) / kMiB, dAdded / kMiB, dAdded / dChars, kGeanyMiB,
                dAdded / kMiB / kGeanyMiB);
    // What the first document shown reads for the whole program (the dynamic help's indexes, some
    // 20 MiB) stays after the close; what the ten hold themselves is what their close gave back.
    const double dHeld = shown.dResident - aClosed[0].dResident;
    std::printf("the ten shown over the first close: heap +%.1f MiB, resident +%.1f MiB (%.1f bytes a character; "
                "against geany's +%.0f MiB: %.2f)\n",
                (shown.dHeap - aClosed[0].dHeap) / kMiB, dHeld / kMiB, dHeld / dChars, kGeanyMiB,
                dHeld / kMiB / kGeanyMiB);
    for (int nRound = 0; nRound < nRounds; ++nRound)
        std::printf("after close %d: heap in use %.1f MiB (%+.1f over the first), resident %.1f MiB (%+.1f)\n",
                    nRound + 1, aClosed[nRound].dHeap / kMiB, (aClosed[nRound].dHeap - aClosed[0].dHeap) / kMiB,
                    aClosed[nRound].dResident / kMiB, (aClosed[nRound].dResident - aClosed[0].dResident) / kMiB);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The heap as the program's own main sets it: without it the C library maps a large file's
    // blocks of its own or keeps them in the heap by its running estimate, and the ten files'
    // resident figure fell into one of two modes some 4 MiB apart from run to run.
    Win::PrepareHeap();
    Win::JoinFreedBlocksAtOnce();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* pszFolder = std::getenv("QM_WORDPRESS_FOLDER");
    if (!pszFolder || !std::filesystem::exists(pszFolder))
    {
        std::fprintf(stderr, "set QM_WORDPRESS_FOLDER to the WordPress folder (/usr/share/wordpress)\n");
        return 2;
    }
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Win::CApp app(argc, argv);
    const int nResult = Run(pszFolder, nRounds);
    DocTest::StopHost();
    return nResult;
}
