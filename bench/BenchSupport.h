#pragma once
// What the benchmarks share: percentiles of measured times, a main that runs
// them with the offscreen toolkit and the layer's application object, and the
// real files they read.

#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace QM::Bench
{

// A file of Debian's wordpress package (QM_WORDPRESS, /usr/share/wordpress or the
// folder tools/common.sh unpacks it to); empty when it is not there.
inline std::filesystem::path WordPressFile(const char* szRelative)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> aFolders;
    if (const char* sz = std::getenv("QM_WORDPRESS"))
        aFolders.emplace_back(sz);
    aFolders.emplace_back("/usr/share/wordpress");
    if (const char* sz = std::getenv("HOME"))
        aFolders.push_back(fs::path(sz) / ".cache/quillmere/wordpress/usr/share/wordpress");
    for (const fs::path& folder : aFolders)
        if (fs::is_regular_file(folder / szRelative))
            return folder / szRelative;
    return {};
}

// A file's text as the editor holds it: UTF-8 decoded, without CRs.
inline std::wstring ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::wstring s = Win::FromUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    std::erase(s, L'\r');
    return s;
}

inline double Percentile(std::vector<double> a, double p)
{
    std::sort(a.begin(), a.end());
    return a[std::min(a.size() - 1, static_cast<size_t>(p * static_cast<double>(a.size())))];
}

// fnAfter runs once the benchmarks are done, while the application still lives.
inline int RunOffscreen(int argc, char** argv, void (*fnAfter)() = nullptr)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (fnAfter)
        fnAfter();
    return 0;
}

} // namespace QM::Bench
