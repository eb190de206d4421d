// String-area keepers: areas built from the lexed string regions, moved by
// edits, and the keeper's place in its parser's consumer list.

#include "Synx/Components/SynxDocument/StringAreasKeeper.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Parser/tests/ParserKit.h"

#include <gtest/gtest.h>

#include <random>

namespace QM::SyntaxParser
{
namespace
{
using QM::Base::CTextPoint;

SStateRegion Region(ISynRegion* pRegion, CTextPoint b, CTextPoint e)
{
    SStateRegion r;
    r.m_pRegion = pRegion;
    r.m_ptStart = b;
    r.m_ptEnd = e;
    return r;
}

SChangedRange Change(int nMode, CTextPoint b, CTextPoint e)
{
    SChangedRange change;
    change.m_nMode = nMode;
    change.m_ptFrom = b;
    change.m_ptTo = e;
    return change;
}

struct SPhpFixture
{
    CDefRegions regions;
    CPhpStringAreasKeeper keeper{nullptr, &regions};
    SPhpBaseSet& set = *regions.m_pPhp->m_pBase;

    // "abc" at (4,1)..(9,1): content (5,1)..(8,1).
    void AddString(int x, int y, int nLength)
    {
        keeper.OnRegion(Region(set.m_pStringBegin, {x, y}, {x + 1, y}));
        keeper.OnRegion(Region(set.m_pString, {x + 1, y}, {x + 1 + nLength, y}));
        keeper.OnRegion(Region(set.m_pStringEnd, {x + 1 + nLength, y}, {x + 2 + nLength, y}));
    }
};

TEST(StringAreasKeeper, PhpAreasComeFromStringRegions)
{
    SPhpFixture f;
    EXPECT_EQ(f.keeper.GetComponentName(), L"CPhpStringAreasKeeper");
    EXPECT_EQ(f.keeper.GetHandlerName(), L"CPhpStringAreasKeeper");
    f.keeper.OnRegion(Region(f.set.m_pString, {0, 0}, {2, 0})); // content with no string open: ignored
    f.AddString(4, 1, 3);
    f.keeper.OnRegion(Region(f.set.m_pStream, {0, 3}, {6, 5})); // a heredoc: one area over its whole range
    ASSERT_EQ(f.keeper.GetAreas().size(), 2u);
    EXPECT_EQ(f.keeper.GetAreas()[0].start, CTextPoint(5, 1));
    EXPECT_EQ(f.keeper.GetAreas()[0].end, CTextPoint(9, 1));

    EXPECT_TRUE(f.keeper.IsInString({5, 1}));  // at the start: inside
    EXPECT_FALSE(f.keeper.IsInString({9, 1})); // at the end: outside
    EXPECT_TRUE(f.keeper.IsInString({0, 4}));
    EXPECT_EQ(f.keeper.GetStringArea({0, 4}).start, CTextPoint(0, 3));
    const SAreaRange none = f.keeper.GetStringArea({0, 9});
    EXPECT_EQ(none.start, CTextPoint());
    EXPECT_EQ(none.end, CTextPoint());

    // A full run starts over and asks for every region again.
    EXPECT_TRUE(f.keeper.OnParseBegin(Change(2, {}, {}), nullptr));
    EXPECT_TRUE(f.keeper.GetAreas().empty());
}

TEST(StringAreasKeeper, AreasFollowEdits)
{
    using A = std::vector<std::pair<CTextPoint, CTextPoint>>;
    struct SCase
    {
        const char* sWhat;
        SChangedRange change;
        A after;
    };
    // One area (5,1)..(9,1) and one (2,3)..(4,3).
    const SCase aCases[] = {
        {"three characters before it on its line",
         Change(0, {1, 1}, {4, 1}),
         {{{8, 1}, {12, 1}}, {{2, 3}, {4, 3}}}},
        {"a line break before it", Change(0, {1, 1}, {0, 2}), {{{4, 2}, {8, 2}}, {{2, 4}, {4, 4}}}},
        {"two characters typed right after its opening quote",
         Change(0, {5, 1}, {7, 1}),
         {{{5, 1}, {11, 1}}, {{2, 3}, {4, 3}}}},
        {"two characters typed right after its closing quote",
         Change(0, {9, 1}, {11, 1}),
         {{{5, 1}, {9, 1}}, {{2, 3}, {4, 3}}}},
        {"a deletion over its start", Change(1, {3, 1}, {6, 1}), {{{2, 3}, {4, 3}}}},
        {"a deletion inside it", Change(1, {6, 1}, {8, 1}), {{{5, 1}, {7, 1}}, {{2, 3}, {4, 3}}}},
        {"a deletion from its start", Change(1, {5, 1}, {7, 1}), {{{5, 1}, {7, 1}}, {{2, 3}, {4, 3}}}},
        {"a deletion from its end", Change(1, {9, 1}, {11, 1}), {{{5, 1}, {9, 1}}, {{2, 3}, {4, 3}}}},
        {"a deletion ending at its start", Change(1, {3, 1}, {5, 1}), {{{3, 1}, {7, 1}}, {{2, 3}, {4, 3}}}},
        {"joining its line to the one above",
         Change(1, {7, 0}, {0, 1}),
         {{{12, 0}, {16, 0}}, {{2, 2}, {4, 2}}}},
    };
    for (const SCase& c : aCases)
    {
        SPhpFixture f;
        f.AddString(4, 1, 3);
        f.AddString(1, 3, 1);
        EXPECT_FALSE(f.keeper.OnParseBegin(c.change, nullptr)) << c.sWhat;
        A after;
        for (const SAreaRange& a : f.keeper.GetAreas())
            after.emplace_back(a.start, a.end);
        EXPECT_EQ(after, c.after) << c.sWhat;
    }
}

TEST(StringAreasKeeper, SeededEditsMoveAndDropTheAreasAsAWalkOfEveryAreaDoes)
{
    // The model: each edit looks at every area, dropping those with a bound inside a deletion and
    // moving every position at or after a deletion's end, and after an insertion's start (text
    // typed at an area's start goes into the string, at its end after it).
    using A = std::vector<std::pair<CTextPoint, CTextPoint>>;
    const auto Apply = [](A& areas, bool bInsert, CTextPoint b, CTextPoint e)
    {
        if (!bInsert)
            std::erase_if(areas, [&](const auto& a)
                          { return (b < a.first && a.first < e) || (b < a.second && a.second < e); });
        const CTextPoint q = bInsert ? b : e;
        for (auto& a : areas)
            for (CTextPoint* pt : {&a.first, &a.second})
                if (!(*pt < q) && !(bInsert && *pt == q))
                {
                    if (pt->y == q.y)
                        pt->x += bInsert ? e.x - b.x : b.x - e.x;
                    pt->y += bInsert ? e.y - b.y : b.y - e.y;
                }
    };
    for (unsigned nSeed = 1; nSeed <= 40; ++nSeed)
    {
        std::mt19937 rng(nSeed);
        const auto Pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        SPhpFixture f;
        // Strings a few to a line, now and then a heredoc over several lines.
        for (int y = 0; y < 60; ++y)
        {
            if (Pick(8) == 0)
            {
                const int nLines = 1 + Pick(3);
                f.keeper.OnRegion(Region(f.set.m_pStream, {Pick(4), y}, {Pick(6), y + nLines}));
                y += nLines;
                continue;
            }
            for (int x = Pick(4), n = Pick(3); n > 0; --n, x += 6 + Pick(4))
                f.AddString(x, y, Pick(4));
        }
        A model;
        for (const SAreaRange& a : f.keeper.GetAreas())
            model.emplace_back(a.start, a.end);
        for (int nStep = 0; nStep < 200; ++nStep)
        {
            // Mostly a keystroke near an area's bound, now and then a line break or a deletion
            // over lines.
            CTextPoint b(Pick(30), Pick(70));
            if (!model.empty() && Pick(3) != 0)
            {
                const auto& a = model[static_cast<std::size_t>(Pick(static_cast<int>(model.size())))];
                b = Pick(2) ? a.first : a.second;
                b.x = std::max(0, b.x + Pick(3) - 1);
            }
            const bool bInsert = Pick(2) == 0;
            CTextPoint e = b;
            if (Pick(6) == 0)
                e = CTextPoint(Pick(10), b.y + 1 + Pick(3));
            else
                e.x += 1 + Pick(bInsert ? 2 : 8);
            Apply(model, bInsert, b, e);
            EXPECT_FALSE(f.keeper.OnParseBegin(Change(bInsert ? 0 : 1, b, e), nullptr));
            A after;
            for (const SAreaRange& a : f.keeper.GetAreas())
                after.emplace_back(a.start, a.end);
            ASSERT_EQ(after, model) << "seed " << nSeed << ", step " << nStep;
        }
    }
}

TEST(StringAreasKeeper, JsAreasComeFromTheFirstThreeStringRegions)
{
    CDefRegions regions;
    CJSStringAreasKeeper keeper(nullptr, &regions);
    ISynRegion** a = regions.m_pJs->m_pBase->m_a;
    keeper.OnRegion(Region(a[4], {2, 0}, {3, 0}));
    keeper.OnRegion(Region(a[5], {3, 0}, {7, 0}));
    keeper.OnRegion(Region(a[6], {7, 0}, {8, 0}));
    keeper.OnRegion(Region(a[13], {0, 2}, {3, 2})); // the other "JS:JS String" region is no string area
    ASSERT_EQ(keeper.GetAreas().size(), 1u);
    EXPECT_EQ(keeper.GetAreas()[0].start, CTextPoint(3, 0));
    EXPECT_EQ(keeper.GetAreas()[0].end, CTextPoint(8, 0));
    EXPECT_EQ(keeper.GetComponentName(), L"CJSStringAreasKeeper");
}

// A full run refills the areas from nothing: once it ends they take no more room than an eighth
// beyond themselves, every area as it came. The end of an edit's run leaves the room as it is
// (an area typed in a large file copies its areas once, not twice).
TEST(StringAreasKeeper, AFullRunsAreasKeepNoGrowthRoomAndAnEditsRunLeavesItsRoom)
{
    for (const int nAreas : {5, 1025, 70000})
    {
        SCOPED_TRACE(testing::Message() << nAreas << " areas");
        SPhpFixture f;
        ASSERT_TRUE(f.keeper.OnParseBegin(Change(SChangedRange::Full, {}, {}), nullptr));
        for (int i = 0; i < nAreas; ++i)
            f.AddString(4, i, 3);
        const std::size_t nGrown = f.keeper.GetAreas().capacity();
        f.keeper.OnParseEnd();
        const std::vector<SAreaRange>& aAreas = f.keeper.GetAreas();
        ASSERT_EQ(aAreas.size(), static_cast<std::size_t>(nAreas));
        EXPECT_LE(aAreas.capacity() - aAreas.size(), aAreas.capacity() / 8) << "grown to " << nGrown;
        for (int i = 0; i < nAreas; ++i)
        {
            ASSERT_EQ(aAreas[static_cast<std::size_t>(i)].start, CTextPoint(5, i));
            ASSERT_EQ(aAreas[static_cast<std::size_t>(i)].end, CTextPoint(9, i));
        }

        // The next run is an edit's: it adds an area after the last, and its end keeps the room.
        f.keeper.OnParseBegin(Change(SChangedRange::Full, {}, {}), nullptr);
        for (int i = 0; i < nAreas; ++i)
            f.AddString(4, i, 3);
        f.keeper.OnParseBegin(Change(SChangedRange::Inserted, {0, nAreas}, {0, nAreas}), nullptr);
        f.AddString(4, nAreas, 3);
        const std::size_t nRoom = f.keeper.GetAreas().capacity();
        f.keeper.OnParseEnd();
        EXPECT_EQ(f.keeper.GetAreas().capacity(), nRoom);
        EXPECT_EQ(f.keeper.GetAreas().size(), static_cast<std::size_t>(nAreas) + 1);
    }
}

TEST(StringAreasKeeper, JoinsAndLeavesItsParser)
{
    // A real parser over the toy language: its end list reaches the keeper
    // after each lexed change, and no longer once the keeper is gone.
    CDefRegions regions;
    auto pReader = std::make_shared<CSimpleReader>();
    pReader->SetText(L"a 'b' c\nd\n");
    auto pParser = std::make_shared<CParserBase>(pReader, new Testing::CToyParser(false));
    {
        CPhpStringAreasKeeper keeper(pParser, &regions);
        keeper.OnRegion(Region(regions.m_pPhp->m_pBase->m_pStream, {0, 1}, {1, 1}));
        pReader->SetText(L"xx a 'b' c\nd\n");
        pParser->ParseRange(L"xx", {0, 0}, {2, 0}, true);
        ASSERT_EQ(keeper.GetAreas().size(), 1u);
        EXPECT_EQ(keeper.GetAreas()[0].start, CTextPoint(0, 1)); // another line: unchanged
        pReader->SetText(L"\nxx a 'b' c\nd\n");
        pParser->ParseRange(L"\n", {0, 0}, {0, 1}, true);
        EXPECT_EQ(keeper.GetAreas()[0].start, CTextPoint(0, 2));
        pParser->Parse(true);
        EXPECT_TRUE(keeper.GetAreas().empty());
    }
    // The keeper is gone; the parser, still shared, goes on without calling it.
    pParser->Parse(true);
    pReader->SetText(L"y\nxx a 'b' c\nd\n");
    pParser->ParseRange(L"y", {0, 0}, {1, 0}, true);
}

} // namespace
} // namespace QM::SyntaxParser
