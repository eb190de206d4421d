// The per-document store of a plug-in's consumers: entries under a document's path in any of its
// spellings, owned by the consumer that stored them.

#include "Lib/pluginkit/DocumentStore.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>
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

} // namespace
