// The document buffer on a 10 MB PHP text: loading it, one-character and
// thousand-line edits with every change signal listened to, extracting the
// whole text, and the memory a character costs.
//
// The text is generated, always the same, so runs compare.

#include "Editor/DocBufferNew.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>

using namespace QM::Editor;
using QM::Base::CTextPoint;

namespace
{

constexpr size_t kTextSize = 10u * 1024u * 1024u;

// A small fixed-seed generator: the same text on every machine.
class CRandom
{
public:
    std::uint32_t Next()
    {
        m_nState = m_nState * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(m_nState >> 33);
    }
    size_t Below(size_t n) { return Next() % n; }

private:
    std::uint64_t m_nState = 0x5eed;
};

// PHP-like source: classes of methods with comments, assignments, calls,
// strings, arrays and control flow, indented with spaces.
std::wstring MakePhpText(size_t nSize)
{
    static const wchar_t* const kNames[] = {L"item",  L"value", L"result", L"node",   L"config",
                                            L"query", L"row",   L"user",   L"buffer", L"index"};
    static const wchar_t* const kCalls[] = {L"array_map", L"str_replace", L"count",      L"in_array",
                                            L"sprintf",   L"json_encode", L"preg_match", L"trim"};
    CRandom random;
    const auto name = [&]
    { return std::wstring(kNames[random.Below(10)]) + std::to_wstring(random.Below(100)); };
    std::wstring text = L"<?php\n\ndeclare(strict_types=1);\n\nnamespace App\\Generated;\n\n";
    text.reserve(nSize + 4096);
    for (int nClass = 0; text.size() < nSize; ++nClass)
    {
        text += L"/**\n * Generated class " + std::to_wstring(nClass) + L".\n */\nclass Service" +
                std::to_wstring(nClass) + L" extends BaseService\n{\n";
        text += L"    private array $" + name() + L" = [];\n\n";
        const size_t nMethods = 3 + random.Below(6);
        for (size_t m = 0; m < nMethods; ++m)
        {
            text += L"    // Handles step " + std::to_wstring(m) + L" of the request.\n";
            text += L"    public function handle" + std::to_wstring(m) + L"($" + name() + L", array $" +
                    name() + L" = []): ?string\n    {\n";
            const size_t nStatements = 4 + random.Below(12);
            for (size_t s = 0; s < nStatements; ++s)
            {
                switch (random.Below(5))
                {
                case 0:
                    text += L"        $" + name() + L" = " + kCalls[random.Below(8)] + L"($" + name() +
                            L", '" + name() + L"');\n";
                    break;
                case 1:
                    text += L"        if ($" + name() + L" !== null && $" + name() + L" > " +
                            std::to_wstring(random.Below(1000)) + L") {\n            return \"" + name() +
                            L": {$" + name() + L"}\";\n        }\n";
                    break;
                case 2:
                    text += L"        foreach ($this->" + name() + L" as $key => $" + name() +
                            L") {\n            $this->" + name() + L"[$key] = $" + name() +
                            L" * 2;\n        }\n";
                    break;
                case 3:
                    text += L"        $" + name() + L" = ['" + name() + L"' => " +
                            std::to_wstring(random.Below(50)) + L", '" + name() + L"' => true];\n";
                    break;
                default:
                    text += L"        # " + name() + L" keeps the state of " + name() + L" across calls\n";
                    break;
                }
            }
            text += L"        return null;\n    }\n\n";
        }
        text += L"}\n\n";
    }
    return text;
}

const std::wstring& PhpText()
{
    static const std::wstring text = MakePhpText(kTextSize);
    return text;
}

// Every change signal gets a listener that does nothing, so each edit pays
// for all eight notifications.
void ListenToEverything(CDocBufferNew& buffer)
{
    buffer.sigBeforeTextChange.connect([] {});
    buffer.sigTextDeleted.connect([](const CTextIterator&, int) {});
    buffer.sigAfterTextChange.connect([](IDocBuffer::IChangeContext*) {});
    buffer.sigBeforeTextDelete.connect([](const CTextIterator&, const CTextIterator&) {});
    buffer.sigAfterTextDelete.connect([](const CTextIterator&, int) {});
    buffer.sigBeforeTextInsert.connect([](const CTextIterator&, int) {});
    buffer.sigAfterTextInsert.connect([](const CTextIterator&, const CTextIterator&) {});
    buffer.sigTextReset.connect([] {});
}

void BM_LoadText(benchmark::State& state)
{
    const std::wstring& text = PhpText();
    double dBytesPerChar = 0;
    for (auto _ : state)
    {
        const size_t nBefore = mallinfo2().uordblks;
        auto pBuffer = std::make_unique<CDocBufferNew>(text);
        dBytesPerChar = double(mallinfo2().uordblks - nBefore) / double(text.size());
        benchmark::DoNotOptimize(pBuffer->GetLinesCount());
        state.PauseTiming();
        pBuffer.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * sizeof(wchar_t)));
    state.counters["chars"] = double(text.size());
    state.counters["bytes_per_char"] = dBytesPerChar;
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);

