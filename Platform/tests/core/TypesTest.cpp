#include "Win/Types.h"
#include "Win/Color.h"

#include <gtest/gtest.h>

#include <QColor>

using namespace Win;

// The byte order of COLORREF (red lowest) is the opposite of Qt's 0xAARRGGBB; these are usable at
// compile time, as shared interfaces rely on.
static_assert(RGB(0x12, 0x34, 0x56) == 0x00563412u);
static_assert(GetRValue(0x00563412u) == 0x12 && GetGValue(0x00563412u) == 0x34 &&
              GetBValue(0x00563412u) == 0x56);
static_assert(ToQRgb(RGB(0x12, 0x34, 0x56)) == 0xFF123456u);
static_assert(sizeof(WPARAM) >= sizeof(void*) && sizeof(LPARAM) >= sizeof(void*));

TEST(TypesTest, ColorConversions)
{
    struct SCase
    {
        BYTE r, g, b;
    };
    const SCase aCases[] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},
                            {0, 255, 0}, {0, 0, 255},     {0x12, 0x34, 0x56}};
    for (const SCase& c : aCases)
    {
        const COLORREF cr = RGB(c.r, c.g, c.b);
        SCOPED_TRACE(cr);
        EXPECT_EQ(cr & 0xFF000000u, 0u);
        const QColor q = ToQColor(cr);
        EXPECT_EQ(q.red(), c.r);
        EXPECT_EQ(q.green(), c.g);
        EXPECT_EQ(q.blue(), c.b);
        EXPECT_EQ(q.alpha(), 255);
        EXPECT_EQ(FromQColor(q), cr);
        EXPECT_EQ(ToQRgb(cr), q.rgba());
        EXPECT_EQ(FromQRgb(q.rgb()), cr);
    }
    // Alpha is dropped; a colour in another model is converted first.
    EXPECT_EQ(FromQRgb(0x80102030u), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(FromQColor(QColor::fromHsv(0, 255, 255)), RGB(255, 0, 0));
    EXPECT_EQ(FromQColor(QColor(0x10, 0x20, 0x30, 0x40)), RGB(0x10, 0x20, 0x30));
}

TEST(TypesTest, WordPacking)
{
    EXPECT_EQ(MAKELONG(0x1234, 0xABCD), 0xABCD1234u);
    EXPECT_EQ(LOWORD(0xABCD1234u), 0x1234);
    EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
    // Only the low 32 bits carry the words, even in a 64-bit parameter.
    EXPECT_EQ(HIWORD(0xFFFF0000ABCD1234ull), 0xABCD);
}

TEST(TypesTest, RectEdges)
{
    const RECT rc{10, 20, 30, 60};
    EXPECT_EQ(rc.Width(), 20);
    EXPECT_EQ(rc.Height(), 40);
    EXPECT_FALSE(rc.IsEmpty());
    // Left and top edges are inside, right and bottom outside.
    EXPECT_TRUE(rc.Contains({10, 20}));
    EXPECT_TRUE(rc.Contains({29, 59}));
    EXPECT_FALSE(rc.Contains({30, 40}));
    EXPECT_FALSE(rc.Contains({15, 60}));
    EXPECT_FALSE(rc.Contains({9, 40}));
    EXPECT_TRUE((RECT{5, 5, 5, 10}).IsEmpty());
    EXPECT_TRUE((RECT{5, 10, 8, 2}).IsEmpty());
    EXPECT_FALSE((RECT{5, 5, 5, 10}).Contains({5, 5}));
    EXPECT_EQ(rc, (RECT{10, 20, 30, 60}));
    EXPECT_NE(rc, (RECT{10, 20, 30, 61}));
    EXPECT_EQ((POINT{1, 2}), (POINT{1, 2}));
    EXPECT_EQ((SIZE{3, 4}), (SIZE{3, 4}));
}
