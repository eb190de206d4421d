// The inline lists that hold a view line's zones and collapsed blocks, against a vector doing
// the same seeded random work: pushes (of a record of the list itself too), pops, clears,
// reserves, writes through the element accessors, copies and assignments, over the edge where
// the records leave the list for the heap.

#include "Lib/viewcells/InlineList.h"
#include "Lib/viewcells/ViewCells.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

using QM::Base::CTextPoint;
using QM::Editor::CInlineList;
using QM::Editor::SDocZone;
using QM::Editor::SFoldRecord;

template <class T> T Record(int n);
template <> SDocZone Record<SDocZone>(int n)
{
    return SDocZone{n, CTextPoint(n, n + 1), CTextPoint(n + 2, n + 3), static_cast<std::uint8_t>(n & 3)};
}
template <> SFoldRecord Record<SFoldRecord>(int n)
{
    return SFoldRecord{n, -n, CTextPoint(n, 2 * n), CTextPoint(3 * n, n + 7)};
}
bool Same(const SDocZone& a, const SDocZone& b)
{
    return a.nViewX == b.nViewX && a.docStart == b.docStart && a.docEnd == b.docEnd && a.nKind == b.nKind;
}
bool Same(const SFoldRecord& a, const SFoldRecord& b)
{
    return a.nViewX == b.nViewX && a.nReserved == b.nReserved && a.start == b.start && a.end == b.end;
}

template <class TList, class T> void ExpectSame(const TList& list, const std::vector<T>& model, unsigned nSeed, int nStep)
{
    ASSERT_EQ(list.size(), model.size()) << "seed " << nSeed << " step " << nStep;
    ASSERT_EQ(list.empty(), model.empty());
    ASSERT_GE(list.capacity(), list.size());
    std::size_t i = 0;
    for (const T& record : list)
    {
        ASSERT_TRUE(Same(record, model[i])) << "seed " << nSeed << " step " << nStep << " record " << i;
        ++i;
    }
    ASSERT_EQ(i, model.size());
}

template <class T, std::size_t N> void RunAgainstVector(unsigned nSeed)
{
    std::mt19937 random(nSeed);
    CInlineList<T, N> list;
    std::vector<T> model;
    // Lists made by copies and assignments live on beside the first and are checked at the end.
    std::vector<CInlineList<T, N>> aCopies;
    std::vector<std::vector<T>> aCopyModels;
    int nNext = 1;
    for (int nStep = 0; nStep < 400; ++nStep)
    {
        switch (random() % 10)
        {
        case 0:
        case 1:
        case 2:
        {
            const T record = Record<T>(nNext++);
            list.push_back(record);
            model.push_back(record);
            break;
        }
        case 3:
            // A record of the list itself, where the push moves the records to the heap.
            if (!model.empty())
            {
                list.push_back(list.back());
                model.push_back(model.back());
            }
            break;
        case 4:
            if (!model.empty())
            {
                list.pop_back();
                model.pop_back();
            }
            break;
        case 5:
            if (random() % 4 == 0)
            {
                list.clear();
                model.clear();
            }
            break;
        case 6:
            list.reserve(random() % 9);
            break;
        case 7:
            if (!model.empty())
            {
                const std::size_t i = random() % model.size();
                list[i].nViewX = model[i].nViewX = nNext++;
                list.front().nViewX = model.front().nViewX = 2 * nNext;
                list.back().nViewX = model.back().nViewX = -nNext;
            }
            break;
        case 8:
            aCopies.push_back(list);
            aCopyModels.push_back(model);
            break;
        case 9:
            if (!aCopies.empty())
            {
                const std::size_t i = random() % aCopies.size();
                if (random() % 2)
                {
                    aCopies[i] = list;
                    aCopyModels[i] = model;
                }
                else
                {
                    list = aCopies[i];
                    model = aCopyModels[i];
                }
                const CInlineList<T, N>& self = list;
                list = self;
            }
            break;
        }
        ExpectSame(list, model, nSeed, nStep);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    for (std::size_t i = 0; i < aCopies.size(); ++i)
        ExpectSame(aCopies[i], aCopyModels[i], nSeed, -1);
}

TEST(InlineListTest, ZonesAndFoldsFollowAVectorOverSeededRandomWork)
{
    for (unsigned nSeed : {1u, 2u, 3u, 17u, 224u, 4711u, 65537u, 987654321u})
    {
        RunAgainstVector<SDocZone, 2>(nSeed);
        RunAgainstVector<SFoldRecord, 0>(nSeed);
        RunAgainstVector<SDocZone, 1>(nSeed);
        if (HasFatalFailure())
            return;
    }
}

// The records stay inside the list while they fit: the two zones of a plain view line cost no
// heap block, and the list is no larger than the records and its counts.
TEST(InlineListTest, TwoZonesStayInsideTheList)
{
    CInlineList<SDocZone, 2> zones;
    zones.push_back(Record<SDocZone>(1));
    zones.push_back(Record<SDocZone>(2));
    const auto* pList = reinterpret_cast<const unsigned char*>(&zones);
    const auto* pFirst = reinterpret_cast<const unsigned char*>(zones.data());
    EXPECT_TRUE(pFirst >= pList && pFirst < pList + sizeof zones);
    EXPECT_EQ(zones.capacity(), 2u);
    zones.push_back(Record<SDocZone>(3));
    pFirst = reinterpret_cast<const unsigned char*>(zones.data());
    EXPECT_FALSE(pFirst >= pList && pFirst < pList + sizeof zones);
    EXPECT_TRUE(Same(zones[0], Record<SDocZone>(1)));
    EXPECT_TRUE(Same(zones[2], Record<SDocZone>(3)));
    static_assert(sizeof(CInlineList<SDocZone, 2>) == 2 * sizeof(SDocZone) + 8);
    static_assert(sizeof(CInlineList<SFoldRecord, 0>) == 16);
}

} // namespace
