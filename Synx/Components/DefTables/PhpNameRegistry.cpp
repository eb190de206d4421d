#include "Synx/Components/DefTables/PhpNameRegistry.h"

#include "Lib/PhpMember/PhpMember.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/SynxBase/DefRegions.h"

namespace QM::SyntaxParser
{

CPhpNameRegistry::CPhpNameRegistry(IACItemFactory* pFactory, CDefRegions* pRegions)
    : m_fnFactory([pFactory] { return pFactory; }), m_pRegions(pRegions)
{
}

CPhpNameRegistry::CPhpNameRegistry(IParserComponent* pComponent)
    : m_fnFactory([pComponent] { return pComponent->GetACItemFactory(); }), m_pRegions(pComponent->GetDefRegions())
{
}

void CPhpNameRegistry::AddTableName(const CPhpMember& member)
{
    std::wstring sName = member.m_sName;
    if (!sName.empty() && sName.front() == L'$')
        sName.erase(0, 1);
    if (member.m_pRegion == m_pRegions->m_pPhp->m_pClass->m_pName)
        m_classes.insert(std::move(sName));
    else if (member.m_pRegion == m_pRegions->m_pPhp->m_pBase->m_pWord)
        m_constants.insert(std::move(sName));
}

void CPhpNameRegistry::AddArrayKeys(const std::wstring& sName, const std::vector<std::wstring>& aKeys)
{
    m_arrayKeys.emplace(sName, aKeys);
}

const std::vector<std::wstring>* CPhpNameRegistry::FindArrayKeys(const std::wstring& sName) const
{
    const auto it = m_arrayKeys.find(sName);
    return it == m_arrayKeys.end() ? nullptr : &it->second;
}

void CPhpNameRegistry::AppendClassItems(CACItemList& aItems) const
{
    IACItemFactory* pFactory = m_fnFactory();
    for (const std::wstring& sName : m_classes)
        aItems.push_back(pFactory->CreatePhpItem(m_pRegions->m_pPhp->m_pClass->m_pName, sName));
}

void CPhpNameRegistry::AppendConstantItems(CACItemList& aItems) const
{
    IACItemFactory* pFactory = m_fnFactory();
    for (const std::wstring& sName : m_constants)
        aItems.push_back(pFactory->CreatePhpItem(m_pRegions->m_pPhp->m_pBase->m_pKeyword, sName));
}

void CPhpNameRegistry::AppendArrayKeyItems(CACItemList& aItems, const std::wstring& sName) const
{
    const std::vector<std::wstring>* pKeys = FindArrayKeys(sName);
    if (!pKeys)
        return;
    IACItemFactory* pFactory = m_fnFactory();
    for (const std::wstring& sKey : *pKeys)
        aItems.push_back(pFactory->CreatePhpArrayItem(nullptr, sKey));
}

} // namespace QM::SyntaxParser
