#pragma once
// The editor's core of one open document: its text and its undo stack, and
// the maker of the edit views that show it. The editor component makes one
// per document; the host document keeps it for the document's lifetime and
// frees it with Release, after the views it made are gone.

#include "Interface/Base/IBase.h"

#include <string>

namespace QM::SDK
{
class ICodeColapsingManager;
} // namespace QM::SDK

namespace QM::Editor
{

class IDocBuffer;
class IFontColorBuffer;
class IUndoRedo;
class IViewEdit;
class IWnd;

class IController : public QM::Base::IBase
{
public:
    // Release (of IBase) tells the editor component, then frees the
    // controller with its text and its undo stack.

    virtual IDocBuffer* GetDocBuffer() = 0;
    // The colouring face of the same buffer.
    virtual IFontColorBuffer* GetTextBuffer() = 0;
    // A new edit view of this document in pWnd; the caller owns it and must
    // release it before the controller.
    virtual IViewEdit* CreateViewEdit(IWnd* pWnd, QM::SDK::ICodeColapsingManager* pManager) = 0;
    virtual IUndoRedo* GetUndoRedo() = 0;
    virtual void SetUndoFlag(int nFlag) = 0;
    // Replaces the whole text and empties the undo stack.
    virtual void SetText(const std::wstring& sText) = 0;
};

} // namespace QM::Editor
