// The colour preview: where a sample's characters go, which colours they are drawn in, the
// editor picture and what a click on it reports, and the preview's font.
#include "Quillmere/ColorSchemes/ColorPreview.h"

#include "Interface/Base/Exception.h"
#include "Quillmere/ColorSchemes/tests/ColorFixture.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/QtConvert.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace QM::SDK;
using ColorTest::Text;

namespace
{

class ColorPreview : public ColorTest::CColorFixture
{
protected:
    void SetUp() override
    {
        CColorFixture::SetUp();
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 420, 200}, Win::WS_POPUP | Win::WS_VISIBLE));
        m_pPreview = std::make_unique<CColorPreview>(m_pManager.get());
        ASSERT_TRUE(m_pPreview->CreatePreview(&m_host, Win::RECT{0, 0, 400, 180}));
        m_pPreview->m_sigPick.connect([this](IPreferenceVariable* p) { m_aPicked.push_back(p->GetName()); });
    }
    void TearDown() override
    {
        m_pPreview.reset();
        m_host.DestroyWindow();
    }
    // Paints the preview as its window would be painted and returns the picture.
    QImage Paint()
    {
        QImage image(400, 180, QImage::Format_RGB32);
        image.fill(Qt::black);
        Win::CImageDC dc(image);
        m_pPreview->Paint(dc);
        return image;
    }
    static Win::COLORREF At(const QImage& image, int x, int y)
    {
        const QRgb rgb = image.pixel(x, y);
        return Win::RGB(Win::BYTE(qRed(rgb)), Win::BYTE(qGreen(rgb)), Win::BYTE(qBlue(rgb)));
    }
    static int Distance(Win::COLORREF a, Win::COLORREF b)
    {
        return std::abs(Win::GetRValue(a) - Win::GetRValue(b)) +
               std::abs(Win::GetGValue(a) - Win::GetGValue(b)) +
               std::abs(Win::GetBValue(a) - Win::GetBValue(b));
    }
    // Whether text in cr shows on the ground in the rectangle: a pixel nearer to cr than to the
    // ground (glyph edges are smoothed, so the exact colour need not appear).
    static bool Shows(const QImage& image, const Win::RECT& rc, Win::COLORREF cr, Win::COLORREF crGround)
    {
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (Distance(At(image, x, y), cr) < Distance(At(image, x, y), crGround))
                    return true;
        return false;
    }

    Win::CWnd m_host;
    std::unique_ptr<CColorPreview> m_pPreview;
    std::vector<std::wstring> m_aPicked;
};

} // namespace

TEST_F(ColorPreview, ASampleIsDrawnCharacterByCharacterInItsVariablesColours)
{
    const Win::COLORREF crGround = Win::RGB(10, 20, 30);
    Var(L"Editor:Background")->SetColor(SPrefColor{0, crGround, 0}, false, true);
    Var(L"CSS:CSS Base")->SetColor(SPrefColor{0, Win::RGB(200, 0, 0), Win::RGB(255, 255, 0)}, false, true);
    Var(L"PHP:PHP Keyword")
        ->SetColor(SPrefColor{PrefColorForeTransparent, 0, Win::RGB(0, 0, 255)}, false, true);
    m_pPreview->SetSample(
        {{Var(L"PHP:PHP String"), L"W\nW"}, {Var(L"CSS:CSS Base"), L"W"}, {Var(L"PHP:PHP Keyword"), L"W"}},
        L"PHP");
    const QImage image = Paint();
    const std::vector<SPreviewChar>* pChars = m_pPreview->GetCharacters();
    ASSERT_NE(pChars, nullptr);
    ASSERT_EQ(pChars->size(), 5u);
    const Win::RECT first = (*pChars)[0].m_rc;
    EXPECT_EQ(first.left, 10);
    EXPECT_EQ(first.top, 10);
    // After the line feed: back at the left margin, one line lower.
    EXPECT_EQ((*pChars)[2].m_rc.left, 10);
    EXPECT_EQ((*pChars)[2].m_rc.top, 10 + (first.bottom - first.top));
    EXPECT_EQ((*pChars)[3].m_rc.left, (*pChars)[2].m_rc.right);

    // A transparent background shows the group's ground behind the text colour.
    EXPECT_TRUE(Shows(image, first, Win::RGB(0, 136, 0), crGround));
    EXPECT_EQ(At(image, first.left, first.top), crGround);
    // An opaque background fills the cell.
    const Win::RECT css = (*pChars)[3].m_rc;
    EXPECT_EQ(At(image, css.left, css.top), Win::RGB(200, 0, 0));
    EXPECT_TRUE(Shows(image, css, Win::RGB(255, 255, 0), Win::RGB(200, 0, 0)));
    // A transparent text colour draws the text in the ground colour: nothing shows.
    const Win::RECT keyword = (*pChars)[4].m_rc;
    EXPECT_FALSE(Shows(image, keyword, Win::RGB(0, 0, 255), crGround));

    // A later sample for the group wins.
    m_pPreview->SetSample({{Var(L"PHP:PHP String"), L"xy"}}, L"PHP");
    EXPECT_EQ(m_pPreview->GetCharacters()->size(), 2u);
    m_pPreview->SetGroup(L"Java Script");
    EXPECT_EQ(m_pPreview->GetCharacters(), nullptr);
}

