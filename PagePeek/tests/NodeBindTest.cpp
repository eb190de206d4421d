// The node binding storage: binds made and joined, replaced, found and taken apart, its lookups'
// errors and the selection signal; and seeded random sequences of binds, unbinds, fills and
// clears of real contents against a plain model of what each lookup must find and which nodes
// must still live.

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"
#include "PagePeek/tests/SemanticTreeMaker.h"

#include <boost/bind/bind.hpp>
#include <boost/signals2/trackable.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace QM::PagePeek;

std::shared_ptr<CBufferCSSSectionNode> Section(long long h, unsigned nGeneration = 1)
{
    return std::make_shared<CBufferCSSSectionNode>(SPageElementId{h, nGeneration}, 0, 0);
}

TEST(NodeBind, ABindHoldsOneNodePerContent)
{
    CBufferCSSContent a, b;
    CNodeBind bind;
    EXPECT_TRUE(bind.IsEmpty());
    EXPECT_THROW(bind.GetNode(&a), CNoSuchNodeInBindException);
    auto p1 = Section(1);
    auto p2 = Section(2);
    bind.SetNode(&a, p1);
    bind.SetNode(&a, p2);
    EXPECT_EQ(bind.GetNode(&a), p2) << "replaced";
    EXPECT_EQ(p1.use_count(), 1);
    bind.SetNode(&b, p1);
    bind.RemoveNode(&a);
    bind.RemoveNode(&a);
    EXPECT_FALSE(bind.IsEmpty());
    EXPECT_EQ(bind.GetNode(&b), p1);
    bind.RemoveNode(&b);
    EXPECT_TRUE(bind.IsEmpty());
}

TEST(NodeBind, BindingWithoutASourceAgainForOneKeyReplacesTheEntry)
{
    CNodeBindStorage storage;
    CBufferCSSContent content;
    auto pFirst = Section(5);
    auto pSecond = Section(5); // the same element, a new node
    auto pBind1 = storage.Bind(nullptr, nullptr, pFirst, &content);
    auto pBind2 = storage.Bind(nullptr, nullptr, pSecond, &content);
    EXPECT_NE(pBind1, pBind2);
    EXPECT_EQ(storage.FindBind(pFirst.get(), &content), pBind2) << "the key finds the newer bind";
    EXPECT_EQ(storage.GetBindMap(&content).size(), 1u);
    EXPECT_EQ(pBind2->GetNode(&content), pSecond);
    EXPECT_EQ(pBind1.use_count(), 1) << "the storage holds the first bind no more";
    // A node of another page generation is another entry.
    storage.Bind(nullptr, nullptr, Section(5, 2), &content);
    EXPECT_EQ(storage.GetBindMap(&content).size(), 2u);
    EXPECT_THROW(storage.Bind(nullptr, nullptr, nullptr, &content), QM::Base::CCriticalError);
}

TEST(NodeBind, ASourceWithoutABindGetsANewOneThatHoldsOnlyTheDestination)
{
    CSemanticTreeMaker maker;
    auto code = std::make_shared<CHTMLCodeContentNode>(
        maker.Add(nullptr, QM::SyntaxParser::XML_ELEMENT, L"div", 0, 0, 11, 0), 0);
    CBufferCSSContent codeContent, sectionContent, third;
    CNodeBindStorage storage;
    // The source's content has no map yet.
    auto pSection = Section(8);
    auto pBind = storage.Bind(code, &codeContent, pSection, &sectionContent);
    EXPECT_EQ(storage.FindBind(code.get(), &codeContent), pBind);
    EXPECT_EQ(storage.FindBind(pSection.get(), &sectionContent), pBind);
    EXPECT_EQ(pBind->GetNode(&sectionContent), pSection);
    EXPECT_THROW(pBind->GetNode(&codeContent), CNoSuchNodeInBindException);
    // The source's content has a map without the source.
    auto pOther = Section(9);
    auto pSecond = storage.Bind(Section(10), &codeContent, pOther, &third);
    EXPECT_NE(pSecond, pBind);
    EXPECT_EQ(storage.GetBindMap(&codeContent).size(), 2u);
    EXPECT_THROW(pSecond->GetNode(&codeContent), CNoSuchNodeInBindException);
    EXPECT_EQ(pSecond->GetNode(&third), pOther);
}

