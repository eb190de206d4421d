#pragma once
// The caret of an edit view: the layer's drawn caret placed at the end of the
// selection, shown while the view has the keyboard focus and the caret lies
// in the text area; and the repaints that display settings ask for.

#include "Interface/Base/IBase.h"
#include "Interface/Editor/ITextProcessorState.h"

#include <boost/signals2/trackable.hpp>

namespace Win
{
class CWnd;
}

namespace QM::Editor
{

class IViewEdit;

class CTextProcessorState : public ITextProcessorState, public boost::signals2::trackable
{
public:
    CTextProcessorState() = default;
    ~CTextProcessorState() override;
    CTextProcessorState(const CTextProcessorState&) = delete;
    CTextProcessorState& operator=(const CTextProcessorState&) = delete;

    void Init(IViewEdit* pView);
    void SetCaretWithoutFocus(int nWord) override { m_nCaretWithoutFocus = nWord; }

    void UpdateCaret();
    void HideCaret();
    void Repaint();
    void RepaintPairs();
    // Asks the window to paint again what changed since the last time: the view lines the view
    // buffer laid out again (down to the bottom when their count changed) and the rows of the
    // caret's line before and now; the whole window when it scrolled or a selection is or was
    // shown. A keystroke thus repaints its own lines, not the window.
    void RepaintChanges();
    // Asks the window to paint again the rows of view lines nFirst to nLast (nLast INT_MAX: down
    // to its bottom), the margins beside them included.
    static void InvalidateRows(IViewEdit* pView, int nFirst, int nLast);

    int m_nValid = QM::Base::kValidAlive;

private:
    void OnSetFocus(Win::CWnd* pLost);
    void OnKillFocus(Win::CWnd* pGets);
    bool HasFocus();

    // The client rows (top, bottom) of the view lines of the caret's document line.
    void RepaintChangedRows();
    void CaretRows(int* pnTop, int* pnBottom);
    static void InvalidateClientRows(IViewEdit* pView, int nTop, int nBottom);

    IViewEdit* m_pView = nullptr;
    int m_nCaretWithoutFocus = 0;
    bool m_bFocus = false;
    // What the window showed at the last request to paint.
    bool m_bShownKnown = false;
    bool m_bSelectionShown = false;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    int m_nCaretTop = 0;
    int m_nCaretBottom = 0;
};

} // namespace QM::Editor
