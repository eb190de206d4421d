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
    {
        if (m_classes.insert(std::move(sName)).second)
            m_aClassItems.clear();
    }
    else if (member.m_pRegion == m_pRegions->m_pPhp->m_pBase->m_pWord)
    {
        if (m_constants.insert(std::move(sName)).second)
            m_aConstantItems.clear();
    }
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

void CPhpNameRegistry::AppendItems(CACItemList& aItems, const std::set<std::wstring>& names, ISynRegion* pRegion,
                                   CACItemList& aMade) const
{
    // The names change only while the table is read: the entries are made at the first list
    // after a change and handed out again until the next.
    if (aMade.size() != names.size())
    {
        aMade.clear();
        aMade.reserve(names.size());
        IACItemFactory* pFactory = m_fnFactory();
        for (const std::wstring& sName : names)
            aMade.push_back(pFactory->CreatePhpItem(pRegion, sName));
    }
    aItems.insert(aItems.end(), aMade.begin(), aMade.end());
}

void CPhpNameRegistry::AppendClassItems(CACItemList& aItems) const
{
    AppendItems(aItems, m_classes, m_pRegions->m_pPhp->m_pClass->m_pName, m_aClassItems);
}

void CPhpNameRegistry::AppendConstantItems(CACItemList& aItems) const
{
    AppendItems(aItems, m_constants, m_pRegions->m_pPhp->m_pBase->m_pKeyword, m_aConstantItems);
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
