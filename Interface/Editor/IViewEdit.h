#pragma once
// The edit view of one document in one host window: the one object through
// which everybody reads and changes the text shown there. It holds no text
// itself; its parts do, and it hands them out.

#include "Interface/Base/IBase.h"

namespace QM::SDK
{
class IApplication;
class ICodeColapsingManager;
class IDocument;
} // namespace QM::SDK

namespace QM::Editor
{

class ICharSizeInfo;
class IDocBuffer;
class ILinkManager;
class IPairHighlight;
class IReadOnlyManager;
class ISettings;
class ITextProcessor;
class IUndoRedo;
class IViewBuffer;
class IViewScreen;

class IViewEdit : public QM::Base::IBase
{
public:
    // Release (of IBase) destroys the view.

    virtual IViewBuffer* GetViewBuffer() = 0;
    // The document buffer of the view's controller.
    virtual IDocBuffer* GetDocBuffer() = 0;
    // The folding manager of the host window.
    virtual QM::SDK::ICodeColapsingManager* GetCodeColapsingManager() = 0;
    virtual ITextProcessor* GetTextProcessor() = 0;
    virtual ILinkManager* GetLinkManager() = 0;
    // The view's character metrics.
    virtual ICharSizeInfo* GetCharSizeInfo() = 0;
    // The editor component's settings.
    virtual ISettings* GetSettings() = 0;
    // The undo stack of the view's controller.
    virtual IUndoRedo* GetUndoRedo() = 0;
    virtual QM::SDK::IApplication* GetApplication() = 0;
    // The margins and the text area of the host window.
    virtual IViewScreen* GetViewScreen() = 0;
    virtual IPairHighlight* GetPairHighlight() = 0;
    virtual IReadOnlyManager* GetReadOnlyManager() = 0;
    // The host document, null until the host sets it.
    virtual QM::SDK::IDocument* GetDocument() = 0;
};

} // namespace QM::Editor
