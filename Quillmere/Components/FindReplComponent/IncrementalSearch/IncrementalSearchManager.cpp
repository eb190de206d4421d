#include "Quillmere/Components/FindReplComponent/IncrementalSearch/IncrementalSearchManager.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"

namespace QM::Find
{

void CIncrementalSearchManager::Init(QM::SDK::IApplication* pApplication, CFinder* pFinder)
{
    QM_CHECK_ALIVE(pApplication);
    QM_CHECK_ALIVE(pFinder);
    m_pApplication = pApplication;
    m_pFinder = pFinder;
}

void CIncrementalSearchManager::CloseActiveBar()
{
    // No view has a search bar of its own yet.
}

} // namespace QM::Find
