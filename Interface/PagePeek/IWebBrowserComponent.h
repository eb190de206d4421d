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
namespace QM::Editor
{
class IViewEdit;
class CViewTextIterator;
} // namespace QM::Editor

namespace QM::PagePeek
{

class IClassFinder;
class IHandlerManager;
class IInspectorManager;
class IUIManager;
class IWebBrowserModeView;

// Marks CSS text in the editor that the page's styles override by inheritance.
class ICSSInheritanceMarker
{
public:
    // True when the CSS text at pos in pView is overridden by inheritance.
    virtual bool IsOverridden(QM::Editor::IViewEdit* pView, const QM::Editor::CViewTextIterator& pos) = 0;

protected:
    virtual ~ICSSInheritanceMarker() = default;
};

// The inspector of a document frame, as the editor's views read it.
class IInspector
{
public:
    // Null while there is no marker.
    virtual ICSSInheritanceMarker* GetCSSInheritanceMarker() = 0;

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
