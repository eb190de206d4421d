// Device contexts, checked on real pixels: what GDI code draws must land where GDI would put it.
#include "Win/Gui/DC.h"
#include "Win/Color.h"
#include "Win/Gui/App.h"
#include "Win/Gui/FontConfig.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/ToolkitPreload.h"
#include "Win/Gui/Wnd.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace Win;

namespace
{

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

QImage Canvas(int w, int h, COLORREF cr = kWhite)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQColor(cr));
    return image;
}

COLORREF Px(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// The columns and rows holding pixels other than the background.
struct SInk
{
    int nLeft = -1, nRight = -1, nTop = -1, nBottom = -1; // inclusive; -1 when there is none
    int nCount = 0;
};

SInk FindInk(const QImage& image, COLORREF crBackground = kWhite)
{
    SInk ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            if (Px(image, x, y) == crBackground)
                continue;
            ++ink.nCount;
            if (ink.nLeft < 0 || x < ink.nLeft)
                ink.nLeft = x;
            if (x > ink.nRight)
                ink.nRight = x;
            if (ink.nTop < 0)
                ink.nTop = y;
            ink.nBottom = y;
        }
    return ink;
}

CFont MakeFont(int nHeight, const wchar_t* pszFace, int nWeight = FW_NORMAL)
{
    CFont font;
    EXPECT_TRUE(font.CreateFont(nHeight, 0, 0, 0, nWeight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, pszFace));
    return font;
}

// Text drawn into a fresh canvas at (x, y) in the font, black on white, transparent background.
QImage DrawnText(const std::wstring& sText, CFont& font, int x = 10, int y = 5, int w = 200, int h = 40)
{
    QImage image = Canvas(w, h);
    CImageDC dc(image);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(x, y, sText);
    return image;
}

} // namespace

TEST(DcTest, FillSolidRectCoversTheRectangleWithoutItsRightAndBottomEdges)
{
    QImage image = Canvas(40, 40);
    {
        CImageDC dc(image);
        dc.FillSolidRect(RECT{10, 10, 20, 15}, kRed);
        // As MFC's, it leaves the colour as the background colour.
        EXPECT_EQ(dc.GetBkColor(), kRed);
        dc.FillSolidRect(30, 30, 2, 2, kBlue);
    }
    EXPECT_EQ(Px(image, 10, 10), kRed);
    EXPECT_EQ(Px(image, 19, 14), kRed);
    EXPECT_EQ(Px(image, 20, 10), kWhite);
    EXPECT_EQ(Px(image, 10, 15), kWhite);
    EXPECT_EQ(Px(image, 9, 10), kWhite);
    EXPECT_EQ(Px(image, 10, 9), kWhite);
    EXPECT_EQ(FindInk(image).nCount, 10 * 5 + 2 * 2);
}

TEST(DcTest, LinesStopBeforeTheirEndPointAndDottedPensAlternatePixels)
{
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = kBlack;
    CPen geometricDot(PS_GEOMETRIC | PS_DOT, 1, &lb);
    CPen cosmeticDot(PS_DOT, 1, kBlack);
    CPen alternate(PS_COSMETIC | PS_ALTERNATE, 1, &lb);
    ASSERT_FALSE(geometricDot.IsNull());
    ASSERT_FALSE(alternate.IsNull());

    QImage image = Canvas(60, 60);
    {
        CImageDC dc(image);
        dc.MoveTo(0, 2);
        EXPECT_TRUE(dc.LineTo(10, 2)); // solid BLACK_PEN
        EXPECT_EQ(dc.GetCurrentPosition(), (POINT{10, 2}));
        CPen* pOld = dc.SelectObject(&geometricDot);
        dc.MoveTo(0, 10);
        dc.LineTo(40, 10);
        dc.MoveTo(50, 0);
        dc.LineTo(50, 40);
        dc.SelectObject(&cosmeticDot);
        dc.MoveTo(0, 20);
        dc.LineTo(40, 20);
        dc.SelectObject(&alternate);
        dc.MoveTo(0, 30);
        dc.LineTo(40, 30);
        EXPECT_EQ(dc.SelectObject(pOld), &alternate);
    }
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(Px(image, x, 2), kBlack) << x;
    EXPECT_EQ(Px(image, 10, 2), kWhite);
    for (int y : {10, 20, 30})
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(Px(image, x, y), x % 2 == 0 ? kBlack : kWhite) << "row " << y << " x " << x;
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(Px(image, 50, y), y % 2 == 0 ? kBlack : kWhite) << y;
    EXPECT_EQ(Px(image, 40, 10), kWhite);
}

TEST(DcTest, WidePensDrawDashStylesSolid)
{
    QImage image = Canvas(60, 20);
    {
        CImageDC dc(image);
        CPen pen(PS_DASH, 3, kBlue);
        dc.SelectObject(&pen);
        dc.MoveTo(5, 10);
        dc.LineTo(55, 10);
    }
    for (int x = 5; x < 55; ++x)
        EXPECT_EQ(Px(image, x, 10), kBlue) << x;
    EXPECT_EQ(Px(image, 20, 9), kBlue);
    EXPECT_EQ(Px(image, 20, 11), kBlue);
}

