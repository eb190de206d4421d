#pragma once
// A pane's view content manager makes the four parts that drive the pane (its content, the
// highlighter that shows a node in it, the navigator that turns what the user does in it into a
// node, and the controller that keeps the content in step with the pane's view), always in the
// same order, wires them together and owns them. Create makes the navigator, the highlighter
// and the content; Bind, once the pane's view is there, makes the controller and starts it.
// User-interface thread only.

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace QM::Editor
{
class IDocBuffer;
class IViewEdit;
} // namespace QM::Editor

namespace QM::SDK
{
class IStandartView;
}

namespace QM::PagePeek
{

class CBufferCSSCodeContent;
class CBufferCSSContent;
class CCodeContentImpl;
class CCodeContentNavigator;
class CContentFillerManager;
class CContentHighLighter;
class CContentNavigator;
class CContentViewController;
class CDynCSSCodeContent;
class CDynCSSCodeContentFiller;
class CDynCSSCodeContentHighLighter;
class CDynCSSViewController;
class CFrameStorage;
class CHighLightedNodeObserver;
class CHTMLCodeContent;
class CHTMLCodeViewController;
class CHTMLDOMContent;
class CHTMLDOMContentNavigator;
class CHTMLDOMContentViewController;
class CStaticCSSCodeContent;
class CViewContentManagerStorage;
class ICodeContent;
class IContent;
class IInspectorHandler;
template <class I> class IHandlerStorage;

class IViewContentManager
{
public:
    virtual CContentNavigator* GetNavigator() = 0;
    virtual CContentHighLighter* GetHighLighter() = 0;
    virtual std::wstring GetName() = 0;
    virtual void CreateNavigator() = 0;
    virtual void CreateHighLighter() = 0;
    virtual void CreateContent() = 0;
    virtual ~IViewContentManager() = default;
    virtual void Create() = 0;
    virtual void Bind() = 0;
    // The pane's content and controller; null before Create and Bind.
    virtual IContent* GetManagedContent() = 0;
    virtual CContentViewController* GetViewController() = 0;
};

class CViewContentManager : public IViewContentManager
{
public:
    CViewContentManager(const CViewContentManager&) = delete;
    CViewContentManager& operator=(const CViewContentManager&) = delete;
    // The navigator, the highlighter, the content, then the controller; the navigator and the
    // highlighter leave the storage's lists first.
    ~CViewContentManager() override;

    CContentNavigator* GetNavigator() override { return m_pNavigator.get(); }
    CContentHighLighter* GetHighLighter() override { return m_pHighLighter.get(); }
    std::wstring GetName() override { return m_sName; }
    // The navigator (and its Init), the highlighter (and its Init), the content, the content to
    // the navigator, then the created signal; subclasses add their steps after it.
    void Create() override;
    // The content updated, the controller started and given to the navigator; subclasses make
    // the controller first.
    void Bind() override;
    IContent* GetManagedContent() override { return m_pContent.get(); }
    CContentViewController* GetViewController() override { return m_pController.get(); }

    // The CSS pane's filler, which the code panes' controllers are given at Bind.
    void SetDynCSSFiller(std::shared_ptr<CDynCSSCodeContentFiller> pFiller) { m_pDynFiller = std::move(pFiller); }
    const std::shared_ptr<CDynCSSCodeContentFiller>& GetDynCSSFiller() const { return m_pDynFiller; }
    CViewContentManagerStorage* GetStorage() const { return m_pStorage; }

    // At the end of Create.
    boost::signals2::signal<void()> sigCreated;

protected:
    explicit CViewContentManager(CViewContentManagerStorage* pStorage);

    std::unique_ptr<IContent> m_pContent;
    std::unique_ptr<CContentViewController> m_pController;
    std::unique_ptr<CContentHighLighter> m_pHighLighter;
    std::unique_ptr<CContentNavigator> m_pNavigator;
    std::wstring m_sName;
    CViewContentManagerStorage* m_pStorage;
    std::shared_ptr<CDynCSSCodeContentFiller> m_pDynFiller;
};

class ICodeViewContentManager
{
public:
    virtual IViewContentManager* GetViewContentManager() = 0;
    // Null before Create.
    virtual ICodeContent* GetCodeContent() = 0;
    virtual QM::SDK::IStandartView* GetView() = 0;
    virtual CCodeContentImpl* GetContent() = 0;

protected:
    virtual ~ICodeViewContentManager() = default;
};

class CCodeViewContentManager : public ICodeViewContentManager, public CViewContentManager
{
public:
    ~CCodeViewContentManager() override;
    IViewContentManager* GetViewContentManager() override { return this; }
    ICodeContent* GetCodeContent() override;
    CContentFillerManager* GetFillerManager() const { return m_pFillerManager; }

protected:
    CCodeViewContentManager(CViewContentManagerStorage* pStorage, CContentFillerManager* pFillerManager)
        : CViewContentManager(pStorage), m_pFillerManager(pFillerManager)
    {
    }

    CContentFillerManager* m_pFillerManager;
};

// The page's HTML source pane, over the frame's source view.
class CHTMLCodeViewContentManager : public CCodeViewContentManager
{
public:
    CHTMLCodeViewContentManager(CViewContentManagerStorage* pStorage, CContentFillerManager* pMainManager,
                                CFrameStorage* pFrame);
    ~CHTMLCodeViewContentManager() override;

    void CreateNavigator() override;
    void CreateHighLighter() override;
    void CreateContent() override;
    // The base's, then the content to the navigator's code face and the highlighter.
    void Create() override;
    // The controller (given the CSS pane's filler), the source's buffer to the content, the
    // controller to the navigator, then the base's.
    void Bind() override;

