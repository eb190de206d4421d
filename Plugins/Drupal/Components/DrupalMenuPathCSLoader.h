#pragma once
// The menu-path index's loader: it reads the index from the project file when the code model
// has read its project data (on the project-parse worker), tells the code model to parse every
// file again when the element is missing or unreadable, drops what it read of the files changed
// outside the program, and writes the project's entries back when the project's members go.

#include "Lib/xml/XmlSaxParser.h"
#include "Plugins/Drupal/Components/DrupalCSLoaderManager.h"
#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"

#include <atomic>

namespace Drupal
{

class CDrupalMenuPathCSLoader final : public IDrupalCSLoaderHandler, public QM::XML::IXmlElementHandler
{
public:
    explicit CDrupalMenuPathCSLoader(CDrupalMenuDataKeeper& store) : m_store(store) {}

    void OnProjectDataLoaded(QM::Projectory::IProjectory* pProject) override;
    // Writes the entries of the project's own files (by the layer's path equality), then
    // empties the store.
    void OnProjectDataCleared(QM::Projectory::IProjectory* pProject) override;
    void OnProjectDataSaving() override { m_store.Clear(); }
    // The reparse flag, whatever the file.
    bool NeedsReparse(const std::wstring&) override { return m_bReparse; }

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    void Release() override {}

private:
    CDrupalMenuDataKeeper& m_store;
    // Read and written on the project-parse worker; the flag also by the code model's questions.
    MenuPathMap m_entries;
    std::atomic<bool> m_bReparse{false};
};

} // namespace Drupal
