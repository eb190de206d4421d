// The code-structure tree's lookups by name answer from its name index: a
// random sequence of merging and unsorted insertions, copies of subtrees,
// erasures, removals by file, moves and sorts, with the lookups asked between
// them, each checked against a walk of the tree.

#include "Lib/PhpMember/CodeStructureTree.h"

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"

#include <gtest/gtest.h>

#include <random>

namespace QM::SyntaxParser
{
namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

bool Is(const CNode* n, const ISynRegion* pRegion, const std::wstring& sName)
{
    return n->data.m_pRegion == pRegion && n->data.m_sName == sName;
}

// The walks the index stands for.
const CNode* WalkFirst(const CTree& tree, const ISynRegion* pRegion, const std::wstring& sName)
{
    for (const CNode* n = tree.begin(); n; n = CTree::next(const_cast<CNode*>(n)))
        if (Is(n, pRegion, sName))
            return n;
    return nullptr;
}

std::vector<CNode*> WalkAll(const CTree& tree, const ISynRegion* pRegion, const std::wstring& sName)
{
    std::vector<CNode*> aNodes;
    for (CNode* n = tree.begin(); n; n = CTree::next(n))
        if (Is(n, pRegion, sName))
            aNodes.push_back(n);
    return aNodes;
}

const CNode* WalkChild(const CNode* pParent, const ISynRegion* pRegion, const std::wstring& sName)
{
    for (const CNode* c = pParent->first_child; c; c = c->next_sibling)
        if (Is(c, pRegion, sName))
            return c;
    return nullptr;
}

std::vector<CNode*> AllNodes(const CTree& tree)
{
    std::vector<CNode*> aNodes;
    for (CNode* n = tree.begin(); n; n = CTree::next(n))
        aNodes.push_back(n);
    return aNodes;
}

bool Within(const CNode* n, const CNode* pTop)
{
    for (; n; n = n->parent)
        if (n == pTop)
            return true;
    return false;
}

TEST(CodeStructureNameIndexTest, LookupsAnswerAsTheWalkThroughRandomChanges)
{
    CDefRegions regions;
    const ISynRegion* aRegions[] = {nullptr, regions.m_pPhp->m_pClass->m_pName, regions.m_pPhp->m_pFunction->m_pName};
    // Few names, so that most have several nodes in the tree; "root" among them.
    const std::wstring aNames[] = {L"root", L"Shop", L"pay", L"__construct", L"get", L"get_"};
    const wchar_t* aFiles[] = {L"/p/a.php", L"/p/b.php", L"/p/c.php"};

    std::mt19937 random(20261220);
    auto Pick = [&](std::size_t nCount) { return static_cast<std::size_t>(random() % nCount); };
    auto RandomMember = [&] { return CPhpMember(aNames[Pick(6)], aRegions[Pick(3)]); };

    // Subtrees to copy in, made once: a few levels of random members.
    CTree source;
    for (int i = 0; i < 60; ++i)
    {
        const std::vector<CNode*> aNodes = AllNodes(source);
        source.append_child(aNodes[Pick(aNodes.size())], RandomMember());
    }

    CTree tree;
    bool bEverLooked = false;
    auto Check = [&](int nStep) {
        bEverLooked = true;
        const std::vector<CNode*> aNodes = AllNodes(tree);
        for (const ISynRegion* pRegion : aRegions)
            for (const std::wstring& sName : aNames)
            {
                ASSERT_EQ(tree.FindMember(MakeMemberProbe(sName, pRegion)), WalkFirst(tree, pRegion, sName))
                    << "step " << nStep;
                ASSERT_EQ(tree.FindMembers(pRegion, sName), WalkAll(tree, pRegion, sName)) << "step " << nStep;
                const CNode* pParent = aNodes[Pick(aNodes.size())];
                ASSERT_EQ(tree.FindChild(pParent, pRegion, sName), WalkChild(pParent, pRegion, sName))
                    << "step " << nStep;
            }
        // A path of two levels below "root", found level by level.
        const SSemanticTreeNode first = MakeMemberProbe(aNames[Pick(6)], aRegions[Pick(3)]);
        const SSemanticTreeNode second = MakeMemberProbe(aNames[Pick(6)], aRegions[Pick(3)]);
        const CNode* pFirst = WalkChild(tree.GetRoot(), first.m_pRegion, first.m_sName);
        const CNode* pSecond = pFirst ? WalkChild(pFirst, second.m_pRegion, second.m_sName) : nullptr;
        ASSERT_EQ(tree.FindPath({first}), pFirst ? pFirst->first_child : nullptr) << "step " << nStep;
        ASSERT_EQ(tree.FindPath({first, second}), pSecond ? pSecond->first_child : nullptr) << "step " << nStep;
    };

    for (int nStep = 0; nStep < 6000; ++nStep)
    {
        const std::vector<CNode*> aNodes = AllNodes(tree);
        CNode* pAny = aNodes[Pick(aNodes.size())];
        // A child of pAny to go before, or none.
        CNode* pBefore = pAny->first_child;
        for (std::size_t n = Pick(4); pBefore && n > 0; --n)
            pBefore = pBefore->next_sibling;
        const unsigned nOp = random() % 100;
        if (aNodes.size() > 400 && nOp < 60)
            tree.Erase(aNodes[1 + Pick(aNodes.size() - 1)]);
        else if (nOp < 25)
        {
            const CPhpMember member = RandomMember();
            tree.InsertFromNode(pAny, SSemanticTreeNode(member.m_sName, const_cast<ISynRegion*>(member.m_pRegion), 0,
                                                        nStep, 1, nStep),
                                aFiles[Pick(3)]);
        }
        else if (nOp < 35)
            tree.insert(pAny, pBefore, RandomMember());
        else if (nOp < 42)
            tree.AppendChild(pAny, RandomMember());
        else if (nOp < 47)
        {
            const std::vector<CNode*> aSource = AllNodes(source);
            tree.insert_subtree(pAny, pBefore, aSource[Pick(aSource.size())]);
        }
        else if (nOp < 50)
        {
            const std::vector<CNode*> aSource = AllNodes(source);
            tree.InsertCopies(pAny, aSource[Pick(aSource.size())]);
        }
        else if (nOp < 62 && aNodes.size() > 1)
            tree.Erase(aNodes[1 + Pick(aNodes.size() - 1)]);
        else if (nOp < 64)
            tree.RemoveFile(aFiles[Pick(3)]);
        else if (nOp < 90 && aNodes.size() > 1)
        {
            // A move: a node with its subtree goes elsewhere, never into itself.
            CNode* n = aNodes[1 + Pick(aNodes.size() - 1)];
            if (Within(pAny, n))
                continue;
            if (pBefore == n)
                pBefore = nullptr;
            tree.unlink(n);
            tree.relink(pAny, pBefore, n);
        }
        else if (nOp < 93)
            tree.sort_children(pAny, [&](const CPhpMember& a, const CPhpMember& b) {
                return nStep % 2 ? a.m_sName < b.m_sName : a.m_sName > b.m_sName;
            });
        else if (nOp < 94 && Pick(8) == 0)
            tree.Clear();
        // The index is made by the first lookup, after changes that came before it.
        if (nStep < 150)
            continue;
        Check(nStep);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_TRUE(bEverLooked);
}

// Many insertions at one place use up the room between sibling numbers, and
// the siblings are numbered again without changing the answers.
TEST(CodeStructureNameIndexTest, InsertionsAtOnePlaceKeepTheOrder)
{
    CDefRegions regions;
    const ISynRegion* pFunction = regions.m_pPhp->m_pFunction->m_pName;
    CTree tree;
    CNode* pLeft = tree.append_child(tree.GetRoot(), CPhpMember(L"left", pFunction));
    CNode* pRight = tree.append_child(tree.GetRoot(), CPhpMember(L"right", pFunction));
    tree.append_child(pLeft, CPhpMember(L"same", pFunction));
    CNode* pLater = tree.append_child(pRight, CPhpMember(L"same", pFunction));
    ASSERT_EQ(tree.FindMember(MakeMemberProbe(L"same", pFunction)), pLeft->first_child);

    // Each new node goes right before "right": between two numbers that close in.
    for (int i = 0; i < 200; ++i)
        tree.insert(tree.GetRoot(), pRight, CPhpMember(L"mid" + std::to_wstring(i), pFunction));
    tree.erase(pLeft);
    CNode* pMid = tree.FindChild(tree.GetRoot(), pFunction, L"mid199");
    ASSERT_NE(pMid, nullptr);
    EXPECT_EQ(pMid->next_sibling, pRight);
    CNode* pEarlier = tree.append_child(pMid, CPhpMember(L"same", pFunction));
    EXPECT_EQ(tree.FindMember(MakeMemberProbe(L"same", pFunction)), pEarlier);
    EXPECT_EQ(tree.FindMembers(pFunction, L"same"), (std::vector<CNode*>{pEarlier, pLater}));
    for (int i = 0; i < 199; ++i)
        EXPECT_TRUE(CTree::Precedes(tree.FindChild(tree.GetRoot(), pFunction, L"mid" + std::to_wstring(i)),
                                    tree.FindChild(tree.GetRoot(), pFunction, L"mid" + std::to_wstring(i + 1))))
            << i;
}

} // namespace
} // namespace QM::SyntaxParser
