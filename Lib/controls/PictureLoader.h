#pragma once
// Loads a picture file (PNG, JPEG, GIF, BMP) and draws it scaled into a
// rectangle. Only local files are read: a picture named by data (a tool-tip,
// a page) must never make the program fetch an address from the network.
// Pictures whose size is out of all proportion are refused before they are
// decoded, so a crafted file cannot make the program allocate gigabytes.

#include "Win/Types.h"

#include <memory>
#include <string>

namespace Win
{
class CDC;
class CPicture;
} // namespace Win

class CPictureLoader
{
public:
    CPictureLoader();
    ~CPictureLoader();
    CPictureLoader(const CPictureLoader&) = delete;
    CPictureLoader& operator=(const CPictureLoader&) = delete;

    // Keeps the path and loads it. A local path or a "file:" address of this machine; any
    // other address is refused.
    bool Load(const std::wstring& sPath);
    // Loads the kept path again; false (and no picture) on failure, which GetLastError tells.
    bool Load();

    // Why the last load failed; empty after a success.
    const std::wstring& GetLastError() const { return m_sError; }
    const std::wstring& GetPath() const { return m_sPath; }
    bool HasPicture() const;

    // The picture's natural size in the logical units of pDC (the screen when null): its
    // pixels are taken at 96 per inch, as the system's picture loader takes a bitmap's, so a
    // 96 dpi context gets the pixel size and a 600 dpi printer proportionally more. (0, 0)
    // without a picture.
    Win::SIZE GetSize(Win::CDC* pDC) const;
    // The picture's own size in pixels; (0, 0) without a picture.
    Win::SIZE GetPixelSize() const { return HasPicture() ? m_sizeNatural : Win::SIZE{0, 0}; }
    // Draws the whole picture scaled into *pRect; a null or empty rectangle is first set to
    // the natural size at its top-left corner. pBounds is accepted for metafiles and unused.
    bool Render(Win::CDC* pDC, Win::RECT* pRect, const Win::RECT* pBounds = nullptr);

    // Limits of what is decoded: pixels on a side, bytes of the decoded picture and of the file.
    static constexpr int MAX_SIDE = 10000;
    static constexpr long long MAX_DECODED_BYTES = 100LL * 1024 * 1024;
    static constexpr long long MAX_FILE_BYTES = 100LL * 1024 * 1024;
    static constexpr int PICTURE_DPI = 96;

private:
    void Release();

    std::wstring m_sPath;
    std::unique_ptr<Win::CPicture> m_pPicture;
    Win::SIZE m_sizeNatural; // the last natural size, pixels
    std::wstring m_sError;
};
