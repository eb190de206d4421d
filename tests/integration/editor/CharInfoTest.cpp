// Character metrics: sizes in the four styles, measured once per font, tab
// stops and line feeds, characters beyond the Basic Multilingual Plane.

#include "Editor/Components/View/CharInfo.h"
#include "Editor/Components/tests/EditorTestFakes.h"

#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/SDK/IASManager.h"
#include "Lib/buffer/DocText.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Win/Gui/Gdi.h"

#include <gtest/gtest.h>

namespace QM::Editor::Test
{
namespace
{

QM::SDK::IPreferenceVariable* Var(const wchar_t* szName)
{
    return Host().GetASManager()->GetVariable(szName);
}

// The size of ch measured directly, in the editor font with a style.
Win::SIZE Direct(ISettings& settings, wchar_t ch, int nStyle)
{
    Win::LOGFONTW lf;
    settings.GetFont(lf);
    if (nStyle & 1)
        lf.lfWeight = Win::FW_BOLD;
    if (nStyle & 2)
        lf.lfItalic = 1;
    Win::CFont font;
    EXPECT_TRUE(font.CreateFontIndirect(&lf));
    Win::CDC dc;
    dc.SelectObject(&font);
    return dc.GetTextExtent(std::wstring_view(&ch, 1));
}

SDocCharData Cell(wchar_t ch, int nStyleTag)
{
    SDocCharData cell;
    cell.ch = ch;
    cell.nStyleTag = nStyleTag;
    return cell;
}

class CharInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pSettings = HostEditor().GetSettings();
        // A proportional face (installed with the program's fonts), so that bold and plain differ in width.
        Var(L"editor_fontname")->SetString(L"Liberation Sans");
        Var(L"editor_tabsize")->SetInt(4);
    }
    void TearDown() override
    {
        for (const wchar_t* szName : {L"editor_fontname", L"editor_fontsize", L"editor_tabsize"})
            Var(szName)->ResetToDefault();
    }

    ISettings* m_pSettings = nullptr;
    CFakeWnd m_wnd;
};

TEST_F(CharInfo, EachStyleIsMeasuredInItsOwnFontAndKeptApart)
{
    CCharInfo info(&m_wnd, m_pSettings);
    // Style bits 0 bold, 1 italic; the others (16: the user's style) do not matter.
    for (int nTag : {16, 0, 1, 2, 3, 19})
        for (wchar_t ch : {L'm', L'W', L'i', L'r', L'b', L'\u0416'})
        {
            const Win::SIZE expected = Direct(*m_pSettings, ch, nTag & 3);
            const Win::SIZE size = info.GetCharSizeAt(Cell(ch, nTag), 0);
            EXPECT_EQ(size.cx, expected.cx) << nTag << " " << static_cast<int>(ch);
            EXPECT_EQ(size.cy, expected.cy);
            EXPECT_EQ(info.MeasureStyled(Cell(ch, nTag)).cx, expected.cx);
        }
    // The plain table is not filled with the bold sizes: in this face "r" and "b" are wider in bold.
    for (wchar_t ch : {L'r', L'b'})
    {
        EXPECT_GT(info.GetCharSizeAt(Cell(ch, 1), 0).cx, info.GetCharSize(ch, 0).cx);
        EXPECT_EQ(info.GetCharSize(ch, 0).cx, Direct(*m_pSettings, ch, 0).cx);
    }
    EXPECT_EQ(info.GetDefaultCharSize().cx, Direct(*m_pSettings, L'a', 0).cx);
}

TEST_F(CharInfo, TabsReachTheNextStopAndLineFeedsHaveNoWidth)
{
    CCharInfo info(&m_wnd, m_pSettings);
    const Win::SIZE a = info.GetDefaultCharSize();
    ASSERT_GT(a.cx, 0);
    const int nStop = 4 * a.cx;
    const std::pair<int, int> tabs[] = {{0, nStop},     {a.cx, nStop - a.cx},       {nStop, nStop},
                                        {nStop - 1, 1}, {3 * nStop + 2, nStop - 2}, {-a.cx, a.cx}};
    for (const auto& [x, nWidth] : tabs)
    {
        EXPECT_EQ(info.GetCharSize(L'\t', x).cx, nWidth) << x;
        EXPECT_EQ(info.GetCharSize(L'\t', x).cy, a.cy);
        // Styled or not, a tab is a tab.
        EXPECT_EQ(info.GetCharSizeAt(Cell(L'\t', 3), x).cx, nWidth);
    }
    EXPECT_EQ(info.GetCharSize(L'\n', 17).cx, 0);
    EXPECT_EQ(info.GetCharSize(L'\n', 17).cy, a.cy);

    Var(L"editor_tabsize")->SetInt(2);
    EXPECT_EQ(info.GetCharSize(L'\t', 0).cx, 2 * a.cx);
    // A stored tab size beyond the limit cannot make one tab a mile wide.
    Var(L"editor_tabsize")->SetInt(1000000);
    EXPECT_EQ(info.GetCharSize(L'\t', 0).cx, 32 * a.cx);
}

