#pragma once
// The filler of the CSS pane's content: the pane's text, as its parser reads it, becomes a root
// for the selected element with one rule node per parsed rule, each bound to the element's
// buffer CSS rules it stands for, whose declarations it writes back as the pane has them. It
// also decorates the pane: each rule labelled with the file it comes from, selectors and the
// text after the last rule read-only, overridden declarations struck through.
// User-interface thread only.

#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerImpl.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/OverridenMng.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/PropertyConverter.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/CodeCSSNodes.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QM::Editor
{
class IViewEdit;
}

namespace QM::PagePeek
{

class CBufferCSSContent;
class CBufferCSSCodeContent;
class CHighLightedNodeObserver;

class CDynCSSCodeContentFiller
    : public CContentCreatorImpl<CDynCSSCodeContentNode>,
      public CPropertyConverter<CDynCSSCodeProperty, CDynCSSCodePropertyName, CDynCSSCodePropertyValue>
{
public:
    // Where a generated rule came from: its file (empty: the page's own), line and column.
    struct SSourceRecord
    {
        std::wstring sReference;
        int nLine = 0;
        int nColumn = 0;
    };

    // None of the three owned; not attached to a view yet.
    CDynCSSCodeContentFiller(CNodeBindStorage* pBindStorage, CDynCSSCodeContent* pContent,
                             CHighLightedNodeObserver* pObserver);
    ~CDynCSSCodeContentFiller() override;
    CDynCSSCodeContentFiller(const CDynCSSCodeContentFiller&) = delete;
    CDynCSSCodeContentFiller& operator=(const CDynCSSCodeContentFiller&) = delete;

    // The pane's edit view: its focus sets the content's edit flag, its undo and redo the
    // content's state 4.
    void AttachView(QM::Editor::IViewEdit* pViewEdit);
    // The code-side buffer CSS content, whose section of the element the parsed rules pair with.
    void SetCodeBufferContent(CBufferCSSCodeContent* pContent) { m_pCodeBuffer = pContent; }
    // A buffer CSS content whose sections' rules the rule nodes are bound to, in this order.
    void AddBufferContent(CBufferCSSContent* pContent) { m_aBufferContents.push_back(pContent); }

    // The root of the selected element under the content's top, or nothing (null) when no
    // element is selected or the buffer content has no binds yet; the view is decorated either
    // way. A missing bind of the selected element or of its code-side section goes to the
    // caller.
    std::shared_ptr<IContentNode> Fill(DestPosition root) override;
    void OnRefreshDone() override { Decorate(); }
    // The page document's path, for the rules of the page itself; then the view is decorated.
    void SetDocumentPath(const std::wstring& sPath) override;

    const std::vector<SSourceRecord>& GetSourceRecords() const { return m_aRecords; }
    COverridenMng* GetOverridenMng() { return &m_marker; }
    QM::Editor::IViewEdit* GetViewEdit() const { return m_pViewEdit; }
    bool IsAttached() const { return m_bAttached; }

    // After a fill that built and bound a new root and decorated the view.
    boost::signals2::signal<void()> sigFilled;

protected:
    CDynCSSCodeProperty* CreateProperty(CodePosition nameCode, CCSSNode* pRule) override;
    // Its range runs over the name's text on the name's line.
    CDynCSSCodePropertyName* CreatePropertyName(CodePosition nameCode,
                                                CDynCSSCodeProperty* pProperty) override;
    CDynCSSCodePropertyValue* CreatePropertyValue(CodePosition valueCode,
                                                  CDynCSSCodeProperty* pProperty) override;

private:
    // Labels, read-only ranges and the marker's declarations, in one walk of the parsed tree.
    void Decorate();
    void AddLabel(CodePosition token, const SSourceRecord& record);
    void BindRule(const std::shared_ptr<CDynCSSCodeRule>& pRule, const std::shared_ptr<CNodeBind>& pBind,
                  std::size_t nIndex);

    CDynCSSCodeContent* m_pContent;
    CHighLightedNodeObserver* m_pObserver;
    CBufferCSSCodeContent* m_pCodeBuffer = nullptr;
    std::vector<CBufferCSSContent*> m_aBufferContents;
    QM::Editor::IViewEdit* m_pViewEdit = nullptr;
    bool m_bAttached = false;
    std::vector<SSourceRecord> m_aRecords;
    std::wstring m_sDocumentPath;
    COverridenMng m_marker;
    // The selectors of the present tree that a decoration widened already: the next one of the
    // same tree must not widen them again.
    std::set<const void*> m_widened;
    boost::signals2::scoped_connection m_killFocus;
    boost::signals2::scoped_connection m_setFocus;
    boost::signals2::scoped_connection m_beforeUndoRedo;
    boost::signals2::scoped_connection m_afterUndoRedo;
};

} // namespace QM::PagePeek
