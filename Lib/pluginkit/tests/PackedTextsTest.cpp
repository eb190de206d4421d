// Texts packed in one string: what goes in comes back, text by text and in order, whatever the
// texts hold.

#include "Lib/pluginkit/PackedTexts.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <vector>

namespace
{

using CPackedTexts = QM::PluginKit::CPackedTexts<std::wstring>;

TEST(PackedTexts, TextsComeBackWholeAndInOrder)
{
    const std::wstring sNul(L"a\0b", 3);
    const std::wstring sLong(70000, L'x');
    const std::vector<std::vector<std::wstring>> aCases = {
        {},
        {L"a"},
        {L""},
        {L"", L""},
        {L"'title'", L"'default'"},
        {sNul, L"\x1", L"\xFFFF"},
        {sLong, L"z"},
        {L"\U0001F600", L"é", L"$a ? 'b' : 'c'"},
    };
    std::pmr::monotonic_buffer_resource pool;
    for (const std::vector<std::wstring>& aTexts : aCases)
    {
        CPackedTexts packed;
        // Reserved room or none, in a pool or on the heap: the same texts.
        QM::PluginKit::CPackedTexts<std::pmr::wstring> reserved(&pool);
        reserved.reserve(100, aTexts.size());
        for (const std::wstring& s : aTexts)
        {
            packed.push_back(s);
            reserved.push_back(s);
        }
        EXPECT_EQ(packed.ToVector(), aTexts);
        EXPECT_EQ(reserved.ToVector(), aTexts);
        EXPECT_EQ(packed.size(), aTexts.size());
        EXPECT_EQ(packed.empty(), aTexts.empty());
        std::vector<std::wstring> aRead;
        for (const std::wstring_view s : packed)
            aRead.emplace_back(s);
        EXPECT_EQ(aRead, aTexts);
    }
}

TEST(PackedTexts, ListsAreEqualOnlyWithTheSameTextsInTheSameParts)
{
    EXPECT_EQ((CPackedTexts{L"ab", L"c"}), (CPackedTexts{L"ab", L"c"}));
    EXPECT_NE((CPackedTexts{L"ab", L"c"}), (CPackedTexts{L"a", L"bc"}));
    EXPECT_NE((CPackedTexts{L"abc"}), (CPackedTexts{L"ab", L"c"}));
    EXPECT_NE((CPackedTexts{L""}), CPackedTexts{});
    EXPECT_NE((CPackedTexts{L"c", L"ab"}), (CPackedTexts{L"ab", L"c"}));
}

} // namespace
