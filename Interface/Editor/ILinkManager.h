#pragma once
// The links of an edit view: a short label at the right-hand end of some
// document lines that leads to a file. The view's link drawer asks where and
// how to draw them.

#include "Win/Types.h"

#include <string>

namespace Win
{
class CDC;
}

namespace QM::Editor
{

class ILinkManager
{
public:
    virtual bool HasLink(int nLine) = 0;
    // The line is the active one (drawn underlined).
    virtual bool IsActive(int nLine) = 0;
    // The label fitted to the link's rectangle, measured in pDC.
    virtual std::wstring GetDisplayText(int nLine, Win::CDC* pDC) = 0;
    // The link's rectangle, client coordinates.
    virtual Win::RECT GetLinkRect(int nLine) = 0;

protected:
    virtual ~ILinkManager() = default;
};

} // namespace QM::Editor
