#include "PictureLoader.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/Picture.h"
#include "Win/Path.h"

#include <cmath>

using namespace Win;

namespace
{

// The local file a picture path names: the path itself, or the file of a "file:" address of
// this machine. Empty, with the reason in sError, for any other address.
std::wstring LocalPictureFile(const std::wstring& sPath, std::wstring& sError)
{
    const std::wstring sScheme = Path::UrlScheme(sPath);
    if (sScheme.empty())
        return sPath;
    if (sScheme == L"file")
    {
        std::wstring sFile = Path::LocalFileOfUrl(sPath);
        if (!sFile.empty())
            return sFile;
    }
    sError = L"Pictures are loaded from local files only, not from addresses: " + sPath;
    return {};
}

LONG Scale(LONG nPixels, int nDpi)
{
    return LONG(std::lround(double(nPixels) * nDpi / CPictureLoader::PICTURE_DPI));
}

} // namespace

CPictureLoader::CPictureLoader() = default;
CPictureLoader::~CPictureLoader() = default;

void CPictureLoader::Release()
{
    m_pPicture.reset();
}

bool CPictureLoader::HasPicture() const
{
    return m_pPicture != nullptr;
}

bool CPictureLoader::Load(const std::wstring& sPath)
{
    Release();
    m_sPath = sPath;
    return Load();
}

bool CPictureLoader::Load()
{
    Release();
    m_sError.clear();
    if (m_sPath.empty())
    {
        m_sError = L"No picture file is given.";
        return false;
    }
    const std::wstring sFile = LocalPictureFile(m_sPath, m_sError);
    if (sFile.empty())
        return false;
    auto pPicture = std::make_unique<CPicture>();
    CPicture::SLimits limits;
    limits.nMaxSide = MAX_SIDE;
    limits.nMaxDecodedBytes = MAX_DECODED_BYTES;
    limits.nMaxFileBytes = MAX_FILE_BYTES;
    switch (pPicture->Load(sFile, limits))
    {
    case CPicture::EResult::Loaded:
        break;
    case CPicture::EResult::NoFile:
        m_sError = L"The picture file does not exist: " + m_sPath;
        return false;
    case CPicture::EResult::FileTooLarge:
        m_sError = L"The picture file is too large to be shown: " + m_sPath;
        return false;
    case CPicture::EResult::NotAPicture:
        m_sError = L"The file is not a picture that can be read: " + m_sPath + L" (" +
                   pPicture->GetReaderError() + L")";
        return false;
    case CPicture::EResult::PictureTooLarge:
        m_sError = L"The picture is too large to be shown (" + std::to_wstring(pPicture->GetSize().cx) +
                   L" x " + std::to_wstring(pPicture->GetSize().cy) + L" pixels): " + m_sPath;
        return false;
    case CPicture::EResult::Unreadable:
        m_sError = L"The picture cannot be read: " + m_sPath + L" (" + pPicture->GetReaderError() + L")";
        return false;
    }
    m_pPicture = std::move(pPicture);
    m_sizeNatural = m_pPicture->GetSize();
    return true;
}

SIZE CPictureLoader::GetSize(CDC* pDC) const
{
    if (!m_pPicture)
        return {};
    CDC screen;
    CDC* pMeasure = pDC ? pDC : &screen;
    return SIZE{Scale(m_sizeNatural.cx, pMeasure->GetDeviceCaps(LOGPIXELSX)),
                Scale(m_sizeNatural.cy, pMeasure->GetDeviceCaps(LOGPIXELSY))};
}

bool CPictureLoader::Render(CDC* pDC, RECT* pRect, const RECT*)
{
    if (!m_pPicture || !pDC)
        return false;
    RECT rcLocal;
    RECT& rc = pRect ? *pRect : rcLocal;
    if (rc.IsEmpty())
    {
        const SIZE size = GetSize(pDC);
        rc.right = rc.left + size.cx;
        rc.bottom = rc.top + size.cy;
    }
    if (rc.IsEmpty())
        return false;
    return m_pPicture->Draw(pDC, rc);
}
