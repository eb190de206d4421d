// "Compare files" on two 200,000-line files that differ in 1 % of their
// lines (changed, removed and added lines spread over the file): the time of
// the line comparison and the most memory it holds at once (counted by this
// program's own operator new, over the texts already in memory), beside the
// whole process's peak resident size. Target: under 1 s and under 200 MB.
//
// The texts are generated, always the same, so runs compare.

#include "Editor/Components/Editor/Compare/LineDiff.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace
{

// Bytes held through operator new now, and the most since the last reset.
std::atomic<std::size_t> g_nHeld{0};
std::atomic<std::size_t> g_nPeak{0};

} // namespace

void* operator new(std::size_t n)
{
    auto* p = static_cast<std::size_t*>(std::malloc(n + sizeof(std::max_align_t)));
    if (p == nullptr)
        throw std::bad_alloc();
    *p = n;
    const std::size_t nHeld = g_nHeld += n;
    std::size_t nPeak = g_nPeak.load();
    while (nHeld > nPeak && !g_nPeak.compare_exchange_weak(nPeak, nHeld))
    {
    }
    return reinterpret_cast<char*>(p) + sizeof(std::max_align_t);
}

// The block came from malloc in operator new above; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    auto* pBlock = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    g_nHeld -= *pBlock;
    std::free(pBlock);
}
#pragma GCC diagnostic pop

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace
{

constexpr int kLines = 200000;

struct SPair
{
    std::vector<std::wstring> a, b;
};

SPair MakeFiles()
{
    SPair files;
    std::uint32_t nSeed = 39;
    auto Next = [&nSeed] { return nSeed = nSeed * 1664525u + 1013904223u; };
    for (int i = 0; i < kLines; ++i)
        files.a.push_back(L"    $value" + std::to_wstring(i % 997) + L" = compute($row[" + std::to_wstring(i) +
                          L"], " + std::to_wstring(Next() % 100000) + L");");
    // One line in a hundred: a third changed, a third removed, a third added.
    for (int i = 0; i < kLines; ++i)
    {
        if (i % 100 != 50)
        {
            files.b.push_back(files.a[i]);
            continue;
        }
        switch ((i / 100) % 3)
        {
        case 0:
            files.b.push_back(L"    // changed " + std::to_wstring(Next()));
            break;
        case 1:
            break;
        default:
            files.b.push_back(files.a[i]);
            files.b.push_back(L"    $added = " + std::to_wstring(Next()) + L";");
        }
    }
    return files;
}

void BM_Compare200kLines(benchmark::State& state)
{
    const SPair files = MakeFiles();
    std::size_t nPeak = 0;
    std::size_t nDiffering = 0;
    for (auto _ : state)
    {
        const std::size_t nBefore = g_nHeld.load();
        g_nPeak = nBefore;
        QM::Editor::SLineDiff diff = QM::Editor::CompareLines(files.a, files.b);
        nDiffering = diff.aDifferentA.size() + diff.aDifferentB.size();
        nPeak = std::max(nPeak, g_nPeak.load() - nBefore);
        benchmark::DoNotOptimize(diff);
    }
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["lines"] = kLines;
    state.counters["differing"] = static_cast<double>(nDiffering);
    state.counters["compare_peak_MB"] = static_cast<double>(nPeak) / (1024.0 * 1024.0);
    state.counters["process_peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Compare200kLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
