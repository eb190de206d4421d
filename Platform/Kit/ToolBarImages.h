#pragma once
// The shared toolbar image list: one list of 16 x 16 images that every toolbar and menu of the
// program draws its command images from, with the map that says which image stands for which
// command identifier (a standard image that came with a toolbar resource, or a user image that
// a command brought itself). User-interface thread only.

#include "Win/Gui/Image.h"

#include <map>
#include <memory>

class QImage;

namespace Kit
{

class CToolBarImages
{
public:
    static constexpr int kImageSize = 16;

    // The one list of the process.
    static CToolBarImages& Get();

    CToolBarImages();
    ~CToolBarImages();
    CToolBarImages(const CToolBarImages&) = delete;
    CToolBarImages& operator=(const CToolBarImages&) = delete;

    // Adds a strip cut into images of the list's size (wider or taller images are scaled to
    // it); pixels of crMask become transparent (CLR_NONE: none). The index of the first image
    // added, -1 when nothing could be added.
    int AddBitmap(Win::CBitmap* pBitmap, Win::COLORREF crMask = Win::CLR_NONE);
    int AddBitmap(Win::UINT nBitmapID, Win::COLORREF crMask = Win::CLR_NONE);
    int AddIcon(Win::HICON hIcon);
    int GetCount() const;
    const Win::CImageList& GetImageList() const;

    // The image of a command identifier. A user image wins over a standard one; -1 for none.
    void SetCommandImage(Win::UINT nID, int nImage, bool bUserImage);
    int GetCommandImage(Win::UINT nID) const;
    int GetCommandImage(Win::UINT nID, bool bUserImage) const;

    // Layer code: the image; pixels of crTransparent (CLR_NONE: none) made transparent, as a
    // button whose command asks for it draws it. A null image when out of range.
    QImage GetImage(int nImage, Win::COLORREF crTransparent = Win::CLR_NONE) const;

    // Forgets every image and mapping (tests start from a clean list).
    void Reset();

private:
    Win::CImageList m_images;
    std::map<Win::UINT, int> m_standard;
    std::map<Win::UINT, int> m_user;
};

// Makes an image transparent where it has the colour (CLR_NONE leaves it alone). Shared by
// every list a toolbar draws from.
QImage MakeColourTransparent(const QImage& image, Win::COLORREF crTransparent);

} // namespace Kit
