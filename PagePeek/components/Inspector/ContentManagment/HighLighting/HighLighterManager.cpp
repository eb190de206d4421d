#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"

#include "Lib/helpers/ScopeExit.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/ContentHighLighter.h"

namespace QM::PagePeek
{

void CHighLighterManager::AddHighLighter(CContentHighLighter* pHighLighter)
{
    Check(pHighLighter != nullptr, "pContentHighLighter", 45, kSource);
    m_aHighLighters.push_back(pHighLighter);
}

void CHighLighterManager::HighLight(const std::shared_ptr<IContentNode>& pNode, IContent* pContent,
                                    const std::wstring& sReason)
{
    if (sReason != L"onmouseover" && m_fnBeforePick)
        m_fnBeforePick();
    m_nBusy = 1;
    const QM::Base::CScopeExit busy([this] { m_nBusy = 0; });
    try
    {
        const CNodeBindStorage::BindPtr pBind = m_pBindStorage->FindBind(pNode.get(), pContent);
        // Pointing at an element follows it in the panes without building its CSS anew.
        if (sReason != L"onmouseover")
            m_pBindStorage->FireSelected(pBind, sReason);
        for (CContentHighLighter* pHighLighter : m_aHighLighters)
            pHighLighter->HighLightBind(pBind, sReason);
    }
    catch (const CNoSuchNodeBindException&)
    {
    }
    catch (const CNoSuchNodeBindMapException&)
    {
    }
}

void CHighLighterManager::NotifyInspectorStarted()
{
    for (CContentHighLighter* pHighLighter : m_aHighLighters)
        pHighLighter->OnInspectorStarted();
}

void CHighLighterManager::NotifyInspectorStopped()
{
    for (CContentHighLighter* pHighLighter : m_aHighLighters)
        pHighLighter->OnInspectorStopped();
}

} // namespace QM::PagePeek
