// A full parse of a project folder through qmindex's parse path (Synx/Indexer, one worker), bare
// or with the Emberline plug-in's class-loading parser on every PHP semantic parser of every file,
// joined after it as the plug-in joins it to a site's documents, all writing into one class table.
// bench/project_parse.sh runs both beside PHP's own tokeniser.
//
//   bench_project_parse [--emberline] FOLDER

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Drupal/Components/DrupalWorkerDocuments.h"
#include "Plugins/Emberline/Components/SemanticParser/EMLoadClassSP.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    const bool bEmberline = argc == 3 && std::strcmp(argv[1], "--emberline") == 0;
    if (argc != (bEmberline ? 3 : 2))
    {
        std::fprintf(stderr, "usage: bench_project_parse [--emberline] FOLDER\n");
        return 2;
    }
    // As qmindex keeps its heaps.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp app(argc, argv);
    QM::SyntaxParser::Index::SOptions options;
    options.nWorkers = 1;
    options.aFolders = {Win::FromUtf8(argv[argc - 1])};
    auto pClasses = std::make_shared<CEMClassPropertiesTable>();
    if (bEmberline)
        options.fnDocumentsStarted = [&](QM::SyntaxParser::ISynxDocumentManager& manager, QM::SyntaxParser::CDefRegions& regions)
        {
            QM::SyntaxParser::CDefRegions* pRegions = &regions;
            // The hook that reaches a worker's file documents before their parse (the Drupal
            // plug-in's): the files a project's run parses are told to listeners only after it.
            manager.AddFactory(std::make_shared<Drupal::CWorkerDocumentsHook>(
                [&, pRegions](QM::SyntaxParser::ISynxDocument& document)
                {
                    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser"));
                    auto pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader"));
                    for (const auto& pSemantic : document.GetSemanticParsers())
                        if (pSemantic && pSemantic->GetLanguage() == L"PHP")
                        {
                            auto pLoadClass = std::make_shared<CEMLoadClassSP>(pRegions, pSemantic.get(), pClasses);
                            pLoadClass->Attach(pParser, pReader);
                            document.AddComponent(pLoadClass);
                        }
                }));
        };
    QM::SyntaxParser::Index::PRunState pTrees;
    const QM::SyntaxParser::Index::SResult result = QM::SyntaxParser::Index::Run(options, &pTrees);
    std::printf("%s: %zu files in %.3f s, %zu classes in the class table\n", bEmberline ? "with the Emberline parser" : "bare",
                result.nParsed, result.dSeconds, pClasses->GetClasses().size());
    std::fflush(stdout);
    // As qmindex: the trees are left to the system.
    std::_Exit(0);
}
