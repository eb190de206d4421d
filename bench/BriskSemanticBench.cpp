// A full parse of a folder through qmindex's parse path (Synx/Indexer, on qmindex's default workers
// or those --workers names), bare or with the Brisk semantic parser on every PHP file, joined to
// each document's parser as the plug-in joins it. bench/brisksemantic.sh runs both beside PHP's own
// tokeniser.
//
//   bench_brisksemantic [--workers N] [--brisk] FOLDER

#include "Plugins/Brisk/Semantic/BriskSemanticParser.h"
#include "bench/ProjectRunBench.h"

#include <memory>
#include <string>

int main(int argc, char** argv)
{
    Brisk::CBriskBehaviorsKeeper behaviors;
    Brisk::CBriskViewsKeeper views;
    QM::Bench::RunProjectParse(
        argc, argv, "--brisk",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            if (document.GetPathName().ends_with(L"php"))
                document.AddComponent(std::make_shared<Brisk::CBriskSemanticParser>(pRegions, &behaviors, &views));
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::printf("%s: %zu files in %.3f s\n", bWith ? "with the Brisk semantic parser" : "bare", result.nParsed,
                        result.dSeconds);
        });
}
