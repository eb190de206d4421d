// A full parse of a folder through qmindex's parse path (Synx/Indexer, one worker), bare or with
// the Drupal plug-in's consumers of a document's regions on every file: the menu-path parser and
// the fields, forms and menu array parsers, attached as the plug-in attaches them to the files of
// a project's run. bench/drupal_consumers.sh runs both beside PHP's own tokeniser.
//
//   bench_drupal_consumers [--drupal] FOLDER

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalFieldItemsLoader.h"
#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"
#include "Plugins/Drupal/Components/DrupalMenuPathParser.h"
#include "Plugins/Drupal/Components/DrupalWorkerDocuments.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    const bool bDrupal = argc == 3 && std::strcmp(argv[1], "--drupal") == 0;
    if (argc != (bDrupal ? 3 : 2))
    {
        std::fprintf(stderr, "usage: bench_drupal_consumers [--drupal] FOLDER\n");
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
    Drupal::CDrupalMenuDataKeeper store;
    Drupal::CDrupalFieldItemsLoader fields;
    fields.LoadFile(Win::FromUtf8(QM_DRUPAL_DATA_FOLDER "/drupal_field_ac.xml"));
    const std::set<std::wstring> fieldKeys = fields.FieldKeySet();
    const std::set<std::wstring> instanceKeys = fields.InstanceKeySet();
    if (bDrupal)
        options.fnDocumentsStarted = [&](QM::SyntaxParser::ISynxDocumentManager& manager, QM::SyntaxParser::CDefRegions& regions)
        {
            const QM::SyntaxParser::CDefRegions* pRegions = &regions;
            manager.AddFactory(std::make_shared<Drupal::CWorkerDocumentsHook>(
                [&, pRegions](QM::SyntaxParser::ISynxDocument& document)
                {
                    Drupal::AttachToDocument(document, std::make_shared<Drupal::CDrupalMenuPathParser>(&store, pRegions));
                    Drupal::AttachToDocument(document,
                                             std::make_shared<Drupal::CDrupalFieldsParser>(pRegions, fieldKeys, instanceKeys));
                    Drupal::AttachToDocument(document, std::make_shared<Drupal::CDrupalFormsParser>(pRegions));
                    Drupal::AttachToDocument(document, std::make_shared<Drupal::CDrupalMenuParser>(pRegions));
                }));
        };
    QM::SyntaxParser::Index::PRunState pTrees;
    const QM::SyntaxParser::Index::SResult result = QM::SyntaxParser::Index::Run(options, &pTrees);
    std::printf("%s: %zu files in %.3f s, %zu menu paths\n", bDrupal ? "with the Drupal consumers" : "bare", result.nParsed,
                result.dSeconds, store.Copy().size());
    std::fflush(stdout);
    // As qmindex: the trees are left to the system.
    std::_Exit(0);
}
