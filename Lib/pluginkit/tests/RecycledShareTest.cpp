// Shares made in the block a thread kept from the last object of their type it freed: a block is
// taken again only by the next object of its own type on the thread that freed it, while no other
// object holds it, and every object keeps its own value whatever was made and freed around it.
#include "Lib/pluginkit/RecycledShare.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using QM::PluginKit::MakeRecycled;

// Two types of a kilobyte and more, as the parsers are; each fills itself from its number so that
// an object written over by another shows.
template <std::size_t N> struct SFilled
{
    explicit SFilled(std::uint32_t n) : nNumber(n) { aBytes.fill(static_cast<unsigned char>(n * 7 + N)); }
    bool Whole() const
    {
        for (const unsigned char ch : aBytes)
            if (ch != static_cast<unsigned char>(nNumber * 7 + N))
                return false;
        return true;
    }
    std::uint32_t nNumber;
    std::array<unsigned char, N> aBytes;
};
using TSmall = SFilled<1100>;
using TLarge = SFilled<3000>;

// The block a share of the object lies in (the object's place: its block holds the count before it).
template <class T> const void* PlaceOf(const std::shared_ptr<T>& p)
{
    return p.get();
}

TEST(RecycledShare, AFreedBlockIsTakenByTheNextObjectOfItsTypeOnItsThreadAsAModelSays)
{
    // The model: each type's kept place on this thread (none, or the place of the object last freed
    // while none was kept); a make takes the kept place, if any, and leaves none kept.
    std::mt19937 random(215);
    std::vector<std::shared_ptr<TSmall>> aSmall;
    std::vector<std::shared_ptr<TLarge>> aLarge;
    // What this thread kept before the run (a test run earlier on it may have left one): taken
    // by one object of each type first, so that the model starts from none.
    auto pFirstSmall = MakeRecycled<TSmall>(0u);
    auto pFirstLarge = MakeRecycled<TLarge>(0u);
    const void* pKeptSmall = nullptr;
    const void* pKeptLarge = nullptr;
    std::uint32_t nNext = 1;
    const auto Step = [&](auto& aLive, const void*& pKept, auto* pType)
    {
        using T = std::remove_pointer_t<decltype(pType)>;
        if (aLive.empty() || random() % 5 < 3)
        {
            auto p = MakeRecycled<T>(nNext++);
            if (pKept)
            {
                EXPECT_EQ(PlaceOf(p), pKept) << "a make takes the block kept";
            }
            for (const auto& pOther : aLive)
                EXPECT_NE(PlaceOf(pOther), PlaceOf(p)) << "a block held by a live object is not taken";
            pKept = nullptr;
            aLive.push_back(std::move(p));
        }
        else
        {
            const std::size_t n = random() % aLive.size();
            const void* pPlace = PlaceOf(aLive[n]);
            aLive.erase(aLive.begin() + static_cast<std::ptrdiff_t>(n));
            if (!pKept)
                pKept = pPlace;
        }
    };
    for (int nStep = 0; nStep < 2000; ++nStep)
    {
        if (random() % 2)
            Step(aSmall, pKeptSmall, static_cast<TSmall*>(nullptr));
        else
            Step(aLarge, pKeptLarge, static_cast<TLarge*>(nullptr));
        for (const auto& p : aSmall)
            ASSERT_TRUE(p->Whole()) << "step " << nStep;
        for (const auto& p : aLarge)
            ASSERT_TRUE(p->Whole()) << "step " << nStep;
    }
    EXPECT_TRUE(pFirstSmall->Whole());
    EXPECT_TRUE(pFirstLarge->Whole());
}

TEST(RecycledShare, ABlockFreedOnAnotherThreadIsThatThreadsToTake)
{
    // Taken first: what this thread may have kept from a test before.
    auto pHere = MakeRecycled<TSmall>(1u);
    std::shared_ptr<TSmall> pGiven = MakeRecycled<TSmall>(2u);
    const void* pGivenPlace = PlaceOf(pGiven);
    const void* pRemadePlace = nullptr;
    bool bWhole = false;
    std::thread worker(
        [&]
        {
            // Freed there: that thread keeps it and its next object of the type lies in it.
            pGiven.reset();
            auto pThere = MakeRecycled<TSmall>(3u);
            pRemadePlace = PlaceOf(pThere);
            bWhole = pThere->Whole();
            // Kept again as the thread ends, and freed with it.
        });
    worker.join();
    EXPECT_EQ(pRemadePlace, pGivenPlace);
    EXPECT_TRUE(bWhole);
    // Nothing was kept here: this thread's next object takes a block of its own.
    auto pAfter = MakeRecycled<TSmall>(4u);
    EXPECT_NE(PlaceOf(pAfter), PlaceOf(pHere));
    EXPECT_TRUE(pHere->Whole());
    EXPECT_TRUE(pAfter->Whole());
}

TEST(RecycledShare, AWeakShareKeepsTheBlockUntilItGoesToo)
{
    auto pFirst = MakeRecycled<TLarge>(1u);
    std::weak_ptr<TLarge> pWeak = pFirst;
    const void* pPlace = PlaceOf(pFirst);
    pFirst.reset();
    // The object is gone but its block holds the weak count: not kept yet.
    auto pSecond = MakeRecycled<TLarge>(2u);
    EXPECT_NE(PlaceOf(pSecond), pPlace);
    EXPECT_TRUE(pWeak.expired());
    pWeak.reset();
    auto pThird = MakeRecycled<TLarge>(3u);
    EXPECT_EQ(PlaceOf(pThird), pPlace) << "the block kept once the last weak share went";
    EXPECT_TRUE(pSecond->Whole());
    EXPECT_TRUE(pThird->Whole());
}

} // namespace
