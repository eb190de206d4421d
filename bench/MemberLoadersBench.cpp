// The member loaders' completion queries over a code model the size of a real project: Debian's
// WordPress parsed by the real parsers into the code structure's trees as the project run puts
// it, with the committed built-in tables below "__GLOBAL__" (PHP and JavaScript), the entries
// made by the program's item factory. Each query is one list a user opens:
// - the top-level functions (a plain-code list at the file's level: WordPress's ~3,000);
// - `$this->` in a REST controller two classes deep, with the signal fired per class;
// - `ClassName::` (static only) on the same class;
// - the members of a browser class through its parents (`document.`), which searches the whole
//   JavaScript tree by name for every class on the way.
// Target: each query at most 50 ms (the completion's p95 budget).
//
//   bench_memberloaders      (QM_WORDPRESS names another copy)
#include "BenchSupport.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Synx/Components/AutoComplete/ACItemFactory.h"
#include "Synx/Components/MemberLoaders/MemberLoaders.h"
#include "Synx/Components/MemberLoaders/PhpClassLoader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace QM::SyntaxParser;

struct SModel
{
    SModel()
    {
        app.m_sProgramFolder = Win::FromUtf8(QM_SOURCE_ROOT) + L"/";
        Index::StartFileDocumentManager(component);
        model.Init(&app, &component);
        model.LoadDefinitionTables();
        const std::filesystem::path folder = QM::Bench::WordPressFolder();
        if (folder.empty())
            return;
        const std::vector<std::wstring> aFiles = CollectFolderFiles(
            Win::FromUtf8(folder.string()), [](const std::wstring& sFile) { return sFile.ends_with(L".php"); },
            nullptr);
        ISynxDocumentManager* pManager = component.GetSynxDocManager();
        CLocalCSKeeper keeper;
        ParseFilesInto(keeper, aFiles, DefaultParseWorkers(),
                       [pManager](const std::wstring& sPath, ICodeStructureTrees& trees)
                       { return ParseFileForCodeModel(pManager, sPath, trees); });
        MoveMembersInto(model, keeper);
        pFactory = std::make_unique<CACItemFactory>(&app, component.GetDefRegions());
        bReady = true;
    }

    QM::Testing::CFakeApplication app;
    CParserComponent component;
    CPhpCodeStructure model;
    std::unique_ptr<CACItemFactory> pFactory;
    bool bReady = false;
};

SModel& Model()
{
    static SModel s_model;
    return s_model;
}

template <class FQuery> void RunQuery(benchmark::State& state, FQuery&& fnQuery)
{
    SModel& m = Model();
    if (!m.bReady)
    {
        state.SkipWithError("no WordPress files (tools/common.sh unpacks them)");
        return;
    }
    std::size_t nItems = 0;
    for (auto _ : state)
    {
        CACItemList aItems;
        fnQuery(m, aItems);
        nItems = aItems.size();
        benchmark::DoNotOptimize(aItems.data());
    }
    state.counters["entries"] = double(nItems);
}

void BM_TopLevelFunctions(benchmark::State& state)
{
    RunQuery(state,
             [](SModel& m, CACItemList& aItems)
             {
                 CPhpFunctionLoader loader(m.model.GetPhpTree(), m.component.GetDefRegions(), m.pFactory.get());
                 loader.CollectScope(aItems, {});
             });
}
BENCHMARK(BM_TopLevelFunctions)->Unit(benchmark::kMillisecond);

void ClassMembers(benchmark::State& state, bool bStaticOnly)
{
    TClassMembersSignal sig;
    std::size_t nHeard = 0;
    sig.connect([&](CACItemList&, const std::wstring&) { ++nHeard; });
    RunQuery(state,
             [&](SModel& m, CACItemList& aItems)
             {
                 CPhpClassLoader loader(m.model.GetPhpTree(), m.component.GetDefRegions(), m.pFactory.get(), &sig);
                 nHeard = 0;
                 loader.CollectClassMembers(aItems, L"WP_REST_Posts_Controller", kAccessThis, bStaticOnly);
             });
    state.counters["classes"] = double(nHeard);
}

void BM_ThisMembersOfASubclass(benchmark::State& state)
{
    ClassMembers(state, false);
}
BENCHMARK(BM_ThisMembersOfASubclass)->Unit(benchmark::kMillisecond);

void BM_StaticMembersOfASubclass(benchmark::State& state)
{
    ClassMembers(state, true);
}
BENCHMARK(BM_StaticMembersOfASubclass)->Unit(benchmark::kMillisecond);

void BM_BrowserClassMembers(benchmark::State& state)
{
    RunQuery(state,
             [](SModel& m, CACItemList& aItems)
             {
                 CJSClassMembersCollector collector(m.model.GetJsTree(), m.pFactory.get(),
                                                    m.component.GetDefRegions());
                 collector.CollectMembers(aItems, L"DOMDocument");
             });
}
BENCHMARK(BM_BrowserClassMembers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QM::Testing::CTempFolder data("qm_bench_memberloaders_data");
    QM::Testing::UseUserDataFolder(data.Path());
    return QM::Bench::RunOffscreen(argc, argv);
}
