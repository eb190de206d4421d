#pragma once
// The CSS that applies to the element selected in the inspector's page: when a bind is selected,
// the filler builds the element's section, its own rules in cascade order, then one batch per
// ancestor up to the body (each rule marked with the ancestor's tag), every rule split into its
// declarations, and adds the section to the bind. The section never enters the buffer content's
// tree, whose only node is the root the build makes.
//
// CHTMLDOMToBufferCSSDOMContentFiller takes the rules from the page's live style sheets. Each
// sheet's rules come with their selectors and style texts in one question to the page and are
// kept for the document, and the matcher reads each element's facts once per section: a
// selection asks the page a handful of times, not once per rule.

#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerImpl.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"
#include "PagePeek/components/Inspector/Utils/CSSSelectorMatcher.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

class CHtmlStyleSheetWrap;

class CHTMLDOMToBufferCSSDOMContentFiller
    : public CContentToContentBinderImpl<CHTMLDOMContentNode, CBufferCSSSectionNode>
{
public:
    // The page document's name is the reference of the rules of the page's own style blocks.
    CHTMLDOMToBufferCSSDOMContentFiller(CNodeBindStorage* pBindStorage, CHTMLDOMContent* pDomContent,
                                        CBufferCSSContent* pBufferContent, std::wstring sPageName);
    ~CHTMLDOMToBufferCSSDOMContentFiller() override;

    // The section joins the page node's bind; a page node without one records nothing.
    void AddNodeBind(const SrcNodePtr& pSource, const DestNodePtr& pDestination) override;
    DestPosition CreateDestRoot(DestPosition) override { return nullptr; }
    // The buffer content's root; the sections come with the selections.
    std::shared_ptr<IContentNode> Bind(SrcPosition srcRoot, DestPosition destRoot) override;

    // The section of the bind's page element; null when the bind holds no page node
    // (CNoSuchNodeInBindException reaches the caller). CCriticalError "pSrcHTMLDOMContentNode"
    // when its node is no page node.
    std::shared_ptr<CBufferCSSSectionNode> CreateSection(const std::shared_ptr<CNodeBind>& pBind);
    // The selection's section, added to the bind; nothing for a bind without a page node.
    void OnBindSelected(const std::shared_ptr<CNodeBind>& pBind, const std::wstring& sReason);

    const CCSSSelectorMatcher& GetMatcher() const { return m_matcher; }

private:
    struct SSheet;
    // The element's inline style, then every rule of the sheets that applies to it, from the last
    // sheet to the first; the new batch sorted (more specific first, then the later in its sheet,
    // then the later sheet).
    void AddElementRules(CBufferCSSSectionNode& section, CCSSSelectorMatcher::CElementFacts& element,
                         const std::wstring& sInheritFrom);
    // The page's sheets with their rules, read once per document.
    const std::vector<SSheet>& Sheets();

    CHTMLDOMContent* m_pDom;
    CBufferCSSContent* m_pBuffer;
    std::wstring m_sPageName;
    CCSSSelectorMatcher m_matcher;
    std::vector<SSheet> m_aSheets;
    bool m_bSheetsRead = false;
    const Web::CPageBridge* m_pSheetsBridge = nullptr;
    unsigned m_nSheetsGeneration = 0;
    boost::signals2::scoped_connection m_selected;
};

} // namespace QM::PagePeek
