#pragma once
// A window that a component hands to the bar manager to be shown inside a docking bar. The
// bar creates it as its child and keeps it sized to its client area.

#include "Interface/Base/IBase.h"
#include "Win/Types.h"

namespace Win
{
class CWnd;
}

namespace QM::SDK
{

class IBarWnd : public QM::Base::IBase
{
public:
    // Release (from IBase) destroys the window object.
    // Creates the window as a child of pParent; FALSE when it cannot be made.
    virtual Win::BOOL Create(Win::CWnd* pParent) = 0;
    // Places the window, in the parent's client coordinates, and repaints it.
    virtual void Move(int nLeft, int nTop, int nRight, int nBottom) = 0;

protected:
    ~IBarWnd() override = default;
};

} // namespace QM::SDK
