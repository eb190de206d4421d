#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"

#include "PagePeek/components/Checks.h"

namespace QM::PagePeek
{

std::shared_ptr<IContentNode> CNodeBind::GetNode(const IContent* pContent) const
{
    auto it = m_mNodes.find(pContent);
    if (it == m_mNodes.end())
        throw CNoSuchNodeInBindException({}, __LINE__, kSource);
    return it->second;
}

void CNodeBind::SetNode(const IContent* pContent, std::shared_ptr<IContentNode> pNode)
{
    m_mNodes.erase(pContent);
    m_mNodes.emplace(pContent, std::move(pNode));
}

void CNodeBind::RemoveNode(const IContent* pContent)
{
    m_mNodes.erase(pContent);
}

CNodeBindStorage::~CNodeBindStorage()
{
    // The maps go first (with them the storage's references to the binds), then the signal.
    for (auto& [pContent, pMap] : m_mGlobalNodeBinds)
        pMap.reset();
}

CNodeBindStorage::BindPtr CNodeBindStorage::Bind(const std::shared_ptr<IContentNode>& pSource,
                                                 const IContent* pSourceContent,
                                                 const std::shared_ptr<IContentNode>& pDestination,
                                                 const IContent* pDestinationContent)
{
    Check(pDestination != nullptr, "pDestinationNode", __LINE__, kSource);
    BindPtr pBind;
    if (pSource)
    {
        try
        {
            pBind = FindBind(pSource.get(), pSourceContent);
        }
        catch (const CNoSuchNodeBindMapException&)
        {
            pBind = std::make_shared<CNodeBind>();
            GetOrCreateBindMap(pSourceContent)[pSource->GetBindKey()] = pBind;
        }
        catch (const CNoSuchNodeBindException&)
        {
            pBind = std::make_shared<CNodeBind>();
            GetBindMap(pSourceContent)[pSource->GetBindKey()] = pBind;
        }
    }
    else
        pBind = std::make_shared<CNodeBind>();
    pBind->SetNode(pDestinationContent, pDestination);
    BindMap& map = GetOrCreateBindMap(pDestinationContent);
    const ContentBindKey nKey = pDestination->GetBindKey();
    map.erase(nKey);
    map.emplace(nKey, pBind);
    return pBind;
}

void CNodeBindStorage::Unbind(IContentNode* pNode, const IContent* pContent)
{
    BindPtr pNodeBind = FindBind(pNode, pContent);
    pNodeBind->RemoveNode(pContent);
    if (!pNodeBind->IsEmpty())
        return;
    BindMap& map = GetBindMap(pContent);
    auto itNodeBind = map.find(pNode->GetBindKey());
    Check(itNodeBind != map.end() && itNodeBind->second == pNodeBind, "itNodeBind->second == pNodeBind", __LINE__,
          kSource);
    map.erase(itNodeBind);
    if (!map.empty())
        return;
    auto itGMap = m_mGlobalNodeBinds.find(pContent);
    Check(itGMap != m_mGlobalNodeBinds.end(), "itGMap != m_mGlobalNodeBinds.end()", __LINE__, kSource);
    m_mGlobalNodeBinds.erase(itGMap);
}

CNodeBindStorage::BindPtr CNodeBindStorage::FindBind(IContentNode* pNode, const IContent* pContent)
{
    BindMap& map = GetBindMap(pContent);
    auto it = pNode ? map.find(pNode->GetBindKey()) : map.end();
    if (it == map.end())
        throw CNoSuchNodeBindException({}, __LINE__, kSource);
    return it->second;
}

CNodeBindStorage::BindMap& CNodeBindStorage::GetBindMap(const IContent* pContent)
{
    auto it = m_mGlobalNodeBinds.find(pContent);
    if (it == m_mGlobalNodeBinds.end())
        throw CNoSuchNodeBindMapException({}, __LINE__, kSource);
    return *it->second;
}

CNodeBindStorage::BindMap& CNodeBindStorage::GetOrCreateBindMap(const IContent* pContent)
{
    std::unique_ptr<BindMap>& pMap = m_mGlobalNodeBinds[pContent];
    if (!pMap)
        pMap = std::make_unique<BindMap>();
    return *pMap;
}

boost::signals2::connection CNodeBindStorage::ConnectSelected(const SelectedSignal::slot_type& slot)
{
    return m_sigSelected.connect(slot);
}

void CNodeBindStorage::FireSelected(BindPtr pBind, std::wstring sReason)
{
    m_sigSelected(pBind, sReason);
}

} // namespace QM::PagePeek
