#pragma once
// The preview component, the entry of PagePeek.so: found as "IWebBrowserComponent", it follows
// every document frame of the host (a frame storage per activated frame) and gives plug-ins
// the handler manager, the inspector manager and the frames.

#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSDocOpener.h"

#include <boost/signals2/trackable.hpp>

#include <memory>

namespace QM::SDK
{
class IChildFrame;
class IDocument;
class IView;
} // namespace QM::SDK

namespace QM::PagePeek
{

class CClassFinder;
class CHandlerManager;
class CInspectorManager;
class CUIManager;

class CWebBrowserComponent : public IWebBrowserComponent, public boost::signals2::trackable
{
public:
    static constexpr const char* kSource = "WebBrowserComponent";

    CWebBrowserComponent();
    ~CWebBrowserComponent() override;
    CWebBrowserComponent(const CWebBrowserComponent&) = delete;
    CWebBrowserComponent& operator=(const CWebBrowserComponent&) = delete;

    // IComponent1
    void InitComponent(QM::SDK::IApplication* pApp) override { Init(pApp); }
    std::wstring GetComponentName() override { return L"IWebBrowserComponent"; }
    // The text view of the current frame; null without one.
    virtual QM::SDK::IView* GetCurrentEditView();

    // IWebBrowserComponent
    IHandlerManager* GetHandlerManager() override;
    IInspector* GetCurrentInspector() override;
    IWebBrowserModeView* GetCurrentWebBrowserView() override;
    IInspectorManager* GetInspectorManager() override;
    IUIManager* GetUIManager() override;
    IClassFinder* GetClassFinder() override;

    // Creates the managers, finds the parser (its absence ends here with the storage's error)
    // and follows the host's views.
    void Init(QM::SDK::IApplication* pApp);
    CUIManager* GetUIManagerImpl() const { return m_pUIManager.get(); }
    CHandlerManager* GetHandlerManagerImpl() const { return m_pHandlerManager.get(); }
    CInspectorManager* GetInspectorManagerImpl() const { return m_pInspectorManager.get(); }
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }
    CCSSIncludeManager* GetCSSIncludeManager() { return &m_includeManager; }
    CClassFinder* GetClassFinderImpl() const { return m_pClassFinder.get(); }

    // The frame of the document's active view; null when there is none.
    static QM::SDK::IChildFrame* GetFrameFromDoc(QM::SDK::IDocument* pDocument);

    // The host's signals.
    void OnActivateApp(int bActive);
    void OnViewCreated(QM::SDK::IView* pView);
    void OnChildFrameActivate(QM::SDK::IChildFrame* pFrame);
    void OnChildFrameDestroy(QM::SDK::IChildFrame* pFrame);
    // For other callers; nothing here subscribes them.
    void OnViewActivated(QM::SDK::IView* pView);
    void OnDocumentCreated(QM::SDK::IDocument* pDocument, int bNew);
    void OnDocumentDestroy(QM::SDK::IDocument* pDocument);

private:
    std::unique_ptr<CInspectorManager> m_pInspectorManager;
    std::unique_ptr<CHandlerManager> m_pHandlerManager;
    std::unique_ptr<CUIManager> m_pUIManager;
    std::unique_ptr<CClassFinder> m_pClassFinder;
    QM::SDK::IApplication* m_pApp = nullptr;
    CCSSIncludeManager m_includeManager;
};

} // namespace QM::PagePeek
