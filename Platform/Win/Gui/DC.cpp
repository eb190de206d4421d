#include "Win/Gui/DC.h"

#include "Win/Color.h"
#include "Win/Error.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Wnd.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QStaticText>
#include <QTextLayout>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Win
{

namespace
{

constexpr char16_t kLeftToRightOverride = 0x202D;
constexpr char16_t kPopDirectionalFormatting = 0x202C;

// Text as it is drawn and measured: forced left to right (the toolkit would otherwise reorder
// right-to-left runs, which the editor has already ordered itself), control characters as
// spaces, lone surrogates (escaped bytes) and non-characters as U+FFFD. pOffsets, when given,
// receives the position in the result of each code point, plus one for the end.
QString DrawString(std::wstring_view s, std::vector<int>* pOffsets = nullptr)
{
    QString out;
    out.reserve(qsizetype(s.size()) + 2);
    out += QChar(kLeftToRightOverride);
    if (pOffsets)
    {
        pOffsets->clear();
        pOffsets->reserve(s.size() + 1);
    }
    for (wchar_t wc : s)
    {
        if (pOffsets)
            pOffsets->push_back(int(out.size()));
        char32_t c = char32_t(wc);
        if (c < 0x20 || c == 0x7F)
            c = U' ';
        else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c > 0xFFFF)
        {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        }
        else
            out += QChar(char16_t(c));
    }
    if (pOffsets)
        pOffsets->push_back(int(out.size()));
    out += QChar(kPopDirectionalFormatting);
    return out;
}

// GDI reports an empty area as all zeros, wherever it lies.
RECT ToRECTOrNull(const QRect& rc)
{
    return rc.isEmpty() ? RECT{} : ToRECT(rc);
}

// A rectangle given by corners in either order, as GDI accepts them.
QRect NormalRect(int x1, int y1, int x2, int y2)
{
    return QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

int RegionKind(const QRegion& rgn)
{
    if (rgn.isEmpty())
        return NULLREGION;
    return rgn.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool IsRaster(QPainter* p)
{
    return p && p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster;
}

QImage* ImageOf(QPaintDevice* pDevice)
{
    return pDevice && pDevice->devType() == QInternal::Image ? static_cast<QImage*>(pDevice) : nullptr;
}

// Measuring text in one font on one device.
struct STextTool
{
    QFont font;
    const QPaintDevice* pDevice;
    QFontMetrics fm;
    int nAscent;
    int nDescent;
    int nHeight;

    STextTool(const QFont& f, const QPaintDevice* pDev)
        : font(f), pDevice(pDev), fm(f, const_cast<QPaintDevice*>(pDev)), nAscent(fm.ascent()),
          nDescent(fm.descent()), nHeight(nAscent + nDescent)
    {
    }

    int Width(std::wstring_view s) const { return s.empty() ? 0 : fm.horizontalAdvance(DrawString(s)); }

    // The extent after each code point of s.
    std::vector<int> Advances(std::wstring_view s) const
    {
        std::vector<int> aOffsets;
        const QString text = DrawString(s, &aOffsets);
        std::vector<int> aResult(s.size());
        if (s.empty())
            return aResult;
        QTextLayout layout(text, font, const_cast<QPaintDevice*>(pDevice));
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e7);
        layout.endLayout();
        for (std::size_t i = 0; i < s.size(); ++i)
            aResult[i] = int(std::lround(line.cursorToX(aOffsets[i + 1])));
        return aResult;
    }
};

// Text drawn again and again (an editor repaints the same words on every keystroke) is laid out
// once: per font, device resolution and text, its width, metrics and shaped glyphs are kept.
// User-interface thread only, as every drawing call.
class CShapedRuns
{
public:
    struct SRun
    {
        int nWidth = 0;
        int nAscent = 0;
        int nHeight = 0;
        QStaticText text;
    };

    const SRun& Get(const QFont& font, const QPaintDevice* pDevice, std::wstring_view s)
    {
        // Bounded: a long session of scrolling does not grow it without end.
        constexpr std::size_t kMaxRuns = 20000;
        const int nDpi = pDevice ? pDevice->logicalDpiY() : 0;
        const auto it = m_runs.find(SKeyView{&font, nDpi, s});
        if (it != m_runs.end())
            return it->second;
        if (m_runs.size() >= kMaxRuns)
            m_runs.clear();
        // Fonts and laid-out text must not outlive the application object that made them.
        if (!m_bRegistered)
        {
            qAddPostRoutine(&CShapedRuns::OnApplicationGone);
            m_bRegistered = true;
        }
        const STextTool tool(font, pDevice);
        SRun run;
        run.nWidth = tool.Width(s);
        run.nAscent = tool.nAscent;
        run.nHeight = tool.nHeight;
        run.text.setTextFormat(Qt::PlainText);
        run.text.setPerformanceHint(QStaticText::AggressiveCaching);
        run.text.setText(DrawString(s));
        run.text.prepare(QTransform(), font);
        return m_runs.emplace(SKey{font, nDpi, std::wstring(s)}, std::move(run)).first->second;
    }

    static void OnApplicationGone();

private:
    // Looked up without copying the text or the font.
    struct SKeyView
    {
        const QFont* pFont;
        int nDpi;
        std::wstring_view sText;
    };
    struct SKey
    {
        QFont font;
        int nDpi;
        std::wstring sText;
        operator SKeyView() const { return SKeyView{&font, nDpi, sText}; }
    };
    struct SKeyHash
    {
        using is_transparent = void;
        std::size_t operator()(const SKeyView& key) const
        {
            return std::hash<std::wstring_view>()(key.sText) ^
                   (std::size_t(qHash(key.pFont->family())) * 31u + std::size_t(key.pFont->pixelSize()) * 7u +
                    std::size_t(key.pFont->weight()) + std::size_t(key.nDpi));
        }
    };
    struct SKeyEqual
    {
        using is_transparent = void;
        bool operator()(const SKeyView& a, const SKeyView& b) const
        {
            return a.nDpi == b.nDpi && a.sText == b.sText && *a.pFont == *b.pFont &&
                   a.pFont->styleStrategy() == b.pFont->styleStrategy();
        }
    };
    std::unordered_map<SKey, SRun, SKeyHash, SKeyEqual> m_runs;
    bool m_bRegistered = false;
};

CShapedRuns& ShapedRuns()
{
    static CShapedRuns runs;
    return runs;
}

void CShapedRuns::OnApplicationGone()
{
    ShapedRuns().m_runs.clear();
    ShapedRuns().m_bRegistered = false;
}

QPen MakeQPen(const CPen::SPenInfo& info)
{
    const int nStyle = info.nStyle & PS_STYLE_MASK;
    if (nStyle == PS_NULL)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(info.crColor));
    const bool bGeometric = (info.nStyle & PS_TYPE_MASK) == PS_GEOMETRIC;
    const int nWidth = bGeometric ? std::max(1, info.nWidth) : 1;
    if (nWidth <= 1)
    {
        // A one-pixel line stops short of its end point, as GDI's do.
        pen.setWidth(1);
        pen.setCosmetic(!bGeometric);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    else
    {
        pen.setWidth(nWidth);
        switch (info.nStyle & PS_ENDCAP_MASK)
        {
        case PS_ENDCAP_SQUARE:
            pen.setCapStyle(Qt::SquareCap);
            break;
        case PS_ENDCAP_FLAT:
            pen.setCapStyle(Qt::FlatCap);
            break;
        default:
            pen.setCapStyle(Qt::RoundCap);
            break;
        }
        switch (info.nStyle & PS_JOIN_MASK)
        {
        case PS_JOIN_BEVEL:
            pen.setJoinStyle(Qt::BevelJoin);
            break;
        case PS_JOIN_MITER:
            pen.setJoinStyle(Qt::MiterJoin);
            break;
        default:
            pen.setJoinStyle(Qt::RoundJoin);
            break;
        }
    }
    // The toolkit measures dashes in pen widths; a cosmetic pen's width is one pixel.
    QList<qreal> aDashes;
    const bool bCosmetic = !bGeometric;
    switch (nStyle)
    {
    case PS_DOT:
    case PS_ALTERNATE:
        aDashes = {1, 1};
        break;
    case PS_DASH:
        aDashes = bCosmetic ? QList<qreal>{18, 6} : QList<qreal>{3, 1};
        break;
    case PS_DASHDOT:
        aDashes = bCosmetic ? QList<qreal>{9, 6, 3, 6} : QList<qreal>{3, 1, 1, 1};
        break;
    case PS_DASHDOTDOT:
        aDashes = bCosmetic ? QList<qreal>{9, 3, 3, 3, 3, 3} : QList<qreal>{3, 1, 1, 1, 1, 1};
        break;
    case PS_USERSTYLE:
        for (DWORD n : info.aUserStyle)
            aDashes.push_back(std::max<qreal>(1.0, qreal(n)) / (bCosmetic ? 1 : nWidth));
        // An odd count repeats with on and off swapped, as in GDI.
        if (aDashes.size() % 2)
            aDashes += QList<qreal>(aDashes);
        break;
    default:
        break;
    }
    if (!aDashes.isEmpty())
        pen.setDashPattern(aDashes);
    return pen;
}

Qt::BrushStyle HatchStyle(UINT_PTR nHatch)
{
    switch (nHatch)
    {
    case HS_HORIZONTAL:
        return Qt::HorPattern;
    case HS_VERTICAL:
        return Qt::VerPattern;
    case HS_FDIAGONAL:
        return Qt::FDiagPattern;
    case HS_BDIAGONAL:
        return Qt::BDiagPattern;
    case HS_CROSS:
        return Qt::CrossPattern;
    default:
        return Qt::DiagCrossPattern;
    }
}

QBrush MakeQBrush(const CBrush& brush)
{
    LOGBRUSH lb;
    if (!brush.GetLogBrush(&lb))
        return QBrush(Qt::white);
    switch (lb.lbStyle)
    {
    case BS_NULL:
        return QBrush(Qt::NoBrush);
    case BS_HATCHED:
        return QBrush(ToQColor(lb.lbColor), HatchStyle(lb.lbHatch));
    case BS_PATTERN:
        if (const CBitmap* pPattern = brush.GetPattern(); pPattern && pPattern->GetImage())
            return QBrush(*pPattern->GetImage());
        return QBrush(Qt::NoBrush);
    default:
        return QBrush(ToQColor(lb.lbColor));
    }
}

bool IsHatched(const CBrush& brush)
{
    LOGBRUSH lb;
    return brush.GetLogBrush(&lb) && lb.lbStyle == BS_HATCHED;
}

// The stock objects a fresh context starts with; they live for the whole process.
template <class T> T* Stock(int nIndex)
{
    return static_cast<T*>(GetStockObject(nIndex));
}

struct SState
{
    CFont font; // the context's own reference: drawing never depends on the caller's object
    CFont* pFontSel = nullptr;
    CPen pen;
    CPen* pPenSel = nullptr;
    CBrush brush;
    CBrush* pBrushSel = nullptr;
    CBitmap bitmap;
    CBitmap* pBitmapSel = nullptr;
    COLORREF crText = RGB(0, 0, 0);
    COLORREF crBk = RGB(255, 255, 255);
    int nBkMode = OPAQUE;
    UINT nAlign = TA_TOP | TA_LEFT;
    int nRop2 = R2_COPYPEN;
    int nFillMode = ALTERNATE;
    POINT ptCur;
    POINT ptViewportOrg;
    POINT ptWindowOrg;
    bool bClip = false;
    QRegion rgnClip; // in device coordinates
};

} // namespace

struct CDC::SPrivate
{
    SState st;
    std::vector<SState> aSaved;

    QPainter* pPainter = nullptr;
    std::unique_ptr<QPainter> pOwned;
    bool bBorrowed = false;
    QTransform base;        // the painter's transform when attached: device coordinates
    bool bBaseClip = false; // the painter's clipping when attached
    QRegion rgnBase;

    QPaintDevice* pMeasure = nullptr;
    HWND hWnd = nullptr;
    bool bInvalidate = false;

    bool bMemory = false;
    CBitmap stockBitmap; // a memory context's first bitmap, as GDI's 1x1 one

    bool bPrinting = false;
    bool bHavePhysical = false;
    SIZE sizePaper;
    POINT ptPaperOffset;

    QPoint Offset() const
    {
        return QPoint(st.ptViewportOrg.x - st.ptWindowOrg.x, st.ptViewportOrg.y - st.ptWindowOrg.y);
    }

    QPaintDevice* Device() const
    {
        if (pPainter)
            return pPainter->device();
        return pMeasure;
    }

    // Text needs the toolkit's font database, which comes with the application object.
    static void RequireApplication()
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw CSystemError("text needs the application object (Win::CApp)");
    }

    STextTool Text() const
    {
        RequireApplication();
        return STextTool(st.font.GetQFont(), Device());
    }

    void InitState()
    {
        st = SState{};
        st.pFontSel = Stock<CFont>(DEFAULT_GUI_FONT);
        if (st.pFontSel)
            st.font = *st.pFontSel;
        st.pPenSel = Stock<CPen>(BLACK_PEN);
        st.pen = *st.pPenSel;
        st.pBrushSel = Stock<CBrush>(WHITE_BRUSH);
        st.brush = *st.pBrushSel;
    }

    void ApplyTransform()
    {
        if (!pPainter)
            return;
        const QPoint off = Offset();
        pPainter->setTransform(QTransform::fromTranslate(off.x(), off.y()) * base);
    }

    void ApplyClip()
    {
        if (!pPainter)
            return;
        const QTransform current = pPainter->transform();
        pPainter->setTransform(base);
        if (st.bClip)
            pPainter->setClipRegion(bBaseClip ? st.rgnClip.intersected(rgnBase) : st.rgnClip);
        else if (bBaseClip)
            pPainter->setClipRegion(rgnBase);
        else
            pPainter->setClipping(false);
        pPainter->setTransform(current);
    }

    void BeginPainter(QPainter* p)
    {
        pPainter = p;
        base = p->transform();
        bBaseClip = p->hasClipping();
        rgnBase = bBaseClip ? p->clipRegion() : QRegion();
        // GDI draws without smoothing; text follows the font's quality.
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->setOpacity(1.0);
        ApplyTransform();
        ApplyClip();
    }

    void ReleasePainter()
    {
        if (pPainter && bBorrowed)
        {
            if (pPainter->isActive())
                pPainter->restore();
        }
        else if (pOwned && pOwned->isActive())
            pOwned->end();
        pPainter = nullptr;
        pOwned.reset();
        bBorrowed = false;
        base = QTransform();
        bBaseClip = false;
        rgnBase = QRegion();
    }

    // Starts drawing into the selected bitmap of a memory context.
    bool BeginBitmap()
    {
        ReleasePainter();
        QImage* pImage = st.bitmap.GetImage();
        if (!pImage || pImage->isNull())
            return false;
        auto p = std::make_unique<QPainter>();
        if (!p->begin(pImage))
            return false;
        pOwned = std::move(p);
        BeginPainter(pOwned.get());
        return true;
    }

    // The device rectangle of a logical one.
    QRect ToDevice(const QRect& rc) const { return rc.translated(Offset()); }

    // A window context outside its paint pass: the window repaints what a call would have
    // touched (device rectangle, before clipping to what the window shows).
    void Touch(const QRect& rcLogical)
    {
        if (!bInvalidate || rcLogical.isEmpty())
            return;
        QRect rc = ToDevice(rcLogical);
        if (st.bClip)
            rc &= st.rgnClip.boundingRect();
        if (rc.isEmpty())
            return;
        if (CWnd* pWnd = CWnd::FromHandle(hWnd))
        {
            const RECT r = ToRECTOrNull(rc);
            pWnd->InvalidateRect(&r, false);
        }
    }

    // Sets the painter up for a pen or brush operation by the mix mode; false when the mode
    // draws nothing.
    bool SetupRop(QColor* pOverride)
    {
        QPainter::CompositionMode eMode = QPainter::CompositionMode_SourceOver;
        const bool bRaster = IsRaster(pPainter);
        switch (st.nRop2)
        {
        case R2_NOP:
            return false;
        case R2_BLACK:
            *pOverride = Qt::black;
            break;
        case R2_WHITE:
            *pOverride = Qt::white;
            break;
        case R2_NOT:
            if (bRaster)
                eMode = QPainter::RasterOp_NotDestination;
            break;
        case R2_XORPEN:
            if (bRaster)
                eMode = QPainter::RasterOp_SourceXorDestination;
            break;
        case R2_NOTXORPEN:
            if (bRaster)
                eMode = QPainter::RasterOp_NotSourceXorDestination;
            break;
        default:
            break;
        }
        pPainter->setCompositionMode(eMode);
        return true;
    }

    QPen CurrentPen(const QColor& override) const
    {
        QPen pen = MakeQPen(st.pen.GetInfo());
        if (override.isValid() && pen.style() != Qt::NoPen)
            pen.setColor(override);
        return pen;
    }

    QBrush CurrentBrush(const QColor& override) const
    {
        QBrush brush = MakeQBrush(st.brush);
        if (override.isValid() && brush.style() != Qt::NoBrush)
            brush = QBrush(override);
        return brush;
    }

    int PenWidth() const
    {
        const CPen::SPenInfo& info = st.pen.GetInfo();
        return (info.nStyle & PS_STYLE_MASK) == PS_NULL ? 0 : std::max(1, info.nWidth);
    }

    bool PenIsNull() const { return (st.pen.GetInfo().nStyle & PS_STYLE_MASK) == PS_NULL; }

    // A hatched brush shows the background colour between its lines in OPAQUE mode.
    void FillHatchBackground(const QPainterPath& path)
    {
        if (IsHatched(st.brush) && st.nBkMode == OPAQUE)
            pPainter->fillPath(path, ToQColor(st.crBk));
    }
    void FillHatchBackground(const QRect& rc)
    {
        if (IsHatched(st.brush) && st.nBkMode == OPAQUE)
            pPainter->fillRect(rc, ToQColor(st.crBk));
    }

    // Shapes outlined by the pen and filled by the brush, in a box whose right and bottom
    // edges lie outside, as GDI's.
    template <class Draw> bool DrawShape(const QRect& rc, Draw draw)
    {
        const int nPen = PenWidth();
        Touch(rc.adjusted(-nPen / 2 - 1, -nPen / 2 - 1, nPen / 2 + 1, nPen / 2 + 1));
        if (!pPainter)
            return bInvalidate;
        if (rc.width() < 2 || rc.height() < 2)
            return true;
        QColor override;
        if (!SetupRop(&override))
            return true;
        QPainter* p = pPainter;
        const QRect rcShape(rc.left(), rc.top(), rc.width() - 1, rc.height() - 1);
        if (IsHatched(st.brush) && st.nBkMode == OPAQUE)
        {
            p->setPen(Qt::NoPen);
            p->setBrush(ToQColor(st.crBk));
            draw(p, rcShape);
        }
        p->setPen(CurrentPen(override));
        p->setBrush(CurrentBrush(override));
        draw(p, rcShape);
        p->setBrush(Qt::NoBrush);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return true;
    }

    void FillWithBrush(const QRect& rc, const CBrush& brush)
    {
        if (IsHatched(brush) && st.nBkMode == OPAQUE)
            pPainter->fillRect(rc, ToQColor(st.crBk));
        pPainter->fillRect(rc, MakeQBrush(brush));
    }

    // The area a context may draw in, in device coordinates.
    QRegion VisibleRegion() const
    {
        QRect rcDevice;
        if (QPaintDevice* pDev = Device())
            rcDevice = QRect(0, 0, pDev->width(), pDev->height());
        else if (CWnd* pWnd = CWnd::FromHandle(hWnd))
            rcDevice = ToQRect(pWnd->GetClientRect());
        QRegion rgn(rcDevice);
        if (bBaseClip)
            rgn &= rgnBase;
        if (st.bClip)
            rgn &= st.rgnClip;
        return rgn;
    }

    void SetClip(const QRegion& rgn)
    {
        st.bClip = true;
        st.rgnClip = rgn;
        ApplyClip();
    }

    // The clipping as it is now (everything the device shows when there is none).
    QRegion CurrentClip() const
    {
        if (st.bClip)
            return st.rgnClip;
        QRect rcAll(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);
        return QRegion(rcAll);
    }

    // Draws one run of text at a reference point by the text alignment. pDx: advances.
    bool TextRun(int x, int y, std::wstring_view sText, const int* pDx, const QRect* pOpaque,
                 const QRect* pClip);
};

