// The room a filled list gives back: what growth left unused past an eighth goes, the items stay.
#include "Lib/SynxBase/SpareRoom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{

TEST(SpareRoom, GrowthPastAnEighthIsGivenBackAndTheItemsStay)
{
    const struct
    {
        std::size_t nItems;
        std::size_t nReserved; // 0: grown item by item
        bool bGivenBack;
    } aCases[] = {
        {0, 0, false},       // nothing to give
        {1, 0, false},       // a room of one
        {5, 0, true},        // grown to 8: 3 unused
        {1025, 0, true},     // grown to 2048
        {70000, 0, true},    // a large file's areas
        {1024, 0, false},    // grown exactly to its room
        {900, 1000, false},  // 100 of 1000 unused: an eighth at most, kept
        {874, 1000, true},   // 126 unused: given back
        {0, 4096, true},     // emptied room
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nItems << " items, " << c.nReserved << " reserved");
        std::vector<std::uint64_t> v;
        v.reserve(c.nReserved);
        for (std::size_t i = 0; i < c.nItems; ++i)
            v.push_back(i * 7 + 1);
        const std::size_t nRoom = v.capacity();
        LetGoOfSpareRoom(v);
        ASSERT_EQ(v.size(), c.nItems);
        for (std::size_t i = 0; i < c.nItems; ++i)
            ASSERT_EQ(v[i], i * 7 + 1) << "item " << i;
        if (c.bGivenBack)
            EXPECT_EQ(v.capacity(), c.nItems);
        else
            EXPECT_EQ(v.capacity(), nRoom);
        EXPECT_LE(v.capacity() - v.size(), v.capacity() / 8);
    }
}

} // namespace
} // namespace QM::SyntaxParser
