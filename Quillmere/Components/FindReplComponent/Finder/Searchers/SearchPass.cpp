#include "Quillmere/Components/FindReplComponent/Finder/Searchers/SearchPass.h"

#include "Interface/Base/Check.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"

namespace QM::Find
{

CSearchPass::CSearchPass() : m_nValid(QM::Base::kValidAlive) {}

CSearchPass::~CSearchPass()
{
    m_nValid = QM::Base::kValidDestroyed;
}

void CSearchPass::Reset(CFindData* pRequest)
{
    QM_CHECK_ALIVE(pRequest);
    m_nFlags = pRequest->m_findOptions.m_nFlags;
    m_nScope = pRequest->m_scopeData.m_nScope;
    m_sFind = pRequest->GetFindText();
    m_sReplace = pRequest->GetReplaceText();
    m_nTotalFound = 0;
    m_nFoundInBuffer = 0;
    m_nBuffersSearched = 0;
    m_pMatcher.reset();
}

CMatcher& CSearchPass::GetMatcher()
{
    // Made anew only when the copied request differs from what was prepared (Reset drops it).
    if (!m_pMatcher || m_pMatcher->GetFlags() != m_nFlags || m_pMatcher->GetPattern() != m_sFind)
        m_pMatcher = std::make_unique<CMatcher>(m_sFind, m_nFlags);
    return *m_pMatcher;
}

} // namespace QM::Find
