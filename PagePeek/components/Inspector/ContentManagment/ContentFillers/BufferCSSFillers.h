#pragma once
// What the CSS pane lists for the element the user picked: the rules that match the element
// itself, in the order the cascade ranks them, then those of each parent up to the body,
// tagged with the parent they come from; every rule is cut into its declarations so the pane can
// strike the ones that lose. The list hangs off the picked element's bind and is made afresh for
// each pick; the buffer content's own tree holds only the root a build makes.
//
// CHTMLDOMToBufferCSSDOMContentFiller takes the rules from the page's live style sheets. Each
// sheet's rules come with their selectors and style texts in one question to the page and are
// kept for the document, and the matcher reads each element's facts once per section: a
// selection asks the page a handful of times, not once per rule.

#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerImpl.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/PropertyConverter.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"
#include "PagePeek/components/Inspector/Utils/CSSSelectorMatcher.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Web
{
class CPageBridge;
}

namespace QM::PagePeek
{

class CHtmlStyleSheetWrap;
class CStaticCSSCodeContent;

// The frame both fillers share: the section of a selected element, its rules taken from the
// sheets the variant lists.
class CHTMLDOMToBufferCSSContentFiller
    : public CContentToContentBinderImpl<CHTMLDOMContentNode, CBufferCSSSectionNode>
{
public:
    // The page document's name is the reference of the rules of the page's own style blocks.
    CHTMLDOMToBufferCSSContentFiller(CNodeBindStorage* pBindStorage, CHTMLDOMContent* pDomContent,
                                     CBufferCSSContent* pBufferContent, std::wstring sPageName,
                                     const std::wstring& sFillerName);
    ~CHTMLDOMToBufferCSSContentFiller() override;

    // The section joins the page node's bind; a page node without one records nothing.
    void AddNodeBind(const SrcNodePtr& pSource, const DestNodePtr& pDestination) override;
    DestPosition CreateDestRoot(DestPosition) override { return nullptr; }

    // The section of the bind's page element; null when the bind holds no page node
    // (CNoSuchNodeInBindException reaches the caller). CCriticalError "pSrcHTMLDOMContentNode"
    // when its node is no page node.
    std::shared_ptr<CBufferCSSSectionNode> CreateSection(const std::shared_ptr<CNodeBind>& pBind);
    // The selection's section, added to the bind; nothing for a bind without a page node.
    void OnBindSelected(const std::shared_ptr<CNodeBind>& pBind, const std::wstring& sReason);

    const CCSSSelectorMatcher& GetMatcher() const { return m_matcher; }

protected:
    // One source of rules: a live sheet of the page or the opened document mapped to one.
    struct SSheet
    {
        std::shared_ptr<CHtmlStyleSheetWrap> pSheet;
        std::wstring sHref;
        std::wstring sResolvedPath;
        std::vector<std::shared_ptr<CHtmlStyleSheetRuleWrap>> aRules;
    };
    // The rule sources in the page's sheet order.
    virtual const std::vector<SSheet>& Sheets() = 0;
    // The declarations of a source's rule into the buffer rule.
    virtual void FillRuleFromSource(CHtmlStyleSheetRuleWrap& sourceRule, const std::shared_ptr<CBufferCSSRule>& pRule);
    void FillRuleFromText(const std::wstring& sText, const std::shared_ptr<CBufferCSSRule>& pRule);

    CHTMLDOMContent* m_pDom;
    CBufferCSSContent* m_pBuffer;
    std::wstring m_sPageName;

private:
    // The element's inline style, then every rule of the sheets that applies to it, from the last
    // sheet to the first; the new batch sorted (the heavier selector first, then the later in its sheet,
    // then the later sheet).
    void AddElementRules(CBufferCSSSectionNode& section, CCSSSelectorMatcher::CElementFacts& element,
                         const std::wstring& sInheritFrom);
    // The sheets' rule indexes brought up to the selectors their rules give now, once a section.
    void UpdateRuleIndexes();

    CCSSSelectorMatcher m_matcher;

    // One per sheet of Sheets(), in its order.

    std::vector<CCSSSelectorMatcher::CRuleIndex> m_aRuleIndexes;

    std::vector<std::size_t> m_aCandidates;
    boost::signals2::scoped_connection m_selected;
};

// The rules of the page's live sheets.
class CHTMLDOMToBufferCSSDOMContentFiller : public CHTMLDOMToBufferCSSContentFiller
{
public:
    CHTMLDOMToBufferCSSDOMContentFiller(CNodeBindStorage* pBindStorage, CHTMLDOMContent* pDomContent,
                                        CBufferCSSContent* pBufferContent, std::wstring sPageName);

