// The Tortel project cache as the project file keeps it: 50,000 names in 5,000 groups (2,500
// models' behaviours, 2,500 controllers' helpers, ten names each), written through the cache
// manager from the two stores into a "torteldata" element (the markup the project manager would
// put into the project file, here a file of its own) and read back through the manager as a
// project parse's start reads it. bench/project_cache.sh times each as a whole process beside
// xmllint over the same element.
//
//   bench_tortel_cache write FILE    the stores written into FILE
//   bench_tortel_cache read FILE     FILE read back into the stores

#include "Lib/testing/FakeProjectory.h"
#include "Plugins/Tortel/Components/Cache/TortelCSManager.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

constexpr int kGroups = 2500;
constexpr int kNames = 10;

// A project whose file is the one element.
class CElementProject final : public QM::Testing::CFakeProjectory
{
public:
    explicit CElementProject(std::wstring sFile) : m_sFile(std::move(sFile)) {}
    void WriteProjectNode(const std::wstring& sMarkup, const std::wstring&) override
    {
        Win::WriteWholeFile(m_sFile, Win::ToUtf8(sMarkup));
    }
    std::wstring ReadProjectNode(const std::wstring&) override { return Win::FromUtf8(Win::ReadWholeFile(m_sFile)); }

private:
    std::wstring m_sFile;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "read") != 0))
    {
        std::fprintf(stderr, "usage: bench_tortel_cache write|read FILE\n");
        return 2;
    }
    const bool bWrite = std::strcmp(argv[1], "write") == 0;
    CElementProject project(Win::FromUtf8(argv[2]));
    auto pBehaviours = std::make_shared<CTortelNameStore>();
    auto pHelpers = std::make_shared<CTortelHelperStore>();
    CTortelCSManager cache;
    cache.Bind(pBehaviours, pHelpers);
    auto start = std::chrono::steady_clock::now();
    if (bWrite)
    {
        // As the parsers of the files merge what they found, one class at a time.
        for (int nGroup = 0; nGroup < kGroups; ++nGroup)
        {
            TTortelNames aBehaviours;
            TTortelNames aHelpers;
            for (int i = 0; i < kNames; ++i)
            {
                aBehaviours.push_back(L"Behaviour" + std::to_wstring(i) + L"Of" + std::to_wstring(nGroup));
                aHelpers.push_back(L"Helper" + std::to_wstring(i) + L"&Co" + std::to_wstring(nGroup));
            }
            pBehaviours->Merge({{L"Model" + std::to_wstring(nGroup), aBehaviours}});
            pHelpers->Merge({{L"Posts" + std::to_wstring(nGroup) + L"Controller", aHelpers}});
        }
        // The write alone: what the project's close spends on the cache.
        start = std::chrono::steady_clock::now();
        project.WriteProjectNode(cache.FormatElement(), L"torteldata");
    }
    else
    {
        cache.OnProjectOpened(&project);
        cache.Load();
    }
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t nNames = 0;
    for (const auto& [sGroup, aNames] : pBehaviours->CopyAll())
        nNames += aNames.size();
    for (const auto& [sGroup, aNames] : pHelpers->CopyAll())
        nNames += aNames.size();
    std::printf("%s: %zu names in %.4f s\n", argv[1], nNames, dSeconds);
    std::fflush(stdout);
    std::_Exit(nNames != static_cast<std::size_t>(2 * kGroups * kNames) ? 1 : 0);
}
