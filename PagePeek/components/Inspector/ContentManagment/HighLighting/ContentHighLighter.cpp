#include "PagePeek/components/Inspector/ContentManagment/HighLighting/ContentHighLighter.h"

#include "Lib/helpers/ScopeExit.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/ContentNode.h"

#include <boost/bind/bind.hpp>

namespace QM::PagePeek
{

bool CContentHighLighterDefaultHandler::OnHighLight(std::shared_ptr<IContentNode> pNode, std::wstring sReason)
{
    Check(dynamic_cast<CContentNodeImpl*>(pNode.get()) != nullptr, "pCNodeImpl", 28, kSource);
    m_pHighLighter->HighLight(std::move(pNode), sReason);
    return true;
}

CContentHighLighter::~CContentHighLighter()
{
    if (m_pHandlerStorage && m_pDefaultHandler)
        m_pHandlerStorage->RemoveHandlerFrom(m_pDefaultHandler.get(),
                                             m_pHandlerStorage->GetSecondaryHandlers());
    m_pDefaultHandler.reset();
    m_pHandlerStorage.reset();
}

void CContentHighLighter::CreateHandlerStorage()
{
    m_pHandlerStorage = std::make_unique<CHandlerStorage<IContentHighLighterHandler>>();
}

void CContentHighLighter::Init()
{
    CreateHandlerStorage();
    sigInit();
    m_pDefaultHandler = std::make_unique<CContentHighLighterDefaultHandler>(this);
    m_pHandlerStorage->AddHandlerTo(m_pDefaultHandler.get(), m_pHandlerStorage->GetSecondaryHandlers());
}

void CContentHighLighter::SetContent(IContent* pContent)
{
    Check(pContent != nullptr, "pContent", 61, kSource);
    m_pContent = pContent;
}

void CContentHighLighter::HighLightBind(const std::shared_ptr<CNodeBind>& pBind, const std::wstring& sReason)
{
    auto* pState = dynamic_cast<CContentBase*>(m_pContent);
    const int nState = pState ? pState->GetState() : 0;
    if (m_pContent)
        m_pContent->SetState(3);
    // The state comes back whatever the handlers raise: the refresh machine reads it next.
    IContent* pContent = m_pContent;
    const QM::Base::CScopeExit restore(
        [pContent, nState]
        {
            if (pContent)
                pContent->SetState(nState);
        });

    std::shared_ptr<IContentNode> pNode;
    try
    {
        pNode = pBind ? pBind->GetNode(m_pContent) : nullptr;
    }
    catch (const CNoSuchNodeInBindException&)
    {
        return;
    }
    if (!pNode || !m_pHandlerStorage)
        return;
    try
    {
        m_pHandlerStorage->InvokeHandler(
            boost::bind(&IContentHighLighterHandler::OnHighLight, boost::placeholders::_1, pNode, sReason));
    }
    catch (const CMissingHandlersException&)
    {
    }
}

CHighLightedNodeObserver::CHighLightedNodeObserver(CContentHighLighter* pHighLighter,
                                                   CBufferCSSContent* pBufferContent)
    : m_pHighLighter(pHighLighter), m_pBufferContent(pBufferContent)
{
    if (CHandlerStorage<IContentHighLighterHandler>* pStorage = m_pHighLighter->GetHandlerStorage())
        pStorage->AddHandlerTo(this, pStorage->GetBroadcastHandlers());
    if (m_pBufferContent)
        m_pBufferContent->Init();
}

CHighLightedNodeObserver::~CHighLightedNodeObserver()
{
    if (CHandlerStorage<IContentHighLighterHandler>* pStorage = m_pHighLighter->GetHandlerStorage())
        pStorage->RemoveHandlerFrom(this, pStorage->GetBroadcastHandlers());
}

bool CHighLightedNodeObserver::OnHighLight(std::shared_ptr<IContentNode> pNode, std::wstring)
{
    m_pNode = std::move(pNode);
    return true;
}

} // namespace QM::PagePeek
