// The PHP type parser's pass (the types of assigned variables, right after the semantic parser's
// pass of a full parse) over WordPress's PHP files joined into one file of 1, 3 and 10 MB, in a
// fixed order as bench/open-large.sh joins them (the files of Debian's wordpress package, which
// tools/common.sh unpacks). The code model holds the file's own classes and functions and the
// function-types keeper its functions, as when the file is part of the project. The region
// stream is recorded from the real lexer once and the semantic and doc-comment passes run
// before each timed type pass, untimed: only the type pass is measured (processor time of the
// thread, so a busy machine's waits stay out).
//
//   build/bin/bench_vartypes [--benchmark_filter=/10]
// Printed per size: ms (the pass) and ms_per_MB; at the end the ratio of the largest size's time
// per MB to the smallest's, which stays near 1 for a pass in time proportional to the file. The
// same with the plain walks of the tree for each assignment (BM_PhpTypePassPlainWalks, what the
// pass did before its indexes), whose ratio grows with the file.
// Target: the ratio at most 1.5.
#include "bench/BenchSupport.h"
#include "bench/SemanticBenchKit.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Semantic/PhpDocSemanticParser.h"
#include "Synx/Components/Semantic/PhpSemanticParser.h"
#include "Synx/Components/Semantic/StructureTreeUpdater.h"
#include "Synx/Components/Semantic/VarTypeParsers.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

using namespace QM::SyntaxParser;

namespace
{

namespace fs = std::filesystem;

// WordPress's PHP files in path order, joined until the text holds nBytes bytes of UTF-8 (the
// same files again when they hold fewer).
std::wstring JoinedWordPress(const fs::path& folder, std::size_t nBytes)
{
    std::vector<fs::path> aFiles;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        if (it->path().extension() == ".php" && fs::is_regular_file(it->path()))
            aFiles.push_back(it->path());
    std::sort(aFiles.begin(), aFiles.end());
    std::wstring sText;
    std::size_t nHeld = 0;
    while (!aFiles.empty() && nHeld < nBytes)
        for (const fs::path& path : aFiles)
        {
            const std::wstring sFile = QM::Bench::ReadText(path);
            nHeld += Win::ToUtf8(sFile).size();
            sText += sFile;
            if (nHeld >= nBytes)
                break;
        }
    return sText;
}

// One PHP document with the consumers the type pass depends on, fed recorded regions.
struct SDocument
{
    CDefRegions& regions;
    std::shared_ptr<CSynxDocument> pDocument = std::make_shared<CSynxDocument>();
    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CParserBase> pParser;
    std::shared_ptr<CPhpSemanticParser> pPhp;
    std::shared_ptr<CPhpDocSemanticParser> pDoc;
    std::shared_ptr<CPhpVarTypeParser> pTypes;
    CCodeStructureTrees model;
    CPhpFuncTypesKeeper functions;
    std::vector<SStateRegion> aRegions;
    std::size_t nBytes = 0;

    SDocument(CDefRegions& regions, const std::wstring& sText)
        : regions(regions), pParser(std::make_shared<CParserBase>(pReader, new CXmlPhpParser(&regions, false))),
          pPhp(std::make_shared<CPhpSemanticParser>(&regions, false)),
          pDoc(std::make_shared<CPhpDocSemanticParser>(&regions)), functions(&regions, nullptr)
    {
        // The containers the code structure starts its tree with (34: its kind of them).
        for (const wchar_t* szName : {L"__GLOBAL__", L"__LIBRARY__"})
            model.GetPhpTree()->InsertRootFromNode(
                model.GetPhpTree()->GetRoot(),
                SSemanticTreeNode(szName, regions.m_pPhp->m_pGlobal->m_pBlock, 0, 0, 0, 0, 34), L"");
        pTypes = std::make_shared<CPhpVarTypeParser>(&regions, &model, &functions);
        pTypes->SetSemanticParser(pPhp);
        pReader->SetText(sText);
        nBytes = Win::ToUtf8(sText).size();
        pPhp->SetReader(pReader);
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(pParser);
        pDocument->AddComponent(pPhp);
        pDocument->AddComponent(pDoc);
        pDocument->AddComponent(pTypes);
        pDocument->InitComponents();
        // Driven by hand below, not through the parser's own passes.
        for (IStateRegionHandler* p : std::initializer_list<IStateRegionHandler*>{pPhp.get(), pDoc.get(), pTypes.get()})
            pParser->RemoveBackgroundConsumer(p);
        aRegions = QM::Bench::RecordRegions(*pParser);

        // A first whole parse, stored, gives the code model and the keeper the file's members.
        Begin(*pPhp);
        Begin(*pDoc);
        Begin(*pTypes);
        for (IStateRegionHandler* p : std::initializer_list<IStateRegionHandler*>{pPhp.get(), pDoc.get(), pTypes.get()})
            p->OnParseDone();
        CSemanticParser2CodeStructureHandlerSimpleFile copy(L"/joined.php", model.GetPhpTree(), &regions);
        copy.InitComponent(pDocument.get());
        copy.SetSemanticParser(pPhp);
        copy.Update();
        functions.RecordDocument(*pDocument);
    }
    ~SDocument() { pDocument->Close(); }

