#pragma once
// Device contexts: the system's classes paint through a CDC as they would
// through a GDI device context, and the layer draws with the toolkit's painter.
//
// Kinds of context:
// - CPaintDC, inside a window's WM_PAINT: draws on the window with the paint pass's painter.
// - CImageDC, and memory contexts (CreateCompatibleDC, then SelectObject(CBitmap*)): draw
//   into an image; BitBlt copies between them for double buffering.
// - CPrinterDC (Printer.h): draws on printer pages.
// - CClientDC, CPaintDC outside a paint pass, and a plain CDC: the toolkit cannot draw on a
//   window outside its paint pass, so these measure (text extents, metrics, device caps) and
//   every drawing call on a window's context invalidates the area it would have touched
//   instead; the window's next WM_PAINT draws it. A CClientDC made during the window's own
//   paint pass draws directly. A plain CDC (no window, no painter) draws nothing and its
//   drawing calls return false.
//
// Coordinates are logical pixels; the right and bottom edges of a RECT lie outside it, and a
// line never covers its end point, as in GDI. Colours are COLORREF (0x00BBGGRR).
//
// Text is drawn in the order it is given: no bidirectional reordering happens, for drawing
// and measuring alike (the editor orders right-to-left runs itself). Control characters
// measure and draw as spaces, so what is measured is what is drawn. Text needs the
// application object (Win::CApp): without it, text calls throw Win::CSystemError.
//
// Defaults of a fresh context: black text on an OPAQUE white background, BLACK_PEN,
// WHITE_BRUSH, the DEFAULT_GUI_FONT, TA_TOP|TA_LEFT, R2_COPYPEN, origin (0, 0).

#include "Win/Gui/Gdi.h"
#include "Win/Gui/Image.h"

#include <memory>
#include <string>
#include <string_view>

class QPainter;
class QPaintDevice;
class QImage;

