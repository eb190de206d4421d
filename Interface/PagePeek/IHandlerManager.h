#pragma once
// The three mode-view handler storages of the preview, one per mode of a document frame. Code
// that reacts when a mode is shown or hidden adds its IModeViewHandler to the storage of that
// mode (Lib/handlers/ModeViewHandlerStorage.h defines the storage).

namespace QM::PagePeek
{

class CModeViewHandlerStorage;

class IHandlerManager
{
public:
    // "View in code" (translated); null only when the caption is missing.
    virtual CModeViewHandlerStorage* GetViewInCodeHandlers() = 0;
    // "Preview".
    virtual CModeViewHandlerStorage* GetPreviewHandlers() = 0;
    // "Toogle inspector".
    virtual CModeViewHandlerStorage* GetInspectorHandlers() = 0;

protected:
    virtual ~IHandlerManager() = default;
};

} // namespace QM::PagePeek
