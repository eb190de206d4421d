// Typing into a real edit view: one character inserted in the middle of a
// 100,000-line PHP file and the view painted again, offscreen, with word
// wrap off (argument 0) and on (1). Reported: the 50th and 99th percentile of
// key-to-painted times, the 99th percentile of a bare QPainter drawing the
// same visible lines as plain text, and their ratio, which holds on a busy
// machine. A second benchmark reports what a 10 MB file costs in document
// and view memory, per character. The typing benchmark runs again with the
// debugger's breakpoint margin on the view and 1,000 breakpoints in the typed
// file (second argument 1): its ratio to the run without them is the margin's
// cost per keystroke. Run it from an optimised build:
//   cmake --build build --target bench_editview && build/bin/bench_editview

#include "Editor/Components/View/tests/ViewTestWnd.h"
#include "Editor/Components/tests/EditorTestFakes.h"

#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IViewScreen.h"
#include "Stepper/Components/BPView/BPView.h"
#include "Stepper/Components/BPView/BreakpointSet.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Image.h"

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

// The debugger's pictures: the ball (4) and the two arrows (6, 7) as coloured squares.
void MakeMarginImages(Win::CImageList& images)
{
    QImage strip(13 * 16, 16, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    QPainter painter(&strip);
    for (int n : {4, 6, 7})
        painter.fillRect(n * 16 + 3, 3, 10, 10, QColor(200, 40 * n, 0));
    painter.end();
    Win::CBitmap bitmap;
    bitmap.CreateFromImage(strip);
    images.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 1);
    images.Add(&bitmap, Win::RGB(192, 192, 192));
}

void BM_TypeAndPaint(benchmark::State& state)
{
    const bool bWrap = state.range(0) != 0;
    const bool bBreakpoints = state.range(1) != 0;
    // Declared before the view: the view's screen releases the margin, which leaves the set.
    QM::Stepper::CBreakpointSet breakpoints;
    Win::CImageList images;
    // Its document never saved: the breakpoints are kept under an empty path.
    CBareStandartView marginView;
    SEditView view(PhpText(100000), Win::RECT{0, 0, 900, 700}, bWrap);
    IVisible* pVisible = view.Visible();
    const int nLine = view.Buffer()->GetLinesCount() / 2;
    if (bBreakpoints)
    {
        MakeMarginImages(images);
        marginView.m_pView = view.pView;
        view.pView->GetViewScreen()->AddItem(new QM::Stepper::CBPViewReal(&marginView, &breakpoints, &images), -1);
        // Spread over the file, with some on the lines shown and a current line among them.
        for (int i = 0, nSet = 0; nSet < 1000; ++i)
        {
            const int nAt = i < 20 ? nLine + 2 * i : (i * 97) % (2 * nLine);
            if (!breakpoints.Contains(L"", nAt))
            {
                breakpoints.Toggle(L"", nAt);
                ++nSet;
            }
        }
    }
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
    state.counters["breakpoints"] = static_cast<double>(breakpoints.GetBreakpoints().size());
}
BENCHMARK(BM_TypeAndPaint)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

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
