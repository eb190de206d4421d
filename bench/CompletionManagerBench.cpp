// The completion manager's answer to a list query of 50,000 entries: the handler's entries
// sorted by weight and key and their duplicates dropped (target: at most 10 ms). Beside it, for
// scale, the same list compacted by erasing each duplicate from the middle of the vector, the
// way that costs quadratic time when a list holds many duplicates.
//
// The entries are generated, always the same, so runs compare: keys drawn from 20,000 names,
// about half of the entries equal to a neighbour once sorted, one in ten weighted 10.

#include "Synx/Components/AutoComplete/ACManager.h"
#include "Synx/Components/AutoComplete/tests/ACTestItems.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace QM::SyntaxParser;

TACItems MakeItems()
{
    std::mt19937 random(50000);
    TACItems aItems;
    aItems.reserve(50000);
    for (int i = 0; i < 50000; ++i)
    {
        const unsigned nName = random() % 20000;
        // Equal entries: same key, same weight (the identity follows the weight).
        const int nWeight = nName % 10 == 0 ? 10 : 0;
        aItems.push_back(ACTest::Item(L"name_" + std::to_wstring(nName * 7919 % 20000), nWeight, nWeight));
    }
    return aItems;
}

// Offers the same 50,000 entries to every query.
class CBenchHandler : public IACHandler
{
public:
    bool IsTriggerChar(wchar_t&) override { return false; }
    bool AcceptsItem(TACItem) override { return false; }
    int GetPriority() override { return 0; }
    bool IsInContext(int, int) override { return true; }
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(TACItems& aOut, int, int) override { aOut.insert(aOut.end(), m_aItems.begin(), m_aItems.end()); }
    void CollectItemsAfterItem(TACItems&, int, int, TACItem) override {}
    std::wstring GetName() override { return L"CBenchHandler"; }

    TACItems m_aItems = MakeItems();
};

void BM_ManagerListOf50000(benchmark::State& state)
{
    CACManager manager;
    manager.AddHandler(std::make_shared<CBenchHandler>());
    std::size_t nKept = 0;
    for (auto _ : state)
        nKept = manager.GetItems({0, 0}).size();
    state.counters["kept"] = double(nKept);
}
BENCHMARK(BM_ManagerListOf50000)->Unit(benchmark::kMillisecond);

void BM_ErasingDuplicatesOneByOne(benchmark::State& state)
{
    const TACItems aItems = MakeItems();
    for (auto _ : state)
    {
        TACItems aList = aItems;
        ACTest::SortAndEraseOneByOne(aList);
        benchmark::DoNotOptimize(aList.size());
    }
}
BENCHMARK(BM_ErasingDuplicatesOneByOne)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
