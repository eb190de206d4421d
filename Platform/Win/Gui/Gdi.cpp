#include "Win/Gui/Gdi.h"

#include "Win/Error.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/DCPrivate.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/QtConvert.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace Win
{

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Round half away from zero, as Windows does.
    const std::int64_t nProduct = std::int64_t(a) * b;
    const bool bNegative = (nProduct < 0) != (c < 0);
    const std::int64_t nAbsProduct = nProduct < 0 ? -nProduct : nProduct;
    const std::int64_t nAbsC = c < 0 ? -std::int64_t(c) : c;
    std::int64_t nResult = (nAbsProduct + nAbsC / 2) / nAbsC;
    if (bNegative)
        nResult = -nResult;
    if (nResult > std::numeric_limits<int>::max() || nResult < std::numeric_limits<int>::min())
        return -1;
    return int(nResult);
}

void SetFaceName(LOGFONTW& lf, std::wstring_view sFace)
{
    const std::size_t n = std::min<std::size_t>(sFace.size(), LF_FACESIZE - 1);
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), L'\0');
    std::copy_n(sFace.begin(), n, lf.lfFaceName);
}

std::wstring GetFaceName(const LOGFONTW& lf)
{
    std::size_t n = 0;
    while (n < std::size_t(LF_FACESIZE) && lf.lfFaceName[n])
        ++n;
    return std::wstring(lf.lfFaceName, n);
}

namespace
{

// Fonts need the toolkit's font database, which exists only with a GUI application object.
void RequireGuiApp()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw CSystemError("fonts and text metrics need the application object (Win::CApp)");
}

bool HaveGuiApp()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The size a font with lfHeight 0 gets: the em height GDI code most often asks for.
constexpr int kDefaultEmPixels = 13;
constexpr int kMaxPixels = 16384;

