// Shares made in the blocks a thread kept from the last objects of their type it freed: a block is
// taken again only by a later object of its own type on the thread that freed it, while no other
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

constexpr std::size_t kKept = QM::PluginKit::Detail::SRecycledBlocks<int>::kMost;

// Objects that take every block this thread kept for T (a test before may have left some), so
// that a test starts from none kept.
template <class T> std::vector<std::shared_ptr<T>> TakeKept()
{
    std::vector<std::shared_ptr<T>> a;
    for (std::size_t i = 0; i < kKept; ++i)
        a.push_back(MakeRecycled<T>(0u));
    return a;
}

TEST(RecycledShare, FreedBlocksAreTakenByTheNextObjectsOfTheirTypeOnTheirThreadAsAModelSays)
{
    // The model: each type's kept places on this thread, the last kept on top, a few at most (a
    // place freed when they are full goes back to the heap); a make takes the top one, if any.
    std::mt19937 random(215);
    const auto aHeldSmall = TakeKept<TSmall>();
    const auto aHeldLarge = TakeKept<TLarge>();
    std::vector<std::shared_ptr<TSmall>> aSmall;
    std::vector<std::shared_ptr<TLarge>> aLarge;
    std::vector<const void*> aKeptSmall;
    std::vector<const void*> aKeptLarge;
    std::uint32_t nNext = 1;
    const auto Step = [&](auto& aLive, std::vector<const void*>& aKept, auto* pType)
    {
        using T = std::remove_pointer_t<decltype(pType)>;
        // (Makes and frees in runs, as a thread makes a file's objects before it frees the last's.)
        if (aLive.empty() || random() % 2)
        {
            auto p = MakeRecycled<T>(nNext++);
            if (!aKept.empty())
            {
                EXPECT_EQ(PlaceOf(p), aKept.back()) << "a make takes the block kept last";
                aKept.pop_back();
            }
            for (const auto& pOther : aLive)
                EXPECT_NE(PlaceOf(pOther), PlaceOf(p)) << "a block held by a live object is not taken";
            aLive.push_back(std::move(p));
        }
        else
        {
            const std::size_t n = random() % aLive.size();
            const void* pPlace = PlaceOf(aLive[n]);
            aLive.erase(aLive.begin() + static_cast<std::ptrdiff_t>(n));
            if (aKept.size() < kKept)
                aKept.push_back(pPlace);
        }
    };
    for (int nStep = 0; nStep < 4000; ++nStep)
    {
        // Runs of one type, as long as a dozen.
        const bool bSmall = (nStep / 12) % 2 == 0 ? random() % 4 != 0 : random() % 4 == 0;
        if (bSmall)
            Step(aSmall, aKeptSmall, static_cast<TSmall*>(nullptr));
        else
            Step(aLarge, aKeptLarge, static_cast<TLarge*>(nullptr));
        for (const auto& p : aSmall)
            ASSERT_TRUE(p->Whole()) << "step " << nStep;
        for (const auto& p : aLarge)
            ASSERT_TRUE(p->Whole()) << "step " << nStep;
    }
    for (const auto& p : aHeldSmall)
        EXPECT_TRUE(p->Whole());
    for (const auto& p : aHeldLarge)
        EXPECT_TRUE(p->Whole());
}

TEST(RecycledShare, ABlockFreedOnAnotherThreadIsThatThreadsToTake)
{
    // Taken first: what this thread may have kept from a test before.
    const auto aHeld = TakeKept<TSmall>();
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
    const auto aHeld = TakeKept<TLarge>();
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
