// A full result the keeper takes instead of copying (the PHP parser's, which starts its trees
// afresh once they are stored): the keeper holds what a copy would have given it, edits made
// while the pass ran included, and the parser's tree no longer shares a node with it.

#include "Synx/Components/SynxDocument/SynxStructuresKeeper.h"
#include "Synx/Components/SynxDocument/tests/SampleTrees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{
using QM::Base::CTextPoint;

// Every node's name and span, depth first.
template <class TTree, class FName> std::vector<std::wstring> Dump(const TTree& tree, FName&& fnName)
{
    std::vector<std::wstring> a;
    for (auto n = tree.begin(); n; n = TTree::next(n))
        a.push_back(fnName(n->data) + L" " + std::to_wstring(n->data.m_ptStart.x) + L"," +
                    std::to_wstring(n->data.m_ptStart.y) + L"-" + std::to_wstring(n->data.m_ptEnd.x) + L"," +
                    std::to_wstring(n->data.m_ptEnd.y));
    return a;
}
std::vector<std::wstring> Dump(const CSemanticTree& tree)
{
    return Dump(tree, [](const SSemanticTreeNode& n) { return n.m_sName; });
}
std::vector<std::wstring> Dump(const CFunctionsTree& tree)
{
    return Dump(tree, [](const SFunctionCall& c) { return c.m_sName.str(); });
}

CFunctionsTree Calls()
{
    CFunctionsTree tree;
    auto outer = tree.append_child(tree.begin(), SFunctionCall(L"outer", CTextPoint(4, 3), CTextPoint(20, 3)));
    tree.append_child(outer, SFunctionCall(L"inner", CTextPoint(10, 3), CTextPoint(15, 3)));
    return tree;
}

TEST(StructuresKeeperTake, ATakenResultIsWhatACopyGivesAndLeavesTheTreeNew)
{
    // Both keepers hear the same edits while "the pass" runs; one copies its result, one takes it.
    CSynxStructuresKeeper copied, taken;
    for (CSynxStructuresKeeper* pKeeper : {&copied, &taken})
    {
        pKeeper->AddLanguage(L"PHP");
    }
    const TTextVersion nStart = copied.GetTextVersion();
    ASSERT_EQ(nStart, taken.GetTextVersion());
    for (CSynxStructuresKeeper* pKeeper : {&copied, &taken})
    {
        pKeeper->OnTextInserted({0, 2}, {0, 3});
        pKeeper->OnTextDeleting({2, 11}, {3, 11});
    }
    copied.SetSemanticTree(L"PHP", SampleTree(), nStart);
    copied.SetFunctionsTree(L"PHP", Calls(), nStart);
    CSemanticTree declarations = SampleTree();
    CFunctionsTree calls = Calls();
    taken.TakeSemanticTree(L"PHP", declarations, nStart);
    taken.TakeFunctionsTree(L"PHP", calls, nStart);

    // The parser's trees are as new ones: no node of the stored result is left there.
    EXPECT_EQ(Dump(declarations), Dump(CSemanticTree()));
    EXPECT_EQ(Dump(calls), Dump(CFunctionsTree()));
    // What the parser builds next is its own.
    declarations.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));

    // Edits after the store move both alike, and the lookups by line find the same.
    for (CSynxStructuresKeeper* pKeeper : {&copied, &taken})
    {
        pKeeper->OnTextInserted({1, 3}, {4, 3});
    }
    CSemanticTree a, b;
    copied.GetSemanticTree(L"PHP", a);
    taken.GetSemanticTree(L"PHP", b);
    EXPECT_EQ(Dump(a), Dump(b));
    EXPECT_EQ(Dump(b).size(), 6u);
    CFunctionsTree ca, cb;
    copied.GetFunctionsTree(L"PHP", ca);
    taken.GetFunctionsTree(L"PHP", cb);
    EXPECT_EQ(Dump(ca), Dump(cb));
    EXPECT_EQ(Dump(cb).size(), 3u);
    for (const CTextPoint pt : {CTextPoint(12, 4), CTextPoint(5, 4), CTextPoint(0, 0)})
    {
        EXPECT_EQ(copied.GetFunctionCallAt(L"PHP", pt, false).m_sName,
                  taken.GetFunctionCallAt(L"PHP", pt, false).m_sName);
    }
    EXPECT_EQ(taken.GetFunctionCallAt(L"PHP", CTextPoint(12, 4), false).m_sName, L"inner");
}

} // namespace
} // namespace QM::SyntaxParser
