// Texts made side by side come out in their order, whichever finishes first; no more are held
// than the bound; a failure in the middle goes on up with no thread left running.
#include "Lib/helpers/InOrderOnThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using QM::Helpers::MakeInOrderOnThreads;

struct SCase
{
    std::size_t nTexts;
    unsigned nThreads;
};

TEST(InOrderOnThreads, HandsOnEveryTextInOrderOnTheCallingThreadWithinTheBound)
{
    for (const SCase c : {SCase{0, 4}, SCase{1, 4}, SCase{7, 1}, SCase{2, 2}, SCase{100, 3}, SCase{257, 8}})
    {
        SCOPED_TRACE(testing::Message() << c.nTexts << " texts on " << c.nThreads << " threads");
        std::mt19937 random(static_cast<unsigned>(c.nTexts * 31 + c.nThreads));
        // Random pauses make later texts finish before earlier ones.
        std::vector<int> aPauseUs(c.nTexts);
        for (int& n : aPauseUs)
            n = static_cast<int>(random() % 300);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<std::size_t> nStarted{0};
        std::atomic<std::size_t> nTaken{0};
        std::atomic<std::size_t> nMostAhead{0};
        std::vector<std::string> aTaken;
        MakeInOrderOnThreads(
            c.nTexts, c.nThreads,
            [&](std::size_t i)
            {
                const std::size_t nAhead = ++nStarted - nTaken.load();
                std::size_t nMost = nMostAhead.load();
                while (nAhead > nMost && !nMostAhead.compare_exchange_weak(nMost, nAhead))
                {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(aPauseUs[i]));
                return "text " + std::to_string(i);
            },
            [&](std::string&& sText)
            {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                aTaken.push_back(std::move(sText));
                ++nTaken;
            });
        ASSERT_EQ(aTaken.size(), c.nTexts);
        for (std::size_t i = 0; i < c.nTexts; ++i)
            EXPECT_EQ(aTaken[i], "text " + std::to_string(i));
        // (The text being taken counts as not yet taken.)
        EXPECT_LE(nMostAhead.load(), 2 * std::max(1u, c.nThreads) + 1);
    }
}

TEST(InOrderOnThreads, AFailureGoesOnUpAfterTheTextsBeforeItAndStopsEveryThread)
{
    for (const bool bInTake : {false, true})
    {
        SCOPED_TRACE(bInTake ? "thrown while taking" : "thrown while making");
        constexpr std::size_t kFailing = 40;
        std::atomic<int> nRunning{0};
        std::atomic<std::size_t> nMadeAfter{0};
        std::vector<std::string> aTaken;
        bool bStoppedHere = false;
        try
        {
            MakeInOrderOnThreads(
                200, 4,
                [&](std::size_t i)
                {
                    ++nRunning;
                    if (i > kFailing + 2 * 4 + 1)
                        ++nMadeAfter;
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    --nRunning;
                    if (!bInTake && i == kFailing)
                        throw std::runtime_error("bad text");
                    return std::to_string(i);
                },
                [&](std::string&& sText)
                {
                    if (bInTake && sText == std::to_string(kFailing))
                        throw std::runtime_error("bad text");
                    aTaken.push_back(std::move(sText));
                });
        }
        catch (const std::runtime_error& e)
        {
            bStoppedHere = std::string(e.what()) == "bad text";
        }
        EXPECT_TRUE(bStoppedHere);
        EXPECT_EQ(nRunning.load(), 0);
        // Nothing beyond the bound past the failing text was started.
        EXPECT_EQ(nMadeAfter.load(), 0u);
        ASSERT_EQ(aTaken.size(), kFailing);
        EXPECT_EQ(aTaken.back(), std::to_string(kFailing - 1));
    }
}

} // namespace
