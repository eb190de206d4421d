// Find and replace over files on disk: a closed 200,000-line file read, given a replacement for
// every one of its 200,000 matches and written back (the work replace all does for each closed
// file), its read alone, and the walk of a folder tree of 5,000 files with a mask. No targets
// are set for these; the figures show what a closed file costs beside its read.
#include "Quillmere/Components/FindReplComponent/Finder/Files/FileList.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditTextStore.h"
#include "Quillmere/Encoding/Encoding.h"
#include "Win/File.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

// The fixture's folder, removed when the bench ends.
struct SFixture
{
    std::wstring sFolder;
    ~SFixture()
    {
        if (!sFolder.empty())
            Win::RemoveFolder(sFolder, true);
    }
};

std::wstring Folder()
{
    static const SFixture s_fixture{[]
    {
        char szTemplate[] = "/tmp/qm_findfiles_bench_XXXXXX";
        const std::wstring sFolder = Win::FromUtf8(::mkdtemp(szTemplate));
        std::string sFile;
        for (int i = 0; i < 200000; ++i)
            sFile += "    $value" + std::to_string(i) + " = compute($value, " + std::to_string(i % 97) + ");" +
                     (i % 2 ? "\r\n" : "\n");
        Win::WriteFileAtomic(sFolder + L"/big.php", sFile);
        for (int d = 0; d < 50; ++d)
        {
            const std::wstring sSub = sFolder + L"/tree/d" + std::to_wstring(d);
            Win::CreateFolder(sSub, true);
            for (int f = 0; f < 100; ++f)
                Win::WriteFileAtomic(sSub + L"/f" + std::to_wstring(f) + (f % 2 ? L".php" : L".js"), "x");
        }
        return sFolder;
    }()};
    return s_fixture.sFolder;
}

QM::Encoding::CEncoding& Encodings()
{
    static QM::Encoding::CEncoding s_encodings;
    return s_encodings;
}

void BM_ClosedFileReplaceAllAndWriteBack(benchmark::State& state)
{
    const std::wstring sPath = Folder() + L"/big.php";
    std::size_t nReplaced = 0;
    for (auto _ : state)
    {
        QM::Find::CEditTextStore store(Encodings().GetEncoding(0), &Encodings());
        store.Load(sPath);
        std::vector<QM::Find::SReplacement> aReplacements;
        const std::wstring& sText = store.Text();
        for (std::size_t n = sText.find(L"compute"); n != std::wstring::npos; n = sText.find(L"compute", n + 7))
            aReplacements.push_back({static_cast<int>(n), static_cast<int>(n + 7), L"calculate"});
        store.ReplaceRanges(aReplacements);
        // Back to what it was, so every round reads the same file.
        aReplacements.clear();
        for (std::size_t n = sText.find(L"calculate"); n != std::wstring::npos; n = sText.find(L"calculate", n + 9))
            aReplacements.push_back({static_cast<int>(n), static_cast<int>(n + 9), L"compute"});
        store.ReplaceRanges(aReplacements);
        store.Save(sPath);
        nReplaced = aReplacements.size();
    }
    state.counters["matches"] = static_cast<double>(nReplaced);
}
BENCHMARK(BM_ClosedFileReplaceAllAndWriteBack)->Unit(benchmark::kMillisecond);

// The read alone: detection, decoding through the reader and the check that the text gives
// the file's bytes back.
void BM_ClosedFileRead(benchmark::State& state)
{
    const std::wstring sPath = Folder() + L"/big.php";
    for (auto _ : state)
    {
        QM::Find::CEditTextStore store(Encodings().GetEncoding(0), &Encodings());
        benchmark::DoNotOptimize(store.Load(sPath));
    }
}
BENCHMARK(BM_ClosedFileRead)->Unit(benchmark::kMillisecond);

// The bytes alone, for comparison.
void BM_FileBytesOnly(benchmark::State& state)
{
    const std::wstring sPath = Folder() + L"/big.php";
    for (auto _ : state)
        benchmark::DoNotOptimize(Win::ReadWholeFile(sPath));
}
BENCHMARK(BM_FileBytesOnly)->Unit(benchmark::kMillisecond);

void BM_FolderWalkWithMask(benchmark::State& state)
{
    const std::wstring sTree = Folder() + L"/tree";
    int nFiles = 0;
    for (auto _ : state)
    {
        QM::Find::CMainFileList list;
        list.Init(nullptr, 3, sTree, L"*.php", true);
        nFiles = 0;
        while (!list.GetNextFile().empty())
            ++nFiles;
    }
    state.counters["files"] = nFiles;
}
BENCHMARK(BM_FolderWalkWithMask)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
