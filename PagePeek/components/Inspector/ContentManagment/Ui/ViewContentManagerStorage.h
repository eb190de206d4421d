#pragma once
// Where an inspector's view content managers live: the owning list (in the order they were
// added, destroyed last to first), the frame's highlighter manager and navigator collection that
// every manager's highlighter and navigator are given, and what the managers need of the frame.
// Bind makes the managers of the page's source and page panes and the fillers between them;
// Activate binds each manager to its pane. The storage with CSS adds the CSS pane, its filler
// manager, the changers of an edit in it and the CSS document opener. User-interface thread only.

#include "Lib/handlers/HandlerStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IView;
}

namespace QM::PagePeek
{

class CCSSDocOpener;
class CCSSRuleDOMChanger;
class CChangedRuleObserver;
class CDynCSSCodeContentFiller;
class CDynCSSCodeViewContentManager;
class CHTMLCodeToHTMLDOMContentFiller;
class CHTMLCodeViewContentManager;
class CHTMLDOMViewContentManager;
class IContentFiller;
class CContentFillerManager;
class CFrameStorage;
class CNodeBindStorage;
class IInspectorHandler;
class IViewContentManager;

class CViewContentManagerStorage
{
public:
    // None owned.
    CViewContentManagerStorage(CNodeBindStorage* pBindStorage, CContentFillerManager* pMainManager,
                               CFrameStorage* pFrame, IHandlerStorage<IInspectorHandler>* pInspectorHandlers);
    CViewContentManagerStorage(const CViewContentManagerStorage&) = delete;
    CViewContentManagerStorage& operator=(const CViewContentManagerStorage&) = delete;
    // The managers, the last added first.
    virtual ~CViewContentManagerStorage();

    // The source and page managers, appended.
    virtual void CreateManagers();
    // The managers made and created, their highlighters and navigators listed, and the fillers
    // of the page's source and of the page added to the main manager. Nothing for a view that is
    // no editor view.
    virtual void Bind(QM::SDK::IView* pView);
    // Each manager bound to its pane, its controller among the main manager's observers.
    virtual void Activate();
    // Null here.
    virtual CCSSDocOpener* GetCSSDocOpener() { return nullptr; }
    // Every pane filled again from the page's source, quietly: each navigator forgets its node,
    // the main manager refreshes from its first filler, then the source pane's caret element is
    // shown again (a failure there is ignored) and the page pane hears the page again.
    void RefreshAll();

    // Owned from now on, last in the list.
    void AddManager(std::unique_ptr<IViewContentManager> pManager);
    // Destroys the manager when the list holds it; false when it does not.
    bool RemoveManager(IViewContentManager* pManager);
    // The first manager of that name; null when none has it.
    IViewContentManager* FindManager(const std::wstring& sName) const;
    const std::vector<std::unique_ptr<IViewContentManager>>& GetManagers() const { return m_aManagers; }

    CHighLighterManager* GetHighLighterManager() { return &m_highLighters; }
    CNavigatorCollection* GetNavigatorCollection() { return &m_navigators; }
    CNodeBindStorage* GetBindStorage() const { return m_pBindStorage; }
    CContentFillerManager* GetMainFillerManager() const { return m_pMainManager; }
    CFrameStorage* GetFrameStorage() const { return m_pFrame; }
    IHandlerStorage<IInspectorHandler>* GetInspectorHandlerStorage() const { return m_pInspectorHandlers; }
    CHTMLCodeViewContentManager* GetHTMLCodeManager() const { return m_pHTMLCodeManager; }
    CHTMLDOMViewContentManager* GetHTMLDOMManager() const { return m_pHTMLDOMManager; }
    CHTMLCodeToHTMLDOMContentFiller* GetPageBuilder() const { return m_pPageBuilder.get(); }

protected:
    // The CSS manager of the page manager; null here.
    virtual CContentFillerManager* GetCSSManager() const { return nullptr; }

    CHighLighterManager m_highLighters;
    CHTMLCodeViewContentManager* m_pHTMLCodeManager = nullptr;
    CHTMLDOMViewContentManager* m_pHTMLDOMManager = nullptr;
    std::vector<std::unique_ptr<IViewContentManager>> m_aManagers;
    CFrameStorage* m_pFrame;
    CNodeBindStorage* m_pBindStorage;
    IHandlerStorage<IInspectorHandler>* m_pInspectorHandlers;
    CContentFillerManager* m_pMainManager;
    CNavigatorCollection m_navigators;
    std::shared_ptr<CHTMLCodeToHTMLDOMContentFiller> m_pPageBuilder;
    // What this storage added to the main manager and registered there, taken out again when it
    // goes: the main manager outlives it.
    std::vector<IContentFiller*> m_aMainFillers;
};

class CViewContentManagerStorageWithCSS : public CViewContentManagerStorage
{
public:
    CViewContentManagerStorageWithCSS(CNodeBindStorage* pBindStorage, CContentFillerManager* pMainManager,
                                      CFrameStorage* pFrame, IHandlerStorage<IInspectorHandler>* pInspectorHandlers);
    // The opener leaves the main manager's observers and goes with the observer; then the base.
    ~CViewContentManagerStorageWithCSS() override;

    // The base's, then the CSS pane's manager.
    void CreateManagers() override;
    // The CSS filler manager, the base's, the CSS pane's filler, the page's rules for the
    // selected element, the observer, the page's rule changer with its content changer, and the
    // opener.
    void Bind(QM::SDK::IView* pView) override;
    // The CSS pane's manager given the code side's rules and the pane's filler, the base's, the
    // CSS pane's controller and observer registered, the opener's first rebind, the pane's view
    // to its filler.
    void Activate() override;
    CCSSDocOpener* GetCSSDocOpener() override { return m_pOpener.get(); }
    // The page's source view or its frame came back: when a style sheet the opener holds
    // changed since the last look, every pane is filled again (a failure ignored); then each
    // sheet's mark is cleared.
    void OnSourceViewSignal();
    // The inspector was shown: a refill that waited while it was hidden is done now.
    void OnFrameRefresh();

private:
    // The rule edits kept for the page's rebuilds, of the sheet's rules, take the sheet's text
    // as it is now (changed in its own editor, an undo among others).
    void RestateRuleEdits(QM::SDK::IDocument* pDocument);

public:

    CDynCSSCodeViewContentManager* GetDynCSSManager() const { return m_pDynManager; }
    CContentFillerManager* GetCSSFillerManager() const { return m_pCSSManager.get(); }
    const std::shared_ptr<CDynCSSCodeContentFiller>& GetDynCSSFiller() const { return m_pDynFiller; }
    CChangedRuleObserver* GetObserver() const { return m_pObserver.get(); }
    CCSSRuleDOMChanger* GetDOMChanger() const { return m_pDOMChanger.get(); }

protected:
    CContentFillerManager* GetCSSManager() const override { return m_pCSSManager.get(); }

private:
    CDynCSSCodeViewContentManager* m_pDynManager = nullptr;
    std::unique_ptr<CContentFillerManager> m_pCSSManager;
    std::unique_ptr<CChangedRuleObserver> m_pObserver;
    std::unique_ptr<CCSSDocOpener> m_pOpener;
    std::shared_ptr<CDynCSSCodeContentFiller> m_pDynFiller;
    std::shared_ptr<CCSSRuleDOMChanger> m_pDOMChanger;
    boost::signals2::scoped_connection m_viewSignal;
    boost::signals2::scoped_connection m_frameSignal;
    boost::signals2::scoped_connection m_frameRefresh;
};

} // namespace QM::PagePeek