TEST(NodeBind, UnbindTakesANodeOutAndAnEmptyBindAndMapWithIt)
{
    CNodeBindStorage storage;
    CBufferCSSContent a, b;
    auto pA = Section(1);
    auto pB = Section(2);
    storage.Bind(nullptr, nullptr, pA, &a);
    auto pBind = storage.Bind(pA, &a, pB, &b);
    ASSERT_EQ(pBind, storage.FindBind(pA.get(), &a));

    // Of a bind that holds others: the entry stays, the node is gone from the bind.
    storage.Unbind(pA.get(), &a);
    EXPECT_EQ(storage.FindBind(pA.get(), &a), pBind);
    EXPECT_THROW(pBind->GetNode(&a), CNoSuchNodeInBindException);
    EXPECT_EQ(pBind->GetNode(&b), pB);

    // Of the last node: the entry goes, and the map with its last entry.
    auto pB2 = Section(3);
    storage.Bind(nullptr, nullptr, pB2, &b);
    storage.Unbind(pB.get(), &b);
    EXPECT_THROW(storage.FindBind(pB.get(), &b), CNoSuchNodeBindException);
    EXPECT_EQ(storage.FindBind(pB2.get(), &b)->GetNode(&b), pB2);
    storage.Unbind(pB2.get(), &b);
    EXPECT_THROW(storage.FindBind(pB2.get(), &b), CNoSuchNodeBindMapException);
    EXPECT_THROW(storage.GetBindMap(&b), CNoSuchNodeBindMapException);
    EXPECT_THROW(storage.Unbind(pB2.get(), &b), CNoSuchNodeBindMapException);
    EXPECT_THROW(storage.Unbind(Section(99).get(), &a), CNoSuchNodeBindException);
    // The content's map is made on demand and stays until an unbind empties it.
    EXPECT_TRUE(storage.GetOrCreateBindMap(&b).empty());
    EXPECT_NO_THROW(storage.GetBindMap(&b));

    const struct
    {
        QM::PagePeek::CInspectorException e;
        const wchar_t* pszFormat;
    } errors[] = {
        {CNoSuchNodeBindMapException(), L"No such node - bind map:\r\n%s\r\n"},
        {CNoSuchNodeBindException(), L"No such node bind:\r\n%s\r\n"},
        {CNoSuchNodeInBindException(), L"No such node in bind:\r\n%s\r\n"},
    };
    for (const auto& c : errors)
    {
        EXPECT_EQ(c.e.GetFormat(), c.pszFormat);
        std::wstring sExpected = c.pszFormat;
        sExpected.replace(sExpected.find(L"%s"), 2, L"");
        EXPECT_EQ(c.e.GetMessage(), sExpected);
    }
}

class CSelectionListener : public boost::signals2::trackable
{
public:
    explicit CSelectionListener(std::vector<std::string>* pLog, std::string sName)
        : m_pLog(pLog), m_sName(std::move(sName))
    {
    }
    void OnSelected(std::shared_ptr<CNodeBind> pBind, std::wstring sReason)
    {
        m_pLog->push_back(m_sName + ":" + std::string(sReason.begin(), sReason.end()) + (pBind ? "" : "!"));
    }

private:
    std::vector<std::string>* m_pLog;
    std::string m_sName;
};

