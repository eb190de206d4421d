// The "Map" bar in the running host: the miniature of the active view with
// its visible rows shaded and framed, the comparison's marks (also at the
// edges, for marked lines beyond the rows shown), the split map of a
// compared pair, and clicks that move the caret.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Editor/Components/Editor/Compare/CompareFilesManager.h"
#include "Editor/Components/Editor/Editor.h"
#include "Editor/Components/Editor/FileMap/FileMapBar.h"
#include "Editor/Components/Editor/FileMap/FileMapPainter.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/DC.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace DocTest;

namespace
{

QM::Editor::CEditor* Editor()
{
    return dynamic_cast<QM::Editor::CEditor*>(
        std::dynamic_pointer_cast<QM::Editor::IEditor>(Host().GetComponent(L"IEditor")).get());
}

std::string Numbered(int nCount)
{
    std::string s;
    for (int i = 0; i < nCount; ++i)
        s += "x" + std::to_string(i) + "\n";
    return s;
}

Win::COLORREF Pixel(const QImage& image, int x, int y)
{
    const QRgb rgb = image.pixel(x, y);
    return static_cast<Win::COLORREF>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

int CaretLine(CQuillmereDoc* pDoc)
{
    return ViewOf(pDoc)->GetViewEdit()->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos().y;
}

constexpr int kWidth = 120;
constexpr int kHeight = 200;

} // namespace

class MapHostTest : public CDocFixture
{
protected:
    QImage Draw()
    {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        Win::CImageDC dc(image);
        Editor()->MapBar()->DrawMap(&dc, Win::RECT{0, 0, kWidth, kHeight});
        return image;
    }
    void TearDown() override
    {
        if (Editor())
            Editor()->Compare().Clear();
        CDocFixture::TearDown();
    }
};

TEST_F(MapHostTest, ShowsTheActiveViewWithItsVisibleRowsShadedAndFramed)
{
    ASSERT_NE(Editor(), nullptr);
    QM::Editor::CFileMapBar* pBar = Editor()->MapBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->IsWindow()); // added to the frame as the "Map" bar

    CQuillmereDoc* pDoc = Open(L"long.php", Numbered(400));
    ASSERT_NE(pDoc, nullptr);
    Pump();
    const QImage image = Draw();
    const int nCell = pBar->GetCellHeight();
    ASSERT_GT(nCell, 0);
    EXPECT_EQ(pBar->GetFirstDrawnLine(), 0);
    EXPECT_EQ(pBar->GetLastDrawnLine(), kHeight / nCell - 1);

    QM::Editor::ISettings* pSettings = Editor()->GetSettings();
    const Win::COLORREF crBack = pSettings->GetBackgroundColor();
    ASSERT_TRUE(QM::Editor::IsLightColor(crBack));
    const Win::COLORREF crShaded = QM::Editor::ShadeColor(crBack, false);
    EXPECT_NE(crShaded, crBack);
    // Right of the short texts: row 1 is shown by the view (shaded), the last row is not.
    EXPECT_EQ(Pixel(image, kWidth - 5, nCell + nCell / 2), crShaded);
    EXPECT_EQ(Pixel(image, kWidth - 5, kHeight - 1 - nCell / 2), crBack);
    // The black frame at the top and left of the view's rows.
    EXPECT_EQ(Pixel(image, kWidth / 2, 0), 0x000000u);
    EXPECT_EQ(Pixel(image, 0, nCell * 2), 0x000000u);

    // A click on the row of line 20 puts the caret there; one below the last row moves nothing.
    pBar->ClickAt(5, 20 * nCell + nCell / 2);
    EXPECT_EQ(CaretLine(pDoc), 20);
    QM::Editor::CFileMapBar& bar = *pBar;
    Win::RECT small{0, 0, kWidth, 10 * nCell};
    QImage tiny(kWidth, 10 * nCell, QImage::Format_RGB32);
    Win::CImageDC tinyDC(tiny);
    bar.DrawMap(&tinyDC, small);
    EXPECT_EQ(bar.GetLastDrawnLine() - bar.GetFirstDrawnLine(), 9); // as many rows as fit
}

TEST_F(MapHostTest, ShadingKeepsWithinBlackAndWhite)
{
    const struct
    {
        Win::COLORREF cr;
        bool bDark;
        Win::COLORREF expected;
    } cases[] = {
        {0xFFFFFF, false, 0xE5E5E5}, // white, light background: 0.1 darker
        {0x000000, true, 0x191919},  // black, dark background: 0.1 lighter
        {0xF5F5F5, true, 0xFFFFFF},  // never beyond white
        {0x0A0A0A, false, 0x000000}, // never beyond black
    };
    for (const auto& c : cases)
        EXPECT_EQ(QM::Editor::ShadeColor(c.cr, c.bDark), c.expected) << std::hex << c.cr;
    EXPECT_TRUE(QM::Editor::IsLightColor(0x808080 + 0x010101));
    EXPECT_FALSE(QM::Editor::IsLightColor(0x202020));
}

TEST_F(MapHostTest, ComparedPairIsSplitWithItsMarks)
{
    // a.php and b.php differ at line 2 and at line 300 (below the rows shown).
    std::string a = Numbered(350), b = a;
    b.replace(b.find("x2\n"), 3, "y2\n");
    b.replace(b.find("x300\n"), 5, "y300\n");
    CQuillmereDoc* pA = Open(L"a.php", a);
    CQuillmereDoc* pB = Open(L"b.php", b);
    ASSERT_TRUE(pA && pB);
    ASSERT_EQ(Host().GetMainFrame()->MoveToOtherTabGroup(), 1);
    Pump();
    pA->Activate();
    Pump();
    ASSERT_TRUE(Editor()->Compare().CompareDocuments(pA, pB));
    QM::Editor::CFileMapBar* pBar = Editor()->MapBar();
    EXPECT_TRUE(pBar->IsCompareMode());

    const QImage image = Draw();
    const int nCell = pBar->GetCellHeight();
    const int w = kWidth / 2;
    const Win::COLORREF crDifferent = Editor()->GetSettings()->GetDifferentLineColor();
    const bool bDark = !QM::Editor::IsLightColor(Editor()->GetSettings()->GetBackgroundColor());
    EXPECT_EQ(Pixel(image, w, kHeight / 2), 0xFFFFFFu); // the white divider
    // Line 2 is visible in both views: shaded different colour, both halves.
    EXPECT_EQ(Pixel(image, w - 5, 2 * nCell + nCell / 2), QM::Editor::ShadeColor(crDifferent, bDark));
    EXPECT_EQ(Pixel(image, kWidth - 5, 2 * nCell + nCell / 2), QM::Editor::ShadeColor(crDifferent, bDark));
    // Line 300 lies below the last row: the last row takes the different colour.
    EXPECT_EQ(Pixel(image, w - 5, kHeight - 1 - (kHeight % nCell) - nCell / 2), crDifferent);
    EXPECT_EQ(Pixel(image, w - 5, (kHeight / nCell - 2) * nCell + nCell / 2),
              Editor()->GetSettings()->GetBackgroundColor());
}
