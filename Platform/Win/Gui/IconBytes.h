#pragma once
// An icon kept as bytes, for a record that shows the icon at a later start without the module
// that drew it: the program's own pixel file of its first image, which reading decodes nothing
// (no image format library is loaded for it).

#include <string>
#include <string_view>

namespace Win
{

struct HICON__;
using HICON = HICON__*;

// The icon's first image as a pixel file's bytes; empty for a bad handle.
std::string EncodeIcon(HICON hIcon);
// A new icon of a pixel file's bytes (DestroyIcon releases it); null when they are no picture.
HICON DecodeIcon(std::string_view sBytes);

} // namespace Win
