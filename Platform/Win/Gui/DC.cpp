#include "Win/Gui/DC.h"

#include "Win/Gui/DCPrivate.h"

namespace Win
{

CDC::CDC() : m_p(std::make_unique<SPrivate>())
{
    m_p->InitState();
}

CDC::~CDC()
{
    m_p->ReleasePainter();
}

bool CDC::Attach(QPainter* pPainter)
{
    if (!pPainter || !pPainter->isActive())
        return false;
    m_p->ReleasePainter();
    pPainter->save();
    m_p->bBorrowed = true;
    m_p->BeginPainter(pPainter);
    return true;
}

QPainter* CDC::Detach()
{
    QPainter* p = m_p->bBorrowed ? m_p->pPainter : nullptr;
    if (p)
        m_p->ReleasePainter();
    return p;
}

bool CDC::CreateCompatibleDC(CDC*)
{
    m_p->ReleasePainter();
    m_p->InitState();
    m_p->aSaved.clear();
    m_p->bInvalidate = false;
    m_p->hWnd = nullptr;
    m_p->bMemory = true;
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::black);
    m_p->stockBitmap.CreateFromImage(one);
    m_p->st.bitmap = m_p->stockBitmap;
    m_p->st.pBitmapSel = &m_p->stockBitmap;
    return m_p->BeginBitmap();
}

bool CDC::DeleteDC()
{
    const bool bHad = m_p->pPainter || m_p->bMemory || m_p->bInvalidate;
    m_p->ReleasePainter();
    m_p->bMemory = false;
    m_p->bInvalidate = false;
    m_p->hWnd = nullptr;
    m_p->pMeasure = nullptr;
    m_p->InitState();
    m_p->aSaved.clear();
    return bHad;
}

HDC CDC::GetSafeHdc() const
{
    return reinterpret_cast<HDC>(const_cast<CDC*>(this));
}
bool CDC::CanDraw() const
{
    return m_p->pPainter != nullptr;
}
bool CDC::IsPrinting() const
{
    return m_p->bPrinting;
}
QPainter* CDC::GetPainter() const
{
    return m_p->pPainter;
}
QPaintDevice* CDC::GetDevice() const
{
    return m_p->Device();
}

void CDC::InitForWindow(CWnd* pWnd)
{
    if (!pWnd)
        return;
    if (QPainter* pPainter = pWnd->GetPaintPainter())
    {
        Attach(pPainter);
        return;
    }
    m_p->hWnd = pWnd->GetSafeHwnd();
    m_p->bInvalidate = m_p->hWnd != nullptr;
    m_p->pMeasure = pWnd->GetWidget();
}

void CDC::AttachOwned(std::unique_ptr<QPainter> pPainter)
{
    m_p->ReleasePainter();
    if (!pPainter || !pPainter->isActive())
        return;
    m_p->pOwned = std::move(pPainter);
    m_p->BeginPainter(m_p->pOwned.get());
}

void CDC::EndOwnedPainter()
{
    if (m_p->pOwned)
        m_p->ReleasePainter();
}

void CDC::SetMeasureDevice(QPaintDevice* pDevice)
{
    m_p->pMeasure = pDevice;
}

void CDC::SetPhysicalPage(SIZE sizePaper, POINT ptOffset)
{
    m_p->bHavePhysical = true;
    m_p->sizePaper = sizePaper;
    m_p->ptPaperOffset = ptOffset;
}

void CDC::SetPrinting(bool bPrinting)
{
    m_p->bPrinting = bPrinting;
}

// ---- Objects ----------------------------------------------------------------------

CFont* CDC::SelectObject(CFont* pFont)
{
    if (!pFont || pFont->IsNull())
        return nullptr;
    CFont* pOld = m_p->st.pFontSel;
    m_p->st.font = *pFont;
    m_p->st.pFontSel = pFont;
    return pOld;
}

