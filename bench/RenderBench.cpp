// Painting a full screen of an edit view into an image: 60 lines of 120
// characters of PHP, coloured token by token as the highlighter colours it,
// with every decoration active (selection, active line, find markers, a
// bracket pair with its guide, read-only text, a Ctrl+click range, CSS marks,
// link labels, error underlines, compared lines, code areas, indentation
// guides). The argument "marks" adds the whitespace and line-break marks,
// which are off by default. Run it from an optimised build:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_BENCH=ON
//   cmake --build build-rel --target bench_render && build-rel/bin/bench_render

#include "Editor/Render/CNVDrawer.h"
#include "Editor/Render/tests/RenderFakes.h"
#include "Win/Gui/App.h"
#include "Win/Gui/DC.h"

#include <QImage>

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

using namespace QM::Editor;
using namespace QM::Editor::RenderTest;

namespace
{

constexpr int kLines = 60;
constexpr int kColumns = 120;

const wchar_t* const kSource[] = {
    L"<?php",
    L"namespace App\\Http\\Controllers;",
    L"",
    L"use Illuminate\\Http\\Request; // the request of the current call, with its input and files",
    L"",
    L"/**",
    L" * Lists, shows and stores the orders of a customer; every answer is rendered as JSON.",
    L" */",
    L"class OrderController extends Controller",
    L"{",
    L"    private $repository = null;",
    L"    protected static $perPage = 25;",
    L"",
    L"    public function index(Request $request, int $customerId): array",
    L"    {",
    L"        $orders = $this->repository->findByCustomer($customerId, ['status' => 'open']);",
    L"        foreach ($orders as $key => $value) {",
    L"            if ($value->total > 1000 && $value->currency === \"EUR\") {",
    L"                $value->discount = round($value->total * 0.05, 2); // five per cent",
    L"            } else {",
    L"                $value->discount = 0;",
    L"            }",
    L"        }",
    L"        return ['data' => $orders, 'count' => count($orders), 'page' => self::$perPage];",
    L"    }",
    L"",
};

const std::vector<std::wstring> kKeywords = {L"namespace", L"use",    L"class",  L"extends",  L"private",
                                             L"protected", L"static", L"public", L"function", L"foreach",
                                             L"as",        L"if",     L"else",   L"return",   L"null",
                                             L"int",       L"array",  L"self",   L"new",      L"echo"};

// The source, every line padded (with a comment) or cut to kColumns.
std::wstring MakeText()
{
    std::wstring sText;
    const int nSource = static_cast<int>(sizeof(kSource) / sizeof(kSource[0]));
    for (int i = 0; i < kLines; ++i)
    {
        std::wstring sLine = kSource[i % nSource];
        if (sLine.size() < kColumns)
        {
            sLine += sLine.empty() ? L"//" : L" //";
            while (sLine.size() < kColumns)
                sLine += L" lorem ipsum";
        }
        sLine.resize(kColumns);
        sText += sLine;
        if (i + 1 < kLines)
            sText += L'\n';
    }
    return sText;
}

bool IsWordChar(wchar_t ch)
{
    return std::iswalnum(static_cast<wint_t>(ch)) || ch == L'_';
}

// Colours each token of a line: comments grey italic, strings green,
// variables dark red, keywords bold blue, numbers orange, the rest default.
void Colour(CDocBufferNew& doc, int y, const std::wstring& sLine)
{
    const int n = static_cast<int>(sLine.size());
    const auto paint = [&](int x1, int x2, Win::COLORREF cr, int nTag)
    {
        doc.SetFontColor(x1, y, x2, y, 2, 0xFFFFFF, cr);
        doc.SetCharTag(x1, y, x2, y, nTag);
    };
    int x = 0;
    while (x < n)
    {
        const wchar_t ch = sLine[static_cast<std::size_t>(x)];
        if (ch == L'/' && x + 1 < n && (sLine[x + 1] == L'/' || sLine[x + 1] == L'*'))
        {
            paint(x, n, 0x808080, 2);
            return;
        }
        if (ch == L'*' && x > 0 && sLine.find_first_not_of(L' ') == static_cast<std::size_t>(x))
        {
            paint(x, n, 0x808080, 2);
            return;
        }
        int nEnd = x + 1;
        if (ch == L'\'' || ch == L'"')
        {
            while (nEnd < n && sLine[static_cast<std::size_t>(nEnd)] != ch)
                ++nEnd;
            nEnd = std::min(nEnd + 1, n);
            paint(x, nEnd, 0x008000, 16);
        }
        else if (ch == L'$')
        {
            while (nEnd < n && IsWordChar(sLine[static_cast<std::size_t>(nEnd)]))
                ++nEnd;
            paint(x, nEnd, 0x000080, 16);
        }
        else if (std::iswdigit(static_cast<wint_t>(ch)))
        {
            while (nEnd < n && (std::iswdigit(sLine[static_cast<std::size_t>(nEnd)]) || sLine[nEnd] == L'.'))
                ++nEnd;
            paint(x, nEnd, 0x0080FF, 16);
        }
        else if (IsWordChar(ch))
        {
            while (nEnd < n && IsWordChar(sLine[static_cast<std::size_t>(nEnd)]))
                ++nEnd;
            const std::wstring sWord =
                sLine.substr(static_cast<std::size_t>(x), static_cast<std::size_t>(nEnd - x));
            for (const std::wstring& sKeyword : kKeywords)
                if (sWord == sKeyword)
                    paint(x, nEnd, 0xFF0000, 1);
        }
        x = nEnd;
    }
}

void SetUp(CRenderView& view, bool bMarks)
{
    const std::wstring sText = view.m_doc.GetText(L"\n");
    std::size_t nStart = 0;
    for (int y = 0; y < kLines; ++y)
    {
        const std::size_t nEnd = sText.find(L'\n', nStart);
        Colour(view.m_doc, y, sText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    view.Relayout();
    view.AddComponents();

    CRenderView::TRanges pairs;
    pairs.emplace_back(view.ViewAt(4, 14), view.ViewAt(5, 14), false);
    pairs.emplace_back(view.ViewAt(4, 24), view.ViewAt(5, 24), false);
    view.SetPairs(pairs);
    view.SetFontStyle(kStyleBold);

    view.m_settings.m_bActiveLine = true;
    view.m_settings.m_bTabsSpaces = bMarks;
    view.m_settings.m_bLineBreaks = bMarks;
    view.m_settings.m_bGuides = true;
    view.m_settings.m_crWhitespace = QM::SDK::SPrefColor{0, 0xF4F4F4, 0xC0C0C0};
    view.Select(8, 15, 40, 17);
    view.m_app.m_prefs.Var(L"Find:MarkerText").SetString(L"$value", false, false);
    view.m_readOnly.push_back({CTextPoint(0, 0), CTextPoint(kColumns, 2)});
    view.m_linkSelection.m_range = SViewRange(view.ViewAt(10, 20), view.ViewAt(30, 20), false);
    view.m_linkSelection.m_nShown = 1;
    for (int y = 5; y < kLines; y += 11)
        view.m_links[y] = L"OrderController.php(12)";
    for (int y = 3; y < kLines; y += 7)
        view.m_pEditor->m_states[y] = 1 + (y % 3);
    for (int y = 2; y < kLines; y += 9)
        view.m_pParser->m_errors.push_back({4, y, 30, y});
    view.m_pParser->m_areas[L"PHP"] = {{0, 0xFAF4F0, 0},
                                       {{CTextPoint(0, 0), CTextPoint(kColumns, kLines - 1)}}};
    for (int x = 10; x < 40; ++x)
        view.m_pBrowser->m_manager.m_overridden.insert({x, 30});
}

// state.range(0): whitespace and line-break marks shown (both are off by default).
void BM_PaintFullScreen(benchmark::State& state)
{
    SViewOptions options;
    options.rcText = Win::RECT{30, 0, 30 + kColumns * 8 + 40, 0};
    CRenderView view(MakeText(), options);
    // Smoothed glyphs, as the editor draws them (the tests' stand-in draws them sharp).
    view.m_settings.m_lfPlain.lfQuality = Win::DEFAULT_QUALITY;
    view.m_settings.m_lfStyled.lfQuality = Win::DEFAULT_QUALITY;
    view.m_options.rcText.bottom = kLines * view.m_charSize.m_nHeight;
    view.m_options.rcText.right = 30 + kColumns * view.m_charSize.m_nWidth + 40;
    SetUp(view, state.range(0) != 0);

    CCNVDrawer drawer;
    drawer.Attach(&view);
    QImage image(view.m_options.rcText.right, view.m_options.rcText.bottom,
                 QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
    {
        Win::CImageDC dc(image);
        drawer.Draw(&dc);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_PaintFullScreen)->ArgName("marks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv);
}
