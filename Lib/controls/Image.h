#pragma once
// The shared controls' picture: a PNG decoded by the PNG reader, an icon at 32 and 16 pixels,
// or any other picture through the picture loader; from a local file or, for a web address,
// from the per-user picture cache, which a download fills once.

#include "Interface/Controls/IImage.h"
#include "Lib/controls/PictureLoader.h"
#include "Lib/controls/PngImage.h"
#include "Win/Gui/Image.h"

#include <string>

namespace Controls
{

class CImage : public IImage
{
public:
    // The download's limit: no answer, or no whole answer, within it loads nothing.
    static constexpr unsigned kDownloadTimeoutMs = 10000;
    // Kinds of the loaded picture.
    enum EKind
    {
        kPng = 0,
        kIcon = 1,
        kPicture = 2
    };

    CImage() = default;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    bool Load(const std::wstring& sPath) override;
    void Draw(Win::CDC* pDC, const Win::RECT& rect) override;
    std::wstring GetPath() override { return m_sPath; }
    bool IsLoaded() override { return m_bLoaded; }
    Win::SIZE GetSize() override;
    void Release() override
    {
        Unload();
        delete this;
    }
    void Unload() override
    {
        m_bLoaded = false;
        m_eKind = kIcon;
    }

    EKind GetKind() const { return m_eKind; }
    // Why the last load failed, for a log; empty after a success.
    const std::wstring& GetLastError() const { return m_sError; }
    // The folder downloaded pictures are kept in: $XDG_CACHE_HOME/Quillmere/images.
    static std::wstring GetCacheFolder();
    // The cache file of a web address (lower-cased, without its "#" part): a hash of the whole
    // address with the extension of its last part. Empty when the last part is empty, made of
    // dots only, or holds "\" or ":" (such an address is never fetched).
    static std::wstring CacheFileOf(const std::wstring& sAddress);
    // A shorter limit for the download (tests).
    void SetDownloadTimeout(unsigned nMs) { m_nTimeoutMs = nMs; }

protected:
    virtual ~CImage();

private:
    // The cache file of a web address, downloaded when it is not there; empty on failure.
    std::wstring FetchToCache(const std::wstring& sAddress);
    bool LoadPng(const std::wstring& sFile);
    bool LoadIcons(const std::wstring& sFile);
    void DestroyIcons();

    EKind m_eKind = kIcon;
    bool m_bLoaded = false;
    std::wstring m_sPath;
    std::wstring m_sError;
    Win::HICON m_hLarge = nullptr;
    Win::HICON m_hSmall = nullptr;
    CPictureLoader m_loader;
    PngImage m_png;
    Win::CBitmap m_bitmap;
    Win::SIZE m_sizePng;
    unsigned m_nTimeoutMs = kDownloadTimeoutMs;
};

} // namespace Controls
