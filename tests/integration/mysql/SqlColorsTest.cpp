// The colour and font preferences of the SQL regions in the running program: the "SQL" group of
// the colour page with its sample, regions of one name painted alike, and a keyword colour
// changed there as an open document shows it at its next paint.
#include "tests/integration/mysql/SqlDocHost.h"

namespace SqlDocTest
{

using SqlColors = SqlDocuments;

namespace
{

QM::SDK::IASManager& Prefs()
{
    return *Host().Get().GetASManager();
}

} // namespace

TEST_F(SqlColors, TheColourPageListsTheFourSqlColoursWithASample)
{
    auto* pPrefs = dynamic_cast<QM::SDK::CASManager*>(&Prefs());
    ASSERT_NE(pPrefs, nullptr);
    QM::SDK::CColorTab* pPage = pPrefs->GetColors()->GetPage();
    ASSERT_NE(pPage, nullptr);
    const QM::SDK::SColorGroup* pSql = nullptr;
    for (const QM::SDK::SColorGroup& group : pPage->GetGroups())
        if (group.m_sName == L"SQL")
            pSql = &group;
    ASSERT_NE(pSql, nullptr);
    VS aNames;
    for (QM::SDK::IPreferenceVariable* pVar : pSql->m_aVariables)
        aNames.push_back(pVar->GetName());
    EXPECT_EQ(aNames, (VS{L"SQL:SQL Keyword", L"SQL:SQL Base", L"SQL:SQL String", L"SQL:SQL Comment"}));
    pPage->GetPreview().SetGroup(L"SQL");
    const auto* pChars = pPage->GetPreview().GetCharacters();
    ASSERT_NE(pChars, nullptr) << "the sample Plugins/MySQLData/cp_sql.xml";
    EXPECT_GT(pChars->size(), 100u);
    for (const wchar_t* szFont : {L"SQL:SQL Keyword_fnt", L"SQL:SQL Base_fnt", L"SQL:SQL String_fnt",
                                  L"SQL:SQL Comment_fnt"})
        EXPECT_NE(Prefs().GetVariable(szFont), nullptr) << Win::ToUtf8(szFont);
}

// Regions of one name are painted alike: they share one colour and one font variable.
TEST_F(SqlColors, RegionsOfOneNameShareTheirColourAndFont)
{
    const DbDesk::SSQLRegionSet& r = Plugin()->GetRegionKeeper()->GetRegionSet();
    QM::SDK::IPreferenceVariable* pString = Prefs().GetVariable(L"SQL:SQL String");
    QM::SDK::IPreferenceVariable* pFont = Prefs().GetVariable(L"SQL:SQL String_fnt");
    ASSERT_NE(pString, nullptr);
    ASSERT_NE(pFont, nullptr);
    const QM::SDK::SPrefColor before = pString->GetColor();
    EXPECT_EQ(before.m_crFore, Win::RGB(0, 136, 0));
    const QM::SDK::SPrefColor purple{0, Win::RGB(250, 250, 240), Win::RGB(120, 0, 160)};
    pString->SetColor(purple, false, true);
    pFont->SetInt(2, false, true);
    Prefs().ApplyAll();
    for (QM::SyntaxParser::CSynRegion* p : {r.m_pStringOpen, r.m_pString, r.m_pStringClose})
    {
        EXPECT_EQ(p->GetColor(), purple);
        EXPECT_EQ(p->GetFontStyle(), 2);
    }
    EXPECT_EQ(r.m_pKeyword->GetColor().m_crFore, Win::RGB(0, 0, 255)) << "another name keeps its colour";
    EXPECT_EQ(r.m_pKeyword->GetFontStyle(), 0);
    pString->SetColor(before, false, true);
    pFont->SetInt(0, false, true);
    Prefs().ApplyAll();
    EXPECT_EQ(r.m_pString->GetColor(), before);
}

namespace
{

// How many pixels of the picture are mostly of that colour channel (text is drawn smoothed over the
// line's own background, so few pixels are exactly the text colour).
int Count(const QImage& image, const QColor& color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            const bool bBlue = c.blue() > 150 && c.red() < 90 && c.green() < 90;
            const bool bRed = c.red() > 150 && c.green() < 90 && c.blue() < 90;
            n += (color.blue() > color.red() ? bBlue : bRed) ? 1 : 0;
        }
    return n;
}

// The view's picture once more than 20 of its pixels are of that colour (null when none is in
// 10 s), saved as szName where QM_SCREENSHOT_DIR names a folder.
QImage PaintedWith(QWidget* pView, const QColor& color, const char* szName)
{
    QImage image;
    if (!PumpUntil(
            [&]
            {
                image = pView->grab().toImage();
                return Count(image, color) > 20;
            },
            10000))
        return {};
    if (const char* szDir = std::getenv("QM_SCREENSHOT_DIR"))
        image.save(QString::fromUtf8(szDir) + QStringLiteral("/") + QString::fromUtf8(szName));
    return image;
}

} // namespace

TEST_F(SqlColors, AKeywordsColourChangedOnTheColourPageShowsAtTheNextPaint)
{
    QM::SDK::IDocument* pDocument = Open(L"typed.sql", "");
    ASSERT_NE(pDocument, nullptr);
    auto* pView = dynamic_cast<CQuillmereView*>(pDocument->GetActiveView());
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(SynxOf(pDocument), nullptr);
    // Typed as a user types it.
    pView->GetWidget()->activateWindow();
    pView->SetFocus();
    QTest::keyClicks(pView->GetWidget(), QStringLiteral("SELECT SELECT SELECT"));
    ASSERT_EQ(pView->GetViewEdit()->GetDocBuffer()->GetText(L"\n"), L"SELECT SELECT SELECT");
    const QColor blue(0, 0, 255), red(220, 0, 0);
    const QImage before = PaintedWith(pView->GetWidget(), blue, "sql-keyword-typed.png");
    ASSERT_FALSE(before.isNull()) << "the typed keywords in the keyword colour";
    EXPECT_EQ(Count(before, red), 0);

    QM::SDK::IPreferenceVariable* pKeyword = Prefs().GetVariable(L"SQL:SQL Keyword");
    ASSERT_NE(pKeyword, nullptr);
    const QM::SDK::SPrefColor was = pKeyword->GetColor();
    // What the page's colour list does to the chosen variable, then OK.
    QM::SDK::SPrefColor edited = was;
    edited.m_crFore = Win::RGB(220, 0, 0);
    pKeyword->SetColor(edited, false, true);
    Prefs().ApplyAll();
    const QImage after = PaintedWith(pView->GetWidget(), red, "sql-keyword-recoloured.png");
    EXPECT_FALSE(after.isNull()) << "the keywords take the new colour";
    EXPECT_EQ(Count(after, blue), 0);
    pKeyword->SetColor(was, false, true);
    Prefs().ApplyAll();
}

} // namespace SqlDocTest
