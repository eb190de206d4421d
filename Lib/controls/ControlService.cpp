#include "Lib/controls/ControlService.h"

#include "Lib/controls/Button.h"
#include "Lib/controls/Image.h"
#include "Lib/controls/ImageGrid.h"
#include "Lib/controls/PopupWindow.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Messages.h"

#include <new>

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

IImageGrid* CControlService::CreateImageGrid()
{
    return new (std::nothrow) CImageGrid(m_pApp);
}

IPopupWindow* CControlService::CreatePopupWindow()
{
    return new (std::nothrow) CPopupWindow(m_pApp);
}

IPopupWndController* CControlService::CreatePopupWndController()
{
    return new (std::nothrow) CPopupWndCtrl;
}

IButton* CControlService::CreateButton()
{
    return new (std::nothrow) CButton;
}

IImage* CControlService::CreateImage()
{
    return new (std::nothrow) CImage;
}

IStaticLink* CControlService::CreateStaticLink()
{
    return new (std::nothrow) CStaticLink;
}

IPaintBox* CControlService::CreatePaintBox()
{
    return new (std::nothrow) CPaintBox;
}

IIconList* CControlService::CreateIconList()
{
    return new (std::nothrow) CIconList;
}

void CControlService::Release()
{
    delete this;
}

} // namespace Controls
