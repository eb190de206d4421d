#include "Synx/Components/MembersGetter/PhpMembersGetter.h"

#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/DefTables/CSSDefTables.h"
#include "Synx/Components/DefTables/JSDefTables.h"
#include "Synx/Components/DefTables/PhpDefTables.h"
#include "Synx/Components/DefTables/PhpNameRegistry.h"
#include "Synx/Components/DefTables/StyleSheetACLoaders.h"
#include "Synx/Components/MemberLoaders/MemberLoaders.h"
#include "Synx/Components/MemberLoaders/PhpClassLoader.h"

namespace QM::SyntaxParser
{

// The loaders, in the order they are built: the code-model loaders each over its tree, then the
// readers of the definition tables.
struct CPhpMembersGetter::SLoaders
{
    SLoaders(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions,
             ICodeStructure* pModel, TClassMembersSignal* pClassMembersListed)
        : classes(pModel->GetPhpTree(), pRegions, pFactory, pClassMembersListed),
          interfaces(pModel->GetPhpTree(), pRegions, pFactory),
          functions(pModel->GetPhpTree(), pRegions, pFactory),
          variables(pModel->GetPhpTree(), pRegions, pFactory),
          constants(pModel->GetPhpTree(), pRegions, pFactory),
          phpKeywords(pApplication, pFactory, pRegions),
          docCommands(pApplication, pFactory, pRegions),
          jsItems(pModel->GetJsTree(), pRegions, pFactory),
          jsObjects(pApplication, pFactory, pRegions),
          jsTypes(pApplication, pFactory, pRegions),
          jsClassMembers(pModel->GetJsTree(), pFactory, pRegions),
          jsKeywords(pApplication, pFactory, pRegions),
          jsGlobals(pApplication, pFactory, pRegions),
          cssAttributes(pApplication, pFactory, pRegions),
          scss(pModel->GetScssTree(), pRegions, pFactory, pApplication),
          less(pModel->GetLessTree(), pRegions, pFactory, pApplication)
    {
    }

