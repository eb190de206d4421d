#pragma once
// Colours between RGB and hue, saturation and lightness: what shades a colour lighter or darker
// while it keeps its hue.

#include "Win/Types.h"

namespace QM::Helpers
{

struct SHsl
{
    // The hue in the unit asked for; saturation and lightness from 0 to 1.
    double h = 0, s = 0, l = 0;
};

// The unit of the hue: a fraction of the full turn (0 up to 1) or degrees (0 up to 360).
enum class EHue
{
    Turn,
    Degrees
};

// How a channel of 0..1 becomes a byte: rounded to the nearest, or cut off.
enum class EChannelByte
{
    Round,
    Truncate
};

SHsl ToHsl(Win::COLORREF cr, EHue unit = EHue::Turn);
// Channels outside 0..1 are held at the nearest end.
Win::COLORREF FromHsl(const SHsl& hsl, EHue unit = EHue::Turn, EChannelByte toByte = EChannelByte::Round);

} // namespace QM::Helpers
