#pragma once
// The edit view of one document in one host window: the one object through
// which everybody reads and changes the text shown there. It holds no text
// itself; its parts do, and it hands them out.

#include "Interface/Base/IBase.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CDC;
class CCmdUI;
} // namespace Win

namespace QM::SDK
{
class IApplication;
class ICodeColapsingManager;
class IDocument;
} // namespace QM::SDK

namespace QM::Editor
{

class IACItem;
class IAutoFillManager;
class ICharSizeInfo;
class IClipboard;
class IDocBuffer;
class ILinkManager;
class IPairHighlight;
class IReadOnlyManager;
class ISettings;
class ITextProcessor;
class ITextSettings;
class IUndoRedo;
class IUndoRedoRecord;
class IURBase;
class IViewBuffer;
class IViewScreen;
class IWnd;
class CTextProcessorState;
class ITextProcessorState;
struct SViewRange;

// Combines int answers: every slot runs in connection order, the result is
// the largest answer, 0 when nothing is connected.
struct maximum
{
    using result_type = int;
    template <class It> int operator()(It first, It last) const
    {
        int nMax = 0;
        bool bAny = false;
        for (; first != last; ++first)
        {
            const int n = *first;
            if (!bAny || n > nMax)
                nMax = n;
            bAny = true;
        }
        return nMax;
    }
};

class IViewEdit : public QM::Base::IBase
{
public:
    // A named editing command ("&Copy", "Select &All"...) is asked to act; the
    // command of that caption answers 1.
    boost::signals2::signal<int(const std::wstring&), maximum> sigExecuteCommand;
    // The menu entry of a named command asks for its state.
    boost::signals2::signal<void(const std::wstring&, Win::CCmdUI*)> sigUpdateCommandUI;
    // A completion entry has just applied itself.
    boost::signals2::signal<void(std::shared_ptr<IACItem>)> sigACItemApplied;
    // Raised by NotifyChanged.
    boost::signals2::signal<void()> sigChanged;

    // Release (of IBase) destroys the view.

    // The host window; CAccessViolation when it is gone.
    virtual IWnd* GetWnd() = 0;
    virtual IViewBuffer* GetViewBuffer() = 0;
    virtual ITextSettings* GetTextSettings() = 0;
    // The document buffer of the view's controller.
    virtual IDocBuffer* GetDocBuffer() = 0;
    virtual void SetCodeColapsingManager(QM::SDK::ICodeColapsingManager* pManager) = 0;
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
    // The editor component's clipboard.
    virtual IClipboard* GetClipboard() = 0;
    // Shows the completion list at the caret; 0 when the list is empty
    // (nothing shown), 1 otherwise (also when the list is already shown).
    virtual int ShowACList(const std::vector<std::shared_ptr<IACItem>>& aItems) = 0;
    // A new, empty undo group; the caller owns it.
    virtual IURBase* CreateURBase() = 0;
    // A record that inserts sText at the range (as a column when bBlock).
    virtual IUndoRedoRecord* CreateURInsert(const SViewRange& range, const std::wstring& sText,
                                            bool bBlock) = 0;
    // A record that deletes the range (a block range line by line).
    virtual IUndoRedoRecord* CreateURDelete(const SViewRange& range) = 0;
    virtual IUndoRedoRecord* CreateURBlockInsert(const SViewRange& range, const std::wstring& sText) = 0;
    // The editor context menu at a screen point.
    virtual int ShowContextMenu(int x, int y) = 0;
    virtual IPairHighlight* GetPairHighlight() = 0;
    virtual IAutoFillManager* GetAutoFillManager() = 0;
    // Prints the whole document (nWholeDocument set, checked first), else the
    // selection (nSelectionOnly set), else the 1-based lines nFirstLine to
    // nLastLine, on a printer context the caller made; sDocName names the job.
    // Failures are shown to the user, never thrown.
    virtual void Print(Win::CDC* pPrinterDC, int nFirstLine, int nLastLine, int nSelectionOnly,
                       int nWholeDocument, const std::wstring& sDocName) = 0;
    // Raises sigChanged.
    virtual void NotifyChanged() = 0;
    virtual CTextProcessorState* GetTextProcessorState() = 0;
    // The same object as its interface, for the components outside the editor; null for a view
    // without a caret of its own.
    virtual ITextProcessorState* GetTextProcessorStateFace() { return nullptr; }
    virtual IReadOnlyManager* GetReadOnlyManager() = 0;
    // Called once by the host after it made the view: the layout registers
    // with the text settings and the caret starts following the selection.
    virtual void Refresh() = 0;
    virtual void SetDocument(QM::SDK::IDocument* pDocument) = 0;
    // The host document, null until the host sets it.
    virtual QM::SDK::IDocument* GetDocument() = 0;
};

} // namespace QM::Editor
