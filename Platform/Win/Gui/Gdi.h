#pragma once
// Drawing objects in the terms the system's classes were written in: logical
// fonts, pens, brushes and regions, stock objects and system colours.
//
// Every object is a plain C++ object holding a shared reference to its data:
// copying a CFont (or CPen, CBrush, CRgn, CBitmap) gives the same object, as
// copying a GDI handle does. Creating again replaces what this object refers
// to; copies made before keep the old data. A device context that has an
// object selected keeps its own reference, so deleting a selected object never
// leaves the context drawing with freed data.

#include "Win/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFont;
class QRegion;

namespace Win
{

class CDC;

// a * b / c rounded to the nearest integer (halves away from zero); -1 when c is 0 or the
// result does not fit. GDI code computes font heights with it.
int MulDiv(int a, int b, int c);

// ---- Fonts ------------------------------------------------------------------

constexpr int LF_FACESIZE = 32;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_EXTRALIGHT = 200;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_REGULAR = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_EXTRABOLD = 800;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE VIETNAMESE_CHARSET = 163;

constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_CHARACTER_PRECIS = 2;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_DEVICE_PRECIS = 5;
constexpr BYTE OUT_RASTER_PRECIS = 6;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE OUT_OUTLINE_PRECIS = 8;

constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE CLIP_STROKE_PRECIS = 2;

constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE CLEARTYPE_NATURAL_QUALITY = 6;

constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// A logical font. lfHeight follows Windows: negative = character (em) height in device
// pixels, positive = cell height (ascent + descent), 0 = the default size. lfEscapement is
// the angle of the text line in tenths of a degree, counter-clockwise.
struct LOGFONTW
{
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_DONTCARE;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
    BYTE lfClipPrecision = CLIP_DEFAULT_PRECIS;
    BYTE lfQuality = DEFAULT_QUALITY;
    BYTE lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    wchar_t lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LOGFONTW;

// Copies a face name into lfFaceName, cut to fit and always terminated.
void SetFaceName(LOGFONTW& lf, std::wstring_view sFace);
std::wstring GetFaceName(const LOGFONTW& lf);

// Text metrics as GDI reports them, in device pixels.
// tmPitchAndFamily keeps GDI's odd rule: TMPF_FIXED_PITCH is set for a *variable* pitch font.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

struct TEXTMETRICW
{
    LONG tmHeight = 0; // ascent + descent
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0; // tmHeight minus the em height
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    wchar_t tmFirstChar = 0;
    wchar_t tmLastChar = 0;
    wchar_t tmDefaultChar = 0;
    wchar_t tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
using TEXTMETRIC = TEXTMETRICW;

// ---- Objects ----------------------------------------------------------------

constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_REGION = 8;

// Stock objects
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

struct HFONT__;
using HFONT = HFONT__*; // what WM_SETFONT carries; see CFont::FromHandle

class CGdiObject
{
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = default;
    CGdiObject& operator=(const CGdiObject&) = default;
    CGdiObject(CGdiObject&&) noexcept = default;
    CGdiObject& operator=(CGdiObject&&) noexcept = default;

    // Drops this object's reference; false when there was nothing to delete.
    bool DeleteObject();
    // Refers to the stock object; false when nIndex is not a stock object of this kind.
    bool CreateStockObject(int nIndex);
    // Identifies the data: equal for copies, null when nothing was created.
    const void* GetSafeHandle() const { return m_pData.get(); }
    bool IsNull() const { return !m_pData; }
    // OBJ_FONT, OBJ_PEN...; 0 when nothing was created.
    int GetObjectType() const { return m_pData ? m_nType : 0; }

    friend bool operator==(const CGdiObject& a, const CGdiObject& b) { return a.m_pData == b.m_pData; }

protected:
    explicit CGdiObject(int nType) : m_nType(nType) {}

    std::shared_ptr<void> m_pData;
    int m_nType = 0;
};

// A process-wide stock object (never deleted); null for an unknown index. The pointer is a
// CFont, CPen or CBrush by the index.
CGdiObject* GetStockObject(int nIndex);

// A font. Advances are whole pixels, as GDI's, so a line measures as the sum of its pieces; a
// fixed-pitch font is laid out without kerning or ligatures, so text stays on its columns.
// Faces resolve through the system's font configuration ("Courier New" and "Arial" to their
// metric-compatible equivalents); "MS Shell Dlg" and the like become the application's UI font.
// Creating a font needs the application object (Win::CApp); without it creation fails.
class CFont : public CGdiObject
{
public:
    CFont() : CGdiObject(OBJ_FONT) {}

    bool CreateFontIndirect(const LOGFONTW* pLogFont);
    bool CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, const wchar_t* pszFaceName);
    // nPointSize in tenths of a point, converted with the vertical resolution of pDC (the
    // screen when null) into a negative lfHeight.
    bool CreatePointFont(int nPointSize, const wchar_t* pszFaceName, CDC* pDC = nullptr);
    // As CreatePointFont with lfHeight in tenths of a point.
    bool CreatePointFontIndirect(const LOGFONTW* pLogFont, CDC* pDC = nullptr);
    // The LOGFONTW the font was created from (lfHeight as given); 0 when there is no font.
    int GetLogFont(LOGFONTW* pLogFont) const;

    HFONT GetSafeHandle() const { return static_cast<HFONT>(m_pData.get()); }
    operator HFONT() const { return GetSafeHandle(); }
    // The font a handle stands for; a null font when no live font has the handle.
    static CFont FromHandle(HFONT hFont);

