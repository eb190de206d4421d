// Typing into a real edit view: one character inserted in the middle of a
// 100,000-line PHP file and the view painted again, offscreen, with word
// wrap off (argument 0) and on (1). Reported: the 50th and 99th percentile of
// key-to-painted times, the 99th percentile of a bare QPainter drawing the
// same visible lines as plain text, and their ratio, which holds on a busy
// machine. A second benchmark reports what a 10 MB file costs in document
// and view memory, per character. Run it from an optimised build:
//   cmake --build build --target bench_editview && build/bin/bench_editview

#include "Editor/Components/View/tests/ViewTestWnd.h"
#include "Editor/Components/tests/EditorTestFakes.h"

#include "Interface/Editor/ISettings.h"
#include "Win/Gui/App.h"

#include <QImage>
#include <QPainter>

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace QM::Editor;
using namespace QM::Editor::Test;

namespace
{

std::wstring PhpText(int nLines)
{
    std::wstring s = L"<?php\n";
    for (int i = 1; i < nLines; ++i)
    {
        switch (i % 4)
        {
        case 0:
            s += L"function compute" + std::to_wstring(i) + L"($value, array $options = []) {\n";
            break;
        case 1:
            s += L"    $result = $value * " + std::to_wstring(i) + L" + count($options); // running total\n";
            break;
        case 2:
            s += L"    echo \"Value of item " + std::to_wstring(i) + L": $result\\n\";\n";
            break;
        default:
            s += L"}\n";
        }
    }
    return s;
}

using QM::Bench::Percentile;

void BM_TypeAndPaint(benchmark::State& state)
{
    const bool bWrap = state.range(0) != 0;
    SEditView view(PhpText(100000), Win::RECT{0, 0, 900, 700}, bWrap);
    IVisible* pVisible = view.Visible();
    const int nLine = view.Buffer()->GetLinesCount() / 2;
    pVisible->ScrollTo(view.ViewAt(0, nLine), 1);
    const CTextIterator docLine = view.ViewAt(0, nLine + 10).GetDocPos();

    QImage image(900, 700, QImage::Format_RGB32);
    std::vector<double> aTyping;
    std::vector<double> aBare;
    using TClock = std::chrono::steady_clock;
    int nTyped = 0;
    for (auto _ : state)
    {
        const auto t0 = TClock::now();
        view.Insert(8, docLine.GetPos().y, L"x");
        {
            Win::CImageDC dc(image);
            view.wnd.sigPaint(&dc);
        }
        const auto t1 = TClock::now();
        aTyping.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());

        // The yardstick: the same visible lines as plain text.
        const int nFirst = pVisible->GetFirstVisibleLine().GetPos();
        const int nLast = pVisible->GetLastVisibleLine().GetPos();
        const auto t2 = TClock::now();
        {
            QPainter painter(&image);
            painter.fillRect(image.rect(), Qt::white);
            for (int i = nFirst; i <= nLast; ++i)
            {
                const CViewLine& line = *(view.Buffer()->LineBegin() + i);
                QString sLine;
                for (const SViewCharData& cell : line.Cells())
                    sLine += QChar(static_cast<char16_t>(cell.ch));
                painter.drawText(40, (i - nFirst + 1) * 15, sLine);
            }
        }
        const auto t3 = TClock::now();
        aBare.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        // Keep the line from growing without end.
        if (++nTyped % 50 == 0)
            view.Delete(8, docLine.GetPos().y, 58, docLine.GetPos().y);
    }
    const double dP99 = Percentile(aTyping, 0.99);
    const double dBareP99 = Percentile(aBare, 0.99);
    state.counters["p50_ms"] = Percentile(aTyping, 0.5);
    state.counters["p99_ms"] = dP99;
    state.counters["bare_qpainter_p99_ms"] = dBareP99;
    state.counters["ratio_p99"] = dBareP99 > 0 ? dP99 / dBareP99 : 0;
}
BENCHMARK(BM_TypeAndPaint)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);

// Bytes held by malloc: small blocks in the heap and the large ones (the line
// vectors) that it maps on their own.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_MemoryOf10MB(benchmark::State& state)
{
    const bool bWrap = state.range(0) != 0;
    std::wstring sText;
    while (sText.size() < 10u * 1000 * 1000)
        sText += PhpText(1000);
    const double dChars = static_cast<double>(sText.size());
    for (auto _ : state)
    {
        malloc_trim(0);
        const size_t nBefore = HeapInUse();
        {
            SEditView view(sText, Win::RECT{0, 0, 900, 700}, bWrap);
            const size_t nAfter = HeapInUse();
            state.counters["bytes_per_char"] =
                (static_cast<double>(nAfter) - static_cast<double>(nBefore)) / dChars;
            state.counters["view_lines"] = view.Buffer()->GetLinesCount();
        }
    }
}
BENCHMARK(BM_MemoryOf10MB)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv, StopHost);
}
