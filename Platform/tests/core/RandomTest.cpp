#include "Win/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

// Keys and nonces come from here: two draws never agree, and a large one is filled to its end.
TEST(RandomBytes, FillsWholeBuffersWithFreshBytes)
{
    std::array<unsigned char, 32> a{}, b{};
    Win::GetRandomBytes(a.data(), a.size());
    Win::GetRandomBytes(b.data(), b.size());
    EXPECT_NE(a, b);
    std::vector<unsigned char> big(1 << 20, 0);
    Win::GetRandomBytes(big.data(), big.size());
    // The last 64 bytes all zero would happen once in 2^512 draws.
    EXPECT_TRUE(std::any_of(big.end() - 64, big.end(), [](unsigned char c) { return c != 0; }));
    Win::GetRandomBytes(nullptr, 0);
}