TEST(DcTest, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    QImage image = Canvas(60, 30);
    {
        CImageDC dc(image);
        CPen red(PS_SOLID, 1, kRed);
        CBrush blue(kBlue);
        dc.SelectObject(&red);
        dc.SelectStockObject(NULL_BRUSH);
        EXPECT_TRUE(dc.Rectangle(0, 0, 10, 10));
        dc.SelectObject(&blue);
        EXPECT_TRUE(dc.Rectangle(20, 0, 30, 10));
        // Without an outline GDI fills one pixel less each way.
        dc.SelectStockObject(NULL_PEN);
        EXPECT_TRUE(dc.Rectangle(40, 0, 50, 10));
    }
    // Outline on the first and last pixel inside the rectangle; the right and bottom edges outside.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(Px(image, i, 0), kRed) << i;
        EXPECT_EQ(Px(image, i, 9), kRed) << i;
        EXPECT_EQ(Px(image, 0, i), kRed) << i;
        EXPECT_EQ(Px(image, 9, i), kRed) << i;
        EXPECT_EQ(Px(image, 10, i), kWhite) << i;
        EXPECT_EQ(Px(image, i, 10), kWhite) << i;
    }
    // A null brush leaves the inside alone.
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 9; ++x)
            ASSERT_EQ(Px(image, x, y), kWhite) << x << "," << y;
    EXPECT_EQ(Px(image, 20, 0), kRed);
    EXPECT_EQ(Px(image, 29, 9), kRed);
    EXPECT_EQ(Px(image, 21, 1), kBlue);
    EXPECT_EQ(Px(image, 28, 8), kBlue);
    EXPECT_EQ(Px(image, 40, 0), kBlue);
    EXPECT_EQ(Px(image, 48, 8), kBlue);
    EXPECT_EQ(Px(image, 49, 8), kWhite);
    EXPECT_EQ(Px(image, 48, 9), kWhite);
}

TEST(DcTest, TextInkStaysInsideTheMeasuredExtent)
{
    CFont mono = MakeFont(-16, L"Courier New");
    CFont sans = MakeFont(-16, L"Arial", FW_BOLD);
    for (CFont* pFont : {&mono, &sans})
    {
        const std::wstring sText = L"HMWMWH";
        QImage image = Canvas(200, 40);
        CImageDC dc(image);
        dc.SelectObject(pFont);
        const SIZE size = dc.GetTextExtent(sText);
        TEXTMETRICW tm;
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        EXPECT_EQ(size.cy, tm.tmHeight);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(10, 5, sText);
        const SInk ink = FindInk(image);
        ASSERT_GT(ink.nCount, 0);
        // The ink spans about the measured width and nothing lies beyond it.
        EXPECT_GE(ink.nLeft, 10);
        EXPECT_LE(ink.nLeft, 12);
        EXPECT_LT(ink.nRight, 10 + size.cx);
        EXPECT_GE(ink.nRight, 10 + size.cx - 3);
        EXPECT_GE(ink.nTop, 5);
        EXPECT_LT(ink.nBottom, 5 + tm.tmHeight);
    }

    // With an opaque background the text cell is exactly the measured box.
    QImage image = Canvas(200, 40);
    {
        CImageDC dc(image);
        dc.SelectObject(&mono);
        dc.SetBkColor(kBlue);
        dc.SetTextColor(kRed);
        const SIZE size = dc.GetTextExtent(L"abc");
        dc.TextOut(10, 5, L"abc");
        const SInk ink = FindInk(image);
        EXPECT_EQ(ink.nLeft, 10);
        EXPECT_EQ(ink.nRight, 10 + size.cx - 1);
        EXPECT_EQ(ink.nTop, 5);
        EXPECT_EQ(ink.nBottom, 5 + size.cy - 1);
    }
}

TEST(DcTest, UnderlinesAndStrikeOutsStayUnderTheirTextWhenTheOriginMoves)
{
    // A window inside its top-level window draws through a moved origin, as here; the lines
    // once landed where the text would have been without the move, over other text.
    struct SCase
    {
        BYTE bUnderline;
        BYTE bStrikeOut;
        POINT ptOrigin;
    };
    for (const SCase& c :
         {SCase{1, 0, {0, 0}}, SCase{1, 0, {60, 30}}, SCase{0, 1, {60, 30}}, SCase{1, 1, {-5, 25}}})
    {
        CFont font;
        ASSERT_TRUE(font.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, c.bUnderline, c.bStrikeOut, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                    L"Courier New"));
        const std::wstring sText = L"inc/header.php";
        QImage image = Canvas(320, 90);
        SIZE size{};
        // Twice: the second run may come from what the first laid out.
        for (int i = 0; i < 2; ++i)
        {
            image.fill(ToQColor(kWhite));
            CImageDC dc(image);
            dc.SetViewportOrg(c.ptOrigin.x, c.ptOrigin.y);
            dc.SelectObject(&font);
            dc.SetBkMode(TRANSPARENT);
            size = dc.GetTextExtent(sText);
            dc.TextOut(20, 10, sText);
        }
        const int nLeft = 20 + c.ptOrigin.x;
        const int nTop = 10 + c.ptOrigin.y;
        const SInk ink = FindInk(image);
        ASSERT_GT(ink.nCount, 0);
        EXPECT_GE(ink.nLeft, nLeft - 1) << c.ptOrigin.x << "," << c.ptOrigin.y;
        EXPECT_LE(ink.nRight, nLeft + size.cx) << c.ptOrigin.x << "," << c.ptOrigin.y;
        EXPECT_GE(ink.nTop, nTop) << c.ptOrigin.x << "," << c.ptOrigin.y;
        EXPECT_LT(ink.nBottom, nTop + size.cy) << c.ptOrigin.x << "," << c.ptOrigin.y;
        // The line runs under (or through) the whole text: some row is inked from end to end.
        int nLongest = 0;
        for (int y = 0; y < image.height(); ++y)
        {
            int nRun = 0;
            for (int x = 0; x < image.width(); ++x)
            {
                nRun = Px(image, x, y) == kWhite ? 0 : nRun + 1;
                nLongest = std::max(nLongest, nRun);
            }
        }
        EXPECT_GE(nLongest, size.cx - 2) << c.ptOrigin.x << "," << c.ptOrigin.y;
    }
}

