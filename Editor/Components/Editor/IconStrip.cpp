#include "Editor/Components/Editor/IconStrip.h"

#include "Win/Gui/Image.h"

namespace QM::Editor
{

CIconStrip::~CIconStrip()
{
    for (Win::HICON hIcon : m_aIcons)
        if (hIcon)
            Win::DestroyIcon(hIcon);
}

Win::HICON CIconStrip::Get(int nIndex)
{
    if (!m_bLoaded)
    {
        m_bLoaded = true;
        Win::CImageList list;
        if (list.Create(m_nBitmap, 16, 0, m_crMask))
            for (int n = 0; n < list.GetImageCount(); ++n)
                m_aIcons.push_back(list.ExtractIcon(n));
    }
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aIcons.size()))
        return nullptr;
    return m_aIcons[static_cast<std::size_t>(nIndex)];
}

} // namespace QM::Editor