CPen* CDC::SelectObject(CPen* pPen)
{
    if (!pPen || pPen->IsNull())
        return nullptr;
    CPen* pOld = m_p->st.pPenSel;
    m_p->st.pen = *pPen;
    m_p->st.pPenSel = pPen;
    return pOld;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    if (!pBrush || pBrush->IsNull())
        return nullptr;
    CBrush* pOld = m_p->st.pBrushSel;
    m_p->st.brush = *pBrush;
    m_p->st.pBrushSel = pBrush;
    return pOld;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    if (!m_p->bMemory || !pBitmap || !pBitmap->GetImage())
        return nullptr;
    SState& st = m_p->st;
    CBitmap* pOld = st.pBitmapSel;
    const CBitmap oldBitmap = st.bitmap;
    st.bitmap = *pBitmap;
    st.pBitmapSel = pBitmap;
    if (!m_p->BeginBitmap())
    {
        st.bitmap = oldBitmap;
        st.pBitmapSel = pOld;
        m_p->BeginBitmap();
        return nullptr;
    }
    return pOld;
}

int CDC::SelectObject(CRgn* pRgn)
{
    return SelectClipRgn(pRgn);
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (auto* pFont = dynamic_cast<CFont*>(pObject))
        return SelectObject(pFont);
    if (auto* pPen = dynamic_cast<CPen*>(pObject))
        return SelectObject(pPen);
    if (auto* pBrush = dynamic_cast<CBrush*>(pObject))
        return SelectObject(pBrush);
    if (auto* pBitmap = dynamic_cast<CBitmap*>(pObject))
        return SelectObject(pBitmap);
    if (auto* pRgn = dynamic_cast<CRgn*>(pObject))
        return SelectObject(pRgn) != RGN_ERROR ? pObject : nullptr;
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return SelectObject(GetStockObject(nIndex));
}

CFont* CDC::GetCurrentFont() const
{
    return m_p->st.pFontSel;
}
CPen* CDC::GetCurrentPen() const
{
    return m_p->st.pPenSel;
}
CBrush* CDC::GetCurrentBrush() const
{
    return m_p->st.pBrushSel;
}
CBitmap* CDC::GetCurrentBitmap() const
{
    return m_p->bMemory ? m_p->st.pBitmapSel : nullptr;
}

// ---- Attributes -------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return std::exchange(m_p->st.crText, crColor & 0x00FFFFFF);
}
COLORREF CDC::GetTextColor() const
{
    return m_p->st.crText;
}
COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return std::exchange(m_p->st.crBk, crColor & 0x00FFFFFF);
}
COLORREF CDC::GetBkColor() const
{
    return m_p->st.crBk;
}

int CDC::SetBkMode(int nBkMode)
{
    if (nBkMode != TRANSPARENT && nBkMode != OPAQUE)
        return 0;
    return std::exchange(m_p->st.nBkMode, nBkMode);
}
int CDC::GetBkMode() const
{
    return m_p->st.nBkMode;
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    return std::exchange(m_p->st.nAlign, nFlags);
}
UINT CDC::GetTextAlign() const
{
    return m_p->st.nAlign;
}

int CDC::SetROP2(int nDrawMode)
{
    if (nDrawMode < R2_BLACK || nDrawMode > R2_WHITE)
        return 0;
    return std::exchange(m_p->st.nRop2, nDrawMode);
}
int CDC::GetROP2() const
{
    return m_p->st.nRop2;
}

int CDC::SetPolyFillMode(int nMode)
{
    if (nMode != ALTERNATE && nMode != WINDING)
        return 0;
    return std::exchange(m_p->st.nFillMode, nMode);
}
int CDC::GetPolyFillMode() const
{
    return m_p->st.nFillMode;
}

// ---- Origins ----------------------------------------------------------------------

