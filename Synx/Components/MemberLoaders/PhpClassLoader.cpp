#include "Synx/Components/MemberLoaders/PhpClassLoader.h"

#include "Lib/SynxBase/DefRegions.h"

#include <algorithm>

namespace QM::SyntaxParser
{

namespace
{

// PHP's own code for a member declared static.
constexpr int kStatic = 5;

} // namespace

CPhpClassLoader::CPhpClassLoader(CMemberTree* pTree, CDefRegions* pRegions, IACItemFactory* pFactory,
                                 TClassMembersSignal* pClassMembersListed)
    : CPhpBaseMemberLoader(pTree, pRegions, pFactory), m_pClassMembersListed(pClassMembersListed)
{
}

bool CPhpClassLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    return pRegion == m_pRegions->m_pPhp->m_pClass->m_pName;
}

std::vector<const CMemberNode*> CPhpClassLoader::FindClasses(const std::wstring& sName) const
{
    std::vector<const CMemberNode*> aClasses;
    const CMemberNode* pRoot = m_pTree->GetRoot();
    // The three special nodes are known by name alone.
    const auto IsSpecial = [](const CMemberNode* n, const wchar_t* pszName) { return n->data.m_sName == pszName; };
    // The tree's index answers the class nodes of the name in pre-order, which is the order of
    // the top level; those at the places a class is looked for are kept. An interface names a
    // type as a class does ("LoggerInterface $logger", "A&B"): its members are the type's.
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    for (const ISynRegion* pRegion : {php.m_pClass->m_pName, php.m_pInterface->m_pName})
    {
        for (const CMemberNode* n : m_pTree->FindMembers(pRegion, sName))
        {
            const CMemberNode* pParent = n->parent;
            if (!pParent)
                continue;
            if (pParent == pRoot)
            {
                if (!IsSpecial(n, L"__GLOBAL__") && !IsSpecial(n, L"__LIBRARY__") && !IsSpecial(n, L"__PREPARSED__"))
                    aClasses.push_back(n);
            }
            else if (pParent->parent == pRoot)
            {
                if (IsSpecial(pParent, L"__GLOBAL__") || IsSpecial(pParent, L"__LIBRARY__"))
                    aClasses.push_back(n);
            }
            else if (pParent->parent && pParent->parent->parent == pRoot &&
                     IsSpecial(pParent->parent, L"__PREPARSED__"))
                aClasses.push_back(n);
        }
    }
    return aClasses;
}

void CPhpClassLoader::CollectClassConstants(CACItemList& aItems, const std::wstring& sClass)
{
    // Nothing is called out of this query, so its set is its own.
    TVisited visited;
    ConstantsStep(aItems, sClass, visited);
}

void CPhpClassLoader::ConstantsStep(CACItemList& aItems, const std::wstring& sClass, TVisited& visited)
{
    const ISynRegion* pConstant = m_pRegions->m_pPhp->m_pBase->m_pWord;
    for (const CMemberNode* pClass : FindClasses(sClass))
    {
        if (!visited.insert(pClass).second)
            continue;
        for (const CMemberNode* c = pClass->first_child; c; c = c->next_sibling)
            if (c->data.m_pRegion == pConstant)
                aItems.push_back(m_pFactory->CreatePhpItem(RegionOf(c), c->data.m_sName));
        for (const std::wstring& sParent : pClass->data.m_Info.Bases())
            ConstantsStep(aItems, sParent, visited);
    }
}

void CPhpClassLoader::CollectClassMembers(CACItemList& aItems, const std::wstring& sClass, int nLevel,
                                          bool bStaticOnly)
{
    if (m_pMembersVisited)
    {
        // Asked from a subscriber while a members query runs: it goes on with that query's set.
        MembersStep(aItems, sClass, nLevel, bStaticOnly, *m_pMembersVisited);
        return;
    }
    TVisited visited;
    m_pMembersVisited = &visited;
    try
    {
        MembersStep(aItems, sClass, nLevel, bStaticOnly, visited);
    }
    catch (...)
    {
        m_pMembersVisited = nullptr;
        throw;
    }
    m_pMembersVisited = nullptr;
}