    QM::SDK::IStandartView* GetView() override { return m_pView; }
    CCodeContentImpl* GetContent() override;
    CHTMLCodeContent* GetHTMLContent() const;
    CCodeContentNavigator* GetCodeNavigator() const;
    CHTMLCodeViewController* GetHTMLController() const;

private:
    CFrameStorage* m_pFrame;
    QM::SDK::IStandartView* m_pView;
};

// The page pane: the page's live elements.
class CHTMLDOMViewContentManager : public CViewContentManager
{
public:
    CHTMLDOMViewContentManager(CViewContentManagerStorage* pStorage, CContentFillerManager* pMainManager,
                               CContentFillerManager* pCSSManager,
                               IHandlerStorage<IInspectorHandler>* pInspectorHandlers);
    ~CHTMLDOMViewContentManager() override;

    void CreateNavigator() override;
    void CreateHighLighter() override;
    void CreateContent() override;
    // The base's, then the content to the highlighter.
    void Create() override;
    // The controller over the frame's inspector browser, then the base's.
    void Bind() override;

    CHTMLDOMContent* GetDOMContent() const;
    CHTMLDOMContentNavigator* GetDOMNavigator() const;
    CHTMLDOMContentViewController* GetDOMController() const;

private:
    CContentFillerManager* m_pMainManager;
    CContentFillerManager* m_pCSSManager;
    IHandlerStorage<IInspectorHandler>* m_pInspectorHandlers;
};

// The read-only parts of the CSS pane belong to its content and its controller; the pane's
// filler marks them as it decorates the pane.
class CCodeReadOnlyManager
{
public:
    CCodeReadOnlyManager(CDynCSSCodeContent* pContent, CDynCSSViewController* pController)
        : m_pContent(pContent), m_pController(pController)
    {
    }
    CDynCSSCodeContent* GetContent() const { return m_pContent; }
    CDynCSSViewController* GetController() const { return m_pController; }

private:
    CDynCSSCodeContent* m_pContent;
    CDynCSSViewController* m_pController;
};

// The CSS pane: the selected element's rules as the pane's text. Its content is the page side's
// buffer CSS content; the pane's text is the dynamic CSS code content beside it.
class CDynCSSCodeViewContentManager : public CViewContentManager
{
public:
    CDynCSSCodeViewContentManager(CViewContentManagerStorage* pStorage, CContentFillerManager* pCSSManager,
                                  CFrameStorage* pFrame);
    // The read-only manager, the observer and the pane's content go before the base's parts.
    ~CDynCSSCodeViewContentManager() override;

    void CreateNavigator() override;
    void CreateHighLighter() override;
    void CreateContent() override;
    // The base's, then the highlighted-node observer and the pane's content to the highlighter.
    void Create() override;
    // Only when the frame has its CSS pane's view: the view to the highlighter, the view's
    // buffer to the pane's content (updated), the controller, a new read-only manager, the
    // filler to the controller, the code side's buffer content to the highlighter, then the
    // base's. Without the view nothing at all.
    void Bind() override;

    // The code side's rules, which the highlighter shows; set before Bind.
    void SetBufferCSSCodeContent(CBufferCSSCodeContent* pContent) { m_pCodeBuffer = pContent; }
    CBufferCSSContent* GetBufferContent() const;
    CDynCSSCodeContent* GetDynContent() const { return m_pDynContent.get(); }
    CDynCSSCodeContentHighLighter* GetDynHighLighter() const;
    CHighLightedNodeObserver* GetObserver() const { return m_pObserver.get(); }
    CCodeReadOnlyManager* GetReadOnlyManager() const { return m_pReadOnly.get(); }
    CDynCSSViewController* GetDynController() const;
    CContentFillerManager* GetFillerManager() const { return m_pCSSManager; }

private:
    CContentFillerManager* m_pCSSManager;
    std::unique_ptr<CDynCSSCodeContent> m_pDynContent;
    std::unique_ptr<CHighLightedNodeObserver> m_pObserver;
    std::unique_ptr<CCodeReadOnlyManager> m_pReadOnly;
    CBufferCSSCodeContent* m_pCodeBuffer = nullptr;
    CFrameStorage* m_pFrame;
};

// One CSS text's pane: a style sheet's document, or the page's own style blocks.
class CStaticCSSCodeViewContentManager : public CCodeViewContentManager
{
public:
    // The view's edit view is kept; the code side's buffer content is not owned.
    CStaticCSSCodeViewContentManager(CViewContentManagerStorage* pStorage, CContentFillerManager* pFillerManager,
                                     CFrameStorage* pFrame, QM::SDK::IStandartView* pView,
                                     CBufferCSSCodeContent* pCodeBuffer);
    ~CStaticCSSCodeViewContentManager() override;

    void CreateNavigator() override;
    void CreateHighLighter() override;
    void CreateContent() override;
    // The controller, the file's buffer and edit view to the content, the filler to the
    // controller, the file's path to the content, then the base's.
    void Bind() override;

    QM::SDK::IStandartView* GetView() override { return m_pView; }
    CCodeContentImpl* GetContent() override;
    CStaticCSSCodeContent* GetStaticContent() const;
    QM::Editor::IViewEdit* GetViewEdit() const { return m_pEdit; }

private:
    CBufferCSSCodeContent* m_pCodeBuffer;
    QM::SDK::IStandartView* m_pView;
    QM::Editor::IViewEdit* m_pEdit;
    CFrameStorage* m_pFrame;
};

} // namespace QM::PagePeek
