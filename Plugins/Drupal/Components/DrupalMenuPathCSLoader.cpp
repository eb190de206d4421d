#include "Plugins/Drupal/Components/DrupalMenuPathCSLoader.h"

#include "Interface/Projectory/IProjectory.h"
#include "Lib/helpers/PathSet.h"
#include "Plugins/Drupal/Components/DrupalPhpRegions.h"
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
    // The entries take about four bytes for each byte of their markup (a map node and three
    // wide texts each): 30 MB for the 50,000 paths of a large site, built at once.
    constexpr std::size_t kEntryBytesPerMarkupByte = 4;
    Win::ReserveThreadHeapInLargePages(sMarkup.size() * kEntryBytesPerMarkupByte);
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
        for (auto it = m_entries.begin(); it != m_entries.end();)
        {
            if (changed.Holds(it->second.sFile) || missing.Holds(it->second.sFile))
                it = m_entries.erase(it);
            else
                ++it;
        }
    }
    m_store.Assign(std::move(m_entries));
    ResetEntries();
}

void CDrupalMenuPathCSLoader::ResetEntries()
{
    m_entries.clear();
    m_itNext = m_entries.end();
    m_sLastFileBytes.clear();
    m_sLastFile.clear();
}

void CDrupalMenuPathCSLoader::OnProjectDataCleared(QM::Projectory::IProjectory* pProject)
{
    if (!pProject)
        return;
    std::vector<std::wstring> aFiles;
    pProject->GetFiles(aFiles);
    const QM::Helpers::CPathSet files(aFiles);
    // Entries of files opened from elsewhere are shown while the project is open, not stored.
    // Read under the store's lock, without a copy of every entry.
    std::wstring sElement;
    bool bAny = false;
    m_store.Read(
        [&](const MenuPathMap& entries)
        {
            sElement = FormatMenuPathElement(entries,
                                             [&](const std::wstring& sFile)
                                             {
                                                 const bool bKeep = files.Holds(sFile);
                                                 bAny = bAny || bKeep;
                                                 return bKeep;
                                             });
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
    std::optional<SMenuPathRecord> record;
    if (sData.find('&') == std::string_view::npos)
    {
        // The file first, then the function.
        bool bFile = true;
        record = ParseMenuPathData(sData,
                                   [&](std::string_view sBytes, std::wstring& sOut)
                                   {
                                       const bool bThisFile = std::exchange(bFile, false);
                                       if (bThisFile && sBytes == m_sLastFileBytes && !m_sLastFileBytes.empty())
                                       {
                                           sOut = m_sLastFile;
                                           return;
                                       }
                                       sOut.clear();
                                       QM::XML::AppendAttributeValue(sBytes, sOut);
                                       if (bThisFile)
                                       {
                                           m_sLastFileBytes.assign(sBytes);
                                           m_sLastFile = sOut;
                                       }
                                   });
    }
    else
    {
        // A reference's ";" is no field's end: the fields are found in the decoded text.
        std::wstring sText;
        QM::XML::AppendAttributeValue(sData, sText);
        record = ParseMenuPathData(sText);
    }
    if (!record)
        return this;
    std::wstring sPath;
    QM::XML::AppendAttributeValue(element.GetUtf8Attribute(L"path"), sPath);
    const auto itAdded = m_entries.emplace_hint(m_itNext, std::move(sPath), std::move(*record));
    // The element lists the paths in order, so the next one most likely goes at the end; the
    // step past the last node would climb the whole tree each time.
    m_itNext = itAdded == std::prev(m_entries.end()) ? m_entries.end() : std::next(itAdded);
    return this;
}

} // namespace Drupal
