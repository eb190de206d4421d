#pragma once
// Inside the device context: the state a context keeps, its text measuring and the cache of
// laid-out text, shared by the drawing calls (DC.cpp) and the text calls (DCText.cpp). Layer
// code only.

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
#include <QGlyphRun>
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

namespace DCDetail
{

constexpr char16_t kLeftToRightOverride = 0x202D;
constexpr char16_t kPopDirectionalFormatting = 0x202C;

// Text as it is drawn and measured: forced left to right (the toolkit would otherwise reorder
// right-to-left runs, which the editor has already ordered itself), control characters as
// spaces, lone surrogates (escaped bytes) and non-characters as U+FFFD. pOffsets, when given,
// receives the position in the result of each code point, plus one for the end.
inline QString DrawString(std::wstring_view s, std::vector<int>* pOffsets = nullptr)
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
inline RECT ToRECTOrNull(const QRect& rc)
{
    return rc.isEmpty() ? RECT{} : ToRECT(rc);
}

// A rectangle given by corners in either order, as GDI accepts them.
inline QRect NormalRect(int x1, int y1, int x2, int y2)
{
    return QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

inline int RegionKind(const QRegion& rgn)
{
    if (rgn.isEmpty())
        return NULLREGION;
    return rgn.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

inline bool IsRaster(QPainter* p)
{
    return p && p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster;
}

inline QImage* ImageOf(QPaintDevice* pDevice)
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
        // Positioned from the line's top left, one run per font (fallback fonts included).
        QList<QGlyphRun> glyphs;

        void Draw(QPainter* p, QPoint topLeft) const
        {
            for (const QGlyphRun& run : glyphs)
                p->drawGlyphRun(topLeft, run);
        }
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
        run.nAscent = tool.nAscent;
        run.nHeight = tool.nHeight;
        // Shaped once for both the width and the glyphs (measuring apart shaped the text a
        // second time, which was most of a grid page's first paint). The width is the same
        // advance the font's metrics give.
        QTextLayout layout(DrawString(s), font, const_cast<QPaintDevice*>(pDevice));
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLeadingIncluded(true);
        line.setLineWidth(1e9);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        run.nWidth = int(std::lround(line.horizontalAdvance()));
        run.glyphs = layout.glyphRuns();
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

inline CShapedRuns& ShapedRuns()
{
    static CShapedRuns runs;
    return runs;
}

inline void CShapedRuns::OnApplicationGone()
{
    ShapedRuns().m_runs.clear();
    ShapedRuns().m_bRegistered = false;
}

inline QPen MakeQPen(const CPen::SPenInfo& info)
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

inline Qt::BrushStyle HatchStyle(UINT_PTR nHatch)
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

inline QBrush MakeQBrush(const CBrush& brush)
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

inline bool IsHatched(const CBrush& brush)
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

} // namespace DCDetail

using namespace DCDetail;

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

} // namespace Win
