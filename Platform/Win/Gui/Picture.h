#pragma once
// A picture decoded from a local file (PNG, JPEG, GIF, BMP, ...), drawn into a
// device context at its own size or scaled. Limits are checked before any
// pixel is decoded, so a crafted file cannot make the program allocate
// gigabytes.

#include "Win/Types.h"

#include <memory>
#include <string>

class QImage;

namespace Win
{

class CDC;

class CPicture
{
public:
    struct SLimits
    {
        int nMaxSide = 10000;                             // pixels on a side
        long long nMaxDecodedBytes = 100LL * 1024 * 1024; // of the decoded picture
        long long nMaxFileBytes = 100LL * 1024 * 1024;    // of the file
    };

    enum class EResult
    {
        Loaded,
        NoFile,          // no regular file at the path
        FileTooLarge,    // the file exceeds nMaxFileBytes
        NotAPicture,     // no reader knows the file or its size
        PictureTooLarge, // the size exceeds the limits; GetSize tells it
        Unreadable       // decoding failed
    };

    CPicture();
    ~CPicture();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // Drops any picture held, then loads the file. GetReaderError says why a
    // known format failed.
    EResult Load(const std::wstring& sFile, const SLimits& limits);
    bool IsLoaded() const { return m_pImage != nullptr; }
    // The picture's size in pixels; after PictureTooLarge, the size that was refused.
    SIZE GetSize() const { return m_size; }
    const std::wstring& GetReaderError() const { return m_sReaderError; }
    void Clear();

    // Draws the picture into rc of pDC, smoothly scaled when the sizes differ.
    bool Draw(CDC* pDC, const RECT& rc) const;

private:
    std::unique_ptr<QImage> m_pImage;
    SIZE m_size;
    std::wstring m_sReaderError;
};

} // namespace Win
