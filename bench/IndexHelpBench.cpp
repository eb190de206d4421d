// The help pane's search of a framework plug-in's index providers, as it runs at each caret
// pause: FindTopics of three providers (one per Drupal version) over generated indexes of 20,000
// topics each (functions, and classes with their methods), for words that are in the indexes,
// words that are not, and class-qualified words. Besides Google Benchmark's mean, each case
// reports the 99th percentile of single calls (p99_us); the target is at most 1 ms.

#include "Lib/pluginkit/IndexHelp.h"

#include "Win/CodePage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kTopics = 20000;
// Method names shared by the classes: each is a member of some 12 classes per version.
constexpr int kMethodNames = 500;

class CFileProvider final : public QM::PluginKit::CIndexHelpProvider
{
public:
    CFileProvider(int nVersion, std::wstring sFile)
        : CIndexHelpProvider(nullptr, Describe(nVersion)), m_sFile(std::move(sFile))
    {
    }
    std::wstring GetIndexFile() override { return m_sFile; }

private:
    static QM::PluginKit::SIndexHelpDescription Describe(int nVersion)
    {
        QM::PluginKit::SIndexHelpDescription d;
        d.sTitle = L" : Drupal" + std::to_wstring(nVersion);
        d.sSettingsSection = L"Plugins\\Bench";
        d.sSiteSetting = L"ApiDocs";
        d.sSiteDefault = L"https://api.drupal.org";
        d.sPluginName = L"Bench";
        d.bClasses = nVersion != 6;
        return d;
    }
    std::wstring m_sFile;
};

// Every tenth entry opens a class whose methods follow; names repeat across classes as real
// APIs' do (execute, condition), so a method's key holds a topic of each of its classes.
std::string MakeIndex(int nVersion)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<index>\n";
    for (int i = 0; i < kTopics; ++i)
    {
        const std::string sLocation = "api/drupal/includes!x.inc/function/f" + std::to_string(i) + "/" + std::to_string(nVersion);
        if (nVersion != 6 && i % 10 == 0)
            s += "<class name=\"Class" + std::to_string(i / 10) + "\" location=\"" + sLocation + "\"/>\n";
        else if (nVersion != 6 && i % 10 < 4)
            s += "<topic name=\"method" + std::to_string(i % kMethodNames) + "\" dispname=\"method\" location=\"" + sLocation + "\"/>\n";
        else
            s += "<topic name=\"drupal_function_" + std::to_string(i) + "\" dispname=\"drupal_function_" + std::to_string(i) +
                 "\" location=\"" + sLocation + "\"/>\n";
    }
    return s + "</index>\n";
}

struct SIndexes
{
    SIndexes()
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm_bench_indexhelp";
        std::filesystem::create_directories(folder);
        for (int nVersion : {8, 7, 6})
        {
            const std::filesystem::path file = folder / ("dpl" + std::to_string(nVersion) + ".xml");
            std::ofstream(file, std::ios::binary) << MakeIndex(nVersion);
            providers.push_back(std::make_unique<CFileProvider>(nVersion, Win::FromUtf8(file.string())));
            providers.back()->Init(nullptr);
        }
        std::filesystem::remove_all(folder);
    }
    std::vector<std::unique_ptr<CFileProvider>> providers;
};

SIndexes& Indexes()
{
    static SIndexes s_indexes;
    return s_indexes;
}

struct SQuery
{
    std::wstring sWord;
    std::wstring sContext;
};

template <class TProviders>
void RunSearches(benchmark::State& state, const std::vector<SQuery>& aQueries, const TProviders& aProviders)
{
    std::vector<double> aMicros;
    aMicros.reserve(1 << 16);
    std::size_t n = 0;
    std::size_t nPages = 0;
    for (auto _ : state)
    {
        const SQuery& query = aQueries[n++ % aQueries.size()];
        const auto start = std::chrono::steady_clock::now();
        std::vector<QM::DynHelp::SHelpPage> aPages;
        for (const auto& pProvider : aProviders)
            pProvider->FindTopics(query.sWord, aPages, query.sContext);
        benchmark::DoNotOptimize(aPages.data());
        aMicros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        nPages += aPages.size();
    }
    std::sort(aMicros.begin(), aMicros.end());
    if (!aMicros.empty())
        state.counters["p99_us"] = aMicros[aMicros.size() * 99 / 100];
    state.counters["pages_per_call"] = static_cast<double>(nPages) / static_cast<double>(std::max<std::size_t>(n, 1));
}