// Faces that name "the dialog font" of Windows rather than a typeface: they become the
// application's UI font, so dialogs ported from Windows look native here.
bool IsUiFontAlias(const QString& sFace)
{
    static const char* const aAliases[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "System",
                                           "Segoe UI"};
    for (const char* p : aAliases)
        if (sFace.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The pixel size whose cell height (ascent + descent) is h, or the largest below it when the
// font has no size with exactly that height. nLoadedPixels: a size of f's face that is loaded
// already (the application font's, for its family), or 0.
int PixelSizeForCellHeight(QFont f, int h, int nLoadedPixels)
{
    // The first guess comes from the ratio of cell height to size; the steps below make it exact
    // from any guess within eight sizes. Each size measured loads the face anew (about a million
    // instructions): at an interface size the ratio is read at the loaded size, which is most
    // often the answer.
    constexpr int kLargestFromLoadedSize = 200;
    const int nProbe = (h <= kLargestFromLoadedSize && nLoadedPixels > 0) ? nLoadedPixels : 100;
    f.setPixelSize(nProbe);
    const qreal rRatio = QFontMetricsF(f).height() / qreal(nProbe);
    int px = std::clamp(int(std::lround(h / (rRatio > 0 ? rRatio : 1.0))), 1, kMaxPixels);
    auto height = [&f](int nPx)
    {
        f.setPixelSize(nPx);
        return QFontMetrics(f).height();
    };
    for (int i = 0; i < 8 && px > 1 && height(px) > h; ++i)
        --px;
    for (int i = 0; i < 8 && px < kMaxPixels && height(px + 1) <= h; ++i)
        ++px;
    return px;
}

struct SFontData : std::enable_shared_from_this<SFontData>
{
    LOGFONTW lf;

    // A font made from a LOGFONTW is matched to a face the first time it is used: matching loads
    // the face through fontconfig at each size tried (about a million instructions a size), and
    // views make their fonts when they are created, long before they draw, or never do.
    explicit SFontData(const LOGFONTW& lfGiven);
    SFontData(const LOGFONTW& lfGiven, const QFont& fontGiven);
    ~SFontData();
    SFontData(const SFontData&) = delete;
    SFontData& operator=(const SFontData&) = delete;

    const QFont& Font() const;

private:
    mutable std::once_flag m_made;
    mutable QFont m_font;
};

// The live font data, so a handle that outlived its font is recognised instead of read.
std::mutex g_fontsMutex;
std::unordered_set<const SFontData*> g_fonts;

SFontData::SFontData(const LOGFONTW& lfGiven) : lf(lfGiven)
{
    std::lock_guard lock(g_fontsMutex);
    g_fonts.insert(this);
}

SFontData::SFontData(const LOGFONTW& lfGiven, const QFont& fontGiven) : SFontData(lfGiven)
{
    std::call_once(m_made, [this, &fontGiven] { m_font = fontGiven; });
}

SFontData::~SFontData()
{
    std::lock_guard lock(g_fontsMutex);
    g_fonts.erase(this);
}

struct SPenData
{
    CPen::SPenInfo info;
};

struct SBrushData
{
    LOGBRUSH lb;
    CBitmap pattern;
};

struct SRgnData
{
    QRegion rgn;
};

} // namespace

QFont ToQFont(const LOGFONTW& lf)
{
    RequireGuiApp();
    const QFont ui = QGuiApplication::font();
    const int nPitch = lf.lfPitchAndFamily & 0x03;
    const int nFamily = lf.lfPitchAndFamily & 0xF0;

    QString sFace = ToQString(GetFaceName(lf)).trimmed();
    if (sFace.isEmpty())
    {
        if (nPitch == FIXED_PITCH || nFamily == FF_MODERN)
            sFace = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        else if (nFamily == FF_ROMAN)
            sFace = QStringLiteral("serif");
        else
            sFace = ui.family();
    }
    else if (IsUiFontAlias(sFace))
        sFace = ui.family();

    QFont f(sFace);
    // A style hint only chooses the fonts that stand in for characters the face lacks. The
    // user-interface family is there by definition, and with the application font's own hint its
    // text falls back as the widgets' text does, from the list Qt made for them already: another
    // hint has fontconfig sort every installed font once more (the stock font of the first device
    // context, at start).
    if (sFace == ui.family())
        f.setStyleHint(ui.styleHint());
    else
        switch (nFamily)
        {
        case FF_ROMAN:
            f.setStyleHint(QFont::Serif);
            break;
        case FF_SWISS:
            f.setStyleHint(QFont::SansSerif);
            break;
        case FF_MODERN:
            f.setStyleHint(QFont::TypeWriter);
            break;
        case FF_SCRIPT:
            f.setStyleHint(QFont::Cursive);
            break;
        case FF_DECORATIVE:
            f.setStyleHint(QFont::Decorative);
            break;
        default:
            if (nPitch == FIXED_PITCH)
                f.setStyleHint(QFont::TypeWriter);
            break;
        }
    f.setWeight(
        QFont::Weight(std::clamp(lf.lfWeight == FW_DONTCARE ? int(FW_NORMAL) : int(lf.lfWeight), 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Whole-pixel advances, as GDI measures: a string is as wide as the sum of its pieces, so
    // code that draws a line piece by piece at x += GetTextExtent(piece) stays in step.
    f.setHintingPreference(QFont::PreferFullHinting);
    int nStrategy = QFont::PreferDefault;
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        nStrategy |= QFont::NoAntialias;
    else if (lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY ||
             lf.lfQuality == CLEARTYPE_NATURAL_QUALITY)
        nStrategy |= QFont::PreferAntialias;
    f.setStyleStrategy(QFont::StyleStrategy(nStrategy));

    f.setPixelSize(kDefaultEmPixels);
    // Whether a face is monospace is the family's own: the user-interface family is asked through
    // the application font, whose face is loaded already, instead of loading another face (a
    // second font set-up at start, for the stock font of every device context).
    const bool bUiFamily = f.family() == ui.family();
    if (nPitch == FIXED_PITCH || (bUiFamily ? QFontInfo(ui).fixedPitch() : QFontInfo(f).fixedPitch()))
    {
        // A monospace font is measured per character by the editor: kerning or a ligature
        // would move text off its columns.
        f.setKerning(false);
        f.setStyleStrategy(QFont::StyleStrategy(nStrategy | QFont::PreferNoShaping));
    }

    int px = kDefaultEmPixels;
    if (lf.lfHeight < 0)
        px =
            std::min(kMaxPixels, lf.lfHeight == std::numeric_limits<LONG>::min() ? kMaxPixels : -lf.lfHeight);
    else if (lf.lfHeight > 0)
        px = PixelSizeForCellHeight(f, std::min<LONG>(lf.lfHeight, kMaxPixels),
                                    bUiFamily ? QFontInfo(ui).pixelSize() : 0);
    f.setPixelSize(std::max(1, px));

    if (lf.lfWidth > 0)
    {
        const int nNatural = QFontMetrics(f).averageCharWidth();
        if (nNatural > 0)
            f.setStretch(std::clamp(int(std::lround(100.0 * lf.lfWidth / nNatural)), 1, 4000));
    }
    return f;
}

const QFont& SFontData::Font() const
{
    std::call_once(m_made, [this] { m_font = HaveGuiApp() ? ToQFont(lf) : QFont(); });
    return m_font;
}

namespace
{

LOGFONTW LogFontFromQFont(const QFont& font)
{
    LOGFONTW lf;
    const QFontInfo info(font);
    lf.lfHeight = -std::max(1, info.pixelSize());
    lf.lfWeight = LONG(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfPitchAndFamily = BYTE((info.fixedPitch() ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS));
    SetFaceName(lf, FromQString(font.family()));
    return lf;
}

} // namespace

std::vector<std::wstring> GetFontFamilyNames()
{
    std::vector<std::wstring> aNames;
    if (QGuiApplication::instance() == nullptr)
        return aNames;
    for (const QString& sFamily : QFontDatabase::families())
        aNames.push_back(FromQString(sFamily));
    return aNames;
}

LOGFONTW GetDefaultGuiLogFont()
{
    RequireGuiApp();
    return LogFontFromQFont(QGuiApplication::font());
}

void GetGuiFontFace(std::wstring& sFace, int& nPointSize)
{
    RequireGuiApp();
    const QFontInfo info(QGuiApplication::font());
    sFace = FromQString(info.family());
    nPointSize = info.pointSize();
}

bool GetStockLogFont(int nIndex, LOGFONTW* pLogFont)
{
    if (!pLogFont)
        return false;
    switch (nIndex)
    {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
    {
        RequireGuiApp();
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPixelSize(QFontInfo(QGuiApplication::font()).pixelSize());
        *pLogFont = LogFontFromQFont(fixed);
        pLogFont->lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        return true;
    }
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT:
        *pLogFont = GetDefaultGuiLogFont();
        return true;
    default:
        return false;
    }
}

// ---- CGdiObject ----------------------------------------------------------------

CGdiObject::~CGdiObject() = default;

bool CGdiObject::DeleteObject()
{
    if (!m_pData)
        return false;
    m_pData.reset();
    return true;
}

bool CGdiObject::CreateStockObject(int nIndex)
{
    const CGdiObject* pStock = GetStockObject(nIndex);
    if (!pStock || (m_nType != 0 && pStock->m_nType != m_nType))
        return false;
    m_pData = pStock->m_pData;
    m_nType = pStock->m_nType;
    return true;
}

CGdiObject* GetStockObject(int nIndex)
{
    constexpr int kCount = DEFAULT_GUI_FONT + 1;
    if (nIndex < 0 || nIndex >= kCount)
        return nullptr;
    // Made on first use and never destroyed: they are handed out as plain pointers and may be
    // selected into a context until the very end of the process.
    static std::mutex mutex;
    static std::array<CGdiObject*, kCount> aStock{};
    std::lock_guard lock(mutex);
    if (aStock[std::size_t(nIndex)])
        return aStock[std::size_t(nIndex)];

    CGdiObject* pMade = nullptr;
    auto brush = [](COLORREF cr)
    {
        auto* p = new CBrush;
        p->CreateSolidBrush(cr);
        return p;
    };
    auto pen = [](int nStyle, COLORREF cr)
    {
        auto* p = new CPen;
        p->CreatePen(nStyle, 1, cr);
        return p;
    };
    switch (nIndex)
    {
    case WHITE_BRUSH:
        pMade = brush(RGB(255, 255, 255));
        break;
    case LTGRAY_BRUSH:
        pMade = brush(RGB(192, 192, 192));
        break;
    case GRAY_BRUSH:
        pMade = brush(RGB(128, 128, 128));
        break;
    case DKGRAY_BRUSH:
        pMade = brush(RGB(64, 64, 64));
        break;
    case BLACK_BRUSH:
        pMade = brush(RGB(0, 0, 0));
        break;
    case NULL_BRUSH:
    {
        auto* p = new CBrush;
        LOGBRUSH lb;
        lb.lbStyle = BS_NULL;
        p->CreateBrushIndirect(&lb);
        pMade = p;
        break;
    }
    case WHITE_PEN:
        pMade = pen(PS_SOLID, RGB(255, 255, 255));
        break;
    case BLACK_PEN:
        pMade = pen(PS_SOLID, RGB(0, 0, 0));
        break;
    case NULL_PEN:
        pMade = pen(PS_NULL, 0);
        break;
    default:
    {
        LOGFONTW lf;
        if (!HaveGuiApp() || !GetStockLogFont(nIndex, &lf))
            return nullptr;
        auto* p = new CFont;
        p->CreateFontIndirect(&lf);
        pMade = p;
        break;
    }
    }
    aStock[std::size_t(nIndex)] = pMade;
    return pMade;
}

// ---- CFont ----------------------------------------------------------------------

bool CFont::CreateFontIndirect(const LOGFONTW* pLogFont)
{
    if (!pLogFont || !HaveGuiApp())
        return false;
    m_pData = std::make_shared<SFontData>(*pLogFont);
    return true;
}

bool CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, const wchar_t* pszFaceName)
{
    LOGFONTW lf;
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    if (pszFaceName)
        SetFaceName(lf, pszFaceName);
    return CreateFontIndirect(&lf);
}

bool CFont::CreatePointFont(int nPointSize, const wchar_t* pszFaceName, CDC* pDC)
{
    LOGFONTW lf;
    lf.lfHeight = nPointSize;
    if (pszFaceName)
        SetFaceName(lf, pszFaceName);
    return CreatePointFontIndirect(&lf, pDC);
}

bool CFont::CreatePointFontIndirect(const LOGFONTW* pLogFont, CDC* pDC)
{
    if (!pLogFont || !HaveGuiApp())
        return false;
    LOGFONTW lf = *pLogFont;
    int nDpi = 96;
    if (pDC)
        nDpi = pDC->GetDeviceCaps(LOGPIXELSY);
    else
    {
        CDC screen;
        nDpi = screen.GetDeviceCaps(LOGPIXELSY);
    }
    const int nPixels = MulDiv(nDpi > 0 ? nDpi : 96, pLogFont->lfHeight, 720);
    lf.lfHeight = -std::abs(nPixels);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTW* pLogFont) const
{
    if (!m_pData || !pLogFont)
        return 0;
    *pLogFont = static_cast<const SFontData*>(m_pData.get())->lf;
    return int(sizeof(LOGFONTW));
}

CFont CFont::FromHandle(HFONT hFont)
{
    CFont font;
    if (!hFont)
        return font;
    std::shared_ptr<SFontData> pData;
    {
        std::lock_guard lock(g_fontsMutex);
        auto it = g_fonts.find(reinterpret_cast<const SFontData*>(static_cast<const void*>(hFont)));
        if (it == g_fonts.end())
            return font;
        // The last reference may be going away on another thread right now: then it is gone.
        pData = const_cast<SFontData*>(*it)->weak_from_this().lock();
    }
    font.m_pData = std::move(pData);
    return font;
}

const QFont& CFont::GetQFont() const
{
    if (m_pData)
        return static_cast<const SFontData*>(m_pData.get())->Font();
    // The same font a fresh context starts with.
    const auto* pDefault = static_cast<const CFont*>(GetStockObject(DEFAULT_GUI_FONT));
    if (pDefault && pDefault->m_pData)
        return static_cast<const SFontData*>(pDefault->m_pData.get())->Font();
    static const QFont fallback;
    return fallback;
}

bool CFont::CreateFromQFont(const QFont& font)
{
    if (!HaveGuiApp())
        return false;
    QFont f = font;
    f.setPixelSize(std::max(1, QFontInfo(font).pixelSize()));
    f.setHintingPreference(QFont::PreferFullHinting);
    m_pData = std::make_shared<SFontData>(LogFontFromQFont(font), f);
    return true;
}

// ---- CPen -------------------------------------------------------------------------

namespace
{

bool IsDashStyle(int nStyle)
{
    return nStyle >= PS_DASH && nStyle <= PS_DASHDOTDOT;
}

} // namespace

bool CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    const int nStyle = nPenStyle & PS_STYLE_MASK;
    if (nStyle > PS_ALTERNATE || nStyle == PS_USERSTYLE)
        return false;
    auto pData = std::make_shared<SPenData>();
    pData->info.crColor = crColor;
    if (nWidth <= 1)
    {
        pData->info.nStyle = nStyle == PS_INSIDEFRAME ? PS_SOLID : nStyle;
        pData->info.nWidth = 1;
    }
    else
    {
        // A wide pen of CreatePen is geometric with round ends; GDI draws its dashes solid.
        pData->info.nStyle = PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND |
                             (IsDashStyle(nStyle) || nStyle == PS_ALTERNATE ? PS_SOLID : nStyle);
        pData->info.nWidth = nWidth;
    }
    m_pData = std::move(pData);
    return true;
}

bool CPen::CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount,
                     const DWORD* pStyle)
{
    if (!pLogBrush)
        return false;
    const int nStyle = nPenStyle & PS_STYLE_MASK;
    const bool bGeometric = (nPenStyle & PS_TYPE_MASK) == PS_GEOMETRIC;
    if (nStyle > PS_ALTERNATE || (nStyle == PS_ALTERNATE && bGeometric) ||
        (nStyle == PS_INSIDEFRAME && !bGeometric))
        return false;
    if (nStyle == PS_USERSTYLE && (nStyleCount <= 0 || nStyleCount > 16 || !pStyle))
        return false;
    auto pData = std::make_shared<SPenData>();
    SPenInfo& info = pData->info;
    info.crColor = pLogBrush->lbColor;
    info.nWidth = bGeometric ? std::max(1, nWidth) : 1;
    info.nStyle = pLogBrush->lbStyle == BS_NULL ? PS_NULL : nStyle;
    if (bGeometric)
        info.nStyle |= PS_GEOMETRIC | (nPenStyle & (PS_ENDCAP_MASK | PS_JOIN_MASK));
    if (nStyle == PS_USERSTYLE)
        info.aUserStyle.assign(pStyle, pStyle + nStyleCount);
    m_pData = std::move(pData);
    return true;
}

bool CPen::CreatePenIndirect(const LOGPEN* pLogPen)
{
    return pLogPen && CreatePen(int(pLogPen->lopnStyle), pLogPen->lopnWidth.x, pLogPen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* pLogPen) const
{
    if (!m_pData || !pLogPen)
        return 0;
    const SPenInfo& info = GetInfo();
    pLogPen->lopnStyle = UINT(info.nStyle & PS_STYLE_MASK);
    pLogPen->lopnWidth = POINT{info.nWidth, 0};
    pLogPen->lopnColor = info.crColor;
    return int(sizeof(LOGPEN));
}

const CPen::SPenInfo& CPen::GetInfo() const
{
    static const SPenInfo defaultPen;
    return m_pData ? static_cast<const SPenData*>(m_pData.get())->info : defaultPen;
}

// ---- CBrush -----------------------------------------------------------------------

bool CBrush::CreateSolidBrush(COLORREF crColor)
{
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = crColor & 0x00FFFFFF;
    return CreateBrushIndirect(&lb);
}

bool CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    if (nIndex < HS_HORIZONTAL || nIndex > HS_DIAGCROSS)
        return false;
    LOGBRUSH lb;
    lb.lbStyle = BS_HATCHED;
    lb.lbColor = crColor & 0x00FFFFFF;
    lb.lbHatch = UINT_PTR(nIndex);
    return CreateBrushIndirect(&lb);
}

bool CBrush::CreateBrushIndirect(const LOGBRUSH* pLogBrush)
{
    if (!pLogBrush || pLogBrush->lbStyle > BS_HATCHED)
        return false;
    if (pLogBrush->lbStyle == BS_HATCHED && pLogBrush->lbHatch > UINT_PTR(HS_DIAGCROSS))
        return false;
    auto pData = std::make_shared<SBrushData>();
    pData->lb = *pLogBrush;
    m_pData = std::move(pData);
    return true;
}

bool CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    if (!pBitmap || !pBitmap->GetImage())
        return false;
    auto pData = std::make_shared<SBrushData>();
    pData->lb.lbStyle = BS_PATTERN;
    // A copy of the pixels: later drawing into the bitmap does not change the brush, as in GDI.
    pData->pattern.CreateFromImage(*pBitmap->GetImage());
    m_pData = std::move(pData);
    return true;
}

bool CBrush::CreateSysColorBrush(int nIndex)
{
    return CreateSolidBrush(GetSysColor(nIndex));
}

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const
{
    if (!m_pData || !pLogBrush)
        return 0;
    *pLogBrush = static_cast<const SBrushData*>(m_pData.get())->lb;
    return int(sizeof(LOGBRUSH));
}

const CBitmap* CBrush::GetPattern() const
{
    if (!m_pData)
        return nullptr;
    const auto* pData = static_cast<const SBrushData*>(m_pData.get());
    return pData->lb.lbStyle == BS_PATTERN ? &pData->pattern : nullptr;
}

// ---- CRgn -------------------------------------------------------------------------

namespace
{

QRect ToQRect(int x1, int y1, int x2, int y2)
{
    // Windows normalises a rectangle given the wrong way round.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

} // namespace

bool CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    auto pData = std::make_shared<SRgnData>();
    if (x1 != x2 && y1 != y2)
        pData->rgn = QRegion(ToQRect(x1, y1, x2, y2));
    m_pData = std::move(pData);
    return true;
}

bool CRgn::CreateRectRgnIndirect(const RECT* pRect)
{
    return pRect && CreateRectRgn(pRect->left, pRect->top, pRect->right, pRect->bottom);
}

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    if (!pRgn1 || pRgn1->IsNull() || (nCombineMode != RGN_COPY && (!pRgn2 || pRgn2->IsNull())))
        return RGN_ERROR;
    const QRegion a = pRgn1->GetQRegion();
    QRegion result;
    switch (nCombineMode)
    {
    case RGN_AND:
        result = a.intersected(pRgn2->GetQRegion());
        break;
    case RGN_OR:
        result = a.united(pRgn2->GetQRegion());
        break;
    case RGN_XOR:
        result = a.xored(pRgn2->GetQRegion());
        break;
    case RGN_DIFF:
        result = a.subtracted(pRgn2->GetQRegion());
        break;
    case RGN_COPY:
        result = a;
        break;
    default:
        return RGN_ERROR;
    }
    CreateFromQRegion(result);
    return RegionKind(result);
}

