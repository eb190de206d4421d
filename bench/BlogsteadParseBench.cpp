// A full parse of a folder through qmindex's parse path (Synx/Indexer, on qmindex's default workers
// or those --workers names), bare or with the Blogstead plug-in's theme parser on every PHP file,
// joined to each document's parser as the plug-in joins it. bench/bx_parse.sh runs both beside
// PHP's own tokeniser.
//
//   bench_bxparse [--workers N] [--blogstead] FOLDER

#include "Plugins/Blogstead/Components/Theme/BXThemePhpParser.h"
#include "bench/ProjectRunBench.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    auto pBlocks = std::make_shared<Blogstead::CBXPhpBlocksKeeper>();
    const std::wstring sSite = argc > 1 ? Win::FromUtf8(argv[argc - 1]) : std::wstring();
    QM::Bench::RunProjectParse(
        argc, argv, "--blogstead",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            if (document.GetPathName().ends_with(L"php"))
                document.AddComponent(Blogstead::MakeThemeParser(document, pRegions, pBlocks, sSite));
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::printf("%s: %zu files in %.3f s\n", bWith ? "with the Blogstead theme parser" : "bare", result.nParsed,
                        result.dSeconds);
        });
}
