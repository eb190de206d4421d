#pragma once
// The plug-ins' hold on the preview and the inspector. For every frame that is built, each
// registered IHTMLManager that recognises the frame's document gives a wrapper for the
// inspector and one for the preview; they are adapted here to the inspector's handlers and to a
// handler of the "Preview" mode. The first adapters of a document serve it until it closes.

#include "Interface/PagePeek/IInspectorManager.h"
#include "Interface/PagePeek/IModeViewHandler.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <map>
#include <memory>
#include <vector>

namespace QM::SDK
{
class IDocument;
}

namespace QM::PagePeek
{

class CFrameStorage;
class CWebBrowserComponent;
class CContentFillingHandler;
class CCodeContentNavigator;
class CHTMLCodeViewContentManager;
class CInspector;

// The inspector wrapper of a plug-in as the inspector's navigator and highlighter handler.
class CHTMLCodeInspectingHandler : public ICodeContentNavigatorHandler, public IContentHighLighterHandler
{
public:
    // Takes the wrapper over.
    CHTMLCodeInspectingHandler(IHTMLInspectorHandlerWraper* pWrapper, CWebBrowserComponent* pComponent);
    ~CHTMLCodeInspectingHandler() override;
    CHTMLCodeInspectingHandler(const CHTMLCodeInspectingHandler&) = delete;
    CHTMLCodeInspectingHandler& operator=(const CHTMLCodeInspectingHandler&) = delete;

    bool IsEnabled() override { return true; }
    // The caret moved in the template: the element the template's position makes in the page's
    // HTML code is selected through the source pane's navigator (with an empty reason), as a
    // caret move in plain HTML selects its element. Nothing before a navigator was attached.
    void OnSourcePosition(int x, int y) override;
    void MapFromSourcePosition(QM::SyntaxParser::CIterator& position, int x, int y) override;
    // An element of the page was picked (or reached from another pane): the source's caret
    // goes to the place the wrapper maps the element's start to, an empty selection brought into
    // sight. The source pane's own navigation leaves the caret where the user put it. Taken in
    // place of the pane's own highlight, which would put the caret at the page's position.
    bool OnHighLight(std::shared_ptr<IContentNode> pNode, std::wstring sReason) override;

    // Joins the source pane's navigator: first among the plug-in handlers it asks at every caret
    // move. Not owned; the pane's owner detaches before the navigator goes.
    void AttachCodeNavigator(CCodeContentNavigator* pNavigator);
    void DetachCodeNavigator();
    // The inspector is ready: the wrapper becomes the first text source of the page's HTML code
    // (what the inspector shows is the page the plug-in builds, not the document's own text),
    // and the adapter joins the source pane's navigator and highlighter and hears the main
    // filler manager. The page is made afresh at the next fill.
    void OnInspectorStarted(CInspector* pInspector);
    // Out of the inspector's contents, navigator, highlighter and manager, before they go.
    void DetachInspector();

    IHTMLInspectorHandlerWraper* GetWrapper() const { return m_pWrapper; }
    CContentFillingHandler* GetContentFillingHandler() const { return m_pFilling.get(); }

private:
    IHTMLInspectorHandlerWraper* m_pWrapper;
    CWebBrowserComponent* m_pComponent;
    std::unique_ptr<CContentFillingHandler> m_pFilling;
    CCodeContentNavigator* m_pNavigator = nullptr;
    CInspector* m_pInspector = nullptr;
    CHTMLCodeViewContentManager* m_pCodeManager = nullptr;
    boost::signals2::scoped_connection m_changes;
};

// The same wrapper as a handler of the inspector's content filler manager.
class CContentFillingHandler : public IContentFillerManagerHandler
{
public:
    explicit CContentFillingHandler(IHTMLInspectorHandlerWraper* pWrapper) : m_pWrapper(pWrapper) {}

    bool IsEnabled() override { return true; }
    void OnContentFilled(IContent*, std::shared_ptr<IContentNode>) override {}
    void OnContentChanging(IContent* pContent, std::shared_ptr<IContentNode> pRoot) override;
    void OnContentChanged(IContent* pContent, std::shared_ptr<IContentNode> pRoot) override;
    void ApplyChanges();

private:
    IHTMLInspectorHandlerWraper* m_pWrapper;
};

// The preview wrapper of a plug-in as a handler of the "Preview" mode: while its document is
// the active one, the preview shows the page the plug-in renders.
class CPreviewHandler : public IModeViewHandler
{
public:
    // Takes the wrapper over and registers with the "Preview" mode storage.
    CPreviewHandler(IHTMLPreviewHandlerWraper* pWrapper, CWebBrowserComponent* pComponent,
                    QM::SDK::IDocument* pDocument);
    ~CPreviewHandler() override;
    CPreviewHandler(const CPreviewHandler&) = delete;
    CPreviewHandler& operator=(const CPreviewHandler&) = delete;

    bool IsEnabled() override;
    void OnModeActivated(QM::SDK::IDocument* pDocument) override;
    void OnModeDeactivated(QM::SDK::IDocument*) override {}

    IHTMLPreviewHandlerWraper* GetWrapper() const { return m_pWrapper; }

private:
    IHTMLPreviewHandlerWraper* m_pWrapper;
    CWebBrowserComponent* m_pComponent;
    QM::SDK::IDocument* m_pDocument;
};

class CInspectorManager : public IInspectorManager, public boost::signals2::trackable
{
public:
    // Listens to the component's sigFrameAttached.
    explicit CInspectorManager(CWebBrowserComponent* pComponent);
    ~CInspectorManager() override;
    CInspectorManager(const CInspectorManager&) = delete;
    CInspectorManager& operator=(const CInspectorManager&) = delete;

    void AddHandler(std::shared_ptr<IHTMLManager> pManager) override;
    void OfferDocumentsAgain() override;

    // A frame storage was built for the document.
    void OnFrameAttached(QM::SDK::IDocument* pDocument);
    // Both adapters of the document go.
    void OnDocumentClosing(QM::SDK::IDocument* pDocument);
    // A frame no manager took went: its document is offered no more.
    void OnFrameDetached(QM::SDK::IDocument* pDocument);

    std::shared_ptr<CHTMLCodeInspectingHandler> GetInspectorHandler(QM::SDK::IDocument* pDocument) const;
    std::shared_ptr<CPreviewHandler> GetPreviewHandler(QM::SDK::IDocument* pDocument) const;

private:
    // Each plug-in manager that wants the document hands over its handlers, which the frame's
    // inspector holds; false when none wants it.
    bool Attach(QM::SDK::IDocument* pDocument, CFrameStorage* pFrameStorage);

    CWebBrowserComponent* m_pComponent;
    // The documents of frames no manager took, until their frames go.
    std::vector<QM::SDK::IDocument*> m_vUntaken;
    std::map<QM::SDK::IDocument*, std::shared_ptr<CHTMLCodeInspectingHandler>> m_mapInspectorHandlers;
    std::map<QM::SDK::IDocument*, std::shared_ptr<CPreviewHandler>> m_mapPreviewHandlers;
    std::vector<std::shared_ptr<IHTMLManager>> m_vManagers;
};

} // namespace QM::PagePeek
