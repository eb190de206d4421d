// A document cell in 8 bytes: its character, flags and style tag packed into one word beside
// its two colours.

#include "Lib/buffer/DocText.h"

#include <gtest/gtest.h>

#include <cstdint>

using QM::Editor::SDocCharData;

// The character, the flags and the style tag share one word of the cell: each reads back as
// written at the ends of its range, whatever the others hold, and a write of one leaves the
// others and both colours as they were.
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
