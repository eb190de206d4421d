// The Drupal menu-path index as the project file keeps it: 50,000 menu paths in 2,000 module
// files, written through the store and the loader into a "dplmenupath" element (the markup the
// project manager would put into the project file, here a file of its own) and read back through
// the loader as a project opening reads it. bench/menupath_cache.sh times each as a whole process
// beside xmllint's stream reader over the same element.
//
//   bench_menupath_cache write FILE    the index written into FILE
//   bench_menupath_cache read FILE     FILE read back into the index

#include "Lib/testing/FakeProjectory.h"
#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"
#include "Plugins/Drupal/Components/DrupalMenuPathCSLoader.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Heap.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int kFiles = 2000;
constexpr int kPathsPerFile = 25;

std::wstring FileName(int nFile)
{
    return L"/home/dev/sites/example/sites/all/modules/mod" + std::to_wstring(nFile) + L"/mod" + std::to_wstring(nFile) +
           L".module";
}

// A project whose file is the one element, and whose tree holds the module files.
class CElementProject final : public QM::Testing::CFakeProjectory
{
public:
    explicit CElementProject(std::wstring sFile) : m_sFile(std::move(sFile))
    {
        for (int i = 0; i < kFiles; ++i)
            m_aFiles.push_back(FileName(i));
    }
    void GetFiles(std::vector<std::wstring>& aFiles) override { aFiles.insert(aFiles.end(), m_aFiles.begin(), m_aFiles.end()); }
    void WriteProjectNode(const std::wstring& sMarkup, const std::wstring&) override
    {
        Win::WriteWholeFile(m_sFile, Win::ToUtf8(sMarkup));
    }
    std::wstring ReadProjectNode(const std::wstring& sName) override { return Win::FromUtf8(ReadUtf8ProjectNode(sName)); }
    std::string ReadUtf8ProjectNode(const std::wstring&) override { return Win::ReadWholeFile(m_sFile); }

private:
    std::wstring m_sFile;
    std::vector<std::wstring> m_aFiles;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "read") != 0))
    {
        std::fprintf(stderr, "usage: bench_menupath_cache write|read FILE\n");
        return 2;
    }
    // The heap as the program's start sets it up.
    Win::PrepareHeap();
    const bool bWrite = std::strcmp(argv[1], "write") == 0;
    CElementProject project(Win::FromUtf8(argv[2]));
    Drupal::CDrupalMenuDataKeeper store;
    Drupal::CDrupalMenuPathCSLoader loader(store);
    auto start = std::chrono::steady_clock::now();
    if (bWrite)
    {
        // As the parsers of the files merge what they found, one file at a time.
        for (int nFile = 0; nFile < kFiles; ++nFile)
        {
            Drupal::MenuPathMap found;
            for (int i = 0; i < kPathsPerFile; ++i)
            {
                const std::wstring sItem = std::to_wstring(nFile) + L"/" + std::to_wstring(i);
                found.emplace(L"admin/config/mod" + sItem + L"/settings",
                              Drupal::SMenuPathRecord{FileName(nFile), L"mod" + std::to_wstring(nFile) + L"_page_" + std::to_wstring(i),
                                                      10, 3 + 4 * i, 40, 3 + 4 * i});
            }
            store.Merge(found);
        }
        // The write alone: what the project's close spends on the index.
        start = std::chrono::steady_clock::now();
        loader.OnProjectDataCleared(&project);
    }
    else
    {
        loader.OnProjectOpened(&project);
        loader.OnProjectDataLoaded();
    }
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Counted under the store's lock: a copy of every entry would be no part of the read.
    std::size_t nEntries = 0;
    if (bWrite)
        nEntries = Win::GetFileSize(Win::FromUtf8(argv[2]));
    else
        nEntries = store.Size();
    std::printf("%s: %zu %s in %.4f s\n", argv[1], nEntries, bWrite ? "bytes" : "entries", dSeconds);
    std::fflush(stdout);
    // The program keeps the index while the project is open: freeing it is no part of a read or
    // a write, and the process ends without.
    std::_Exit(!bWrite && nEntries != static_cast<std::size_t>(kFiles * kPathsPerFile) ? 1 : 0);
}
