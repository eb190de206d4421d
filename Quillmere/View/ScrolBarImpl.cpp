#include "Quillmere/View/ScrolBarImpl.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Win/Gui/Wnd.h"

namespace
{

const char* const kSource = "App\\View\\ScrolBarImpl";

} // namespace

void CBaseScrollBar::Attach(QM::Editor::IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, kSource);
    m_pView = pView;
    m_bAttached = true;
}

void CBaseScrollBar::SetPos(int nPos)
{
    const int nLine = GetLineSize();
    if (nLine > 0 && nPos % nLine != 0)
        nPos = (nPos / nLine + (nPos > 0 ? 1 : 0)) * nLine;
    m_nPos = nPos;
    if (m_pOwner && m_pOwner->IsWindow())
        m_pOwner->SetScrollPos(m_nBar, nPos, true);
    sigPositionSet(m_pOwner, m_nBar);
}

void CBaseScrollBar::Update()
{
    if (!m_bAttached)
        return;
    if (!m_pOwner || !m_pOwner->IsWindow())
        return;
    Win::SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = Win::SIF_ALL | Win::SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = GetMax();
    info.nPage = Win::UINT(std::max(0, GetPageSize()));
    info.nPos = GetPos();
    m_pOwner->SetScrollInfo(m_nBar, info, true);
}

CHorzScrollBar::CHorzScrollBar(Win::CWnd* pOwner) : CBaseScrollBar(pOwner, Win::SB_HORZ) {}

int CHorzScrollBar::GetMax()
{
    QM_CHECK_ALIVE(m_pView);
    return m_pView->GetViewBuffer()->GetTextSize().cx;
}

int CHorzScrollBar::GetLineSize()
{
    QM_CHECK_ALIVE(m_pView);
    return m_pView->GetCharSizeInfo()->GetDefaultCharSize().cx;
}

int CHorzScrollBar::GetPageSize()
{
    QM_CHECK_ALIVE(m_pView);
    const Win::RECT rc = m_pView->GetViewScreen()->GetClientRect();
    return rc.right - rc.left;
}

CVertScrollBar::CVertScrollBar(Win::CWnd* pOwner) : CBaseScrollBar(pOwner, Win::SB_VERT) {}

int CVertScrollBar::GetMax()
{
    QM_CHECK_ALIVE(m_pView);
    return m_pView->GetViewBuffer()->GetLinesCount() * GetLineSize();
}

int CVertScrollBar::GetLineSize()
{
    QM_CHECK_ALIVE(m_pView);
    return m_pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
}

int CVertScrollBar::GetPageSize()
{
    QM_CHECK_ALIVE(m_pView);
    const Win::RECT rc = m_pView->GetViewScreen()->GetClientRect();
    return rc.bottom - rc.top;
}