POINT CDC::SetViewportOrg(int x, int y)
{
    const POINT old = std::exchange(m_p->st.ptViewportOrg, POINT{x, y});
    m_p->ApplyTransform();
    return old;
}

POINT CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    const POINT old = m_p->st.ptViewportOrg;
    return SetViewportOrg(old.x + nWidth, old.y + nHeight);
}

POINT CDC::GetViewportOrg() const
{
    return m_p->st.ptViewportOrg;
}

POINT CDC::SetWindowOrg(int x, int y)
{
    const POINT old = std::exchange(m_p->st.ptWindowOrg, POINT{x, y});
    m_p->ApplyTransform();
    return old;
}

POINT CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    const POINT old = m_p->st.ptWindowOrg;
    return SetWindowOrg(old.x + nWidth, old.y + nHeight);
}

POINT CDC::GetWindowOrg() const
{
    return m_p->st.ptWindowOrg;
}

void CDC::LPtoDP(POINT* pPoints, int nCount) const
{
    const QPoint off = m_p->Offset();
    for (int i = 0; pPoints && i < nCount; ++i)
    {
        pPoints[i].x += off.x();
        pPoints[i].y += off.y();
    }
}

void CDC::LPtoDP(RECT* pRect) const
{
    LPtoDP(reinterpret_cast<POINT*>(pRect), 2);
}

void CDC::DPtoLP(POINT* pPoints, int nCount) const
{
    const QPoint off = m_p->Offset();
    for (int i = 0; pPoints && i < nCount; ++i)
    {
        pPoints[i].x -= off.x();
        pPoints[i].y -= off.y();
    }
}

void CDC::DPtoLP(RECT* pRect) const
{
    DPtoLP(reinterpret_cast<POINT*>(pRect), 2);
}

// ---- Clipping -----------------------------------------------------------------------

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    const QRegion rgn = m_p->CurrentClip().intersected(m_p->ToDevice(NormalRect(x1, y1, x2, y2)));
    m_p->SetClip(rgn);
    return RegionKind(rgn);
}

int CDC::IntersectClipRect(const RECT* pRect)
{
    return pRect ? IntersectClipRect(pRect->left, pRect->top, pRect->right, pRect->bottom) : RGN_ERROR;
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    const QRegion rgn = m_p->CurrentClip().subtracted(m_p->ToDevice(NormalRect(x1, y1, x2, y2)));
    m_p->SetClip(rgn);
    return RegionKind(rgn);
}

int CDC::ExcludeClipRect(const RECT* pRect)
{
    return pRect ? ExcludeClipRect(pRect->left, pRect->top, pRect->right, pRect->bottom) : RGN_ERROR;
}

int CDC::SelectClipRgn(const CRgn* pRgn)
{
    if (!pRgn)
    {
        m_p->st.bClip = false;
        m_p->st.rgnClip = QRegion();
        m_p->ApplyClip();
        return SIMPLEREGION;
    }
    if (pRgn->IsNull())
        return RGN_ERROR;
    // GDI takes a clipping region in device coordinates.
    m_p->SetClip(pRgn->GetQRegion());
    return RegionKind(m_p->st.rgnClip);
}

int CDC::GetClipBox(RECT* pRect) const
{
    const QRegion rgn = m_p->VisibleRegion();
    if (pRect)
        *pRect = ToRECTOrNull(rgn.boundingRect().translated(-m_p->Offset()));
    return RegionKind(rgn);
}

bool CDC::PtVisible(int x, int y) const
{
    return m_p->VisibleRegion().contains(QPoint(x, y) + m_p->Offset());
}

bool CDC::RectVisible(const RECT* pRect) const
{
    return pRect && !pRect->IsEmpty() && m_p->VisibleRegion().intersects(m_p->ToDevice(ToQRect(*pRect)));
}

// ---- State ----------------------------------------------------------------------------

int CDC::SaveDC()
{
    m_p->aSaved.push_back(m_p->st);
    return int(m_p->aSaved.size());
}

