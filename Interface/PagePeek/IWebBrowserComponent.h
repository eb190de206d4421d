#pragma once
// The web-browser preview component, found in the application's component
// storage under "IWebBrowserComponent", as the editor's views read it: the
// inspector of the current frame and its CSS-inheritance marker.

#include "Interface/SDK/Component.h"

namespace QM::SDK
{
class IApplication;
}
namespace QM::Editor
{
class IViewEdit;
class CViewTextIterator;
} // namespace QM::Editor

namespace QM::PagePeek
{

class IClassFinder;

// Marks CSS text in the editor that the page's styles override by inheritance.
class ICSSInheritanceMarker
{
public:
    // True when the CSS text at pos in pView is overridden by inheritance.
    virtual bool IsOverridden(QM::Editor::IViewEdit* pView, const QM::Editor::CViewTextIterator& pos) = 0;

protected:
    virtual ~ICSSInheritanceMarker() = default;
};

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
    // The inspector of the current frame; raises QM::Base::CCriticalError
    // when there is no current frame.
    virtual IInspector* GetCurrentInspector() = 0;
    // The CSS class finder; null while the preview has none.
    virtual IClassFinder* GetClassFinder() { return nullptr; }
};

} // namespace QM::PagePeek
