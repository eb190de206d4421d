// A full parse of a folder through qmindex's parse path (Synx/Indexer, one worker), bare or with
// the Drupal plug-in's consumers of a document's regions on every file: the menu-path parser and
// the fields, forms and menu array parsers, attached as the plug-in attaches them to the files of
// a project's run. bench/drupal_consumers.sh runs both beside PHP's own tokeniser.
//
//   bench_drupal_consumers [--drupal] FOLDER

#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalFieldItemsLoader.h"
#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"
#include "Plugins/Drupal/Components/DrupalMenuPathParser.h"
#include "bench/ProjectRunBench.h"

#include <memory>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    Drupal::CDrupalMenuDataKeeper store;
    Drupal::CDrupalFieldItemsLoader fields;
    fields.LoadFile(Win::FromUtf8(QM_DRUPAL_DATA_FOLDER "/drupal_field_ac.xml"));
    const std::set<std::wstring> fieldKeys = fields.FieldKeySet();
    const std::set<std::wstring> instanceKeys = fields.InstanceKeySet();
    QM::Bench::RunProjectParse(
        argc, argv, "--drupal",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            Drupal::AttachToDocument(document, std::make_shared<Drupal::CDrupalMenuPathParser>(&store, pRegions));
            Drupal::AttachToDocument(document, std::make_shared<Drupal::CDrupalFieldsParser>(pRegions, fieldKeys, instanceKeys));
            Drupal::AttachToDocument(document, std::make_shared<Drupal::CDrupalFormsParser>(pRegions));
            Drupal::AttachToDocument(document, std::make_shared<Drupal::CDrupalMenuParser>(pRegions));
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::printf("%s: %zu files in %.3f s, %zu menu paths\n", bWith ? "with the Drupal consumers" : "bare",
                        result.nParsed, result.dSeconds, store.Copy().size());
        });
}
