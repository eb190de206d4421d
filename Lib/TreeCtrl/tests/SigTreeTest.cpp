// The sorted signalling tree without any window: sorted insertion, the three signals, erasing.
#include "Lib/TreeCtrl/SigTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

struct SEntry
{
    std::wstring sName;
    int nTag = 0;
    friend bool operator<(const SEntry& a, const SEntry& b) { return a.sName < b.sName; }
};

using Tree = sigtree<SEntry>;

std::vector<std::wstring> Level(const Tree& tree, Tree::iterator parent)
{
    std::vector<std::wstring> aNames;
    for (auto it = tree.first_of(parent); it.node; it = Tree::next_sibling(it))
        aNames.push_back(it->sName + (it->nTag ? std::to_wstring(it->nTag) : L""));
    return aNames;
}

} // namespace

TEST(SigTree, AppendSortedKeepsOrderAndEqualValuesInInsertionOrder)
{
    Tree tree;
    std::vector<std::wstring> aInserted;
    tree.sigInserted.connect([&](Tree::iterator it) { aInserted.push_back(it->sName); });
    tree.AppendSorted(tree.end(), {L"b"});
    tree.AppendSorted(tree.end(), {L"a"});
    tree.AppendSorted(tree.end(), {L"b", 2});
    const auto c = tree.AppendSorted(tree.end(), {L"c"});
    tree.AppendSorted(c, {L"y"});
    tree.AppendSorted(c, {L"x"});
    EXPECT_EQ(Level(tree, tree.end()), (std::vector<std::wstring>{L"a", L"b", L"b2", L"c"}));
    EXPECT_EQ(Level(tree, c), (std::vector<std::wstring>{L"x", L"y"}));
    EXPECT_EQ(aInserted, (std::vector<std::wstring>{L"b", L"a", L"b", L"c", L"y", L"x"}));
    EXPECT_EQ(Tree::depth(tree.first_of(c)), 1);

    // Pre-order walks each node, then its subtree.
    std::vector<std::wstring> aAll;
    for (auto it = tree.begin(); it != tree.end(); ++it)
        aAll.push_back(it->sName);
    EXPECT_EQ(aAll, (std::vector<std::wstring>{L"a", L"b", L"b", L"c", L"x", L"y"}));
}

TEST(SigTree, EraseReplaceAndClearAnnounceThemselves)
{
    Tree tree;
    const auto a = tree.AppendSorted(tree.end(), {L"a"});
    tree.AppendSorted(a, {L"a1"});
    const auto b = tree.AppendSorted(tree.end(), {L"b"});
    std::vector<std::pair<std::wstring, int>> aErasing;
    tree.sigErasing.connect([&](Tree::iterator it, int nAll)
                            { aErasing.emplace_back(it.node ? it->sName : L"<all>", nAll); });
    int nChanged = 0;
    tree.sigChanged.connect([&](Tree::iterator) { ++nChanged; });

    const auto next = tree.Erase(a);
    EXPECT_EQ(next, b);
    ASSERT_EQ(aErasing.size(), 1u);
    EXPECT_EQ(aErasing[0], std::make_pair(std::wstring(L"a"), 0));
    EXPECT_EQ(Level(tree, tree.end()), std::vector<std::wstring>{L"b"});

    tree.Replace(b, {L"z", 7});
    EXPECT_EQ(nChanged, 1);
    EXPECT_EQ(b->nTag, 7);

    tree.Clear();
    EXPECT_EQ(aErasing.back(), std::make_pair(std::wstring(L"<all>"), 1));
    EXPECT_TRUE(tree.empty());
}

// A node moved among its siblings takes its subtree along and leaves the others linked: the first,
// a middle and the last node, each to the front, the middle and the end.
TEST(SigTree, MoveBeforeRelinksOneNodeWithItsSubtree)
{
    struct SRow
    {
        const wchar_t* pszMoved;
        const wchar_t* pszBefore; // null: to the end
        std::vector<std::wstring> aExpected;
    };
    const SRow aRows[] = {
        {L"a", nullptr, {L"b", L"c", L"a"}}, {L"a", L"c", {L"b", L"a", L"c"}}, {L"b", L"a", {L"b", L"a", L"c"}},
        {L"b", nullptr, {L"a", L"c", L"b"}}, {L"c", L"a", {L"c", L"a", L"b"}}, {L"c", L"b", {L"a", L"c", L"b"}},
        {L"b", L"b", {L"a", L"b", L"c"}},    {L"c", nullptr, {L"a", L"b", L"c"}},
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(std::wstring(row.pszMoved) + L" before " + (row.pszBefore ? row.pszBefore : L"the end"));
        Tree tree;
        std::map<std::wstring, Tree::iterator> nodes;
        for (const wchar_t* psz : {L"a", L"b", L"c"})
        {
            nodes[psz] = tree.AppendSorted(tree.end(), {psz});
            tree.AppendSorted(nodes[psz], {std::wstring(psz) + L"1"});
        }
        tree.move_before(nodes[row.pszMoved], row.pszBefore ? nodes[row.pszBefore] : Tree::iterator());
        EXPECT_EQ(Level(tree, tree.end()), row.aExpected);
        // Both directions of the links agree, and every node kept its child.
        std::vector<std::wstring> aBackwards;
        Tree::iterator last;
        for (auto it = tree.begin(); it.node; it = Tree::next_sibling(it))
        {
            last = it;
            EXPECT_EQ(Level(tree, it), (std::vector<std::wstring>{it->sName + L"1"}));
        }
        for (auto it = last; it.node; it = Tree::prev_sibling(it))
            aBackwards.insert(aBackwards.begin(), it->sName);
        EXPECT_EQ(aBackwards, row.aExpected);
        EXPECT_EQ(tree.first_of(Tree::iterator())->sName, row.aExpected.front());
    }
}