CDC::CDC() : m_p(std::make_unique<SPrivate>())
{
    m_p->InitState();
}

CDC::~CDC()
{
    m_p->ReleasePainter();
}

bool CDC::Attach(QPainter* pPainter)
{
    if (!pPainter || !pPainter->isActive())
        return false;
    m_p->ReleasePainter();
    pPainter->save();
    m_p->bBorrowed = true;
    m_p->BeginPainter(pPainter);
    return true;
}

QPainter* CDC::Detach()
{
    QPainter* p = m_p->bBorrowed ? m_p->pPainter : nullptr;
    if (p)
        m_p->ReleasePainter();
    return p;
}

bool CDC::CreateCompatibleDC(CDC*)
{
    m_p->ReleasePainter();
    m_p->InitState();
    m_p->aSaved.clear();
    m_p->bInvalidate = false;
    m_p->hWnd = nullptr;
    m_p->bMemory = true;
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::black);
    m_p->stockBitmap.CreateFromImage(one);
    m_p->st.bitmap = m_p->stockBitmap;
    m_p->st.pBitmapSel = &m_p->stockBitmap;
    return m_p->BeginBitmap();
}

bool CDC::DeleteDC()
{
    const bool bHad = m_p->pPainter || m_p->bMemory || m_p->bInvalidate;
    m_p->ReleasePainter();
    m_p->bMemory = false;
    m_p->bInvalidate = false;
    m_p->hWnd = nullptr;
    m_p->pMeasure = nullptr;
    m_p->InitState();
    m_p->aSaved.clear();
    return bHad;
}

