#pragma once
// The extended context menu: a small drop-down marker shown beside an editable object under the
// resting mouse in a text view (a colour, a character reference, an image reference). Each
// kind of object has a handler; clicking the marker runs the handler's command on the object.
// User-interface thread only.

#include "Win/Types.h"

namespace QM::SDK
{

class IEXMHandler
{
public:
    // (x, y): the mouse in the active view's client coordinates. True when the handler
    // recognises its object there; it then keeps the object's range and the marker point.
    virtual bool CheckPosition(int x, int y) = 0;
    // Runs the handler's command on the kept object; (x, y) is the marker point in the main
    // frame window's client coordinates.
    virtual void Execute(int x, int y) = 0;
    virtual int Reserved() { return 0; }
    // Deletes the handler.
    virtual void Release() = 0;
    // The kept marker point, in the view's client coordinates.
    virtual Win::POINT GetPosition() = 0;

protected:
    virtual ~IEXMHandler() = default;
};

class IEXMManager
{
public:
    // Appends a handler; the manager owns it from now on.
    virtual void AddHandler(IEXMHandler* pHandler) = 0;

protected:
    virtual ~IEXMManager() = default;
};

} // namespace QM::SDK
