#include "Kit/MDIChildWnd.h"

#include "Kit/MDIFrameWnd.h"

#include <QWidget>

using namespace Win;

namespace Kit
{

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd()
{
    // Deleted with its window still up: the frame lets go of the tab before the widget goes.
    if (m_pFrame)
        m_pFrame->DetachChild(this, false);
    m_pFrame = nullptr;
}

bool CMDIChildWnd::Create(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle, const std::wstring& sText,
                          DWORD dwExStyle)
{
    auto* pFrame = dynamic_cast<CMDIFrameWnd*>(pParent);
    if (!pFrame || !pFrame->GetWidget() || IsWindow())
        return false;
    const bool bShow = (dwStyle & WS_VISIBLE) != 0;
    m_bCreating = true;
    m_pFrame = pFrame;
    // Made hidden on the frame; the frame decides where its tab goes.
    bool bOk =
        CWnd::Create(pFrame, nID, rect, (dwStyle | WS_CHILD) & ~(WS_VISIBLE | WS_POPUP), sText, dwExStyle);
    if (bOk && !OnCreateClient())
    {
        DestroyWindow();
        bOk = false;
    }
    m_bCreating = false;
    if (!bOk)
    {
        m_pFrame = nullptr;
        return false;
    }
    pFrame->AttachChild(this, bShow);
    return true;
}

void CMDIChildWnd::MDIActivate()
{
    if (m_pFrame)
        m_pFrame->ActivateChild(this);
}

void CMDIChildWnd::SetHidden(bool bHidden)
{
    if (m_pFrame && IsWindow())
        m_pFrame->ShowChild(this, !bHidden);
    else
        m_bHidden = bHidden;
}

void CMDIChildWnd::SetClientWnd(CWnd* pClient)
{
    m_hClient = pClient ? pClient->GetSafeHwnd() : nullptr;
    LayoutClient();
}

void CMDIChildWnd::LayoutClient()
{
    CWnd* pClient = GetClientWnd();
    if (pClient && pClient->GetWidget() && IsWindow())
        pClient->MoveWindow(GetClientRect());
}

LRESULT CMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY && m_pFrame)
    {
        // Leaves its group first, so the child hears it lose activation before its OnDestroy.
        CMDIFrameWnd* pFrame = m_pFrame;
        m_pFrame = nullptr;
        pFrame->DetachChild(this, true);
    }
    const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
    switch (message)
    {
    case WM_SETTEXT:
        if (m_pFrame)
            m_pFrame->OnChildTitleChanged(this);
        break;
    case WM_SIZE:
        LayoutClient();
        break;
    default:
        break;
    }
    return lResult;
}

void CMDIChildWnd::PostNcDestroy()
{
    if (m_bAutoDelete && !m_bCreating)
        delete this;
}

} // namespace Kit