HDC CDC::GetSafeHdc() const
{
    return reinterpret_cast<HDC>(const_cast<CDC*>(this));
}
bool CDC::CanDraw() const
{
    return m_p->pPainter != nullptr;
}
bool CDC::IsPrinting() const
{
    return m_p->bPrinting;
}
QPainter* CDC::GetPainter() const
{
    return m_p->pPainter;
}
QPaintDevice* CDC::GetDevice() const
{
    return m_p->Device();
}

void CDC::InitForWindow(CWnd* pWnd)
{
    if (!pWnd)
        return;
    if (QPainter* pPainter = pWnd->GetPaintPainter())
    {
        Attach(pPainter);
        return;
    }
    m_p->hWnd = pWnd->GetSafeHwnd();
    m_p->bInvalidate = m_p->hWnd != nullptr;
    m_p->pMeasure = pWnd->GetWidget();
}

void CDC::AttachOwned(std::unique_ptr<QPainter> pPainter)
{
    m_p->ReleasePainter();
    if (!pPainter || !pPainter->isActive())
        return;
    m_p->pOwned = std::move(pPainter);
    m_p->BeginPainter(m_p->pOwned.get());
}

void CDC::EndOwnedPainter()
{
    if (m_p->pOwned)
        m_p->ReleasePainter();
}

void CDC::SetMeasureDevice(QPaintDevice* pDevice)
{
    m_p->pMeasure = pDevice;
}

void CDC::SetPhysicalPage(SIZE sizePaper, POINT ptOffset)
{
    m_p->bHavePhysical = true;
    m_p->sizePaper = sizePaper;
    m_p->ptPaperOffset = ptOffset;
}

void CDC::SetPrinting(bool bPrinting)
{
    m_p->bPrinting = bPrinting;
}

// ---- Objects ----------------------------------------------------------------------

CFont* CDC::SelectObject(CFont* pFont)
{
    if (!pFont || pFont->IsNull())
        return nullptr;
    CFont* pOld = m_p->st.pFontSel;
    m_p->st.font = *pFont;
    m_p->st.pFontSel = pFont;
    return pOld;
}

CPen* CDC::SelectObject(CPen* pPen)
{
    if (!pPen || pPen->IsNull())
        return nullptr;
    CPen* pOld = m_p->st.pPenSel;
    m_p->st.pen = *pPen;
    m_p->st.pPenSel = pPen;
    return pOld;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    if (!pBrush || pBrush->IsNull())
        return nullptr;
    CBrush* pOld = m_p->st.pBrushSel;
    m_p->st.brush = *pBrush;
    m_p->st.pBrushSel = pBrush;
    return pOld;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    if (!m_p->bMemory || !pBitmap || !pBitmap->GetImage())
        return nullptr;
    SState& st = m_p->st;
    CBitmap* pOld = st.pBitmapSel;
    const CBitmap oldBitmap = st.bitmap;
    st.bitmap = *pBitmap;
    st.pBitmapSel = pBitmap;
    if (!m_p->BeginBitmap())
    {
        st.bitmap = oldBitmap;
        st.pBitmapSel = pOld;
        m_p->BeginBitmap();
        return nullptr;
    }
    return pOld;
}

int CDC::SelectObject(CRgn* pRgn)
{
    return SelectClipRgn(pRgn);
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (auto* pFont = dynamic_cast<CFont*>(pObject))
        return SelectObject(pFont);
    if (auto* pPen = dynamic_cast<CPen*>(pObject))
        return SelectObject(pPen);
    if (auto* pBrush = dynamic_cast<CBrush*>(pObject))
        return SelectObject(pBrush);
    if (auto* pBitmap = dynamic_cast<CBitmap*>(pObject))
        return SelectObject(pBitmap);
    if (auto* pRgn = dynamic_cast<CRgn*>(pObject))
        return SelectObject(pRgn) != RGN_ERROR ? pObject : nullptr;
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return SelectObject(GetStockObject(nIndex));
}