    CPhpClassLoader classes;
    CPhpInterfaceLoader interfaces;
    CPhpFunctionLoader functions;
    CPhpVariablesLoader variables;
    CPhpConstantsLoader constants;
    CPhpKeywordsLoader phpKeywords;
    CPhpDocCommandsLoader docCommands;
    CJSItemsLoader jsItems;
    CJSObjectsLoader jsObjects;
    CJSDefTypesLoader jsTypes;
    CJSClassMembersCollector jsClassMembers;
    CJSKeywordsLoader jsKeywords;
    CJSGlobalsLoader jsGlobals;
    CCSSAttributesLoader cssAttributes;
    CSCSSACLoaders scss;
    CLESSACLoaders less;
};

CPhpMembersGetter::CPhpMembersGetter(IParserComponent* pComponent, const SSemanticTreeNode& globalProbe,
                                     ICodeStructure* pCodeStructure)
    : m_pComponent(pComponent), m_pCodeStructure(pCodeStructure), m_globalProbe(globalProbe),
      m_pNameRegistry(std::make_unique<CPhpNameRegistry>(pComponent)),
      m_pDefines(std::make_unique<CPhpDefinesKeeper>(pComponent))
{
}

CPhpMembersGetter::~CPhpMembersGetter()
{
    m_pLoaders.reset();
    m_nValid = 100;
}

void CPhpMembersGetter::LoadTables(QM::SDK::IApplication* pApplication)
{
    if (m_pLoaders)
        return;
    m_pLoaders = std::make_unique<SLoaders>(pApplication, m_pComponent->GetACItemFactory(),
                                            m_pComponent->GetDefRegions(), m_pCodeStructure, &sigClassMembersListed);
}

void CPhpMembersGetter::BuildGlobalCaches()
{
    if (m_bGlobalCachesBuilt || !m_pLoaders)
        return;
    m_bGlobalCachesBuilt = true;
    const CScopePath aGlobal{m_globalProbe};
    // The functions' run as the functions loader's scope query walks it, each entry kept under
    // its name's initial too.
    CPhpFunctionLoader& functions = m_pLoaders->functions;
    for (const CMemberNode* n = functions.GetTree()->FindPath(aGlobal); n; n = n->next_sibling)
    {
        if (!functions.AcceptsRegion(n->data.m_pRegion))
            continue;
        m_aGlobalFunctions.push_back(functions.MakeItem(n));
        if (!n->data.m_sName.empty())
            m_globalFunctionsByInitial[n->data.m_sName.front()].push_back(m_aGlobalFunctions.back());
    }
    m_pLoaders->variables.CollectScope(m_aGlobalVariables, aGlobal);
}

CCSSAttributesLoader* CPhpMembersGetter::GetCSSAttributesLoader() const
{
    return m_pLoaders ? &m_pLoaders->cssAttributes : nullptr;
}

// --- PHP ---

void CPhpMembersGetter::CollectClasses(CACItemList& aItems, const CScopePath& aPath)
{
    if (m_pLoaders)
        m_pLoaders->classes.CollectScope(aItems, aPath);
    m_pNameRegistry->AppendClassItems(aItems);
}

void CPhpMembersGetter::CollectInterfaces(CACItemList& aItems, const CScopePath& aPath)
{
    if (m_pLoaders)
        m_pLoaders->interfaces.CollectScope(aItems, aPath);
}

void CPhpMembersGetter::CollectFunctions(CACItemList& aItems, const CScopePath& aPath)
{
    if (m_pLoaders)
        m_pLoaders->functions.CollectScope(aItems, aPath);
}

void CPhpMembersGetter::CollectVariables(CACItemList& aItems, const CScopePath& aPath)
{
    if (m_pLoaders)
        m_pLoaders->variables.CollectScope(aItems, aPath);
}

void CPhpMembersGetter::CollectKeywords(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->phpKeywords.GetKeywords(aItems);
}

void CPhpMembersGetter::CollectDocCommands(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->docCommands.GetCommands(aItems);
}

void CPhpMembersGetter::CollectGlobalFunctions(CACItemList& aItems)
{
    aItems.insert(aItems.end(), m_aGlobalFunctions.begin(), m_aGlobalFunctions.end());
}

void CPhpMembersGetter::CollectGlobalVariables(CACItemList& aItems)
{
    aItems.insert(aItems.end(), m_aGlobalVariables.begin(), m_aGlobalVariables.end());
}

void CPhpMembersGetter::CollectConstants(CACItemList& aItems)
{
    m_pNameRegistry->AppendConstantItems(aItems);
    if (m_pLoaders)
        m_pLoaders->constants.CollectScope(aItems, {});
}

void CPhpMembersGetter::CollectTableArrayKeys(CACItemList& aItems, const std::wstring& sName)
{
    m_pNameRegistry->AppendArrayKeyItems(aItems, sName);
}

void CPhpMembersGetter::CollectClassMembers(CACItemList& aItems, const std::wstring& sClass, int nLevel,
                                            bool bStaticOnly)
{
    if (m_pLoaders)
        m_pLoaders->classes.CollectClassMembers(aItems, sClass, nLevel, bStaticOnly);
}

void CPhpMembersGetter::CollectClassConstants(CACItemList& aItems, const std::wstring& sClass)
{
    if (m_pLoaders)
        m_pLoaders->classes.CollectClassConstants(aItems, sClass);
}

void CPhpMembersGetter::CollectVariableMembers(CACItemList& aItems, const CScopePath& aPath,
                                               const std::wstring& sVariable)
{
    if (m_pLoaders)
        m_pLoaders->classes.CollectVariableMembers(aItems, aPath, sVariable);
}

void CPhpMembersGetter::CollectFunctionsByInitial(CACItemList& aItems, const CScopePath& aPath, wchar_t chInitial)
{
    if (m_pLoaders)
        m_pLoaders->functions.CollectScopeByInitial(aItems, aPath, chInitial);
}

void CPhpMembersGetter::CollectDefines(CACItemList& aItems)
{
    std::vector<std::wstring> aNames;
    m_pDefines->GetDefines(aNames);
    if (aNames.empty())
        return;
    IACItemFactory* pFactory = m_pComponent->GetACItemFactory();
    ISynRegion* pKeyword = m_pComponent->GetDefRegions()->m_pPhp->m_pBase->m_pKeyword;
    for (const std::wstring& sName : aNames)
        aItems.push_back(pFactory->CreatePhpItem(pKeyword, sName));
}

void CPhpMembersGetter::CollectGlobalFunctionsByInitial(CACItemList& aItems, wchar_t chInitial)
{
    if (m_bGlobalCachesBuilt)
    {
        const auto it = m_globalFunctionsByInitial.find(chInitial);
        if (it != m_globalFunctionsByInitial.end())
            aItems.insert(aItems.end(), it->second.begin(), it->second.end());
    }
    else if (m_pLoaders)
        m_pLoaders->functions.CollectScopeByInitial(aItems, {m_globalProbe}, chInitial);
}

// --- JavaScript ---

void CPhpMembersGetter::CollectJSItems(CACItemList& aItems, const CScopePath& aPath)
{
    if (m_pLoaders)
        m_pLoaders->jsItems.CollectScope(aItems, aPath);
}

void CPhpMembersGetter::CollectJSObjectMembers(CACItemList& aItems, const std::wstring& sObject, bool bStyle)
{
    if (m_pLoaders)
        m_pLoaders->jsObjects.GetObjectMembers(aItems, sObject, bStyle);
}

void CPhpMembersGetter::CollectJSReturnedObjectMembers(CACItemList& aItems, const std::wstring& sFunction,
                                                       bool bStyle)
{
    if (m_pLoaders)
        m_pLoaders->jsObjects.GetReturnedObjectMembers(aItems, sFunction, bStyle);
}

void CPhpMembersGetter::CollectJSTypeMembers(CACItemList& aItems, const std::wstring& sType)
{
    if (!m_pLoaders)
        return;
    m_pLoaders->jsTypes.GetTypeMembers(aItems, sType);
    m_pLoaders->jsClassMembers.CollectMembers(aItems, sType);
}

void CPhpMembersGetter::CollectJSObjects(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->jsObjects.GetObjects(aItems);
}

void CPhpMembersGetter::CollectJSGlobals(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->jsGlobals.GetGlobals(aItems);
}

void CPhpMembersGetter::CollectJSKeywords(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->jsKeywords.GetKeywords(aItems);
}

// --- style sheets ---

void CPhpMembersGetter::CollectCSSAttributes(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->cssAttributes.GetAttributes(aItems);
}

void CPhpMembersGetter::CollectCSSValues(CACItemList& aItems, const std::wstring& sProperty)
{
    if (m_pLoaders)
        m_pLoaders->cssAttributes.GetValues(aItems, sProperty);
}

void CPhpMembersGetter::CollectCSSTags(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->cssAttributes.GetTags(aItems);
}

void CPhpMembersGetter::CollectCSSPseudoClasses(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->cssAttributes.GetPseudoClasses(aItems);
}

void CPhpMembersGetter::CollectLESSAtRules(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->less.GetAtRules(aItems);
}

void CPhpMembersGetter::CollectLESSFunctions(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->less.GetFunctions(aItems);
}

void CPhpMembersGetter::CollectLESSMixins(CACItemList& aItems, const CScopePath& aPath,
                                          const std::vector<std::wstring>& aNames)
{
    if (m_pLoaders)
        m_pLoaders->less.GetMixins(aItems, aPath, aNames);
}

void CPhpMembersGetter::CollectLESSVariables(CACItemList& aItems, const CScopePath& aPath)
{
    if (m_pLoaders)
        m_pLoaders->less.GetVariables(aItems, aPath);
}

void CPhpMembersGetter::CollectSCSSAtRules(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->scss.GetAtRules(aItems);
}

void CPhpMembersGetter::CollectSCSSClasses(CACItemList& aItems, const CScopePath& aPath)
{
    if (m_pLoaders)
        m_pLoaders->scss.GetClasses(aItems, aPath);
}

void CPhpMembersGetter::CollectSCSSFunctions(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->scss.GetFunctions(aItems);
}

void CPhpMembersGetter::CollectSCSSMixins(CACItemList& aItems)
{
    if (m_pLoaders)
        m_pLoaders->scss.GetMixins(aItems);
}

void CPhpMembersGetter::CollectSCSSVariables(CACItemList& aItems, const CScopePath& aPath)
{
    if (m_pLoaders)
        m_pLoaders->scss.GetVariables(aItems, aPath);
}

} // namespace QM::SyntaxParser