TEST(DcTest, ALineDrawnPieceByPieceMatchesTheWholeMeasure)
{
    // Whole-pixel advances, as GDI's: the pieces of a line add up to the line.
    for (const wchar_t* pszFace : {L"Courier New", L"Arial", L"Consolas"})
    {
        CFont font = MakeFont(-13, pszFace);
        CDC dc;
        dc.SelectObject(&font);
        const std::wstring sLine = L"int main(void) { return 0; }";
        int nSum = 0;
        for (wchar_t c : sLine)
            nSum += dc.GetTextExtent(std::wstring(1, c)).cx;
        if (std::wstring(pszFace) != L"Arial") // kerning may join pairs of a proportional font
        {
            EXPECT_EQ(dc.GetTextExtent(sLine).cx, nSum) << pszFace;
        }
        std::vector<int> aDx(sLine.size());
        int nFit = 0;
        SIZE size;
        ASSERT_TRUE(dc.GetTextExtentExPoint(sLine, 50, &nFit, aDx.data(), &size));
        EXPECT_EQ(aDx.back(), dc.GetTextExtent(sLine).cx) << pszFace;
        EXPECT_EQ(size.cx, aDx.back());
        EXPECT_GT(nFit, 0);
        EXPECT_LE(aDx[std::size_t(nFit - 1)], 50);
        EXPECT_GT(aDx[std::size_t(nFit)], 50);
    }
}

TEST(DcTest, FontHeightFollowsTheWindowsRule)
{
    struct SCase
    {
        const wchar_t* pszFace;
        int nHeight;
    };
    const SCase aCases[] = {{L"Courier New", -13},  {L"Courier New", 16},    {L"Courier New", 20},
                            {L"Arial", -10},        {L"Arial", 15},          {L"Arial", 27},
                            {L"MS Shell Dlg", -11}, {L"MS Shell Dlg 2", 18}, {L"Tahoma", 13}};
    for (const SCase& c : aCases)
    {
        CFont font = MakeFont(c.nHeight, c.pszFace);
        CDC dc;
        dc.SelectObject(&font);
        TEXTMETRICW tm;
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        if (c.nHeight < 0)
        {
            // The character height: the cell without its internal leading.
            EXPECT_EQ(font.GetQFont().pixelSize(), -c.nHeight) << c.pszFace << " " << c.nHeight;
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.nHeight) << c.pszFace << " " << c.nHeight;
        }
        else
            EXPECT_NEAR(tm.tmHeight, c.nHeight, 1) << c.pszFace << " " << c.nHeight;
        // The font remembers the height it was asked for.
        LOGFONTW lf;
        ASSERT_TRUE(font.GetLogFont(&lf));
        EXPECT_EQ(lf.lfHeight, c.nHeight);
        EXPECT_EQ(GetFaceName(lf), c.pszFace);
    }

    // A cell height gets the largest size whose cell fits it, for the interface family (whose
    // first guess comes from its loaded size) as for others, small and large.
    for (const wchar_t* pszFace : {L"MS Sans Serif", L"Arial", L"Courier New"})
        for (int nCell : {8, 13, 14, 17, 24, 60, 150, 199, 201, 400})
        {
            QFont font = MakeFont(nCell, pszFace).GetQFont();
            const int px = font.pixelSize();
            EXPECT_LE(QFontMetrics(font).height(), nCell) << pszFace << " " << nCell;
            font.setPixelSize(px + 1);
            EXPECT_GT(QFontMetrics(font).height(), nCell) << pszFace << " " << nCell;
        }

    CFont zero = MakeFont(0, L"Arial");
    EXPECT_GT(zero.GetQFont().pixelSize(), 8);
    // Tenths of a point at the screen's 96 pixels per inch: 10 pt is 13 pixels.
    CFont points;
    ASSERT_TRUE(points.CreatePointFont(100, L"Arial"));
    LOGFONTW lf;
    points.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -MulDiv(10, CDC().GetDeviceCaps(LOGPIXELSY), 72));
}

