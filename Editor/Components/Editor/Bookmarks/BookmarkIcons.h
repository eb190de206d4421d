#pragma once
// The bookmark pictures: the named bookmarks' digits and the plain bookmark
// (bitmap 3007), and the tools of the tab and the menus (bitmap 3006:
// bookmark, next, previous, delete, jump, rename, document page). Read from
// the numbered bitmaps when first asked for; the icons live as long as this.

#include "Editor/Components/Editor/IconStrip.h"

namespace QM::Editor
{

class CBookmarkIcons
{
public:
    enum ETool
    {
        kBookmark = 0,
        kNext = 1,
        kPrevious = 2,
        kDelete = 3,
        kJump = 4,
        kRename = 5,
        kDocument = 6
    };

    CBookmarkIcons();
    ~CBookmarkIcons();
    CBookmarkIcons(const CBookmarkIcons&) = delete;
    CBookmarkIcons& operator=(const CBookmarkIcons&) = delete;

    // -1 the plain bookmark, 0 to 9 its digit; null for other numbers or without pictures.
    Win::HICON GetIconForNumber(int nNumber);
    Win::HICON GetTool(int nTool);
    Win::HICON GetFileIcon() { return GetTool(kDocument); }

private:
    CIconStrip m_numbers{3007, Win::RGB(192, 192, 192)};
    CIconStrip m_tools{3006, Win::RGB(0, 255, 0)};
};

} // namespace QM::Editor
