#include "Synx/Components/DefTables/StyleSheetACLoaders.h"

#include "Lib/SynxBase/DefRegions.h"

namespace QM::SyntaxParser
{

CStyleSheetACBundle::CStyleSheetACBundle(CCodeStructureTree<CPhpMember>* pTree, CDefRegions* pRegions,
                                         IACItemFactory* pFactory, QM::SDK::IApplication* pApplication,
                                         const std::wstring& sTable)
    : m_pTree(pTree), m_pRegions(pRegions), m_pFactory(pFactory)
{
    ReadNodeLists(TablePath(pApplication, sTable),
                  {{L"/root/function/@name", &m_aFunctions}, {L"/root/atrule/@name", &m_aAtRules}});
}

void CStyleSheetACBundle::AppendAtRules(CACItemList& aItems, ISynRegion* pRegion) const
{
    for (const std::wstring& sName : m_aAtRules)
        aItems.push_back(m_pFactory->CreateSCSSItem(pRegion, sName));
}

void CStyleSheetACBundle::AppendFunctions(CACItemList& aItems) const
{
    for (const std::wstring& sName : m_aFunctions)
        aItems.push_back(m_pFactory->CreateSCSSItem(m_pRegions->m_pCss->m_pScss->m_pFunction, sName));
}

CSCSSACLoaders::CSCSSACLoaders(CCodeStructureTree<CPhpMember>* pTree, CDefRegions* pRegions,
                               IACItemFactory* pFactory, QM::SDK::IApplication* pApplication)
    : CStyleSheetACBundle(pTree, pRegions, pFactory, pApplication, L"scssac.xml"),
      m_functions(pTree, pRegions, pFactory),
      m_mixins(pTree, pRegions, pFactory),
      m_variables(pTree, pRegions, pFactory),
      m_classes(pTree, pRegions, pFactory)
{
}

void CSCSSACLoaders::GetAtRules(CACItemList& aItems) const
{
    // Position 1 of the selector group: "CSS:CSS AtRule Name".
    AppendAtRules(aItems, m_pRegions->m_pCss->m_pSelector->m_a[0]);
}

void CSCSSACLoaders::GetFunctions(CACItemList& aItems)
{
    m_functions.CollectScope(aItems, {});
    AppendFunctions(aItems);
}

void CSCSSACLoaders::GetMixins(CACItemList& aItems)
{
    m_mixins.CollectScope(aItems, {});
}

void CSCSSACLoaders::GetClasses(CACItemList& aItems, const CScopePath& aPath)
{
    m_classes.CollectScope(aItems, aPath);
}

void CSCSSACLoaders::GetVariables(CACItemList& aItems, const CScopePath& aPath)
{
    m_variables.CollectScope(aItems, aPath);
}

CLESSACLoaders::CLESSACLoaders(CCodeStructureTree<CPhpMember>* pTree, CDefRegions* pRegions,
                               IACItemFactory* pFactory, QM::SDK::IApplication* pApplication)
    : CStyleSheetACBundle(pTree, pRegions, pFactory, pApplication, L"lessac.xml"),
      m_variables(pTree, pRegions, pFactory),
      m_mixins(pTree, pRegions, pFactory)
{
}

void CLESSACLoaders::GetAtRules(CACItemList& aItems) const
{
    // Position 6 of the selector group: "CSS:CSS Class Name".
    AppendAtRules(aItems, m_pRegions->m_pCss->m_pSelector->m_a[5]);
}

void CLESSACLoaders::GetFunctions(CACItemList& aItems) const
{
    AppendFunctions(aItems);
}

void CLESSACLoaders::GetMixins(CACItemList& aItems, const CScopePath& aPath, const std::vector<std::wstring>& aNames)
{
    m_mixins.CollectMixinsByPath(aItems, aPath, aNames);
}

void CLESSACLoaders::GetVariables(CACItemList& aItems, const CScopePath& aPath)
{
    m_variables.CollectScope(aItems, aPath);
}

} // namespace QM::SyntaxParser
