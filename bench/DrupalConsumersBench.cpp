// A full parse of a folder through qmindex's parse path (Synx/Indexer, on qmindex's default
// workers or on those --workers names), bare or with the Drupal plug-in's consumers of a
// document's regions on every file: the menu-path parser and the fields, forms and menu array
// parsers, attached as the plug-in attaches them to the files of a project's run.
// bench/drupal_consumers.sh runs both beside PHP's own tokeniser. With the consumers it prints
// what the array parsers recorded, so that runs of two builds, or of one build on other worker
// counts, can be compared.
//
//   bench_drupal_consumers [--workers N] [--drupal] FOLDER

#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalFieldItemsLoader.h"
#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"
#include "Plugins/Drupal/Components/DrupalMenuPathParser.h"
#include "bench/ProjectRunBench.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// One file's array parsers, kept by its worker until its parse is done.
struct SFileParsers
{
    std::wstring sPath;
    std::shared_ptr<Drupal::CDrupalFieldsParser> pFields;
    std::shared_ptr<Drupal::CDrupalFormsParser> pForms;
    std::shared_ptr<Drupal::CDrupalMenuParser> pMenus;
};

// What one file's parsers recorded: their arrays and items (field items at every depth) counted,
// and the words of its part of the digest (places and keys), in the order they are mixed.
struct SFileArrays
{
    std::size_t nFields = 0, nForms = 0, nMenus = 0, nItems = 0;
    std::vector<std::uint64_t> aWords;
};

// The order a folder's scan finds its files in: each folder's entries by name, a folder's files
// where its name sorts, so the path separator sorts before any other character.
struct SScanOrder
{
    bool operator()(const std::wstring& a, const std::wstring& b) const
    {
        const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        if (ib == b.end())
            return false;
        if (ia == a.end())
            return true;
        const auto Weight = [](wchar_t c) { return c == L'/' ? 0u : static_cast<unsigned>(c) + 1; };
        return Weight(*ia) < Weight(*ib);
    }
};

SFileArrays ReadArrays(const SFileParsers& parsers)
{
    SFileArrays file;
    const auto Mix = [&](std::uint64_t n) { file.aWords.push_back(n); };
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
            ++file.nItems;
            MixText(child.sKey);
            for (const Drupal::TPoint& pt : {child.start, child.keyEnd, child.arrowEnd, child.itemEnd})
                MixPoint(pt);
            self(child, self);
        }
    };
    for (const Drupal::SFieldArray& array : parsers.pFields->GetArrays())
    {
        ++file.nFields;
        Mix(array.bField * 2 + array.bInstance);
        MixPoint(array.contentStart);
        MixPoint(array.end);
        CountItems(array.root, CountItems);
    }
    for (const Drupal::SFormArray& array : parsers.pForms->GetArrays())
    {
        ++file.nForms;
        MixText(array.sType);
        for (const Drupal::TPoint& pt : {array.typeArrowEnd, array.typeValueEnd, array.contentStart, array.end})
            MixPoint(pt);
        for (const Drupal::SZone& zone : array.aKeyZones)
            ++file.nItems, MixPoint(zone.start), MixPoint(zone.end);
    }
    for (const Drupal::SMenuArray& array : parsers.pMenus->GetArrays())
    {
        ++file.nMenus;
        MixPoint(array.start);
        MixPoint(array.end);
        for (const Drupal::SMenuItem& item : array.aItems)
        {
            ++file.nItems;
            MixText(item.sKey);
            MixText(item.sValue);
            for (const Drupal::TPoint& pt : {item.start, item.keyEnd, item.valueStart, item.valueEnd})
                MixPoint(pt);
            for (const Drupal::SZone& zone : item.aSubZones)
                MixPoint(zone.start), MixPoint(zone.end);
        }
    }
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    Drupal::CDrupalMenuDataKeeper store;
    Drupal::CDrupalFieldItemsLoader fields;
    fields.LoadFile(Win::FromUtf8(QM_DRUPAL_DATA_FOLDER "/drupal_field_ac.xml"));
    const auto pFieldKeys = fields.FieldKeySet();
    const auto pInstanceKeys = fields.InstanceKeySet();
    // Each worker's last file, read once its parse is done (at the worker's next file, or at the
    // run's end), and what each file's parsers recorded, by its path.
    std::mutex lock;
    std::map<std::thread::id, SFileParsers> lastOfWorker;
    std::map<std::wstring, SFileArrays, SScanOrder> files;
    const auto Read = [&](SFileParsers&& parsers)
    {
        if (!parsers.pFields)
            return;
        SFileArrays file = ReadArrays(parsers);
        if (file.aWords.empty())
            return;
        std::lock_guard guard(lock);
        files[parsers.sPath] = std::move(file);
    };
    QM::Bench::RunProjectParse(
        argc, argv, "--drupal",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            SFileParsers parsers{document.GetPathName(),
                                 std::make_shared<Drupal::CDrupalFieldsParser>(pRegions, pFieldKeys, pInstanceKeys),
                                 std::make_shared<Drupal::CDrupalFormsParser>(pRegions),
                                 std::make_shared<Drupal::CDrupalMenuParser>(pRegions)};
            Drupal::AttachToDocument(document, std::make_shared<Drupal::CDrupalMenuPathParser>(&store, pRegions));
            Drupal::AttachToDocument(document, parsers.pFields);
            Drupal::AttachToDocument(document, parsers.pForms);
            Drupal::AttachToDocument(document, parsers.pMenus);
            SFileParsers last;
            {
                std::lock_guard guard(lock);
                last = std::exchange(lastOfWorker[std::this_thread::get_id()], std::move(parsers));
            }
            Read(std::move(last));
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            // Every worker has ended.
            for (auto& [id, last] : lastOfWorker)
                Read(std::move(last));
            lastOfWorker.clear();
            std::printf("%s: %zu files in %.3f s, %zu menu paths", bWith ? "with the Drupal consumers" : "bare",
                        result.nParsed, result.dSeconds, store.Copy().size());
            if (bWith)
            {
                // FNV-1a over the files' words in the order of the folder's scan, as one worker
                // parses them, however the files fell to the workers.
                std::size_t nFields = 0, nForms = 0, nMenus = 0, nItems = 0;
                std::uint64_t digest = 14695981039346656037ull;
                for (const auto& [sPath, file] : files)
                {
                    nFields += file.nFields, nForms += file.nForms, nMenus += file.nMenus, nItems += file.nItems;
                    for (const std::uint64_t n : file.aWords)
                        digest = (digest ^ n) * 1099511628211ull;
                }
                std::printf("; %zu field, %zu form and %zu menu arrays, %zu items, digest %016llx", nFields, nForms,
                            nMenus, nItems, static_cast<unsigned long long>(digest));
            }
            std::printf("\n");
        });
}
