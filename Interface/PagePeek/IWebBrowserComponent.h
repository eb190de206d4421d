#pragma once
// The web-browser preview component (PagePeek.so), found in the application's component
// storage under "IWebBrowserComponent". It follows every document frame and gives plug-ins the
// handler manager, the inspector manager, the frame storages, the current inspector and the
// current preview.

#include "Interface/SDK/Component.h"

#include <boost/signals2/signal.hpp>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace QM::PagePeek
{

class IClassFinder;
class IHandlerManager;
class IInspectorManager;
class IUIManager;
class IWebBrowserModeView;

class IContentFillerManager;
class IInspectorHandler;
class IViewContentManager;
template <class I> class IHandlerStorage;

// The inspector of a document frame: started while the frame shows its "Toogle inspector" mode.
class IInspector
{
public:
    // Where components register to hear that inspection starts and stops.
    virtual IHandlerStorage<IInspectorHandler>* GetHandlerStorage() = 0;
    // The manager that fills the inspector's panes.
    virtual IContentFillerManager* GetContentFillerManager() = 0;
    // While the inspector mode is shown.
    virtual bool IsStarted() = 0;
    // The managers of the page's source pane and of the page; null before the inspector is set up.
    virtual IViewContentManager* GetHTMLCodeViewContentManager() = 0;
    virtual IViewContentManager* GetHTMLDOMViewContentManager() = 0;
    // The panes filled again from the source, once the inspector has been started.
    virtual void Refresh() = 0;
    virtual void CreateHandlerStorage() = 0;
    virtual void CreateStateSystem() = 0;

protected:
    virtual ~IInspector() = default;
};

class IWebBrowserComponent : public QM::SDK::IComponent1<QM::SDK::IApplication>
{
public:
    // A frame storage was built for a frame; the document of the frame's text view.
    boost::signals2::signal<void(QM::SDK::IDocument*)> sigFrameAttached;
    // A frame storage is being destroyed; the same document.
    boost::signals2::signal<void(QM::SDK::IDocument*)> sigFrameDetached;

    virtual IHandlerManager* GetHandlerManager() = 0;
    // The inspector of the current frame (null while the frame has none); raises
    // QM::Base::CCriticalError when there is no current frame.
    virtual IInspector* GetCurrentInspector() = 0;
    // The preview of the current frame; null when there is no current frame or it has no
    // preview.
    virtual IWebBrowserModeView* GetCurrentWebBrowserView() = 0;
    virtual IInspectorManager* GetInspectorManager() = 0;
    virtual IUIManager* GetUIManager() = 0;
    // The CSS class finder; null while the preview has none.
    virtual IClassFinder* GetClassFinder() = 0;
};

} // namespace QM::PagePeek
