// A document cell in 4 bytes: its character and the number of its look (flags, style tag and
// colours) packed into one word.

#include "Lib/buffer/DocText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

using QM::Editor::SDocCharData;

// The character, the flags, the style tag and the colours share one word of the cell: each reads
// back as written at the ends of its range, whatever the others hold, and a write of one leaves
// the others as they were.
TEST(CellPackingTest, PackedCellFieldsKeepEachOther)
{
    struct SCase
    {
        wchar_t ch;
        int nFlags;
        int nTag;
    };
    const SCase aCases[] = {{0, 0, 0},          {L'\n', 3, -128},   {0x7F, 1, 127},       {0xDC80, 2, 16},
                            {0xDCFF, 3, -1},    {0xFFFF, 0, 15},     {0x10000, 1, -16},    {0x10FFFF, 3, 127},
                            {0x10FFFF, 0, -128}, {L'a', 2, 31}};
    for (const SCase& c : aCases)
    {
        SDocCharData cell;
        cell.crBack = 0x123456;
        cell.crText = QM::Editor::kDefaultTextColor;
        cell.ch = c.ch;
        cell.nFlags = static_cast<std::uint32_t>(c.nFlags);
        cell.nStyleTag = c.nTag;
        EXPECT_EQ(cell.ch, c.ch);
        EXPECT_EQ(static_cast<int>(cell.nFlags), c.nFlags) << int(c.ch);
        EXPECT_EQ(static_cast<int>(cell.nStyleTag), c.nTag) << int(c.ch);
        // Each field written over with the other end of its range.
        cell.ch = c.ch == 0x10FFFF ? 0 : 0x10FFFF;
        EXPECT_EQ(static_cast<int>(cell.nFlags), c.nFlags);
        EXPECT_EQ(static_cast<int>(cell.nStyleTag), c.nTag);
        cell.nFlags = 3u - static_cast<std::uint32_t>(c.nFlags);
        cell.nStyleTag = c.nTag < 0 ? 127 : -128;
        EXPECT_EQ(cell.ch, c.ch == 0x10FFFF ? 0 : 0x10FFFF);
        EXPECT_EQ(static_cast<int>(cell.nFlags), 3 - c.nFlags);
        EXPECT_EQ(Win::COLORREF(cell.crBack), 0x123456u);
        EXPECT_EQ(Win::COLORREF(cell.crText), QM::Editor::kDefaultTextColor);
    }
}

