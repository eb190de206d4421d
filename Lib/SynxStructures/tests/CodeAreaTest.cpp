// Code areas: ranges that follow insertions and deletions.

#include "Lib/SynxStructures/CodeArea.h"

#include <gtest/gtest.h>

namespace QM::SyntaxParser
{
namespace
{
using QM::Base::CTextPoint;

SChangedRange Change(int nMode, CTextPoint b, CTextPoint e)
{
    SChangedRange change;
    change.m_nMode = nMode;
    change.m_ptFrom = b;
    change.m_ptTo = e;
    return change;
}

std::vector<std::pair<CTextPoint, CTextPoint>> Ranges(CCodeArea& area)
{
    std::vector<std::pair<CTextPoint, CTextPoint>> a;
    for (const SAreaRange& r : area.GetRanges())
        a.emplace_back(r.start, r.end);
    return a;
}

TEST(CodeArea, RangesFollowEdits)
{
    using R = std::vector<std::pair<CTextPoint, CTextPoint>>;
    struct SCase
    {
        const char* sWhat;
        R before;
        SChangedRange change;
        R after;
    };
    const SCase aCases[] = {
        {"typing at a range's end extends it; the next line's range stays",
         {{{0, 3}, {10, 3}}, {{0, 7}, {5, 8}}},
         Change(0, {10, 3}, {12, 3}),
         {{{0, 3}, {12, 3}}, {{0, 7}, {5, 8}}}},
        {"typing at a range's start leaves the text outside",
         {{{0, 3}, {10, 3}}},
         Change(0, {0, 3}, {2, 3}),
         {{{0, 3}, {12, 3}}}},
        {"typing before a range on its line moves it",
         {{{4, 3}, {10, 3}}},
         Change(0, {1, 3}, {3, 3}),
         {{{6, 3}, {12, 3}}}},
        {"a new line moves later ranges down",
         {{{4, 3}, {10, 3}}, {{0, 7}, {5, 8}}},
         Change(0, {2, 3}, {0, 4}),
         {{{2, 4}, {8, 4}}, {{0, 8}, {5, 9}}}},
        {"a deletion with a boundary strictly inside removes the range",
         {{{4, 3}, {20, 3}}},
         Change(1, {2, 3}, {8, 3}),
         {}},
        {"a deletion at the range's start keeps it and pulls its end back",
         {{{2, 3}, {20, 3}}},
         Change(1, {2, 3}, {8, 3}),
         {{{2, 3}, {14, 3}}}},
        {"joining lines pulls later ranges up",
         {{{0, 5}, {3, 6}}},
         Change(1, {9, 4}, {0, 5}),
         {{{9, 4}, {3, 5}}}},
        {"a deletion equal to the range leaves no empty range",
         {{{2, 1}, {6, 1}}},
         Change(1, {2, 1}, {6, 1}),
         {}},
        {"a full run changes nothing", {{{2, 1}, {6, 1}}}, Change(2, {}, {}), {{{2, 1}, {6, 1}}}},
        {"an area open to the end of the text keeps that end through new lines",
         {{{4, 3}, {0x3FFFFFFF, 0x3FFFFFFF}}},
         Change(0, {0, 5}, {0, 7}),
         {{{4, 3}, {0x3FFFFFFF, 0x3FFFFFFF}}}},
        {"and through lines joined before it, its start pulled up",
         {{{4, 3}, {0x3FFFFFFF, 0x3FFFFFFF}}},
         Change(1, {2, 1}, {0, 2}),
         {{{4, 2}, {0x3FFFFFFF, 0x3FFFFFFF}}}},
    };
    for (const SCase& c : aCases)
    {
        CCodeArea area;
        for (const auto& [b, e] : c.before)
            area.AddRange(b.x, b.y, e.x, e.y);
        area.ApplyTextChange(c.change);
        EXPECT_EQ(Ranges(area), c.after) << c.sWhat;
    }
}

TEST(CodeArea, ContainsBothEndsAndCopies)
{
    CCodeArea area(nullptr, L"-.#");
    EXPECT_FALSE(area.IsInArea(0, 0));
    area.AddRange(2, 1, 6, 1);
    EXPECT_TRUE(area.IsInArea(2, 1));
    EXPECT_TRUE(area.IsInArea(6, 1));
    EXPECT_FALSE(area.IsInArea(7, 1));
    EXPECT_FALSE(area.IsInArea(1, 1));
    EXPECT_EQ(area.GetWordChars(), L"-.#");
    const SAreaStyle style = area.GetAreaStyle();
    EXPECT_EQ(style.nFlags, 2);
    EXPECT_EQ(style.crBack, 0xFFFFFFu);
    EXPECT_EQ(style.crText, 0u);
    CCodeArea copy = area;
    area.AddRange(0, 4, 1, 4);
    EXPECT_EQ(copy.GetRanges().size(), 1u);
}

} // namespace
} // namespace QM::SyntaxParser
