// Mouse cursors by handle, and the state of the keys and mouse buttons.
#include "Win/Gui/Wnd.h"

#include "Win/Gui/WndPrivate.h"

namespace Win
{

namespace
{

std::mutex g_cursorMutex;
std::vector<std::unique_ptr<QCursor>> g_cursors; // handle n is g_cursors[n - 1]

Qt::CursorShape ShapeOf(EStdCursor e)
{
    switch (e)
    {
    case EStdCursor::Arrow:
        return Qt::ArrowCursor;
    case EStdCursor::IBeam:
        return Qt::IBeamCursor;
    case EStdCursor::Wait:
        return Qt::WaitCursor;
    case EStdCursor::Hand:
        return Qt::PointingHandCursor;
    case EStdCursor::Cross:
        return Qt::CrossCursor;
    case EStdCursor::SizeWE:
        return Qt::SizeHorCursor;
    case EStdCursor::SizeNS:
        return Qt::SizeVerCursor;
    case EStdCursor::SizeAll:
        return Qt::SizeAllCursor;
    case EStdCursor::No:
        return Qt::ForbiddenCursor;
    case EStdCursor::DragCopy:
        return Qt::DragCopyCursor;
    case EStdCursor::DragMove:
        return Qt::DragMoveCursor;
    case EStdCursor::DragLink:
        return Qt::DragLinkCursor;
    case EStdCursor::AppStarting:
        return Qt::BusyCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace

HCURSOR__* Detail::RegisterCursor(const QCursor& cursor)
{
    std::lock_guard lock(g_cursorMutex);
    g_cursors.push_back(std::make_unique<QCursor>(cursor));
    return reinterpret_cast<HCURSOR__*>(std::uintptr_t(g_cursors.size()));
}

const QCursor* Detail::CursorOf(HCURSOR__* hCursor)
{
    std::lock_guard lock(g_cursorMutex);
    const auto n = reinterpret_cast<std::uintptr_t>(hCursor);
    return n >= 1 && n <= g_cursors.size() ? g_cursors[n - 1].get() : nullptr;
}

HCURSOR LoadStandardCursor(EStdCursor eShape)
{
    static std::map<EStdCursor, HCURSOR> s_loaded;
    static std::mutex s_mutex;
    std::lock_guard lock(s_mutex);
    auto& h = s_loaded[eShape];
    if (!h)
        h = Detail::RegisterCursor(QCursor(ShapeOf(eShape)));
    return h;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    const HCURSOR hOld = g_hCurrentCursor;
    g_hCurrentCursor = hCursor;
    QWidget* pTarget = g_pSetCursorTarget;
    if (!pTarget)
        pTarget = QApplication::widgetAt(QCursor::pos());
    if (pTarget)
    {
        if (const QCursor* c = Detail::CursorOf(hCursor))
            pTarget->setCursor(*c);
        else
            pTarget->setCursor(Qt::BlankCursor);
    }
    return hOld;
}

POINT GetCursorPos()
{
    return ToPOINT(QCursor::pos());
}

CWaitCursor::CWaitCursor()
{
    if (g_nWaitCursorLevel++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor()
{
    if (--g_nWaitCursorLevel == 0)
        QApplication::restoreOverrideCursor();
}

namespace
{

short KeyStateFrom(int nVirtKey, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, bool bUseTracked)
{
    bool bDown = false;
    switch (nVirtKey)
    {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        bDown = mods & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        bDown = mods & Qt::ControlModifier;
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        bDown = mods & Qt::AltModifier;
        break;
    case VK_LWIN:
    case VK_RWIN:
        bDown = mods & Qt::MetaModifier;
        break;
    case VK_LBUTTON:
        bDown = buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        bDown = buttons & Qt::RightButton;
        break;
    case VK_MBUTTON:
        bDown = buttons & Qt::MiddleButton;
        break;
    default:
        bDown = bUseTracked && g_keysDown.count(UINT(nVirtKey));
        break;
    }
    return bDown ? short(0x8000) : short(0);
}

} // namespace

short GetKeyState(int nVirtKey)
{
    return KeyStateFrom(nVirtKey,
                        g_inputModifiers | (QGuiApplication::keyboardModifiers() & ~g_releasedModifier),
                        g_inputButtons | QGuiApplication::mouseButtons(), true);
}

short GetAsyncKeyState(int nVirtKey)
{
    return KeyStateFrom(nVirtKey, QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons(),
                        true);
}

} // namespace Win
