// Texts packed in one string: what goes in comes back, text by text and in order, whatever the
// texts hold.

#include "Lib/pluginkit/PackedTexts.h"

#include <gtest/gtest.h>

#include <memory>
#include <memory_resource>
#include <random>
#include <string>
#include <utility>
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

// Lists written text by text into shared strings, as a pass's call items are: seeded runs of
// lists begun, written, taken and dropped (calls left unfinished), short and long texts and
// empty ones, lists longer than any string's room and lists that move to the next string half
// written. Each taken list comes back as it went in after all the others were written, a
// dropped one leaves nothing in any other, and lists with the same texts are equal wherever
// they are kept.
TEST(PackedTexts, SharedListsKeepTheirTextsWhileOthersAreWritten)
{
    using CShared = QM::PluginKit::CSharedPackedTexts<std::wstring>;
    for (const unsigned nSeed : {1u, 2u, 3u})
    {
        std::mt19937 random(nSeed);
        const auto Below = [&](unsigned n) { return static_cast<std::size_t>(random() % n); };
        CShared::CWriter writer;
        std::vector<std::vector<std::wstring>> aExpected;
        std::vector<CShared> aTaken;
        std::vector<std::wstring> aUnderWay;
        for (int nStep = 0; nStep < 4000; ++nStep)
        {
            const std::size_t nWhat = Below(10);
            if (nWhat < 6)
            {
                std::wstring s(Below(60) == 0 ? Below(9000) : Below(40), L'a');
                // (Every character its own: a text copied out of order or cut short shows.)
                for (wchar_t& ch : s)
                    ch = static_cast<wchar_t>(L'a' + Below(26));
                if (!s.empty())
                    s[0] = static_cast<wchar_t>(L'0' + nStep % 10);
                writer.push_back(s);
                aUnderWay.push_back(std::move(s));
            }
            else if (nWhat < 8)
            {
                EXPECT_EQ(writer.empty(), aUnderWay.empty());
                CShared list = writer.Take();
                EXPECT_EQ(list.empty(), aUnderWay.empty());
                aTaken.push_back(std::move(list));
                aExpected.push_back(std::exchange(aUnderWay, {}));
            }
            else if (nWhat == 8)
            {
                writer.Begin();
                aUnderWay.clear();
            }
            else
            {
                writer.Drop();
                aUnderWay.clear();
                EXPECT_TRUE(writer.empty());
            }
        }
        ASSERT_EQ(aTaken.size(), aExpected.size());
        for (std::size_t i = 0; i < aTaken.size(); ++i)
        {
            EXPECT_EQ(aTaken[i].ToVector(), aExpected[i]) << nSeed << " " << i;
            EXPECT_EQ(aTaken[i].size(), aExpected[i].size());
        }
        // Most lists follow the one taken before them in its string (a dropped list's room is
        // written again): the strings are shared.
        std::size_t nLists = 0, nFollowing = 0;
        const CShared* pLast = nullptr;
        for (const CShared& list : aTaken)
            if (!list.empty())
            {
                ++nLists;
                nFollowing += pLast && pLast->end() == list.begin();
                pLast = &list;
            }
        EXPECT_GT(nFollowing, nLists * 3 / 4) << nSeed;
    }
    CShared::CWriter one, other;
    for (const wchar_t* sz : {L"f3", L"a", L"bb"})
        one.push_back(sz);
    other.push_back(L"x");
    other.Begin();
    for (const wchar_t* sz : {L"f3", L"a", L"bb"})
        other.push_back(sz);
    const CShared same = one.Take();
    EXPECT_EQ(same, other.Take());
    other.push_back(L"f3");
    other.push_back(L"abb");
    EXPECT_NE(other.Take(), same);
    EXPECT_TRUE(other.Take().empty());
    EXPECT_EQ(CShared(), other.Take());
}

// A pass's texts written into one growing block (its room asked for first, or not): seeded runs
// of texts written (short, long, empty), runs cut back to where they began (calls not kept) and
// blocks handed on, against the same characters kept in a string. Every block handed on holds
// exactly what was written and not cut, across every growth of its room, and the buffer starts
// empty after each; a buffer with nothing written hands on none.
TEST(PackedTexts, ABufferOfAPassHandsOnEveryTextWrittenAndNotCut)
{
    QM::PluginKit::CPackedTextsBuffer buffer;
    EXPECT_EQ(buffer.Release(), nullptr);
    for (const unsigned nSeed : {1u, 2u, 3u})
    {
        std::mt19937 random(nSeed);
        const auto Below = [&](unsigned n) { return static_cast<std::size_t>(random() % n); };
        for (int nPass = 0; nPass < 6; ++nPass)
        {
            std::wstring sModel;
            std::size_t nRunStart = 0;
            // (Room asked for first, or none: a pass's guess of its texts' size.)
            if (Below(2) == 0)
                buffer.reserve(Below(4000));
            const int nSteps = static_cast<int>(Below(3000));
            for (int nStep = 0; nStep < nSteps; ++nStep)
            {
                const std::size_t nWhat = Below(10);
                if (nWhat < 7)
                {
                    std::wstring s(Below(80) == 0 ? Below(5000) : Below(12), L'a');
                    for (wchar_t& ch : s)
                        ch = static_cast<wchar_t>(L'a' + Below(26));
                    buffer.push_back(s);
                    sModel += static_cast<wchar_t>(s.size());
                    sModel += s;
                }
                else if (nWhat < 9)
                    // A run kept: the next begins after it.
                    nRunStart = sModel.size();
                else
                {
                    buffer.Cut(nRunStart);
                    sModel.resize(nRunStart);
                }
                ASSERT_EQ(buffer.size(), sModel.size());
            }
            const std::shared_ptr<const wchar_t[]> pAll = buffer.Release();
            EXPECT_EQ(buffer.size(), 0u);
            if (sModel.empty())
            {
                EXPECT_EQ(pAll, nullptr);
                continue;
            }
            ASSERT_NE(pAll, nullptr);
            EXPECT_EQ(std::wstring(pAll.get(), sModel.size()), sModel) << nSeed << " " << nPass;
        }
    }
    // Cut past the end changes nothing.
    buffer.push_back(L"ab");
    buffer.Cut(10);
    EXPECT_EQ(buffer.size(), 3u);
    EXPECT_EQ(std::wstring(buffer.Release().get(), 3), std::wstring(L"\x2" L"ab"));
}

} // namespace
