#include "Lib/controls/ControlService.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/ZOrder.h"

namespace Controls
{

CIconList::CIconList() : m_pImages(std::make_unique<Win::CImageList>()) {}

CIconList::~CIconList()
{
    DestroyIcons();
}

void CIconList::Release()
{
    delete this;
}

void CIconList::DestroyIcons()
{
    for (Win::HICON hIcon : m_aIcons)
        Win::DestroyIcon(hIcon);
    m_aIcons.clear();
}

bool CIconList::Load(Win::UINT nBitmapId, int cx, int cy, Win::COLORREF crMask)
{
    DestroyIcons();
    m_pImages = std::make_unique<Win::CImageList>();
    Win::CBitmap bitmap;
    if (!bitmap.LoadBitmap(nBitmapId))
        return false;
    if (!m_pImages->Create(cx, cy, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 30))
        return false;
    if (m_pImages->Add(&bitmap, crMask) < 0)
        return false;
    for (int i = 0; i < m_pImages->GetImageCount(); ++i)
        m_aIcons.push_back(m_pImages->ExtractIcon(i));
    return true;
}

Win::HICON CIconList::GetIcon(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_aIcons.size()))
        return nullptr;
    return m_aIcons[std::size_t(nIndex)];
}

void CPaintBox::Release()
{
    if (IsWindow())
        DestroyWindow();
    delete this;
}

bool CPaintBox::Create(Win::CWnd* pParent, const Win::RECT& rect)
{
    return Win::CWnd::Create(pParent, 0, rect, Win::WS_CHILD | Win::WS_VISIBLE);
}

void CPaintBox::OnPaint()
{
    Win::CPaintDC dc(this);
    sigPaint(&dc, GetClientRect());
}

void CPaintBox::OnLButtonDown(Win::UINT nFlags, Win::POINT)
{
    // The box only draws: a press belongs to the window around it.
    if (Win::CWnd* pParent = GetParent())
        pParent->SendMessage(Win::WM_LBUTTONDOWN, nFlags, 0);
}

CPopupWindow::~CPopupWindow() = default;

void CPopupWindow::Release()
{
    if (IsWindow())
        DestroyWindow();
    delete this;
}

bool CPopupWindow::Create(Win::CWnd* pParent, const Win::RECT& rect, bool bTakeFocus)
{
    m_bTakeFocus = bTakeFocus;
    if (!Win::CWnd::Create(pParent, 0, rect, Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_CLIPSIBLINGS))
        return false;
    if (bTakeFocus)
        SetFocus();
    Win::RaiseAboveSiblings(this);
    return true;
}

void CPopupWindow::Hide()
{
    if (IsWindow())
        ShowWindow(Win::SW_HIDE);
}

void CPopupWindow::ShowAt(int x, int y)
{
    if (!IsWindow())
        return;
    const Win::RECT rect = GetWindowRect();
    MoveWindow(x, y + kShowOffset, rect.right - rect.left, rect.bottom - rect.top);
    ShowWindow(Win::SW_SHOWNOACTIVATE);
    Win::RaiseAboveSiblings(this);
}

void CPopupWindow::OnPaint()
{
    Win::CPaintDC dc(this);
    const Win::RECT client = GetClientRect();
    // A 3-pixel shadow at the right and the bottom, the panel framed in black inside it.
    constexpr int kShadow = 3;
    const Win::RECT panel{client.left, client.top, client.right - kShadow, client.bottom - kShadow};
    dc.FillSolidRect(Win::RECT{panel.right, client.top + kShadow, client.right, client.bottom}, Win::RGB(160, 160, 160));
    dc.FillSolidRect(Win::RECT{client.left + kShadow, panel.bottom, client.right, client.bottom}, Win::RGB(160, 160, 160));
    dc.FillSolidRect(panel, Win::RGB(0, 0, 0));
    dc.FillSolidRect(Win::RECT{panel.left + 1, panel.top + 1, panel.right - 1, panel.bottom - 1}, Win::RGB(255, 255, 255));
}

void CPopupWindow::OnLButtonDown(Win::UINT, Win::POINT)
{
    sigAction();
}

void CPopupWindow::OnKillFocus(Win::CWnd*)
{
    if (!m_bTakeFocus || !IsWindow())
        return;
    sigClosed(this);
    DestroyWindow();
}

IPopupWindow* CControlService::CreatePopupWindow()
{
    return new CPopupWindow;
}

IPaintBox* CControlService::CreatePaintBox()
{
    return new CPaintBox;
}

IIconList* CControlService::CreateIconList()
{
    return new CIconList;
}

void CControlService::Release()
{
    delete this;
}

} // namespace Controls
