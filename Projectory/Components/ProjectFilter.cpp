#include "Projectory/Components/ProjectFilter.h"

#include "Interface/Projectory/IProjectory.h"
#include "Win/File.h"

namespace QM::Projectory
{

int CFilter::Accepts(const std::wstring& sPath)
{
    // The layer's matcher reads "*.*" as "every name"; a project file's path never is that.
    if (m_sPattern.empty())
        return 0;
    return Win::MatchWildcard(m_sPattern, sPath) ? 0 : 1;
}

int CFilter::IsPattern(const std::wstring& sPath)
{
    return sPath == m_sPattern ? 1 : 0;
}

CProjectFilter::CProjectFilter(IProjectory* pProjectory) : CFilter(pProjectory->GetProjectFilePath())
{
    m_itemChanged = pProjectory->sigItemChanged.connect(
        [this](IProjectory::sibling_iterator item)
        {
            if (item.is_valid() && item->kind == kProjectRootNode)
                m_sPattern = item->path;
        });
}

CProjectFilter::~CProjectFilter() = default;

void CProjectFilterContainer::AddProjectFilter(IProjectory* pProjectory)
{
    m_aFilters.push_back(std::make_unique<CProjectFilter>(pProjectory));
}

int CProjectFilterContainer::Accepts(const std::wstring& sPath) const
{
    for (const auto& pFilter : m_aFilters)
        if (!pFilter->Accepts(sPath))
            return 0;
    return 1;
}

} // namespace QM::Projectory
