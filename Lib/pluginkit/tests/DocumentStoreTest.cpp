// The per-document store of a plug-in's consumers: entries under a document's path in any of its
// spellings, owned by the consumer that stored them.

#include "Lib/pluginkit/DocumentStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// Seeded runs of stores, reads and removals under paths spelt several ways each (a "." part, a
// doubled "/", a ".." back), with and without owners, against a map keyed by the document each
// spelling names: every read finds what the last store under any spelling of that document put
// there, an owner's removal drops only its own entry, and one document's operations between two
// of another's never hand the other's entry over. (More documents and spellings than the store
// keeps keys for, so that kept keys are also taken over by other names.)
TEST(DocumentStore, EverySpellingOfAPathReachesItsDocumentsEntryAcrossRunsOfOperations)
{
    std::vector<std::vector<std::wstring>> aSpellings{{
        {L"/site/a.php", L"/site/./a.php", L"/site//a.php", L"/site/x/../a.php"},
        {L"/site/b.php", L"/site/t/../b.php"},
        {L"/site/t/c.php", L"/site/t/./c.php", L"/site/t/c.php/."},
        {L"/site/t/d.php", L"/site//t/d.php"},
        {L"/other/a.php", L"/other/./a.php", L"/site/../other/a.php"},
    }};
    // Files of one length each, so that names alike but for a letter meet.
    for (wchar_t ch = L'e'; ch <= L'x'; ++ch)
        aSpellings.push_back({std::wstring(L"/site/") + ch + L".php", std::wstring(L"/site/./") + ch + L".php"});
    const int nOwners[2] = {1, 2};
    for (const unsigned nSeed : {1u, 2u, 3u})
    {
        std::mt19937 random(nSeed);
        const auto Below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        QM::PluginKit::CDocumentStore<int> store;
        struct SModel
        {
            std::vector<int> aItems;
            const void* pOwner;
        };
        std::map<std::size_t, SModel> model;
        for (int nStep = 0; nStep < 6000; ++nStep)
        {
            const std::size_t nDocument = Below(aSpellings.size());
            const std::wstring& sName = aSpellings[nDocument][Below(aSpellings[nDocument].size())];
            const void* pOwner = Below(3) == 0 ? nullptr : &nOwners[Below(2)];
            const auto it = model.find(nDocument);
            switch (Below(5))
            {
            case 0:
            case 1:
            {
                std::vector<int> aItems(Below(4));
                for (int& n : aItems)
                    n = static_cast<int>(Below(1000));
                store.Store(sName, aItems, pOwner);
                model[nDocument] = SModel{std::move(aItems), pOwner};
                break;
            }
            case 2:
                store.Remove(sName, pOwner);
                if (it != model.end() && (!pOwner || it->second.pOwner == pOwner))
                    model.erase(it);
                break;
            default:
                ASSERT_EQ(store.Get(sName), it == model.end() ? std::vector<int>() : it->second.aItems)
                    << nSeed << " " << nStep;
                ASSERT_EQ(store.Has(sName), it != model.end()) << nSeed << " " << nStep;
                ASSERT_EQ(store.HasItems(sName), it != model.end() && !it->second.aItems.empty()) << nSeed << " " << nStep;
                break;
            }
            ASSERT_EQ(store.Size(), model.size()) << nSeed << " " << nStep;
        }
    }
}