    // Layer code: the toolkit font (the default UI font when nothing was created), and a
    // font made from a toolkit font (lfHeight = -pixel size).
    const QFont& GetQFont() const;
    bool CreateFromQFont(const QFont& font);
};

// The toolkit font a logical font resolves to. Heights are in device pixels.
QFont ToQFont(const LOGFONTW& lf);
// The default GUI font (DEFAULT_GUI_FONT): the application's UI font, lfHeight negative.
LOGFONTW GetDefaultGuiLogFont();
// The face name and size in points of the application's UI font, the font the
// desktop gives windows' text.
void GetGuiFontFace(std::wstring& sFace, int& nPointSize);
// The LOGFONTW of a stock font; false when nIndex is not a stock font.
bool GetStockLogFont(int nIndex, LOGFONTW* pLogFont);
// The family names of every font installed for the screen, in every writing system (as
// enumerating with DEFAULT_CHARSET gives them); empty without an application object.
std::vector<std::wstring> GetFontFamilyNames();

// ---- Pens and brushes ------------------------------------------------------

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_USERSTYLE = 7;
constexpr int PS_ALTERNATE = 8;
constexpr int PS_STYLE_MASK = 0x0000000F;
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;
constexpr int PS_TYPE_MASK = 0x000F0000;

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2; // "\\\\"
constexpr int HS_BDIAGONAL = 3; // "////"
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

struct LOGBRUSH
{
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    UINT_PTR lbHatch = 0;
};

struct LOGPEN
{
    UINT lopnStyle = PS_SOLID;
    POINT lopnWidth; // x is the width
    COLORREF lopnColor = 0;
};

// A pen. Cosmetic pens (CreatePen, or PS_COSMETIC) are one pixel wide whatever the
// transformation; CreatePen with a width above 1 makes a geometric pen with round ends, and
// its dash styles draw solid, as in GDI. Dash lengths: PS_DOT and PS_ALTERNATE one pixel on,
// one off; cosmetic PS_DASH 18/6, PS_DASHDOT 9/6/3/6, PS_DASHDOTDOT 9/3/3/3/3/3; geometric
// styles in units of the width (dash 3/1, dot 1/1). Lines never cover their end point.
class CPen : public CGdiObject
{
public:
    CPen() : CGdiObject(OBJ_PEN) {}
    CPen(int nPenStyle, int nWidth, COLORREF crColor) : CPen() { CreatePen(nPenStyle, nWidth, crColor); }
    CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
         const DWORD* pStyle = nullptr)
        : CPen()
    {
        CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, pStyle);
    }

    bool CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    // As ExtCreatePen: PS_GEOMETRIC or PS_COSMETIC with a style, ends and joins; the colour
    // comes from the brush (a null brush gives a null pen). PS_USERSTYLE takes the dash
    // lengths from pStyle (on, off, on...).
    bool CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
                   const DWORD* pStyle = nullptr);
    bool CreatePenIndirect(const LOGPEN* pLogPen);
    int GetLogPen(LOGPEN* pLogPen) const; // 0 when there is no pen

    // The full description, for the layer's drawing code.
    struct SPenInfo
    {
        int nStyle = PS_SOLID; // with PS_GEOMETRIC, caps and joins
        int nWidth = 1;
        COLORREF crColor = 0;
        std::vector<DWORD> aUserStyle; // PS_USERSTYLE: on, off, on... lengths
    };
    // The pen's description; a solid black cosmetic pen when nothing was created.
    const SPenInfo& GetInfo() const;
};

class CBitmap;

class CBrush : public CGdiObject
{
public:
    CBrush() : CGdiObject(OBJ_BRUSH) {}
    explicit CBrush(COLORREF crColor) : CBrush() { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) : CBrush() { CreateHatchBrush(nIndex, crColor); }

    bool CreateSolidBrush(COLORREF crColor);
    bool CreateHatchBrush(int nIndex, COLORREF crColor);
    bool CreateBrushIndirect(const LOGBRUSH* pLogBrush);
    // The bitmap's pixels tile the area (the brush keeps its own reference to them).
    bool CreatePatternBrush(CBitmap* pBitmap);
    bool CreateSysColorBrush(int nIndex);
    int GetLogBrush(LOGBRUSH* pLogBrush) const; // 0 when there is no brush

    // The pattern of a BS_PATTERN brush (null otherwise).
    const CBitmap* GetPattern() const;
};

// A region: a set of rectangles, for clipping.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

class CRgn : public CGdiObject
{
public:
    CRgn() : CGdiObject(OBJ_REGION) {}

    bool CreateRectRgn(int x1, int y1, int x2, int y2);
    bool CreateRectRgnIndirect(const RECT* pRect);
    // Sets this region to the combination of the two (pRgn2 unused for RGN_COPY); returns the
    // kind of the result (NULLREGION...), RGN_ERROR on failure.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
    bool PtInRegion(int x, int y) const;
    bool RectInRegion(const RECT* pRect) const;
    int GetRgnBox(RECT* pRect) const;
    int OffsetRgn(int x, int y);

    // Layer code: the region as the toolkit's (empty when nothing was created).
    QRegion GetQRegion() const;
    bool CreateFromQRegion(const QRegion& rgn);
};

// ---- System colours -------------------------------------------------------

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The colour of a display element: from the application's palette where the palette has a
// matching role, else the classic Windows default. 0 for an unknown index, as GDI.
COLORREF GetSysColor(int nIndex);
// The classic Windows default of an element, whatever the palette says.
COLORREF GetDefaultSysColor(int nIndex);

} // namespace Win
