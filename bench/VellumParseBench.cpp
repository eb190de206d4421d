// A full parse of a folder through qmindex's parse path (Synx/Indexer, one worker), bare or with
// the Vellum plug-in's three template consumers on every PHP file: the factory-type parser after
// the PHP semantic parser, the PHP block parser and the template statement parser, joined to each
// document's parser as the plug-in joins them. bench/vellum_parse.sh runs both beside PHP's own
// tokeniser.
//
//   bench_parse [--vellum] FOLDER

#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateParts.h"
#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"
#include "bench/ProjectRunBench.h"

#include <memory>
#include <string>

int main(int argc, char** argv)
{
    auto pTypes = std::make_shared<Vellum::CVellumFuncTypesLoader>();
    pTypes->SetSource(Win::FromUtf8(QM_VELLUM_DATA_FOLDER "/vellum_ac.xml"));
    pTypes->LoadFuncTypes();
    auto pStatements = std::make_shared<Vellum::CVellumJDocKeeper>();
    auto pBlocks = std::make_shared<Vellum::CVellumPhpBlocksKeeper>();
    QM::Bench::RunProjectParse(
        argc, argv, "--vellum",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        { Vellum::AttachTemplateConsumers(document, pRegions, pTypes, pBlocks, pStatements); },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::printf("%s: %zu files in %.3f s\n", bWith ? "with the Vellum consumers" : "bare", result.nParsed,
                        result.dSeconds);
        });
}
