#pragma once
// Code that reacts when one of a document frame's modes (code, preview, inspector) is shown or
// hidden. Handlers register with the mode's storage of the handler manager
// (IWebBrowserComponent::GetHandlerManager).

namespace QM::SDK
{
class IDocument;
}

namespace QM::PagePeek
{

class IModeViewHandler
{
public:
    // A disabled handler is skipped.
    virtual bool IsEnabled() = 0;
    // The mode became the frame's current one; the document of the frame's text view.
    virtual void OnModeActivated(QM::SDK::IDocument* pDocument) = 0;
    // The mode stopped being the current one.
    virtual void OnModeDeactivated(QM::SDK::IDocument* pDocument) = 0;
    virtual ~IModeViewHandler() = default;
};

} // namespace QM::PagePeek
