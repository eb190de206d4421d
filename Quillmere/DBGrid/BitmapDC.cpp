#include "Quillmere/DBGrid/BitmapDC.h"

namespace QM
{

void CBitmapDC::Attach(int nResource)
{
    m_nResource = nResource;
    m_bPrepared = false;
}

bool CBitmapDC::Prepare()
{
    if (m_bPrepared)
        return true;
    if (m_nResource < 0 || !m_bitmap.LoadBitmap(Win::UINT(m_nResource)))
        return false;
    if (!m_dc.CreateCompatibleDC(nullptr))
        return false;
    m_dc.SelectObject(&m_bitmap);
    m_bPrepared = true;
    return true;
}

bool CBitmapDC::Draw(Win::CDC* pDC, int x, int y, int cx, int cy, int xSrc, int ySrc, Win::COLORREF crTransparent)
{
    if (!pDC || !Prepare())
        return false;
    return pDC->TransparentBlt(x, y, cx, cy, &m_dc, xSrc, ySrc, cx, cy, crTransparent);
}

} // namespace QM
