// The view screen of a real edit view: margins laid out beside the text
// area, mouse events routed to the strip under the pointer, line numbers
// clicked and dragged, and the whole view painted.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IViewScreen.h"
#include "Win/Gui/Gdi.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

// A margin of a fixed width that counts what reaches it.
class CTestMargin : public IViewScreenItem
{
public:
    explicit CTestMargin(int nWidth) : m_nWidth(nWidth) {}
    void Release() override { ++m_nReleased; }
    int GetWidth() override { return m_nWidth; }
    void SetScreen(IViewScreen*) override {}
    void SetRect(const Win::RECT& rc) override { m_rc = rc; }
    void Draw(Win::CDC*, const Win::RECT&) override {}
    int OnLButtonDown(int, int, int) override { return ++m_nDown; }
    void OnContextMenu(int, int) override {}
    int OnLButtonUp(int, int, int) override { return ++m_nUp; }
    int OnMouseMove(int, int, int) override { return ++m_nMove; }
    std::wstring GetName() override { return L"CTestMargin"; }

    int m_nWidth;
    Win::RECT m_rc{};
    int m_nDown = 0;
    int m_nUp = 0;
    int m_nMove = 0;
    int m_nReleased = 0;
};

std::wstring Numbered(int nCount)
{
    std::wstring s;
    for (int i = 0; i < nCount; ++i)
        s += std::wstring(i ? L"\n" : L"") + L"row " + std::to_wstring(i + 1);
    return s;
}

TEST(Screen, TheLineNumberMarginTakesTheDigitsOfTheLineCount)
{
    struct SCase
    {
        int nLines;
        int nDigits;
    };
    int nDigitWidth = 0;
    for (const SCase& c : {SCase{1, 1}, SCase{9, 1}, SCase{10, 2}, SCase{1000, 4}})
    {
        SEditView view(c.nLines == 1 ? std::wstring() : Numbered(c.nLines));
        const int nLeft = view.pView->GetViewScreen()->GetTextScreen()->GetRect().left;
        if (!nDigitWidth)
            nDigitWidth = nLeft - 3;
        EXPECT_EQ(nLeft, c.nDigits * nDigitWidth + 3) << c.nLines << " lines";
        EXPECT_EQ(view.pView->GetViewScreen()->GetTextAreaRect().left, nLeft);
    }
    EXPECT_GT(nDigitWidth, 0);

    // The margin grows as the document does, and goes when numbers are off.
    SEditView view(Numbered(9));
    IViewScreen* pScreen = view.pView->GetViewScreen();
    view.Insert(0, 0, L"\n");
    EXPECT_EQ(pScreen->GetTextScreen()->GetRect().left, 2 * nDigitWidth + 3);
    ISettings* pSettings = view.pView->GetSettings();
    pSettings->SetShowLineNumbers(false);
    EXPECT_EQ(pScreen->GetTextScreen()->GetRect().left, 0);
    pSettings->SetShowLineNumbers(true);
    EXPECT_EQ(pScreen->GetTextScreen()->GetRect().left, 2 * nDigitWidth + 3);
}

TEST(Screen, MarginsAreAddedInPlaceAndMouseEventsReachTheStripUnderThePointer)
{
    // The screen calls Release on its items when it goes, so they must outlive the view.
    CTestMargin breakpoints(16);
    CTestMargin folding(10);
    CTestMargin changes(4);
    SEditView view(Numbered(5));
    IViewScreen* pScreen = view.pView->GetViewScreen();
    const int nNumbers = pScreen->GetTextScreen()->GetRect().left;
    pScreen->AddItem(&breakpoints, -1);
    // Position 5 on a list of two appends.
    pScreen->AddItem(&folding, 5);
    EXPECT_EQ(breakpoints.m_rc.left, nNumbers);
    EXPECT_EQ(folding.m_rc.left, nNumbers + 16);
    EXPECT_EQ(pScreen->GetTextScreen()->GetRect().left, nNumbers + 26);
    // Position 1 goes between the line numbers and the breakpoints.
    pScreen->AddItem(&changes, 1);
    EXPECT_EQ(changes.m_rc.left, nNumbers);
    EXPECT_EQ(breakpoints.m_rc.left, nNumbers + 4);

    int nTextDown = 0;
    int nTextUp = 0;
    ITextScreenArea* pText = pScreen->GetTextScreen();
    boost::signals2::scoped_connection c1 = pText->sigTextLButtonDown.connect([&](int, int, int) { ++nTextDown; });
    boost::signals2::scoped_connection c2 = pText->sigTextLButtonUp.connect([&](int, int, int) { ++nTextUp; });
    const int xBreakpoints = nNumbers + 4 + 3;
    const int xText = pText->GetRect().left + 20;
    // Pressed over a margin, released over the text: the margin gets both.
    view.wnd.sigLButtonDown(xBreakpoints, 5, 0);
    view.wnd.sigMouseMove(xText, 5, 0);
    view.wnd.sigLButtonUp(xText, 5, 0);
    EXPECT_EQ(breakpoints.m_nDown, 1);
    EXPECT_EQ(breakpoints.m_nMove, 1);
    EXPECT_EQ(breakpoints.m_nUp, 1);
    EXPECT_EQ(nTextUp, 0);
    // Over the text, the text area's own signals.
    view.wnd.sigLButtonDown(xText, 5, 0);
    view.wnd.sigLButtonUp(xText, 5, 0);
    EXPECT_EQ(nTextDown, 1);
    EXPECT_EQ(nTextUp, 1);
    EXPECT_EQ(breakpoints.m_nDown, 1);
}