bool CDC::RestoreDC(int nSavedDC)
{
    const int nCount = int(m_p->aSaved.size());
    const int nIndex = nSavedDC < 0 ? nCount + nSavedDC : nSavedDC - 1;
    if (nSavedDC == 0 || nIndex < 0 || nIndex >= nCount)
        return false;
    const bool bOtherBitmap = m_p->bMemory && !(m_p->aSaved[std::size_t(nIndex)].bitmap == m_p->st.bitmap);
    m_p->st = m_p->aSaved[std::size_t(nIndex)];
    m_p->aSaved.resize(std::size_t(nIndex));
    if (bOtherBitmap)
        m_p->BeginBitmap();
    m_p->ApplyTransform();
    m_p->ApplyClip();
    return true;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    QPaintDevice* pDev = m_p->Device();
    // A window's context describes the screen it is on, as GDI's does.
    QScreen* pScreen = nullptr;
    if (!pDev || pDev->devType() == QInternal::Widget)
    {
        if (pDev)
            pScreen = static_cast<QWidget*>(pDev)->screen();
        if (!pScreen && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            pScreen = QGuiApplication::primaryScreen();
        pDev = nullptr;
    }
    switch (nIndex)
    {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return m_p->bPrinting ? DT_RASPRINTER : DT_RASDISPLAY;
    case LOGPIXELSX:
        if (pDev)
            return pDev->logicalDpiX();
        return pScreen ? int(std::lround(pScreen->logicalDotsPerInchX())) : 96;
    case LOGPIXELSY:
        if (pDev)
            return pDev->logicalDpiY();
        return pScreen ? int(std::lround(pScreen->logicalDotsPerInchY())) : 96;
    case HORZRES:
        if (pDev)
            return pDev->width();
        return pScreen ? pScreen->geometry().width() : 0;
    case VERTRES:
        if (pDev)
            return pDev->height();
        return pScreen ? pScreen->geometry().height() : 0;
    case HORZSIZE:
        if (pDev)
            return pDev->widthMM();
        return pScreen ? int(std::lround(pScreen->physicalSize().width())) : 0;
    case VERTSIZE:
        if (pDev)
            return pDev->heightMM();
        return pScreen ? int(std::lround(pScreen->physicalSize().height())) : 0;
    case BITSPIXEL:
        if (pDev)
            return std::max(1, pDev->depth());
        return pScreen ? pScreen->depth() : 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
    {
        const int nDepth = pDev ? pDev->depth() : 32;
        return nDepth > 8 ? -1 : 1 << nDepth;
    }
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT;
    case SIZEPALETTE:
        return 0;
    case PHYSICALWIDTH:
        return m_p->bHavePhysical ? m_p->sizePaper.cx : 0;
    case PHYSICALHEIGHT:
        return m_p->bHavePhysical ? m_p->sizePaper.cy : 0;
    case PHYSICALOFFSETX:
        return m_p->bHavePhysical ? m_p->ptPaperOffset.x : 0;
    case PHYSICALOFFSETY:
        return m_p->bHavePhysical ? m_p->ptPaperOffset.y : 0;
    default:
        return 0;
    }
}

// ---- Filled shapes ---------------------------------------------------------------------

void CDC::FillSolidRect(const RECT* pRect, COLORREF crColor)
{
    if (!pRect)
        return;
    SetBkColor(crColor);
    const QRect rc = NormalRect(pRect->left, pRect->top, pRect->right, pRect->bottom);
    m_p->Touch(rc);
    if (!m_p->pPainter || rc.isEmpty())
        return;
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p->pPainter->fillRect(rc, ToQColor(crColor));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor)
{
    const RECT rc{x, y, x + cx, y + cy};
    FillSolidRect(&rc, crColor);
}

void CDC::FillRect(const RECT* pRect, CBrush* pBrush)
{
    if (!pRect || !pBrush || pBrush->IsNull())
        return;
    const QRect rc = ToQRect(*pRect);
    m_p->Touch(rc);
    if (!m_p->pPainter || rc.isEmpty())
        return;
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p->FillWithBrush(rc, *pBrush);
}

void CDC::FrameRect(const RECT* pRect, CBrush* pBrush)
{
    if (!pRect || !pBrush || pBrush->IsNull())
        return;
    const QRect rc = ToQRect(*pRect);
    m_p->Touch(rc);
    if (!m_p->pPainter || rc.isEmpty())
        return;
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRegion frame = QRegion(rc).subtracted(rc.adjusted(1, 1, -1, -1));
    for (const QRect& part : frame)
        m_p->FillWithBrush(part, *pBrush);
}

void CDC::Draw3dRect(const RECT* pRect, COLORREF crTopLeft, COLORREF crBottomRight)
{
    if (pRect)
        Draw3dRect(pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, crTopLeft,
                   crBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF crTopLeft, COLORREF crBottomRight)
{
    // MFC's order and extents: top and left one short of the far corners, which the
    // bottom-right colour takes.
    FillSolidRect(x, y, cx - 1, 1, crTopLeft);
    FillSolidRect(x, y, 1, cy - 1, crTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, crBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, crBottomRight);
}

void CDC::InvertRect(const RECT* pRect)
{
    if (!pRect)
        return;
    const QRect rc = ToQRect(*pRect);
    m_p->Touch(rc);
    if (!IsRaster(m_p->pPainter) || rc.isEmpty())
        return;
    m_p->pPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
    m_p->pPainter->fillRect(rc, Qt::black);
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::DrawFocusRect(const RECT* pRect)
{
    if (!pRect)
        return;
    const QRect rc = ToQRect(*pRect);
    m_p->Touch(rc);
    if (!IsRaster(m_p->pPainter) || rc.isEmpty())
        return;
    // Every other pixel of the frame, on a checkerboard fixed to the device, inverted: drawing
    // it again at the same place removes it.
    const QPoint off = m_p->Offset();
    QPolygon points;
    auto add = [&](int x, int y)
    {
        if (((x + off.x() + y + off.y()) & 1) == 0)
            points.append(QPoint(x, y));
    };
    for (int x = rc.left(); x <= rc.right(); ++x)
    {
        add(x, rc.top());
        if (rc.bottom() != rc.top())
            add(x, rc.bottom());
    }
    for (int y = rc.top() + 1; y < rc.bottom(); ++y)
    {
        add(rc.left(), y);
        if (rc.right() != rc.left())
            add(rc.right(), y);
    }
    QPainter* p = m_p->pPainter;
    QPen pen(Qt::black);
    pen.setWidth(1);
    pen.setCosmetic(true);
    p->setPen(pen);
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->drawPoints(points);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    const QRect rc = NormalRect(x1, y1, x2, y2);
    const int nPen = m_p->PenWidth();
    m_p->Touch(rc.adjusted(-nPen / 2, -nPen / 2, nPen / 2, nPen / 2));
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    if (rc.width() < 1 || rc.height() < 1)
        return true;
    QColor override;
    if (!m_p->SetupRop(&override))
        return true;
    QPainter* p = m_p->pPainter;
    if (m_p->PenIsNull())
    {
        // GDI's rule: without an outline the filled area is one pixel smaller each way.
        const QRect rcFill(rc.left(), rc.top(), rc.width() - 1, rc.height() - 1);
        if (!rcFill.isEmpty())
        {
            m_p->FillHatchBackground(rcFill);
            p->fillRect(rcFill, m_p->CurrentBrush(override));
        }
    }
    else
    {
        QRect rcOutline(rc.left(), rc.top(), rc.width() - 1, rc.height() - 1);
        const CPen::SPenInfo& info = m_p->st.pen.GetInfo();
        if ((info.nStyle & PS_STYLE_MASK) == PS_INSIDEFRAME && nPen > 1)
            rcOutline.adjust(nPen / 2, nPen / 2, -(nPen - 1) / 2, -(nPen - 1) / 2);
        // The interior inside a one-pixel outline, then the outline (a wider one covers more).
        const QRect rcInside(rc.left() + 1, rc.top() + 1, rc.width() - 2, rc.height() - 2);
        if (!rcInside.isEmpty())
        {
            m_p->FillHatchBackground(rcInside);
            p->fillRect(rcInside, m_p->CurrentBrush(override));
        }
        p->setPen(m_p->CurrentPen(override));
        p->setBrush(Qt::NoBrush);
        p->drawRect(rcOutline);
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

bool CDC::Rectangle(const RECT* pRect)
{
    return pRect && Rectangle(pRect->left, pRect->top, pRect->right, pRect->bottom);
}

bool CDC::RoundRect(int x1, int y1, int x2, int y2, int nWidth, int nHeight)
{
    return m_p->DrawShape(NormalRect(x1, y1, x2, y2), [nWidth, nHeight](QPainter* p, const QRect& rc)
                          { p->drawRoundedRect(rc, nWidth / 2.0, nHeight / 2.0, Qt::AbsoluteSize); });
}

bool CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    return m_p->DrawShape(NormalRect(x1, y1, x2, y2),
                          [](QPainter* p, const QRect& rc) { p->drawEllipse(rc); });
}

bool CDC::Ellipse(const RECT* pRect)
{
    return pRect && Ellipse(pRect->left, pRect->top, pRect->right, pRect->bottom);
}

bool CDC::Polygon(const POINT* pPoints, int nCount)
{
    if (!pPoints || nCount < 2)
        return false;
    QPolygon polygon;
    for (int i = 0; i < nCount; ++i)
        polygon.append(QPoint(pPoints[i].x, pPoints[i].y));
    const int nPen = m_p->PenWidth();
    m_p->Touch(polygon.boundingRect().adjusted(-nPen, -nPen, nPen + 1, nPen + 1));
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    QColor override;
    if (!m_p->SetupRop(&override))
        return true;
    QPainter* p = m_p->pPainter;
    const Qt::FillRule eRule = m_p->st.nFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    if (IsHatched(m_p->st.brush) && m_p->st.nBkMode == OPAQUE)
    {
        QPainterPath path;
        path.addPolygon(polygon);
        path.setFillRule(eRule);
        m_p->FillHatchBackground(path);
    }
    p->setPen(m_p->CurrentPen(override));
    p->setBrush(m_p->CurrentBrush(override));
    p->drawPolygon(polygon, eRule);
    p->setBrush(Qt::NoBrush);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

// ---- Lines ---------------------------------------------------------------------------------

POINT CDC::MoveTo(int x, int y)
{
    return std::exchange(m_p->st.ptCur, POINT{x, y});
}

bool CDC::LineTo(int x, int y)
{
    const POINT from = std::exchange(m_p->st.ptCur, POINT{x, y});
    const POINT aPoints[2] = {from, POINT{x, y}};
    return Polyline(aPoints, 2);
}

POINT CDC::GetCurrentPosition() const
{
    return m_p->st.ptCur;
}

bool CDC::Polyline(const POINT* pPoints, int nCount)
{
    if (!pPoints || nCount < 2)
        return false;
    QPolygon line;
    for (int i = 0; i < nCount; ++i)
        line.append(QPoint(pPoints[i].x, pPoints[i].y));
    const int nPen = m_p->PenWidth();
    m_p->Touch(line.boundingRect().adjusted(-nPen, -nPen, nPen + 1, nPen + 1));
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    if (m_p->PenIsNull())
        return true;
    QColor override;
    if (!m_p->SetupRop(&override))
        return true;
    QPainter* p = m_p->pPainter;
    p->setPen(m_p->CurrentPen(override));
    p->setBrush(Qt::NoBrush);
    p->drawPolyline(line);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

// ---- Pixels and blocks -------------------------------------------------------------------------

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    m_p->Touch(QRect(x, y, 1, 1));
    if (!m_p->pPainter || !m_p->VisibleRegion().contains(QPoint(x, y) + m_p->Offset()))
        return CLR_INVALID;
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p->pPainter->fillRect(QRect(x, y, 1, 1), ToQColor(crColor));
    return crColor & 0x00FFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const QImage* pImage = ImageOf(m_p->Device());
    if (!pImage || !m_p->pPainter)
        return CLR_INVALID;
    const QPoint pt =
        (QTransform::fromTranslate(m_p->Offset().x(), m_p->Offset().y()) * m_p->base).map(QPoint(x, y));
    if (!pImage->rect().contains(pt))
        return CLR_INVALID;
    return FromQRgb(pImage->pixel(pt));
}

namespace
{

// The painter's mode for a raster operation; false for those not supported.
bool BlitMode(DWORD dwRop, QPainter::CompositionMode* pMode)
{
    switch (dwRop)
    {
    case SRCCOPY:
        *pMode = QPainter::CompositionMode_Source;
        return true;
    case SRCPAINT:
        *pMode = QPainter::RasterOp_SourceOrDestination;
        return true;
    case SRCAND:
        *pMode = QPainter::RasterOp_SourceAndDestination;
        return true;
    case SRCINVERT:
        *pMode = QPainter::RasterOp_SourceXorDestination;
        return true;
    case NOTSRCCOPY:
        *pMode = QPainter::RasterOp_NotSource;
        return true;
    default:
        return false;
    }
}

} // namespace

bool CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    const QRect rc = NormalRect(x, y, x + nWidth, y + nHeight);
    m_p->Touch(rc);
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    if (rc.isEmpty())
        return true;
    QPainter* p = m_p->pPainter;
    const bool bRaster = IsRaster(p);
    switch (dwRop)
    {
    case PATCOPY:
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_p->FillWithBrush(rc, m_p->st.brush);
        break;
    case BLACKNESS:
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(rc, Qt::black);
        break;
    case WHITENESS:
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(rc, Qt::white);
        break;
    case DSTINVERT:
        if (!bRaster)
            return false;
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(rc, Qt::black);
        break;
    case PATINVERT:
        if (!bRaster)
            return false;
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(rc, MakeQBrush(m_p->st.brush));
        break;
    default:
        return false;
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

bool CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    if (dwRop == BLACKNESS || dwRop == WHITENESS || dwRop == DSTINVERT || dwRop == PATCOPY ||
        dwRop == PATINVERT)
        return PatBlt(x, y, nWidth, nHeight, dwRop);
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

const QImage* CDC::BeginBlit(CDC* pSrcDC, int x, int y, int nWidth, int nHeight, bool* pbResult)
{
    *pbResult = false;
    const QImage* pSource = pSrcDC ? ImageOf(pSrcDC->m_p->Device()) : nullptr;
    if (!pSource || !pSrcDC->m_p->pPainter)
        return nullptr;
    m_p->Touch(NormalRect(x, y, x + nWidth, y + nHeight));
    if (!m_p->pPainter)
    {
        *pbResult = m_p->bInvalidate;
        return nullptr;
    }
    return pSource;
}

bool CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    QPainter::CompositionMode eMode;
    if (!pSrcDC || !BlitMode(dwRop, &eMode))
        return false;
    bool bResult = false;
    const QImage* pSource = BeginBlit(pSrcDC, x, y, nWidth, nHeight, &bResult);
    if (!pSource)
        return bResult;
    const QRect rcTarget = NormalRect(x, y, x + nWidth, y + nHeight);
    if (eMode != QPainter::CompositionMode_Source && !IsRaster(m_p->pPainter))
        return false;
    const QPoint srcOff = pSrcDC->m_p->Offset();
    const QRect rcSource = pSrcDC->m_p->base.mapRect(
        NormalRect(xSrc, ySrc, xSrc + nSrcWidth, ySrc + nSrcHeight).translated(srcOff));
    // The same surface on both sides (scrolling a buffer in place): copy the source first.
    const QImage source = (m_p->Device() == pSrcDC->m_p->Device()) ? pSource->copy(rcSource) : QImage();
    QPainter* p = m_p->pPainter;
    p->setCompositionMode(eMode);
    if (!source.isNull())
        p->drawImage(rcTarget, source);
    else
        p->drawImage(rcTarget, *pSource, rcSource);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

bool CDC::TransparentBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                         int nSrcHeight, COLORREF crTransparent)
{
    bool bResult = false;
    const QImage* pSource = BeginBlit(pSrcDC, x, y, nWidth, nHeight, &bResult);
    if (!pSource)
        return bResult;
    const QRect rcTarget = NormalRect(x, y, x + nWidth, y + nHeight);
    const QRect rcSource = pSrcDC->m_p->base.mapRect(
        NormalRect(xSrc, ySrc, xSrc + nSrcWidth, ySrc + nSrcHeight).translated(pSrcDC->m_p->Offset()));
    QImage part = pSource->copy(rcSource).convertToFormat(QImage::Format_ARGB32);
    const QRgb rgbKey = qRgb(GetRValue(crTransparent), GetGValue(crTransparent), GetBValue(crTransparent));
    for (int py = 0; py < part.height(); ++py)
    {
        auto* pLine = reinterpret_cast<QRgb*>(part.scanLine(py));
        for (int px = 0; px < part.width(); ++px)
            if ((pLine[px] & 0x00FFFFFF) == (rgbKey & 0x00FFFFFF))
                pLine[px] = 0;
    }
    QPainter* p = m_p->pPainter;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(rcTarget, part);
    return true;
}

bool CDC::DrawImage(int x, int y, const QImage& image)
{
    m_p->Touch(QRect(QPoint(x, y), image.size()));
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    if (image.isNull())
        return false;
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p->pPainter->drawImage(QPoint(x, y), image);
    return true;
}

bool CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return DrawIconEx(x, y, hIcon, 0, 0);
}

bool CDC::DrawIconEx(int x, int y, HICON hIcon, int cx, int cy)
{
    const QImage image = GetIconImage(hIcon, cx, cy);
    return !image.isNull() && DrawImage(x, y, image);
}

// ---- Printing ------------------------------------------------------------------------------------

int CDC::StartDoc(const DOCINFOW*)
{
    return SP_ERROR;
}

int CDC::StartDoc(const wchar_t* pszDocName)
{
    DOCINFOW di;
    di.lpszDocName = pszDocName;
    return StartDoc(&di);
}

int CDC::StartPage()
{
    return SP_ERROR;
}
int CDC::EndPage()
{
    return SP_ERROR;
}
int CDC::EndDoc()
{
    return SP_ERROR;
}
int CDC::AbortDoc()
{
    return SP_ERROR;
}

// ---- The contexts ------------------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    InitForWindow(pWnd);
    m_ps.hdc = GetSafeHdc();
    if (pWnd)
        m_ps.rcPaint = pWnd->GetPaintRect();
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    InitForWindow(pWnd);
}

CClientDC::~CClientDC() = default;

CImageDC::CImageDC(QImage& image)
{
    SetMeasureDevice(image.isNull() ? nullptr : &image);
    // Formats with a colour table cannot be painted on.
    switch (image.format())
    {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return;
    default:
        break;
    }
    auto pPainter = std::make_unique<QPainter>();
    if (pPainter->begin(&image))
        AttachOwned(std::move(pPainter));
}

CImageDC::~CImageDC() = default;

} // namespace Win