CFont* CDC::GetCurrentFont() const
{
    return m_p->st.pFontSel;
}
CPen* CDC::GetCurrentPen() const
{
    return m_p->st.pPenSel;
}
CBrush* CDC::GetCurrentBrush() const
{
    return m_p->st.pBrushSel;
}
CBitmap* CDC::GetCurrentBitmap() const
{
    return m_p->bMemory ? m_p->st.pBitmapSel : nullptr;
}

// ---- Attributes -------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return std::exchange(m_p->st.crText, crColor & 0x00FFFFFF);
}
COLORREF CDC::GetTextColor() const
{
    return m_p->st.crText;
}
COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return std::exchange(m_p->st.crBk, crColor & 0x00FFFFFF);
}
COLORREF CDC::GetBkColor() const
{
    return m_p->st.crBk;
}

int CDC::SetBkMode(int nBkMode)
{
    if (nBkMode != TRANSPARENT && nBkMode != OPAQUE)
        return 0;
    return std::exchange(m_p->st.nBkMode, nBkMode);
}
int CDC::GetBkMode() const
{
    return m_p->st.nBkMode;
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    return std::exchange(m_p->st.nAlign, nFlags);
}
UINT CDC::GetTextAlign() const
{
    return m_p->st.nAlign;
}

int CDC::SetROP2(int nDrawMode)
{
    if (nDrawMode < R2_BLACK || nDrawMode > R2_WHITE)
        return 0;
    return std::exchange(m_p->st.nRop2, nDrawMode);
}
int CDC::GetROP2() const
{
    return m_p->st.nRop2;
}

int CDC::SetPolyFillMode(int nMode)
{
    if (nMode != ALTERNATE && nMode != WINDING)
        return 0;
    return std::exchange(m_p->st.nFillMode, nMode);
}
int CDC::GetPolyFillMode() const
{
    return m_p->st.nFillMode;
}

// ---- Origins ----------------------------------------------------------------------

POINT CDC::SetViewportOrg(int x, int y)
{
    const POINT old = std::exchange(m_p->st.ptViewportOrg, POINT{x, y});
    m_p->ApplyTransform();
    return old;
}

POINT CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    const POINT old = m_p->st.ptViewportOrg;
    return SetViewportOrg(old.x + nWidth, old.y + nHeight);
}

POINT CDC::GetViewportOrg() const
{
    return m_p->st.ptViewportOrg;
}

POINT CDC::SetWindowOrg(int x, int y)
{
    const POINT old = std::exchange(m_p->st.ptWindowOrg, POINT{x, y});
    m_p->ApplyTransform();
    return old;
}

POINT CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    const POINT old = m_p->st.ptWindowOrg;
    return SetWindowOrg(old.x + nWidth, old.y + nHeight);
}

POINT CDC::GetWindowOrg() const
{
    return m_p->st.ptWindowOrg;
}

void CDC::LPtoDP(POINT* pPoints, int nCount) const
{
    const QPoint off = m_p->Offset();
    for (int i = 0; pPoints && i < nCount; ++i)
    {
        pPoints[i].x += off.x();
        pPoints[i].y += off.y();
    }
}

void CDC::LPtoDP(RECT* pRect) const
{
    LPtoDP(reinterpret_cast<POINT*>(pRect), 2);
}

void CDC::DPtoLP(POINT* pPoints, int nCount) const
{
    const QPoint off = m_p->Offset();
    for (int i = 0; pPoints && i < nCount; ++i)
    {
        pPoints[i].x -= off.x();
        pPoints[i].y -= off.y();
    }
}

void CDC::DPtoLP(RECT* pRect) const
{
    DPtoLP(reinterpret_cast<POINT*>(pRect), 2);
}

// ---- Clipping -----------------------------------------------------------------------

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    const QRegion rgn = m_p->CurrentClip().intersected(m_p->ToDevice(NormalRect(x1, y1, x2, y2)));
    m_p->SetClip(rgn);
    return RegionKind(rgn);
}

int CDC::IntersectClipRect(const RECT* pRect)
{
    return pRect ? IntersectClipRect(pRect->left, pRect->top, pRect->right, pRect->bottom) : RGN_ERROR;
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    const QRegion rgn = m_p->CurrentClip().subtracted(m_p->ToDevice(NormalRect(x1, y1, x2, y2)));
    m_p->SetClip(rgn);
    return RegionKind(rgn);
}

int CDC::ExcludeClipRect(const RECT* pRect)
{
    return pRect ? ExcludeClipRect(pRect->left, pRect->top, pRect->right, pRect->bottom) : RGN_ERROR;
}

int CDC::SelectClipRgn(const CRgn* pRgn)
{
    if (!pRgn)
    {
        m_p->st.bClip = false;
        m_p->st.rgnClip = QRegion();
        m_p->ApplyClip();
        return SIMPLEREGION;
    }
    if (pRgn->IsNull())
        return RGN_ERROR;
    // GDI takes a clipping region in device coordinates.
    m_p->SetClip(pRgn->GetQRegion());
    return RegionKind(m_p->st.rgnClip);
}

int CDC::GetClipBox(RECT* pRect) const
{
    const QRegion rgn = m_p->VisibleRegion();
    if (pRect)
        *pRect = ToRECTOrNull(rgn.boundingRect().translated(-m_p->Offset()));
    return RegionKind(rgn);
}

bool CDC::PtVisible(int x, int y) const
{
    return m_p->VisibleRegion().contains(QPoint(x, y) + m_p->Offset());
}

bool CDC::RectVisible(const RECT* pRect) const
{
    return pRect && !pRect->IsEmpty() && m_p->VisibleRegion().intersects(m_p->ToDevice(ToQRect(*pRect)));
}

// ---- State ----------------------------------------------------------------------------

int CDC::SaveDC()
{
    m_p->aSaved.push_back(m_p->st);
    return int(m_p->aSaved.size());
}