TEST(Screen, LineNumbersSelectWholeLinesByClickAndDrag)
{
    SEditView view(Numbered(30));
    const Win::SIZE cell = view.Cell();
    const auto row = [&](int nLine) { return nLine * cell.cy + cell.cy / 2; };
    const auto sel = [&]
    {
        const SViewRange range = view.Selection()->GetSel();
        return std::make_pair(range.begin.GetPos(), range.end.GetPos());
    };
    struct SCase
    {
        const char* szName;
        int nDown;
        int nTo; // -1: no drag
        CTextPoint begin;
        CTextPoint end;
    };
    const SCase aCases[] = {
        {"click: the line with its break", 3, -1, {0, 3}, {0, 4}},
        {"click on the last line: to its end", 29, -1, {0, 29}, {6, 29}},
        {"drag down: to the end of the hovered line", 2, 5, {0, 2}, {5, 5}},
        {"drag up: from the end of the anchor line", 6, 4, {5, 6}, {0, 4}},
    };
    view.Visible()->SetOffset(0, 0);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        view.wnd.sigLButtonDown(2, row(c.nDown), 0);
        if (c.nTo >= 0)
            view.wnd.sigMouseMove(2, row(c.nTo), 0);
        view.wnd.sigLButtonUp(2, row(c.nTo >= 0 ? c.nTo : c.nDown), 0);
        EXPECT_EQ(sel(), std::make_pair(c.begin, c.end));
    }

    // The document shrinks under a drag: the lines are taken as far as they go.
    view.wnd.sigLButtonDown(2, row(9), 0);
    view.Delete(0, 3, 0, 29);
    EXPECT_NO_THROW(view.wnd.sigMouseMove(2, row(12), 0));
    EXPECT_EQ(sel(), std::make_pair(CTextPoint(0, 3), CTextPoint(6, 3)));
    EXPECT_NO_THROW(view.wnd.sigMouseMove(2, row(1), 0));
    EXPECT_EQ(sel(), std::make_pair(CTextPoint(6, 3), CTextPoint(0, 1)));
    view.wnd.sigLButtonUp(2, row(1), 0);
}

// The painted view: line numbers in the margin (none on wrapped rows), the
// selection in its colour, and wrapped text. The picture is kept beside the
// tests as editview.png.
TEST(Screen, ThePaintedViewShowsNumbersSelectionAndWrappedLines)
{
    SEditView view(L"<?php\n// A comment long enough to wrap in a narrow view, and then some more words.\n"
                   L"function greet($name) {\n    return \"Hello, $name\";\n}\n\necho greet('world');\n",
                   Win::RECT{0, 0, 320, 220}, true);
    const Win::SIZE cell = view.Cell();
    ASSERT_GT(view.Buffer()->GetLinesCount(), 8) << "line 2 wraps";
    view.Select(0, 2 + (view.Buffer()->GetLinesCount() - 8), 8, 3 + (view.Buffer()->GetLinesCount() - 8));

    QImage image(320, 220, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        Win::CDC* pDC = nullptr;
        Win::CImageDC dc(image);
        pDC = &dc;
        view.wnd.sigPaint(pDC);
    }
    const char* szDir = std::getenv("QM_SCREENSHOT_DIR");
    image.save(QString::fromStdString(std::string(szDir ? szDir : ".") + "/editview.png"));

    const int nLeft = view.pView->GetViewScreen()->GetTextScreen()->GetRect().left;
    const auto inkIn = [&](int x1, int x2, int nRow)
    {
        int nInk = 0;
        const QRgb background = image.pixel(x1, nRow * cell.cy + 1);
        for (int y = nRow * cell.cy; y < (nRow + 1) * cell.cy; ++y)
            for (int x = x1; x < x2; ++x)
                if (image.pixel(x, y) != background)
                    ++nInk;
        return nInk;
    };
    EXPECT_GT(inkIn(0, nLeft - 2, 0), 0) << "a number on the first row";
    EXPECT_GT(inkIn(0, nLeft - 2, 1), 0) << "a number on the comment's first row";
    EXPECT_EQ(inkIn(0, nLeft - 2, 2), 0) << "no number where the comment wraps";
    EXPECT_GT(inkIn(nLeft, 320, 2), 0) << "the wrapped text";
    // The selection colour fills the selected cells.
    const Win::COLORREF cr = Win::GetSysColor(Win::COLOR_HOTLIGHT);
    const QRgb selected = qRgb(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
    int nSelected = 0;
    for (int y = 0; y < 220; ++y)
        for (int x = nLeft; x < 320; ++x)
            if (image.pixel(x, y) == selected)
                ++nSelected;
    EXPECT_GT(nSelected, 20 * cell.cy);
}

} // namespace
} // namespace QM::Editor::Test
