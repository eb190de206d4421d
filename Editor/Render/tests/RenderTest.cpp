// The text-area renderer, read back from the pixels it paints into an image:
// which colour wins where decorations overlap, the marks of whitespace, line
// breaks and wrapped lines, indentation guides, the fonts style tags select,
// right-to-left runs, and how cells are laid out again after a run is drawn.

#include "Editor/Render/CNVDrawer.h"
#include "Editor/Render/tests/RenderFakes.h"

#include "Win/Gui/DC.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace QM::Editor::RenderTest
{
namespace
{

constexpr Win::COLORREF kWhite = 0xFFFFFF;
constexpr Win::COLORREF kBlack = 0x000000;
constexpr Win::COLORREF kMarkGrey = 0x7F7F7F;
constexpr Win::COLORREF kPilcrowGrey = 0xC0C0C0;
constexpr Win::COLORREF kFindYellow = 0x00FFFF;

Win::COLORREF ToColorRef(QRgb rgb)
{
    return static_cast<Win::COLORREF>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

// A view with its drawer; paints into an image as large as the window.
struct SPainted
{
    explicit SPainted(const std::wstring& sText, const SViewOptions& options = {}) : view(sText, options) {}

    QImage Paint()
    {
        if (!bAttached)
        {
            drawer.Attach(&view);
            bAttached = true;
        }
        QImage image(view.m_options.rcText.right, view.m_options.rcText.bottom, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        Win::CImageDC dc(image);
        drawer.Draw(&dc);
        return image;
    }

    // The client rectangle of the cell at view position (x, line).
    Win::RECT Cell(int x, int nLine)
    {
        const CViewTextIterator it = view.ViewAt(x, nLine);
        Win::RECT rc = (*it).rc;
        const Win::POINT origin = view.TextToClient(0, 0);
        rc.left += origin.x;
        rc.right += origin.x;
        rc.top += origin.y;
        rc.bottom += origin.y;
        return rc;
    }

    CRenderView view;
    CCNVDrawer drawer;
    bool bAttached = false;
};

Win::COLORREF At(const QImage& image, int x, int y)
{
    return ToColorRef(image.pixel(x, y));
}

// How many pixels of the rectangle have exactly that colour.
int Count(const QImage& image, const Win::RECT& rc, Win::COLORREF color)
{
    int nCount = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if (At(image, x, y) == color)
                ++nCount;
    return nCount;
}

// The pixels of a rectangle, for comparing two paintings.
std::vector<QRgb> Pixels(const QImage& image, const Win::RECT& rc)
{
    std::vector<QRgb> aPixels;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            aPixels.push_back(image.pixel(x, y));
    return aPixels;
}

// What text looks like in a font, drawn straight through a device context in
// black on white, with its top-left corner at pt.
QImage Reference(const QImage& like, const Win::LOGFONTW& lf, const std::function<void(Win::CDC&)>& fnDraw)
{
    QImage image(like.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    Win::CImageDC dc(image);
    Win::CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    dc.SetBkMode(Win::TRANSPARENT);
    dc.SetTextColor(kBlack);
    fnDraw(dc);
    return image;
}

Win::RECT Span(Win::RECT first, const Win::RECT& last)
{
    first.right = last.right;
    return first;
}

// ---------------------------------------------------------------------------

TEST(Render, SelectionColourWinsOverFindMarker)
{
    SPainted p(L"foo bar foo;");
    p.view.m_app.m_prefs.Var(L"Find:MarkerText").SetString(L"foo", false, false);
    p.view.Select(8, 0, 11, 0);
    const QImage image = p.Paint();

    // The cells' top rows lie above every glyph: they show the background.
    const Win::COLORREF crHot = Win::GetSysColor(Win::COLOR_HOTLIGHT);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(At(image, p.Cell(x, 0).left + 1, p.Cell(x, 0).top), kFindYellow) << "marker cell " << x;
    for (int x = 8; x < 11; ++x)
        EXPECT_EQ(At(image, p.Cell(x, 0).left + 1, p.Cell(x, 0).top), crHot) << "selected cell " << x;
    EXPECT_EQ(At(image, p.Cell(5, 0).left + 1, p.Cell(5, 0).top), kWhite);

    // Selected text is white, the marked text keeps its colour.
    const Win::RECT rcSelected = Span(p.Cell(8, 0), p.Cell(10, 0));
    EXPECT_GT(Count(image, rcSelected, kWhite), 0);
    EXPECT_EQ(Count(image, rcSelected, kBlack), 0);
    EXPECT_GT(Count(image, Span(p.Cell(0, 0), p.Cell(2, 0)), kBlack), 0);
}

TEST(Render, WholeWordMarkersStandBetweenDelimitersOnly)
{
    SPainted p(L"foo; foo xfoo");
    p.view.m_app.m_prefs.Var(L"Find:MarkerText").SetString(L"foo", false, false);
    p.view.m_app.m_prefs.Var(L"Find:Flags").SetInt(2, false, false);
    const QImage image = p.Paint();
    const auto background = [&](int x) { return At(image, p.Cell(x, 0).left + 1, p.Cell(x, 0).top); };
    EXPECT_EQ(background(0), kFindYellow) << "at the start of the text";
    EXPECT_EQ(background(5), kFindYellow) << "between a space and a space";
    EXPECT_EQ(background(10), kWhite) << "after a letter";
}

TEST(Render, ReadOnlyTextIsGreyAndKeepsItsBackground)
{
    SPainted p(L"abc def");
    // Stored with its ends the other way round: it is the same range.
    p.view.m_readOnly.push_back({CTextPoint(6, 0), CTextPoint(4, 0)});
    const QImage image = p.Paint();

    const Win::RECT rcReadOnly = Span(p.Cell(4, 0), p.Cell(6, 0));
    EXPECT_GT(Count(image, rcReadOnly, 0x808080), 0);
    EXPECT_EQ(Count(image, rcReadOnly, kBlack), 0);
    EXPECT_EQ(At(image, p.Cell(4, 0).left + 1, p.Cell(4, 0).top), kWhite);
    const Win::RECT rcEditable = Span(p.Cell(0, 0), p.Cell(2, 0));
    EXPECT_GT(Count(image, rcEditable, kBlack), 0);
    EXPECT_EQ(Count(image, rcEditable, 0x808080), 0);
}

TEST(Render, ActiveLineIsDrawnOnlyWhenOnAndOpaque)
{
    struct SCase
    {
        bool bOn;
        Win::DWORD dwFlags;
        bool bDrawn;
    };
    for (const SCase& c : {SCase{true, 0, true}, SCase{true, 2, false}, SCase{false, 0, false}})
    {
        SPainted p(L"one\ntwo\nthree");
        p.view.m_settings.m_bActiveLine = c.bOn;
        p.view.m_settings.m_crActiveLine = SPrefColor{c.dwFlags, 0xAABBBB, 0};
        p.view.Select(1, 1, 1, 1);
        const QImage image = p.Paint();
        const int xFar = p.view.m_options.rcText.right - 5;
        EXPECT_EQ(At(image, xFar, p.Cell(0, 1).top + 2), c.bDrawn ? 0xAABBBBu : kWhite)
            << "on " << c.bOn << " flags " << c.dwFlags;
        EXPECT_EQ(At(image, p.Cell(0, 1).left + 1, p.Cell(0, 1).top), c.bDrawn ? 0xAABBBBu : kWhite);
        EXPECT_EQ(At(image, xFar, p.Cell(0, 0).top + 2), kWhite);
    }
}

TEST(Render, IndentationGuidesStandAtEachStepAfterTheFirst)
{
    SPainted p(L"    a\n        b\n\t\tc");
    p.view.m_settings.m_bGuides = true;
    const QImage image = p.Paint();

    // A guide is a dotted vertical line one pixel right of its cell's left edge.
    const auto guide = [&](int x, int nLine)
    {
        const Win::RECT rc = p.Cell(x, nLine);
        return Count(image, Win::RECT{rc.left + 1, rc.top, rc.left + 2, rc.bottom}, kMarkGrey);
    };
    EXPECT_EQ(Count(image, Span(p.Cell(0, 0), p.Cell(3, 0)), kMarkGrey), 0) << "four spaces: no guide";
    EXPECT_GT(guide(4, 1), 0) << "eight spaces: a guide at the fifth";
    EXPECT_EQ(Count(image, Span(p.Cell(0, 1), p.Cell(3, 1)), kMarkGrey), 0);
    EXPECT_EQ(Count(image, Span(p.Cell(5, 1), p.Cell(7, 1)), kMarkGrey), 0);
    EXPECT_GT(guide(1, 2), 0) << "two tabs: a guide at the second";
    EXPECT_EQ(Count(image, p.Cell(0, 2), kMarkGrey), 0);
}

TEST(Render, TabsAndSpacesShowNothingWithMarksAndGuidesOff)
{
    SPainted p(L"\t a");
    const QImage image = p.Paint();
    EXPECT_EQ(Count(image, Span(p.Cell(0, 0), p.Cell(1, 0)), kMarkGrey), 0);

    SPainted marked(L"\t a");
    marked.view.m_settings.m_bTabsSpaces = true;
    const QImage withMarks = marked.Paint();
    EXPECT_GT(Count(withMarks, marked.Cell(0, 0), kMarkGrey), 0) << "chevrons";
    EXPECT_GT(Count(withMarks, marked.Cell(1, 0), kMarkGrey), 0) << "dot";
}

TEST(Render, LineEndsShowThePilcrowAndWrappedLinesTheBentArrow)
{
    SViewOptions options;
    options.nWrapColumns = 5;
    for (bool bShown : {true, false})
    {
        SPainted p(L"abcdefghij\nxy", options);
        p.view.m_settings.m_bLineBreaks = bShown;
        const QImage image = p.Paint();
        ASSERT_TRUE(p.view.Line(0).m_bWrapped);
        ASSERT_FALSE(p.view.Line(1).m_bWrapped);

        // The line-end cell: one character wide, after the line's last cell.
        const auto lineEnd = [&](int nLine)
        {
            Win::RECT rc = p.Cell(p.view.Line(nLine).GetLength(), nLine);
            rc.right = rc.left + p.view.m_charSize.m_nWidth;
            return rc;
        };
        EXPECT_GT(Count(image, lineEnd(0), kMarkGrey), 0) << "wrap mark, shown " << bShown;
        EXPECT_EQ(Count(image, lineEnd(0), kPilcrowGrey), 0);
        EXPECT_EQ(Count(image, lineEnd(1), kMarkGrey), 0);
        EXPECT_EQ(Count(image, lineEnd(1), kPilcrowGrey) > 0, bShown) << "pilcrow, shown " << bShown;
        EXPECT_EQ(Count(image, lineEnd(2), kPilcrowGrey) > 0, bShown);
    }
}

TEST(Render, StyleTagsSelectTheStyledOrTheStyleFont)
{
    SViewOptions options;
    options.bStyledItalic = true;
    SPainted p(L"wxyz wxyz", options);
    p.view.m_doc.SetCharTag(5, 0, 9, 0, kStyleBold | kStyleUnderline);
    const QImage image = p.Paint();

    const Win::RECT rcDefault = Span(p.Cell(0, 0), p.Cell(3, 0));
    const Win::RECT rcTagged = Span(p.Cell(5, 0), p.Cell(8, 0));
    const Win::LOGFONTW lfStyled = p.view.m_settings.m_lfStyled;
    Win::LOGFONTW lfBoldUnderlined = p.view.m_settings.m_lfPlain;
    lfBoldUnderlined.lfWeight = Win::FW_BOLD;
    lfBoldUnderlined.lfUnderline = 1;
    const auto drawn = [&](const Win::LOGFONTW& lf, const Win::RECT& rc)
    { return Pixels(Reference(image, lf, [&](Win::CDC& dc) { dc.TextOut(rc.left, rc.top, L"wxyz"); }), rc); };

    EXPECT_EQ(Pixels(image, rcDefault), drawn(lfStyled, rcDefault)) << "tag 16: the user's styled font";
    EXPECT_EQ(Pixels(image, rcTagged), drawn(lfBoldUnderlined, rcTagged)) << "tag 5: bold and underlined";
    // The comparison tells the fonts apart.
    EXPECT_NE(Pixels(image, rcDefault), drawn(p.view.m_settings.m_lfPlain, rcDefault));
    EXPECT_NE(Pixels(image, rcTagged), drawn(lfStyled, rcTagged));
}

TEST(Render, HebrewRunIsReversedExactlyOnce)
{
    // The document reads alef, bet, gimel; the view line shows them from
    // right to left, so the leftmost cell holds gimel.
    SPainted p(L"ab \u05D0\u05D1\u05D2 cd");
    ASSERT_EQ(p.view.Line(0).Cells()[3].ch, L'\u05D2');
    const QImage image = p.Paint();

    const Win::RECT rcRun = Span(p.Cell(3, 0), p.Cell(5, 0));
    const Win::LOGFONTW& lf = p.view.m_settings.m_lfStyled;
    const QImage shown = Reference(image, lf,
                                   [&](Win::CDC& dc)
                                   {
                                       for (int x = 3; x <= 5; ++x)
                                           dc.TextOut(p.Cell(x, 0).left, p.Cell(x, 0).top,
                                                      std::wstring(1, p.view.Line(0).Cells()[x].ch));
                                   });
    EXPECT_EQ(Pixels(image, rcRun), Pixels(shown, rcRun)) << "each letter on its own cell";
    EXPECT_GT(Count(image, rcRun, kBlack), 0);

    // Drawn in reading order instead (not reversed, or reversed twice), the
    // letters would stand the other way round.
    const QImage readingOrder =
        Reference(image, lf, [&](Win::CDC& dc) { dc.TextOut(rcRun.left, rcRun.top, L"\u05D0\u05D1\u05D2"); });
    EXPECT_NE(Pixels(image, rcRun), Pixels(readingOrder, rcRun));
}

TEST(Render, RunsAreLaidOutAgainOnlyWhenMoreThanTwoPixelsOff)
{
    struct SCase
    {
        std::wstring sText;
        int nExtra; // added to the width of every 'm' cell
        bool bRelaid;
    };
    for (const SCase& c : {SCase{L"m", 2, false}, SCase{L"m", -2, false}, SCase{L"m", 3, true},
                           SCase{L"m", -3, true}, SCase{L"mm", 1, false}, SCase{L"mmm", 1, true}})
    {
        SPainted p(c.sText + L" x");
        const int w = p.view.m_charSize.m_nWidth;
        p.view.m_charSize.m_widths[L'm'] = w + c.nExtra;
        p.view.Relayout();
        p.Paint();

        const CViewLine& line = p.view.Line(0);
        const int nRun = static_cast<int>(c.sText.size());
        for (int k = 0; k < nRun; ++k)
        {
            const int nExpected = c.bRelaid ? w : w + c.nExtra;
            EXPECT_EQ(line.Cells()[k].rc.left, k * nExpected)
                << Win::ToUtf8(c.sText) << " extra " << c.nExtra;
            EXPECT_EQ(line.Cells()[k].rc.right, (k + 1) * nExpected);
        }
        // The blank after the run follows what was drawn, laid out again or not.
        EXPECT_EQ(line.Cells()[nRun].rc.left, nRun * w);
    }
}

TEST(Render, SmartHighlightingMarksTheSelectedWord)
{
    struct SCase
    {
        int x1, x2;
        std::wstring sMarker;
    };
    // A word between blanks becomes the marker, in lower case; a selection at
    // the very start of the document or inside a word does not.
    for (const SCase& c : {SCase{4, 7, L"foo"}, SCase{0, 3, L""}, SCase{5, 7, L""}})
    {
        SPainted p(L"abc FoO def");
        p.view.m_settings.m_bSmart = true;
        p.view.m_app.m_prefs.Var(L"Find:Flags").SetInt(1, false, false);
        p.view.Select(c.x1, 0, c.x2, 0);
        p.Paint();
        EXPECT_EQ(p.drawer.GetState().m_sMarkerText, c.sMarker) << c.x1 << "-" << c.x2;
        if (!c.sMarker.empty())
        {
            EXPECT_TRUE(p.drawer.GetState().m_bWholeWord);
            EXPECT_FALSE(p.drawer.GetState().m_bMatchCase);
        }
    }
}

TEST(Render, HandlersSitInTheListsOfTheQuestionsTheyAnswer)
{
    SPainted p(L"x");
    p.drawer.Attach(&p.view);
    p.bAttached = true;
    const auto& all = p.drawer.GetAllHandlers();
    ASSERT_EQ(all.size(), 11u);
    const auto types = [](const std::vector<CCNVHandler*>& aList)
    {
        std::vector<std::string> aNames;
        for (CCNVHandler* pHandler : aList)
            aNames.push_back(typeid(*pHandler).name());
        return aNames;
    };
    const auto name = [&](int i) { return std::string(typeid(*all[static_cast<std::size_t>(i)]).name()); };
    // Creation order: active line, selection, Ctrl+click, pairs, regions font,
    // find markers, links, read-only, CSS inheritance, errors, compared files.
    EXPECT_EQ(types(p.drawer.GetTextColorHandlers()),
              (std::vector<std::string>{name(2), name(1), name(3), name(7)}));
    EXPECT_EQ(types(p.drawer.GetBkColorHandlers()),
              (std::vector<std::string>{name(1), name(5), name(3), name(0), name(7), name(10)}));
    EXPECT_EQ(types(p.drawer.GetFontHandlers()),
              (std::vector<std::string>{name(2), name(3), name(8), name(4)}));
    EXPECT_NE(name(0).find("CActiveLineCVNHandler"), std::string::npos);
    EXPECT_NE(name(10).find("CCompareFilesCNVHandler"), std::string::npos);
}

TEST(Render, ComparedLineIsPaintedAcrossTheTextArea)
{
    SPainted p(L"same\ndiffers\nsame");
    p.view.AddComponents();
    p.view.m_pEditor->m_states[1] = 2;
    const QImage image = p.Paint();
    const int xFar = p.view.m_options.rcText.right - 5;
    EXPECT_EQ(At(image, xFar, p.Cell(0, 1).top + 2), 0x6EA0F5u);
    EXPECT_EQ(At(image, p.Cell(2, 1).left + 1, p.Cell(2, 1).top), 0x6EA0F5u) << "characters take it too";
    EXPECT_EQ(At(image, xFar, p.Cell(0, 0).top + 2), kWhite);
}

TEST(Render, ErrorRangesAreUnderlinedWithARedWave)
{
    for (int nEnd : {6, 7, 8, 9, 11})
    {
        SPainted p(L"$a = foo(1, 2);\n$b = 1;");
        p.view.AddComponents();
        p.view.m_pParser->m_errors.push_back({5, 0, nEnd, 0});
        const QImage image = p.Paint();

        // The wave as drawn step by step: from the error's first cell to the
        // right edge of the cell at its end, two pixels up, two down.
        const Win::RECT rcBegin = p.Cell(5, 0);
        const int nRight = p.Cell(nEnd, 0).right;
        QImage expected(image.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        for (int x = rcBegin.left; x < nRight; x += 4)
            for (int k = 0; k < 2; ++k)
            {
                expected.setPixel(x + k, rcBegin.bottom - 2, qRgb(255, 0, 0));
                expected.setPixel(x + 2 + k, rcBegin.bottom - 1, qRgb(255, 0, 0));
            }
        const Win::RECT rcRows{0, rcBegin.bottom - 2, image.width(), rcBegin.bottom};
        std::vector<QRgb> aDrawn = Pixels(image, rcRows);
        for (QRgb& rgb : aDrawn)
            if (rgb != qRgb(255, 0, 0))
                rgb = qRgb(255, 255, 255);
        EXPECT_EQ(aDrawn, Pixels(expected, rcRows)) << "error to column " << nEnd;
        EXPECT_EQ(Count(image, Span(p.Cell(0, 1), p.Cell(5, 1)), 0x0000FF), 0);
    }
}

TEST(Render, CodeAreasFillTheirRanges)
{
    SPainted p(L"<p>\n<?php echo 1; ?>\n</p>");
    p.view.AddComponents();
    p.view.m_pParser->m_areas[L"PHP"] = {{0, 0xEEEEFF, 0}, {{CTextPoint(0, 1), CTextPoint(16, 1)}}};
    p.view.m_pParser->m_areas[L"HTML"] = {{2, 0x00FF00, 0}, {{CTextPoint(0, 0), CTextPoint(3, 0)}}};
    const QImage image = p.Paint();
    EXPECT_EQ(At(image, p.Cell(10, 1).left + 1, p.Cell(10, 1).top), 0xEEEEFFu);
    EXPECT_EQ(At(image, p.Cell(1, 0).left + 1, p.Cell(1, 0).top), kWhite) << "transparent area";
}

// A long document scrolled to its middle, a PHP range on every line: the ranges on the screen
// are filled, and the paint lays out no line away from the screen (placing every range above
// it laid out a thousand lines for each paint of a long file).
TEST(Render, CodeAreasOfALongDocumentLayOutOnlyTheLinesShown)
{
    constexpr int kLines = 3000;
    std::wstring sText;
    std::vector<QM::SyntaxParser::SAreaRange> aRanges;
    for (int i = 0; i < kLines; ++i)
    {
        sText += L"<?php echo 1; ?>\n";
        aRanges.push_back({CTextPoint(0, i), CTextPoint(16, i)});
    }
    SPainted p(sText);
    p.view.AddComponents();
    p.view.m_pParser->m_areas[L"PHP"] = {{0, 0xEEEEFF, 0}, aRanges};
    const int nFirst = 2000;
    p.view.m_offset.y = nFirst * p.view.m_charSize.m_nHeight;
    const int nLast = p.view.GetLastVisibleLine().GetPos();
    ASSERT_GT(nLast, nFirst);
    // Every line is laid out on demand, as the program's view keeps lines away from the screen.
    for (CViewLine* pLine : p.view.m_viewBuffer.m_Text)
        pLine->SetLaidOutOnDemand(pLine->GetLength(), pLine->GetTextRight());

    const QImage image = p.Paint();
    int nAway = 0;
    for (int i = 0; i < kLines; ++i)
        if ((i < nFirst - 1 || i > nLast + 1) && p.view.Line(i).HasCells())
            ++nAway;
    EXPECT_EQ(nAway, 0) << "lines laid out away from the screen";
    for (int nLine : {nFirst, nFirst + 3, nLast - 1})
        EXPECT_EQ(At(image, p.Cell(10, nLine).left + 1, p.Cell(10, nLine).top), 0xEEEEFFu) << nLine;
}

TEST(Render, CodeAreasAroundAScrolledScreenFillWhatItShows)
{
    // Sixty lines scrolled to line 30: areas wholly above or below the screen are passed over;
    // one across the whole screen, one that starts above it and ends on it (painted over the
    // first) and one on it fill their shown rows.
    std::wstring sText;
    for (int i = 0; i < 60; ++i)
        sText += L"<?php echo " + std::to_wstring(i) + L"; ?>\n";
    SPainted p(sText);
    p.view.AddComponents();
    const int nRow = p.Cell(0, 1).top - p.Cell(0, 0).top;
    p.view.m_offset.y = 30 * nRow;
    struct SCase
    {
        int nFirst, nLast;
        Win::COLORREF cr;
    } cases[] = {{2, 5, 0x0000FF}, {10, 50, 0xFF0000}, {20, 31, 0x00FF00}, {33, 33, 0x00FFFF}, {50, 55, 0xFF00FF}};
    int nLanguage = 0;
    for (const SCase& c : cases)
        p.view.m_pParser->m_areas[L"L" + std::to_wstring(nLanguage++)] = {
            {0, c.cr, 0}, {{CTextPoint(0, c.nFirst), CTextPoint(5, c.nLast)}}};
    const QImage image = p.Paint();
    const auto Shows = [&](int nLine, Win::COLORREF cr)
    {
        const Win::RECT rc = p.Cell(8, nLine);
        return Count(image, Win::RECT{rc.left, rc.top, rc.right, rc.bottom}, cr) > 0;
    };
    EXPECT_TRUE(Shows(30, 0x00FF00)) << "the area that ends on the screen, on its first row";
    EXPECT_TRUE(Shows(32, 0xFF0000)) << "the area across the screen";
    EXPECT_TRUE(Shows(34, 0xFF0000)) << "the area across the screen, past the others";
    EXPECT_TRUE(Count(image, p.Cell(2, 33), 0x00FFFF) > 0) << "the area on the screen";
    for (const Win::COLORREF cr : {0x0000FFu, 0xFF00FFu})
        EXPECT_EQ(Count(image, Win::RECT{0, 0, image.width(), image.height()}, cr), 0) << std::hex << cr;
}

TEST(Render, FoldPlaceholderOnBlackHasALightFrame)
{
    SPainted p(L"a\x01z");
    p.view.m_settings.m_crBackground = kBlack;
    p.view.m_settings.m_crDefaultText = kWhite;
    const QImage image = p.Paint();
    const Win::RECT rc = p.Cell(1, 0);
    EXPECT_EQ(At(image, rc.left, rc.top), 0xB4B4B4u);
}

TEST(Render, GuideOfTheHighlightedPairIsRed)
{
    // Braces on lines 0 and 3; the lines between are indented by eight.
    SPainted p(L"    {\n        a\n        b\n    }\n        c");
    p.view.m_settings.m_bGuides = true;
    p.view.m_settings.m_nTabSize = 4;
    CRenderView::TRanges pairs;
    pairs.emplace_back(p.view.ViewAt(4, 0), p.view.ViewAt(5, 0), false);
    pairs.emplace_back(p.view.ViewAt(4, 3), p.view.ViewAt(5, 3), false);
    p.view.SetPairs(pairs);
    const QImage image = p.Paint();
    const auto column = [&](int nLine)
    {
        const Win::RECT rc = p.Cell(4, nLine);
        return Win::RECT{rc.left + 1, rc.top, rc.left + 2, rc.bottom};
    };
    EXPECT_GT(Count(image, column(1), 0x0000FF), 0) << "between the pair";
    EXPECT_GT(Count(image, column(2), 0x0000FF), 0);
    EXPECT_EQ(Count(image, column(4), 0x0000FF), 0) << "below the pair";
    EXPECT_GT(Count(image, column(4), kMarkGrey), 0);
}

TEST(Render, LinkLabelIsFramedOnTheLastViewLineOfItsLine)
{
    SViewOptions options;
    options.nWrapColumns = 4;
    SPainted p(L"abcdefg\nxy", options);
    p.view.m_links[0] = L"go";
    const QImage image = p.Paint();
    ASSERT_TRUE(p.view.Line(0).m_bWrapped);
    const Win::RECT rcLink = p.view.GetLinkRect(0);
    const auto frame = [&](int nLine)
    {
        const Win::RECT rc = p.Cell(0, nLine);
        return Count(image, Win::RECT{rcLink.left - 10, rc.top, rcLink.right - 10, rc.bottom}, 0x969696);
    };
    EXPECT_EQ(frame(0), 0) << "the line wraps: no label here";
    EXPECT_GT(frame(1), 0);
    EXPECT_EQ(frame(2), 0);
}

TEST(Render, ArabicLettersAreMeasuredInTheirJoinedForms)
{
    SPainted p(L"x");
    p.Paint();
    QImage image(8, 8, QImage::Format_RGB32);
    Win::CImageDC dc(image);
    const wchar_t chBeh = 0x0628;
    const wchar_t zwj = 0x200D;
    struct SCase
    {
        int nKind;
        std::wstring sMeasured;
    };
    for (const SCase& c :
         {SCase{0, {zwj, chBeh, zwj}}, SCase{1, {zwj, chBeh}}, SCase{2, {chBeh, zwj}}, SCase{4, {chBeh}}})
        EXPECT_EQ(p.drawer.MeasureShapedChar(&dc, chBeh, c.nKind), dc.GetTextExtent(c.sMeasured).cx)
            << c.nKind;
    // Other letters do not join.
    EXPECT_EQ(p.drawer.MeasureShapedChar(&dc, L'm', 0), dc.GetTextExtent(L"m").cx);
}

TEST(Render, CssTextOverriddenByInheritanceIsStruckOut)
{
    SPainted p(L"color: red;");
    p.view.AddComponents();
    for (int x = 0; x < 5; ++x)
        p.view.m_pBrowser->m_manager.m_overridden.insert({x, 0});
    const QImage image = p.Paint();
    Win::LOGFONTW lfStruck = p.view.m_settings.m_lfPlain;
    lfStruck.lfStrikeOut = 1;
    const Win::RECT rc = Span(p.Cell(0, 0), p.Cell(4, 0));
    const QImage struck =
        Reference(image, lfStruck, [&](Win::CDC& dc) { dc.TextOut(rc.left, rc.top, L"color"); });
    EXPECT_EQ(Pixels(image, rc), Pixels(struck, rc));

    // The marker is asked about the painted view's own buffer: positions of another buffer
    // leave the text plain.
    p.view.m_pBrowser->m_manager.m_pBuffer = nullptr;
    const QImage plainImage = p.Paint();
    const QImage plain = Reference(plainImage, p.view.m_settings.m_lfPlain,
                                   [&](Win::CDC& dc) { dc.TextOut(rc.left, rc.top, L"color"); });
    EXPECT_EQ(Pixels(plainImage, rc), Pixels(plain, rc));
    EXPECT_NE(Pixels(plainImage, rc), Pixels(struck, rc));
}

TEST(Render, CtrlClickRangeStaysPlainWhileCtrlIsUp)
{
    // Nothing presses Ctrl in a test: the shown range keeps its colours.
    SPainted p(L"include 'a.php';");
    p.view.m_linkSelection.m_range = SViewRange(p.view.ViewAt(8, 0), p.view.ViewAt(15, 0), false);
    p.view.m_linkSelection.m_nShown = 1;
    const QImage image = p.Paint();
    const Win::RECT rc = Span(p.Cell(8, 0), p.Cell(14, 0));
    EXPECT_EQ(Count(image, rc, 0xFF0000), 0);
    EXPECT_GT(Count(image, rc, kBlack), 0);
}

// A painter of its own (the overview bar): its handlers answer the per-line
// calls and the background question, and nothing of the eleven is made.
class CRowHandler : public CCNVHandler
{
public:
    void DrawBackground(Win::CDC*, CViewLineIterator& line, const Win::RECT*) override
    {
        m_aLines.push_back(line.GetPos());
    }
    bool GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color) override
    {
        if (pos.GetPos().y != 1)
            return false;
        color = 0x00C000;
        return true;
    }

    std::vector<int> m_aLines;
};

TEST(Render, DrawerServesAPainterWithHandlersOfItsOwn)
{
    SPainted p(L"one\ntwo\nthree");
    CRowHandler rows;
    p.drawer.AttachWithHandlers(&p.view, {&rows}, {&rows});
    p.bAttached = true;
    const QImage image = p.Paint();
    EXPECT_EQ(rows.m_aLines, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(p.drawer.GetAllHandlers().size(), 1u) << "only its own regions font";
    EXPECT_EQ(At(image, p.Cell(1, 1).left + 1, p.Cell(1, 1).top), 0x00C000u);
    EXPECT_EQ(At(image, p.Cell(1, 0).left + 1, p.Cell(1, 0).top), kWhite);
}

} // namespace
} // namespace QM::Editor::RenderTest
