#include "Lib/controls/Image.h"

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/navigator/FileLink.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/CatchUp.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Wnd.h"
#include "Win/Net/Http.h"
#include "Win/Thread.h"

#include <algorithm>
#include <cwctype>
#include <memory>

namespace Controls
{

namespace
{

std::wstring Lower(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](wchar_t c) { return wchar_t(std::towlower(wint_t(c))); });
    return s;
}

// The extension of a last part kept on its cache file: letters and digits only, so that the
// name stays a plain file name whatever the address held.
std::wstring PlainExtension(const std::wstring& sName)
{
    const std::size_t nDot = sName.rfind(L'.');
    if (nDot == std::wstring::npos || nDot + 1 == sName.size() || sName.size() - nDot > 9)
        return {};
    const std::wstring sExt = sName.substr(nDot);
    const bool bPlain =
        std::all_of(sExt.begin() + 1, sExt.end(),
                    [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9'); });
    return bPlain ? sExt : std::wstring();
}

} // namespace

CImage::~CImage()
{
    DestroyIcons();
}

std::wstring CImage::GetCacheFolder()
{
    return Win::GetCacheHomeFolder() + L"/Quillmere/images";
}

std::wstring CImage::CacheFileOf(const std::wstring& sAddress)
{
    const std::size_t nSlash = sAddress.rfind(L'/');
    const std::wstring sName = nSlash == std::wstring::npos ? sAddress : sAddress.substr(nSlash + 1);
    if (sName.empty() || sName.find_first_not_of(L'.') == std::wstring::npos ||
        sName.find_first_of(L"\\:") != std::wstring::npos)
        return {};
    // Two pictures of one name on two sites are two files.
    const std::string sHash = QM::DbgChannel::ToHex(QM::DbgChannel::Sha256(Win::ToUtf8(sAddress)));
    return Win::FromUtf8(sHash) + PlainExtension(sName);
}

std::wstring CImage::FetchToCache(const std::wstring& sAddress)
{
    const std::wstring sName = CacheFileOf(sAddress);
    if (sName.empty())
    {
        m_sError = L"The address names no picture file: " + sAddress;
        return {};
    }
    std::wstring sFile;
    try
    {
        const std::wstring sFolder = GetCacheFolder();
        Win::CreateFolder(sFolder, true, 0700);
        sFile = sFolder + L"/" + sName;
        if (Win::IsFile(sFile))
            return sFile;
    }
    catch (const std::exception&)
    {
        m_sError = L"The picture cache folder cannot be made: " + GetCacheFolder();
        return {};
    }

    // On a worker: a slow or dead host must not hold the windows. This call still answers only
    // once the download has ended, letting the windows repaint meanwhile.
    Win::SHttpGet request;
    request.sUrl = sAddress;
    request.nConnectTimeoutMs = m_nTimeoutMs;
    request.nTotalTimeoutMs = m_nTimeoutMs;
    request.nMaxBytes = std::uint64_t(CPictureLoader::MAX_FILE_BYTES);
    auto pResult = std::make_shared<Win::SHttpResult>();
    Win::CThread worker(
        [request, pResult](const Win::CStopFlag& stop)
        {
            *pResult = Win::HttpGet(request, &stop);
            return 0u;
        },
        Win::EThreadPriority::Normal, "ImageDownload");
    worker.Resume();
    const bool bOnUIThread = Win::IsUIThread();
    while (!worker.Join(bOnUIThread ? 20 : 1000))
        if (bOnUIThread)
            Win::LetWindowsCatchUp();

    if (!pResult->Answered())
    {
        m_sError = pResult->sError;
        return {};
    }
    if (pResult->nStatus != 200)
    {
        m_sError = L"The server answered " + std::to_wstring(pResult->nStatus) + L" for " + sAddress;
        return {};
    }
    try
    {
        // Complete or not at all: a broken write leaves no file behind.
        Win::WriteFileAtomic(sFile, pResult->body);
    }
    catch (const std::exception&)
    {
        m_sError = L"The picture cannot be kept in the cache: " + sFile;
        return {};
    }
    return sFile;
}

bool CImage::Load(const std::wstring& sPath)
{
    m_sError.clear();
    const std::wstring sLower = Lower(sPath);
    QM::SDK::CFileLink link;
    try
    {
        link = QM::SDK::MakeFileLink(sLower, QM::SDK::EFileLinkMode::Parse, nullptr);
    }
    catch (const QM::Base::CException&)
    {
        // A bad escape: not a web address this reads.
        link.m_bExternal = 0;
    }
    std::wstring sFile = sPath;
    if (link.m_bExternal)
    {
        sFile = FetchToCache(link.m_sPath);
        if (sFile.empty())
        {
            m_bLoaded = false;
            return false;
        }
    }

    const std::wstring sExt = sFile.size() >= 4 ? sFile.substr(sFile.size() - 4) : std::wstring();
    bool bLoaded = false;
    if (sExt == L".png")
    {
        bLoaded = LoadPng(sFile);
    }
    else if (sExt == L".ico")
    {
        m_eKind = kIcon;
        bLoaded = LoadIcons(sFile);
    }
    else
    {
        m_eKind = kPicture;
        bLoaded = m_loader.Load(sFile);
        if (!bLoaded)
            m_sError = m_loader.GetLastError();
    }
    m_sPath = sFile;
    m_bLoaded = bLoaded;
    return bLoaded;
}

bool CImage::LoadPng(const std::wstring& sFile)
{
    if (!m_png.Load(sFile))
    {
        m_sError = m_png.GetError();
        return false;
    }
    Win::CBitmap bitmap;
    if (!bitmap.CreateBitmap32(m_png.GetWidth(), m_png.GetHeight(), m_png.GetPixels().data()))
    {
        m_sError = L"No bitmap can be made for the picture: " + sFile;
        return false;
    }
    m_bitmap = bitmap;
    m_sizePng = Win::SIZE{m_png.GetWidth(), m_png.GetHeight()};
    m_eKind = kPng;
    return true;
}

void CImage::DestroyIcons()
{
    if (m_hLarge)
        Win::DestroyIcon(m_hLarge);
    if (m_hSmall)
        Win::DestroyIcon(m_hSmall);
    m_hLarge = m_hSmall = nullptr;
}

bool CImage::LoadIcons(const std::wstring& sFile)
{
    DestroyIcons();
    Win::HICON hFile = Win::LoadIconFromFile(sFile);
    if (!hFile)
    {
        m_sError = L"The icon file cannot be read: " + sFile;
        return false;
    }
    m_hLarge = Win::CopyIcon(hFile, 32, 32);
    m_hSmall = Win::CopyIcon(hFile, 16, 16);
    Win::DestroyIcon(hFile);
    return m_hLarge || m_hSmall;
}

Win::SIZE CImage::GetSize()
{
    if (!m_bLoaded)
        return Win::SIZE{0, 0};
    switch (m_eKind)
    {
    case kPng:
        return m_sizePng;
    case kIcon:
        return m_hLarge ? Win::SIZE{32, 32} : Win::SIZE{16, 16};
    default:
        return m_loader.GetPixelSize();
    }
}

void CImage::Draw(Win::CDC* pDC, const Win::RECT& rect)
{
    if (!m_bLoaded || !pDC)
        return;
    switch (m_eKind)
    {
    case kIcon:
        if (m_hLarge)
            pDC->DrawIconEx(rect.left, rect.top, m_hLarge, 32, 32);
        else if (m_hSmall)
            pDC->DrawIconEx(rect.left, rect.top, m_hSmall, 16, 16);
        return;
    case kPicture:
    {
        Win::RECT rc = rect;
        if (rc.right > rc.left && rc.bottom > rc.top)
            m_loader.Render(pDC, &rc);
        return;
    }
    case kPng:
        break;
    }
    const int nWidth = m_sizePng.cx, nHeight = m_sizePng.cy;
    if (nWidth <= 0 || nHeight <= 0 || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Scaled by the smaller factor, keeping the picture's proportions; its alpha plays no part.
    const double dScale =
        std::min(double(rect.right - rect.left) / nWidth, double(rect.bottom - rect.top) / nHeight);
    const int nOutWidth = int(nWidth * dScale + 0.5);
    const int nOutHeight = int(nHeight * dScale + 0.5);
    if (nOutWidth <= 0 || nOutHeight <= 0)
        return;
    Win::CDC source;
    Win::CDC scaled;
    Win::CBitmap scaledBitmap;
    if (!source.CreateCompatibleDC(pDC) || !scaled.CreateCompatibleDC(pDC) ||
        !scaledBitmap.CreateCompatibleBitmap(pDC, nOutWidth, nOutHeight))
        return;
    Win::CBitmap* pOldSource = source.SelectObject(&m_bitmap);
    Win::CBitmap* pOldScaled = scaled.SelectObject(&scaledBitmap);
    scaled.StretchBlt(0, 0, nOutWidth, nOutHeight, &source, 0, 0, nWidth, nHeight, SRCCOPY);
    pDC->BitBlt(rect.left, rect.top, nOutWidth, nOutHeight, &scaled, 0, 0, SRCCOPY);
    scaled.SelectObject(pOldScaled);
    source.SelectObject(pOldSource);
}

} // namespace Controls
