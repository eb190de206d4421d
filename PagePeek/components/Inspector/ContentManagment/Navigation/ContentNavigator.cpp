#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"

#include "Lib/helpers/ScopeExit.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"

#include <boost/bind/bind.hpp>

namespace QM::PagePeek
{

void CNavigatorCollection::StartAll()
{
    for (CContentNavigator* pNavigator : m_aNavigators)
        pNavigator->Start();
}

void CNavigatorCollection::StopAll()
{
    for (CContentNavigator* pNavigator : m_aNavigators)
        pNavigator->Stop();
}

void CNavigatorCollection::ForgetAll()
{
    for (CContentNavigator* pNavigator : m_aNavigators)
        pNavigator->ForgetLastNode();
}

void CContentNavigatorDefaultHandler::Navigate(std::shared_ptr<IContentNode> pNode, std::wstring sReason)
{
    m_pNavigator->DoNavigate(std::move(pNode), sReason);
}

CContentNavigator::CContentNavigator(CNavigatorCollection* pCollection, CHighLighterManager* pHighLighters,
                                     CContentFillerManager* pManager)
    : m_pManager(pManager), m_pHighLighters(pHighLighters), m_pCollection(pCollection)
{
}

CContentNavigator::~CContentNavigator()
{
    if (m_pHandlerStorage && m_pDefaultHandler)
        m_pHandlerStorage->RemoveHandler(m_pDefaultHandler.get());
}

void CContentNavigator::CreateStorages()
{
    m_pHandlerStorage = std::make_unique<CHandlerStorage<IContentNavigatorHandler>>();
}

void CContentNavigator::Init()
{
    CreateStorages();
    sigReady();
    m_pDefaultHandler = std::make_unique<CContentNavigatorDefaultHandler>(this);
    m_pHandlerStorage->AddHandler(m_pDefaultHandler.get());
}

void CContentNavigator::DoNavigate(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason)
{
    Check(pNode != nullptr, "pContentNode", 111, kSource);
    if (sReason != L"onmouseover")
        m_nLastKey = pNode->GetBindKey();
    if (m_pHighLighters)
        m_pHighLighters->HighLight(pNode, m_pPaneContent, sReason);
}

void CContentNavigator::Navigate(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason)
{
    const ContentBindKey nKey = pNode ? pNode->GetBindKey() : 0;
    if (sReason != L"PostFill" && (m_nStopped != 0 || nKey == m_nLastKey))
        return;
    if (!m_pCollection || m_pCollection->GetInProgress() || !m_pHandlerStorage)
        return;
    // The guard is cleared whatever the delivery raises.
    CNavigatorCollection* pCollection = m_pCollection;
    const QM::Base::CScopeExit guard([pCollection] { pCollection->SetInProgress(nullptr); });
    m_pCollection->SetInProgress(this);
    try
    {
        m_pHandlerStorage->InvokeHandler(
            boost::bind(&IContentNavigatorHandler::Navigate, boost::placeholders::_1, pNode, sReason));
    }
    catch (const CMissingHandlersException&)
    {
    }
}

} // namespace QM::PagePeek
