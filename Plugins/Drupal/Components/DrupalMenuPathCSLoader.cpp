#include "Plugins/Drupal/Components/DrupalMenuPathCSLoader.h"

#include "Interface/Projectory/IProjectory.h"
#include "Lib/helpers/PathSet.h"
#include "Plugins/Drupal/Components/DrupalPhpRegions.h"
#include "Win/CodePage.h"
#include "Win/Heap.h"
#include "Win/Path.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace Drupal
{

namespace
{

constexpr const wchar_t* kElement = L"dplmenupath";

} // namespace

void CDrupalMenuPathCSLoader::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    std::string sMarkup = pProject ? pProject->ReadUtf8ProjectNode(kElement) : std::string();
    QM::Projectory::SExternalChanges changes;
    if (pProject && !sMarkup.empty())
        changes = pProject->GetExternalChanges();
    m_bHadElement = !sMarkup.empty();
    // Menu paths live in a site's modules: a project without a module (a WordPress site, any
    // other PHP project) has no index to make, and parsing all of its files again at every
    // open for one would throw the code model's caches away each time.
    bool bHasModules = m_bHadElement;
    if (pProject && !bHasModules)
    {
        std::vector<std::wstring> aFiles;
        pProject->GetFiles(aFiles);
        bHasModules = std::any_of(aFiles.begin(), aFiles.end(),
                                  [](const std::wstring& sFile) { return TextEndsWith(sFile, L".module"); });
    }
    std::lock_guard lock(m_openedLock);
    m_sOpenedMarkup = std::move(sMarkup);
    m_openedChanges = std::move(changes);
    m_bOpenedWithModules = bHasModules;
}

void CDrupalMenuPathCSLoader::OnProjectDataLoaded()
{
    std::string sMarkup;
    QM::Projectory::SExternalChanges changes;
    bool bHasModules = false;
    {
        std::lock_guard lock(m_openedLock);
        sMarkup.swap(m_sOpenedMarkup);
        changes = std::move(m_openedChanges);
        m_openedChanges = {};
        bHasModules = m_bOpenedWithModules;
    }
    ResetEntries();
    // The entries take a little more than a byte for each byte of their markup (a map node and
    // the path's text each): 9 MB for the 50,000 paths of a large site, built at once.
    Win::ReserveThreadHeapInLargePages(sMarkup.size() + sMarkup.size() / 4);
    const bool bRead = QM::PluginKit::ReadUtf8ProjectCache(sMarkup, this);
    std::string().swap(sMarkup);
    if (!bRead)
    {
        // Nothing to trust: every file of a site with modules is parsed again, and its parser
        // fills the store.
        m_bReparse = bHasModules;
        ResetEntries();
        return;
    }
    m_bReparse = false;
    // A file changed or gone outside the program keeps none of its entries until it is parsed.
    if (!changes.aChanged.empty() || !changes.aMissing.empty())
    {
        const QM::Helpers::CPathSet changed(changes.aChanged);
        const QM::Helpers::CPathSet missing(changes.aMissing);
        std::vector<bool> aDropped(m_index.FileCount());
        for (std::uint32_t nFile = 0; nFile < aDropped.size(); ++nFile)
            aDropped[nFile] = changed.Holds(m_index.File(nFile)) || missing.Holds(m_index.File(nFile));
        std::erase_if(m_index.m_entries, [&](const auto& entry) { return aDropped[entry.second.nFile]; });
    }
    m_store.Assign(std::move(m_index));
    ResetEntries();
}

void CDrupalMenuPathCSLoader::ResetEntries()
{
    m_index = {};
    m_itNext = m_index.m_entries.end();
    m_sLastFileBytes.clear();
    m_nLastFile = 0;
}

void CDrupalMenuPathCSLoader::OnProjectDataCleared(QM::Projectory::IProjectory* pProject)
{
    if (!pProject)
        return;
    std::vector<std::wstring> aFiles;
    pProject->GetFiles(aFiles);
    const QM::Helpers::CPathSet files(aFiles);
    // Entries of files opened from elsewhere are shown while the project is open, not stored.
    bool bAny = false;
    const std::wstring sElement = m_store.FormatElement(
        [&](const std::wstring& sFile)
        {
            const bool bKeep = files.Holds(sFile);
            bAny = bAny || bKeep;
            return bKeep;
        });
    // A project that never held the index and has none to keep (no Drupal site) keeps its file
    // as it was; one that held it gets what is known now, an empty index too.
    if (bAny || m_bHadElement)
    {
        pProject->WriteProjectNode(sElement, kElement);
        m_bHadElement = true;
    }
    m_store.Clear();
}

QM::XML::IXmlElementHandler* CDrupalMenuPathCSLoader::OnElementStart(const QM::XML::SXmlElement& element)
{
    if (element.m_sName != L"pathfunc")
        return this;
    const std::string_view sData = element.GetUtf8Attribute(L"data");
    CMenuPathIndex::SEntry entry;
    if (sData.find('&') == std::string_view::npos)
    {
        SMenuPathDataFields fields;
        if (!SplitMenuPathData(sData, fields))
            return this;
        if (fields.sFile != m_sLastFileBytes || m_sLastFileBytes.empty())
        {
            m_sLastFileBytes.assign(fields.sFile);
            m_nLastFile = m_index.FileNumber(Win::FromUtf8(fields.sFile));
        }
        entry = {std::string(fields.sFunction), m_nLastFile, fields.x1, fields.y1, fields.x2, fields.y2};
    }
    else
    {
        // A reference's ";" is no field's end: the fields are found in the decoded text.
        std::wstring sText;
        QM::XML::AppendAttributeValue(sData, sText);
        const std::optional<SMenuPathRecord> record = ParseMenuPathData(sText);
        if (!record)
            return this;
        entry = {Win::ToUtf8(record->sFunction), m_index.FileNumber(record->sFile), record->x1, record->y1, record->x2, record->y2};
    }
    // The path's text is the value's bytes but where a reference stands ("&" comes as "&#38;").
    const std::string_view sPathBytes = element.GetUtf8Attribute(L"path");
    std::string sPath;
    if (sPathBytes.find('&') == std::string_view::npos)
        sPath.assign(sPathBytes);
    else
    {
        std::wstring sText;
        QM::XML::AppendAttributeValue(sPathBytes, sText);
        sPath = Win::ToUtf8(sText);
    }
    auto& entries = m_index.m_entries;
    const auto itAdded = entries.emplace_hint(m_itNext, std::move(sPath), std::move(entry));
    // The element lists the paths in order, so the next one most likely goes at the end; the
    // step past the last node would climb the whole tree each time.
    m_itNext = itAdded == std::prev(entries.end()) ? entries.end() : std::next(itAdded);
    return this;
}

} // namespace Drupal
