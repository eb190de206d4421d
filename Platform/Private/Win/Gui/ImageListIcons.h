#pragma once
// The toolkit's icons of an image list's images, for the controls that show them: made once
// per image index and kept until the list changes.

#include "Win/Gui/Image.h"

#include <QIcon>

#include <map>

namespace Win
{

class CImageListIcons
{
public:
    void SetImageList(CImageList* pImages)
    {
        m_pImages = pImages;
        m_icons.clear();
    }
    CImageList* GetImageList() const { return m_pImages; }

    // A null icon for an index the list does not have.
    QIcon Icon(int nImage)
    {
        if (!m_pImages || nImage < 0 || nImage >= m_pImages->GetImageCount())
            return QIcon();
        auto it = m_icons.find(nImage);
        if (it != m_icons.end())
            return it->second;
        HICON hIcon = m_pImages->ExtractIcon(nImage);
        QIcon icon = GetQIcon(hIcon);
        DestroyIcon(hIcon);
        m_icons.emplace(nImage, icon);
        return icon;
    }

private:
    CImageList* m_pImages = nullptr;
    std::map<int, QIcon> m_icons;
};

} // namespace Win
