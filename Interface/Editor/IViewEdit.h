#pragma once
// The edit view of one document in one host window: the one object through
// which everybody reads and changes the text shown there. It holds no text
// itself; its parts do, and it hands them out.

#include "Interface/Base/IBase.h"

namespace QM::Editor
{

class IDocBuffer;
class ISettings;
class ITextProcessor;
class IUndoRedo;
class IViewBuffer;

class IViewEdit : public QM::Base::IBase
{
public:
    // Release (of IBase) destroys the view.

    virtual IViewBuffer* GetViewBuffer() = 0;
    // The document buffer of the view's controller.
    virtual IDocBuffer* GetDocBuffer() = 0;
    virtual ITextProcessor* GetTextProcessor() = 0;
    // The editor component's settings.
    virtual ISettings* GetSettings() = 0;
    // The undo stack of the view's controller.
    virtual IUndoRedo* GetUndoRedo() = 0;
};

} // namespace QM::Editor
