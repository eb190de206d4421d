#include "Quillmere/Controls/WndImpl.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IViewEdit.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/MessageBox.h"

using namespace Win;

namespace Controls
{

namespace
{

const char* const kSource = "Controls\\WndImpl";

} // namespace

CWndImpl::CWndImpl()
    : m_vertScrollBar(this), m_horzScrollBar(this), m_timerController(this),
      m_signals(*this, *this, m_vertScrollBar, m_horzScrollBar,
                [this](const QM::Base::CException& e) { ShowError(e); })
{
}

CWndImpl::~CWndImpl()
{
    m_timerController.m_nValid = QM::Base::kValidDestroyed;
}

void CWndImpl::Release()
{
    if (IsWindow())
    {
        // The window's end ends the object (PostNcDestroy).
        m_bReleasing = true;
        DestroyWindow();
    }
    else
        delete this;
}

void CWndImpl::PostNcDestroy()
{
    if (m_bReleasing)
        delete this;
}

void CWndImpl::SetViewEdit(QM::Editor::IViewEdit* pView)
{
    m_pViewEdit = pView;
    if (!QM::Base::IsAlive(pView))
        return;
    // The view may still be in the making (its folding manager hears of it first): the bars
    // take their ranges when the view or a resize asks them to.
    m_vertScrollBar.Attach(pView);
    m_horzScrollBar.Attach(pView);
}

bool CWndImpl::HasView() const
{
    return QM::Base::IsAlive(m_pViewEdit);
}

// IWnd --------------------------------------------------------------------------------------

void CWndImpl::GetClientRect(RECT* pRect)
{
    *pRect = IsWindow() ? CWnd::GetClientRect() : RECT{};
}

CDC* CWndImpl::GetDC()
{
    return m_signals.GetDC();
}

void CWndImpl::CreateCaret(int x, int y, int nWidth, int nHeight)
{
    m_signals.CreateCaret(x, y, nWidth, nHeight);
}

void CWndImpl::HideCaret()
{
    CWnd::HideCaret();
}

void CWndImpl::Invalidate()
{
    if (!IsWindow())
        return;
    CWnd::Invalidate(true);
    // At once, unless the window is painting now (the edit view asks while it paints): then the
    // pass that follows takes it, as a window cannot paint inside its own paint.
    if (!GetPaintPainter())
        UpdateWindow();
}

POINT CWndImpl::ClientToScreen(POINT pt)
{
    return m_signals.ClientToScreen(pt);
}

POINT CWndImpl::ScreenToClient(POINT pt)
{
    return m_signals.ScreenToClient(pt);
}

// Messages ----------------------------------------------------------------------------------

int CWndImpl::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    ShowScrollBar(SB_VERT, true);
    ShowScrollBar(SB_HORZ, true);
    sigSize();
    CWnd::Invalidate(true);
    return 0;
}

void CWndImpl::ShowError(const QM::Base::CException& e)
{
    Win::MessageBox(this, e.GetMessage(), L"Quillmere", MB_OK | MB_ICONERROR);
}

bool CWndImpl::PreTranslateMessage(MSG* pMsg)
{
    if (m_signals.PreTranslate(pMsg))
        return true;
    return CWnd::PreTranslateMessage(pMsg);
}

void CWndImpl::OnPaint()
{
    CPaintDC dc(this);
    COLORREF crBack = RGB(255, 255, 255);
    try
    {
        if (HasView())
            crBack = m_pViewEdit->GetSettings()->GetBackgroundColor();
    }
    catch (const QM::Base::CException&)
    {
    }
    m_signals.Paint(&dc, crBack, CWndSignals::SPaintSource{kSource, 100, 103});
}

void CWndImpl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    sigSize();
    if (HasView())
        m_signals.UpdateScrollBars(3);
}

void CWndImpl::OnChar(UINT nChar, UINT, UINT)
{
    if (!m_signals.Char(nChar))
        return;
    CWnd::Invalidate(true);
    Default();
}

void CWndImpl::OnLButtonDown(UINT, POINT point)
{
    Default();
    SetFocus();
    m_signals.LButtonDown(point);
}

void CWndImpl::OnLButtonUp(UINT, POINT point)
{
    Default();
    m_signals.LButtonUp(point);
}

void CWndImpl::OnLButtonDblClk(UINT, POINT point)
{
    Default();
    m_signals.LButtonDblClk(point);
}

void CWndImpl::OnRButtonDown(UINT, POINT point)
{
    m_signals.RButtonDown(point);
}

void CWndImpl::OnMouseMove(UINT, POINT point)
{
    m_ptLastMouse = point;
    Default();
    m_signals.MouseMove(point);
}

bool CWndImpl::OnMouseWheel(UINT nFlags, short zDelta, POINT)
{
    if (m_signals.Wheel(nFlags, zDelta, m_pViewEdit))
        return true;
    Default();
    return true;
}

void CWndImpl::OnVScroll(UINT nSBCode, UINT, CWnd*)
{
    m_signals.Scroll(true, nSBCode, m_pViewEdit);
}

void CWndImpl::OnHScroll(UINT nSBCode, UINT, CWnd*)
{
    m_signals.Scroll(false, nSBCode, m_pViewEdit);
}

bool CWndImpl::OnSetCursor(CWnd*, UINT nHitTest, UINT)
{
    return m_signals.SetCursor(nHitTest);
}

void CWndImpl::OnSetFocus(CWnd* pOldWnd)
{
    sigSetFocus(pOldWnd);
}

void CWndImpl::OnKillFocus(CWnd* pNewWnd)
{
    sigKillFocus(pNewWnd);
}

void CWndImpl::OnTimer(UINT_PTR nIDEvent)
{
    m_timerController.OnTimer(nIDEvent);
    Default();
}

} // namespace Controls
