#include "Synx/Components/MemberLoaders/MemberLoaders.h"

#include "Interface/Base/Check.h"
#include "Lib/SynxBase/DefRegions.h"

#include <wchar.h>

namespace QM::SyntaxParser
{

namespace
{

constexpr const char* kSource = "Components/ParserComponent/PhpClassLoader";

} // namespace

// ---- base

CPhpBaseMemberLoader::CPhpBaseMemberLoader(CMemberTree* pTree, CDefRegions* pRegions, IACItemFactory* pFactory)
    : m_pTree(pTree), m_pRegions(pRegions), m_pFactory(pFactory)
{
    QM::Base::CheckAlive(pFactory != nullptr, 18, kSource);
}

void CPhpBaseMemberLoader::CollectSiblings(CACItemList& aItems, const CMemberNode* pFirst)
{
    for (const CMemberNode* n = pFirst; n; n = n->next_sibling)
        if (AcceptsRegion(n->data.m_pRegion))
            aItems.push_back(MakeItem(n));
}

void CPhpBaseMemberLoader::CollectSiblingsByInitial(CACItemList& aItems, const CMemberNode* pFirst,
                                                    wchar_t chInitial)
{
    for (const CMemberNode* n = pFirst; n; n = n->next_sibling)
        if (!n->data.m_sName.empty() && n->data.m_sName.front() == chInitial && AcceptsRegion(n->data.m_pRegion))
            aItems.push_back(MakeItem(n));
}

IACItemFactory::TItem CPhpBaseMemberLoader::MakeItem(const CMemberNode* pNode)
{
    ISynRegion* pRegion = RegionOf(pNode);
    return CachedItem(pRegion, pNode->data.m_sName,
                      [&] { return m_pFactory->CreatePhpItem(pRegion, pNode->data.m_sName); });
}

std::size_t CPhpBaseMemberLoader::SItemKeyHash::operator()(const SItemKeyView& key) const noexcept
{
    return std::hash<std::wstring_view>()(key.sName) ^ (std::hash<const void*>()(key.pRegion) << 1);
}

const CMemberNode* CPhpBaseMemberLoader::FindSpecial(const wchar_t* pszName) const
{
    const ISynRegion* pBlock = m_pRegions->m_pPhp->m_pGlobal->m_pBlock;
    // The code structure keeps its containers among the top level's members: looked for there
    // first, a query does not walk a whole table of built-ins or a library on its way to the
    // container after it. A tree that holds them elsewhere is searched in pre-order.
    for (const CMemberNode* c = m_pTree->GetRoot()->first_child; c; c = c->next_sibling)
        if (c->data.m_pRegion == pBlock && c->data.m_sName == pszName)
            return c;
    return m_pTree->FindMember(MakeMemberProbe(pszName, pBlock));
}

std::vector<const CMemberNode*> CPhpBaseMemberLoader::ScopeRuns(const CScopePath& aPath) const
{
    std::vector<const CMemberNode*> aRuns;
    if (const CMemberNode* pRun = m_pTree->FindPath(aPath))
        aRuns.push_back(pRun);
    if (!aPath.empty())
        return aRuns;
    if (const CMemberNode* pLibrary = FindSpecial(L"__LIBRARY__"))
        aRuns.push_back(pLibrary->first_child);
    if (const CMemberNode* pPreparsed = FindSpecial(L"__PREPARSED__"))
        for (const CMemberNode* pLibrary = pPreparsed->first_child; pLibrary; pLibrary = pLibrary->next_sibling)
            aRuns.push_back(pLibrary->first_child);
    return aRuns;
}

void CPhpBaseMemberLoader::CollectScope(CACItemList& aItems, const CScopePath& aPath)
{
    for (const CMemberNode* pRun : ScopeRuns(aPath))
        CollectSiblings(aItems, pRun);
}

void CPhpBaseMemberLoader::CollectScopeByInitial(CACItemList& aItems, const CScopePath& aPath, wchar_t chInitial)
{
    for (const CMemberNode* pRun : ScopeRuns(aPath))
        CollectSiblingsByInitial(aItems, pRun, chInitial);
}

// ---- PHP

bool CPhpInterfaceLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    return pRegion == m_pRegions->m_pPhp->m_pInterface->m_pName;
}

bool CPhpFunctionLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    return pRegion == php.m_pFunction->m_pName || pRegion == php.m_pGlobal->m_pFuncName;
}

bool CPhpVariablesLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    return pRegion == php.m_pVar->m_pName || pRegion == php.m_pGlobal->m_pVarName;
}

bool CPhpConstantsLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    return pRegion == m_pRegions->m_pPhp->m_pBase->m_pWord;
}

// ---- JavaScript

