#include "PictureLoader.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Path.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <cmath>

using namespace Win;

namespace
{

// The local file a picture path names: the path itself, or the file of a "file:" address of
// this machine. Empty, with the reason in sError, for any other address.
QString LocalPictureFile(const std::wstring& sPath, std::wstring& sError)
{
    const std::wstring sScheme = Path::UrlScheme(sPath);
    if (sScheme.empty())
        return ToQString(sPath);
    if (sScheme == L"file")
    {
        const QUrl url(ToQString(sPath));
        const QString sHost = url.host();
        if (url.isValid() && (sHost.isEmpty() || sHost == QStringLiteral("localhost")))
            return url.toLocalFile();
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
    const QString sFile = LocalPictureFile(m_sPath, m_sError);
    if (sFile.isEmpty())
        return false;
    const QFileInfo info(sFile);
    if (!info.isFile())
    {
        m_sError = L"The picture file does not exist: " + m_sPath;
        return false;
    }
    if (info.size() > MAX_FILE_BYTES)
    {
        m_sError = L"The picture file is too large to be shown: " + m_sPath;
        return false;
    }

    QImageReader reader(sFile);
    // A second guard behind the size check below, for readers that misjudge their size.
    reader.setAllocationLimit(int(MAX_DECODED_BYTES / (1024 * 1024)));
    const QSize size = reader.size();
    if (!size.isValid())
    {
        m_sError = L"The file is not a picture that can be read: " + m_sPath + L" (" +
                   FromQString(reader.errorString()) + L")";
        return false;
    }
    // Refused before a single pixel is decoded.
    if (size.width() > MAX_SIDE || size.height() > MAX_SIDE ||
        (long long)size.width() * size.height() * 4 > MAX_DECODED_BYTES)
    {
        m_sError = L"The picture is too large to be shown (" + std::to_wstring(size.width()) + L" x " +
                   std::to_wstring(size.height()) + L" pixels): " + m_sPath;
        return false;
    }
    QImage image = reader.read();
    if (image.isNull())
    {
        m_sError =
            L"The picture cannot be read: " + m_sPath + L" (" + FromQString(reader.errorString()) + L")";
        return false;
    }
    m_pPicture = std::make_unique<QImage>(std::move(image));
    m_sizeNatural = SIZE{m_pPicture->width(), m_pPicture->height()};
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
    if (rc.Width() == m_pPicture->width() && rc.Height() == m_pPicture->height())
        return pDC->DrawImage(rc.left, rc.top, *m_pPicture);
    return pDC->DrawImage(
        rc.left, rc.top,
        m_pPicture->scaled(rc.Width(), rc.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
