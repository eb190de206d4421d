// Reading the definition tables of Data/ as the program reads them: the PHP completion table
// into a PHP tree with its name registry, the parameter values, the browser's and the server's
// JavaScript tables into a JavaScript tree, and the members getter's tables (PHP keywords and
// PHPDoc commands, JavaScript keywords, globals, built-in types and the browser's objects, the
// CSS properties with the HTML element names, the SCSS and LESS built-in names); and all of it as
// the code structure reads it at its first idle moment, the members getter's loaders and its
// lists of the built-in functions and variables included.
// Target: all of them together at most 250 ms.

#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Synx/Components/DefTables/CSSDefTables.h"
#include "Synx/Components/DefTables/JSDefTables.h"
#include "Synx/Components/DefTables/JSDomACXmlReader.h"
#include "Synx/Components/DefTables/PhpACXMLReader.h"
#include "Synx/Components/DefTables/PhpDefTables.h"
#include "Synx/Components/DefTables/PhpFunctionParamValueKeeper.h"
#include "Synx/Components/DefTables/PhpNameRegistry.h"
#include "Synx/Components/DefTables/StyleSheetACLoaders.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Win/CodePage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace
{

using namespace QM::SyntaxParser;
using CTree = CCodeStructureTree<CPhpMember>;

// Entries are made by the factory only when a completion list asks; reading makes none but the
// PHP keywords', which cost nothing beside the tables.
class CNullFactory : public IACItemFactory
{
public:
    TItem CreatePhpItem(ISynRegion*, const std::wstring&) override { return nullptr; }
    TItem CreateJSItem(ISynRegion*, const std::wstring&) override { return nullptr; }
    TItem CreatePhpPlainItem(ISynRegion*, const std::wstring&) override { return nullptr; }
    TItem CreatePhpArrayItem(ISynRegion*, const std::wstring&) override { return nullptr; }
    TItem CreateMarkupItem(ISynRegion*, const std::wstring&, Win::HICON, bool) override { return nullptr; }
    TItem CreateEntityItem(const std::wstring&, int) override { return nullptr; }
    TItem CreateCSSItem(ISynRegion*, const std::wstring&) override { return nullptr; }
    TItem CreateCSSValueItem(const std::wstring&, const std::wstring&) override { return nullptr; }
    TItem CreateCSSFileBrowseItem(const std::wstring&, const std::wstring&) override { return nullptr; }
    TItem CreateItem(const std::wstring&, Win::HICON) override { return nullptr; }
    TItem CreateColorPickItem(const std::wstring&, const std::wstring&) override { return nullptr; }
    TItem CreateSCSSItem(ISynRegion*, const std::wstring&) override { return nullptr; }
    TItem CreateLESSItem(ISynRegion*, const std::wstring&) override { return nullptr; }
    TItem CreateFileBrowseItem(const std::wstring&, const std::wstring&) override { return nullptr; }
    TItem CreateFileSystemItem(const std::wstring&, bool) override { return nullptr; }
};

struct SSetting
{
    SSetting()
    {
        app.m_sProgramFolder = Win::FromUtf8(QM_SOURCE_ROOT) + L"/";
        // What the code structure logs (no project manager here) stays out of the user's log.
        const std::filesystem::path data = std::filesystem::temp_directory_path() / "qm_bench_deftables";
        std::filesystem::create_directories(data);
        setenv("QM_USER_DATA", data.c_str(), 1);
    }

    QM::Testing::CFakeApplication app;
    CDefRegions regions;
    CNullFactory factory;
};

SSetting& Setting()
{
    static SSetting s_setting;
    return s_setting;
}

// A tree with "__GLOBAL__" as the code structure makes it.
void MakeGlobal(CTree& tree)
{
    tree.InsertRootFromNode(tree.GetRoot(),
                            SSemanticTreeNode(L"__GLOBAL__", Setting().regions.m_pPhp->m_pGlobal->m_pBlock, 0, 0, 0, 0, 34),
                            L"");
}

void ReadPhpTable()
{
    SSetting& s = Setting();
    CTree tree;
    MakeGlobal(tree);
    CPhpNameRegistry registry(&s.factory, &s.regions);
    CPhpACXMLReader reader(&tree, &s.regions, &registry);
    reader.Load(&s.app);
}

void ReadParamValues()
{
    CPhpFunctionParamValueKeeper keeper;
    keeper.Load(&Setting().app);
}

void ReadJavaScriptTables()
{
    SSetting& s = Setting();
    CTree tree;
    MakeGlobal(tree);
    CJSDomACXmlReader(&tree, &s.regions).Load(&s.app);
}

void ReadStyleSheetTables()
{
    SSetting& s = Setting();
    CTree scssTree, lessTree;
    CCSSAttributesLoader css(&s.app, &s.factory, &s.regions);
    CSCSSACLoaders scss(&scssTree, &s.regions, &s.factory, &s.app);
    CLESSACLoaders less(&lessTree, &s.regions, &s.factory, &s.app);
}

void ReadGetterTables()
{
    ReadStyleSheetTables();
    SSetting& s = Setting();
    CPhpKeywordsLoader phpKeywords(&s.app, &s.factory, &s.regions);
    CPhpDocCommandsLoader commands(&s.app, &s.factory, &s.regions);
    CJSObjectsLoader objects(&s.app, &s.factory, &s.regions);
    CJSDefTypesLoader types(&s.app, &s.factory, &s.regions);
    CJSKeywordsLoader jsKeywords(&s.app, &s.factory, &s.regions);
    CJSGlobalsLoader globals(&s.app, &s.factory, &s.regions);
}

// The parser component as the code structure sees it: the regions and the item factory.
class CTablesComponent : public QM::Testing::CParserComponentStub
{
public:
    IACItemFactory* GetACItemFactory() override { return &Setting().factory; }
    CDefRegions* GetDefRegions() override { return &Setting().regions; }
};

// No message loop runs here, so Init reads every table at once, as the first idle pass does.
void InitCodeStructure()
{
    CTablesComponent component;
    CPhpCodeStructure model;
    model.Init(&Setting().app, &component);
    benchmark::DoNotOptimize(model.GetMembersGetter());
}

void Run(benchmark::State& state, const std::function<void()>& fnRead)
{
    for (auto _ : state)
        fnRead();
    state.SetLabel("target for all tables: 250 ms");
}

void BM_PhpCompletionTable(benchmark::State& state) { Run(state, ReadPhpTable); }
void BM_ParamValues(benchmark::State& state) { Run(state, ReadParamValues); }
void BM_JavaScriptCompletionTables(benchmark::State& state) { Run(state, ReadJavaScriptTables); }
void BM_StyleSheetTables(benchmark::State& state) { Run(state, ReadStyleSheetTables); }
void BM_GetterTables(benchmark::State& state) { Run(state, ReadGetterTables); }
void BM_AllTables(benchmark::State& state)
{
    Run(state,
        []
        {
            ReadGetterTables();
            ReadPhpTable();
            ReadParamValues();
            ReadJavaScriptTables();
        });
}

BENCHMARK(BM_PhpCompletionTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParamValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JavaScriptCompletionTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleSheetTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetterTables)->Unit(benchmark::kMillisecond);
void BM_CodeStructureTables(benchmark::State& state) { Run(state, InitCodeStructure); }

BENCHMARK(BM_AllTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeStructureTables)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
