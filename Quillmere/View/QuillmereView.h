#pragma once
// The view of a text document in its child frame. It paints nothing itself: it is the window
// the editor's edit view draws into and takes its input from (QM::Editor::IWnd: window
// services and the seventeen signals), and towards the components it is the document's view
// (QM::SDK::IStandartView). It owns the edit view, the view's code-folding manager, the two
// scroll-bar objects and a timer controller, and supplies the texts of the status-bar panes
// for encoding, line break, line, column, character and overwrite mode.

#include "Common/TimerController.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/View/CodeColapsing/CodeColapsingManager.h"
#include "Quillmere/View/CodeColapsing/LineTracker.h"
#include "Quillmere/View/ScrolBarImpl.h"
#include "Quillmere/View/WndSignals.h"
#include "Win/Gui/DocView.h"

#include <boost/signals2/trackable.hpp>

#include <memory>

namespace Win
{
class CCmdUI;
class CPaintDC;
class CBitmap;
} // namespace Win
namespace QM::SDK
{
class IApplication;
}

class CQuillmereView : public Win::CView,
                       public QM::Editor::IWnd,
                       public QM::SDK::IStandartView,
                       public boost::signals2::trackable
{
public:
    // The status-bar panes the view gives texts to.
    static constexpr Win::UINT kPaneEncoding = 12102;
    static constexpr Win::UINT kPaneLineBreak = 12103;
    static constexpr Win::UINT kPaneLine = 12104;
    static constexpr Win::UINT kPaneColumn = 12105;
    static constexpr Win::UINT kPaneChar = 12106;
    static constexpr Win::UINT kPaneOverwrite = 12107;

    explicit CQuillmereView(QM::SDK::IApplication* pApp);
    ~CQuillmereView() override;

    // The class record through which a template makes views of this class.
    static Win::CRuntimeClass* RuntimeClass(QM::SDK::IApplication* pApp);

    // IBase: the window goes, and the view with it.
    void Release() override;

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

    // QM::SDK::IView / IStandartView
    QM::SDK::IStandartDocument* GetDocument() override;
    void Activate(bool bForce) override;
    void Close() override;
    QM::SDK::IChildFrame* GetChildFrame() override;
    QM::SDK::ICodeColapsingManager* GetCodeColapsingManager() override { return &m_codeColapsingManager; }
    // The changed-lines margin's tracker.
    CLineTracker& GetLineTracker() { return m_lineTracker; }
    QM::Editor::IViewEdit* GetViewEdit() override;
    QM::SDK::IStandartDocument* GetStandartDocument() override { return GetDocument(); }

    // 0 horizontal, 1 vertical, 3 both: the window's bars take range, page and position again.
    virtual void UpdateScrollBars(int nWhich);

    // Makes the edit view for a view whose frame was made without being shown (the class
    // library then never runs OnInitialUpdate): its steps without the connections.
    void CreateEditView();
    void OnInitialUpdate() override;
    // Whether a typed character makes text (the character probe).
    bool AcceptsChar(wchar_t ch) { return CWndSignals::AcceptsChar(ch); }
    // Moves the caret to where the edit view has it, while the view has the focus.
    void PlaceCaret();
    // A failed internal check is logged and the edit view laid out again; any other error is
    // shown.
    void RecoverFrom(const QM::Base::CException& e);
    // The editor's text background (white while there is no edit view).
    Win::COLORREF BackgroundColor();
    // The text of a status-bar pane; false when the view has nothing to say for it (the pane
    // is then disabled or keeps its text, see the .cpp).
    bool UpdateStatusPane(Win::CCmdUI* pCmdUI);

    bool PreTranslateMessage(Win::MSG* pMsg) override;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

    // Activation of the view (from its frame): fires sigActivated, or sigKillFocus and then
    // sigDeactivated.
    void OnActivateView(bool bActivate, CQuillmereView* pActivated, CQuillmereView* pDeactivated);

    // The edit view's wheel step and the scroll codes, for the window's bars.
    void Scroll(bool bVertical, Win::UINT nCode);

protected:
    int OnCreate() override;
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC*) override { return true; }
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnChar(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonUp(Win::UINT nFlags, Win::POINT point) override;
    void OnMouseMove(Win::UINT nFlags, Win::POINT point) override;
    void OnMButtonUp(Win::UINT, Win::POINT) override {}
    bool OnMouseWheel(Win::UINT nFlags, short zDelta, Win::POINT pt) override;
    void OnVScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;
    void OnHScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;
    bool OnSetCursor(Win::CWnd* pWnd, Win::UINT nHitTest, Win::UINT message) override;
    void OnSetFocus(Win::CWnd* pOldWnd) override;
    void OnKillFocus(Win::CWnd* pNewWnd) override;
    void OnContextMenu(Win::CWnd* pWnd, Win::POINT pt) override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;
    void OnDestroy() override;

    // Painting through one off-screen bitmap per paint.
    void OnDraw(Win::CDC* pDC);

private:
    // Steps 2 to 8 of the initial update.
    void MakeEditView();
    // A setting that changes the layout: the bars take their ranges again and the caret stays
    // in sight.
    void OnLayoutSettingChanged();

    QM::SDK::IApplication* m_pApp;
    QM::Editor::IViewEdit* m_pViewEdit = nullptr;
    CCodeColapsingManager m_codeColapsingManager;
    CLineTracker m_lineTracker;
    CVertScrollBar m_vertScrollBar;
    CHorzScrollBar m_horzScrollBar;
    QM::Base::CTimerController m_timerController;
    bool m_bConnected = false;
    CWndSignals m_signals;
};
