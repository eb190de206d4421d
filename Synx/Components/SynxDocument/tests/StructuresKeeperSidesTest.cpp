// Where the keeper frees a semantic tree a store replaces: a tree made on the other side (stored
// by a pass's thread over one the keeper's own thread stored, or the other way round) goes to the
// reaper, so that the storing thread does not hand back the other heap's blocks one by one; one
// made on the same side is freed by the storing thread. Either way what is stored is the result,
// and the replaced nodes are freed once the reaper is done.

#include "Synx/Components/SynxDocument/SynxStructuresKeeper.h"
#include "Win/Reaper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Blocks freed by this thread, and by every thread, while counting.
thread_local long t_nSidesFreed = 0;
std::atomic<bool> g_bSidesCounting = false;
std::atomic<long> g_nSidesFreedAll = 0;

void CountSidesFree(void* p)
{
    if (p && g_bSidesCounting.load(std::memory_order_relaxed))
    {
        ++t_nSidesFreed;
        g_nSidesFreedAll.fetch_add(1, std::memory_order_relaxed);
    }
}
} // namespace

void operator delete(void* p) noexcept
{
    CountSidesFree(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    CountSidesFree(p);
    std::free(p);
}

namespace QM::SyntaxParser
{
namespace
{

// nNodes nodes under a root, three levels deep, each name long enough to be a block of its own;
// the names carry the tree's mark.
void MakeTree(CSemanticTree& tree, int nNodes, int nMark)
{
    auto root = tree.append_top(SSemanticTreeNode(L"--HTML--", nullptr, 0, 0, 0, 0));
    auto parent = root;
    auto grand = root;
    for (int i = 0; i < nNodes; ++i)
    {
        const std::wstring sName = L"element-number-" + std::to_wstring(i) + L"-of-tree-" + std::to_wstring(nMark);
        auto n = tree.append_child(i % 9 == 0 ? root : (i % 3 == 0 ? parent : grand),
                                   SSemanticTreeNode(sName, nullptr, 0, i, 10, i));
        if (i % 9 == 0)
            parent = n;
        else if (i % 3 == 0)
            grand = n;
    }
}

std::vector<std::wstring> NodeNames(const CSemanticTree& tree)
{
    std::vector<std::wstring> a;
    for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
        a.push_back(n->data.m_sName);
    return a;
}

enum class EStore
{
    Set,
    Take,
};

// One store of a tree of nNodes, made and stored on the keeper's thread or on a thread of its
// own (as each worker pass runs). Counting starts before the store and goes on until
// CountedOnceReaped: the blocks the storing thread freed inside the store are given, and
// g_nSidesFreedAll goes on counting what the reaper frees. The tree handed in is freed
// afterwards, by its owner.
struct SStore
{
    CSemanticTree tree;
    long nFreedInStore = 0;
    long nFreedAllBefore = 0;

    SStore(CSynxStructuresKeeper& keeper, bool bOnWorker, EStore eStore, int nNodes, int nMark)
    {
        Win::WaitForReaped();
        nFreedAllBefore = g_nSidesFreedAll.load();
        const auto fnStore = [&] {
            MakeTree(tree, nNodes, nMark);
            t_nSidesFreed = 0;
            g_bSidesCounting = true;
            if (eStore == EStore::Set)
                keeper.SetSemanticTree(L"HTML", tree);
            else
                keeper.TakeSemanticTree(L"HTML", tree);
            nFreedInStore = t_nSidesFreed;
        };
        if (bOnWorker)
            std::thread(fnStore).join();
        else
            fnStore();
    }
    // The blocks freed by every thread from the store on, once the reaper is done.
    long CountedOnceReaped()
    {
        Win::WaitForReaped();
        g_bSidesCounting = false;
        return g_nSidesFreedAll.load() - nFreedAllBefore;
    }
};

std::vector<std::wstring> MadeNames(int nNodes, int nMark)
{
    CSemanticTree tree;
    MakeTree(tree, nNodes, nMark);
    return NodeNames(tree);
}

TEST(StructuresKeeperSides, AReplacedTreeIsFreedBesideTheStoreOnlyWhenTheOtherSideMadeIt)
{
    constexpr int kNodes = 800;
    struct SCase
    {
        const char* pszName;
        bool bFirstOnWorker, bThenOnWorker;
        EStore eStore;
    };
    const SCase aCases[] = {
        {"home over home", false, false, EStore::Set},
        {"worker over home", false, true, EStore::Set},
        {"home over worker", true, false, EStore::Set},
        {"worker over another worker", true, true, EStore::Set},
        {"home takes over worker", true, false, EStore::Take},
        {"worker takes over home", false, true, EStore::Take},
        {"worker takes over worker", true, true, EStore::Take},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CSynxStructuresKeeper keeper;
        keeper.AddLanguage(L"HTML");
        SStore(keeper, c.bFirstOnWorker, EStore::Set, kNodes, 1).CountedOnceReaped();
        SStore then(keeper, c.bThenOnWorker, c.eStore, kNodes / 2, 2);
        if (c.bFirstOnWorker == c.bThenOnWorker)
            EXPECT_GE(then.nFreedInStore, kNodes) << "the same side's tree is freed by the store";
        else
            EXPECT_LT(then.nFreedInStore, kNodes / 8) << "the other side's tree is left to the reaper";
        // Freed all the same: the tree's nodes and names, whoever freed them.
        EXPECT_GE(then.CountedOnceReaped(), 2 * kNodes);

        CSemanticTree stored;
        keeper.GetSemanticTree(L"HTML", stored);
        EXPECT_EQ(NodeNames(stored), MadeNames(kNodes / 2, 2));
    }
}

TEST(StructuresKeeperSides, SeededStoresFromBothSidesKeepTheLastResultAndFreeEveryReplacedTree)
{
    for (unsigned nSeed = 1; nSeed <= 4; ++nSeed)
    {
        SCOPED_TRACE(nSeed);
        std::mt19937 random(nSeed);
        CSynxStructuresKeeper keeper;
        keeper.AddLanguage(L"HTML");
        // The model: the last tree stored, its size and the side that made it.
        int nLastNodes = 0, nLastMark = 0;
        bool bLastOnWorker = false;
        for (int nStep = 1; nStep <= 40; ++nStep)
        {
            SCOPED_TRACE(nStep);
            const bool bOnWorker = random() % 2 == 0;
            const EStore eStore = random() % 3 == 0 ? EStore::Take : EStore::Set;
            const int nNodes = 400 + static_cast<int>(random() % 600);
            SStore store(keeper, bOnWorker, eStore, nNodes, nStep);
            const long nFreedAll = store.CountedOnceReaped();
            if (nLastNodes > 0)
            {
                if (bOnWorker == bLastOnWorker)
                    EXPECT_GE(store.nFreedInStore, nLastNodes);
                else
                    EXPECT_LT(store.nFreedInStore, nLastNodes / 8);
                EXPECT_GE(nFreedAll, 2 * nLastNodes);
            }
            nLastNodes = nNodes;
            nLastMark = nStep;
            bLastOnWorker = bOnWorker;
            if (random() % 4 == 0)
            {
                CSemanticTree stored;
                keeper.GetSemanticTree(L"HTML", stored);
                ASSERT_EQ(NodeNames(stored), MadeNames(nLastNodes, nLastMark));
            }
        }
        CSemanticTree stored;
        keeper.GetSemanticTree(L"HTML", stored);
        EXPECT_EQ(NodeNames(stored), MadeNames(nLastNodes, nLastMark));
    }
}

} // namespace
} // namespace QM::SyntaxParser