TEST_F(ColorPreview, TheEditorPictureFollowsItsColoursAndAClickNamesThePartUnderIt)
{
    m_pPreview->BuildFont();
    m_pPreview->SetGroup(L"Editor");
    QImage image = Paint();
    EXPECT_EQ(At(image, 200, 170), Win::RGB(255, 255, 255));
    const Win::RECT active = m_pPreview->GetActiveLineArea();
    const Win::RECT numbers = m_pPreview->GetLineNumberArea();
    ASSERT_GT(active.bottom, active.top);
    EXPECT_EQ(active.left, 26);
    EXPECT_EQ(At(image, 300, (active.top + active.bottom) / 2), Win::RGB(187, 187, 170));
    EXPECT_EQ(numbers.left, 10);
    EXPECT_EQ(numbers.right, 25);

    m_pPreview->Pick(Win::POINT{300, (active.top + active.bottom) / 2});
    m_pPreview->Pick(Win::POINT{12, numbers.top + 2});
    m_pPreview->Pick(Win::POINT{200, 170});
    EXPECT_EQ(m_aPicked, (std::vector<std::wstring>{L"Editor:Active Line", L"Editor:Line numbers",
                                                    L"Editor:Background"}));

    // An edit of the ground colour shows at the next painting.
    Var(L"Editor:Background")->SetColor(SPrefColor{0, Win::RGB(30, 30, 30), 0}, false, true);
    image = Paint();
    EXPECT_EQ(At(image, 200, 170), Win::RGB(30, 30, 30));
}

TEST_F(ColorPreview, TheFontFollowsTheEditorFontNameButKeepsItsSize)
{
    m_pPreview->BuildFont();
    Win::LOGFONTW before;
    m_pPreview->GetFont().GetLogFont(&before);
    EXPECT_EQ(Win::GetFaceName(before), L"Liberation Mono");
    Var(L"editor_fontsize")->SetInt(30, false, true);
    Var(L"editor_fontname")->SetString(L"Liberation Serif", false, true);
    Win::LOGFONTW after;
    m_pPreview->GetFont().GetLogFont(&after);
    EXPECT_EQ(Win::GetFaceName(after), L"Liberation Serif");
    EXPECT_EQ(after.lfHeight, before.lfHeight);
}

TEST(ColorPreviewAlone, WithoutTheEditorFontVariablesASampleIsRefused)
{
    PrefsTest::CFakeStore store;
    CASManager manager(nullptr, &store);
    CColorPreview preview(&manager);
    try
    {
        preview.SetSample({}, L"PHP");
        ADD_FAILURE() << "no error";
    }
    catch (const QM::Base::CWorkError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"m_pFontName"), std::wstring::npos);
        EXPECT_EQ(e.GetLine(), 23);
    }
    // Painting goes on with the context's own font.
    manager.AddColorVariable(L"Background", L"Editor", SPrefColor{0, Win::RGB(1, 2, 3), 0}, 1);
    preview.SetGroup(L"Editor");
    QImage image(60, 40, QImage::Format_RGB32);
    Win::CImageDC dc(image);
    EXPECT_NO_THROW(preview.Paint(dc));
}
