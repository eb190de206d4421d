#pragma once
// The inspector of one document frame. It owns what inspects the frame's page: the binds between
// source and page nodes, the storage of the handlers told that inspection starts and stops, the
// main content filler manager, the panes' view content managers and the inspector's state
// machine. Its mode-view handler, in the broadcast list of the frame's inspector group, starts it
// when the group is shown and stops it when the group is hidden. User-interface thread only.

#include "Interface/PagePeek/IModeViewHandler.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace QM::SDK
{
class IView;
}

namespace QM::PagePeek
{

class CContentFillerManager;
class CFrameStorage;
class CInspector;
class CInspectorStateSystem;
class CNodeBindStorage;
class CViewContentManagerStorageWithCSS;
template <class I> class CHandlerStorage;

class CInspectorModeViewHandler : public IModeViewHandler
{
public:
    CInspectorModeViewHandler(CInspector* pInspector, CFrameStorage* pFrame)
        : m_pInspector(pInspector), m_pFrame(pFrame)
    {
    }
    bool IsEnabled() override { return true; }
    void OnModeActivated(QM::SDK::IDocument*) override;
    void OnModeDeactivated(QM::SDK::IDocument*) override;

private:
    CInspector* m_pInspector;
    CFrameStorage* m_pFrame;
};

class CInspector : public IInspector
{
public:
    // Made while the frame storage is built (not owned); Init comes right after.
    explicit CInspector(CFrameStorage* pFrame);
    CInspector(const CInspector&) = delete;
    CInspector& operator=(const CInspector&) = delete;
    // The panes' storage, the filler manager, the handler storage, the state machine, the
    // mode-view handler (out of the group's list first); the bind storage, which all of them
    // hold, last.
    ~CInspector() override;

    // The state machine built and run (Empty), the mode-view handler registered with the frame's
    // inspector group, the panes bound to the frame's text view, then sigInspectorReady.
    void Init(QM::SDK::IView* pView);
    // The inspector's handlers told, the machine one state on. A pane without parser data for
    // the page (CNoSuchSynxDataException) ends the start quietly, the started flag not set.
    void Start();
    // The same with the stop notice. After a failed first start the machine stays where it is,
    // so that the next start enters Started without wiring the panes again.
    void Stop();

    // IInspector
    IHandlerStorage<IInspectorHandler>* GetHandlerStorage() override;
    IContentFillerManager* GetContentFillerManager() override;
    // The machine is in Started.
    bool IsStarted() override;
    IViewContentManager* GetHTMLCodeViewContentManager() override;
    IViewContentManager* GetHTMLDOMViewContentManager() override;
    // Once started: the source pane's change announced twice over (changing, changed), which
    // refills the panes; before the first start nothing.
    void Refresh() override;
    void CreateHandlerStorage() override;
    void CreateStateSystem() override;

    // Fired once, at the end of Init.
    boost::signals2::signal<void()> sigInspectorReady;

    bool HasBeenStarted() const { return m_nStarted != 0; }
    CInspectorStateSystem* GetStateSystem() const { return m_pStateSystem.get(); }
    CInspectorModeViewHandler* GetModeViewHandler() const { return m_pModeViewHandler.get(); }
    CNodeBindStorage* GetBindStorage() const { return m_pBindStorage.get(); }
    CContentFillerManager* GetMainFillerManager() const { return m_pFillerManager.get(); }
    CViewContentManagerStorageWithCSS* GetViewContentManagerStorage() const { return m_pStorage.get(); }
    CHandlerStorage<IInspectorHandler>* GetInspectorHandlers() const { return m_pHandlers.get(); }
    CFrameStorage* GetFrameStorage() const { return m_pFrame; }

private:
    // The inspector's handlers told of a start or a stop; none to tell is no fault.
    void NotifyHandlers(bool bStarted);
    // The mode-view storage of the frame's inspector group; null without the group.
    CHandlerStorage<IModeViewHandler>* GroupHandlers() const;

    int m_nStarted = 0;
    std::unique_ptr<CInspectorModeViewHandler> m_pModeViewHandler;
    std::unique_ptr<CNodeBindStorage> m_pBindStorage;
    CFrameStorage* m_pFrame;
    std::unique_ptr<CHandlerStorage<IInspectorHandler>> m_pHandlers;
    std::unique_ptr<CContentFillerManager> m_pFillerManager;
    std::unique_ptr<CViewContentManagerStorageWithCSS> m_pStorage;
    std::unique_ptr<CInspectorStateSystem> m_pStateSystem;
};

} // namespace QM::PagePeek
