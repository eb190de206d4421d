#pragma once
// A scroll bar of a host view window, in text pixels.

#include <boost/signals2/signal.hpp>

namespace Win
{
class CWnd;
}

namespace QM::Editor
{

class IScrollBar
{
public:
    // After the user scrolled (bar, keys over it, wheel).
    boost::signals2::signal<void()> sigScrolled;
    // After every SetPos: the owner window and 1 vertical, 0 horizontal.
    boost::signals2::signal<void(Win::CWnd*, int)> sigPositionSet;

    virtual int GetPos() = 0;
    // Rounds up to a multiple of the line size.
    virtual void SetPos(int nPos) = 0;
    virtual int GetMax() = 0;
    virtual int GetLineSize() = 0;
    virtual int GetPageSize() = 0;
    // Takes the range again from the view.
    virtual void Update() = 0;

protected:
    virtual ~IScrollBar() = default;
};

} // namespace QM::Editor
