#include "Kit/PPToolTip.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/QtConvert.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>

#include <cmath>

using namespace Win;

namespace Kit
{

namespace
{

// One layout of the text, shared by measuring and painting so both agree.
void Layout(QTextDocument& doc, const QString& sHtml, const QFont& font, int nMaxWidth)
{
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setHtml(sHtml);
    doc.setTextWidth(-1);
    const qreal rIdeal = doc.idealWidth();
    if (nMaxWidth > 0 && rIdeal > nMaxWidth)
        doc.setTextWidth(nMaxWidth);
    else
        doc.setTextWidth(std::ceil(rIdeal) + 1);
}

QColor FromColorRef(COLORREF cr)
{
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

} // namespace

CPPToolTip::CPPToolTip() = default;

CPPToolTip::~CPPToolTip()
{
    if (IsWindow())
        DestroyWindow();
}

bool CPPToolTip::Create(CWnd* pParent, bool)
{
    if (!CWnd::Create(pParent, 0, RECT{0, 0, 10, 10}, WS_POPUP, {},
                      WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE))
        return false;
    // A tip often appears under the cursor: the mouse goes on reaching the window beneath.
    GetWidget()->setWindowFlag(Qt::WindowTransparentForInput, true);
    return true;
}

std::wstring CPPToolTip::Prepared(const std::wstring& sHtml) const
{
    if (!m_bEscapeSequences)
        return sHtml;
    std::wstring s;
    s.reserve(sHtml.size());
    for (wchar_t ch : sHtml)
    {
        if (ch == L'\r')
            continue;
        if (ch == L'\n')
            s += L"<br>";
        else if (ch == L'\t')
            s += L"<span style=\"white-space:pre\">\t</span>";
        else
            s += ch;
    }
    return s;
}

SIZE CPPToolTip::MeasureHtml(const std::wstring& sHtml) const
{
    QTextDocument doc;
    QFont font = GetWidget() ? GetWidget()->font() : QGuiApplication::font();
    Layout(doc, ToQString(Prepared(sHtml)), font, m_nMaxWidth);
    const QSizeF size = doc.size();
    return SIZE{LONG(std::ceil(size.width())), LONG(std::ceil(size.height()))};
}

void CPPToolTip::ShowToolTip(POINT ptScreen, const std::wstring& sHtml, int nAboveY)
{
    if (!IsWindow())
        return;
    m_sHtml = sHtml;
    SIZE size = MeasureHtml(sHtml);
    if (m_pPainter)
        m_pPainter->AdjustSize(size);
    const int cx = int(size.cx) + 2 * kMargin + 2;
    const int cy = int(size.cy) + 2 * kMargin + 2;
    int x = ptScreen.x;
    int y = ptScreen.y;
    // A tip that would leave the screen is moved back onto it.
    if (QScreen* pScreen = QGuiApplication::screenAt(QPoint(x, y)))
    {
        const QRect rcScreen = pScreen->availableGeometry();
        if (x + cx > rcScreen.right() + 1)
            x = std::max(rcScreen.left(), rcScreen.right() + 1 - cx);
        const int nRoomBelow = rcScreen.bottom() + 1 - y;
        const int nRoomAbove = nAboveY == kNoLine ? 0 : nAboveY - rcScreen.top();
        if (cy > nRoomBelow && nAboveY != kNoLine && nAboveY <= y && nRoomAbove > nRoomBelow)
            y = std::max(rcScreen.top(), nAboveY - cy);
        else if (y + cy > rcScreen.bottom() + 1)
            y = std::max(rcScreen.top(), rcScreen.bottom() + 1 - cy);
    }
    MoveWindow(x, y, cx, cy);
    Invalidate();
    ShowWindow(SW_SHOWNOACTIVATE);
}

void CPPToolTip::HideToolTip()
{
    if (IsWindow())
        ShowWindow(SW_HIDE);
}

void CPPToolTip::OnPaint()
{
    CPaintDC dc(this);
    QPainter* pPainter = dc.GetPainter();
    const RECT rcClient = GetClientRect();
    if (!pPainter)
        return;
    const QRect rc = ToQRect(rcClient);
    pPainter->fillRect(rc, FromColorRef(GetSysColor(COLOR_INFOBK)));
    pPainter->setPen(FromColorRef(GetSysColor(COLOR_INFOTEXT)));
    pPainter->drawRect(rc.adjusted(0, 0, -1, -1));
    QTextDocument doc;
    Layout(doc, ToQString(Prepared(m_sHtml)), GetWidget()->font(), m_nMaxWidth);
    pPainter->save();
    pPainter->translate(kMargin + 1, kMargin + 1);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, FromColorRef(GetSysColor(COLOR_INFOTEXT)));
    doc.documentLayout()->draw(pPainter, context);
    pPainter->restore();
    if (m_pPainter)
        m_pPainter->Draw(&dc, rcClient);
}

} // namespace Kit
