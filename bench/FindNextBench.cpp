// Find next in a 20 MB document whose only match lies near its end: the first search of a pass
// (the pattern prepared, then searched from the start of the text). Targets: at most 30 ms for
// plain text, 40 ms without match case and 100 ms for a regular expression.
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

const std::wstring& Document()
{
    static const std::wstring s = []
    {
        std::wstring text;
        text.reserve(20'100'000);
        for (int i = 0; text.size() < 20'000'000; ++i)
            text += L"    $value" + std::to_wstring(i) + L" = compute($value, 'Caf\u00e9 " +
                    std::to_wstring(i % 97) + L"');\n";
        text += L"    return finalNeedle($value);\n";
        for (int i = 0; i < 100; ++i)
            text += L"    // after " + std::to_wstring(i) + L"\n";
        return text;
    }();
    return s;
}

void Search(benchmark::State& state, const std::wstring& sPattern, int nFlags, int nFrom)
{
    const std::wstring& text = Document();
    for (auto _ : state)
    {
        QM::Find::CMatcher matcher(sPattern, nFlags);
        const QM::Find::CSearchResults results = matcher.Find(text, nFrom);
        if (results.IsEmpty())
            state.SkipWithError("the match was not found");
        benchmark::DoNotOptimize(results);
    }
}

void FindNext(benchmark::State& state, const std::wstring& sPattern, int nFlags)
{
    Search(state, sPattern, nFlags, 0);
}

void PlainText(benchmark::State& state)
{
    FindNext(state, L"finalNeedle", QM::Find::kMatchCase);
}
void WithoutMatchCase(benchmark::State& state)
{
    FindNext(state, L"FINALNEEDLE", 0);
}
void Expression(benchmark::State& state)
{
    FindNext(state, L"final\\w+\\(\\$", QM::Find::kRegularExpressions);
}

// No target: find previous with an expression from the end of the same document, for the match
// near its end and for an expression that every line matches.
void ExpressionUp(benchmark::State& state)
{
    Search(state, L"final\\w+\\(\\$", QM::Find::kRegularExpressions | QM::Find::kSearchUp,
           static_cast<int>(Document().size()));
}
void ExpressionUpManyMatches(benchmark::State& state)
{
    Search(state, L"\\$value\\d+", QM::Find::kRegularExpressions | QM::Find::kSearchUp,
           static_cast<int>(Document().size()));
}

} // namespace

BENCHMARK(PlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(WithoutMatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Expression)->Unit(benchmark::kMillisecond);
BENCHMARK(ExpressionUp)->Unit(benchmark::kMillisecond);
BENCHMARK(ExpressionUpManyMatches)->Unit(benchmark::kMillisecond);