TEST(DcTest, FacesResolveToMetricCompatibleFontsAndWeightsCarryOver)
{
    EXPECT_EQ(QFontInfo(MakeFont(-13, L"Courier New").GetQFont()).family(),
              QStringLiteral("Liberation Mono"));
    EXPECT_EQ(QFontInfo(MakeFont(-13, L"Arial").GetQFont()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(MakeFont(-13, L"MS Shell Dlg").GetQFont().family(), QApplication::font().family());
    EXPECT_TRUE(QFontInfo(MakeFont(-13, L"Courier New").GetQFont()).fixedPitch());
    EXPECT_EQ(MakeFont(-13, L"Arial", FW_BOLD).GetQFont().weight(), QFont::Bold);
    EXPECT_EQ(MakeFont(-13, L"Arial", 300).GetQFont().weight(), QFont::Light);

    CDC dc;
    CFont mono = MakeFont(-13, L"Courier New");
    dc.SelectObject(&mono);
    TEXTMETRICW tm;
    dc.GetTextMetrics(&tm);
    // GDI's inverted bit: clear for a fixed-pitch font.
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    EXPECT_EQ(tm.tmAveCharWidth, tm.tmMaxCharWidth);
    EXPECT_EQ(dc.GetTextExtent(L"iiii").cx, dc.GetTextExtent(L"WWWW").cx);
    int aWidths[3];
    ASSERT_TRUE(dc.GetCharWidth('a', 'c', aWidths));
    EXPECT_EQ(aWidths[0], tm.tmAveCharWidth);

    LOGFONTW gui = GetDefaultGuiLogFont();
    EXPECT_LT(gui.lfHeight, 0);
    EXPECT_FALSE(GetFaceName(gui).empty());
}

TEST(DcTest, AMissingFaceFallsBackToItsKindAndTheInterfaceFaceAsTheWidgetsText)
{
    // The family bits choose what stands in for a face that is not installed; the interface face
    // (named, aliased or left empty) falls back for the characters it lacks as the widgets' text
    // does, whatever family bits come with it.
    const QString sSerif = QFontInfo(QFont(QStringLiteral("serif"))).family();
    const QString sSans = QFontInfo(QFont(QStringLiteral("sans-serif"))).family();
    enum class EExpect
    {
        Monospace,
        Family,
        Interface
    };
    struct SCase
    {
        const wchar_t* pszFace;
        BYTE nPitchAndFamily;
        EExpect eExpect;
        const QString* pFamily = nullptr; // for EExpect::Family
    };
    const SCase aCases[] = {
        {L"No Such Face Anywhere", FF_MODERN | FIXED_PITCH, EExpect::Monospace},
        {L"No Such Face Anywhere", FF_ROMAN | VARIABLE_PITCH, EExpect::Family, &sSerif},
        {L"No Such Face Anywhere", FF_SWISS | VARIABLE_PITCH, EExpect::Family, &sSans},
        {L"MS Shell Dlg", FF_SWISS | VARIABLE_PITCH, EExpect::Interface},
        {L"", FF_SWISS | VARIABLE_PITCH, EExpect::Interface},
    };
    for (const SCase& c : aCases)
    {
        LOGFONTW lf;
        lf.lfHeight = -13;
        lf.lfPitchAndFamily = c.nPitchAndFamily;
        SetFaceName(lf, c.pszFace);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        const QFont& qfont = font.GetQFont();
        const std::string sCase =
            QString::fromWCharArray(c.pszFace).toStdString() + " " + std::to_string(c.nPitchAndFamily);
        switch (c.eExpect)
        {
        case EExpect::Monospace:
            EXPECT_TRUE(QFontInfo(qfont).fixedPitch()) << sCase;
            break;
        case EExpect::Family:
            EXPECT_EQ(QFontInfo(qfont).family(), *c.pFamily) << sCase;
            break;
        case EExpect::Interface:
            EXPECT_EQ(qfont.family(), QApplication::font().family()) << sCase;
            EXPECT_EQ(qfont.styleHint(), QApplication::font().styleHint()) << sCase;
            break;
        }
    }
    // The stock font every device context starts with.
    LOGFONTW gui = GetDefaultGuiLogFont();
    CFont stock;
    ASSERT_TRUE(stock.CreateFontIndirect(&gui));
    EXPECT_EQ(stock.GetQFont().styleHint(), QApplication::font().styleHint());
}

TEST(DcTest, TheFontConfigurationReadAheadLeavesFontsAsTheyResolve)
{
    // The program reads the configuration on a thread of its own while this thread goes on with
    // fonts: whether the read is still under way, waited for or left to its object's end, the
    // faces and widths come out the same.
    CDC dc;
    CFont mono = MakeFont(-13, L"Courier New");
    dc.SelectObject(&mono);
    const int nWidth = dc.GetTextExtent(L"WWWW").cx;
    for (const bool bWait : {false, true})
        for (int nRound = 0; nRound < 3; ++nRound)
        {
            CFontConfigPreload preload;
            CFont sans = MakeFont(-15 - nRound, L"Arial");
            EXPECT_EQ(QFontInfo(sans.GetQFont()).family(), QStringLiteral("Liberation Sans"));
            EXPECT_EQ(dc.GetTextExtent(L"WWWW").cx, nWidth);
            if (bWait)
            {
                EXPECT_TRUE(preload.Wait());
            }
        }
}

TEST(DcDeathTest, FontsResolveWhileTheToolkitsFontListIsMadeOnAnotherThread)
{
    // In a process of its own, whose font list is not made yet: the program's start makes it on
    // a thread of its own while this thread asks for its first fonts and shows a window.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool bWhole = true;
            {
                CToolkitPreload preload;
                CDC dc;
                CFont sans = MakeFont(-15, L"Arial");
                dc.SelectObject(&sans);
                bWhole = QFontInfo(sans.GetQFont()).family() == QStringLiteral("Liberation Sans") &&
                         dc.GetTextExtent(L"WWWW").cx > 0;
                QWidget window;
                window.resize(200, 100);
                window.show();
                QApplication::processEvents();
                preload.Wait();
                bWhole = bWhole && QFontDatabase::families().contains(QStringLiteral("Liberation Sans"));
                // The same font asked for again, after the list's thread has ended, is the same.
                CFont again = MakeFont(-15, L"Arial");
                const int nWidth = dc.GetTextExtent(L"WWWW").cx;
                dc.SelectObject(&again);
                bWhole = bWhole && dc.GetTextExtent(L"WWWW").cx == nWidth;
            }
            std::exit(bWhole ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DcTest, FontsAreSharedByCopiesAndHandles)
{
    CFont font = MakeFont(-12, L"Arial");
    CFont copy = font;
    EXPECT_EQ(copy.GetSafeHandle(), font.GetSafeHandle());
    EXPECT_EQ(CFont::FromHandle(font.GetSafeHandle()).GetSafeHandle(), font.GetSafeHandle());

    // A font deleted while selected: the context keeps drawing with it, the handle dies with
    // the last reference.
    QImage image = Canvas(100, 30);
    HFONT hFont = nullptr;
    {
        CImageDC dc(image);
        {
            CFont temporary = MakeFont(-20, L"Arial");
            hFont = temporary.GetSafeHandle();
            dc.SelectObject(&temporary);
        }
        EXPECT_EQ(CFont::FromHandle(hFont).GetSafeHandle(), hFont);
        dc.SetBkMode(TRANSPARENT);
        EXPECT_TRUE(dc.TextOut(2, 2, L"Hi"));
        CDC measure;
        CFont same = MakeFont(-20, L"Arial");
        measure.SelectObject(&same);
        EXPECT_EQ(dc.GetTextExtent(L"Hi"), measure.GetTextExtent(L"Hi"));
        dc.SelectStockObject(DEFAULT_GUI_FONT);
    }
    EXPECT_GT(FindInk(image).nCount, 0);
    EXPECT_TRUE(CFont::FromHandle(hFont).IsNull());
    EXPECT_TRUE(CFont::FromHandle(reinterpret_cast<HFONT>(&image)).IsNull());
}

TEST(DcTest, RightToLeftTextIsDrawnInTheOrderGiven)
{
    CFont font = MakeFont(-24, L"DejaVu Sans");
    const std::wstring sAlef = L"\u05d0";
    const std::wstring sBet = L"\u05d1";
    CDC measure;
    measure.SelectObject(&font);
    const int nAlef = measure.GetTextExtent(sAlef).cx;
    const int nBet = measure.GetTextExtent(sBet).cx;
    ASSERT_GT(nAlef, 5);
    EXPECT_EQ(measure.GetTextExtent(sAlef + sBet).cx, nAlef + nBet);

    const QImage both = DrawnText(sAlef + sBet, font);
    // The same letters drawn one by one, alef on the left: what the pair must look like.
    QImage given = Canvas(200, 40);
    QImage reversed = Canvas(200, 40);
    {
        CImageDC dc(given);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(10, 5, sAlef);
        dc.TextOut(10 + nAlef, 5, sBet);
        CImageDC dc2(reversed);
        dc2.SelectObject(&font);
        dc2.SetBkMode(TRANSPARENT);
        dc2.TextOut(10, 5, sBet);
        dc2.TextOut(10 + nBet, 5, sAlef);
    }
    auto differing = [](const QImage& a, const QImage& b)
    {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    EXPECT_LT(differing(both, given), 10);
    EXPECT_GT(differing(both, reversed), 40);
}

TEST(DcTest, DrawTextAlignsMeasuresAndMarksMnemonics)
{
    CFont font = MakeFont(-14, L"Arial");
    QImage image = Canvas(200, 100);
    CImageDC dc(image);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    const SIZE size = dc.GetTextExtent(L"File");

    // DT_CALCRECT measures without drawing; '&' takes no room.
    RECT rc{10, 10, 10, 10};
    EXPECT_EQ(dc.DrawText(L"&File", &rc, DT_SINGLELINE | DT_CALCRECT), size.cy);
    EXPECT_EQ(rc, (RECT{10, 10, 10 + size.cx, 10 + size.cy}));
    rc = RECT{0, 0, 0, 0};
    dc.DrawText(L"&File", &rc, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    EXPECT_GT(rc.right, size.cx);
    rc = RECT{0, 0, 0, 0};
    dc.DrawText(L"a && b", &rc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(rc.right, dc.GetTextExtent(L"a & b").cx);
    rc = RECT{0, 0, 0, 0};
    EXPECT_EQ(dc.DrawText(L"one\ntwo\r\nthree", &rc, DT_CALCRECT), 3 * size.cy);
    EXPECT_EQ(rc.right, dc.GetTextExtent(L"three").cx);
    // Word breaking keeps lines inside the width.
    rc = RECT{0, 0, 60, 0};
    const int nWrapped = dc.DrawText(L"alpha beta gamma delta", &rc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(nWrapped, 2 * size.cy);
    EXPECT_LE(rc.right, 60);
    EXPECT_EQ(rc.bottom, nWrapped);
    EXPECT_EQ(FindInk(image).nCount, 0);

    // DT_RIGHT puts the text against the right edge, DT_VCENTER in the middle.
    RECT box{20, 20, 180, 60};
    EXPECT_GT(dc.DrawText(L"File", &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE), 0);
    SInk ink = FindInk(image);
    EXPECT_LE(ink.nRight, 179);
    EXPECT_GE(ink.nRight, 176);
    EXPECT_GE(ink.nLeft, 180 - size.cx);
    const int nMiddle = (ink.nTop + ink.nBottom) / 2;
    EXPECT_NEAR(nMiddle, 40, 4);

    // The mnemonic is underlined under its letter only.
    image.fill(Qt::white);
    RECT under{20, 20, 180, 60};
    dc.DrawText(L"&File", &under, DT_LEFT | DT_TOP | DT_SINGLELINE);
    const int nF = dc.GetTextExtent(L"F").cx;
    TEXTMETRICW tm;
    dc.GetTextMetrics(&tm);
    int nUnderRow = -1;
    for (int y = 20 + tm.tmAscent + 1; y < 20 + tm.tmHeight && nUnderRow < 0; ++y)
        if (Px(image, 20 + nF / 2, y) != kWhite)
            nUnderRow = y;
    ASSERT_GE(nUnderRow, 0);
    EXPECT_EQ(Px(image, 20 + nF + 3, nUnderRow), kWhite);
    image.fill(Qt::white);
    dc.DrawText(L"&File", &under, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(Px(image, 20 + nF / 2, nUnderRow), kWhite);

    // An ellipsis keeps a long line inside its rectangle.
    image.fill(Qt::white);
    RECT narrow{10, 70, 70, 90};
    dc.DrawText(L"A rather long title that does not fit", &narrow,
                DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    ink = FindInk(image);
    EXPECT_GT(ink.nCount, 0);
    EXPECT_LT(ink.nRight, 70);
    RECT path{0, 0, 120, 0};
    dc.DrawText(L"/home/user/projects/site/index.php", &path, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(path.right, 120);
}

TEST(DcTest, ExtTextOutFillsClipsAndPlacesCharactersByAdvances)
{
    CFont font = MakeFont(-14, L"Courier New");
    QImage image = Canvas(120, 40);
    {
        CImageDC dc(image);
        dc.SelectObject(&font);
        dc.SetBkColor(kBlue);
        dc.SetTextColor(kRed);
        const RECT rc{0, 0, 30, 20};
        EXPECT_TRUE(dc.ExtTextOut(2, 2, ETO_OPAQUE | ETO_CLIPPED, &rc, L"WWWWWWWWWW"));
        const int aDx[2] = {40, 40};
        dc.SetBkMode(TRANSPARENT);
        EXPECT_TRUE(dc.ExtTextOut(0, 22, 0, nullptr, L"ll", aDx));
    }
    EXPECT_EQ(Px(image, 0, 0), kBlue);
    EXPECT_EQ(Px(image, 29, 19), kBlue);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(Px(image, 30, y), kWhite) << y;
    // The second character starts 40 pixels after the first.
    QImage second = image.copy(35, 20, 50, 20);
    QImage first = image.copy(0, 20, 35, 20);
    EXPECT_GT(FindInk(first).nCount, 0);
    EXPECT_GT(FindInk(second).nCount, 0);
    EXPECT_EQ(FindInk(second).nLeft + 35 - FindInk(first).nLeft, 40);
}

TEST(DcTest, TextAlignmentPicksTheReferencePoint)
{
    CFont font = MakeFont(-16, L"Courier New");
    QImage image = Canvas(200, 60);
    CImageDC dc(image);
    dc.SelectObject(&font);
    dc.SetBkColor(kBlue);
    TEXTMETRICW tm;
    dc.GetTextMetrics(&tm);
    const SIZE size = dc.GetTextExtent(L"abc");

    dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    dc.TextOut(100, 40, L"abc");
    SInk ink = FindInk(image);
    EXPECT_EQ(ink.nRight, 99);
    EXPECT_EQ(ink.nLeft, 100 - size.cx);
    EXPECT_EQ(ink.nTop, 40 - tm.tmAscent);

    image.fill(Qt::white);
    dc.SetTextAlign(TA_UPDATECP);
    dc.MoveTo(10, 5);
    dc.TextOut(0, 0, L"abc");
    dc.TextOut(0, 0, L"abc");
    EXPECT_EQ(dc.GetCurrentPosition(), (POINT{10 + 2 * size.cx, 5}));
    ink = FindInk(image);
    EXPECT_EQ(ink.nLeft, 10);
    EXPECT_EQ(ink.nRight, 10 + 2 * size.cx - 1);
}

TEST(DcTest, ShapesStayInTheirBoxAndMixModesUndoThemselves)
{
    QImage image = Canvas(100, 50);
    CImageDC dc(image);
    CPen red(PS_SOLID, 1, kRed);
    CBrush blue(kBlue);
    dc.SelectObject(&red);
    dc.SelectObject(&blue);
    EXPECT_TRUE(dc.Ellipse(10, 10, 30, 30));
    SInk ink = FindInk(image.copy(0, 0, 40, 50));
    EXPECT_EQ(ink.nLeft, 10);
    EXPECT_EQ(ink.nRight, 29);
    EXPECT_EQ(ink.nTop, 10);
    EXPECT_EQ(ink.nBottom, 29);
    EXPECT_EQ(Px(image, 20, 20), kBlue);
    EXPECT_EQ(Px(image, 10, 10), kWhite); // the corner of the box is outside the ellipse

    const POINT aTriangle[3] = {{40, 40}, {60, 10}, {80, 40}};
    EXPECT_TRUE(dc.Polygon(aTriangle, 3));
    EXPECT_EQ(Px(image, 60, 35), kBlue);
    EXPECT_EQ(Px(image, 42, 12), kWhite);

    // A hatched brush in OPAQUE mode shows the background colour between its lines.
    image.fill(Qt::white);
    CBrush hatch(HS_HORIZONTAL, kRed);
    dc.SelectObject(&hatch);
    dc.SelectStockObject(NULL_PEN);
    dc.SetBkColor(kBlue);
    dc.Rectangle(0, 0, 20, 20);
    int nRed = 0, nBlue = 0;
    for (int y = 0; y < 19; ++y)
    {
        nRed += Px(image, 5, y) == kRed;
        nBlue += Px(image, 5, y) == kBlue;
    }
    EXPECT_GT(nRed, 0);
    EXPECT_GT(nBlue, nRed);

    // R2_XORPEN lines and PATINVERT blocks vanish when drawn twice.
    image.fill(Qt::white);
    const QImage before = image.copy();
    dc.SelectObject(&red);
    dc.SetROP2(R2_XORPEN);
    for (int i = 0; i < 2; ++i)
    {
        dc.MoveTo(0, 5);
        dc.LineTo(50, 45);
        if (i == 0)
        {
            EXPECT_NE(image, before);
        }
    }
    EXPECT_EQ(image, before);
    dc.SetROP2(R2_COPYPEN);
    dc.SelectObject(&blue);
    dc.PatBlt(10, 10, 20, 5, PATINVERT);
    EXPECT_EQ(Px(image, 10, 10), RGB(255, 255, 0));
    dc.PatBlt(10, 10, 20, 5, PATINVERT);
    EXPECT_EQ(image, before);
}

TEST(DcTest, EscapementTurnsTheTextLine)
{
    CFont upright = MakeFont(-16, L"Arial");
    CFont turned;
    ASSERT_TRUE(
        turned.CreateFont(-16, 0, 900, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"));
    const SInk flat = FindInk(DrawnText(L"Sideways", upright, 20, 80, 200, 100));
    const SInk up = FindInk(DrawnText(L"Sideways", turned, 20, 80, 200, 100));
    EXPECT_GT(flat.nRight - flat.nLeft, flat.nBottom - flat.nTop);
    EXPECT_GT(up.nBottom - up.nTop, up.nRight - up.nLeft);
    EXPECT_LE(up.nBottom, 80); // counter-clockwise from the reference point: upwards
}

TEST(DcTest, SaveAndRestoreBringBackObjectsColoursAndClipping)
{
    CFont big = MakeFont(-30, L"Arial");
    CFont small = MakeFont(-10, L"Arial");
    QImage image = Canvas(50, 50);
    CImageDC dc(image);
    CFont* pStockFont = dc.SelectObject(&small);
    ASSERT_NE(pStockFont, nullptr);
    dc.SetTextColor(kRed);
    dc.SetBkMode(OPAQUE);
    const int nSaved = dc.SaveDC();
    EXPECT_GT(nSaved, 0);

    EXPECT_EQ(dc.SelectObject(&big), &small);
    dc.SetTextColor(kBlue);
    dc.SetBkMode(TRANSPARENT);
    dc.IntersectClipRect(0, 0, 10, 10);
    const int nInner = dc.SaveDC();
    EXPECT_EQ(nInner, nSaved + 1);
    dc.SetTextColor(kBlack);

    EXPECT_TRUE(dc.RestoreDC(nSaved)); // drops the inner level too
    EXPECT_EQ(dc.GetCurrentFont(), &small);
    EXPECT_EQ(dc.GetTextColor(), kRed);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    CDC measure;
    measure.SelectObject(&small);
    EXPECT_EQ(dc.GetTextExtent(L"x"), measure.GetTextExtent(L"x"));
    EXPECT_FALSE(dc.RestoreDC(nInner));
    dc.FillSolidRect(RECT{0, 0, 50, 50}, kBlue);
    EXPECT_EQ(Px(image, 40, 40), kBlue); // the clipping went with the restore

    dc.SaveDC();
    dc.SetBkColor(kBlack);
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetBkColor(), kBlue);
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.SelectObject(pStockFont), &small);
}

TEST(DcTest, ClippingAndOriginsWorkInDeviceSpace)
{
    QImage image = Canvas(60, 60);
    {
        CImageDC dc(image);
        EXPECT_EQ(dc.IntersectClipRect(10, 10, 30, 30), SIMPLEREGION);
        EXPECT_EQ(dc.ExcludeClipRect(15, 15, 20, 20), COMPLEXREGION);
        RECT box;
        EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
        EXPECT_EQ(box, (RECT{10, 10, 30, 30}));
        EXPECT_FALSE(dc.PtVisible(16, 16));
        dc.FillSolidRect(RECT{0, 0, 60, 60}, kRed);

        // The clipping stays where it was put when the origin moves.
        dc.SetViewportOrg(5, 5);
        EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
        EXPECT_EQ(box, (RECT{5, 5, 25, 25}));
        dc.SelectClipRgn(nullptr);
        dc.FillSolidRect(RECT{40, 40, 45, 45}, kBlue); // lands at 45..49
        CRgn rgn;
        rgn.CreateRectRgn(0, 50, 10, 60);
        EXPECT_EQ(dc.SelectClipRgn(&rgn), SIMPLEREGION);
        dc.FillSolidRect(RECT{-5, -5, 60, 60}, kBlack);
    }
    EXPECT_EQ(Px(image, 10, 10), kRed);
    EXPECT_EQ(Px(image, 29, 29), kRed);
    EXPECT_EQ(Px(image, 30, 30), kWhite);
    EXPECT_EQ(Px(image, 9, 9), kWhite);
    EXPECT_EQ(Px(image, 17, 17), kWhite);
    EXPECT_EQ(Px(image, 45, 45), kBlue);
    EXPECT_EQ(Px(image, 44, 44), kWhite);
    EXPECT_EQ(Px(image, 0, 55), kBlack);
    EXPECT_EQ(Px(image, 10, 55), kWhite);
    EXPECT_EQ(Px(image, 49, 49), kBlue);
}

TEST(DcTest, MemoryContextsDoubleBufferThroughBitBlt)
{
    QImage screen = Canvas(40, 40);
    CImageDC dc(screen);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&dc));
    CBitmap buffer;
    ASSERT_TRUE(buffer.CreateCompatibleBitmap(&dc, 20, 20));
    CBitmap* pOld = mem.SelectObject(&buffer);
    ASSERT_NE(pOld, nullptr);
    mem.FillSolidRect(RECT{0, 0, 20, 20}, kBlue);
    mem.FillSolidRect(RECT{5, 5, 10, 10}, kRed);
    EXPECT_EQ(mem.GetPixel(6, 6), kRed);
    EXPECT_EQ(mem.GetPixel(25, 6), CLR_INVALID);
    EXPECT_EQ(mem.GetDeviceCaps(HORZRES), 20);

    EXPECT_TRUE(dc.BitBlt(10, 10, 20, 20, &mem, 0, 0, SRCCOPY));
    EXPECT_EQ(Px(screen, 10, 10), kBlue);
    EXPECT_EQ(Px(screen, 15, 15), kRed);
    EXPECT_EQ(Px(screen, 29, 29), kBlue);
    EXPECT_EQ(Px(screen, 30, 30), kWhite);
    EXPECT_EQ(Px(screen, 9, 9), kWhite);
    // The bitmap holds what was drawn into it.
    EXPECT_EQ(FromQRgb(buffer.GetImage()->pixel(6, 6)), kRed);
    EXPECT_EQ(mem.SelectObject(pOld), &buffer);
    // A context that does not draw into an image cannot be a source.
    CDC plain;
    EXPECT_FALSE(dc.BitBlt(0, 0, 5, 5, &plain, 0, 0, SRCCOPY));
}

TEST(DcTest, InvertingDrawingsUndoThemselves)
{
    QImage image = Canvas(40, 40);
    image.setPixel(5, 5, qRgb(10, 20, 30));
    const QImage before = image.copy();
    CImageDC dc(image);
    const RECT rc{2, 2, 30, 20};
    dc.InvertRect(&rc);
    EXPECT_EQ(Px(image, 2, 2), kBlack);
    EXPECT_EQ(Px(image, 5, 5), RGB(245, 235, 225));
    EXPECT_EQ(Px(image, 30, 2), kWhite);
    dc.InvertRect(&rc);
    EXPECT_EQ(image, before);

    dc.DrawFocusRect(&rc);
    // Every other pixel of the frame; the inside untouched.
    EXPECT_EQ(Px(image, 2, 2), kBlack);
    EXPECT_EQ(Px(image, 3, 2), kWhite);
    EXPECT_EQ(Px(image, 4, 2), kBlack);
    EXPECT_EQ(Px(image, 2, 4), kBlack);
    EXPECT_EQ(Px(image, 10, 10), kWhite);
    dc.DrawFocusRect(&rc);
    EXPECT_EQ(image, before);
}

TEST(DcTest, SystemColoursComeFromThePaletteWithWindowsNumbers)
{
    const QPalette pal = QApplication::palette();
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), FromQColor(pal.color(QPalette::Base)));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), FromQColor(pal.color(QPalette::Text)));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), FromQColor(pal.color(QPalette::Highlight)));
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), FromQColor(pal.color(QPalette::Button)));
    EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), FromQColor(pal.color(QPalette::Disabled, QPalette::Text)));
    // Elements the palette has no role for keep the Windows defaults.
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(153, 180, 209));
    EXPECT_EQ(GetDefaultSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    EXPECT_EQ(GetSysColor(999), 0u);

    // Stock objects have the GDI colours.
    QImage image = Canvas(10, 10, kBlue);
    {
        CImageDC dc(image);
        CBrush brush;
        ASSERT_TRUE(brush.CreateStockObject(LTGRAY_BRUSH));
        const RECT rc{0, 0, 5, 5};
        dc.FillRect(&rc, &brush);
        EXPECT_FALSE(CPen().CreateStockObject(WHITE_BRUSH));
    }
    EXPECT_EQ(Px(image, 0, 0), RGB(192, 192, 192));
}