bool CRgn::PtInRegion(int x, int y) const
{
    return GetQRegion().contains(QPoint(x, y));
}

bool CRgn::RectInRegion(const RECT* pRect) const
{
    return pRect && !pRect->IsEmpty() &&
           GetQRegion().intersects(ToQRect(pRect->left, pRect->top, pRect->right, pRect->bottom));
}

int CRgn::GetRgnBox(RECT* pRect) const
{
    if (!m_pData || !pRect)
        return RGN_ERROR;
    const QRegion rgn = GetQRegion();
    const QRect rc = rgn.boundingRect();
    *pRect = rgn.isEmpty() ? RECT{} : RECT{rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1};
    return RegionKind(rgn);
}

int CRgn::OffsetRgn(int x, int y)
{
    if (!m_pData)
        return RGN_ERROR;
    auto* pData = static_cast<SRgnData*>(m_pData.get());
    // Copies share data; moving this region must not move theirs.
    CreateFromQRegion(pData->rgn.translated(x, y));
    return RegionKind(GetQRegion());
}

QRegion CRgn::GetQRegion() const
{
    return m_pData ? static_cast<const SRgnData*>(m_pData.get())->rgn : QRegion();
}

bool CRgn::CreateFromQRegion(const QRegion& rgn)
{
    auto pData = std::make_shared<SRgnData>();
    pData->rgn = rgn;
    m_pData = std::move(pData);
    return true;
}

