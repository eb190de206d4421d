#pragma once
// The in-place editor of an item's label in the shared tree control. Enter
// accepts the label, Escape drops it, the up and down arrows close it and
// tell the owner to move; the owner reads the accepted flag afterwards.

#include "Win/Gui/Dialog.h"

#include <boost/signals2/signal.hpp>

#include <string>

class CTreeEdit : public Win::CEdit
{
public:
    boost::signals2::signal<void(int nKey)> sigArrowKey;
    boost::signals2::signal<void()> sigKillFocus;

    // 1 once Enter has accepted the label.
    int m_nAccepted = 0;
    // A text kept for the owner (the item's original label, say).
    std::wstring m_sText;
    int m_nFlag = 1;
    // Set by the owner to forbid changes; cleared when the window is created.
    bool m_bReadOnly = false;

    // Enter, Escape and the up and down arrows close the editor: it hides at once and is
    // destroyed as soon as the key has been delivered (the next turn of the message loop).
    bool PreTranslateMessage(Win::MSG* pMsg) override;
    bool IsClosing() const { return m_bClosing; }

protected:
    int OnCreate() override;
    void OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;
    void OnChar(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;
    void OnKillFocus(Win::CWnd* pNewWnd) override;

private:
    void Close();

    bool m_bClosing = false;
};
