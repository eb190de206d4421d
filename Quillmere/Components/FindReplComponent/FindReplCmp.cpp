#include "Quillmere/Components/FindReplComponent/FindReplCmp.h"

#include "Interface/Base/Check.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplUIImpl.h"

namespace QM::Find
{

namespace
{

const char* const kCmpSource = "Components\\FindReplComponent\\FindReplCmp";

} // namespace

void CFinderController::CloseDialog()
{
    if (QM::Base::IsAlive(m_pFindUI))
        m_pFindUI->CloseDialog();
}

void CFinderController::EnableFindAll(bool bEnable)
{
    if (QM::Base::IsAlive(m_pFindUI))
        m_pFindUI->EnableFindAll(bEnable);
}

CFindReplCmp::CFindReplCmp() = default;

CFindReplCmp::~CFindReplCmp()
{
    if (QM::Base::IsAlive(m_pFindUI))
        m_pFindUI->Release();
    m_pFindUI = nullptr;
    m_pController.reset();
}

void CFindReplCmp::InitComponent(QM::SDK::IApplication* pApplication)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), __LINE__, kCmpSource);
    m_pApplication = pApplication;
    m_pFindUI = new CFindReplUIImpl();
    m_pController = std::make_unique<CFinderController>(m_pFindUI);
    m_finder.Init(pApplication);
    m_pFindUI->Init(pApplication, &m_finder);
    m_incrementalSearch.Init(pApplication, &m_finder);
}

} // namespace QM::Find