void CPhpClassLoader::MembersStep(CACItemList& aItems, const std::wstring& sClass, int nLevel, bool bStaticOnly,
                                  TVisited& visited)
{
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    for (const CMemberNode* pClass : FindClasses(sClass))
    {
        if (!visited.insert(pClass).second)
            continue;
        if (!bStaticOnly && m_pClassMembersListed)
            (*m_pClassMembersListed)(aItems, sClass);
        for (const CMemberNode* c = pClass->first_child; c; c = c->next_sibling)
        {
            const bool bStatic = c->data.m_Info.Static() == kStatic;
            if (bStaticOnly && !bStatic)
                continue;
            if (static_cast<unsigned>(c->data.m_Info.Visibility()) > static_cast<unsigned>(nLevel))
                continue;
            if (c->data.m_pRegion == php.m_pVar->m_pName)
                aItems.push_back(bStatic ? m_pFactory->CreatePhpItem(RegionOf(c), c->data.m_sName)
                                         : m_pFactory->CreatePhpPlainItem(RegionOf(c), c->data.m_sName));
            else if (c->data.m_pRegion == php.m_pFunction->m_pName)
                aItems.push_back(m_pFactory->CreatePhpItem(RegionOf(c), c->data.m_sName));
        }
        const std::vector<std::wstring> aParents = pClass->data.m_Info.Bases();
        if (aParents.empty())
            continue;
        // A parent's private members are not the subclass's; the lowered level holds for the
        // rest of this name's class nodes too.
        nLevel = std::min(nLevel, static_cast<int>(kAccessSubclass));
        for (const std::wstring& sParent : aParents)
            MembersStep(aItems, sParent, nLevel, bStaticOnly, visited);
    }
}

void CPhpClassLoader::CollectVariableMembers(CACItemList& aItems, const CScopePath& aPath,
                                             const std::wstring& sVariable)
{
    const CMemberNode* pRun = m_pTree->FindPath(aPath);
    if (!pRun)
        return;
    const CMemberNode* n = m_pTree->FindChild(pRun->parent, m_pRegions->m_pPhp->m_pVar->m_pName, sVariable);
    if (!n)
        return;
    // A union or an intersection offers the members of each class in it.
    for (const std::wstring& sClass : ClassTypesOf(n->data.m_Info.Type()))
        CollectClassMembers(aItems, sClass, kAccessOutside, false);
}

// ---- JavaScript

CJSClassMembersCollector::CJSClassMembersCollector(CMemberTree* pTree, IACItemFactory* pFactory,
                                                   CDefRegions* pRegions)
    : m_pTree(pTree), m_pFactory(pFactory), m_pRegions(pRegions)
{
}

void CJSClassMembersCollector::CollectMembers(CACItemList& aItems, const std::wstring& sName)
{
    std::map<std::wstring, int> visited;
    Step(aItems, sName, visited);
}

void CJSClassMembersCollector::Step(CACItemList& aItems, const std::wstring& sName,
                                    std::map<std::wstring, int>& visited)
{
    if (!visited.emplace(sName, 1).second)
        return;
    const SJsRegions& js = *m_pRegions->m_pJs;
    const CMemberNode* pClass = FindMemberNoCase(*m_pTree, MakeMemberProbe(sName, js.m_pFunction->m_pName2));
    if (!pClass)
        return;
    for (const CMemberNode* c = pClass->first_child; c; c = c->next_sibling)
        if (c->data.m_pRegion == js.m_pVar->m_pName || c->data.m_pRegion == js.m_pFunction->m_pName)
            aItems.push_back(m_pFactory->CreateJSItem(RegionOf(c), c->data.m_sName));
    for (const std::wstring& sParent : pClass->data.m_Info.Bases())
        Step(aItems, sParent, visited);
}

} // namespace QM::SyntaxParser
