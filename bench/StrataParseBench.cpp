// A full parse of a project folder through qmindex's parse path (Synx/Indexer, on qmindex's default
// workers or those --workers names), bare or with the Strata plug-in's task, actions and front-
// controller parsers on every file, joined by the plug-in's own wiring with every path counted as
// all three kinds, as its project parse's files get them; all publish into one set of stores.
// bench/strataparse.sh runs it beside the bare parse and PHP's tokeniser.
//
//   bench_strataparse [--workers N] [--strata] FOLDER

#include "Plugins/Strata/Components/StrataDocManager.h"
#include "Plugins/Strata/Parsers/StrataActionsParser.h"
#include "Plugins/Strata/Parsers/StrataAppSynx.h"
#include "Plugins/Strata/Parsers/StrataTasksSynx.h"
#include "bench/ProjectRunBench.h"

#include <atomic>
#include <list>

int main(int argc, char** argv)
{
    CStrataTaskStore tasks;
    CStrataActionStore actions;
    CStrataApplicationStore applications;
    std::atomic<int> nWired{0};
    QM::Bench::RunProjectParse(
        argc, argv, "--strata",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            if (WireStrataDocument(document, {&tasks, &actions, &applications}, pRegions, true, {}))
                ++nWired;
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::vector<SStConsoleTask> aTasks;
            tasks.GetAllTasks(aTasks);
            std::list<std::wstring> aApplications;
            applications.GetApplications(aApplications);
            std::printf("%s: %zu files in %.3f s, %d with the parsers, %zu tasks, %zu applications\n",
                        bWith ? "with the Strata parsers" : "bare", result.nParsed, result.dSeconds, nWired.load(),
                        aTasks.size(), aApplications.size());
        });
}