TEST_F(CharInfo, CharactersBeyondSixteenBitsAreMeasuredAndKept)
{
    CCharInfo info(&m_wnd, m_pSettings);
    for (wchar_t ch :
         {L'\U0001F600', L'\U00010348', static_cast<wchar_t>(0x10FFFF), static_cast<wchar_t>(0x7FFFFFFF)})
    {
        const Win::SIZE first = info.GetCharSize(ch, 0);
        EXPECT_EQ(info.GetCharSize(ch, 0).cx, first.cx);
        EXPECT_EQ(info.GetCharSizeAt(Cell(ch, 3), 0).cy, Direct(*m_pSettings, ch, 3).cy);
    }
    EXPECT_EQ(info.GetCharSize(L'\U00010348', 0).cx, Direct(*m_pSettings, L'\U00010348', 0).cx);
}

TEST_F(CharInfo, AFontChangeMeasuresAgainAndViewsShareTheirFont)
{
    CCharInfo first(&m_wnd, m_pSettings);
    CFakeWnd otherWnd;
    CCharInfo second(&otherWnd, m_pSettings);
    const Win::SIZE small = first.GetDefaultCharSize();
    EXPECT_EQ(second.GetDefaultCharSize().cy, small.cy);

    m_pSettings->ChangeFontSize(20);
    const Win::SIZE large = first.GetDefaultCharSize();
    EXPECT_GT(large.cy, small.cy);
    EXPECT_EQ(large.cx, Direct(*m_pSettings, L'a', 0).cx);
    EXPECT_EQ(second.GetDefaultCharSize().cy, large.cy);

    // Back to the first size: the same sizes again.
    m_pSettings->ChangeFontSize(-20);
    EXPECT_EQ(first.GetDefaultCharSize().cy, small.cy);
}

// The sizes are kept in blocks of 256 characters made as characters of them are met: a view that
// met ASCII, Latin-1, a Greek and a CJK letter in two styles holds a few blocks, not a table of the
// whole plane (512 KiB a style). Each size, first measured or read back, is the font's own, at
// both edges of a block.
TEST_F(CharInfo, TheSizeTablesHoldOnlyTheBlocksOfCharactersMet)
{
    CCharInfo info(&m_wnd, m_pSettings);
    const wchar_t aChars[] = {L' ', L'a', L'~', static_cast<wchar_t>(0xFF), static_cast<wchar_t>(0x100),
                              static_cast<wchar_t>(0x3A9), static_cast<wchar_t>(0x4E2D), static_cast<wchar_t>(0xFFFD)};
    for (int nRead = 0; nRead < 2; ++nRead)
        for (const wchar_t ch : aChars)
            for (const int nStyle : {0, 1})
            {
                SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(ch) << " style " << nStyle);
                const Win::SIZE size = info.GetCharSizeAt(Cell(ch, nStyle), 0);
                const Win::SIZE direct = Direct(*m_pSettings, ch, nStyle);
                EXPECT_EQ(size.cx, direct.cx);
                EXPECT_EQ(size.cy, direct.cy);
            }
    // Blocks 0x00, 0x01, 0x03, 0x4E and 0xFF in each of the two styles (more where another view of
    // the font met other characters, but nowhere near a whole plane's table).
    const std::size_t nBlock = 256u * sizeof(Win::SIZE);
    EXPECT_GE(info.TableBytes(), 2u * 5u * nBlock);
    EXPECT_LE(info.TableBytes(), 2u * 32u * nBlock);
}

TEST_F(CharInfo, ADeadWindowOrSettingsIsRefused)
{
    auto pWnd = std::make_unique<CFakeWnd>();
    CCharInfo info(pWnd.get(), m_pSettings);
    pWnd.reset();
    // Measuring needs the window; a character never measured cannot be had.
    EXPECT_THROW(info.GetCharSize(L'\u2603', 0), QM::Base::CAccessViolation);
    EXPECT_THROW(CCharInfo(nullptr, m_pSettings), QM::Base::CAccessViolation);
    EXPECT_THROW(CCharInfo(&m_wnd, nullptr), QM::Base::CAccessViolation);
}

} // namespace
} // namespace QM::Editor::Test
