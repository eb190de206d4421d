#include "Lib/controls/Image.h"

namespace Controls
{

bool CImage::Load(const std::wstring& sPath)
{
    return m_loader.Load(sPath);
}

void CImage::Draw(Win::CDC* pDC, const Win::RECT& rect)
{
    Win::RECT rc = rect;
    if (m_loader.HasPicture() && rc.right > rc.left && rc.bottom > rc.top)
        m_loader.Render(pDC, &rc);
}

Win::SIZE CImage::GetSize()
{
    return m_loader.GetPixelSize();
}

} // namespace Controls
