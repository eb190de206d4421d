#pragma once
// Bitmaps, icons, image lists and numbered resources.
//
// Numbered resources (the bitmaps, icons and cursors a Windows program keeps in its resource
// script under an identifier) are PNG files compiled in with the toolkit's resource system,
// one folder per module: ":/res/<module>/<kind>/<id>.png" with kind "bitmap", "icon" or
// "cursor" (for example ":/res/Editor/bitmap/130.png"). A lookup searches every module, or
// one module first.

#include "Win/Gui/Gdi.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QImage;
class QIcon;

namespace Win
{

class CDC;
class CWnd;

// ---- Numbered resources -----------------------------------------------------

// The modules with resources, sorted.
std::vector<std::wstring> GetResourceModules();
// The resource path of a numbered resource: sModule's first when given, then the other
// modules in sorted order. Empty when no module has it.
std::wstring FindResource(std::wstring_view sKind, UINT nID, std::wstring_view sModule = {});

// A numbered string of a module's string table, the resource "<module>/string/table.txt" (one
// "<number><tab><text>" line each, UTF-8; "\n" and "\t" in a text stand for a line break and a
// tab): sModule's first when given, then the other modules in sorted order. Empty when none
// has it.
std::wstring LoadString(UINT nID, std::wstring_view sModule = {});

// Registers the resources compiled from <name>.qrc into a static library (a program or a
// shared library registers its own when it is loaded). Use it outside any namespace: the
// registration function it names lives in the global one.
#define WIN_REGISTER_RESOURCES(name)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        extern int qInitResources_##name();                                                                  \
        qInitResources_##name();                                                                             \
    } while (false)

// ---- Icons ----------------------------------------------------------------------

// An icon handle: refers to one or more images of a picture (sizes), until DestroyIcon.
// A destroyed or made-up handle is recognised: using it fails instead of reading freed data.
struct HICON__;
using HICON = HICON__*;

// A numbered icon resource; null when there is none. As on Windows, a loaded icon is shared:
// loading it again gives the same handle, and DestroyIcon leaves it alone.
HICON LoadIcon(UINT nID, std::wstring_view sModule = {});
// An icon from a picture file (PNG, ICO, ...); null when it cannot be read.
HICON LoadIconFromFile(const std::wstring& sPath);
// The desktop's icon for the file or folder at the path, nSize pixels square; null
// when there is none or no application object runs.
HICON LoadFileIcon(const std::wstring& sPath, int nSize);
// The desktop's icon name for the type of the file at the path ("text-x-php"), which stands
// for the icon LoadFileIcon gives every file of that type; empty when the type has none.
std::wstring GetFileIconName(const std::wstring& sPath);
HICON CopyIcon(HICON hIcon);
// A new icon of the icon's image nearest cx by cy, scaled to that size (as loading an icon
// file at a size does); null for a bad handle.
HICON CopyIcon(HICON hIcon, int cx, int cy);
bool DestroyIcon(HICON hIcon);
bool IsIcon(HICON hIcon);
// The size of the icon's first (or only) image; {0, 0} for a bad handle.
SIZE GetIconSize(HICON hIcon);

// Saves a picture of the window as it shows now into a PNG file; false when it has no
// window or the file cannot be written.
bool SaveWindowPicture(const CWnd* pWnd, const std::wstring& sPngFile);

// Layer code: icons to and from the toolkit's images.
HICON CreateIconFromImage(const QImage& image);
HICON CreateIconFromQIcon(const QIcon& icon);
// The image nearest the size (the first image when cx or cy is 0), scaled to it; a null
// image for a bad handle.
QImage GetIconImage(HICON hIcon, int cx = 0, int cy = 0);
QIcon GetQIcon(HICON hIcon);

// ---- Bitmaps ----------------------------------------------------------------------

struct BITMAP
{
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 32;
    void* bmBits = nullptr;
};

// A bitmap: an image with 32-bit pixels. Copies refer to the same pixels (as copies of a
// handle do); drawing into it through a memory context changes what every copy shows.
class CBitmap : public CGdiObject
{
public:
    CBitmap() : CGdiObject(OBJ_BITMAP) {}

    // A numbered bitmap resource; false when there is none.
    bool LoadBitmap(UINT nID, std::wstring_view sModule = {});
    // A black bitmap for drawing into (pDC may be null).
    bool CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // A bitmap of the pixels at pBits: four bytes each, blue, green, red and one unused, rows
    // from the top (a top-down 32-bit device-independent bitmap). The pixels are copied.
    bool CreateBitmap32(int nWidth, int nHeight, const void* pBits);
    // A picture file (PNG, JPEG, GIF, BMP...). On failure the bitmap is unchanged and
    // *pError (when given) says why.
    bool LoadFromFile(const std::wstring& sPath, std::wstring* pError = nullptr);

    SIZE GetSize() const; // {0, 0} when there is no bitmap
    int GetBitmap(BITMAP* pBitmap) const;

    // Layer code: a copy of the image as the bitmap; the image itself, for one that nothing
    // else holds (one just read: copying it would only cost the time and memory of a copy);
    // the pixels (null when there is none).
    bool CreateFromImage(const QImage& image);
    bool AdoptImage(QImage image);
    QImage* GetImage() const;
};

// ---- Image lists --------------------------------------------------------------------

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_BLEND = ILD_BLEND50;
constexpr UINT ILD_MASK = 0x0010;

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// A list of same-sized images, drawn by index (toolbar buttons, tree and list icons).
class CImageList
{
public:
    CImageList();
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    CImageList(CImageList&&) noexcept;
    CImageList& operator=(CImageList&&) noexcept;

    bool Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // From a numbered bitmap strip of images cx wide; crMask pixels become transparent
    // (CLR_NONE: none).
    bool Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    bool DeleteImageList();
    bool IsCreated() const;
    const void* GetSafeHandle() const; // null until created

    int GetImageCount() const;
    SIZE GetImageSize() const;
    bool GetIconSize(int* pcx, int* pcy) const;

    // Add a strip: the bitmap is cut into cells of the list's width, left to right. With a mask
    // colour, its pixels become transparent; with a mask bitmap, its white pixels do. Return
    // the index of the first image added, -1 on failure.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(HICON hIcon); // scaled to the list's size
    // Every image of a list of the same size, its pixels shared (a list that changes one then
    // has its own copy of it): lists made again and again from one strip cut it once.
    int Add(const CImageList& source);
    bool Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
    int Replace(int nImage, HICON hIcon); // returns nImage, -1 on failure
    bool Remove(int nImage);              // -1 removes all
    // A new icon of the image (DestroyIcon it); null when out of range.
    HICON ExtractIcon(int nImage) const;

    // ILD_NORMAL draws on the list's background colour when one is set (SetBkColor), else as
    // ILD_TRANSPARENT; ILD_BLEND25/50 tint with the highlight colour; ILD_MASK draws the mask
    // (black where the image is, white where it is transparent).
    bool Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) const;
    COLORREF SetBkColor(COLORREF crColor); // CLR_NONE: transparent; returns the previous
    COLORREF GetBkColor() const;

    // Layer code: the image (ARGB, premultiplied), a null image when out of range.
    QImage GetImage(int nImage) const;

private:
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
};

} // namespace Win