// One character typed in the middle of the text. Each iteration types on the
// next line of the middle half, so no single line keeps growing.
void BM_InsertCharInTheMiddle(benchmark::State& state)
{
    CDocBufferNew buffer(PhpText());
    ListenToEverything(buffer);
    const int nLines = buffer.GetLinesCount();
    const int nFirst = nLines / 4;
    const int nSpan = nLines / 2;
    int nStep = 0;
    for (auto _ : state)
    {
        const int nLine = nFirst + nStep++ % nSpan;
        CTextIterator pos(buffer.Begin());
        pos.SetPos(static_cast<int>(buffer.m_Text[nLine]->m_Chars.size() / 2), nLine);
        benchmark::DoNotOptimize(buffer.InsertText(pos, L"x"));
    }
    state.counters["lines"] = nLines;
}
BENCHMARK(BM_InsertCharInTheMiddle)->Unit(benchmark::kMicrosecond);

// A thousand lines deleted from the middle; they are put back untimed.
void BM_Delete1000Lines(benchmark::State& state)
{
    CDocBufferNew buffer(PhpText());
    ListenToEverything(buffer);
    const int nStart = buffer.GetLinesCount() / 2;
    CTextIterator from(buffer.Begin()), to(buffer.Begin());
    from.SetPos(0, nStart);
    to.SetPos(0, nStart + 1000);
    const std::wstring sDeleted = buffer.GetText(from, to, L"\n");
    for (auto _ : state)
    {
        from.SetPos(0, nStart);
        to.SetPos(0, nStart + 1000);
        buffer.DeleteText(from, to);
        state.PauseTiming();
        buffer.InsertText(from, sDeleted);
        state.ResumeTiming();
    }
    state.counters["chars"] = double(sDeleted.size());
}
BENCHMARK(BM_Delete1000Lines)->Unit(benchmark::kMicrosecond);

void BM_GetWholeText(benchmark::State& state)
{
    CDocBufferNew buffer(PhpText());
    size_t nSize = 0;
    for (auto _ : state)
    {
        std::wstring text = buffer.GetText(L"\n");
        nSize = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(nSize * sizeof(wchar_t)));
}
BENCHMARK(BM_GetWholeText)->Unit(benchmark::kMillisecond);

// The floor for extracting the text: a plain copy of it, made while a loaded
// buffer holds the heap as in BM_GetWholeText. On machines where touching new
// pages is dear, most of both times is the page faults of the new 40 MB string.
void BM_Baseline_CopyPlainText(benchmark::State& state)
{
    const std::wstring& text = PhpText();
    CDocBufferNew buffer(text);
    benchmark::DoNotOptimize(buffer.GetLinesCount());
    for (auto _ : state)
    {
        std::wstring copy(text);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * sizeof(wchar_t)));
}
BENCHMARK(BM_Baseline_CopyPlainText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
