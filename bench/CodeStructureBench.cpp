// The code model's member tree at project size: merging 100,000 members into
// one parent in random order (the top-level functions of a large project), and
// reading back a cache of 100,000 members. Targets: merging at most 200 ms,
// reading at most 100 ms.

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include <unistd.h>

namespace
{

using namespace QM::SyntaxParser;
using CTree = CCodeStructureTree<CPhpMember>;

constexpr int kMembers = 100000;

// Function names as a large code base has them: words joined by "_", many
// sharing their first words ("get_post_meta", "get_post_status", ...).
std::wstring FunctionName(int i)
{
    static const wchar_t* const aWords[] = {
        L"get",    L"set",   L"add",    L"update", L"delete", L"wp",    L"post",   L"meta",  L"user",   L"term",
        L"option", L"cache", L"query",  L"rest",   L"admin",  L"url",   L"link",   L"attachment", L"comment",
        L"site",   L"theme", L"plugin", L"block",  L"script", L"style", L"nav",    L"menu",  L"widget", L"media",
        L"image",  L"size",  L"field",  L"status", L"type",   L"count", L"list",   L"item",  L"html",   L"filter",
        L"render"};
    constexpr int kWords = 40;
    std::wstring sName = aWords[i % kWords];
    sName += L'_';
    sName += aWords[i / kWords % kWords];
    sName += L'_';
    sName += aWords[i / (kWords * kWords) % kWords];
    if (const int nRound = i / (kWords * kWords * kWords))
        sName += std::to_wstring(nRound + 1);
    return sName;
}

// glibc's allocator keeps small freed blocks aside and sorts them all back at
// the next large allocation: after freeing a round's members that work would
// fall into the next round. A large allocation with the clock stopped has it
// done there.
void SettleAllocator()
{
    void* p = std::malloc(1 << 12);
    benchmark::DoNotOptimize(p);
    std::free(p);
}

std::vector<SSemanticTreeNode> RandomFunctions(const CDefRegions& regions)
{
    std::vector<SSemanticTreeNode> aNodes;
    aNodes.reserve(kMembers);
    for (int i = 0; i < kMembers; ++i)
    {
        SSemanticTreeNode node(FunctionName(i), regions.m_pPhp->m_pFunction->m_pName, 0, i, 1, i + 3);
        node.m_Info.Edit().m_aParams = {L"$post", L"$args = array()"};
        aNodes.push_back(std::move(node));
    }
    std::shuffle(aNodes.begin(), aNodes.end(), std::mt19937(42));
    return aNodes;
}

void BM_MergeIntoOneParent(benchmark::State& state)
{
    CDefRegions regions;
    const std::vector<SSemanticTreeNode> aNodes = RandomFunctions(regions);
    for (auto _ : state)
    {
        CTree tree;
        for (const SSemanticTreeNode& node : aNodes)
            tree.InsertFromNode(tree.GetRoot(), node, L"/var/www/project/wp-includes/functions.php");
        benchmark::DoNotOptimize(tree.GetRoot()->first_child);
        state.PauseTiming();
        tree.Clear();
        SettleAllocator();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeIntoOneParent)->Unit(benchmark::kMillisecond);

// The yardstick on a shared machine, whose load stretches every time: the
// same names put into a standard ordered set of strings.
void BM_StdSetOfTheNames(benchmark::State& state)
{
    CDefRegions regions;
    const std::vector<SSemanticTreeNode> aNodes = RandomFunctions(regions);
    for (auto _ : state)
    {
        std::set<std::wstring> names;
        for (const SSemanticTreeNode& node : aNodes)
            names.insert(node.m_sName);
        benchmark::DoNotOptimize(names.size());
        state.PauseTiming();
        names.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StdSetOfTheNames)->Unit(benchmark::kMillisecond);

// A cache as the writer makes it: classes of a module each with nine methods.
std::wstring GeneratedCache(const CDefRegions& regions)
{
    CTree tree;
    const int nClasses = kMembers / 10;
    for (int c = 0; c < nClasses; ++c)
    {
        const std::wstring sFile = L"/var/www/project/src/Module" + std::to_wstring(c / 20) + L"/Class" +
                                   std::to_wstring(c) + L".php";
        CPhpMember cls(L"Class" + std::to_wstring(c), regions.m_pPhp->m_pClass->m_pName);
        cls.m_aLocations.push_back({sFile, 0, 3, 1, 200});
        SPhpMemberInfo clsInfo;
        clsInfo.m_aBases = {L"BaseClass"};
        clsInfo.m_sValue = L"A class of the module.\nIt does things.";
        cls.m_Info = clsInfo;
        CTree::node* pClass = tree.AppendChild(tree.GetRoot(), std::move(cls));
        for (int m = 0; m < 9; ++m)
        {
            CPhpMember method(L"method" + std::to_wstring(m), regions.m_pPhp->m_pFunction->m_pName);
            method.m_aLocations.push_back({sFile, 4, 10 + m * 20, 5, 28 + m * 20});
            SPhpMemberInfo methodInfo;
            methodInfo.m_aParams = {L"$id", L"$options = []"};
            methodInfo.m_sReturnType = L"array";
            methodInfo.m_nVisibility = 1;
            method.m_Info = methodInfo;
            tree.AppendChild(pClass, std::move(method));
        }
    }
    return MakeProjectCacheText(tree);
}

using CKeeper = CCodeStructureTrees;

// Reads the cache (its text, or the file it names) through the cache reader
// into a keeper's trees, once per iteration. The keeper and the reader are
// made and done away with while the clock stands: taking the members down
// again is not reading them.
void ReadEveryIteration(benchmark::State& state, const CDefRegions& regions, const std::wstring& sSource, bool bText)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto pKeeper = std::make_unique<CKeeper>();
        auto pLoader = std::make_unique<CProjectCSLoader>(pKeeper.get(), regions.GetRegions());
        state.ResumeTiming();
        const bool bRead = pLoader->Read(sSource, bText);
        state.PauseTiming();
        if (!bRead || pKeeper->GetPhpTree()->size() != kMembers + 1)
            state.SkipWithError("the cache did not read whole");
        pLoader.reset();
        pKeeper.reset();
        SettleAllocator();
        state.ResumeTiming();
    }
}

void BM_ReadCache(benchmark::State& state)
{
    CDefRegions regions;
    const std::wstring sCache = GeneratedCache(regions);
    state.counters["MB"] = static_cast<double>(sCache.size()) / 1e6;
    ReadEveryIteration(state, regions, sCache, true);
}
BENCHMARK(BM_ReadCache)->Unit(benchmark::kMillisecond);

// Runs Measure(path) over the generated cache written to a file of a
// temporary folder, which is taken away afterwards.
template <class FMeasure> void WithCacheFile(benchmark::State& state, const CDefRegions& regions, FMeasure&& Measure)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm_bench_cs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::wstring sPath = (folder / "bench_qmcs.csprj").wstring();
    if (WriteCodeStructureCache(sPath, GeneratedCache(regions)))
        Measure(sPath);
    else
        state.SkipWithError("the cache could not be written");
    std::filesystem::remove_all(folder);
}

// The same cache read from its file, as a project or library run reads it:
// the bytes go to the XML reader as they are, with no wide text in between.
void BM_ReadCacheFile(benchmark::State& state)
{
    CDefRegions regions;
    WithCacheFile(state, regions,
                  [&](const std::wstring& sPath) { ReadEveryIteration(state, regions, sPath, false); });
}
BENCHMARK(BM_ReadCacheFile)->Unit(benchmark::kMillisecond);

// The yardstick of the reading: the same file through the XML reader alone,
// to a handler that keeps nothing (libxml2 and the element records).
struct SKeepNothing : QM::XML::IXmlElementHandler
{
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement&) override { return nullptr; }
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    void Release() override {}
};

void BM_XmlReaderAloneFile(benchmark::State& state)
{
    CDefRegions regions;
    WithCacheFile(state, regions, [&](const std::wstring& sPath) {
        SKeepNothing handler;
        for (auto _ : state)
            QM::XML::CXmlSaxParser::Parse(sPath, false, &handler);
    });
}
BENCHMARK(BM_XmlReaderAloneFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