namespace Win
{

class CWnd;

struct HDC__;
using HDC = HDC__*;

struct PAINTSTRUCT
{
    HDC hdc = nullptr;
    BOOL fErase = 0;
    RECT rcPaint;
};

struct DOCINFOW
{
    int cbSize = sizeof(DOCINFOW);
    const wchar_t* lpszDocName = nullptr;
    const wchar_t* lpszOutput = nullptr; // a PDF file to print into instead of the printer
    const wchar_t* lpszDatatype = nullptr;
    DWORD fwType = 0;
};
using DOCINFO = DOCINFOW;

// Background modes
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// ExtTextOut options
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// DrawText formats
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

// Raster operations of BitBlt and PatBlt
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Mix modes of pens and brushes (SetROP2). The inverting ones need an image surface (windows,
// images, bitmaps); on a printer they draw as R2_COPYPEN.
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;

// Polygon fill modes
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// GetDeviceCaps
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_STRETCHBLT = 0x0800;

// Printing results
constexpr int SP_ERROR = -1;

class CDC
{
public:
    // A measuring context for the screen.
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Draws with a painter owned by someone else (the painter's state is restored on Detach).
    bool Attach(QPainter* pPainter);
    QPainter* Detach();
    // A memory context: draws into the bitmap selected into it (initially a 1x1 bitmap).
    bool CreateCompatibleDC(CDC* pDC);
    bool DeleteDC();

    HDC GetSafeHdc() const;
    // Whether drawing reaches pixels (a painter is active), rather than measuring or invalidating.
    bool CanDraw() const;
    bool IsPrinting() const;
    // Layer code: the painter (null when the context does not draw) and the device measured.
    QPainter* GetPainter() const;
    QPaintDevice* GetDevice() const;

    // Objects. Each returns the object selected before (a stock object at first), to be
    // selected again when done; null when pObject is null or cannot be selected.
    CFont* SelectObject(CFont* pFont);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CBitmap* SelectObject(CBitmap* pBitmap); // memory contexts only
    // Region: sets the clipping to a copy of it; returns the region kind.
    int SelectObject(CRgn* pRgn);
    CGdiObject* SelectObject(CGdiObject* pObject);
    CGdiObject* SelectStockObject(int nIndex);
    CFont* GetCurrentFont() const;
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CBitmap* GetCurrentBitmap() const;

    // Attributes
    COLORREF SetTextColor(COLORREF crColor); // returns the previous
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const;
    int SetBkMode(int nBkMode); // TRANSPARENT or OPAQUE; returns the previous, 0 on failure
    int GetBkMode() const;
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const;
    int SetROP2(int nDrawMode);
    int GetROP2() const;
    int SetPolyFillMode(int nMode);
    int GetPolyFillMode() const;

    // Origins (device = logical - window origin + viewport origin); each returns the previous.
    POINT SetViewportOrg(int x, int y);
    POINT SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
    POINT OffsetViewportOrg(int nWidth, int nHeight);
    POINT GetViewportOrg() const;
    POINT SetWindowOrg(int x, int y);
    POINT SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
    POINT OffsetWindowOrg(int nWidth, int nHeight);
    POINT GetWindowOrg() const;
    void LPtoDP(POINT* pPoints, int nCount = 1) const;
    void LPtoDP(RECT* pRect) const;
    void DPtoLP(POINT* pPoints, int nCount = 1) const;
    void DPtoLP(RECT* pRect) const;

    // Clipping. Rectangles are logical and fixed in device space when given. Each returns the
    // kind of the new clipping region (NULLREGION, SIMPLEREGION, COMPLEXREGION).
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(const RECT* pRect);
    int ExcludeClipRect(int x1, int y1, int x2, int y2);
    int ExcludeClipRect(const RECT* pRect);
    // A region in device coordinates, as GDI's; null removes the clipping this context added.
    int SelectClipRgn(const CRgn* pRgn);
    int GetClipBox(RECT* pRect) const;
    bool PtVisible(int x, int y) const;
    bool RectVisible(const RECT* pRect) const;

    // State: SaveDC returns a positive level; RestoreDC(-1) restores the last saved state,
    // RestoreDC(n) the state saved at level n (dropping the later ones).
    int SaveDC();
    bool RestoreDC(int nSavedDC);

    int GetDeviceCaps(int nIndex) const;

    // Filled shapes
    // Fills with the colour; as MFC's, it also makes the colour the background colour.
    void FillSolidRect(const RECT* pRect, COLORREF crColor);
    void FillSolidRect(const RECT& rect, COLORREF crColor) { FillSolidRect(&rect, crColor); }
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor);
    void FillRect(const RECT* pRect, CBrush* pBrush);
    void FrameRect(const RECT* pRect, CBrush* pBrush); // a one-pixel frame inside the rectangle
    void Draw3dRect(const RECT* pRect, COLORREF crTopLeft, COLORREF crBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF crTopLeft, COLORREF crBottomRight);
    // Inverts the pixels (calling it twice restores them).
    void InvertRect(const RECT* pRect);
    // The dotted focus frame, drawn by inverting every other pixel (so twice removes it).
    void DrawFocusRect(const RECT* pRect);
    // The pen outlines, the brush fills; with PS_NULL the fill is one pixel smaller each way.
    bool Rectangle(int x1, int y1, int x2, int y2);
    bool Rectangle(const RECT* pRect);
    bool RoundRect(int x1, int y1, int x2, int y2, int nWidth, int nHeight);
    bool Ellipse(int x1, int y1, int x2, int y2);
    bool Ellipse(const RECT* pRect);
    bool Polygon(const POINT* pPoints, int nCount);

    // Lines
    POINT MoveTo(int x, int y); // returns the previous position
    POINT MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    bool LineTo(int x, int y); // up to, not including, the end point; moves the position there
    bool LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
    POINT GetCurrentPosition() const;
    bool Polyline(const POINT* pPoints, int nCount); // does not use or move the position

    // Pixels and blocks
    COLORREF SetPixel(int x, int y, COLORREF crColor); // returns the colour set, CLR_INVALID if outside
    COLORREF SetPixel(POINT pt, COLORREF crColor) { return SetPixel(pt.x, pt.y, crColor); }
    COLORREF GetPixel(int x, int y) const; // image surfaces only; CLR_INVALID otherwise
    COLORREF GetPixel(POINT pt) const { return GetPixel(pt.x, pt.y); }
    bool PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    // Copies from a context that draws into an image (CImageDC, memory context).
    bool BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    bool StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    // As StretchBlt with SRCCOPY, leaving the target as it was where the source has the
    // colour crTransparent (as ::TransparentBlt).
    bool TransparentBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                        int nSrcHeight, COLORREF crTransparent);

    // Icons and images
    bool DrawIcon(int x, int y, HICON hIcon);
    bool DrawIcon(POINT pt, HICON hIcon) { return DrawIcon(pt.x, pt.y, hIcon); }
    // Scaled to cx x cy (0: the icon's own size).
    bool DrawIconEx(int x, int y, HICON hIcon, int cx, int cy);
    // Layer code: draws an image at its size (alpha blended).
    bool DrawImage(int x, int y, const QImage& image);

    // Text. (x, y) is the reference point chosen by the text alignment: by default the top
    // left corner of the text cell.
    bool TextOut(int x, int y, std::wstring_view sText);
    bool TextOut(int x, int y, const wchar_t* pszText, int nCount);
    // ETO_OPAQUE fills pRect with the background colour first; ETO_CLIPPED clips to it.
    // pDx, when given, holds the advance of every character (one per code point).
    bool ExtTextOut(int x, int y, UINT nOptions, const RECT* pRect, std::wstring_view sText,
                    const int* pDx = nullptr);
    bool ExtTextOut(int x, int y, UINT nOptions, const RECT* pRect, const wchar_t* pszText, UINT nCount,
                    const int* pDx);
    // Formats text in a rectangle. Returns the height of the text (with DT_VCENTER or
    // DT_BOTTOM, the offset from pRect->top to its bottom); 0 on failure. '&' marks the next
    // character as the mnemonic and "&&" stands for '&', unless DT_NOPREFIX.
    int DrawText(std::wstring_view sText, RECT* pRect, UINT nFormat);
    int DrawText(const wchar_t* pszText, int nCount, RECT* pRect, UINT nFormat);

    // Measuring works on every context. Sizes are {width, cell height}.
    SIZE GetTextExtent(std::wstring_view sText) const;
    SIZE GetTextExtent(const wchar_t* pszText, int nCount) const;
    SIZE GetOutputTextExtent(std::wstring_view sText) const { return GetTextExtent(sText); }
    // How many characters fit in nMaxExtent (when pnFit), the extent after each character
    // (when pDx, one entry per code point) and the whole size (when pSize).
    bool GetTextExtentExPoint(std::wstring_view sText, int nMaxExtent, int* pnFit, int* pDx,
                              SIZE* pSize) const;
    bool GetTextMetrics(TEXTMETRICW* pMetrics) const;
    // Advances of the characters nFirst..nLast (inclusive) into pBuffer.
    bool GetCharWidth(UINT nFirst, UINT nLast, int* pBuffer) const;
    std::wstring GetTextFace() const;

    // Printing. A printer context (CPrinterDC) overrides these; on others they fail (SP_ERROR).
    virtual int StartDoc(const DOCINFOW* pDocInfo);
    int StartDoc(const wchar_t* pszDocName);
    virtual int StartPage();
    virtual int EndPage();
    virtual int EndDoc();
    virtual int AbortDoc();

protected:
    // A context over a window: draws with the paint pass's painter when there is one, else
    // measures and invalidates.
    void InitForWindow(CWnd* pWnd);
    // Takes ownership of a painter already begun (image and printer contexts).
    void AttachOwned(std::unique_ptr<QPainter> pPainter);
    void EndOwnedPainter();
    // The device measured when no painter is active (a printer between pages).
    void SetMeasureDevice(QPaintDevice* pDevice);
    // The paper of a printer: full size and the offset of the printable area, device pixels.
    void SetPhysicalPage(SIZE sizePaper, POINT ptOffset);
    void SetPrinting(bool bPrinting);

private:
    // What every blit from another context starts with: that context's image, once the target
    // rectangle is marked as drawn. Null when nothing is to be copied; *pbResult is then what the
    // blit returns.
    const QImage* BeginBlit(CDC* pSrcDC, int x, int y, int nWidth, int nHeight, bool* pbResult);

    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
};

// The context of a paint pass: see the top of this file.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps; // rcPaint: the area being painted (empty outside a paint pass)

protected:
    CWnd* m_pWnd;
};

// A context over a window's client area outside painting: measures, and invalidates what
// its drawing calls touch (see the top of this file).
class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    CWnd* m_pWnd;
};
using CWindowDC = CClientDC;

// Draws into an image (borrowed; it must outlive the context). The image must be a 32-bit
// format (QImage::Format_RGB32 or ARGB32, premultiplied or not) or another format the
// toolkit can paint on; otherwise the context only measures.
class CImageDC : public CDC
{
public:
    explicit CImageDC(QImage& image);
    ~CImageDC() override;
};

} // namespace Win