std::vector<SQuery> Queries(const std::function<SQuery(int)>& fnMake)
{
    std::mt19937 random(181);
    std::vector<SQuery> a;
    for (int i = 0; i < 4096; ++i)
        a.push_back(fnMake(std::uniform_int_distribution<int>(0, kTopics - 1)(random)));
    return a;
}

void BM_FindTopicsFunction(benchmark::State& state)
{
    static const std::vector<SQuery> aQueries = Queries(
        [](int i)
        {
            i = i - i % 10 + 5;
            return SQuery{L"drupal_function_" + std::to_wstring(i), L""};
        });
    RunSearches(state, aQueries, Indexes().providers);
}

void BM_FindTopicsMissing(benchmark::State& state)
{
    static const std::vector<SQuery> aQueries =
        Queries([](int i) { return SQuery{L"no_such_function_" + std::to_wstring(i), L""}; });
    RunSearches(state, aQueries, Indexes().providers);
}

void BM_FindTopicsClassMethod(benchmark::State& state)
{
    static const std::vector<SQuery> aQueries = Queries(
        [](int i) { return SQuery{L"method" + std::to_wstring((i - i % 10 + 1) % kMethodNames), L"class" + std::to_wstring(i / 10)}; });
    RunSearches(state, aQueries, Indexes().providers);
}

void BM_FindTopicsManyOfOneName(benchmark::State& state)
{
    static const std::vector<SQuery> aQueries = Queries([](int i) { return SQuery{L"method" + std::to_wstring(i % kMethodNames), L""}; });
    RunSearches(state, aQueries, Indexes().providers);
}

// A framework plug-in's class-and-topic index of 100,000 topics (1,000 classes of 99 methods, 2,000
// method names shared among them), the word lowered before the lookup as Brisk's first major does.
class CClassTopicFileProvider final : public QM::PluginKit::CClassTopicIndex<QM::PluginKit::CIndexHelpProvider>
{
public:
    explicit CClassTopicFileProvider(std::wstring sFile) : CClassTopicIndex(nullptr, Describe()), m_sFile(std::move(sFile)) {}
    std::wstring GetIndexFile() override { return m_sFile; }

private:
    static QM::PluginKit::SIndexHelpDescription Describe()
    {
        QM::PluginKit::SIndexHelpDescription d;
        d.sTitle = L" : Brisk1";
        d.sSettingsSection = L"Plugins\\Bench";
        d.sSiteSetting = L"Site";
        d.sSiteDefault = L"https://brisk.example";
        d.sPluginName = L"Bench";
        d.bLowerCaseWord = true;
        return d;
    }
    std::wstring m_sFile;
};

std::vector<std::unique_ptr<CClassTopicFileProvider>>& LargeClassTopicIndex()
{
    static std::vector<std::unique_ptr<CClassTopicFileProvider>> s_aProviders = []
    {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "qm_bench_classtopic.xml";
        {
            std::ofstream out(file, std::ios::binary);
            out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<help>\n";
            for (int c = 0; c < 1000; ++c)
            {
                out << "<class name=\"Component" << c << "\" location=\"/doc/api/1/Component" << c << "\"/>\n";
                for (int m = 0; m < 99; ++m)
                {
                    const std::string sName = "method" + std::to_string((c * 7 + m) % 2000);
                    out << "<topic name=\"" << sName << "\" dispname=\"" << sName << "()\" location=\"/doc/api/1/Component" << c
                        << "#" << sName << "-detail\"/>\n";
                }
            }
            out << "</help>\n";
        }
        std::vector<std::unique_ptr<CClassTopicFileProvider>> a;
        a.push_back(std::make_unique<CClassTopicFileProvider>(Win::FromUtf8(file.string())));
        a.back()->Init(nullptr);
        std::filesystem::remove(file);
        return a;
    }();
    return s_aProviders;
}

void BM_FrameworkFindTopics(benchmark::State& state)
{
    // Half the words alone (every class's topic of that name), half qualified by a class.
    static const std::vector<SQuery> aQueries = Queries(
        [](int i)
        {
            const int c = i % 1000;
            const std::wstring sWord = L"method" + std::to_wstring((c * 7 + i % 99) % 2000);
            return SQuery{sWord, i % 2 ? L"component" + std::to_wstring(c) : L""};
        });
    RunSearches(state, aQueries, LargeClassTopicIndex());
}

BENCHMARK(BM_FrameworkFindTopics);
BENCHMARK(BM_FindTopicsFunction);
BENCHMARK(BM_FindTopicsMissing);
BENCHMARK(BM_FindTopicsClassMethod);
BENCHMARK(BM_FindTopicsManyOfOneName);

} // namespace

BENCHMARK_MAIN();
