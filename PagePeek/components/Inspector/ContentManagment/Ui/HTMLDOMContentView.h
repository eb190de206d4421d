#pragma once
// The page pane's navigator and controller: the page's mouse events become navigations. A click
// selects an element; a second click on it turns on hover tracking (the other panes follow the
// mouse over the page); a click elsewhere or a double click turns it off, and a double click also
// brings the source forward. The navigator stays stopped when the inspector is shown until the
// user acts in the page. User-interface thread only.

#include "Interface/PagePeek/IInspectorHandler.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"

#include <memory>

namespace QM::PagePeek
{

class CBrowserBase;
class CHTMLDOMContent;
class CHTMLDOMContentViewController;
class CSplitterInspectorStorage;
class IViewStorage;

class CInspectorHandler : public IInspectorHandler
{
public:
    explicit CInspectorHandler(IHandlerStorage<IInspectorHandler>* pStorage) : m_pStorage(pStorage) {}
    bool IsEnabled() override { return true; }
    void OnInspectorStarted() override { m_nJustStarted = 1; }
    void OnInspectorStopped() override {}
    int GetJustStarted() const { return m_nJustStarted; }
    void SetJustStarted(int n) { m_nJustStarted = n; }
    IHandlerStorage<IInspectorHandler>* GetStorage() const { return m_pStorage; }

private:
    IHandlerStorage<IInspectorHandler>* m_pStorage;
    int m_nJustStarted = 0;
};

class CHTMLDOMContentNavigator : public CContentNavigator
{
public:
    // Its inspector handler observes the inspector's handler storage while it lives.
    CHTMLDOMContentNavigator(CNavigatorCollection* pCollection, CHighLighterManager* pHighLighters,
                             CContentFillerManager* pManager,
                             IHandlerStorage<IInspectorHandler>* pInspectorHandlers,
                             CHTMLDOMContentViewController* pController,
                             CSplitterInspectorStorage* pSplitter);
    ~CHTMLDOMContentNavigator() override;

    // Right after the inspector was shown nothing; else the base's start.
    void Start() override;
    // The source pane takes the focus; then stopped.
    void Stop() override;

    CInspectorHandler* GetInspectorHandler() const { return m_pInspectorHandler.get(); }
    IViewStorage* GetLastActivatedPane() const { return m_pLastPane; }

private:
    std::unique_ptr<CInspectorHandler> m_pInspectorHandler;
    CSplitterInspectorStorage* m_pSplitter;
    IViewStorage* m_pLastPane = nullptr;
};

class CHTMLDOMContentViewController : public CContentViewController, public CHtmlHandlerBase
{
public:
    static constexpr const char* kSource = "components\\Inspector\\ContentManagment\\Ui\\HTMLDOMContentView";

    // A null page view is a failed check ("pContentView").
    CHTMLDOMContentViewController(CBrowserBase* pView, IViewStorage* pOwnPane,
                                  CSplitterInspectorStorage* pSplitter, CHTMLDOMContentNavigator* pNavigator,
                                  CHTMLDOMContent* pContent);
    ~CHTMLDOMContentViewController() override;

    // The page's present document to the page content.
    void Attach() override;
    // The same after a refill, whatever fails, then the page's events again.
    void OnContentFilled(IContent* pContent, std::shared_ptr<IContentNode> pRoot) override;
    // This controller hears the page's hover, click and double click.
    void OnNavigatorStarted() override;
    void OnEvent(CHTMLEventWrap* pEvent) override;
    void ActivateOwnPane();

    void SetNavigator(CHTMLDOMContentNavigator* pNavigator) { m_pNavigator = pNavigator; }
    int GetLastClickedId() const { return m_nLastClicked; }

private:
    CBrowserBase* m_pView;
    CHTMLDOMContent* m_pContent;
    IViewStorage* m_pOwnPane;
    CSplitterInspectorStorage* m_pSplitter;
    CHTMLDOMContentNavigator* m_pNavigator;
    int m_nLastClicked = 0;
};

} // namespace QM::PagePeek
