#include "Win/Gui/Screen.h"

#include "Win/Gui/Image.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Wnd.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Win
{

RECT GetWorkAreaAt(POINT pt)
{
    const QPoint point(pt.x, pt.y);
    QScreen* pScreen = QGuiApplication::screenAt(point);
    if (!pScreen)
    {
        // Off every screen: the nearest one.
        int nBest = -1;
        for (QScreen* p : QGuiApplication::screens())
        {
            const QRect r = p->geometry();
            const int dx = std::max({r.left() - point.x(), 0, point.x() - r.right()});
            const int dy = std::max({r.top() - point.y(), 0, point.y() - r.bottom()});
            if (nBest < 0 || dx + dy < nBest)
            {
                nBest = dx + dy;
                pScreen = p;
            }
        }
    }
    if (!pScreen)
        return RECT{};
    const QRect area = pScreen->availableGeometry();
    return RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

RECT CenterOnPointerScreen(SIZE size)
{
    // With one screen the pointer's place chooses nothing, and asking the display server for it
    // is a round trip (two at every start: the splash and the frame).
    const QList<QScreen*> aScreens = QGuiApplication::screens();
    RECT area{};
    if (aScreens.size() == 1)
    {
        const QRect r = aScreens.front()->availableGeometry();
        area = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    else
        area = GetWorkAreaAt(GetCursorPos());
    const LONG cx = std::min<LONG>(size.cx, area.right - area.left);
    const LONG cy = std::min<LONG>(size.cy, area.bottom - area.top);
    const LONG x = area.left + (area.right - area.left - cx) / 2;
    const LONG y = area.top + (area.bottom - area.top - cy) / 2;
    return RECT{x, y, x + cx, y + cy};
}

void PlaceWindowFrame(QWidget* pWindow, const RECT& rect)
{
    const QRect frame = pWindow->frameGeometry();
    const QRect client = pWindow->geometry();
    const int cx = std::max(int(rect.right - rect.left) - (frame.width() - client.width()), 1);
    const int cy = std::max(int(rect.bottom - rect.top) - (frame.height() - client.height()), 1);
    pWindow->resize(cx, cy);
    // Moving a window places its frame, and tells the window manager so (north-west gravity);
    // a client rectangle at 0,0 would put the title bar above the screen's top edge.
    pWindow->move(rect.left, rect.top);
}

RECT GetWindowFrame(const QWidget* pWindow)
{
    const QRect frame = pWindow->frameGeometry();
    return RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

namespace
{

// The screen's format for 24-bit pixels, when its pixels are the layout of a QImage in
// Format_RGB32 on this machine: four bytes each, blue, green, red and one unused, in rows padded
// to four bytes. Only then can the picture's bytes go to the server as they are.
bool TakesRgb32AsItIs(const xcb_setup_t* pSetup, const xcb_screen_t* pScreen)
{
    if (pScreen->root_depth != 24)
        return false;
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN || pSetup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool bFormat = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(pSetup); it.rem > 0; xcb_format_next(&it))
        if (it.data->depth == 24)
            bFormat = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    if (!bFormat)
        return false;
    for (auto depths = xcb_screen_allowed_depths_iterator(pScreen); depths.rem > 0; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == pScreen->root_visual)
                return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visuals.data->red_mask == 0xff0000 &&
                       visuals.data->green_mask == 0x00ff00 && visuals.data->blue_mask == 0x0000ff;
    return false;
}

} // namespace

bool SetDisplayBackground(CWnd* pWnd, const CBitmap& picture)
{
    QWidget* pWidget = pWnd ? pWnd->GetWidget() : nullptr;
    const QImage* pPicture = picture.GetImage();
    if (!pWidget || !pWidget->isWindow() || !pPicture || pPicture->isNull())
        return false;
    auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* pConnection = pX11 ? pX11->connection() : nullptr;
    if (!pConnection)
        return false;
    const xcb_setup_t* pSetup = xcb_get_setup(pConnection);
    const xcb_screen_t* pScreen = xcb_setup_roots_iterator(pSetup).data;
    if (!pScreen || !TakesRgb32AsItIs(pSetup, pScreen))
        return false;
    const QImage image = pPicture->format() == QImage::Format_RGB32
                             ? *pPicture
                             : pPicture->convertToFormat(QImage::Format_RGB32);
    const int cx = image.width();
    const int cy = image.height();
    if (cx > 0x7fff || cy > 0x7fff)
        return false;
    // The native window comes into being here if it did not exist yet: the background is set
    // before the window is mapped.
    const auto window = xcb_window_t(pWidget->winId());
    if (window == 0)
        return false;
    // The toolkit may have given the window a visual of its own (one with an alpha channel, of
    // depth 32): the pixels are the root visual's, so the window must have it too. Both answers
    // come in one round trip to the server.
    const auto geometryCookie = xcb_get_geometry(pConnection, window);
    const auto attributesCookie = xcb_get_window_attributes(pConnection, window);
    xcb_get_geometry_reply_t* pGeometry = xcb_get_geometry_reply(pConnection, geometryCookie, nullptr);
    xcb_get_window_attributes_reply_t* pAttributes =
        xcb_get_window_attributes_reply(pConnection, attributesCookie, nullptr);
    const bool bRootPixels = pGeometry && pAttributes && pGeometry->depth == pScreen->root_depth &&
                             pGeometry->root == pScreen->root && pAttributes->visual == pScreen->root_visual;
    std::free(pGeometry);
    std::free(pAttributes);
    if (!bRootPixels)
        return false;

    // The rows go in bands that each fit one request (the request's own header aside).
    const std::size_t nRowBytes = std::size_t(image.bytesPerLine());
    const std::size_t nMaxBytes = std::size_t(xcb_get_maximum_request_length(pConnection)) * 4;
    if (nRowBytes + 64 > nMaxBytes)
        return false;
    const int nBand = int((nMaxBytes - 64) / nRowBytes);

    const xcb_pixmap_t pixmap = xcb_generate_id(pConnection);
    xcb_create_pixmap(pConnection, pScreen->root_depth, pixmap, window, uint16_t(cx), uint16_t(cy));
    const xcb_gcontext_t gc = xcb_generate_id(pConnection);
    xcb_create_gc(pConnection, gc, pixmap, 0, nullptr);
    for (int y = 0; y < cy; y += nBand)
    {
        const int nRows = std::min(nBand, cy - y);
        xcb_put_image(pConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(cx), uint16_t(nRows), 0,
                      int16_t(y), 0, pScreen->root_depth, uint32_t(nRowBytes * std::size_t(nRows)),
                      image.constScanLine(y));
    }
    xcb_free_gc(pConnection, gc);
    const uint32_t value = pixmap;
    xcb_change_window_attributes(pConnection, window, XCB_CW_BACK_PIXMAP, &value);
    // The window holds the pixels now; the server lets the pixmap go with its last user.
    xcb_free_pixmap(pConnection, pixmap);
    xcb_flush(pConnection);
    return true;
}

bool AskForFrameWithoutButtons(QWidget* pWindow)
{
    auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* pConnection = pX11 ? pX11->connection() : nullptr;
    if (!pConnection || !pWindow || !pWindow->isWindow())
        return false;
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* pAtom = xcb_intern_atom_reply(
        pConnection, xcb_intern_atom(pConnection, 0, std::uint16_t(sizeof kName - 1), kName), nullptr);
    if (!pAtom)
        return false;
    const xcb_atom_t atom = pAtom->atom;
    std::free(pAtom);
    // The native window comes into being here if it did not exist yet, before it is mapped.
    const auto window = xcb_window_t(pWindow->winId());
    if (window == 0)
        return false;
    // Motif's hints: which fields count (functions, decorations), the functions (move alone),
    // the decorations (border and title), no input mode, no status.
    const std::uint32_t aHints[5] = {1u | 2u, 4u, 2u | 8u, 0u, 0u};
    xcb_change_property(pConnection, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, 5, aHints);
    xcb_flush(pConnection);
    return true;
}

} // namespace Win