TEST(NodeBind, SelectionReachesTheSlotsInOrderAndNoneOfAListenerThatWent)
{
    using boost::placeholders::_1;
    using boost::placeholders::_2;
    std::vector<std::string> log;
    auto pBind = std::make_shared<CNodeBind>();
    CSelectionListener first(&log, "first");
    std::vector<std::string> seen;
    {
        CNodeBindStorage storage;
        storage.ConnectSelected(boost::bind(&CSelectionListener::OnSelected, &first, _1, _2));
        auto pGone = std::make_unique<CSelectionListener>(&log, "gone");
        storage.ConnectSelected(boost::bind(&CSelectionListener::OnSelected, pGone.get(), _1, _2));
        CSelectionListener last(&log, "last");
        storage.ConnectSelected(boost::bind(&CSelectionListener::OnSelected, &last, _1, _2));
        boost::signals2::connection c = storage.ConnectSelected(
            [&](std::shared_ptr<CNodeBind> p, std::wstring) { seen.push_back(p == pBind ? "same" : "other"); });
        storage.FireSelected(pBind, L"onmouseover");
        pGone.reset();
        storage.FireSelected(pBind, L"EndFill");
        c.disconnect();
        storage.FireSelected(pBind, L"PostFill");
    }
    EXPECT_EQ(log, (std::vector<std::string>{"first:onmouseover", "gone:onmouseover", "last:onmouseover",
                                             "first:EndFill", "last:EndFill", "first:PostFill", "last:PostFill"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"same", "same"}));
    EXPECT_EQ(pBind.use_count(), 1);
}

// ---- Random sequences against a model ------------------------------------------------------------

// What the storage and the trees must hold, in plain terms: nodes by a number of the test's, a
// bind by the number of the step that made it.
struct SModel
{
    static constexpr int kContents = 3;
    // Per content: each node's parent (0 for the root's children) in the tree.
    std::map<int, int> parents[kContents];
    // Per content with a map: bind key -> bind number.
    std::map<int, std::map<ContentBindKey, int>> maps;
    // Bind number -> content -> node number.
    std::map<int, std::map<int, int>> binds;

    // Nodes a tree holds, or a bind some map still refers to (only those binds live).
    std::set<int> Living() const
    {
        std::set<int> living;
        for (const auto& p : parents)
            for (const auto& [nNode, nParent] : p)
                living.insert(nNode);
        for (const auto& [nContent, map] : maps)
            for (const auto& [nKey, nBind] : map)
                for (const auto& [nHeldIn, nNode] : binds.at(nBind))
                    living.insert(nNode);
        return living;
    }
    // Every node below nNode in the content's tree.
    void Subtree(int nContent, int nNode, std::vector<int>& out) const
    {
        for (const auto& [n, nParent] : parents[nContent])
            if (nParent == nNode)
            {
                out.push_back(n);
                Subtree(nContent, n, out);
            }
    }
};

class CSequence
{
public:
    explicit CSequence(unsigned nSeed) : m_random(nSeed)
    {
        for (auto& pContent : m_apContents)
        {
            pContent = std::make_unique<CBufferCSSContent>();
            pContent->Init();
        }
    }

