// A call's record as the call tracker names it from its region's text: without the blanks, starting
// after those before it, long and wide names whole, nested calls under the call they stand in.
#include "Synx/Components/Semantic/CallTracker.h"

#include <gtest/gtest.h>

#include <string>

namespace QM::SyntaxParser
{
namespace
{

using QM::Base::CTextPoint;

TEST(CallTracker, ACallIsNamedWithoutItsBlanksAndStartsAfterThoseBeforeIt)
{
    const std::wstring sLong = L"wp_really_long_function_name_of_a_plugin";
    const struct
    {
        std::wstring sText;
        bool bAllBlanks;
        std::wstring sName;
        int nShift; // columns from the region's start to the call's
    } aCases[] = {
        {L"foo", false, L"foo", 0},
        {L"", false, L"", 0},
        {L"  foo", false, L"foo", 2},
        {L"foo  ", false, L"foo", 0},
        {L"\t$obj -> run", false, L"$obj->run", 1},
        {L"   ", false, L"", 0},
        {L"a . b", true, L"a.b", 2},
        {L" a b ", true, L"ab", 2},
        {L"a\tb", true, L"ab", 1},
        {sLong, false, sLong, 0},
        {L"  \\Vendor\\Sub\\" + sLong, false, L"\\Vendor\\Sub\\" + sLong, 2},
        {L"gr\u00f6\u00dfe", false, L"gr\u00f6\u00dfe", 0},
        {L" \u20ac_rate", false, L"\u20ac_rate", 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "text \"" << testing::PrintToString(c.sText) << "\"");
        CFunctionsTree tree;
        CCallTracker calls(tree);
        calls.Reset();
        const CTextPoint start(10, 3), end(10 + static_cast<int>(c.sText.size()), 3);
        calls.OnCallName(c.sText, start, end, c.bAllBlanks);
        const CFunctionsTree::iterator call = calls.Current();
        ASSERT_TRUE(calls.IsInCall());
        ASSERT_EQ(call->parent, tree.begin()) << "a call at the top goes under the empty top call";
        EXPECT_EQ(call->data.m_sName.str(), c.sName);
        EXPECT_EQ(call->data.m_ptStart, CTextPoint(10 + c.nShift, 3));
        EXPECT_EQ(call->data.m_ptEnd, end);
        EXPECT_EQ(call->data.m_ptOpen, CTextPoint(-1, -1));
    }
}

TEST(CallTracker, NestedCallsGoUnderTheCallTheyStandInAndKeepTheirNamesInACopy)
{
    const std::wstring sLong = L"a_name_longer_than_a_record_holds";
    CFunctionsTree tree;
    CCallTracker calls(tree);
    calls.Reset();
    calls.OnCallName(L"outer", {0, 0}, {5, 0}, false);
    calls.OnOpen({6, 0});
    calls.OnCallName(L" " + sLong, {6, 0}, {7 + static_cast<int>(sLong.size()), 0}, false);
    calls.OnOpen({8 + static_cast<int>(sLong.size()), 0});
    calls.OnClose({9 + static_cast<int>(sLong.size()), 0});
    calls.OnCallName(sLong, {0, 1}, {static_cast<int>(sLong.size()), 1}, false);
    calls.OnClose({1, 2});
    CFunctionsTree copy = tree;
    for (CFunctionsTree* pTree : {&tree, &copy})
    {
        const CFunctionsTree::iterator outer = pTree->begin()->first_child;
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->data.m_sName.str(), L"outer");
        EXPECT_EQ(outer->next_sibling, nullptr);
        const CFunctionsTree::iterator first = outer->first_child;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->data.m_sName.str(), sLong);
        EXPECT_EQ(first->data.m_ptStart, CTextPoint(7, 0));
        ASSERT_NE(first->next_sibling, nullptr);
        EXPECT_EQ(first->next_sibling->data.m_sName.str(), sLong);
        EXPECT_EQ(first->next_sibling->data.m_ptStart, CTextPoint(0, 1));
        EXPECT_EQ(first->first_child, nullptr);
    }
}

} // namespace
} // namespace QM::SyntaxParser
