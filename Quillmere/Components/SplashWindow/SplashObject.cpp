#include "Quillmere/Components/SplashWindow/SplashObject.h"

#include "Interface/Base/IBase.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Wnd.h"

using namespace Win;

namespace
{

// Every button but the left one, and the keys a mouse message reports: "exactly the left
// button held" means MK_LBUTTON and nothing else of these.
constexpr UINT kMouseStateMask = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL;

bool OnlyLeftButton(UINT nFlags)
{
    return (nFlags & kMouseStateMask) == MK_LBUTTON;
}

void DrawPicture(CDC* pDC, CBitmap& picture, const RECT& rect)
{
    const SIZE size = picture.GetSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    CDC memDC;
    memDC.CreateCompatibleDC(pDC);
    CBitmap* pOld = memDC.SelectObject(&picture);
    pDC->BitBlt(rect.left, rect.top, std::min<int>(size.cx, rect.right - rect.left + 1),
                std::min<int>(size.cy, rect.bottom - rect.top + 1), &memDC, 0, 0, SRCCOPY);
    memDC.SelectObject(pOld);
}

} // namespace

CSplashObject::CSplashObject(CWnd* pWnd) : m_nValid(QM::Base::kValidAlive), m_pWnd(pWnd) {}

CSplashObject::~CSplashObject()
{
    m_nValid = QM::Base::kValidDestroyed;
}

bool CSplashObject::HitTest(int x, int y) const
{
    return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
}

void CSplashObject::SetState(int nState)
{
    if (m_nState == nState)
        return;
    m_nState = nState;
    if (m_pWnd && m_pWnd->IsWindow())
        m_pWnd->Invalidate(false);
}

void CSplashObject::Enable(bool bEnable)
{
    if (bEnable == (m_nState != kDisabled))
        return;
    SetState(bEnable ? kNormal : kDisabled);
}

void CSplashObject::OnLButtonDown(UINT, POINT)
{
    if (m_nState != kDisabled)
        SetState(kPressed);
}

void CSplashObject::OnLButtonUp(UINT, POINT point)
{
    if (m_nState == kDisabled)
        return;
    SetState(kNormal);
    if (HitTest(point.x, point.y))
        OnClick();
}

void CSplashObject::OnMouseMove(UINT nFlags, POINT point)
{
    if (m_nState == kDisabled)
        return;
    int nState = kNormal;
    if (HitTest(point.x, point.y))
        nState = OnlyLeftButton(nFlags) ? kPressed : kHot;
    else if (OnlyLeftButton(nFlags) && (m_nState == kHot || m_nState == kPressed))
        nState = kHot;
    SetState(nState);
}

void CSplashButton::SetBitmaps(UINT nNormal, UINT nHot, UINT nPressed)
{
    auto replace = [](CBitmap& picture, UINT nID)
    {
        if (nID == 0)
            return;
        CBitmap loaded;
        if (loaded.LoadBitmap(nID))
            picture = loaded;
        else
            picture = CBitmap();
    };
    replace(m_normal, nNormal);
    replace(m_hot, nHot);
    replace(m_pressed, nPressed);
}

void CSplashButton::Draw(CDC* pDC)
{
    CBitmap* pPicture = &m_normal;
    if (m_nState == kHot)
        pPicture = &m_hot;
    else if (m_nState == kPressed)
        pPicture = m_pressed.GetSize().cx > 0 ? &m_pressed : &m_hot;
    DrawPicture(pDC, *pPicture, m_rect);
}
