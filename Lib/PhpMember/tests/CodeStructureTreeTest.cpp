// The code-structure tree over the parser's real default regions: member
// order, merging insertion, removal by file, the lookups and the signals, and
// a random sequence of changes checked against a plain model.

#include "Lib/PhpMember/CodeStructureTree.h"

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/NodeOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace QM::SyntaxParser
{
namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

class CodeStructureTreeTest : public ::testing::Test
{
protected:
    CodeStructureTreeTest()
    {
        m_tree.sigMemberAdded.connect([this](CNode*) { ++m_nAdded; });
        m_tree.sigMemberInserted.connect([this](CNode*) { ++m_nInserted; });
        m_tree.sigMemberErased.connect([this](CNode* n) {
            ++m_nErased;
            m_aErasedNames.push_back(n->data.m_sName);
        });
    }

    CNode* Add(CNode* pParent, const std::wstring& sName, ISynRegion* pRegion, const std::wstring& sFile, int nLine = 0)
    {
        return m_tree.InsertFromNode(pParent, SSemanticTreeNode(sName, pRegion, 0, nLine, 5, nLine + 1), sFile);
    }

    static std::vector<std::wstring> Names(CNode* pParent)
    {
        std::vector<std::wstring> aNames;
        for (CNode* c = pParent->first_child; c; c = c->next_sibling)
            aNames.push_back(c->data.m_sName);
        return aNames;
    }

    CDefRegions m_regions;
    ISynRegion* m_pClass = m_regions.m_pPhp->m_pClass->m_pName;
    ISynRegion* m_pFunction = m_regions.m_pPhp->m_pFunction->m_pName;
    ISynRegion* m_pVar = m_regions.m_pPhp->m_pVar->m_pName;
    ISynRegion* m_pGlobalBlock = m_regions.m_pPhp->m_pGlobal->m_pBlock;
    CTree m_tree;
    int m_nAdded = 0;
    int m_nInserted = 0;
    int m_nErased = 0;
    std::vector<std::wstring> m_aErasedNames;
};

TEST_F(CodeStructureTreeTest, SiblingsKeepMemberOrder)
{
    CNode* pRoot = m_tree.GetRoot();
    Add(pRoot, L"b", m_pFunction, L"/p/a.php");
    Add(pRoot, L"a", m_pFunction, L"/p/a.php");
    EXPECT_EQ(Names(pRoot), (std::vector<std::wstring>{L"a", L"b"}));

    CNode* pOwner = Add(pRoot, L"Owner", m_pClass, L"/p/a.php");
    Add(pOwner, L"A", m_pFunction, L"/p/a.php");
    Add(pOwner, L"Z", m_pClass, L"/p/a.php");
    EXPECT_EQ(Names(pOwner), (std::vector<std::wstring>{L"Z", L"A"}));

    // Regions without an order come first, variables last; names fold case.
    Add(pOwner, L"$v", m_pVar, L"/p/a.php");
    Add(pOwner, L"__GLOBAL__", m_pGlobalBlock, L"");
    Add(pOwner, L"z", m_pFunction, L"/p/a.php");
    Add(pOwner, L"b", m_pFunction, L"/p/a.php");
    EXPECT_EQ(Names(pOwner), (std::vector<std::wstring>{L"__GLOBAL__", L"Z", L"A", L"b", L"z", L"$v"}));
    EXPECT_EQ(m_nAdded, 9);

    // Characters outside the 16-bit range keep their order by code point,
    // whatever follows them.
    CNode* pEmoji = Add(pRoot, L"Emoji", m_pClass, L"/p/a.php");
    Add(pEmoji, L"\U0001F601a", m_pFunction, L"/p/a.php");
    Add(pEmoji, L"\U0001F600b", m_pFunction, L"/p/a.php");
    Add(pEmoji, L"\uFFFFz", m_pFunction, L"/p/a.php");
    EXPECT_EQ(Names(pEmoji), (std::vector<std::wstring>{L"\uFFFFz", L"\U0001F600b", L"\U0001F601a"}));
}

TEST_F(CodeStructureTreeTest, OneMemberFromTwoFilesIsOneNodeUntilBothAreRemoved)
{
    CNode* pRoot = m_tree.GetRoot();
    CNode* pFirst = Add(pRoot, L"Shop", m_pClass, L"/p/a.php", 3);
    CNode* pSecond = Add(pRoot, L"Shop", m_pClass, L"/p/b.php", 7);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(m_nAdded, 1);
    EXPECT_EQ(pFirst->data.m_aLocations.size(), 2u);
    Add(pFirst, L"pay", m_pFunction, L"/p/b.php", 8);

    m_tree.RemoveFile(L"/p/a.php");
    ASSERT_EQ(Names(pRoot), (std::vector<std::wstring>{L"Shop"}));
    EXPECT_EQ(pRoot->first_child->data.m_aLocations,
              (std::vector<SMemberLocation>{{L"/p/b.php", 0, 7, 5, 8}}));
    EXPECT_EQ(m_nErased, 0);

    m_tree.RemoveFile(L"/p/b.php");
    EXPECT_TRUE(Names(pRoot).empty());
    EXPECT_EQ(m_nErased, 1);
    EXPECT_EQ(m_aErasedNames, std::vector<std::wstring>{L"Shop"});
}

TEST_F(CodeStructureTreeTest, RemovingAFileTakesAllItsLocations)
{
    CNode* pRoot = m_tree.GetRoot();
    // Declared twice in one file (a conditional declaration), once in another.
    Add(pRoot, L"helper", m_pFunction, L"/p/a.php", 1);
    Add(pRoot, L"helper", m_pFunction, L"/p/a.php", 9);
    Add(pRoot, L"twice", m_pFunction, L"/p/a.php", 12);
    Add(pRoot, L"twice", m_pFunction, L"/p/a.php", 20);
    Add(pRoot, L"helper", m_pFunction, L"/p/c.php", 4);

    m_tree.RemoveFile(L"/p/a.php");
    EXPECT_EQ(Names(pRoot), std::vector<std::wstring>{L"helper"});
    EXPECT_EQ(pRoot->first_child->data.m_aLocations, (std::vector<SMemberLocation>{{L"/p/c.php", 0, 4, 5, 5}}));
    EXPECT_EQ(m_aErasedNames, std::vector<std::wstring>{L"twice"});
}

TEST_F(CodeStructureTreeTest, RootMembersOutliveEveryFileRemoval)
{
    CNode* pRoot = m_tree.GetRoot();
    CNode* pGlobal = m_tree.InsertRootFromNode(pRoot, SSemanticTreeNode(L"__GLOBAL__", m_pGlobalBlock, 0, 0, 0, 0), L"");
    m_tree.InsertRootFromNode(pRoot, SSemanticTreeNode(L"__LIBRARY__", m_pGlobalBlock, 0, 0, 0, 0), L"");
    EXPECT_EQ(m_nInserted, 2);
    EXPECT_EQ(m_nAdded, 0);
    CTree::node* pBuiltIn = Add(pGlobal, L"strlen", m_pFunction, L"GLOBAL");
    Add(pRoot, L"mine", m_pFunction, L"/p/a.php");
    // A member of no location at all (as a cache may give) is not touched either.
    m_tree.InsertMember(pRoot, CPhpMember(L"bare", m_pFunction));

    // The empty path names no file: the root members, whose one location is of no file, stay.
    for (const wchar_t* szFile : {L"/p/a.php", L"/p/b.php", L""})
        m_tree.RemoveFile(szFile);
    EXPECT_EQ(Names(pRoot), (std::vector<std::wstring>{L"__GLOBAL__", L"__LIBRARY__", L"bare"}));
    EXPECT_EQ(pGlobal->first_child, pBuiltIn);
    EXPECT_EQ(pGlobal->data.m_aLocations, (std::vector<SMemberLocation>{{L"", 0, 0, 0, 0}}));
}

TEST_F(CodeStructureTreeTest, LookupsByProbeAndPath)
{
    CNode* pRoot = m_tree.GetRoot();
    CNode* pShop = Add(pRoot, L"Shop", m_pClass, L"/p/a.php");
    CNode* pPay = Add(pShop, L"pay", m_pFunction, L"/p/a.php");
    CNode* pAmount = Add(pPay, L"$amount", m_pVar, L"/p/a.php");

    EXPECT_EQ(m_tree.FindMember(MakeMemberProbe(L"root", nullptr)), pRoot);
    EXPECT_EQ(m_tree.FindMember(MakeMemberProbe(L"  pay\t", m_pFunction)), pPay);
    EXPECT_EQ(m_tree.FindMember(MakeMemberProbe(L"pay", m_pClass)), nullptr);
    EXPECT_EQ(m_tree.FindMember(MakeMemberProbe(L"Pay", m_pFunction)), nullptr);

    const SSemanticTreeNode shop = MakeMemberProbe(L"Shop", m_pClass);
    const SSemanticTreeNode pay = MakeMemberProbe(L"pay", m_pFunction);
    EXPECT_EQ(m_tree.FindPath({}), pShop);
    EXPECT_EQ(m_tree.FindPath({shop}), pPay);
    EXPECT_EQ(m_tree.FindPath({shop, pay}), pAmount);
    EXPECT_EQ(m_tree.FindPath({shop, MakeMemberProbe(L"missing", m_pFunction), pay}), nullptr);
    EXPECT_EQ(m_tree.FindPath({shop, pay, MakeMemberProbe(L"$amount", m_pVar)}), nullptr);
}

TEST_F(CodeStructureTreeTest, AppendingKeepsTheListAndClearMakesANewRoot)
{
    CNode* pRoot = m_tree.GetRoot();
    CNode* pB = m_tree.AppendChild(pRoot, CPhpMember(L"b", m_pFunction));
    CNode* pA = m_tree.AppendChild(pRoot, CPhpMember(L"a", m_pFunction));
    EXPECT_EQ(Names(pRoot), (std::vector<std::wstring>{L"b", L"a"}));
    EXPECT_EQ(m_tree.m_aAppended, (std::vector<CNode*>{pB, pA}));
    EXPECT_EQ(m_nAdded, 0);
    // A merge after appending still finds the member already there.
    EXPECT_EQ(Add(pRoot, L"a", m_pFunction, L"/p/x.php"), pA);

    EXPECT_EQ(m_tree.Erase(pB), pA);
    m_tree.Clear();
    ASSERT_NE(m_tree.GetRoot(), nullptr);
    EXPECT_EQ(m_tree.GetRoot()->data.m_sName, L"root");
    EXPECT_EQ(m_tree.size(), 1u);
    Add(m_tree.GetRoot(), L"c", m_pFunction, L"/p/x.php");
    EXPECT_EQ(Names(m_tree.GetRoot()), std::vector<std::wstring>{L"c"});
}

// Random insertions, removals by file and erasures against a model that maps
// each member's path to its locations.
TEST_F(CodeStructureTreeTest, RandomChangesMatchAModel)
{
    using CKey = std::vector<std::pair<const ISynRegion*, std::wstring>>;
    std::map<CKey, std::vector<SMemberLocation>> model;
    const ISynRegion* aRegions[] = {m_pClass, m_pFunction, m_pVar, m_pGlobalBlock,
                                    m_regions.m_pPhp->m_pGlobal->m_pFuncName};
    // Names that the first characters tell apart, and names that only their
    // tails do (beyond what the sibling index keeps of a name), some of them
    // outside the 16-bit range.
    const wchar_t* aNames[] = {L"a",
                               L"A",
                               L"b",
                               L"_x",
                               L"\u00e4",
                               L"ab",
                               L"B",
                               L"\U0001F600b",
                               L"\U0001F601a",
                               L"\uFFFFz",
                               L"get_post_meta_by_id",
                               L"get_post_meta_BY_ID",
                               L"get_post_metadata"};
    constexpr unsigned kNames = sizeof(aNames) / sizeof(aNames[0]);
    const wchar_t* aFiles[] = {L"/p/1.php", L"/p/2.php", L"/p/3.php"};

    auto FindNode = [&](const CKey& key) -> CNode* {
        CNode* n = m_tree.GetRoot();
        for (const auto& [pRegion, sName] : key)
        {
            CNode* c = n->first_child;
            while (c && !(c->data.m_pRegion == pRegion && c->data.m_sName == sName))
                c = c->next_sibling;
            if (!c)
                return nullptr;
            n = c;
        }
        return n;
    };
    auto EraseModel = [&](const CKey& key) {
        for (auto it = model.begin(); it != model.end();)
            it = (it->first.size() >= key.size() && std::equal(key.begin(), key.end(), it->first.begin()))
                     ? model.erase(it)
                     : std::next(it);
    };
    std::function<void(const CKey&, const std::wstring&)> RemoveModel = [&](const CKey& parent,
                                                                            const std::wstring& sFile) {
        std::vector<CKey> aChildren;
        for (const auto& [key, aLocations] : model)
            if (key.size() == parent.size() + 1 && std::equal(parent.begin(), parent.end(), key.begin()))
                aChildren.push_back(key);
        for (const CKey& key : aChildren)
        {
            auto& aLocations = model[key];
            if (std::erase_if(aLocations, [&](const SMemberLocation& l) { return l.file == sFile; }) == 0)
                continue;
            if (aLocations.empty())
                EraseModel(key);
            else
                RemoveModel(key, sFile);
        }
    };

    std::mt19937 random(20261218);
    int nCreated = 0;
    for (int nStep = 0; nStep < 3000; ++nStep)
    {
        const int nOp = static_cast<int>(random() % 10);
        if (nOp < 7)
        {
            // Insert below the root or below an existing member of depth 1 or 2.
            CKey parent;
            if (!model.empty() && random() % 2)
            {
                auto it = std::next(model.begin(), static_cast<long>(random() % model.size()));
                if (it->first.size() < 3)
                    parent = it->first;
            }
            const ISynRegion* pRegion = aRegions[random() % 5];
            const std::wstring sName = aNames[random() % kNames];
            const SMemberLocation at{aFiles[random() % 3], 0, static_cast<int>(random() % 50), 1, 2};
            CKey key = parent;
            key.emplace_back(pRegion, sName);
            if (!model.count(key))
                ++nCreated;
            model[key].push_back(at);
            SSemanticTreeNode source(sName, pRegion, at.x1, at.y1, at.x2, at.y2);
            m_tree.InsertFromNode(FindNode(parent), source, at.file);
        }
        else if (nOp < 9)
        {
            const std::wstring sFile = aFiles[random() % 3];
            m_tree.RemoveFile(sFile);
            RemoveModel({}, sFile);
        }
        else if (!model.empty())
        {
            const CKey key = std::next(model.begin(), static_cast<long>(random() % model.size()))->first;
            m_tree.Erase(FindNode(key));
            EraseModel(key);
        }

        // The tree holds exactly the model, each sibling list in member order.
        std::map<CKey, std::vector<SMemberLocation>> seen;
        std::function<void(CNode*, CKey&)> Walk = [&](CNode* pParent, CKey& path) {
            for (CNode* c = pParent->first_child; c; c = c->next_sibling)
            {
                if (c->next_sibling)
                {
                    ASSERT_FALSE(SortsAfter(c->data.m_pRegion, c->data.m_sName, c->next_sibling->data.m_pRegion,
                                            c->next_sibling->data.m_sName))
                        << "step " << nStep;
                }
                path.emplace_back(c->data.m_pRegion, c->data.m_sName);
                ASSERT_TRUE(seen.emplace(path, c->data.m_aLocations).second) << "a member twice, step " << nStep;
                Walk(c, path);
                path.pop_back();
            }
        };
        CKey path;
        Walk(m_tree.GetRoot(), path);
        ASSERT_EQ(seen, model) << "step " << nStep;
    }
    EXPECT_EQ(m_nAdded, nCreated);
}

// Thousands of members below one parent, as the top-level functions of a
// large project are: names that share long beginnings, a cache's ordered
// members appended first, then merges, removals by file and erasures in
// random order, checked against a plain model.
TEST_F(CodeStructureTreeTest, ManySiblingsStayInOrderThroughRandomChanges)
{
    using CKey = std::pair<const ISynRegion*, std::wstring>;
    std::map<CKey, std::vector<SMemberLocation>> model;
    const ISynRegion* aRegions[] = {m_pFunction, m_pClass, m_pGlobalBlock, m_regions.m_pPhp->m_pGlobal->m_pFuncName};
    const wchar_t* aStems[] = {L"wp_get_attachment_image_", L"wp_get_attachment_IMAGE_", L"get_", L"\U0001F600_", L""};
    const wchar_t* aFiles[] = {L"/p/1.php", L"/p/2.php", L"/p/3.php", L"/p/4.php"};
    std::mt19937 random(20261219);
    auto RandomKey = [&] {
        return CKey(aRegions[random() % 4], aStems[random() % 5] + std::to_wstring(random() % 900));
    };

    // What a cache gives: members in member order, appended as they come.
    CTree ordered;
    for (int i = 0; i < 3000; ++i)
    {
        const auto [pRegion, sName] = RandomKey();
        ordered.InsertFromNode(ordered.GetRoot(), SSemanticTreeNode(sName, const_cast<ISynRegion*>(pRegion), 0, i, 1, i),
                               aFiles[0]);
    }
    for (CNode* c = ordered.GetRoot()->first_child; c; c = c->next_sibling)
    {
        model[CKey(c->data.m_pRegion, c->data.m_sName)] = c->data.m_aLocations;
        m_tree.AppendChild(m_tree.GetRoot(), c->data);
    }

    auto Check = [&](int nStep) {
        std::map<CKey, std::vector<SMemberLocation>> seen;
        for (CNode* c = m_tree.GetRoot()->first_child; c; c = c->next_sibling)
        {
            if (c->next_sibling)
            {
                ASSERT_FALSE(SortsAfter(c->data.m_pRegion, c->data.m_sName, c->next_sibling->data.m_pRegion,
                                        c->next_sibling->data.m_sName))
                    << "step " << nStep;
            }
            ASSERT_TRUE(seen.emplace(CKey(c->data.m_pRegion, c->data.m_sName), c->data.m_aLocations).second)
                << "a member twice, step " << nStep;
        }
        ASSERT_EQ(seen.size(), model.size()) << "step " << nStep;
        ASSERT_TRUE(seen == model) << "step " << nStep;
    };
    for (int nStep = 0; nStep < 20000; ++nStep)
    {
        const unsigned nOp = random() % 100;
        if (nOp < 90)
        {
            const CKey key = RandomKey();
            const SMemberLocation at{aFiles[random() % 4], 0, static_cast<int>(random() % 50), 1, 2};
            model[key].push_back(at);
            m_tree.InsertFromNode(m_tree.GetRoot(),
                                  SSemanticTreeNode(key.second, const_cast<ISynRegion*>(key.first), at.x1, at.y1,
                                                    at.x2, at.y2),
                                  at.file);
        }
        else if (nOp < 92)
        {
            const std::wstring sFile = aFiles[random() % 4];
            m_tree.RemoveFile(sFile);
            for (auto it = model.begin(); it != model.end();)
            {
                std::erase_if(it->second, [&](const SMemberLocation& l) { return l.file == sFile; });
                it = it->second.empty() ? model.erase(it) : std::next(it);
            }
        }
        else if (!model.empty())
        {
            const auto it = std::next(model.begin(), static_cast<long>(random() % model.size()));
            m_tree.Erase(m_tree.FindMember(MakeMemberProbe(it->first.second, it->first.first)));
            model.erase(it);
        }
        if (nStep % 500 == 0)
        {
            Check(nStep);
            if (HasFatalFailure())
                return;
        }
    }
    Check(20000);
}

} // namespace
} // namespace QM::SyntaxParser
