// Texts packed in one string: what goes in comes back, text by text and in order, whatever the
// texts hold.

#include "Lib/pluginkit/PackedTexts.h"

#include <gtest/gtest.h>

#include <memory>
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

// Lists appended one after another to shared strings, as a pass's call items are: each comes back
// as it went in after all the others were appended (short and long ones, empty texts, a list
// longer than any string's room), and lists with the same texts are equal wherever they are kept.
TEST(PackedTexts, SharedListsKeepTheirTextsWhileOthersAreAppended)
{
    using CShared = QM::PluginKit::CSharedPackedTexts<std::wstring>;
    std::vector<std::vector<std::wstring>> aLists;
    for (int i = 0; i < 600; ++i)
    {
        std::vector<std::wstring> aTexts = {L"f" + std::to_wstring(i)};
        for (int j = 0; j < i % 4; ++j)
            aTexts.push_back(std::wstring(static_cast<std::size_t>((i * 7 + j) % 40), static_cast<wchar_t>(L'a' + j)));
        if (i % 97 == 5)
            aTexts.push_back(std::wstring(9000, L'z'));
        aLists.push_back(std::move(aTexts));
    }
    std::shared_ptr<std::wstring> pAll;
    std::vector<CShared> aShared;
    std::size_t nStrings = 0;
    const std::wstring* pLast = nullptr;
    for (const std::vector<std::wstring>& aTexts : aLists)
    {
        CPackedTexts packed;
        for (const std::wstring& s : aTexts)
            packed.push_back(s);
        aShared.push_back(CShared::Append(pAll, packed));
        nStrings += pAll.get() != pLast;
        pLast = pAll.get();
    }
    // (Fewer strings than lists: they are shared.)
    EXPECT_LT(nStrings, aLists.size() / 4);
    for (std::size_t i = 0; i < aLists.size(); ++i)
    {
        EXPECT_EQ(aShared[i].ToVector(), aLists[i]) << i;
        EXPECT_EQ(aShared[i].size(), aLists[i].size());
    }
    std::shared_ptr<std::wstring> pOther;
    CPackedTexts same{L"f3", L"a", L"bb"};
    EXPECT_EQ(CShared::Append(pOther, same), CShared::Append(pAll, same));
    EXPECT_NE(CShared::Append(pOther, CPackedTexts{L"f3", L"abb"}), CShared::Append(pAll, same));
    EXPECT_TRUE(CShared::Append(pOther, CPackedTexts{}).empty());
    EXPECT_EQ(CShared(), CShared::Append(pOther, CPackedTexts{}));
}

} // namespace
