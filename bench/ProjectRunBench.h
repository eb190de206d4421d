#pragma once
// What the benchmarks of a plug-in's parsers over a whole folder share: qmindex's parse path
// (Synx/Indexer, the heap as qmindex and the program set it) over FOLDER, on qmindex's default
// workers (one per processor the process may run on, up to four) or on those --workers names,
// bare or, with the flag given, with a step run on every worker's file document before its parse
// (through the plug-in kit's hook: the files of a project's run reach listeners only after their
// parse). The step runs on the workers, several at once: what it keeps is shared between them.
// The run's line begins with the workers it had.
//
//   <program> [--workers N] [FLAG] FOLDER

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"
#include "Lib/buffer/TextPoint.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Heap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

namespace QM::Bench
{

// FNV-1a over the fields of what a run found, for a bench's digest line (QM_BENCH_DIGEST=1): the
// same digest before and after a change to a plug-in's parsers tells that they find the same.
class CDigest
{
public:
    void Add(std::uint64_t n)
    {
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<unsigned char>(n >> (8 * i)));
    }
    void Add(std::wstring_view s)
    {
        Add(s.size());
        for (const wchar_t ch : s)
            Add(static_cast<std::uint64_t>(ch));
    }
    void Add(const QM::Base::CTextPoint& pt)
    {
        Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(pt.x)) << 32 | static_cast<std::uint32_t>(pt.y));
    }
    template <class T> void AddAll(const T& aTexts)
    {
        Add(static_cast<std::uint64_t>(std::distance(aTexts.begin(), aTexts.end())));
        for (const auto& s : aTexts)
            Add(std::wstring_view(s));
    }
    std::uint64_t Value() const { return m_n; }

private:
    void Byte(unsigned char c) { m_n = (m_n ^ c) * 0x100000001b3ull; }
    std::uint64_t m_n = 0xcbf29ce484222325ull;
};

// The run keeps what it found for a digest (QM_BENCH_DIGEST=1): not a timed run.
inline bool DigestAsked()
{
    const char* sz = std::getenv("QM_BENCH_DIGEST");
    return sz && std::strcmp(sz, "1") == 0;
}

// fnAttach(document, regions) joins the parsers under test to a document (on the document's
// worker); fnReport(bWith, result) prints the rest of the run's line, once every worker has
// ended. Never returns: as qmindex, the trees are left to the system.
[[noreturn]] inline void RunProjectParse(
    int argc, char** argv, const char* szFlag,
    const std::function<void(QM::SyntaxParser::ISynxDocument&, QM::SyntaxParser::CDefRegions*)>& fnAttach,
    const std::function<void(bool, const QM::SyntaxParser::Index::SResult&)>& fnReport)
{
    QM::SyntaxParser::Index::SOptions options;
    // As qmindex counts them.
    options.nWorkers = QM::SyntaxParser::Index::DefaultWorkers();
    int nArg = 1;
    if (nArg + 1 < argc && std::strcmp(argv[nArg], "--workers") == 0)
    {
        if (!QM::SyntaxParser::Index::ReadWorkerCount(argv[nArg + 1], options.nWorkers))
        {
            std::fprintf(stderr, "%s: --workers takes a whole number from 1 to 256, not \"%s\"\n", argv[0], argv[nArg + 1]);
            std::exit(2);
        }
        nArg += 2;
    }
    const bool bWith = nArg < argc && std::strcmp(argv[nArg], szFlag) == 0;
    if (bWith)
        ++nArg;
    if (nArg + 1 != argc)
    {
        std::fprintf(stderr, "usage: %s [--workers N] [%s] FOLDER\n", argv[0], szFlag);
        std::exit(2);
    }
    // As qmindex keeps its heaps.
    Win::PrepareHeap();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp app(argc, argv);
    options.aFolders = {Win::FromUtf8(argv[nArg])};
    if (bWith)
        options.fnDocumentsStarted = [&](QM::SyntaxParser::ISynxDocumentManager& manager, QM::SyntaxParser::CDefRegions& regions)
        {
            QM::SyntaxParser::CDefRegions* pRegions = &regions;
            manager.AddFactory(std::make_shared<QM::PluginKit::CWorkerDocumentsHook>(
                [&, pRegions](QM::SyntaxParser::ISynxDocument& document) { fnAttach(document, pRegions); },
                L"BenchWorkerDocumentsHook"));
        };
    QM::SyntaxParser::Index::PRunState pTrees;
    const QM::SyntaxParser::Index::SResult result = QM::SyntaxParser::Index::Run(options, &pTrees);
    std::printf("%u worker%s; ", options.nWorkers, options.nWorkers == 1 ? "" : "s");
    fnReport(bWith, result);
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace QM::Bench
