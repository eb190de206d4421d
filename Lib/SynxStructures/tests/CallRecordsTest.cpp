// What a large file's bracket pairs and calls cost in their trees' pages; a call's name, which its
// record holds itself when short, and its argument ranges, which it keeps in one block with their
// count: through seeded runs of what the call tracker, the trees, the script parser's rewind and
// the completion handlers do to them they read as a string and a vector of ranges do.
#include "Lib/SynxStructures/CacheTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;

namespace
{

SArgRange AnyRange(std::mt19937& random)
{
    const int y = int(random() % 1000);
    const int x = int(random() % 200);
    return {{x, y}, {x + int(random() % 40), y + int(random() % 3)}};
}

void ExpectAsModel(const CArgRanges& ranges, const std::vector<SArgRange>& model, int nStep)
{
    ASSERT_EQ(ranges.size(), model.size()) << "step " << nStep;
    ASSERT_EQ(ranges.empty(), model.empty()) << "step " << nStep;
    ASSERT_EQ(std::size_t(ranges.end() - ranges.begin()), model.size()) << "step " << nStep;
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(ranges[i], model[i]) << "step " << nStep << ", range " << i;
    if (!model.empty())
    {
        ASSERT_EQ(ranges.back(), model.back()) << "step " << nStep;
    }
}

TEST(CallArgRanges, ASeededRunOfWritesCopiesAndMovesReadsAsAVectorOfRanges)
{
    std::mt19937 random(20270103);
    // A few calls' ranges side by side, so that copies and moves go between them.
    std::vector<CArgRanges> aRanges(4);
    std::vector<std::vector<SArgRange>> aModels(4);
    for (int nStep = 0; nStep < 20000; ++nStep)
    {
        const std::size_t i = random() % aRanges.size();
        const std::size_t j = random() % aRanges.size();
        switch (random() % 10)
        {
        case 0:
        case 1:
        case 2:
        case 3:
        {
            const SArgRange range = AnyRange(random);
            aRanges[i].push_back(range);
            aModels[i].push_back(range);
            break;
        }
        case 4:
            if (random() % 4 == 0)
            {
                aRanges[i].clear();
                aModels[i].clear();
            }
            else
            {
                // What a pass that goes back over a call drops of its ranges.
                const int nOn = int(random() % 200);
                const auto fnGoes = [nOn](const SArgRange& range) { return range.m_ptStart.x >= nOn; };
                ASSERT_EQ(erase_if(aRanges[i], fnGoes), std::erase_if(aModels[i], fnGoes)) << "step " << nStep;
            }
            break;
        case 5:
            aRanges[i] = aRanges[j];
            aModels[i] = aModels[j];
            break;
        case 6:
            if (i != j)
            {
                aRanges[i] = std::move(aRanges[j]);
                aModels[i] = std::move(aModels[j]);
                aModels[j].clear();
                // A range list moved from holds nothing.
                ExpectAsModel(aRanges[j], aModels[j], nStep);
            }
            break;
        case 7:
        {
            CArgRanges copy(aRanges[i]);
            ExpectAsModel(copy, aModels[i], nStep);
            CArgRanges taken(std::move(copy));
            ExpectAsModel(taken, aModels[i], nStep);
            ExpectAsModel(copy, {}, nStep);
            break;
        }
        case 8:
        {
            const SArgRange a = AnyRange(random), b = AnyRange(random);
            if (random() % 2)
            {
                aRanges[i] = {a, b};
                aModels[i] = {a, b};
            }
            else
            {
                aRanges[i] = {};
                aModels[i].clear();
            }
            break;
        }
        default:
            // Written in place, as the tree moves them with an edit.
            if (!aModels[i].empty())
            {
                const std::size_t k = random() % aModels[i].size();
                for (SArgRange& range : aRanges[i])
                    if (&range == &aRanges[i][k])
                        range.m_ptEnd.x += 3;
                aModels[i][k].m_ptEnd.x += 3;
            }
            break;
        }
        ExpectAsModel(aRanges[i], aModels[i], nStep);
        ExpectAsModel(aRanges[j], aModels[j], nStep);
        ASSERT_EQ(aRanges[i] == aRanges[j], aModels[i] == aModels[j]) << "step " << nStep;
    }
}

// A name of the kinds a script calls: short and long, at the record's bound of 15 characters and
// past it, with characters up to U+00FF (held in the record) and beyond, and empty.
std::wstring AnyName(std::mt19937& random)
{
    static const std::size_t aLengths[] = {0, 1, 2, 3, 4, 10, 14, 15, 16, 17, 23, 40};
    const std::size_t nLength = aLengths[random() % std::size(aLengths)];
    static const wchar_t aWide[] = {L'\u00e9', L'\u00ff', L'\u0100', L'\u20ac', L'\U0001F600', L'\0'};
    std::wstring s;
    const bool bWide = random() % 4 == 0;
    for (std::size_t i = 0; i < nLength; ++i)
        s += bWide && random() % 3 == 0 ? aWide[random() % std::size(aWide)] : wchar_t(L'a' + random() % 26);
    return s;
}

void ExpectNameAsModel(const CCallName& name, const std::wstring& model, int nStep)
{
    ASSERT_EQ(name.str(), model) << "step " << nStep;
    ASSERT_EQ(std::wstring(name), model) << "step " << nStep;
    ASSERT_EQ(name.size(), model.size()) << "step " << nStep;
    ASSERT_EQ(name.empty(), model.empty()) << "step " << nStep;
    ASSERT_TRUE(name == model) << "step " << nStep;
    ASSERT_TRUE(name == std::wstring_view(model)) << "step " << nStep;
    ASSERT_TRUE(name == model.c_str() || model.find(L'\0') != std::wstring::npos) << "step " << nStep;
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(name[i], model[i]) << "step " << nStep << ", character " << i;
    const bool bNarrow = model.size() <= 15 && std::all_of(model.begin(), model.end(), [](wchar_t ch) { return ch < 0x100; });
    ASSERT_EQ(name.IsInline(), bNarrow) << "step " << nStep;
}

// A call's name is held in the record when it is short and of narrow characters, in a block of its
// own otherwise: through a seeded run of assignments, copies and moves between names each reads as
// the string it was given, and two names are equal exactly when their strings are.
TEST(CallName, ASeededRunOfNamesReadsAsTheStringsTheyWereGiven)
{
    std::mt19937 random(20270104);
    std::vector<CCallName> aNames(5);
    std::vector<std::wstring> aModels(5);
    for (int nStep = 0; nStep < 20000; ++nStep)
    {
        const std::size_t i = random() % aNames.size();
        const std::size_t j = random() % aNames.size();
        switch (random() % 6)
        {
        case 0:
        {
            const std::wstring s = AnyName(random);
            aNames[i] = s;
            aModels[i] = s;
            break;
        }
        case 1:
        {
            const std::wstring s = AnyName(random);
            aNames[i] = CCallName(std::wstring_view(s));
            aModels[i] = s;
            break;
        }
        case 2:
            aNames[i] = aNames[j];
            aModels[i] = aModels[j];
            break;
        case 3:
            if (i != j)
            {
                aNames[i] = std::move(aNames[j]);
                aModels[i] = aModels[j];
                aModels[j].clear();
            }
            break;
        case 4:
        {
            CCallName copy(aNames[i]);
            ExpectNameAsModel(copy, aModels[i], nStep);
            CCallName taken(std::move(copy));
            ExpectNameAsModel(taken, aModels[i], nStep);
            ExpectNameAsModel(copy, {}, nStep);
            break;
        }
        default:
            // A record copied whole, as a tree copies its nodes.
            {
                SFunctionCall call(aModels[i], {1, 2}, {3, 2});
                const SFunctionCall copy = call;
                ExpectNameAsModel(copy.m_sName, aModels[i], nStep);
            }
            break;
        }
        ExpectNameAsModel(aNames[i], aModels[i], nStep);
        ExpectNameAsModel(aNames[j], aModels[j], nStep);
        ASSERT_EQ(aNames[i] == aNames[j], aModels[i] == aModels[j]) << "step " << nStep;
    }
}

// A call as the tracker leaves it after a pass, and after the tree moved it for an edit: the ranges
// go with the record through its tree's copy, and a record copied is equal to what it was.
TEST(CallArgRanges, RangesMoveWithTheirCallThroughAnEditAndATreeCopy)
{
    CFunctionsTree tree;
    SFunctionCall call(L"printf", {0, 2}, {6, 2});
    call.m_ptOpen = {7, 2};
    call.m_ptClose = {20, 2};
    call.m_aArgs.push_back({{7, 2}, {12, 2}});
    call.m_aArgs.push_back({{13, 2}, {20, 2}});
    tree.AddChild(tree.begin(), call);
    // Three characters typed inside the first argument.
    tree.OnTextInserted(CTextPoint(9, 2), CTextPoint(12, 2));
    const CFunctionsTree copy = tree;
    for (const CFunctionsTree* pTree : {static_cast<const CFunctionsTree*>(&tree), &copy})
    {
        const SFunctionCall& moved = pTree->begin()->first_child->data;
        ASSERT_EQ(moved.m_aArgs.size(), 2u);
        EXPECT_EQ(moved.m_aArgs[0], (SArgRange{{7, 2}, {15, 2}}));
        EXPECT_EQ(moved.m_aArgs[1], (SArgRange{{16, 2}, {23, 2}}));
        EXPECT_EQ(moved.m_ptClose, CTextPoint(23, 2));
    }
}

// The pages of a large file's trees: every bracket pair and every call a node in a page of 2 KiB,
// as many to a page as their records allow (28 pairs and 21 calls, with the last chunk's spare
// pages about 74 and 99 bytes each, where records holding every field apart took 24 and 15 a page:
// 86 and 138 bytes, and a heap block for the call's name).
TEST(PagedRecords, ALargeFilesPairsAndCallsFillTheirPages)
{
    constexpr std::size_t kNodes = 30000;
    CBracketTree brackets;
    CFunctionsTree calls;
    for (std::size_t i = 0; i < kNodes; ++i)
    {
        const int y = int(i);
        SBracketKeeper pair({4, y}, {5, y}, {9, y}, {10, y}, {5, y});
        pair.m_bClosed = 1;
        brackets.AddChild(brackets.begin(), pair);
        SFunctionCall call(L"esc_html__", {0, y}, {10, y});
        call.m_aArgs.push_back({{11, y}, {20, y}});
        calls.AddChild(calls.begin(), call);
    }
    const double dPairBytes = double(brackets.page_count() * CNodePages<CBracketTree::node>::kPageBytes) / kNodes;
    const double dCallBytes = double(calls.page_count() * CNodePages<CFunctionsTree::node>::kPageBytes) / kNodes;
    std::printf("paged nodes: %.1f bytes a bracket pair, %.1f bytes a call\n", dPairBytes, dCallBytes);
    EXPECT_LE(dPairBytes, 76.0);
    EXPECT_LE(dCallBytes, 100.0);
    // A name of narrow characters up to 15 long takes no block of its own.
    EXPECT_TRUE(calls.begin()->first_child->data.m_sName.IsInline());
    // Each pair's content ends where its closing bracket starts, and moves with it.
    brackets.OnTextInserted(CTextPoint(0, 7), CTextPoint(2, 7));
    const SBracketKeeper& moved = brackets.begin()->first_child->next_sibling->data;
    ASSERT_EQ(moved.m_ptOpenStart.y, 1);
    std::size_t nSeen = 0;
    for (CBracketTree::iterator n = brackets.begin()->first_child; n; n = n->next_sibling, ++nSeen)
        if (n->data.m_ptOpenStart.y == 7)
        {
            EXPECT_EQ(n->data.ContentEnd(), CTextPoint(11, 7));
            EXPECT_EQ(n->data.m_ptContentStart, CTextPoint(7, 7));
        }
    EXPECT_EQ(nSeen, kNodes);
}

} // namespace
