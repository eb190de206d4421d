#pragma once
// The menu-path index's loader. As the project opens (on the user-interface thread) it takes
// the project file's "dplmenupath" element and the files changed or gone outside the program;
// when the code model has read its project data (on the project-parse worker) it reads that
// element into the store, dropping the entries of those files, or, when the element is missing
// or unreadable in a project with modules, has the code model parse every file again so that
// their parsers fill the store. When the project's members go it writes the entries of the project's own files back,
// and writes nothing into a project file that never held the element and has nothing to keep.

#include "Interface/Projectory/IProjectory.h"
#include "Lib/pluginkit/ProjectCache.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Plugins/Drupal/Components/DrupalCSLoaderManager.h"
#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Drupal
{

class CDrupalMenuPathCSLoader final : public IDrupalCSLoaderHandler, public QM::XML::IXmlElementHandler
{
public:
    explicit CDrupalMenuPathCSLoader(CDrupalMenuDataKeeper& store) : m_store(store) {}

    void OnProjectOpened(QM::Projectory::IProjectory* pProject) override;
    void OnProjectDataLoaded() override;
    // Writes the entries of the project's own files (by the layer's path equality), then
    // empties the store.
    void OnProjectDataCleared(QM::Projectory::IProjectory* pProject) override;
    void OnProjectDataSaving() override { m_store.Clear(); }
    // The reparse flag, whatever the file.
    bool NeedsReparse(const std::wstring&) override { return m_bReparse; }

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    // The values are decoded here, each once: the data's numbers are read from the bytes.
    bool TakesUtf8Values() const override { return true; }
    void Release() override {}

private:
    void ResetEntries();

    CDrupalMenuDataKeeper& m_store;
    // What the opening took for the worker: written on the user-interface thread, read on the
    // worker, under the lock.
    std::mutex m_openedLock;
    // The element as the project file holds it, in UTF-8.
    std::string m_sOpenedMarkup;
    QM::Projectory::SExternalChanges m_openedChanges;
    // Whether the project held a module (or the element) as it opened.
    bool m_bOpenedWithModules = false;
    // Whether the project file held the element as it opened (user-interface thread only).
    bool m_bHadElement = false;
    // Filled and read by the worker's load alone.
    CMenuPathIndex m_index;
    // Where the next entry most likely goes: the element lists each file's paths in order.
    CMenuPathIndex::Entries::iterator m_itNext = m_index.m_entries.end();
    // The last file's name as the element holds it and its number: a file's entries come together.
    std::string m_sLastFileBytes;
    std::uint32_t m_nLastFile = 0;
    std::atomic<bool> m_bReparse{false};
};

} // namespace Drupal
