#include "Win/ColorPalette.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{

using Win::SColorPair;

TEST(ColorPaletteTest, EachPairKeepsOneNumberAndFullTablesGiveTheNearest)
{
    Win::CColorPalette palette(6); // numbers 1..5
    // Pairs that share a colour, in either place, are distinct pairs.
    const SColorPair aPairs[] = {{0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}, {0x0000FF, 0xFFFFFFFF},
                                 {0x00FF00, 0xFFFFFFFF}, {0xFFFFFFFF, 0x00FF00}};
    std::set<std::uint16_t> numbers;
    for (const SColorPair& pair : aPairs)
    {
        const std::uint16_t n = palette.IndexOf(pair);
        EXPECT_GE(n, 1);
        EXPECT_TRUE(palette.RecordAt(n) == pair);
        EXPECT_EQ(palette.IndexOf(pair), n) << "asked again";
        numbers.insert(n);
    }
    EXPECT_EQ(numbers.size(), std::size(aPairs));
    EXPECT_EQ(palette.GetCount(), std::size(aPairs));
    EXPECT_TRUE(palette.RecordAt(0) == SColorPair{}) << "number 0 is no pair";

    // Full: a new pair reads as the nearest one held over both colours, and nothing held changes.
    EXPECT_TRUE(palette.RecordAt(palette.IndexOf({0x0000F0, 0xFFFFFFFF})) == (SColorPair{0x0000FF, 0xFFFFFFFF}));
    EXPECT_TRUE(palette.RecordAt(palette.IndexOf({0x101010, 0xF0F0F0})) == (SColorPair{0x000000, 0xFFFFFF}));
    // The high byte counts too (the default text colour is -1).
    EXPECT_TRUE(palette.RecordAt(palette.IndexOf({0x00FF00, 0xFEFFFFFF})) == (SColorPair{0x00FF00, 0xFFFFFFFF}));
    EXPECT_TRUE(palette.RecordAt(palette.IndexOf({0xFFFFFFFF, 0x00FF10})) == (SColorPair{0xFFFFFFFF, 0x00FF00}));
    EXPECT_EQ(palette.GetCount(), std::size(aPairs));
}

// A full table of looks gives, for a new look, one with the same style tag (it chooses the font,
// and so the widths text is laid out at) and the same flags where one is held, however near
// another's colours are; the nearest colours among those.
TEST(ColorPaletteTest, AFullTableOfLooksKeepsTheTagAndFlagsBeforeTheColours)
{
    using Win::SCellLook;
    const std::uint16_t nRed = Win::PaletteIndexOf({0x0000FF, 0xFFFFFFFF});
    const std::uint16_t nNearRed = Win::PaletteIndexOf({0x0000F0, 0xFFFFFFFF});
    const std::uint16_t nGreen = Win::PaletteIndexOf({0x00FF00, 0xFFFFFFFF});
    Win::CNumberedRecords<SCellLook> looks(5); // numbers 1..4
    const SCellLook aHeld[] = {{nRed, 2, 16}, {nGreen, 2, 5}, {nGreen, 1, 16}, {nRed, 0, -128}};
    for (const SCellLook& look : aHeld)
        EXPECT_TRUE(looks.RecordAt(looks.IndexOf(look)) == look);
    EXPECT_EQ(looks.GetCount(), std::size(aHeld));
    struct SCase
    {
        SCellLook asked;
        SCellLook given;
    };
    const SCase aCases[] = {
        {{nNearRed, 2, 5}, {nGreen, 2, 5}},       // the tag over the nearer colours
        {{nNearRed, 1, 16}, {nGreen, 1, 16}},     // the flags over them
        {{nNearRed, 2, 16}, {nRed, 2, 16}},       // all else equal: the nearest colours
        {{nGreen, 3, -128}, {nRed, 0, -128}},     // only one look with that tag
        {{nNearRed, 3, 7}, {nRed, 2, 16}},        // no tag or flags held: the nearest colours
    };
    for (const SCase& c : aCases)
        EXPECT_TRUE(looks.RecordAt(looks.IndexOf(c.asked)) == c.given)
            << int(c.asked.nColors) << "/" << int(c.asked.nFlags) << "/" << int(c.asked.nTag);
    EXPECT_EQ(looks.GetCount(), std::size(aHeld)) << "nothing held changes";
}

// Threads asking for the same pairs at once, past the palette's first block of numbers, get the
// same numbers and read them back.
TEST(ColorPaletteTest, ThreadsShareTheNumbers)
{
    constexpr int kThreads = 4;
    // A prime, so that each thread's stride visits every pair.
    constexpr int kPairs = 5003;
    const auto pairOf = [](int k) { return SColorPair{0x00A00000u + static_cast<Win::COLORREF>(k), 0x1234u}; };
    std::vector<std::vector<std::uint16_t>> aNumbers(kThreads, std::vector<std::uint16_t>(kPairs));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &aNumbers, &pairOf]
            {
                for (int i = 0; i < kPairs; ++i)
                {
                    // Each thread in its own order.
                    const int k = (i * (2 * t + 1)) % kPairs;
                    aNumbers[t][k] = Win::PaletteIndexOf(pairOf(k));
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kPairs; ++k)
        {
            ASSERT_TRUE(Win::PaletteColors(aNumbers[t][k]) == pairOf(k)) << "pair " << k;
            ASSERT_EQ(aNumbers[t][k], Win::PaletteIndexOf(pairOf(k)));
        }
}

} // namespace
