#include "Synx/Components/SynxDocument/FileBrowserHandlers.h"

#include "Interface/SyntaxParser/ILinkedStyleSheets.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/Tree.h"
#include "Win/Gui/Image.h"

#include <algorithm>

namespace QM::SyntaxParser
{

namespace
{

// The pictures of the headings (seven, red is transparent) and of the regions (twenty-three,
// white is transparent) among the parser library's numbered bitmaps.
constexpr Win::UINT kHeadingImages = 10;
constexpr Win::UINT kRegionImages = 11;
constexpr int kIncludesImage = 18;

// Adds image n of the strip to the bar; 0 when the strip or the image is missing.
int AddStripImage(IFileBrowserCtrl* pCtrl, Win::UINT nStrip, Win::COLORREF crMask, int n)
{
    Win::CImageList strip;
    if (!strip.Create(nStrip, 16, 0, crMask))
        return 0;
    Win::HICON hIcon = strip.ExtractIcon(n);
    if (!hIcon)
        return 0;
    const int nIndex = pCtrl->AddImage(hIcon);
    Win::DestroyIcon(hIcon);
    return nIndex;
}

ISynRegion* CssElementName(CDefRegions* p)
{
    return p->m_pCss->m_pSelector->m_a[2];
}
// The region the CSS semantic parser gives imported style sheets.
ISynRegion* CssImport(CDefRegions* p)
{
    return p->m_pCss->m_pBase->m_a[15];
}
// The region of attribute values that name another file (href, src).
ISynRegion* HtmlInclude(CDefRegions* p)
{
    return p->m_pXml->m_pElement->m_pAttribute->m_pLinkValue;
}

} // namespace

void CFileBrowserHandler::InitIcons(IFileBrowserCtrl* pCtrl)
{
    const SIcons icons = IconsToLoad();
    m_nRootIcon = AddStripImage(pCtrl, kHeadingImages, Win::RGB(255, 0, 0), icons.nRootImage);
    if (icons.bIncludes)
        m_nIncludesIcon = AddStripImage(pCtrl, kRegionImages, Win::RGB(255, 255, 255), kIncludesImage);
    for (const auto& [pRegion, pIconOf] : icons.aRegions)
        m_icons[pRegion] = pIconOf->GetIcon() ? pCtrl->AddImage(pIconOf->GetIcon()) : 0;
}

int CFileBrowserHandler::IconOf(const ISynRegion* pRegion) const
{
    const auto it = m_icons.find(pRegion);
    return it == m_icons.end() ? 0 : it->second;
}

TTreeItem CFileBrowserHandler::Insert(IFileBrowserCtrl* pCtrl, TTreeItem hParent, const std::wstring& sText,
                                      int nImage)
{
    STreeInsert item;
    item.hParent = hParent;
    item.sText = sText;
    item.nImage = item.nSelectedImage = nImage;
    return pCtrl->InsertItem(item);
}

void CFileBrowserHandler::Show(STreeInsert& item, const SSemanticTreeNode& node, TTreeItem hParent) const
{
    item.hParent = hParent;
    item.sText = node.m_sName;
    item.nImage = item.nSelectedImage = IconOf(node.m_pRegion);
}

void CFileBrowserHandler::ShowGroupedOrNested(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                                              TTreeItem hParent) const
{
    const auto group = m_groups.find(pNode->data.m_pRegion);
    if (!pNode->parent->parent && group != m_groups.end())
        Show(item, pNode->data, group->second);
    else if (hParent != 0 && hParent != kTreeRoot)
        Show(item, pNode->data, hParent);
}

// ---- CSS ----------------------------------------------------------------------------------

CFileBrowserHandler::SIcons CCSSFileBrowserHandler::IconsToLoad()
{
    return {5,
            true,
            {{CssElementName(m_pRegions), CssElementName(m_pRegions)},
             {CssImport(m_pRegions), CssImport(m_pRegions)}}};
}

TTreeItem CCSSFileBrowserHandler::AddHeading(IFileBrowserCtrl* pCtrl)
{
    const TTreeItem hTop = Insert(pCtrl, kTreeRoot, L"CSS", m_nRootIcon);
    const TTreeItem hSelectors = Insert(pCtrl, hTop, L"Selectors", IconOf(CssElementName(m_pRegions)));
    m_hIncludes = Insert(pCtrl, hTop, L"Includes", m_nIncludesIcon);
    m_groups.clear();
    ISynRegion** aSelector = m_pRegions->m_pCss->m_pSelector->m_a;
    // Element names, class names, element ids and at-rule names.
    for (ISynRegion* pRegion : {aSelector[2], aSelector[5], aSelector[4], aSelector[0]})
        m_groups[pRegion] = hSelectors;
    return hTop;
}

void CCSSFileBrowserHandler::FillInsertStruct(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                                              TTreeItem)
{
    if (!pNode->parent)
        return;
    SSemanticTreeNode& node = pNode->data;
    if (node.m_pRegion == CssImport(m_pRegions))
        Show(item, node, m_hIncludes);
    else if (node.m_Data == CSS_SELECTOR_DESCRIPTION)
    {
        // A selector written over several lines shows on one.
        std::replace(node.m_sName.begin(), node.m_sName.end(), L'\n', L' ');
        ISynRegion* pElement = CssElementName(m_pRegions);
        item.hParent = m_groups[pElement];
        item.sText = node.m_sName;
        item.nImage = item.nSelectedImage = IconOf(pElement);
    }
}

void CCSSFileBrowserHandler::AddLinkKinds(std::vector<ISynRegion*>& aKinds)
{
    aKinds.push_back(CssImport(m_pRegions));
}

// ---- HTML ---------------------------------------------------------------------------------

CFileBrowserHandler::SIcons CHtmlFileBrowserHandler::IconsToLoad()
{
    return {2, true, {{HtmlInclude(m_pRegions), HtmlInclude(m_pRegions)}}};
}

TTreeItem CHtmlFileBrowserHandler::AddHeading(IFileBrowserCtrl* pCtrl)
{
    const TTreeItem hTop = Insert(pCtrl, kTreeRoot, L"Html", m_nRootIcon);
    m_hIncludes = Insert(pCtrl, hTop, L"Includes", m_nIncludesIcon);
    return hTop;
}

void CHtmlFileBrowserHandler::FillInsertStruct(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                                               TTreeItem)
{
    if (!pNode->parent || pNode->data.m_pRegion != HtmlInclude(m_pRegions))
        return;
    Show(item, pNode->data, m_hIncludes);
    if (m_pStyleSheets && m_pDocument)
        m_pStyleSheets->AddLinkedStyleSheet(m_pDocument->GetFileName(), pNode->data.m_sName);
}

void CHtmlFileBrowserHandler::AddLinkKinds(std::vector<ISynRegion*>& aKinds)
{
    aKinds.push_back(HtmlInclude(m_pRegions));
}

// ---- JavaScript ---------------------------------------------------------------------------

CFileBrowserHandler::SIcons CJSFileBrowserHandler::IconsToLoad()
{
    SJsRegions* pJs = m_pRegions->m_pJs;
    return {4,
            false,
            {{pJs->m_pFunction->m_pName, pJs->m_pFunction->m_pName},
             {pJs->m_pFunction->m_pName2, pJs->m_pFunction->m_pName2},
             {pJs->m_pVar->m_pName, pJs->m_pVar->m_pName}}};
}

TTreeItem CJSFileBrowserHandler::AddHeading(IFileBrowserCtrl* pCtrl)
{
    SJsRegions* pJs = m_pRegions->m_pJs;
    const TTreeItem hTop = Insert(pCtrl, kTreeRoot, L"JavaScript", m_nRootIcon);
    m_groups.clear();
    for (auto [szGroup, pRegion] :
         {std::pair{L"Variables", pJs->m_pVar->m_pName}, std::pair{L"Functions", pJs->m_pFunction->m_pName},
          std::pair{L"Classes", pJs->m_pFunction->m_pName2}})
        m_groups[pRegion] = Insert(pCtrl, hTop, szGroup, IconOf(pRegion));
    return hTop;
}

void CJSFileBrowserHandler::FillInsertStruct(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                                             TTreeItem hParent)
{
    if (pNode->parent)
        ShowGroupedOrNested(item, pNode, hParent);
}

// ---- PHP ----------------------------------------------------------------------------------

CFileBrowserHandler::SIcons CPhpFileBrowserHandler::IconsToLoad()
{
    SPhpRegions* pPhp = m_pRegions->m_pPhp;
    SIcons icons{1, true, {}};
    for (ISynRegion* pRegion :
         {pPhp->m_pVar->m_pName, pPhp->m_pFunction->m_pName, pPhp->m_pClass->m_pName,
          pPhp->m_pInterface->m_pName, pPhp->m_pBase->m_pInclude, pPhp->m_pGlobal->m_pVarName,
          pPhp->m_pGlobal->m_pBlock, pPhp->m_pGlobal->m_pFuncName})
        icons.aRegions.emplace_back(pRegion, pRegion);
    // Constants show with the keyword's picture.
    icons.aRegions.emplace_back(pPhp->m_pBase->m_pWord, pPhp->m_pBase->m_pKeyword);
    return icons;
}

TTreeItem CPhpFileBrowserHandler::AddHeading(IFileBrowserCtrl* pCtrl)
{
    SPhpRegions* pPhp = m_pRegions->m_pPhp;
    const TTreeItem hTop = Insert(pCtrl, kTreeRoot, L"PHP", m_nRootIcon);
    m_groups.clear();
    for (auto [szGroup, pRegion] :
         {std::pair{L"Variables", pPhp->m_pVar->m_pName}, std::pair{L"Functions", pPhp->m_pFunction->m_pName},
          std::pair{L"Classes", pPhp->m_pClass->m_pName},
          std::pair{L"Interfaces", pPhp->m_pInterface->m_pName}})
        m_groups[pRegion] = Insert(pCtrl, hTop, szGroup, IconOf(pRegion));
    m_hIncludes = Insert(pCtrl, hTop, L"Includes", m_nIncludesIcon);
    m_groups[pPhp->m_pBase->m_pWord] = Insert(pCtrl, hTop, L"Constants", IconOf(pPhp->m_pBase->m_pWord));
    return hTop;
}

void CPhpFileBrowserHandler::FillInsertStruct(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                                              TTreeItem hParent)
{
    if (!pNode->parent)
        return;
    if (pNode->data.m_pRegion == m_pRegions->m_pPhp->m_pBase->m_pInclude)
        Show(item, pNode->data, m_hIncludes);
    else
        ShowGroupedOrNested(item, pNode, hParent);
}

void CPhpFileBrowserHandler::AddLinkKinds(std::vector<ISynRegion*>& aKinds)
{
    aKinds.push_back(m_pRegions->m_pPhp->m_pBase->m_pInclude);
}

bool CPhpFileBrowserHandler::GetAnyDepthKinds(std::vector<std::pair<const ISynRegion*, TTreeItem>>& aKinds)
{
    aKinds.emplace_back(m_pRegions->m_pPhp->m_pBase->m_pInclude, m_hIncludes);
    return true;
}

} // namespace QM::SyntaxParser
