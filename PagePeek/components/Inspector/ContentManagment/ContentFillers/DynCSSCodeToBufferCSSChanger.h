#pragma once
// After the CSS pane's text was parsed and its content refilled, the content changer pairs the
// pane's rules with the selected element's rules in a buffer CSS content, by their order, and
// hands the text of the rule the user is editing to its rule changer: into the style sheet's
// or the page's source (the code changer) or into the live page (the DOM changer). It never adds
// or removes nodes. While the user has added or removed a rule in the pane the two lists differ
// in length and nothing is written. User-interface thread only.

#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerImpl.h"

#include <memory>
#include <string>

namespace QM::PagePeek
{

class CBufferCSSRule;
class CCSSRuleChanger;
class CChangedRuleObserver;
class CDynCSSCodeRule;

class CDynCSSCodeToBufferCSSContentChanger
    : public CContentToContentBinderImpl<CDynCSSCodeContentNode, CBufferCSSSectionNode>
{
public:
    // None owned but the changer, which is shared.
    CDynCSSCodeToBufferCSSContentChanger(CNodeBindStorage* pBindStorage, CDynCSSCodeContent* pDynContent,
                                         CBufferCSSContent* pBufferContent, std::shared_ptr<CCSSRuleChanger> pChanger,
                                         CChangedRuleObserver* pObserver);

    // Records nothing.
    void AddNodeBind(const SrcNodePtr&, const DestNodePtr&) override {}
    // Appends nothing: the parent's first child.
    DestPosition AppendNode(DestPosition parent, DestNodePtr) override { return parent ? parent->first_child : nullptr; }
    void RemoveNode(const DestNodePtr&, DestTree*) override {}
    DestPosition CreateDestRoot(DestPosition position) override { return position; }

    // Unless the changer takes every edit, only a text the user typed in the pane goes on: the
    // pane's content edited (state 1) with the keyboard in the pane, not held, and no single skip
    // asked for (which this test uses up). Then each fill's rules are paired with the selected
    // element's section. The buffer content's root either way; a missing bind of the pane's root
    // goes to the caller.
    std::shared_ptr<IContentNode> Bind(SrcPosition srcRoot, DestPosition destRoot) override;
    // The pane's rules of one fill against the section's, index by index, when the two lists
    // are as long; the section.
    std::shared_ptr<CBufferCSSSectionNode> ApplyRuleEdits(const std::shared_ptr<CDynCSSCodeContentNode>& pDynRoot,
                                                          const std::shared_ptr<CBufferCSSSectionNode>& pSection);

    const std::shared_ptr<CCSSRuleChanger>& GetChanger() const { return m_pChanger; }
    CChangedRuleObserver* GetObserver() const { return m_pObserver; }

protected:
    // The edited rule's text through the changer: an element's inline style or a sheet's rule.
    void ApplyEdit(const CDynCSSCodeRule& dynRule, CBufferCSSRule& bufferRule);
    bool PassesGate();

    CDynCSSCodeContent* m_pDynContent;
    CBufferCSSContent* m_pBufferContent;
    std::shared_ptr<CCSSRuleChanger> m_pChanger;
    CChangedRuleObserver* m_pObserver;
};

// The same, whose binds are never dropped: it made none.
class CDynCSSCodeToBufferCSSDOMContentChanger : public CDynCSSCodeToBufferCSSContentChanger
{
public:
    using CDynCSSCodeToBufferCSSContentChanger::CDynCSSCodeToBufferCSSContentChanger;
    void Unbind() override {}
};

} // namespace QM::PagePeek
