#include "Quillmere/Recent/RecentProjectsManager.h"

#include "Interface/SDK/IQMRegistryManager.h"
#include "Logger/Logger.h"
#include "Quillmere/Recent/RecentKeys.h"
#include "Win/Path.h"

#include <algorithm>

using QM::Recent::IndexedKey;

namespace
{

constexpr const wchar_t* kEntryName = L"Project";
constexpr const wchar_t* kFileName = L"FileName";

} // namespace

CRecentProjectsManager::~CRecentProjectsManager()
{
    try
    {
        Save();
    }
    catch (...)
    {
        try
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__, "Recent projects: the list could not be saved");
        }
        catch (...)
        {
        }
    }
}

void CRecentProjectsManager::SetRegistryManager(QM::SDK::IQMRegistryManager* pStore)
{
    m_pStore = pStore;
    Load();
}

std::vector<std::wstring> CRecentProjectsManager::GetRecentProjects()
{
    return m_aProjects;
}

void CRecentProjectsManager::AddRecentProject(const std::wstring& sPath)
{
    if (!m_aProjects.empty() && m_aProjects.front() == sPath)
        return;
    std::erase_if(m_aProjects, [&](const std::wstring& s) { return Win::PathsEqual(s, sPath); });
    m_aProjects.insert(m_aProjects.begin(), sPath);
    if (m_aProjects.size() > kMaxCount)
        m_aProjects.resize(kMaxCount);
    // Written as it changes: a program that dies before its exit keeps the list it had.
    Save();
}

int CRecentProjectsManager::RemoveRecentProject(const std::wstring& sPath)
{
    if (std::erase_if(m_aProjects, [&](const std::wstring& s) { return Win::PathsEqual(s, sPath); }) > 0)
        Save();
    return int(m_aProjects.size());
}

void CRecentProjectsManager::SetLastOpenedProject(const std::wstring& sPath)
{
    if (m_pStore)
        m_pStore->WriteString(IndexedKey(QM::Recent::kOpenedKey, kEntryName, 0), kFileName, sPath);
}

std::wstring CRecentProjectsManager::GetLastOpenedProject()
{
    const std::wstring sKey = IndexedKey(QM::Recent::kOpenedKey, kEntryName, 0);
    if (!m_pStore || !m_pStore->KeyExists(sKey))
        return std::wstring();
    return m_pStore->ReadString(sKey, kFileName);
}

void CRecentProjectsManager::Load()
{
    m_aProjects.clear();
    if (!m_pStore)
        return;
    for (std::size_t i = 0; i < kMaxCount; ++i)
    {
        const std::wstring sKey = IndexedKey(QM::Recent::kRecentKey, kEntryName, i);
        // Asked first: reading a value would create the key.
        if (!m_pStore->KeyExists(sKey))
            break;
        std::wstring sPath = m_pStore->ReadString(sKey, kFileName);
        if (sPath.empty())
            break;
        m_aProjects.push_back(std::move(sPath));
    }
}

void CRecentProjectsManager::Save()
{
    if (!m_pStore)
        return;
    // One commit for the list: each change writes it whole.
    m_pStore->WriteInOneGo(
        [this]
        {
            for (std::size_t i = 0; i < m_aProjects.size(); ++i)
                m_pStore->WriteString(IndexedKey(QM::Recent::kRecentKey, kEntryName, i), kFileName, m_aProjects[i]);
            // A removed project must not come back at the next start from an entry of a longer list.
            QM::Recent::DeleteLeftoverEntries(*m_pStore, QM::Recent::kRecentKey, kEntryName, m_aProjects.size());
        });
}