bool CDC::RestoreDC(int nSavedDC)
{
    const int nCount = int(m_p->aSaved.size());
    const int nIndex = nSavedDC < 0 ? nCount + nSavedDC : nSavedDC - 1;
    if (nSavedDC == 0 || nIndex < 0 || nIndex >= nCount)
        return false;
    const bool bOtherBitmap = m_p->bMemory && !(m_p->aSaved[std::size_t(nIndex)].bitmap == m_p->st.bitmap);
    m_p->st = m_p->aSaved[std::size_t(nIndex)];
    m_p->aSaved.resize(std::size_t(nIndex));
    if (bOtherBitmap)
        m_p->BeginBitmap();
    m_p->ApplyTransform();
    m_p->ApplyClip();
    return true;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    QPaintDevice* pDev = m_p->Device();
    // A window's context describes the screen it is on, as GDI's does.
    QScreen* pScreen = nullptr;
    if (!pDev || pDev->devType() == QInternal::Widget)
    {
        if (pDev)
            pScreen = static_cast<QWidget*>(pDev)->screen();
        if (!pScreen && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            pScreen = QGuiApplication::primaryScreen();
        pDev = nullptr;
    }
    switch (nIndex)
    {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return m_p->bPrinting ? DT_RASPRINTER : DT_RASDISPLAY;
    case LOGPIXELSX:
        if (pDev)
            return pDev->logicalDpiX();
        return pScreen ? int(std::lround(pScreen->logicalDotsPerInchX())) : 96;
    case LOGPIXELSY:
        if (pDev)
            return pDev->logicalDpiY();
        return pScreen ? int(std::lround(pScreen->logicalDotsPerInchY())) : 96;
    case HORZRES:
        if (pDev)
            return pDev->width();
        return pScreen ? pScreen->geometry().width() : 0;
    case VERTRES:
        if (pDev)
            return pDev->height();
        return pScreen ? pScreen->geometry().height() : 0;
    case HORZSIZE:
        if (pDev)
            return pDev->widthMM();
        return pScreen ? int(std::lround(pScreen->physicalSize().width())) : 0;
    case VERTSIZE:
        if (pDev)
            return pDev->heightMM();
        return pScreen ? int(std::lround(pScreen->physicalSize().height())) : 0;
    case BITSPIXEL:
        if (pDev)
            return std::max(1, pDev->depth());
        return pScreen ? pScreen->depth() : 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
    {
        const int nDepth = pDev ? pDev->depth() : 32;
        return nDepth > 8 ? -1 : 1 << nDepth;
    }
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT;
    case SIZEPALETTE:
        return 0;
    case PHYSICALWIDTH:
        return m_p->bHavePhysical ? m_p->sizePaper.cx : 0;
    case PHYSICALHEIGHT:
        return m_p->bHavePhysical ? m_p->sizePaper.cy : 0;
    case PHYSICALOFFSETX:
        return m_p->bHavePhysical ? m_p->ptPaperOffset.x : 0;
    case PHYSICALOFFSETY:
        return m_p->bHavePhysical ? m_p->ptPaperOffset.y : 0;
    default:
        return 0;
    }
}

// ---- Filled shapes ---------------------------------------------------------------------

void CDC::FillSolidRect(const RECT* pRect, COLORREF crColor)
{
    if (!pRect)
        return;
    SetBkColor(crColor);
    const QRect rc = NormalRect(pRect->left, pRect->top, pRect->right, pRect->bottom);
    m_p->Touch(rc);
    if (!m_p->pPainter || rc.isEmpty())
        return;
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p->pPainter->fillRect(rc, ToQColor(crColor));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor)
{
    const RECT rc{x, y, x + cx, y + cy};
    FillSolidRect(&rc, crColor);
}

void CDC::FillRect(const RECT* pRect, CBrush* pBrush)
{
    if (!pRect || !pBrush || pBrush->IsNull())
        return;
    const QRect rc = ToQRect(*pRect);
    m_p->Touch(rc);
    if (!m_p->pPainter || rc.isEmpty())
        return;
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p->FillWithBrush(rc, *pBrush);
}

void CDC::FrameRect(const RECT* pRect, CBrush* pBrush)
{
    if (!pRect || !pBrush || pBrush->IsNull())
        return;
    const QRect rc = ToQRect(*pRect);
    m_p->Touch(rc);
    if (!m_p->pPainter || rc.isEmpty())
        return;
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRegion frame = QRegion(rc).subtracted(rc.adjusted(1, 1, -1, -1));
    for (const QRect& part : frame)
        m_p->FillWithBrush(part, *pBrush);
}

void CDC::Draw3dRect(const RECT* pRect, COLORREF crTopLeft, COLORREF crBottomRight)
{
    if (pRect)
        Draw3dRect(pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, crTopLeft,
                   crBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF crTopLeft, COLORREF crBottomRight)
{
    // MFC's order and extents: top and left one short of the far corners, which the
    // bottom-right colour takes.
    FillSolidRect(x, y, cx - 1, 1, crTopLeft);
    FillSolidRect(x, y, 1, cy - 1, crTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, crBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, crBottomRight);
}

void CDC::InvertRect(const RECT* pRect)
{
    if (!pRect)
        return;
    const QRect rc = ToQRect(*pRect);
    m_p->Touch(rc);
    if (!IsRaster(m_p->pPainter) || rc.isEmpty())
        return;
    m_p->pPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
    m_p->pPainter->fillRect(rc, Qt::black);
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::DrawFocusRect(const RECT* pRect)
{
    if (!pRect)
        return;
    const QRect rc = ToQRect(*pRect);
    m_p->Touch(rc);
    if (!IsRaster(m_p->pPainter) || rc.isEmpty())
        return;
    // Every other pixel of the frame, on a checkerboard fixed to the device, inverted: drawing
    // it again at the same place removes it.
    const QPoint off = m_p->Offset();
    QPolygon points;
    auto add = [&](int x, int y)
    {
        if (((x + off.x() + y + off.y()) & 1) == 0)
            points.append(QPoint(x, y));
    };
    for (int x = rc.left(); x <= rc.right(); ++x)
    {
        add(x, rc.top());
        if (rc.bottom() != rc.top())
            add(x, rc.bottom());
    }
    for (int y = rc.top() + 1; y < rc.bottom(); ++y)
    {
        add(rc.left(), y);
        if (rc.right() != rc.left())
            add(rc.right(), y);
    }
    QPainter* p = m_p->pPainter;
    QPen pen(Qt::black);
    pen.setWidth(1);
    pen.setCosmetic(true);
    p->setPen(pen);
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->drawPoints(points);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    const QRect rc = NormalRect(x1, y1, x2, y2);
    const int nPen = m_p->PenWidth();
    m_p->Touch(rc.adjusted(-nPen / 2, -nPen / 2, nPen / 2, nPen / 2));
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    if (rc.width() < 1 || rc.height() < 1)
        return true;
    QColor override;
    if (!m_p->SetupRop(&override))
        return true;
    QPainter* p = m_p->pPainter;
    if (m_p->PenIsNull())
    {
        // GDI's rule: without an outline the filled area is one pixel smaller each way.
        const QRect rcFill(rc.left(), rc.top(), rc.width() - 1, rc.height() - 1);
        if (!rcFill.isEmpty())
        {
            m_p->FillHatchBackground(rcFill);
            p->fillRect(rcFill, m_p->CurrentBrush(override));
        }
    }
    else
    {
        QRect rcOutline(rc.left(), rc.top(), rc.width() - 1, rc.height() - 1);
        const CPen::SPenInfo& info = m_p->st.pen.GetInfo();
        if ((info.nStyle & PS_STYLE_MASK) == PS_INSIDEFRAME && nPen > 1)
            rcOutline.adjust(nPen / 2, nPen / 2, -(nPen - 1) / 2, -(nPen - 1) / 2);
        // The interior inside a one-pixel outline, then the outline (a wider one covers more).
        const QRect rcInside(rc.left() + 1, rc.top() + 1, rc.width() - 2, rc.height() - 2);
        if (!rcInside.isEmpty())
        {
            m_p->FillHatchBackground(rcInside);
            p->fillRect(rcInside, m_p->CurrentBrush(override));
        }
        p->setPen(m_p->CurrentPen(override));
        p->setBrush(Qt::NoBrush);
        p->drawRect(rcOutline);
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

bool CDC::Rectangle(const RECT* pRect)
{
    return pRect && Rectangle(pRect->left, pRect->top, pRect->right, pRect->bottom);
}

bool CDC::RoundRect(int x1, int y1, int x2, int y2, int nWidth, int nHeight)
{
    return m_p->DrawShape(NormalRect(x1, y1, x2, y2), [nWidth, nHeight](QPainter* p, const QRect& rc)
                          { p->drawRoundedRect(rc, nWidth / 2.0, nHeight / 2.0, Qt::AbsoluteSize); });
}

bool CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    return m_p->DrawShape(NormalRect(x1, y1, x2, y2),
                          [](QPainter* p, const QRect& rc) { p->drawEllipse(rc); });
}

bool CDC::Ellipse(const RECT* pRect)
{
    return pRect && Ellipse(pRect->left, pRect->top, pRect->right, pRect->bottom);
}

bool CDC::Polygon(const POINT* pPoints, int nCount)
{
    if (!pPoints || nCount < 2)
        return false;
    QPolygon polygon;
    for (int i = 0; i < nCount; ++i)
        polygon.append(QPoint(pPoints[i].x, pPoints[i].y));
    const int nPen = m_p->PenWidth();
    m_p->Touch(polygon.boundingRect().adjusted(-nPen, -nPen, nPen + 1, nPen + 1));
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    QColor override;
    if (!m_p->SetupRop(&override))
        return true;
    QPainter* p = m_p->pPainter;
    const Qt::FillRule eRule = m_p->st.nFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    if (IsHatched(m_p->st.brush) && m_p->st.nBkMode == OPAQUE)
    {
        QPainterPath path;
        path.addPolygon(polygon);
        path.setFillRule(eRule);
        m_p->FillHatchBackground(path);
    }
    p->setPen(m_p->CurrentPen(override));
    p->setBrush(m_p->CurrentBrush(override));
    p->drawPolygon(polygon, eRule);
    p->setBrush(Qt::NoBrush);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

// ---- Lines ---------------------------------------------------------------------------------

POINT CDC::MoveTo(int x, int y)
{
    return std::exchange(m_p->st.ptCur, POINT{x, y});
}

bool CDC::LineTo(int x, int y)
{
    const POINT from = std::exchange(m_p->st.ptCur, POINT{x, y});
    const POINT aPoints[2] = {from, POINT{x, y}};
    return Polyline(aPoints, 2);
}

POINT CDC::GetCurrentPosition() const
{
    return m_p->st.ptCur;
}

bool CDC::Polyline(const POINT* pPoints, int nCount)
{
    if (!pPoints || nCount < 2)
        return false;
    QPolygon line;
    for (int i = 0; i < nCount; ++i)
        line.append(QPoint(pPoints[i].x, pPoints[i].y));
    const int nPen = m_p->PenWidth();
    m_p->Touch(line.boundingRect().adjusted(-nPen, -nPen, nPen + 1, nPen + 1));
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    if (m_p->PenIsNull())
        return true;
    QColor override;
    if (!m_p->SetupRop(&override))
        return true;
    QPainter* p = m_p->pPainter;
    p->setPen(m_p->CurrentPen(override));
    p->setBrush(Qt::NoBrush);
    p->drawPolyline(line);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

// ---- Pixels and blocks -------------------------------------------------------------------------

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    m_p->Touch(QRect(x, y, 1, 1));
    if (!m_p->pPainter || !m_p->VisibleRegion().contains(QPoint(x, y) + m_p->Offset()))
        return CLR_INVALID;
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p->pPainter->fillRect(QRect(x, y, 1, 1), ToQColor(crColor));
    return crColor & 0x00FFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const QImage* pImage = ImageOf(m_p->Device());
    if (!pImage || !m_p->pPainter)
        return CLR_INVALID;
    const QPoint pt =
        (QTransform::fromTranslate(m_p->Offset().x(), m_p->Offset().y()) * m_p->base).map(QPoint(x, y));
    if (!pImage->rect().contains(pt))
        return CLR_INVALID;
    return FromQRgb(pImage->pixel(pt));
}

namespace
{

// The painter's mode for a raster operation; false for those not supported.
bool BlitMode(DWORD dwRop, QPainter::CompositionMode* pMode)
{
    switch (dwRop)
    {
    case SRCCOPY:
        *pMode = QPainter::CompositionMode_Source;
        return true;
    case SRCPAINT:
        *pMode = QPainter::RasterOp_SourceOrDestination;
        return true;
    case SRCAND:
        *pMode = QPainter::RasterOp_SourceAndDestination;
        return true;
    case SRCINVERT:
        *pMode = QPainter::RasterOp_SourceXorDestination;
        return true;
    case NOTSRCCOPY:
        *pMode = QPainter::RasterOp_NotSource;
        return true;
    default:
        return false;
    }
}

} // namespace

bool CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    const QRect rc = NormalRect(x, y, x + nWidth, y + nHeight);
    m_p->Touch(rc);
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    if (rc.isEmpty())
        return true;
    QPainter* p = m_p->pPainter;
    const bool bRaster = IsRaster(p);
    switch (dwRop)
    {
    case PATCOPY:
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_p->FillWithBrush(rc, m_p->st.brush);
        break;
    case BLACKNESS:
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(rc, Qt::black);
        break;
    case WHITENESS:
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(rc, Qt::white);
        break;
    case DSTINVERT:
        if (!bRaster)
            return false;
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(rc, Qt::black);
        break;
    case PATINVERT:
        if (!bRaster)
            return false;
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(rc, MakeQBrush(m_p->st.brush));
        break;
    default:
        return false;
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

bool CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    if (dwRop == BLACKNESS || dwRop == WHITENESS || dwRop == DSTINVERT || dwRop == PATCOPY ||
        dwRop == PATINVERT)
        return PatBlt(x, y, nWidth, nHeight, dwRop);
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

bool CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    QPainter::CompositionMode eMode;
    if (!pSrcDC || !BlitMode(dwRop, &eMode))
        return false;
    const QImage* pSource = ImageOf(pSrcDC->m_p->Device());
    if (!pSource || !pSrcDC->m_p->pPainter)
        return false;
    const QRect rcTarget = NormalRect(x, y, x + nWidth, y + nHeight);
    m_p->Touch(rcTarget);
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    if (eMode != QPainter::CompositionMode_Source && !IsRaster(m_p->pPainter))
        return false;
    const QPoint srcOff = pSrcDC->m_p->Offset();
    const QRect rcSource = pSrcDC->m_p->base.mapRect(
        NormalRect(xSrc, ySrc, xSrc + nSrcWidth, ySrc + nSrcHeight).translated(srcOff));
    // The same surface on both sides (scrolling a buffer in place): copy the source first.
    const QImage source = (m_p->Device() == pSrcDC->m_p->Device()) ? pSource->copy(rcSource) : QImage();
    QPainter* p = m_p->pPainter;
    p->setCompositionMode(eMode);
    if (!source.isNull())
        p->drawImage(rcTarget, source);
    else
        p->drawImage(rcTarget, *pSource, rcSource);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

bool CDC::DrawImage(int x, int y, const QImage& image)
{
    m_p->Touch(QRect(QPoint(x, y), image.size()));
    if (!m_p->pPainter)
        return m_p->bInvalidate;
    if (image.isNull())
        return false;
    m_p->pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p->pPainter->drawImage(QPoint(x, y), image);
    return true;
}

bool CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return DrawIconEx(x, y, hIcon, 0, 0);
}

bool CDC::DrawIconEx(int x, int y, HICON hIcon, int cx, int cy)
{
    const QImage image = GetIconImage(hIcon, cx, cy);
    return !image.isNull() && DrawImage(x, y, image);
}

// ---- Text --------------------------------------------------------------------------------------

bool CDC::SPrivate::TextRun(int x, int y, std::wstring_view sText, const int* pDx, const QRect* pOpaque,
                            const QRect* pClip)
{
    LOGFONTW lf;
    const int nEscapement = st.font.GetLogFont(&lf) ? int(lf.lfEscapement % 3600) : 0;
    // Plain runs come laid out from the cache; only spaced or rotated text is laid out here.
    const CShapedRuns::SRun* pShaped = nullptr;
    std::unique_ptr<STextTool> pTool;
    int nWidth = 0;
    int nAscent = 0;
    int nHeight = 0;
    if (!pDx && !nEscapement && !sText.empty())
    {
        RequireApplication();
        pShaped = &ShapedRuns().Get(st.font.GetQFont(), Device(), sText);
        nWidth = pShaped->nWidth;
        nAscent = pShaped->nAscent;
        nHeight = pShaped->nHeight;
    }
    else
    {
        pTool = std::make_unique<STextTool>(Text());
        if (pDx)
            for (std::size_t i = 0; i < sText.size(); ++i)
                nWidth += pDx[i];
        else
            nWidth = pTool->Width(sText);
        nAscent = pTool->nAscent;
        nHeight = pTool->nHeight;
    }

    const UINT nAlign = st.nAlign;
    const bool bUpdateCP = (nAlign & TA_UPDATECP) != 0;
    if (bUpdateCP)
    {
        x = st.ptCur.x;
        y = st.ptCur.y;
    }
    int nLeft = x;
    if ((nAlign & TA_CENTER) == TA_CENTER)
        nLeft = x - nWidth / 2;
    else if (nAlign & TA_RIGHT)
        nLeft = x - nWidth;
    int nTop = y;
    if ((nAlign & TA_BASELINE) == TA_BASELINE)
        nTop = y - nAscent;
    else if (nAlign & TA_BOTTOM)
        nTop = y - nHeight;
    // The current position moves past the text, except for centred text.
    if (bUpdateCP && (nAlign & TA_CENTER) != TA_CENTER)
        st.ptCur.x = (nAlign & TA_RIGHT) ? x - nWidth : x + nWidth;

    const QRect rcCell(nLeft, nTop, nWidth, nHeight);
    QRect rcTouched = rcCell;
    if (nEscapement)
    {
        QTransform rotation;
        rotation.translate(x, y);
        rotation.rotate(-nEscapement / 10.0);
        rotation.translate(-x, -y);
        rcTouched = rotation.mapRect(rcCell).adjusted(-1, -1, 1, 1);
    }
    if (pOpaque)
        rcTouched |= *pOpaque;
    if (pClip)
        rcTouched &= *pClip;
    Touch(rcTouched);
    if (!pPainter)
        return bInvalidate;

    QPainter* p = pPainter;
    // Only a clip or a rotation must be undone afterwards: every drawing call sets the font,
    // pen and composition it draws with.
    const bool bRestore = pClip || nEscapement;
    if (bRestore)
        p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (pClip)
        p->setClipRect(*pClip, Qt::IntersectClip);
    if (pOpaque)
        p->fillRect(*pOpaque, ToQColor(st.crBk));
    if (nEscapement)
    {
        p->translate(x, y);
        p->rotate(-nEscapement / 10.0);
        p->translate(-x, -y);
    }
    if (st.nBkMode == OPAQUE && nWidth > 0)
        p->fillRect(rcCell, ToQColor(st.crBk));
    p->setFont(st.font.GetQFont());
    p->setPen(ToQColor(st.crText));
    const int nBaseline = nTop + nAscent;
    if (pDx)
    {
        int nX = nLeft;
        for (std::size_t i = 0; i < sText.size(); ++i)
        {
            p->drawText(QPoint(nX, nBaseline), DrawString(sText.substr(i, 1)));
            nX += pDx[i];
        }
    }
    else if (pShaped)
        p->drawStaticText(QPoint(nLeft, nTop), pShaped->text);
    else if (!sText.empty())
        p->drawText(QPoint(nLeft, nBaseline), DrawString(sText));
    if (bRestore)
        p->restore();
    return true;
}

bool CDC::TextOut(int x, int y, std::wstring_view sText)
{
    return m_p->TextRun(x, y, sText, nullptr, nullptr, nullptr);
}

bool CDC::TextOut(int x, int y, const wchar_t* pszText, int nCount)
{
    if (!pszText || nCount < 0)
        return false;
    return TextOut(x, y, std::wstring_view(pszText, std::size_t(nCount)));
}

bool CDC::ExtTextOut(int x, int y, UINT nOptions, const RECT* pRect, std::wstring_view sText, const int* pDx)
{
    QRect rc;
    if (pRect)
        rc = NormalRect(pRect->left, pRect->top, pRect->right, pRect->bottom);
    const QRect* pOpaque = (pRect && (nOptions & ETO_OPAQUE)) ? &rc : nullptr;
    const QRect* pClip = (pRect && (nOptions & ETO_CLIPPED)) ? &rc : nullptr;
    return m_p->TextRun(x, y, sText, pDx, pOpaque, pClip);
}

bool CDC::ExtTextOut(int x, int y, UINT nOptions, const RECT* pRect, const wchar_t* pszText, UINT nCount,
                     const int* pDx)
{
    if (!pszText && nCount)
        return false;
    return ExtTextOut(x, y, nOptions, pRect, std::wstring_view(pszText ? pszText : L"", nCount), pDx);
}

namespace
{

// One line of DrawText: its text and where it starts in the prefix-free text (for the mnemonic).
struct SLine
{
    std::wstring sText;
    int nStart = 0;
};

// Width of a line with tabs expanded to stops every nTab pixels (no expansion when 0).
int LineWidth(const STextTool& tool, std::wstring_view s, int nTab)
{
    if (nTab <= 0 || s.find(L'\t') == std::wstring_view::npos)
        return tool.Width(s);
    int x = 0;
    std::size_t nFrom = 0;
    while (true)
    {
        const std::size_t nTabAt = s.find(L'\t', nFrom);
        x += tool.Width(
            s.substr(nFrom, nTabAt == std::wstring_view::npos ? std::wstring_view::npos : nTabAt - nFrom));
        if (nTabAt == std::wstring_view::npos)
            return x;
        x = (x / nTab + 1) * nTab;
        nFrom = nTabAt + 1;
    }
}

// The longest prefix of s (as a count) that keeps fits(prefix) true; fits must be monotonic.
template <class Fits> std::size_t LongestFitting(std::wstring_view s, Fits fits)
{
    std::size_t lo = 0, hi = s.size();
    while (lo < hi)
    {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace

int CDC::DrawText(std::wstring_view sText, RECT* pRect, UINT nFormat)
{
    if (!pRect)
        return 0;
    const STextTool tool = m_p->Text();
    // With DT_TABSTOP the second byte is the tab width in characters, not flags.
    int nTabChars = 8;
    if (nFormat & DT_TABSTOP)
    {
        nTabChars = int((nFormat >> 8) & 0xFF);
        nFormat &= ~0xFF00u;
    }
    const bool bSingle = (nFormat & DT_SINGLELINE) != 0;

    // Mnemonic marks: "&x" underlines x, "&&" is '&'.
    std::wstring sPlain;
    int nMnemonic = -1;
    if (nFormat & DT_NOPREFIX)
        sPlain.assign(sText);
    else
    {
        sPlain.reserve(sText.size());
        for (std::size_t i = 0; i < sText.size(); ++i)
        {
            if (sText[i] != L'&')
                sPlain.push_back(sText[i]);
            else if (i + 1 < sText.size())
            {
                if (sText[i + 1] == L'&')
                    sPlain.push_back(L'&');
                else
                    nMnemonic = int(sPlain.size());
                if (sText[i + 1] == L'&')
                    ++i;
            }
        }
    }

    int nTab = 0;
    if (nFormat & DT_EXPANDTABS)
    {
        TEXTMETRICW tm;
        GetTextMetrics(&tm);
        nTab = std::max(1, (nTabChars > 0 ? nTabChars : 8) * std::max(1, int(tm.tmAveCharWidth)));
    }
    const int nRectWidth = pRect->right - pRect->left;

    // Lines: paragraphs, then word wrapping.
    std::vector<SLine> aLines;
    auto addParagraph = [&](int nStart, int nEnd)
    {
        const std::wstring_view para =
            std::wstring_view(sPlain).substr(std::size_t(nStart), std::size_t(nEnd - nStart));
        if (!(nFormat & DT_WORDBREAK) || bSingle || LineWidth(tool, para, nTab) <= nRectWidth)
        {
            aLines.push_back(SLine{std::wstring(para), nStart});
            return;
        }
        std::size_t nPos = 0;
        while (nPos < para.size())
        {
            // Greedy: words while they fit; a word wider than the rectangle goes on a line alone.
            std::size_t nLineEnd = nPos;
            std::size_t nScan = nPos;
            while (nScan < para.size())
            {
                std::size_t nWordEnd = nScan;
                while (nWordEnd < para.size() && para[nWordEnd] == L' ')
                    ++nWordEnd;
                while (nWordEnd < para.size() && para[nWordEnd] != L' ')
                    ++nWordEnd;
                if (nLineEnd > nPos && LineWidth(tool, para.substr(nPos, nWordEnd - nPos), nTab) > nRectWidth)
                    break;
                nLineEnd = nScan = nWordEnd;
            }
            std::size_t nTrim = nLineEnd;
            while (nTrim > nPos && para[nTrim - 1] == L' ')
                --nTrim;
            aLines.push_back(SLine{std::wstring(para.substr(nPos, nTrim - nPos)), nStart + int(nPos)});
            nPos = nLineEnd;
            while (nPos < para.size() && para[nPos] == L' ')
                ++nPos;
        }
        if (para.empty())
            aLines.push_back(SLine{{}, nStart});
    };
    if (bSingle)
        addParagraph(0, int(sPlain.size()));
    else
    {
        int nStart = 0;
        for (int i = 0; i <= int(sPlain.size()); ++i)
        {
            if (i == int(sPlain.size()) || sPlain[std::size_t(i)] == L'\n' || sPlain[std::size_t(i)] == L'\r')
            {
                addParagraph(nStart, i);
                if (i + 1 < int(sPlain.size()) && sPlain[std::size_t(i)] == L'\r' &&
                    sPlain[std::size_t(i + 1)] == L'\n')
                    ++i;
                nStart = i + 1;
            }
        }
    }

    // Ellipses for lines wider than the rectangle.
    if (nFormat & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
    {
        const std::wstring sDots = L"...";
        for (SLine& line : aLines)
        {
            if (LineWidth(tool, line.sText, nTab) <= nRectWidth)
                continue;
            const std::wstring_view s = line.sText;
            const std::size_t nSlash = s.find_last_of(L"/\\");
            if ((nFormat & DT_PATH_ELLIPSIS) && nSlash != std::wstring_view::npos && nSlash > 0)
            {
                // Keep the last part of a path whole and shorten what comes before it.
                const std::wstring_view tail = s.substr(nSlash);
                const std::wstring_view head = s.substr(0, nSlash);
                auto fits = [&](std::size_t n) {
                    return LineWidth(tool, std::wstring(head.substr(0, n)) + sDots + std::wstring(tail),
                                     nTab) <= nRectWidth;
                };
                if (fits(0))
                {
                    const std::size_t n = LongestFitting(head, fits);
                    line.sText = std::wstring(head.substr(0, n)) + sDots + std::wstring(tail);
                    if (nMnemonic >= line.nStart + int(n))
                        nMnemonic = -1;
                    continue;
                }
            }
            const std::size_t n = LongestFitting(
                s, [&](std::size_t k)
                { return LineWidth(tool, std::wstring(s.substr(0, k)) + sDots, nTab) <= nRectWidth; });
            if (nMnemonic >= line.nStart + int(n) && nMnemonic < line.nStart + int(s.size()))
                nMnemonic = -1;
            line.sText = std::wstring(s.substr(0, n)) + sDots;
        }
    }

    TEXTMETRICW tm;
    GetTextMetrics(&tm);
    const int nLineHeight = tool.nHeight + ((nFormat & DT_EXTERNALLEADING) ? int(tm.tmExternalLeading) : 0);
    const int nTotal = nLineHeight * int(aLines.size());
    int nMaxWidth = 0;
    std::vector<int> aWidths;
    for (const SLine& line : aLines)
    {
        aWidths.push_back(LineWidth(tool, line.sText, nTab));
        nMaxWidth = std::max(nMaxWidth, aWidths.back());
    }

    if (nFormat & DT_CALCRECT)
    {
        pRect->right = pRect->left + nMaxWidth;
        pRect->bottom = pRect->top + nTotal;
        return nTotal;
    }

    int nY = pRect->top;
    if (bSingle && (nFormat & DT_VCENTER))
        nY = pRect->top + (pRect->bottom - pRect->top - nLineHeight) / 2;
    else if (bSingle && (nFormat & DT_BOTTOM))
        nY = pRect->bottom - nLineHeight;
    const int nResult = (bSingle && (nFormat & (DT_VCENTER | DT_BOTTOM))) ? nY - pRect->top + nTotal : nTotal;

    const QRect rcClip = NormalRect(pRect->left, pRect->top, pRect->right, pRect->bottom);
    const bool bClip = !(nFormat & DT_NOCLIP);
    const bool bPrefixOnly = (nFormat & DT_PREFIXONLY) != 0;
    const bool bShowMnemonic = !(nFormat & DT_HIDEPREFIX) && nMnemonic >= 0;

    // What the text covers, for a window that repaints instead.
    QRect rcText;
    for (std::size_t i = 0; i < aLines.size(); ++i)
    {
        int nX = pRect->left;
        if (nFormat & DT_CENTER)
            nX = pRect->left + (nRectWidth - aWidths[i]) / 2;
        else if (nFormat & DT_RIGHT)
            nX = pRect->right - aWidths[i];
        rcText |= QRect(nX, nY + int(i) * nLineHeight, aWidths[i], nLineHeight);
    }
    if (bClip)
        rcText &= rcClip;
    m_p->Touch(rcText);
    if (!m_p->pPainter)
        return m_p->bInvalidate ? nResult : 0;

    QPainter* p = m_p->pPainter;
    p->save();
    if (bClip)
        p->setClipRect(rcClip, Qt::IntersectClip);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setFont(tool.font);
    const QColor crText = ToQColor(m_p->st.crText);
    const QColor crBk = ToQColor(m_p->st.crBk);
    for (std::size_t i = 0; i < aLines.size(); ++i, nY += nLineHeight)
    {
        const SLine& line = aLines[i];
        int nX = pRect->left;
        if (nFormat & DT_CENTER)
            nX = pRect->left + (nRectWidth - aWidths[i]) / 2;
        else if (nFormat & DT_RIGHT)
            nX = pRect->right - aWidths[i];
        const int nBaseline = nY + tool.nAscent;
        if (!bPrefixOnly)
        {
            if (m_p->st.nBkMode == OPAQUE && aWidths[i] > 0)
                p->fillRect(QRect(nX, nY, aWidths[i], tool.nHeight), crBk);
            p->setPen(crText);
            // Piece by piece between tabs, each at its stop.
            const std::wstring_view s = line.sText;
            int x = 0;
            std::size_t nFrom = 0;
            while (true)
            {
                const std::size_t nTabAt = nTab > 0 ? s.find(L'\t', nFrom) : std::wstring_view::npos;
                const std::wstring_view piece = s.substr(
                    nFrom, nTabAt == std::wstring_view::npos ? std::wstring_view::npos : nTabAt - nFrom);
                if (!piece.empty())
                    p->drawText(QPoint(nX + x, nBaseline), DrawString(piece));
                x += tool.Width(piece);
                if (nTabAt == std::wstring_view::npos)
                    break;
                x = (x / nTab + 1) * nTab;
                nFrom = nTabAt + 1;
            }
        }
        if (bShowMnemonic && nMnemonic >= line.nStart && nMnemonic < line.nStart + int(line.sText.size()))
        {
            const std::size_t nAt = std::size_t(nMnemonic - line.nStart);
            const int x0 = LineWidth(tool, std::wstring_view(line.sText).substr(0, nAt), nTab);
            const int x1 = LineWidth(tool, std::wstring_view(line.sText).substr(0, nAt + 1), nTab);
            const int nUnder = nBaseline + std::max(1, tool.fm.underlinePos());
            p->fillRect(QRect(nX + x0, nUnder, std::max(1, x1 - x0), std::max(1, tool.fm.lineWidth())),
                        crText);
        }
    }
    p->restore();
    return nResult;
}

int CDC::DrawText(const wchar_t* pszText, int nCount, RECT* pRect, UINT nFormat)
{
    if (!pszText)
        return 0;
    // -1: a terminated string, as GDI.
    const std::size_t n = nCount < 0 ? std::wstring_view(pszText).size() : std::size_t(nCount);
    return DrawText(std::wstring_view(pszText, n), pRect, nFormat);
}

SIZE CDC::GetTextExtent(std::wstring_view sText) const
{
    const STextTool tool = m_p->Text();
    return SIZE{tool.Width(sText), tool.nHeight};
}

SIZE CDC::GetTextExtent(const wchar_t* pszText, int nCount) const
{
    if (!pszText || nCount <= 0)
        return GetTextExtent(std::wstring_view());
    return GetTextExtent(std::wstring_view(pszText, std::size_t(nCount)));
}

bool CDC::GetTextExtentExPoint(std::wstring_view sText, int nMaxExtent, int* pnFit, int* pDx,
                               SIZE* pSize) const
{
    const STextTool tool = m_p->Text();
    const std::vector<int> aAdvances = tool.Advances(sText);
    if (pDx)
        std::copy(aAdvances.begin(), aAdvances.end(), pDx);
    if (pnFit)
    {
        int nFit = 0;
        while (nFit < int(aAdvances.size()) && aAdvances[std::size_t(nFit)] <= nMaxExtent)
            ++nFit;
        *pnFit = nFit;
    }
    if (pSize)
        *pSize = SIZE{aAdvances.empty() ? 0 : aAdvances.back(), tool.nHeight};
    return true;
}

bool CDC::GetTextMetrics(TEXTMETRICW* pMetrics) const
{
    if (!pMetrics)
        return false;
    const STextTool tool = m_p->Text();
    const QFont& font = tool.font;
    const QFontInfo info(font);
    LOGFONTW lf;
    if (!m_p->st.font.GetLogFont(&lf))
        lf = LOGFONTW{};
    const bool bFixed = info.fixedPitch();
    const int nEm = font.pixelSize() > 0 ? font.pixelSize() : info.pixelSize();
    TEXTMETRICW tm;
    tm.tmHeight = tool.nHeight;
    tm.tmAscent = tool.nAscent;
    tm.tmDescent = tool.nDescent;
    tm.tmInternalLeading = std::max(0, tool.nHeight - nEm);
    tm.tmExternalLeading = std::max(0, tool.fm.leading());
    tm.tmAveCharWidth = bFixed ? tool.fm.horizontalAdvance(QLatin1Char('x')) : tool.fm.averageCharWidth();
    tm.tmMaxCharWidth = tool.fm.maxWidth();
    tm.tmWeight = LONG(font.weight());
    tm.tmItalic = font.italic() ? 1 : 0;
    tm.tmUnderlined = font.underline() ? 1 : 0;
    tm.tmStruckOut = font.strikeOut() ? 1 : 0;
    BYTE nFamily = BYTE(lf.lfPitchAndFamily & 0xF0);
    if (nFamily == FF_DONTCARE)
        nFamily = bFixed ? FF_MODERN : FF_SWISS;
    tm.tmPitchAndFamily = BYTE((bFixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | nFamily);
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmDigitizedAspectX = GetDeviceCaps(LOGPIXELSX);
    tm.tmDigitizedAspectY = GetDeviceCaps(LOGPIXELSY);
    *pMetrics = tm;
    return true;
}

bool CDC::GetCharWidth(UINT nFirst, UINT nLast, int* pBuffer) const
{
    if (!pBuffer || nLast < nFirst || nLast > 0x10FFFF)
        return false;
    const STextTool tool = m_p->Text();
    for (UINT c = nFirst; c <= nLast; ++c)
    {
        const wchar_t wc = wchar_t(c);
        pBuffer[c - nFirst] = tool.Width(std::wstring_view(&wc, 1));
    }
    return true;
}

std::wstring CDC::GetTextFace() const
{
    return FromQString(QFontInfo(m_p->st.font.GetQFont()).family());
}

// ---- Printing ------------------------------------------------------------------------------------

int CDC::StartDoc(const DOCINFOW*)
{
    return SP_ERROR;
}

int CDC::StartDoc(const wchar_t* pszDocName)
{
    DOCINFOW di;
    di.lpszDocName = pszDocName;
    return StartDoc(&di);
}

int CDC::StartPage()
{
    return SP_ERROR;
}
int CDC::EndPage()
{
    return SP_ERROR;
}
int CDC::EndDoc()
{
    return SP_ERROR;
}
int CDC::AbortDoc()
{
    return SP_ERROR;
}

// ---- The contexts ------------------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    InitForWindow(pWnd);
    m_ps.hdc = GetSafeHdc();
    if (pWnd)
        m_ps.rcPaint = pWnd->GetPaintRect();
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    InitForWindow(pWnd);
}

CClientDC::~CClientDC() = default;

CImageDC::CImageDC(QImage& image)
{
    SetMeasureDevice(image.isNull() ? nullptr : &image);
    // Formats with a colour table cannot be painted on.
    switch (image.format())
    {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return;
    default:
        break;
    }
    auto pPainter = std::make_unique<QPainter>();
    if (pPainter->begin(&image))
        AttachOwned(std::move(pPainter));
}

CImageDC::~CImageDC() = default;

} // namespace Win
