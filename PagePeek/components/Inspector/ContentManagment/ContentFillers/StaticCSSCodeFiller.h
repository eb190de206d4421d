#pragma once
// The filler of a style sheet file's content, and the code style sheet it builds beside it: one
// rule wrap per rule of the file, answering through the same style sheet and rule faces as the
// page's live sheets, so that the fillers of an element's CSS match a file's rules as they match
// the page's. A code rule is changed through the editor, never through its wrap.

#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerImpl.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/PropertyConverter.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/CodeCSSNodes.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace QM::Editor
{
class IViewEdit;
}

namespace QM::PagePeek
{

// The style of a rule of a file: its text as the file has it between the braces, and where the
// body lies, for the changers that rewrite the rule in the file through the view.
class CCSSCodeStyleRuleWrap : public CCSSStyleRuleWrap
{
public:
    static constexpr const char* kSource = "codestylesheetwrap";

    // The body is a node of the tree whose life the content gives (CCodeContentImpl::GetTreeLife).
    CCSSCodeStyleRuleWrap(CodePosition body, QM::Editor::IViewEdit* pViewEdit, std::weak_ptr<const void> treeLife);

    std::wstring GetStyleText() override { return m_sStyleText; }
    // The file is the rule's text: a text set here would say something the file does not.
    void SetStyleText(const std::wstring&) override {}
    // A file's rule belongs to no sheet of the page: CNotImplementedYetError.
    CHtmlStyleSheetWrap* GetParentStyleSheet() override;
    CPageLink::Handle GetNativeSheet() override { return 0; }
    std::wstring GetHRef() override { return {}; }
    void SetHRef(const std::wstring&) override {}
    std::wstring GetSelectorText() override { return {}; }

    void SetText(std::wstring sText) { m_sStyleText = std::move(sText); }
    // Null once the content holds another tree: the wrap outlives the parse it was made from (a
    // section's rules are kept until the next selection), and the next tree is copied into the
    // old one's nodes and frees those it needs no more.
    CodePosition GetBody() const { return m_treeLife.expired() ? nullptr : m_body; }
    QM::Editor::IViewEdit* GetViewEdit() const { return m_pViewEdit; }
    const SCodeRange& GetBodyRange() const { return m_range; }
    // Where the body lies after the rule changer rewrote it.
    void SetBodyRange(const SCodeRange& range) { m_range = range; }

private:
    std::wstring m_sStyleText;
    QM::Editor::IViewEdit* m_pViewEdit;
    CodePosition m_body;
    std::weak_ptr<const void> m_treeLife;
    SCodeRange m_range;
};

class CCodeStyleSheetRuleWrap : public CHtmlStyleSheetRuleWrap
{
public:
    static constexpr const char* kSource = "codestylesheetwrap";

    // As CCSSCodeStyleRuleWrap's; without a tree's life the body is never given.
    CCodeStyleSheetRuleWrap(CodePosition body, QM::Editor::IViewEdit* pViewEdit,
                            std::weak_ptr<const void> treeLife = {});

    void SetSelectorText(const std::wstring& sText) override { m_sSelector = sText; }
    std::wstring GetSelectorText() override { return m_sSelector; }
    // The wrap's own, gone with it.
    CCSSStyleRuleWrap* GetStyle() override { return &m_style; }
    // A file's rule has no object in the page: CNotImplementedYetError.
    CPageLink::Handle GetNative() override;
    // Kept for its maker; nothing reads it here.
    void SetOwner(void* pOwner) { m_pOwner = pOwner; }
    void* GetOwner() const { return m_pOwner; }

    void SetStyleText(std::wstring sText) { m_style.SetText(std::move(sText)); }
    CodePosition GetBody() const { return m_style.GetBody(); }
    const SCodeRange& GetBodyRange() const { return m_range; }
    // Where the rule's selector begins in its file (line and column from 0; -1 when not known).
    void SetSourcePoint(int nLine, int nColumn)
    {
        m_nSourceLine = nLine;
        m_nSourceColumn = nColumn;
    }
    int GetSourceLine() const { return m_nSourceLine; }
    int GetSourceColumn() const { return m_nSourceColumn; }

private:
    CCSSCodeStyleRuleWrap m_style;
    std::wstring m_sSelector;
    SCodeRange m_range;
    int m_nSourceLine = -1;
    int m_nSourceColumn = -1;
    void* m_pOwner = nullptr;
};

class CStaticCSSCodeFiller
    : public CContentCreatorImpl<CStaticCSSCodeNode>,
      public CPropertyConverter<CStaticCSSCodeProperty, CStaticCSSCodePropertyName, CStaticCSSCodePropertyValue>
{
public:
    // The storage that every filler shares, the file's content and the edit view of the file's
    // view (none owned).
    CStaticCSSCodeFiller(CNodeBindStorage* pBindStorage, CStaticCSSCodeContent* pContent,
                         QM::Editor::IViewEdit* pViewEdit);

    // A new root with a rule per rule of the file that has a body, and the code style sheet
    // made anew beside it. The root stays out of the content's tree: the manager hands it on.
    std::shared_ptr<IContentNode> Fill(DestPosition root) override;
    // The first pass of the manager after the filler was made fires sigFirstRefreshDone; no
    // later pass does.
    void OnRefreshDone() override;

    CStaticCSSCodeContent* GetContent() const { return m_pContent; }
    QM::Editor::IViewEdit* GetViewEdit() const { return m_pViewEdit; }

    boost::signals2::signal<void()> sigFirstRefreshDone;

protected:
    CStaticCSSCodeProperty* CreateProperty(CodePosition nameCode, CCSSNode* pRule) override;
    CStaticCSSCodePropertyName* CreatePropertyName(CodePosition nameCode, CStaticCSSCodeProperty* pProperty) override;
    CStaticCSSCodePropertyValue* CreatePropertyValue(CodePosition valueCode,
                                                     CStaticCSSCodeProperty* pProperty) override;

private:
    CStaticCSSCodeContent* m_pContent;
    QM::Editor::IViewEdit* m_pViewEdit;
    bool m_bFirstRefresh = true;
};

} // namespace QM::PagePeek
