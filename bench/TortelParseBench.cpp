// A full parse of a project folder through qmindex's parse path (Synx/Indexer, on qmindex's default
// workers or those --workers names), bare or with the Tortel plug-in's components parser on every
// PHP semantic parser of every file, as the plug-in joins it to a project parse's files, all
// publishing into one pair of name stores. bench/project_parse.sh runs it beside the bare parse.
//
//   bench_tortel_parse [--workers N] [--tortel] FOLDER

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelComponentsSP.h"
#include "bench/ProjectRunBench.h"

#include <memory>

int main(int argc, char** argv)
{
    auto pBehaviours = std::make_shared<CTortelNameStore>();
    auto pHelpers = std::make_shared<CTortelHelperStore>();
    QM::Bench::RunProjectParse(
        argc, argv, "--tortel",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser"));
            auto pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader"));
            for (const auto& pSemantic : document.GetSemanticParsers())
                if (pSemantic && pSemantic->GetLanguage() == L"PHP")
                {
                    auto pComponents = std::make_shared<CTortelComponentsSP>(pRegions, pBehaviours, pHelpers);
                    pComponents->Attach(pParser, pReader);
                    document.AddComponent(pComponents);
                }
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::printf("%s: %zu files in %.3f s, %zu helper groups, %zu behaviour groups\n",
                        bWith ? "with the Tortel parser" : "bare", result.nParsed, result.dSeconds,
                        pHelpers->CopyAll().size(), pBehaviours->CopyAll().size());
        });
}
