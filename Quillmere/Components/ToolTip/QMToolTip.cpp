#include "Quillmere/Components/ToolTip/QMToolTip.h"

CQMToolTip::CQMToolTip() : m_aWindows{&m_block, &m_keyboard, &m_mouse}
{
}

CQMToolTip::~CQMToolTip()
{
    for (CToolTip* pWindow : m_aWindows)
        if (pWindow->IsWindow())
            pWindow->DestroyWindow();
    m_nValid = 100;
}

void CQMToolTip::Create(Win::CWnd* pParent)
{
    for (CToolTip* pWindow : m_aWindows)
        pWindow->Create(pParent, true);
}

CToolTip* CQMToolTip::GetToolTipWindow(int nType)
{
    return nType >= 0 && nType < int(m_aWindows.size()) ? m_aWindows[size_t(nType)] : nullptr;
}

void CQMToolTip::SelectWindow(int nType)
{
    CToolTip* pWindow = GetToolTipWindow(nType);
    if (!pWindow)
        return;
    if (m_pCurrent)
        m_pCurrent->HideToolTip();
    m_pCurrent = pWindow;
}

void CQMToolTip::Show(int x, int y, const std::wstring& sText, int nType)
{
    ShowOffLine(x, y, CToolTip::kNoLine, sText, nType);
}

void CQMToolTip::ShowOffLine(int x, int y, int nLineTop, const std::wstring& sText, int nType)
{
    try
    {
        // Another type shows nothing, and the window shown so far stays as it is.
        if (!GetToolTipWindow(nType))
            return;
        SelectWindow(nType);
        m_pCurrent->SetDrawer(m_pDrawer);
        m_pCurrent->ShowAt(x, y, sText, nLineTop);
        m_nType = nType;
    }
    catch (...)
    {
    }
}

void CQMToolTip::Hide()
{
    if (!m_pCurrent)
        return;
    m_pDrawer = nullptr;
    m_pCurrent->SetDrawer(nullptr);
    m_pCurrent->HideToolTip();
}

bool CQMToolTip::IsVisible()
{
    return m_pCurrent && m_pCurrent->IsShown();
}

bool CQMToolTip::RelayEvent(Win::MSG* pMsg)
{
    return m_pCurrent ? m_pCurrent->RelayEvent(pMsg) : false;
}

Win::CWnd* CQMToolTip::GetWindow()
{
    return m_pCurrent ? m_pCurrent->GetWindow() : nullptr;
}
