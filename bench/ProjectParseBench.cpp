// A full parse of a project folder through qmindex's parse path (Synx/Indexer, one worker), bare
// or with the Emberline plug-in's two parsers (the loader parser, then the class-loading parser)
// on every PHP semantic parser of every file, joined after it as the plug-in joins them to a
// site's documents, all writing into one object table and one class table.
// bench/project_parse.sh runs both beside PHP's own tokeniser.
//
//   bench_project_parse [--emberline] FOLDER

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Plugins/Emberline/Components/SemanticParser/EMLoadClassSP.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"
#include "Plugins/Emberline/Components/SemanticParser/EMRegionDispatcher.h"
#include "Plugins/Emberline/Components/SemanticParser/EMSemanticParser.h"
#include "bench/ProjectRunBench.h"

#include <memory>

int main(int argc, char** argv)
{
    auto pClasses = std::make_shared<CEMClassPropertiesTable>();
    auto pObjects = std::make_shared<CEMObjectPropertiesTable>();
    QM::Bench::RunProjectParse(
        argc, argv, "--emberline",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            // One dispatcher for the document's parsers, as the plug-in gives it.
            std::shared_ptr<CEMRegionDispatcher> pDispatcher;
            for (const auto& pSemantic : document.GetSemanticParsers())
                if (pSemantic && pSemantic->GetLanguage() == L"PHP")
                {
                    if (!pDispatcher)
                    {
                        pDispatcher = std::make_shared<CEMRegionDispatcher>(
                            std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser")),
                            std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader")));
                        document.AddComponent(pDispatcher);
                    }
                    auto pLoader = std::make_shared<CEMSemanticParser>(pRegions, pSemantic, pObjects);
                    pLoader->Attach(pDispatcher);
                    document.AddComponent(pLoader);
                    auto pLoadClass = std::make_shared<CEMLoadClassSP>(pRegions, pSemantic.get(), pClasses);
                    pLoadClass->Attach(pDispatcher);
                    document.AddComponent(pLoadClass);
                }
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::printf("%s: %zu files in %.3f s, %zu classes in the class table, %zu files' loads\n",
                        bWith ? "with the Emberline parsers" : "bare", result.nParsed, result.dSeconds,
                        pClasses->GetClassCount(), pObjects->GetFileCount());
        });
}