// ---- System colours ---------------------------------------------------------------

COLORREF GetDefaultSysColor(int nIndex)
{
    // The classic values of a freshly installed Windows.
    static constexpr COLORREF aDefaults[] = {
        RGB(200, 200, 200), // COLOR_SCROLLBAR
        RGB(0, 0, 0),       // COLOR_BACKGROUND
        RGB(153, 180, 209), // COLOR_ACTIVECAPTION
        RGB(191, 205, 219), // COLOR_INACTIVECAPTION
        RGB(240, 240, 240), // COLOR_MENU
        RGB(255, 255, 255), // COLOR_WINDOW
        RGB(100, 100, 100), // COLOR_WINDOWFRAME
        RGB(0, 0, 0),       // COLOR_MENUTEXT
        RGB(0, 0, 0),       // COLOR_WINDOWTEXT
        RGB(0, 0, 0),       // COLOR_CAPTIONTEXT
        RGB(180, 180, 180), // COLOR_ACTIVEBORDER
        RGB(244, 247, 252), // COLOR_INACTIVEBORDER
        RGB(171, 171, 171), // COLOR_APPWORKSPACE
        RGB(0, 120, 215),   // COLOR_HIGHLIGHT
        RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
        RGB(240, 240, 240), // COLOR_BTNFACE
        RGB(160, 160, 160), // COLOR_BTNSHADOW
        RGB(109, 109, 109), // COLOR_GRAYTEXT
        RGB(0, 0, 0),       // COLOR_BTNTEXT
        RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
        RGB(105, 105, 105), // COLOR_3DDKSHADOW
        RGB(227, 227, 227), // COLOR_3DLIGHT
        RGB(0, 0, 0),       // COLOR_INFOTEXT
        RGB(255, 255, 225), // COLOR_INFOBK
        RGB(0, 0, 0),       // 25 (unused)
        RGB(0, 102, 204),   // COLOR_HOTLIGHT
        RGB(185, 209, 234), // COLOR_GRADIENTACTIVECAPTION
        RGB(215, 228, 242), // COLOR_GRADIENTINACTIVECAPTION
        RGB(51, 153, 255),  // COLOR_MENUHILIGHT
        RGB(240, 240, 240), // COLOR_MENUBAR
    };
    if (nIndex < 0 || nIndex >= int(std::size(aDefaults)))
        return 0;
    return aDefaults[nIndex];
}

