#pragma once
// A plain window an edit view is built on outside the document windows (the control service's
// CreateWnd): it answers QM::Editor::IWnd with its own timers, its two scroll bars and a device
// context made once, turns its messages into the face's signals through the same translation
// as the document's text view, and paints double-buffered.

#include "Common/TimerController.h"
#include "Interface/Editor/IWnd.h"
#include "Quillmere/View/ScrolBarImpl.h"
#include "Quillmere/View/WndSignals.h"
#include "Win/Gui/Wnd.h"

#include <boost/signals2/trackable.hpp>

namespace QM::Editor
{
class IViewEdit;
}

namespace Controls
{

class CWndImpl : public Win::CWnd, public QM::Editor::IWnd, public boost::signals2::trackable
{
public:
    CWndImpl();
    ~CWndImpl() override;

    // QM::Editor::IWnd
    void GetClientRect(Win::RECT* pRect) override;
    QM::Base::ITimerController* GetTimerController() override { return &m_timerController; }
    Win::CDC* GetDC() override;
    Win::CWnd* GetCWnd() override { return this; }
    void CreateCaret(int x, int y, int nWidth, int nHeight) override;
    void HideCaret() override;
    void Invalidate() override;
    QM::Editor::IScrollBar* GetVertScrollBar() override { return &m_vertScrollBar; }
    QM::Editor::IScrollBar* GetHorzScrollBar() override { return &m_horzScrollBar; }
    Win::POINT ClientToScreen(Win::POINT pt) override;
    Win::POINT ScreenToClient(Win::POINT pt) override;
    void Reserved(int) override {}
    // The window goes, and the object with it.
    void Release() override;

    // The edit view built on this window: the scroll bars take their ranges from it.
    void SetViewEdit(QM::Editor::IViewEdit* pView);
    QM::Editor::IViewEdit* GetViewEdit() const { return m_pViewEdit; }

    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    int OnCreate() override;
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC*) override { return true; }
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnChar(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonUp(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;
    void OnRButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnMouseMove(Win::UINT nFlags, Win::POINT point) override;
    bool OnMouseWheel(Win::UINT nFlags, short zDelta, Win::POINT pt) override;
    void OnVScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;
    void OnHScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;
    bool OnSetCursor(Win::CWnd* pWnd, Win::UINT nHitTest, Win::UINT message) override;
    void OnSetFocus(Win::CWnd* pOldWnd) override;
    void OnKillFocus(Win::CWnd* pNewWnd) override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;
    void PostNcDestroy() override;

private:
    // A key handler's error is shown; the key goes on to its normal processing.
    void ShowError(const QM::Base::CException& e);
    bool HasView() const;

    CVertScrollBar m_vertScrollBar;
    CHorzScrollBar m_horzScrollBar;
    QM::Base::CTimerController m_timerController;
    QM::Editor::IViewEdit* m_pViewEdit = nullptr;
    Win::POINT m_ptLastMouse;
    bool m_bReleasing = false;
    CWndSignals m_signals;
};

} // namespace Controls
