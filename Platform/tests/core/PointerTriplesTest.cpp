#include "Win/PointerTriples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{

// Threads asking for overlapping triples at once, each in its own order and past the table's
// first chunk, get one number a triple, distinct for distinct triples, and read the triples back.
TEST(PointerTriplesTest, ThreadsShareOneNumberATripleAndReadItBack)
{
    static char aTargets[3][6007];
    constexpr int kThreads = 4;
    // A prime, so that each thread's stride visits every triple.
    constexpr int kTriples = 6007;
    const auto tripleOf = [](int k)
    { return Win::SPointerTriple{&aTargets[0][k], &aTargets[1][k % 7], k % 3 ? &aTargets[2][k] : nullptr}; };
    std::vector<std::vector<std::uint32_t>> aNumbers(kThreads, std::vector<std::uint32_t>(kTriples));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &aNumbers, &tripleOf]
            {
                for (int i = 0; i < kTriples; ++i)
                {
                    const int k = (i * (2 * t + 1)) % kTriples;
                    aNumbers[t][k] = Win::PointerTripleIndexOf(tripleOf(k));
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::uint32_t> aSeen;
    for (int k = 0; k < kTriples; ++k)
    {
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(aNumbers[t][k], aNumbers[0][k]) << "triple " << k;
        ASSERT_NE(aNumbers[0][k], 0u);
        ASSERT_TRUE(Win::PointerTripleAt(aNumbers[0][k]) == tripleOf(k)) << "triple " << k;
        aSeen.push_back(aNumbers[0][k]);
    }
    std::sort(aSeen.begin(), aSeen.end());
    EXPECT_EQ(std::unique(aSeen.begin(), aSeen.end()), aSeen.end()) << "two triples share a number";
    EXPECT_EQ(Win::PointerTripleIndexOf({}), 0u);
    EXPECT_TRUE(Win::PointerTripleAt(0) == Win::SPointerTriple{});
}

} // namespace