    // One consumer's delivery of the whole text.
    void Begin(IStateRegionHandler& consumer)
    {
        if (!consumer.OnParseBegin(SChangedRange(), pReader))
            return;
        for (const SStateRegion& region : aRegions)
            if (consumer.OnRegion(region))
                break;
        consumer.OnParseEnd();
    }

    // A full parse whose type pass is timed: the thread's processor milliseconds it took.
    double TimedPass()
    {
        Begin(*pPhp);
        Begin(*pDoc);
        const double t0 = QM::Bench::ThreadCpuMs();
        Begin(*pTypes);
        const double ms = QM::Bench::ThreadCpuMs() - t0;
        for (IStateRegionHandler* p : std::initializer_list<IStateRegionHandler*>{pPhp.get(), pDoc.get(), pTypes.get()})
            p->OnParseDone();
        return ms;
    }
};

constexpr const char* kMissing = "Debian's wordpress package is missing (tools/common.sh unpacks it)";

// The median time per MB of each size measured, for the ratios printed at the end: with the
// pass's indexes, and with the plain walks (what the pass did before them).
std::map<int, double>& PerMb(bool bIndexes)
{
    static std::map<int, double> s_aPerMb[2];
    return s_aPerMb[bIndexes ? 1 : 0];
}

void RunTypePass(benchmark::State& state, bool bIndexes)
{
    const int nMb = static_cast<int>(state.range(0));
    const fs::path folder = QM::Bench::WordPressFolder();
    if (folder.empty())
    {
        state.SkipWithError(kMissing);
        return;
    }
    CDefRegions regions;
    SDocument document(regions, JoinedWordPress(folder, static_cast<std::size_t>(nMb) * 1000000));
    document.pTypes->SetScopeIndexes(bIndexes);
    std::vector<double> aMs;
    for (auto _ : state)
    {
        const double ms = document.TimedPass();
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    const double mb = static_cast<double>(document.nBytes) / 1e6;
    const double msMedian = QM::Bench::Percentile(aMs, 0.5);
    state.counters["ms"] = msMedian;
    state.counters["ms_per_MB"] = msMedian / mb;
    state.counters["MB"] = mb;
    PerMb(bIndexes)[nMb] = msMedian / mb;
}

void BM_PhpTypePassJoinedWordPress(benchmark::State& state)
{
    RunTypePass(state, true);
}
BENCHMARK(BM_PhpTypePassJoinedWordPress)
    ->Arg(1)
    ->Arg(3)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_PhpTypePassPlainWalks(benchmark::State& state)
{
    RunTypePass(state, false);
}
BENCHMARK(BM_PhpTypePassPlainWalks)
    ->Arg(1)
    ->Arg(3)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void PrintRatio()
{
    for (const bool bIndexes : {true, false})
    {
        const std::map<int, double>& perMb = PerMb(bIndexes);
        const char* szHow = bIndexes ? "type pass" : "type pass, plain walks";
        for (const auto& [nMb, ms] : perMb)
            std::printf("%s, %d MB: %.1f ms per MB\n", szHow, nMb, ms);
        if (perMb.size() >= 2 && perMb.begin()->second > 0)
            std::printf("%s, time per MB at %d MB / at %d MB: %.2f%s\n", szHow, perMb.rbegin()->first,
                        perMb.begin()->first, perMb.rbegin()->second / perMb.begin()->second,
                        bIndexes ? " (target at most 1.5)" : "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv, PrintRatio);
}
