#include "Win/Gui/Picture.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/QtConvert.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace Win
{

CPicture::CPicture() = default;
CPicture::~CPicture() = default;

void CPicture::Clear()
{
    m_pImage.reset();
    m_size = SIZE{};
    m_sReaderError.clear();
}

CPicture::EResult CPicture::Load(const std::wstring& sFile, const SLimits& limits)
{
    Clear();
    const QString sPath = ToQString(sFile);
    const QFileInfo info(sPath);
    if (sFile.empty() || !info.isFile())
        return EResult::NoFile;
    if (info.size() > limits.nMaxFileBytes)
        return EResult::FileTooLarge;

    QImageReader reader(sPath);
    // A second guard behind the size check below, for readers that misjudge their size.
    reader.setAllocationLimit(int(limits.nMaxDecodedBytes / (1024 * 1024)));
    const QSize size = reader.size();
    if (!size.isValid())
    {
        m_sReaderError = FromQString(reader.errorString());
        return EResult::NotAPicture;
    }
    m_size = SIZE{size.width(), size.height()};
    // Refused before a single pixel is decoded.
    if (size.width() > limits.nMaxSide || size.height() > limits.nMaxSide ||
        (long long)size.width() * size.height() * 4 > limits.nMaxDecodedBytes)
        return EResult::PictureTooLarge;
    QImage image = reader.read();
    if (image.isNull())
    {
        m_sReaderError = FromQString(reader.errorString());
        m_size = SIZE{};
        return EResult::Unreadable;
    }
    m_size = SIZE{image.width(), image.height()};
    m_pImage = std::make_unique<QImage>(std::move(image));
    return EResult::Loaded;
}

bool CPicture::Draw(CDC* pDC, const RECT& rc) const
{
    if (!m_pImage || !pDC || rc.IsEmpty())
        return false;
    if (rc.Width() == m_pImage->width() && rc.Height() == m_pImage->height())
        return pDC->DrawImage(rc.left, rc.top, *m_pImage);
    return pDC->DrawImage(
        rc.left, rc.top,
        m_pImage->scaled(rc.Width(), rc.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace Win
