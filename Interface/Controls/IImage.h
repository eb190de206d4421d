#pragma once
// A picture lent by the host's shared controls: loaded from a local file, measured, drawn
// scaled into a rectangle.

#include "Win/Types.h"

#include <string>

namespace Win
{
class CDC;
}

namespace Controls
{

class IImage
{
public:
    // True when the picture was read. Only local files are read, and pictures too large to
    // decode safely are refused.
    virtual bool Load(const std::wstring& sPath) = 0;
    // Scaled to the rectangle.
    virtual void Draw(Win::CDC* pDC, const Win::RECT& rect) = 0;
    // The path of the last load.
    virtual std::wstring GetPath() = 0;
    // Pixels; (0, 0) without a picture.
    virtual Win::SIZE GetSize() = 0;
    // Deletes the picture.
    virtual void Release() = 0;

protected:
    virtual ~IImage() = default;
};

} // namespace Controls
