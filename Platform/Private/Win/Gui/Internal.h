#pragma once
// Shared between the layer's own window and application code; not for the system's classes.

#include "Win/Gui/Messages.h"

#include <functional>
#include <vector>

class QWidget;
class QCursor;

namespace Win
{
class CWnd;
struct HCURSOR__;

namespace Detail
{

// Queues a posted message or a call for the user-interface thread. False when there is no
// application or it is shutting down.
bool EnqueueMessage(const MSG& msg);
bool EnqueueCall(std::function<void()> fn);
// Hands a dequeued posted message to its window (Wnd.cpp).
void DeliverPosted(const MSG& msg);
// Removes queued messages (App.cpp).
std::vector<MSG> TakeQueued(HWND hWnd, UINT nFirst, UINT nLast);
// Windows with a live handle, for application-wide notices (Wnd.cpp).
void ForEachTopLevel(const std::function<void(CWnd*)>& fn);
// The property a widget holding the page engine's view carries (a bool, true): the engine hands
// the keys its page did not use back to that widget as presses of its own (App.cpp).
inline constexpr char kKeysHandedBackProperty[] = "qmKeysHandedBack";

// The cursor of a handle, and a handle for a cursor the layer loads.
const QCursor* CursorOf(HCURSOR__* hCursor);
HCURSOR__* RegisterCursor(const QCursor& cursor);

} // namespace Detail
} // namespace Win
