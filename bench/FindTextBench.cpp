// The line and column of search results: 10,000 positions spread over a 200,000-line text,
// through the text source the results output asks (target: at most 10 ms for all of them),
// beside a walk of the line list from the start for every position, as a source without a
// line index would do it.
#include "Quillmere/Components/FindReplComponent/Finder/FindText/AppFindText.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{

std::wstring LongText()
{
    std::wstring s;
    for (int i = 0; i < 200000; ++i)
        s += L"    $value" + std::to_wstring(i) + L" = compute($value, " + std::to_wstring(i % 97) + L");\n";
    return s;
}

std::vector<int> Positions(int nLength)
{
    std::mt19937 random(10000);
    std::vector<int> a(10000);
    for (int& n : a)
        n = static_cast<int>(random() % static_cast<unsigned>(nLength + 1));
    return a;
}

void BM_LineColOfTenThousandResults(benchmark::State& state)
{
    QM::Find::CAppFindTextInThread source(nullptr);
    source.SetText(LongText());
    const std::vector<int> aPositions = Positions(source.GetEnd());
    for (auto _ : state)
    {
        long nSum = 0;
        for (int nPos : aPositions)
        {
            const auto [nColumn, nLine] = source.GetLineCol(nPos);
            nSum += nColumn + nLine;
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.counters["positions"] = static_cast<double>(aPositions.size());
}
BENCHMARK(BM_LineColOfTenThousandResults)->Unit(benchmark::kMillisecond);

// The walk over the lines from the start, per position.
void BM_LineColByWalkingTheLines(benchmark::State& state)
{
    const std::wstring sText = LongText();
    std::vector<std::wstring> aLines;
    for (size_t nStart = 0;;)
    {
        const size_t n = sText.find(L'\n', nStart);
        aLines.push_back(sText.substr(nStart, n == std::wstring::npos ? std::wstring::npos : n - nStart));
        if (n == std::wstring::npos)
            break;
        nStart = n + 1;
    }
    const std::vector<int> aPositions = Positions(static_cast<int>(sText.size()));
    for (auto _ : state)
    {
        long nSum = 0;
        for (int nPos : aPositions)
        {
            int nRunning = -1, nBefore = -1, nLine = 0;
            for (const std::wstring& sLine : aLines)
            {
                nBefore = nRunning;
                nRunning += static_cast<int>(sLine.size()) + 1;
                ++nLine;
                if (nRunning >= nPos)
                    break;
            }
            nSum += nPos - nBefore + nLine;
        }
        benchmark::DoNotOptimize(nSum);
    }
}
BENCHMARK(BM_LineColByWalkingTheLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