// An item that, as it goes, asks another thread to read the store: the store's lock is free then
// when the answer comes at once. (A project's workers store side by side, and a file's items are
// many blocks of the heap: freed under the lock they would keep the others waiting.) The askers
// are joined once the case is over, so that an item freed under the lock only waits in vain.
struct SAsking
{
    QM::PluginKit::CDocumentStore<struct SAskingItem>* pStore = nullptr;
    std::atomic<int> nHeld{0};
    std::vector<std::thread> aAskers;
    void JoinAskers()
    {
        for (std::thread& asker : aAskers)
            asker.join();
        aAskers.clear();
    }
};
struct SAskingItem
{
    SAsking* pAsking = nullptr;
    SAskingItem() = default;
    explicit SAskingItem(SAsking* pAskingOf) : pAsking(pAskingOf) {}
    SAskingItem(const SAskingItem&) = default;
    SAskingItem& operator=(const SAskingItem&) = default;
    ~SAskingItem()
    {
        if (!pAsking)
            return;
        auto pAnswered = std::make_shared<std::promise<void>>();
        std::future<void> answered = pAnswered->get_future();
        pAsking->aAskers.emplace_back(
            [pStore = pAsking->pStore, pAnswered]
            {
                pStore->Size();
                pAnswered->set_value();
            });
        if (answered.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
            ++pAsking->nHeld;
    }
};

TEST(DocumentStore, TheItemsAnEntryHeldAreFreedOutsideTheLockWhenReplacedOrRemoved)
{
    struct SCase
    {
        const char* szWhat;
        // What is done to the entry under /site/a.php stored by owner 1.
        void (*fn)(QM::PluginKit::CDocumentStore<SAskingItem>&, const void* pOwner, const void* pOther);
        bool bKept;
    };
    const SCase aCases[] = {
        {"stored again", [](auto& store, const void* pOwner, const void*)
         { store.Store(L"/site/./a.php", {}, pOwner); }, true},
        {"removed", [](auto& store, const void*, const void*) { store.Remove(L"/site/a.php"); }, false},
        {"removed by its owner", [](auto& store, const void* pOwner, const void*)
         { store.Remove(L"/site//a.php", pOwner); }, false},
        // (Not freed: the other owner's removal leaves it.)
        {"left by another owner", [](auto& store, const void*, const void* pOther)
         { store.Remove(L"/site/a.php", pOther); }, true},
    };
    const int nOwners[2] = {1, 2};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        QM::PluginKit::CDocumentStore<SAskingItem> store;
        SAsking asking;
        asking.pStore = &store;
        {
            std::vector<SAskingItem> aItems;
            for (int n = 0; n < 2; ++n)
                aItems.emplace_back(&asking);
            store.Store(L"/site/a.php", std::move(aItems), &nOwners[0]);
        }
        c.fn(store, &nOwners[0], &nOwners[1]);
        asking.JoinAskers();
        EXPECT_EQ(asking.nHeld, 0);
        EXPECT_EQ(store.Has(L"/site/a.php"), c.bKept);
        if (c.bKept)
        {
            store.Remove(L"/site/a.php");
            asking.JoinAskers();
            EXPECT_EQ(asking.nHeld, 0);
        }
    }
}

// Workers storing and dropping the entries of their own documents, one whole result at a time,
// while another thread reads them all under other spellings: every read is one of the results
// stored whole (each result's items all name it), never part of one.
TEST(DocumentStore, ReadsBesideWorkersStoringAndDroppingSeeOnlyWholeResults)
{
    QM::PluginKit::CDocumentStore<int> store;
    constexpr int kWorkers = 4, kDocuments = 3, kSteps = 3000;
    const auto NameOf = [](int nWorker, int nDocument, bool bOther)
    {
        return std::wstring(bOther ? L"/site/./w" : L"/site/w") + std::to_wstring(nWorker) + L"/" +
               std::to_wstring(nDocument) + L".php";
    };
    std::atomic<bool> bDone{false};
    std::atomic<int> nBroken{0};
    std::atomic<long> nRead{0};
    std::thread reader(
        [&]
        {
            std::mt19937 random(185);
            while (!bDone)
            {
                const std::vector<int> aItems =
                    store.Get(NameOf(static_cast<int>(random() % kWorkers), static_cast<int>(random() % kDocuments), true));
                // A result n holds n % 7 + 1 items, each n.
                if (!aItems.empty() && (aItems.size() != static_cast<std::size_t>(aItems[0]) % 7 + 1 ||
                                        std::count(aItems.begin(), aItems.end(), aItems[0]) !=
                                            static_cast<std::ptrdiff_t>(aItems.size())))
                    ++nBroken;
                ++nRead;
            }
        });
    std::vector<std::thread> aWorkers;
    for (int nWorker = 0; nWorker < kWorkers; ++nWorker)
        aWorkers.emplace_back(
            [&, nWorker]
            {
                std::mt19937 random(static_cast<unsigned>(nWorker));
                for (int nStep = 0; nStep < kSteps; ++nStep)
                {
                    const std::wstring sName = NameOf(nWorker, static_cast<int>(random() % kDocuments), false);
                    if (random() % 3 == 0)
                        store.Remove(sName);
                    else
                    {
                        const int n = static_cast<int>(random() % 1000);
                        store.Store(sName, std::vector<int>(static_cast<std::size_t>(n % 7 + 1), n));
                    }
                }
                // Each worker's documents go with it.
                for (int nDocument = 0; nDocument < kDocuments; ++nDocument)
                    store.Remove(NameOf(nWorker, nDocument, true));
            });
    for (std::thread& worker : aWorkers)
        worker.join();
    bDone = true;
    reader.join();
    EXPECT_EQ(nBroken, 0);
    EXPECT_GT(nRead, 0);
    EXPECT_EQ(store.Size(), 0u);
}

} // namespace
