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

    int m_nValid = QM::Base::kValidAlive;

private:
    void OnSetFocus(Win::CWnd* pLost);
    void OnKillFocus(Win::CWnd* pGets);
    bool HasFocus();

    IViewEdit* m_pView = nullptr;
    int m_nCaretWithoutFocus = 0;
    bool m_bFocus = false;
};

} // namespace QM::Editor
