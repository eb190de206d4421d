#pragma once
// The icons of one numbered bitmap strip (16 pixels wide each), read when first asked for and
// kept as long as the strip object lives.

#include "Win/Types.h"

#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::Editor
{

class CIconStrip
{
public:
    // Pixels of crMask become transparent.
    CIconStrip(Win::UINT nBitmap, Win::COLORREF crMask) : m_nBitmap(nBitmap), m_crMask(crMask) {}
    ~CIconStrip();
    CIconStrip(const CIconStrip&) = delete;
    CIconStrip& operator=(const CIconStrip&) = delete;

    // Null outside the strip, or when the program has no such bitmap.
    Win::HICON Get(int nIndex);

private:
    Win::UINT m_nBitmap;
    Win::COLORREF m_crMask;
    bool m_bLoaded = false;
    std::vector<Win::HICON> m_aIcons;
};

} // namespace QM::Editor