bool CJSItemsLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    const SJsRegions& js = *m_pRegions->m_pJs;
    return pRegion == js.m_pVar->m_pName || pRegion == js.m_pFunction->m_pName || pRegion == js.m_pFunction->m_pName2;
}

IACItemFactory::TItem CJSItemsLoader::MakeItem(const CMemberNode* pNode)
{
    ISynRegion* pRegion = RegionOf(pNode);
    return CachedItem(pRegion, pNode->data.m_sName,
                      [&] { return m_pFactory->CreateJSItem(pRegion, pNode->data.m_sName); });
}

void CJSItemsLoader::CollectScope(CACItemList& aItems, const CScopePath& aPath)
{
    CPhpBaseMemberLoader::CollectScope(aItems, aPath);
    // Script globals are visible everywhere a script's top level is.
    if (aPath.empty())
        if (const CMemberNode* pGlobal = FindSpecial(L"__GLOBAL__"))
            CollectSiblings(aItems, pGlobal->first_child);
}

void CJSItemsLoader::CollectScopeByInitial(CACItemList& aItems, const CScopePath& aPath, wchar_t chInitial)
{
    CPhpBaseMemberLoader::CollectScopeByInitial(aItems, aPath, chInitial);
    if (aPath.empty())
        if (const CMemberNode* pGlobal = FindSpecial(L"__GLOBAL__"))
            CollectSiblingsByInitial(aItems, pGlobal->first_child, chInitial);
}

// ---- SCSS and LESS

IACItemFactory::TItem CSCSSBaseACLoader::MakeItem(const CMemberNode* pNode)
{
    return m_pFactory->CreateSCSSItem(RegionOf(pNode), pNode->data.m_sName);
}

bool CSCSSUserFunctionLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    return pRegion == m_pRegions->m_pCss->m_pScss->m_pFunction;
}

bool CSCSSMixinLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    return pRegion == m_pRegions->m_pCss->m_pScss->m_pMixin;
}

bool CSCSSVariablesLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    return pRegion == m_pRegions->m_pCss->m_pScss->m_pVariable;
}

void CSCSSVariablesLoader::CollectScope(CACItemList& aItems, const CScopePath& aPath)
{
    CScopePath aScope = aPath;
    while (!aScope.empty())
    {
        CPhpBaseMemberLoader::CollectScope(aItems, aScope);
        aScope.pop_back();
    }
    CPhpBaseMemberLoader::CollectScope(aItems, aScope);
}

bool CSCSSClassLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    return pRegion == m_pRegions->m_pCss->m_pSelector->m_a[5];
}

bool CLESSVariablesLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    return pRegion == m_pRegions->m_pCss->m_pLess->m_pVariable;
}

IACItemFactory::TItem CLESSVariablesLoader::MakeItem(const CMemberNode* pNode)
{
    return m_pFactory->CreateLESSItem(RegionOf(pNode), pNode->data.m_sName);
}

bool CLESSMixinLoader::AcceptsRegion(const ISynRegion* pRegion) const
{
    const SCssSelectorSet& selector = *m_pRegions->m_pCss->m_pSelector;
    return pRegion == selector.m_a[5] || pRegion == selector.m_a[4];
}

IACItemFactory::TItem CLESSMixinLoader::MakeItem(const CMemberNode* pNode)
{
    return m_pFactory->CreateLESSItem(RegionOf(pNode), pNode->data.m_sName);
}

void CLESSMixinLoader::CollectMixinsByPath(CACItemList& aItems, const CScopePath& aPath,
                                           const std::vector<std::wstring>& aNames)
{
    if (aNames.empty())
    {
        CollectScope(aItems, aPath);
        return;
    }
    const ISynRegion* pBlock = m_pRegions->m_pCss->m_pBody->m_pBase;
    const CMemberNode* pRoot = m_pTree->GetRoot();
    const CMemberNode* pLevel = pRoot;
    for (const std::wstring& sName : aNames)
        for (const CMemberNode* c = pLevel->first_child; c; c = c->next_sibling)
            if (c->data.m_sName == sName && c->data.m_pRegion == pBlock)
            {
                pLevel = c;
                break;
            }
    if (pLevel == pRoot || pLevel->data.m_sName != aNames.back())
        return;
    CollectSiblings(aItems, pLevel->first_child);
}

// ---- search

const CMemberNode* FindMemberNoCase(const CMemberTree& tree, const SSemanticTreeNode& probe)
{
    for (const CMemberNode* n = tree.begin(); n; n = CMemberTree::next(const_cast<CMemberNode*>(n)))
    {
        if (n->data.m_pRegion != probe.m_pRegion || n->data.m_sName.size() != probe.m_sName.size())
            continue;
        if (::wcscasecmp(n->data.m_sName.c_str(), probe.m_sName.c_str()) == 0)
            return n;
    }
    return nullptr;
}

} // namespace QM::SyntaxParser
