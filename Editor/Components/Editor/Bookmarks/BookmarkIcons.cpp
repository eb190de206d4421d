#include "Editor/Components/Editor/Bookmarks/BookmarkIcons.h"

namespace QM::Editor
{

namespace
{

// The last picture of the digit strip is the plain bookmark.
constexpr int kPlainIndex = 10;

} // namespace

CBookmarkIcons::CBookmarkIcons() = default;

CBookmarkIcons::~CBookmarkIcons() = default;

Win::HICON CBookmarkIcons::GetIconForNumber(int nNumber)
{
    const int nIndex = nNumber == -1 ? kPlainIndex : nNumber;
    if (nIndex < 0 || nIndex > kPlainIndex)
        return nullptr;
    return m_numbers.Get(nIndex);
}

Win::HICON CBookmarkIcons::GetTool(int nTool)
{
    return m_tools.Get(nTool);
}

} // namespace QM::Editor
