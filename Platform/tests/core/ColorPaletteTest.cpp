#include "Win/ColorPalette.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{

TEST(ColorPaletteTest, EachColourKeepsOneNumberAndFullTablesGiveTheNearest)
{
    Win::CColorPalette palette(6); // numbers 1..5
    const Win::COLORREF aColors[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFFFFFFFF};
    std::set<std::uint16_t> numbers;
    for (const Win::COLORREF cr : aColors)
    {
        const std::uint16_t n = palette.IndexOf(cr);
        EXPECT_GE(n, 1);
        EXPECT_EQ(palette.ColorAt(n), cr);
        EXPECT_EQ(palette.IndexOf(cr), n) << "asked again";
        numbers.insert(n);
    }
    EXPECT_EQ(numbers.size(), std::size(aColors));
    EXPECT_EQ(palette.GetCount(), std::size(aColors));

    // Full: a new colour reads as the nearest one held, and nothing held changes.
    EXPECT_EQ(palette.ColorAt(palette.IndexOf(0x0000F0)), 0x0000FFu);
    EXPECT_EQ(palette.ColorAt(palette.IndexOf(0x101010)), 0x000000u);
    // The high byte counts too (the default text colour is -1).
    EXPECT_EQ(palette.ColorAt(palette.IndexOf(0xFEFFFFFF)), 0xFFFFFFFFu);
    EXPECT_EQ(palette.ColorAt(palette.IndexOf(0x00FFFFFE)), 0xFFFFFFu);
    EXPECT_EQ(palette.GetCount(), std::size(aColors));
}

// Threads asking for the same colours at once get the same numbers, and read them back.
TEST(ColorPaletteTest, ThreadsShareTheNumbers)
{
    constexpr int kThreads = 4;
    constexpr int kColors = 500;
    std::vector<std::vector<std::uint16_t>> aNumbers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &aNumbers]
            {
                for (int i = 0; i < kColors; ++i)
                {
                    // Each thread in its own order.
                    const int k = (i * (2 * t + 1)) % kColors;
                    aNumbers[t].push_back(Win::PaletteIndexOf(0x00A00000u + static_cast<Win::COLORREF>(k)));
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kColors; ++i)
        {
            const int k = (i * (2 * t + 1)) % kColors;
            EXPECT_EQ(Win::PaletteColor(aNumbers[t][i]), 0x00A00000u + static_cast<Win::COLORREF>(k));
            EXPECT_EQ(aNumbers[t][i], Win::PaletteIndexOf(0x00A00000u + static_cast<Win::COLORREF>(k)));
        }
}

} // namespace
