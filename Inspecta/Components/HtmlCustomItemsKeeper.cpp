#include "Inspecta/Components/HtmlCustomItemsKeeper.h"

#include "Win/CharType.h"

#include <mutex>

namespace QM::Inspecta
{

int CHtmlCustomItemsKeeper::Add(std::set<std::wstring>& names, const std::vector<std::wstring>& aNames)
{
    std::vector<std::wstring> aLower;
    aLower.reserve(aNames.size());
    for (const std::wstring& sName : aNames)
        aLower.push_back(Win::ToLowerCase(sName));
    std::unique_lock lock(m_lock);
    names.insert(aLower.begin(), aLower.end());
    return int(aNames.size());
}

bool CHtmlCustomItemsKeeper::Contains(const std::set<std::wstring>& names, const std::wstring& sName) const
{
    const std::wstring sLower = Win::ToLowerCase(sName);
    std::shared_lock lock(m_lock);
    return names.count(sLower) != 0;
}

int CHtmlCustomItemsKeeper::AddCustomTags(const std::vector<std::wstring>& aNames)
{
    return Add(m_tags, aNames);
}

int CHtmlCustomItemsKeeper::AddCustomAttributes(const std::vector<std::wstring>& aNames)
{
    return Add(m_attributes, aNames);
}

bool CHtmlCustomItemsKeeper::IsCustomTag(const std::wstring& sName) const
{
    return Contains(m_tags, sName);
}

bool CHtmlCustomItemsKeeper::IsCustomAttribute(const std::wstring& sName) const
{
    return Contains(m_attributes, sName);
}

std::vector<std::wstring> CHtmlCustomItemsKeeper::GetCustomTags() const
{
    std::shared_lock lock(m_lock);
    return {m_tags.begin(), m_tags.end()};
}

std::vector<std::wstring> CHtmlCustomItemsKeeper::GetCustomAttributes() const
{
    std::shared_lock lock(m_lock);
    return {m_attributes.begin(), m_attributes.end()};
}

void CHtmlCustomItemsKeeper::Clear()
{
    std::unique_lock lock(m_lock);
    m_tags.clear();
    m_attributes.clear();
}

} // namespace QM::Inspecta
