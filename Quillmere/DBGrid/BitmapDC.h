#pragma once
// A bitmap kept with a memory context to draw from: the bitmap resource (when one is named)
// is loaded and the context made at the first drawing, and both go with the object.

#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"

namespace QM
{

class CBitmapDC
{
public:
    // nResource -1: none; Attach or the first drawing loads it.
    explicit CBitmapDC(int nResource = -1) : m_nResource(nResource) {}
    CBitmapDC(const CBitmapDC&) = delete;
    CBitmapDC& operator=(const CBitmapDC&) = delete;

    void Attach(int nResource);
    // Copies the rectangle (xSrc, ySrc, cx, cy) of the bitmap to (x, y) of pDC; pixels of
    // crTransparent leave the target as it was. False when there is no bitmap.
    bool Draw(Win::CDC* pDC, int x, int y, int cx, int cy, int xSrc, int ySrc, Win::COLORREF crTransparent);

private:
    bool Prepare();

    int m_nResource;
    bool m_bPrepared = false;
    Win::CBitmap m_bitmap;
    Win::CDC m_dc;
};

} // namespace QM