namespace
{

class CPainted : public CWnd
{
public:
    std::function<void(CPaintDC&)> paint;
    int nPaints = 0;

protected:
    void OnPaint() override
    {
        ++nPaints;
        CPaintDC dc(this);
        if (paint)
            paint(dc);
    }
};

} // namespace

TEST(DcTest, WindowContextsDrawInThePaintPassAndInvalidateOutsideIt)
{
    CPainted wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 120, 80}, WS_POPUP | WS_VISIBLE));
    RECT rcPaint{};
    bool bCouldDraw = false;
    wnd.paint = [&](CPaintDC& dc)
    {
        rcPaint = dc.m_ps.rcPaint;
        bCouldDraw = dc.CanDraw();
        dc.FillSolidRect(RECT{0, 0, 120, 80}, kBlue);
        dc.FillSolidRect(RECT{10, 10, 20, 20}, kRed);
    };
    const QImage image = wnd.GetWidget()->grab().toImage();
    EXPECT_TRUE(bCouldDraw);
    EXPECT_EQ(rcPaint, (RECT{0, 0, 120, 80}));
    EXPECT_EQ(Px(image, 10, 10), kRed);
    EXPECT_EQ(Px(image, 20, 20), kBlue);

    // Outside the paint pass: measuring works, drawing asks for a repaint of what it touches.
    CApp::PumpMessages(50);
    {
        CClientDC dc(&wnd);
        EXPECT_FALSE(dc.CanDraw());
        CFont font = MakeFont(-14, L"Arial");
        dc.SelectObject(&font);
        QImage reference = Canvas(10, 10);
        CImageDC refDc(reference);
        refDc.SelectObject(&font);
        EXPECT_EQ(dc.GetTextExtent(L"Measure me"), refDc.GetTextExtent(L"Measure me"));
        const int nBefore = wnd.nPaints;
        dc.FillSolidRect(RECT{30, 30, 40, 40}, kRed);
        for (int i = 0; i < 50 && wnd.nPaints == nBefore; ++i)
            CApp::PumpMessages(10);
        EXPECT_GT(wnd.nPaints, nBefore);
    }
    CPaintDC outside(&wnd);
    EXPECT_FALSE(outside.CanDraw());
    EXPECT_TRUE(outside.m_ps.rcPaint.IsEmpty());
    EXPECT_GT(outside.GetTextExtent(L"x").cx, 0);
    wnd.DestroyWindow();
}

TEST(DcTest, DeviceCapsDescribeTheSurface)
{
    QImage image = Canvas(64, 32);
    CImageDC dc(image);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 64);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 32);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    CDC screen;
    EXPECT_GT(screen.GetDeviceCaps(LOGPIXELSY), 0);
    EXPECT_GT(screen.GetDeviceCaps(HORZRES), 0);
    // Drawing on a context with nothing to draw on fails without harm.
    EXPECT_FALSE(screen.TextOut(0, 0, L"nowhere"));
    EXPECT_FALSE(screen.Rectangle(0, 0, 5, 5));
    EXPECT_EQ(screen.StartDoc(L"not a printer"), SP_ERROR);
    // A surface the toolkit cannot paint on only measures.
    QImage indexed(8, 8, QImage::Format_Indexed8);
    CImageDC cannot(indexed);
    EXPECT_FALSE(cannot.CanDraw());
    EXPECT_FALSE(cannot.LineTo(5, 5));
}
