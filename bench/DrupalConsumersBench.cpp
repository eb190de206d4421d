// A full parse of a folder through qmindex's parse path (Synx/Indexer, one worker), bare or with
// the Drupal plug-in's consumers of a document's regions on every file: the menu-path parser and
// the fields, forms and menu array parsers, attached as the plug-in attaches them to the files of
// a project's run. bench/drupal_consumers.sh runs both beside PHP's own tokeniser. With the
// consumers it prints what the array parsers recorded, so that runs of two builds can be
// compared.
//
//   bench_drupal_consumers [--drupal] FOLDER

#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalFieldItemsLoader.h"
#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"
#include "Plugins/Drupal/Components/DrupalMenuPathParser.h"
#include "bench/ProjectRunBench.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    Drupal::CDrupalMenuDataKeeper store;
    Drupal::CDrupalFieldItemsLoader fields;
    fields.LoadFile(Win::FromUtf8(QM_DRUPAL_DATA_FOLDER "/drupal_field_ac.xml"));
    const auto pFieldKeys = fields.FieldKeySet();
    const auto pInstanceKeys = fields.InstanceKeySet();
    // The last file's array parsers, counted once its parse is done (at the next file's start, or
    // at the run's end): arrays and their items (field items at every depth).
    std::shared_ptr<Drupal::CDrupalFieldsParser> pFields;
    std::shared_ptr<Drupal::CDrupalFormsParser> pForms;
    std::shared_ptr<Drupal::CDrupalMenuParser> pMenus;
    // A digest of their places and keys too (FNV-1a).
    std::size_t nFields = 0, nForms = 0, nMenus = 0, nItems = 0;
    std::uint64_t digest = 14695981039346656037ull;
    const auto Mix = [&](std::uint64_t n) { digest = (digest ^ n) * 1099511628211ull; };
    const auto MixPoint = [&](const Drupal::TPoint& pt) { Mix(static_cast<std::uint64_t>(pt.y) << 32 | static_cast<std::uint32_t>(pt.x)); };
    const auto MixText = [&](const std::wstring& s)
    {
        for (wchar_t c : s)
            Mix(static_cast<std::uint64_t>(c));
        Mix(0);
    };
    const auto CountItems = [&](const Drupal::SArrayItem& item, const auto& self) -> void
    {
        for (const Drupal::SArrayItem& child : item.aChildren)
        {
            ++nItems;
            MixText(child.sKey);
            for (const Drupal::TPoint& pt : {child.start, child.keyEnd, child.arrowEnd, child.itemEnd})
                MixPoint(pt);
            self(child, self);
        }
    };
    const auto CountLast = [&]
    {
        if (pFields)
            for (const Drupal::SFieldArray& array : pFields->GetArrays())
            {
                ++nFields;
                Mix(array.bField * 2 + array.bInstance);
                MixPoint(array.contentStart);
                MixPoint(array.end);
                CountItems(array.root, CountItems);
            }
        if (pForms)
            for (const Drupal::SFormArray& array : pForms->GetArrays())
            {
                ++nForms;
                MixText(array.sType);
                for (const Drupal::TPoint& pt : {array.typeArrowEnd, array.typeValueEnd, array.contentStart, array.end})
                    MixPoint(pt);
                for (const Drupal::SZone& zone : array.aKeyZones)
                    ++nItems, MixPoint(zone.start), MixPoint(zone.end);
            }
        if (pMenus)
            for (const Drupal::SMenuArray& array : pMenus->GetArrays())
            {
                ++nMenus;
                MixPoint(array.start);
                MixPoint(array.end);
                for (const Drupal::SMenuItem& item : array.aItems)
                {
                    ++nItems;
                    MixText(item.sKey);
                    MixText(item.sValue);
                    for (const Drupal::TPoint& pt : {item.start, item.keyEnd, item.valueStart, item.valueEnd})
                        MixPoint(pt);
                    for (const Drupal::SZone& zone : item.aSubZones)
                        MixPoint(zone.start), MixPoint(zone.end);
                }
            }
    };
    QM::Bench::RunProjectParse(
        argc, argv, "--drupal",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            CountLast();
            pFields = std::make_shared<Drupal::CDrupalFieldsParser>(pRegions, pFieldKeys, pInstanceKeys);
            pForms = std::make_shared<Drupal::CDrupalFormsParser>(pRegions);
            pMenus = std::make_shared<Drupal::CDrupalMenuParser>(pRegions);
            Drupal::AttachToDocument(document, std::make_shared<Drupal::CDrupalMenuPathParser>(&store, pRegions));
            Drupal::AttachToDocument(document, pFields);
            Drupal::AttachToDocument(document, pForms);
            Drupal::AttachToDocument(document, pMenus);
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            CountLast();
            std::printf("%s: %zu files in %.3f s, %zu menu paths", bWith ? "with the Drupal consumers" : "bare",
                        result.nParsed, result.dSeconds, store.Copy().size());
            if (bWith)
                std::printf("; %zu field, %zu form and %zu menu arrays, %zu items, digest %016llx", nFields, nForms,
                            nMenus, nItems, static_cast<unsigned long long>(digest));
            std::printf("\n");
        });
}
