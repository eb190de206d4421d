#pragma once
// A picture lent by the host's shared controls: loaded from a local file or a web address,
// measured, drawn scaled into a rectangle.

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
    // True when the picture was read. A web address is downloaded once into the per-user
    // picture cache and read from there afterwards; pictures too large to decode safely are
    // refused.
    virtual bool Load(const std::wstring& sPath) = 0;
    // Scaled to the rectangle.
    virtual void Draw(Win::CDC* pDC, const Win::RECT& rect) = 0;
    // The local path of the last load.
    virtual std::wstring GetPath() = 0;
    virtual bool IsLoaded() = 0;
    // Pixels: a PNG's own size, 32 by 32 (or 16 by 16) for an icon; (0, 0) without a picture.
    virtual Win::SIZE GetSize() = 0;
    // Unload, then deletes the object.
    virtual void Release() = 0;
    // Forgets that a picture is loaded.
    virtual void Unload() = 0;

protected:
    virtual ~IImage() = default;
};

} // namespace Controls
