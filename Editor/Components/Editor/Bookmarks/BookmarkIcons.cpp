#include "Editor/Components/Editor/Bookmarks/BookmarkIcons.h"

#include "Win/Gui/Image.h"

namespace QM::Editor
{

namespace
{

constexpr Win::UINT kNumberBitmap = 3007;
constexpr Win::UINT kToolBitmap = 3006;
// The last picture of the digit strip is the plain bookmark.
constexpr int kPlainIndex = 10;

std::vector<Win::HICON> ReadStrip(Win::UINT nBitmap, Win::COLORREF crMask)
{
    std::vector<Win::HICON> aIcons;
    Win::CImageList list;
    if (!list.Create(nBitmap, 16, 0, crMask))
        return aIcons;
    for (int n = 0; n < list.GetImageCount(); ++n)
        aIcons.push_back(list.ExtractIcon(n));
    return aIcons;
}

} // namespace

CBookmarkIcons::CBookmarkIcons() = default;

CBookmarkIcons::~CBookmarkIcons()
{
    for (const auto* pList : {&m_aNumbers, &m_aTools})
        for (Win::HICON hIcon : *pList)
            if (hIcon)
                Win::DestroyIcon(hIcon);
}

void CBookmarkIcons::Load()
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    m_aNumbers = ReadStrip(kNumberBitmap, Win::RGB(192, 192, 192));
    m_aTools = ReadStrip(kToolBitmap, Win::RGB(0, 255, 0));
}

Win::HICON CBookmarkIcons::GetIconForNumber(int nNumber)
{
    Load();
    const int nIndex = nNumber == -1 ? kPlainIndex : nNumber;
    if (nIndex < 0 || nIndex > kPlainIndex || nIndex >= static_cast<int>(m_aNumbers.size()))
        return nullptr;
    return m_aNumbers[static_cast<std::size_t>(nIndex)];
}

Win::HICON CBookmarkIcons::GetTool(int nTool)
{
    Load();
    if (nTool < 0 || nTool >= static_cast<int>(m_aTools.size()))
        return nullptr;
    return m_aTools[static_cast<std::size_t>(nTool)];
}

} // namespace QM::Editor