    void Step(int nStep)
    {
        const int nContent = Pick(SModel::kContents);
        switch (Pick(10))
        {
        case 0:
        case 1:
        case 2:
            Fill(nContent);
            break;
        case 3:
            Clear(nContent);
            break;
        case 4:
        case 5:
        case 6:
            Bind(nStep, nContent);
            break;
        case 7:
        case 8:
            Unbind(nContent);
            break;
        default:
            break;
        }
        Check();
    }

private:
    int Pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }

    using Tree = CBufferCSSContent::NodeTree;
    Tree* TreeOf(int nContent) { return m_apContents[nContent]->GetContentNodeTree(); }
    // The content's tree node of a node number (0: the root).
    Tree::iterator Find(int nContent, int nNode)
    {
        for (auto n = TreeOf(nContent)->begin(); n; n = Tree::next(n))
            if ((nNode == 0 && n->data->IsRoot()) || (nNode != 0 && m_number[n->data.get()] == nNode))
                return n;
        return nullptr;
    }
    // A node of the content's tree (0: the root), or -1 when it has no other.
    int PickInTree(int nContent, bool bRootToo)
    {
        std::vector<int> nodes;
        if (bRootToo)
            nodes.push_back(0);
        for (const auto& [n, nParent] : m_model.parents[nContent])
            nodes.push_back(n);
        return nodes.empty() ? -1 : nodes[std::size_t(Pick(int(nodes.size())))];
    }
    // A node made so far that still lives, with the content it was made for.
    int PickLiving()
    {
        std::vector<int> living;
        for (const auto& [n, pWeak] : m_nodes)
            if (!pWeak.expired())
                living.push_back(n);
        return living.empty() ? -1 : living[std::size_t(Pick(int(living.size())))];
    }

    // A new node under a node of the tree. Some nodes share an element handle with another of a
    // different page generation: they are other elements.
    void Fill(int nContent)
    {
        const int nParent = PickInTree(nContent, true);
        const int nNode = ++m_nLast;
        auto pNode = Section(1 + nNode / 2, 1 + unsigned(nNode % 2));
        m_number[pNode.get()] = nNode;
        m_nodes[nNode] = pNode;
        m_home[nNode] = nContent;
        TreeOf(nContent)->append_child(Find(nContent, nParent), pNode);
        m_model.parents[nContent][nNode] = nParent;
    }

    void Clear(int nContent)
    {
        const int nNode = PickInTree(nContent, true);
        m_apContents[nContent]->ClearChildren(Find(nContent, nNode));
        std::vector<int> gone;
        m_model.Subtree(nContent, nNode, gone);
        for (int n : gone)
            m_model.parents[nContent].erase(n);
    }

    ContentBindKey KeyOf(int nNode) { return m_nodes[nNode].lock()->GetBindKey(); }

    void Bind(int nStep, int nContent)
    {
        const int nDestination = PickInTree(nContent, false);
        if (nDestination < 0)
            return;
        const bool bSource = Pick(3) != 0;
        const int nSource = bSource ? PickLiving() : -1;
        const int nSourceContent = nSource >= 0 ? m_home[nSource] : -1;
        std::shared_ptr<IContentNode> pSource = nSource >= 0 ? m_nodes[nSource].lock() : nullptr;
        std::shared_ptr<IContentNode> pDestination = m_nodes[nDestination].lock();
        const BindPtr pBind = m_storage.Bind(pSource, nSource >= 0 ? m_apContents[nSourceContent].get() : nullptr,
                                             pDestination, m_apContents[nContent].get());
        int nBind = nStep;
        if (nSource >= 0)
        {
            auto& map = m_model.maps[nSourceContent];
            const ContentBindKey nKey = KeyOf(nSource);
            if (auto it = map.find(nKey); it != map.end())
                nBind = it->second;
            else
                map[nKey] = nBind;
        }
        m_model.binds[nBind][nContent] = nDestination;
        m_model.maps[nContent][KeyOf(nDestination)] = nBind;
        m_bindOf[nBind] = pBind;
    }

    void Unbind(int nContent)
    {
        const int nNode = PickLiving();
        if (nNode < 0)
            return;
        std::shared_ptr<IContentNode> pNode = m_nodes[nNode].lock();
        const ContentBindKey nKey = pNode->GetBindKey();
        auto itMap = m_model.maps.find(nContent);
        if (itMap == m_model.maps.end())
        {
            EXPECT_THROW(m_storage.Unbind(pNode.get(), m_apContents[nContent].get()), CNoSuchNodeBindMapException);
            return;
        }
        auto itEntry = itMap->second.find(nKey);
        if (itEntry == itMap->second.end())
        {
            EXPECT_THROW(m_storage.Unbind(pNode.get(), m_apContents[nContent].get()), CNoSuchNodeBindException);
            return;
        }
        m_storage.Unbind(pNode.get(), m_apContents[nContent].get());
        auto& bind = m_model.binds[itEntry->second];
        bind.erase(nContent);
        if (!bind.empty())
            return;
        itMap->second.erase(itEntry);
        if (itMap->second.empty())
            m_model.maps.erase(itMap);
    }

    // The trees, every lookup of every node made so far, and which nodes live.
    void Check()
    {
        for (int c = 0; c < SModel::kContents; ++c)
        {
            std::map<int, int> parents;
            for (auto n = TreeOf(c)->begin(); n; n = Tree::next(n))
                if (!n->data->IsRoot())
                    parents[m_number[n->data.get()]] = n->parent && !n->parent->data->IsRoot()
                                                           ? m_number[n->parent->data.get()]
                                                           : 0;
            ASSERT_EQ(parents, m_model.parents[c]) << "tree of content " << c;
        }
        const std::set<int> living = m_model.Living();
        for (const auto& [nNode, pWeak] : m_nodes)
        {
            ASSERT_EQ(!pWeak.expired(), living.count(nNode) != 0) << "node " << nNode;
            std::shared_ptr<IContentNode> pNode = pWeak.lock();
            if (!pNode)
                continue;
            for (int c = 0; c < SModel::kContents; ++c)
            {
                IContent* pContent = m_apContents[c].get();
                auto itMap = m_model.maps.find(c);
                if (itMap == m_model.maps.end())
                {
                    ASSERT_THROW(m_storage.FindBind(pNode.get(), pContent), CNoSuchNodeBindMapException);
                    continue;
                }
                auto itEntry = itMap->second.find(pNode->GetBindKey());
                if (itEntry == itMap->second.end())
                {
                    ASSERT_THROW(m_storage.FindBind(pNode.get(), pContent), CNoSuchNodeBindException);
                    continue;
                }
                const BindPtr pBind = m_storage.FindBind(pNode.get(), pContent);
                ASSERT_EQ(pBind, m_bindOf[itEntry->second].lock()) << "node " << nNode << " content " << c;
                for (int d = 0; d < SModel::kContents; ++d)
                {
                    const auto& held = m_model.binds[itEntry->second];
                    if (auto it = held.find(d); it != held.end())
                        ASSERT_EQ(m_number[pBind->GetNode(m_apContents[d].get()).get()], it->second);
                    else
                        ASSERT_THROW(pBind->GetNode(m_apContents[d].get()), CNoSuchNodeInBindException);
                }
            }
        }
    }

    using BindPtr = CNodeBindStorage::BindPtr;
    std::mt19937 m_random;
    CNodeBindStorage m_storage;
    std::unique_ptr<CBufferCSSContent> m_apContents[SModel::kContents];
    SModel m_model;
    int m_nLast = 0;
    std::map<int, std::weak_ptr<CBufferCSSSectionNode>> m_nodes;
    std::map<const IContentNode*, int> m_number;
    std::map<int, int> m_home;
    std::map<int, std::weak_ptr<CNodeBind>> m_bindOf;
};

TEST(NodeBind, RandomSequencesOfFillsClearsBindsAndUnbindsMatchTheModel)
{
    // QM_FUZZ_SEED repeats one sequence, QM_FUZZ_STEPS sets the length.
    const char* pszSeed = std::getenv("QM_FUZZ_SEED");
    const char* pszSteps = std::getenv("QM_FUZZ_STEPS");
    const int nSteps = pszSteps ? std::atoi(pszSteps) : 300;
    std::vector<unsigned> seeds;
    if (pszSeed)
        seeds.push_back(unsigned(std::strtoul(pszSeed, nullptr, 10)));
    else
        for (unsigned nSeed = 1; nSeed <= 40; ++nSeed)
            seeds.push_back(nSeed);
    for (unsigned nSeed : seeds)
    {
        SCOPED_TRACE("QM_FUZZ_SEED=" + std::to_string(nSeed));
        CSequence sequence(nSeed);
        for (int nStep = 1; nStep <= nSteps; ++nStep)
        {
            sequence.Step(nStep);
            if (::testing::Test::HasFatalFailure())
            {
                ADD_FAILURE() << "at step " << nStep;
                return;
            }
        }
    }
}

} // namespace
