// Typing into a real edit view: one character inserted in the middle of a
// 100,000-line PHP file and the view painted again, offscreen, with word
// wrap off (argument 0) and on (1). Reported: the 50th and 99th percentile of
// key-to-painted times, the 99th percentile of a bare QPainter drawing the
// same visible lines as plain text, and their ratio, which holds on a busy
// machine. A second benchmark reports what a 10 MB file costs in document
// and view memory, per character. A third types into two views of the same
// file in turn, one of them with the debugger's breakpoint margin and 1,000
// breakpoints in the file, and reports the ratio of their key-to-painted
// times: the margin's cost per keystroke. Run it from an optimised build:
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

// One character typed into the line and the view painted again: the milliseconds it took. Every
// 50th keystroke takes the typed characters out again, so the line does not grow without end.
double TypeOneAndPaint(SEditView& view, QImage& image, int nLine, int& nTyped)
{
    using TClock = std::chrono::steady_clock;
    const auto t0 = TClock::now();
    view.Insert(8, nLine, L"x");
    {
        Win::CImageDC dc(image);
        view.wnd.sigPaint(&dc);
    }
    const auto t1 = TClock::now();
    if (++nTyped % 50 == 0)
        view.Delete(8, nLine, 58, nLine);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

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
        aTyping.push_back(TypeOneAndPaint(view, image, docLine.GetPos().y, nTyped));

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
    }
    const double dP99 = Percentile(aTyping, 0.99);
    const double dBareP99 = Percentile(aBare, 0.99);
    state.counters["p50_ms"] = Percentile(aTyping, 0.5);
    state.counters["p99_ms"] = dP99;
    state.counters["bare_qpainter_p99_ms"] = dBareP99;
    state.counters["ratio_p99"] = dBareP99 > 0 ? dP99 / dBareP99 : 0;
}
BENCHMARK(BM_TypeAndPaint)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);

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

// Two views of the 100,000-line file typed into in turn (which goes first changes every
// keystroke), so that the machine's load weighs on both alike: one plain, one with the
// breakpoint margin, 1,000 breakpoints in its file (twenty of them on the lines shown) and the
// current-line arrow. Reported: both medians and 99th percentiles and their ratios.
void BM_TypingWithBreakpoints(benchmark::State& state)
{
    const bool bWrap = state.range(0) != 0;
    // Declared before the views: a view's screen releases the margin, which leaves the set.
    QM::Stepper::CBreakpointSet breakpoints;
    Win::CImageList images;
    MakeMarginImages(images);
    // Its document never saved: the breakpoints are kept under an empty path.
    CBareStandartView marginView;
    SEditView plain(PhpText(100000), Win::RECT{0, 0, 900, 700}, bWrap);
    SEditView marked(PhpText(100000), Win::RECT{0, 0, 900, 700}, bWrap);
    marginView.m_pView = marked.pView;
    auto* pMargin = new QM::Stepper::CBPViewReal(&marginView, &breakpoints, &images);
    marked.pView->GetViewScreen()->AddItem(pMargin, -1);
    const int nLine = plain.Buffer()->GetLinesCount() / 2;
    for (int i = 0, nSet = 0; nSet < 1000; ++i)
    {
        const int nAt = i < 20 ? nLine + 2 * i : (i * 97) % (2 * nLine);
        if (!breakpoints.Contains(L"", nAt))
        {
            breakpoints.Toggle(L"", nAt);
            ++nSet;
        }
    }
    pMargin->SetCurrentLine(nLine + 5);
    int aLines[2] = {0, 0};
    SEditView* aViews[2] = {&plain, &marked};
    for (int n = 0; n < 2; ++n)
    {
        aViews[n]->Visible()->ScrollTo(aViews[n]->ViewAt(0, nLine), 1);
        aLines[n] = aViews[n]->ViewAt(0, nLine + 10).GetDocPos().GetPos().y;
    }

    QImage image(900, 700, QImage::Format_RGB32);
    std::vector<double> aTimes[2];
    int aTyped[2] = {0, 0};
    int nRound = 0;
    for (auto _ : state)
    {
        const int nFirst = nRound++ % 2;
        for (int k = 0; k < 2; ++k)
        {
            const int n = (nFirst + k) % 2;
            aTimes[n].push_back(TypeOneAndPaint(*aViews[n], image, aLines[n], aTyped[n]));
        }
    }
    const double dPlain50 = Percentile(aTimes[0], 0.5), dMarked50 = Percentile(aTimes[1], 0.5);
    const double dPlain99 = Percentile(aTimes[0], 0.99), dMarked99 = Percentile(aTimes[1], 0.99);
    state.counters["plain_p50_ms"] = dPlain50;
    state.counters["breakpoints_p50_ms"] = dMarked50;
    state.counters["ratio_p50"] = dPlain50 > 0 ? dMarked50 / dPlain50 : 0;
    state.counters["ratio_p99"] = dPlain99 > 0 ? dMarked99 / dPlain99 : 0;
    state.counters["breakpoints"] = static_cast<double>(breakpoints.GetBreakpoints().size());
}
BENCHMARK(BM_TypingWithBreakpoints)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);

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