// Cells written field by field in a seeded random order, copied whole and one colour from
// another's, read back as a plain record of the same writes holds them. Two cells' colour numbers
// are equal exactly when both their colours are (what colouring relies on to tell a span
// unchanged without asking the palette), and a cell whose colours are both the defaults holds
// number 0, as a new cell does.
TEST(CellPackingTest, CellsWrittenInARandomOrderReadBackAsAPlainRecordOfTheWrites)
{
    static_assert(std::is_trivially_copyable_v<SDocCharData>, "lines copy their cells as bytes");
    struct SModel
    {
        wchar_t ch = 0;
        std::uint32_t nFlags = 2;
        int nTag = 16;
        Win::COLORREF crBack = QM::Editor::CCellColors::kDefaultBack;
        Win::COLORREF crText = QM::Editor::kDefaultTextColor;
    };
    // Each default in both places, colours that differ from them in one byte, black and the
    // high byte set, and one of the kind a colour profile holds. With the tags below, at most
    // 49 pairs x 4 flags x 7 tags looks: within the process's table of looks, which past its
    // 2,047 gives the nearest look held instead (ColorPaletteTest).
    const Win::COLORREF aColors[] = {QM::Editor::CCellColors::kDefaultBack,
                                     QM::Editor::kDefaultTextColor,
                                     0x00FFFFFE,
                                     0xFEFFFFFF,
                                     0,
                                     0x01000000,
                                     0x008000};
    // The ends of a tag's 8 bits, each side of 0 and of 16, and one with every style bit.
    const int aTags[] = {-128, -1, 0, 15, 16, 17, 127};
    const wchar_t aChars[] = {0, L'\n', L'\t', L'a', 0x7F, 0xDC80, 0xDCFF, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
    constexpr std::size_t kCells = 24;
    std::vector<SDocCharData> cells(kCells);
    std::vector<SModel> model(kCells);
    std::mt19937 random(224);
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const auto check = [&](std::size_t i, int nStep)
    {
        const SDocCharData& cell = cells[i];
        const SModel& m = model[i];
        ASSERT_EQ(cell.ch, m.ch) << "cell " << i << " step " << nStep;
        ASSERT_EQ(cell.nFlags, m.nFlags) << "cell " << i << " step " << nStep;
        ASSERT_EQ(static_cast<int>(cell.nStyleTag), m.nTag) << "cell " << i << " step " << nStep;
        ASSERT_EQ(Win::COLORREF(cell.crBack), m.crBack) << "cell " << i << " step " << nStep;
        ASSERT_EQ(Win::COLORREF(cell.crText), m.crText) << "cell " << i << " step " << nStep;
        ASSERT_EQ(QM::Editor::CCellColors(cell.colors).m_nIndex == 0,
                  m.crBack == QM::Editor::CCellColors::kDefaultBack && m.crText == QM::Editor::kDefaultTextColor)
            << "cell " << i << " step " << nStep;
        // A cell that looks as a new one does holds look number 0, as a new cell does: written
        // back to the defaults it compares unchanged with a new cell.
        ASSERT_EQ(cell.nLook == 0u, m.nFlags == 2 && m.nTag == 16 &&
                                        m.crBack == QM::Editor::CCellColors::kDefaultBack &&
                                        m.crText == QM::Editor::kDefaultTextColor)
            << "cell " << i << " step " << nStep;
    };
    for (int nStep = 0; nStep < 20000; ++nStep)
    {
        const std::size_t i = pick(kCells);
        const std::size_t j = pick(kCells);
        SDocCharData& cell = cells[i];
        SModel& m = model[i];
        switch (pick(10))
        {
        case 0:
            m.ch = aChars[pick(std::size(aChars))];
            cell.ch = m.ch;
            break;
        case 1:
            m.nFlags = static_cast<std::uint32_t>(pick(4));
            cell.nFlags = m.nFlags;
            break;
        case 2:
            m.nTag = aTags[pick(std::size(aTags))];
            cell.nStyleTag = m.nTag;
            break;
        case 3:
            m.crBack = aColors[pick(std::size(aColors))];
            cell.crBack = m.crBack;
            break;
        case 4:
            m.crText = aColors[pick(std::size(aColors))];
            cell.crText = m.crText;
            break;
        case 5: // both at once, as colouring writes a span
            m.crBack = aColors[pick(std::size(aColors))];
            m.crText = aColors[pick(std::size(aColors))];
            cell.colors = QM::Editor::CCellColors::Of(m.crBack, m.crText);
            break;
        case 6:
            cells[i] = cells[j];
            model[i] = model[j];
            break;
        case 7:
            m.crBack = model[j].crBack;
            cell.crBack = Win::COLORREF(cells[j].crBack);
            break;
        case 8:
            m.crText = model[j].crText;
            cell.crText = Win::COLORREF(cells[j].crText);
            break;
        default:
            cell = SDocCharData();
            m = SModel();
            break;
        }
        check(i, nStep);
        if (HasFatalFailure())
            return;
        const bool bSamePair = model[i].crBack == model[j].crBack && model[i].crText == model[j].crText;
        ASSERT_EQ(QM::Editor::CCellColors(cells[i].colors) == QM::Editor::CCellColors(cells[j].colors), bSamePair) << "cells " << i << ", " << j << " step " << nStep;
        if (nStep % 1000 == 999)
            for (std::size_t k = 0; k < kCells; ++k)
            {
                check(k, nStep);
                if (HasFatalFailure())
                    return;
            }
    }
}