COLORREF GetSysColor(int nIndex)
{
    if (!HaveGuiApp())
        return GetDefaultSysColor(nIndex);
    const QPalette pal = QGuiApplication::palette();
    auto role = [&pal](QPalette::ColorRole eRole, QPalette::ColorGroup eGroup = QPalette::Active)
    {
        const QColor c = pal.color(eGroup, eRole).toRgb();
        return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
    };
    switch (nIndex)
    {
    case COLOR_WINDOW:
        return role(QPalette::Base);
    case COLOR_WINDOWTEXT:
        return role(QPalette::Text);
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT:
        return role(QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT:
        return role(QPalette::HighlightedText);
    case COLOR_GRAYTEXT:
        return role(QPalette::Text, QPalette::Disabled);
    case COLOR_BTNFACE:
        return role(QPalette::Button);
    case COLOR_BTNTEXT:
        return role(QPalette::ButtonText);
    case COLOR_BTNSHADOW:
        return role(QPalette::Dark);
    case COLOR_BTNHIGHLIGHT:
        return role(QPalette::Light);
    case COLOR_3DDKSHADOW:
        return role(QPalette::Shadow);
    case COLOR_3DLIGHT:
        return role(QPalette::Midlight);
    case COLOR_INFOBK:
        return role(QPalette::ToolTipBase);
    case COLOR_INFOTEXT:
        return role(QPalette::ToolTipText);
    case COLOR_HOTLIGHT:
        return role(QPalette::Link);
    case COLOR_MENU:
    case COLOR_MENUBAR:
        return role(QPalette::Window);
    case COLOR_MENUTEXT:
        return role(QPalette::WindowText);
    default:
        return GetDefaultSysColor(nIndex);
    }
}

} // namespace Win