    // The buffer content's root; the sections come with the selections.
    std::shared_ptr<IContentNode> Bind(SrcPosition srcRoot, DestPosition destRoot) override;

protected:
    // The page's sheets with their rules, read once per document.
    const std::vector<SSheet>& Sheets() override;

private:
    std::vector<SSheet> m_aSheets;
    bool m_bSheetsRead = false;
    const Web::CPageBridge* m_pSheetsBridge = nullptr;
    unsigned m_nSheetsGeneration = 0;
};

// The rules of the CSS documents opened for the page's sheets, so that each rule is tied to the
// text the user edits. Its build maps every sheet of the page to the opened document of the same
// file; a sheet without one (an "http:" sheet, a file not opened) brings no rules.
class CHTMLDOMToBufferCSSCodeContentFiller
    : public CHTMLDOMToBufferCSSContentFiller,
      public CPropertyConverter<CBufferCSSProperty, CBufferPropertyName, CBufferPropertyValue>
{
public:
    // The page's folder (a path or a "file:" address) resolves the sheets' references; the page's
    // path is the reference of its style blocks' rules, and its file name the document of its
    // style blocks when no opened document claims them.
    CHTMLDOMToBufferCSSCodeContentFiller(CNodeBindStorage* pBindStorage, CHTMLDOMContent* pDomContent,
                                         CBufferCSSContent* pBufferContent, int nContext, std::wstring sPageFolder,
                                         std::wstring sPagePath);

    // Another opened document; one registered twice is listed twice (the first is found).
    void AddStaticContent(CStaticCSSCodeContent* pContent);
    // None registered; the next build maps the sheets to none.
    void ClearStaticContents();
    const std::vector<CStaticCSSCodeContent*>& GetStaticContents() const { return m_aStaticContents; }
    // The page's sheets mapped anew, and the buffer content's root.
    std::shared_ptr<IContentNode> Bind(SrcPosition srcRoot, DestPosition destRoot) override;
    // Mapped again when the next section is built: the page's own style blocks are filled by a
    // filler that runs after this one, and the opener registers its documents anew after a
    // change of the page's source, so a map made during the refresh lists what the last refresh
    // left.
    void OnRefreshDone() override { m_bRemap = true; }
    // The name of the page's n-th sheet without an address: the first registered document with
    // style blocks that names it, else the page's file name.
    std::wstring GetEmbeddedSheetName(int nIndex) const;
    // The opened documents of the page's sheets, in the page's order (the last build's).
    const std::vector<CStaticCSSCodeContent*>& GetSheetContents() const { return m_aSheetContents; }
    int GetContext() const { return m_nContext; }

protected:
    // The map, made again first when the registered documents or their rules may have changed.
    const std::vector<SSheet>& Sheets() override;
    // The code rule's text without its braces, each tab and line break one blank, so that the
    // tokens stay apart in text that is written back.
    void FillRuleFromSource(CHtmlStyleSheetRuleWrap& sourceRule, const std::shared_ptr<CBufferCSSRule>& pRule) override;

    CBufferCSSProperty* CreateProperty(CodePosition nameCode, CCSSNode* pRule) override;
    CBufferPropertyName* CreatePropertyName(CodePosition nameCode, CBufferCSSProperty* pProperty) override;
    CBufferPropertyValue* CreatePropertyValue(CodePosition valueCode, CBufferCSSProperty* pProperty) override;

private:
    void MapSheets();

    std::vector<CStaticCSSCodeContent*> m_aStaticContents;
    std::vector<CStaticCSSCodeContent*> m_aSheetContents;
    std::vector<SSheet> m_aSources;
    bool m_bRemap = false;
    std::wstring m_sPageFolder;
    std::wstring m_sPagePath;
    int m_nContext;
};

} // namespace QM::PagePeek
