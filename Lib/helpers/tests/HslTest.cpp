#include "Lib/helpers/Hsl.h"

#include <gtest/gtest.h>

namespace
{

using namespace QM::Helpers;

TEST(Hsl, KnownColoursInBothHueUnits)
{
    struct SCase
    {
        Win::COLORREF cr;
        double dTurn, dSaturation, dLightness;
    };
    const SCase aCases[] = {
        {Win::RGB(255, 0, 0), 0, 1, 0.5},       {Win::RGB(0, 255, 0), 1.0 / 3, 1, 0.5},
        {Win::RGB(0, 0, 255), 2.0 / 3, 1, 0.5}, {Win::RGB(255, 0, 128), 0.9163, 1, 0.5},
        {Win::RGB(128, 128, 128), 0, 0, 0.502}, {Win::RGB(0, 0, 0), 0, 0, 0},
        {Win::RGB(255, 255, 255), 0, 0, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.cr);
        const SHsl turn = ToHsl(c.cr);
        EXPECT_NEAR(turn.h, c.dTurn, 1e-3);
        EXPECT_NEAR(turn.s, c.dSaturation, 1e-3);
        EXPECT_NEAR(turn.l, c.dLightness, 1e-3);
        EXPECT_NEAR(ToHsl(c.cr, EHue::Degrees).h, c.dTurn * 360, 0.1);
    }
}

TEST(Hsl, EveryColourComesBackWhenRoundedAndChannelsCutOffWhenTruncated)
{
    for (Win::COLORREF cr = 0; cr < (1u << 24); cr += 0x010203)
    {
        EXPECT_EQ(FromHsl(ToHsl(cr)), cr) << cr;
        EXPECT_EQ(FromHsl(ToHsl(cr, EHue::Degrees), EHue::Degrees), cr) << cr;
    }
    // Lightness 0.9 of white is 229.5 of a channel.
    const SHsl light{0, 0, 0.9};
    EXPECT_EQ(FromHsl(light), Win::RGB(230, 230, 230));
    EXPECT_EQ(FromHsl(light, EHue::Turn, EChannelByte::Truncate), Win::RGB(229, 229, 229));
    // Out of range: held at the ends.
    EXPECT_EQ(FromHsl({0, 0, 1.5}), Win::RGB(255, 255, 255));
    EXPECT_EQ(FromHsl({0, 0, -0.5}, EHue::Turn, EChannelByte::Truncate), Win::RGB(0, 0, 0));
}

} // namespace
