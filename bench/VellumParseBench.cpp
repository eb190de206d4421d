// A full parse of a folder through qmindex's parse path (Synx/Indexer, one worker), bare or with
// the Vellum plug-in's three template consumers on every PHP file: the factory-type parser after
// the PHP semantic parser, the PHP block parser and the template statement parser, joined to each
// document's parser as the plug-in joins them. bench/vellum_parse.sh runs both beside PHP's own
// tokeniser.
//
//   bench_parse [--vellum] FOLDER

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Plugins/Vellum/Components/Theme/VellumJDocSynx.h"
#include "Plugins/Vellum/Components/Theme/VellumSemanticParser.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePhpParser.h"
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
        {
            std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhp;
            for (const auto& pSemantic : document.GetSemanticParsers())
                if (pSemantic && pSemantic->GetLanguage() == L"PHP")
                    pPhp = pSemantic;
            if (!pPhp)
                return;
            auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser"));
            auto pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader"));
            const auto Add = [&](const auto& pConsumer)
            {
                pConsumer->Join(pParser, pReader);
                document.AddComponent(pConsumer);
            };
            Add(std::make_shared<Vellum::CVellumSemanticParser>(pRegions, pTypes, pPhp));
            Add(std::make_shared<Vellum::CVellumThemePhpParser>(pRegions, pBlocks));
            Add(std::make_shared<Vellum::CVellumJDocSynx>(pRegions, pStatements));
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::printf("%s: %zu files in %.3f s\n", bWith ? "with the Vellum consumers" : "bare", result.nParsed,
                        result.dSeconds);
        });
}
