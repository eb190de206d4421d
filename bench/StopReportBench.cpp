// A stop report with one frame of 100,000 variables, 10,000 of them references to arrays
// written before them (about 10 MB, as the engine writes it): read into the frame's tree with
// every reference filled in. Target: at most 0.5 s a report.

#include "Stepper/Components/VarsParser/VariablesSaxParser.h"
#include "Stepper/Components/VarsParser/tests/ReportBuilder.h"

#include "Win/CodePage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

std::wstring LargeReport()
{
    using StepperTest::SVar;
    std::vector<SVar> aVars;
    int nArrays = 0;
    for (int i = 0; aVars.size() < 100000; ++i)
    {
        if (i % 10 == 9 && nArrays > 0)
            aVars.push_back(SVar{"ref" + std::to_string(i), "SERIATED", "", std::to_string(1 + i % nArrays)});
        else if (i % 10 == 0)
        {
            ++nArrays;
            aVars.push_back(SVar{"arr" + std::to_string(i), "ARRAY", "1", std::to_string(nArrays),
                                 {SVar{"[0]", "STRING", "element of array " + std::to_string(nArrays)}}});
        }
        else
            aVars.push_back(SVar{"value_" + std::to_string(i), "STRING",
                                 "a value of some length, as a page's variables have: " + std::to_string(i)});
    }
    return Win::FromUtf8(StepperTest::ReportText("/var/www/site/index.php", 12,
                                                 {{"MAIN", "/var/www/site/index.php", 12, true, aVars}}));
}

void BM_LargeStopReport(benchmark::State& state)
{
    const std::wstring sText = LargeReport();
    QM::Stepper::CVariablesSaxParser parser;
    for (auto _ : state)
    {
        QM::Stepper::SStopReport report;
        parser.ParseStopReport(sText, report);
        benchmark::DoNotOptimize(report.m_aFrames.data());
    }
    state.counters["MB"] = double(Win::ToUtf8(sText).size()) / 1e6;
}
BENCHMARK(BM_LargeStopReport)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
