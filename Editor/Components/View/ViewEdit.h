#pragma once
// The edit view: the hub of one document shown in one host window. It builds
// and owns the per-view parts (character metrics, text settings, and the
// layout, selection, mouse and command parts as they join it), wires them to
// the host window's signals and hands them out. It holds no text, draws
// nothing and handles no key itself.

#include "Editor/Components/View/CharInfo.h"
#include "Editor/Components/View/ScrollBarProcessor.h"
#include "Interface/Editor/IViewEdit.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <vector>

namespace QM::Editor
{

class CACListBox;
class CAutoFillManager;
class CController;
class CLinkManager;
class CMouseControllerNew;
class CInternalCommand;
class CPairHighlight;
class CReadOnlyManager;
class CTextProcessor;
class CTextProcessorState;
class CTextSettings;
class CViewBufferNew;
class CViewScreenImpl;

class CViewEdit : public IViewEdit, public boost::signals2::trackable
{
public:
    // Made only by the controller's CreateViewEdit. Raises CAccessViolation,
    // with nothing left behind, when the window or the editor is gone.
    CViewEdit(CController* pController, IWnd* pWnd, QM::SDK::IApplication* pApp,
              QM::SDK::ICodeColapsingManager* pManager);
    ~CViewEdit() override;
    CViewEdit(const CViewEdit&) = delete;
    CViewEdit& operator=(const CViewEdit&) = delete;

    // Registers the maker of edit views with the controllers.
    static void RegisterWithControllers();

    // IViewEdit
    void Release() override;
    IWnd* GetWnd() override;
    IViewBuffer* GetViewBuffer() override;
    ITextSettings* GetTextSettings() override;
    IDocBuffer* GetDocBuffer() override;
    void SetCodeColapsingManager(QM::SDK::ICodeColapsingManager* pManager) override;
    QM::SDK::ICodeColapsingManager* GetCodeColapsingManager() override;
    ITextProcessor* GetTextProcessor() override;
    ILinkManager* GetLinkManager() override;
    ICharSizeInfo* GetCharSizeInfo() override;
    ISettings* GetSettings() override;
    IUndoRedo* GetUndoRedo() override;
    QM::SDK::IApplication* GetApplication() override;
    IViewScreen* GetViewScreen() override;
    IClipboard* GetClipboard() override;
    int ShowACList(const std::vector<std::shared_ptr<IACItem>>& aItems) override;
    IURBase* CreateURBase() override;
    IUndoRedoRecord* CreateURInsert(const SViewRange& range, const std::wstring& sText, bool bBlock) override;
    IUndoRedoRecord* CreateURDelete(const SViewRange& range) override;
    IUndoRedoRecord* CreateURBlockInsert(const SViewRange& range, const std::wstring& sText) override;
    int ShowContextMenu(int x, int y) override;
    IPairHighlight* GetPairHighlight() override;
    IAutoFillManager* GetAutoFillManager() override;
    void Print(Win::CDC* pPrinterDC, int nFirstLine, int nLastLine, int nSelectionOnly, int nWholeDocument,
               const std::wstring& sDocName) override;
    void NotifyChanged() override;
    CTextProcessorState* GetTextProcessorState() override;
    ITextProcessorState* GetTextProcessorStateFace() override;
    IReadOnlyManager* GetReadOnlyManager() override;
    void Refresh() override;
    void SetDocument(QM::SDK::IDocument* pDocument) override;
    QM::SDK::IDocument* GetDocument() override;

    // The completion list; null for a view without a window.
    CACListBox* GetACListBox() { return m_pACList.get(); }

private:
    // The host's set-cursor question: true when the view set the cursor.
    bool OnSetCursor(int x, int y);
    // A context menu asked for at a screen point (a right click, or the keyboard at the caret):
    // the editor context menu when the point or the mouse is over the text area; 1 when shown.
    int OnContextMenu(int x, int y);
    // The document's colours of lines [nFirst, nEnd) changed: they are laid out and drawn again.
    void OnColorsChanged(int nFirst, int nEnd);

    CController* m_pController;
    IWnd* m_pWnd;
    QM::SDK::IApplication* m_pApp;
    QM::SDK::ICodeColapsingManager* m_pCodeColapsingManager;
    QM::SDK::IDocument* m_pDocument = nullptr;
    CCharInfo m_charInfo;
    CScrollBarProcessor m_scrollBars;
    struct SScreenRelease
    {
        void operator()(CViewScreenImpl* p) const;
    };
    std::unique_ptr<CViewScreenImpl, SScreenRelease> m_pViewScreen;
    std::unique_ptr<CTextSettings> m_pTextSettings;
    std::unique_ptr<CViewBufferNew> m_pViewBuffer;
    std::unique_ptr<CTextProcessor> m_pTextProcessor;
    std::unique_ptr<CTextProcessorState> m_pTextProcessorState;
    std::unique_ptr<CReadOnlyManager> m_pReadOnlyManager;
    std::unique_ptr<CLinkManager> m_pLinkManager;
    std::unique_ptr<CMouseControllerNew> m_pMouse;
    std::unique_ptr<CPairHighlight> m_pPairHighlight;
    std::unique_ptr<CAutoFillManager> m_pAutoFill;
    // The key and editing commands, in the order they see each event.
    std::vector<CInternalCommand*> m_aCommands;
    // Made hidden with the view when it has a window to belong to.
    std::unique_ptr<CACListBox> m_pACList;
};

} // namespace QM::Editor
