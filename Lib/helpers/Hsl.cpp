#include "Lib/helpers/Hsl.h"

#include <algorithm>
#include <cmath>

namespace QM::Helpers
{

namespace
{

// One channel of a colour from the two lightness bounds and the hue moved by a third of a turn
// for red and blue.
double HueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

SHsl ToHsl(Win::COLORREF cr, EHue unit)
{
    const double r = Win::GetRValue(cr) / 255.0, g = Win::GetGValue(cr) / 255.0,
                 b = Win::GetBValue(cr) / 255.0;
    const double dMax = std::max({r, g, b}), dMin = std::min({r, g, b});
    SHsl hsl;
    hsl.l = (dMax + dMin) / 2;
    const double d = dMax - dMin;
    // Channels are whole 255ths: a grey has no difference at all, any colour at least 1/255.
    if (d == 0)
        return hsl;
    hsl.s = hsl.l > 0.5 ? d / (2 - dMax - dMin) : d / (dMax + dMin);
    if (dMax == r)
        hsl.h = (g - b) / d + (g < b ? 6 : 0);
    else if (dMax == g)
        hsl.h = (b - r) / d + 2;
    else
        hsl.h = (r - g) / d + 4;
    // Six sectors of a turn.
    if (unit == EHue::Degrees)
        hsl.h *= 60;
    else
        hsl.h /= 6;
    return hsl;
}

Win::COLORREF FromHsl(const SHsl& hsl, EHue unit, EChannelByte toByte)
{
    double r = hsl.l, g = hsl.l, b = hsl.l;
    if (hsl.s != 0)
    {
        const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
        const double p = 2 * hsl.l - q;
        const double h = unit == EHue::Degrees ? hsl.h / 360 : hsl.h;
        r = HueToChannel(p, q, h + 1.0 / 3);
        g = HueToChannel(p, q, h);
        b = HueToChannel(p, q, h - 1.0 / 3);
    }
    const auto Byte = [toByte](double v)
    {
        const double dScaled = std::clamp(v, 0.0, 1.0) * 255;
        return static_cast<Win::BYTE>(toByte == EChannelByte::Round ? std::lround(dScaled)
                                                                    : static_cast<long>(dScaled));
    };
    return Win::RGB(Byte(r), Byte(g), Byte(b));
}

} // namespace QM::Helpers
