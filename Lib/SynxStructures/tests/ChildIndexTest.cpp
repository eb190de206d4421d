// The cache tree's search for the child that stands for a record, through its child index,
// against a plain walk over the siblings: seeded random sequences of searches, erasures, moved
// starts, edits and copies.

#include "Lib/SynxBase/tests/LexTestKit.h"
#include "Lib/SynxStructures/CacheTrees.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <random>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{
using QM::Base::CTextPoint;
using Testing::CTestRegion;

// The node a plain walk takes for the record: the first sibling that stands for it.
CSemanticTree::iterator Walked(CSemanticTree& tree, CSemanticTree::iterator parent, const SSemanticTreeNode& value)
{
    for (auto c = parent->first_child; c; c = c->next_sibling)
        if (tree.IsSameNode(c, value))
            return c;
    return nullptr;
}

// The search takes the walk's node when there is one, else adds a child of parent.
void ExpectSearchAsWalk(CSemanticTree& tree, CSemanticTree::iterator parent, const SSemanticTreeNode& value)
{
    const auto expected = Walked(tree, parent, value);
    const auto found = tree.FindOrAddChild(parent, value);
    if (expected)
        ASSERT_EQ(found, expected);
    else
        ASSERT_EQ(found->parent, parent);
}

std::vector<CSemanticTree::iterator> Nodes(const CSemanticTree& tree)
{
    std::vector<CSemanticTree::iterator> a;
    for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
        a.push_back(n);
    return a;
}

TEST(ChildIndex, FindsWhatAWalkOverTheSiblingsFinds)
{
    CTestRegion block(L"block"), name(L"name");
    const ISynRegion* aRegions[] = {&block, &name};
    for (unsigned nSeed = 1; nSeed <= 20; ++nSeed)
    {
        SCOPED_TRACE(nSeed);
        std::mt19937 random(nSeed);
        const auto Pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        CSemanticTree tree;
        tree.append_top(SSemanticTreeNode(L"root", nullptr, 0, 0, 0, 0));
        for (int nStep = 0; nStep < 400; ++nStep)
        {
            std::vector<CSemanticTree::iterator> aNodes = Nodes(tree);
            const auto parent = aNodes[static_cast<std::size_t>(Pick(static_cast<int>(aNodes.size())))];
            const int nWhat = Pick(10);
            if (nWhat < 6)
            {
                // Few places and names, so that records meet stored nodes often; kinds below and
                // above 8 (names compared or not).
                SSemanticTreeNode value(std::wstring(1, static_cast<wchar_t>(L'a' + Pick(3))), aRegions[Pick(2)],
                                        Pick(4), Pick(3), 9, 9, Pick(2) ? GENERIC_NODE : XML_ELEMENT);
                ASSERT_NO_FATAL_FAILURE(ExpectSearchAsWalk(tree, parent, value));
            }
            else if (nWhat == 6 && parent->parent)
                tree.erase(parent);
            else if (nWhat == 7 && parent->parent)
            {
                parent->data.m_ptStart = CTextPoint(Pick(4), Pick(3));
                tree.OnStartMoved(parent);
            }
            else if (nWhat == 8)
                tree.OnTextInserted(CTextPoint(Pick(4), Pick(3)), CTextPoint(Pick(4) + 4, 3));
            else if (nWhat == 9)
            {
                // A copy searches its own nodes, and the original goes on with its own.
                CSemanticTree copy(tree);
                ASSERT_NO_FATAL_FAILURE(
                    ExpectSearchAsWalk(copy, copy.begin(), SSemanticTreeNode(L"a", &name, Pick(4), Pick(3), 9, 9)));
            }
        }
    }
}

double HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// A style sheet parser keeps one open rule block and moves its start past every region it cannot
// place: on a long page, millions of times under one parent whose children are indexed. The index
// follows each move and keeps nothing of the places the node has left.
TEST(ChildIndex, ANodeMovedAlongATextLeavesNothingBehindAndIsFoundWhereItStands)
{
    CTestRegion block(L"block");
    CSemanticTree tree;
    tree.append_top(SSemanticTreeNode(L"root", nullptr, 0, 0, 0, 0));
    const auto root = tree.begin();
    const auto Children = [](CSemanticTree::iterator parent)
    {
        std::size_t n = 0;
        for (auto c = parent->first_child; c; c = c->next_sibling)
            ++n;
        return n;
    };
    // Enough children for the tree to search them through its index.
    constexpr int kRules = 40;
    for (int n = 0; n < kRules; ++n)
        tree.FindOrAddChild(root, SSemanticTreeNode(L"rule", &block, 0, n, 9, n));
    const auto moving = tree.FindOrAddChild(root, SSemanticTreeNode(L"open", &block, 0, kRules, 0, kRules));
    const auto MoveTo = [&](int x, int y)
    {
        moving->data.m_ptStart = moving->data.m_ptEnd = CTextPoint(x, y);
        tree.OnStartMoved(moving);
    };
    int nLine = kRules + 1;
    // The index settles its tables at the first moves; what is measured is the moves after them.
    for (; nLine < 1000; ++nLine)
        MoveTo(3, nLine);
    const double dBefore = HeapInUse();
    for (; nLine < 201000; ++nLine)
        MoveTo(3, nLine);
    const double dGrowth = HeapInUse() - dBefore;
    // A bucket kept for each place left costs some 90 bytes: 19 MB here.
    EXPECT_LT(dGrowth, 256.0 * 1024) << "bytes kept by the index for 200,000 moves";

    // Where it stands it is found, where it stood a record is a new node, and the nodes that
    // never moved are found at their places.
    const std::size_t nChildren = Children(root);
    EXPECT_EQ(tree.FindOrAddChild(root, SSemanticTreeNode(L"open", &block, 3, nLine - 1, 3, nLine - 1)),
              moving);
    EXPECT_EQ(Children(root), nChildren);
    for (const int y : {kRules, 500, 150000})
    {
        const auto found = tree.FindOrAddChild(root, SSemanticTreeNode(L"open", &block, 3, y, 3, y));
        EXPECT_NE(found, moving) << "line " << y;
    }
    for (int n = 0; n < kRules; ++n)
        tree.FindOrAddChild(root, SSemanticTreeNode(L"rule", &block, 0, n, 9, n));
    EXPECT_EQ(Children(root), nChildren + 3) << "the three places left are new nodes, the rules are found";
}

} // namespace
} // namespace QM::SyntaxParser
