#include "Quillmere/Toolbars/ToolbarResources.h"

#include "Kit/ToolBar.h"
#include "Quillmere/Toolbars/Toolbar.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Image.h"

namespace
{

// The About image: a blue disc with a white "i", as information is shown everywhere.
Win::CBitmap DrawAboutImage(int cx, int cy, Win::COLORREF crMask)
{
    Win::CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(nullptr, cx, cy);
    Win::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    Win::CBitmap* pOldBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, cx, cy, crMask);
    Win::CPen pen(Win::PS_SOLID, 1, Win::RGB(0, 40, 120));
    Win::CBrush brush(Win::RGB(30, 90, 200));
    Win::CPen* pOldPen = dc.SelectObject(&pen);
    Win::CBrush* pOldBrush = dc.SelectObject(&brush);
    dc.Ellipse(1, 0, cx - 2, cy - 2);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
    const Win::COLORREF crWhite = Win::RGB(255, 255, 255);
    const int nMid = cx / 2 - 1;
    dc.FillSolidRect(nMid - 1, 3, 2, 2, crWhite);  // the dot
    dc.FillSolidRect(nMid - 1, 6, 2, 6, crWhite);  // the stem
    dc.FillSolidRect(nMid - 2, 11, 4, 1, crWhite); // its foot
    dc.SelectObject(pOldBitmap);
    return bitmap;
}

} // namespace

void RegisterHostToolbarResources()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    Kit::SToolBarResource about;
    about.cxImage = 16;
    about.cyImage = 15;
    about.aIDs = {kAboutCommand};
    about.crMask = Win::RGB(192, 192, 192);
    about.bmImages = DrawAboutImage(16, 15, about.crMask);
    Kit::RegisterToolBarResource(CMainToolbar::kResourceId, std::move(about), L"Quillmere");
}
