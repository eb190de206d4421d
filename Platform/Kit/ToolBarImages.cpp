#include "Kit/ToolBarImages.h"

#include "Win/Color.h"
#include "Win/Gui/QtConvert.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

using namespace Win;

namespace Kit
{

CToolBarImages& CToolBarImages::Get()
{
    static CToolBarImages s_images;
    return s_images;
}

CToolBarImages::CToolBarImages()
{
    Reset();
}

CToolBarImages::~CToolBarImages() = default;

void CToolBarImages::Reset()
{
    m_images.Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 0, 16);
    m_standard.clear();
    m_user.clear();
}

int CToolBarImages::AddBitmap(CBitmap* pBitmap, COLORREF crMask)
{
    if (!pBitmap || !pBitmap->GetImage() || pBitmap->GetImage()->isNull())
        return -1;
    // Resource strips of other heights (16 x 15 toolbar images) are brought to the list's
    // height first, so every image of the list has the same size.
    const QImage& source = *pBitmap->GetImage();
    if (source.height() == kImageSize)
        return m_images.Add(pBitmap, crMask);
    const int nCells = std::max(1, source.width() / std::max(1, source.height()));
    QImage scaled(nCells * kImageSize, kImageSize, QImage::Format_ARGB32);
    scaled.fill(crMask == CLR_NONE ? QColor(Qt::transparent) : ToQColor(crMask));
    {
        QPainter painter(&scaled);
        const int nCellWidth = source.width() / nCells;
        const int nHeight = std::min(source.height(), kImageSize);
        for (int i = 0; i < nCells; ++i)
            painter.drawImage(QRect(i * kImageSize, 0, kImageSize, nHeight),
                              source.copy(i * nCellWidth, 0, nCellWidth, source.height()));
    }
    CBitmap copy;
    copy.CreateFromImage(scaled);
    return m_images.Add(&copy, crMask);
}

int CToolBarImages::AddBitmap(UINT nBitmapID, COLORREF crMask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(nBitmapID))
        return -1;
    return AddBitmap(&bitmap, crMask);
}

int CToolBarImages::AddIcon(HICON hIcon)
{
    return hIcon ? m_images.Add(hIcon) : -1;
}

int CToolBarImages::GetCount() const
{
    return m_images.GetImageCount();
}

const CImageList& CToolBarImages::GetImageList() const
{
    return m_images;
}

void CToolBarImages::SetCommandImage(UINT nID, int nImage, bool bUserImage)
{
    auto& map = bUserImage ? m_user : m_standard;
    if (nImage < 0)
        map.erase(nID);
    else
        map[nID] = nImage;
}

int CToolBarImages::GetCommandImage(UINT nID, bool bUserImage) const
{
    const auto& map = bUserImage ? m_user : m_standard;
    const auto it = map.find(nID);
    return it == map.end() ? -1 : it->second;
}

int CToolBarImages::GetCommandImage(UINT nID) const
{
    const int nUser = GetCommandImage(nID, true);
    return nUser >= 0 ? nUser : GetCommandImage(nID, false);
}

QImage CToolBarImages::GetImage(int nImage, COLORREF crTransparent) const
{
    return MakeColourTransparent(m_images.GetImage(nImage), crTransparent);
}

QImage MakeColourTransparent(const QImage& image, COLORREF crTransparent)
{
    if (image.isNull() || crTransparent == CLR_NONE)
        return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQColor(crTransparent).rgb() & 0x00FFFFFF;
    for (int y = 0; y < out.height(); ++y)
    {
        auto* pLine = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(pLine[x]) == 255 && (pLine[x] & 0x00FFFFFF) == key)
                pLine[x] = 0;
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace Kit
