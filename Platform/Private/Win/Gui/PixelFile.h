#pragma once
// Pixel files (".pix"): the program's own pictures as the build makes them, kept as the pixels
// they are drawn with so that reading one decodes nothing (a PNG costs the program's start an
// inflate and libpng's set-up per strip). The build tool that cuts the image strips writes them;
// the layer reads them wherever it reads a numbered picture.
//
// Layout: the 8 bytes "QMPIXEL\0"; width, height and the QImage format as 32-bit numbers in the
// byte order of the machine that built them (the build and the program run on one machine);
// then the rows, 4 bytes per pixel, top row first. Only 32-bit formats are written.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstring>
#include <optional>

namespace Win::PixelFile
{

inline constexpr char kMagic[8] = {'Q', 'M', 'P', 'I', 'X', 'E', 'L', '\0'};
inline constexpr int kHeaderSize = 8 + 3 * 4;
inline const QString kSuffix = QStringLiteral(".pix");

struct SHeader
{
    int nWidth = 0;
    int nHeight = 0;
    QImage::Format eFormat = QImage::Format_Invalid;
};

inline bool IsStoredFormat(QImage::Format eFormat)
{
    return eFormat == QImage::Format_RGB32 || eFormat == QImage::Format_ARGB32 ||
           eFormat == QImage::Format_ARGB32_Premultiplied;
}

// The header of bytes that start a pixel file; nothing for other bytes or an implausible size.
inline std::optional<SHeader> ReadHeader(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, sizeof(kMagic)) != 0)
        return std::nullopt;
    std::uint32_t aFields[3];
    std::memcpy(aFields, bytes.constData() + sizeof(kMagic), sizeof(aFields));
    constexpr std::uint32_t kMaxSide = 1u << 15;
    if (aFields[0] == 0 || aFields[1] == 0 || aFields[0] > kMaxSide || aFields[1] > kMaxSide ||
        !IsStoredFormat(QImage::Format(aFields[2])))
        return std::nullopt;
    return SHeader{int(aFields[0]), int(aFields[1]), QImage::Format(aFields[2])};
}

// The picture a whole pixel file holds, over the bytes themselves, which the image keeps alive
// and never writes to (a change to the image copies them first): reading a picture this way makes
// no copy of it. A null image when the bytes are not one (wrong header, cut short or too long).
inline QImage View(QByteArray bytes)
{
    const std::optional<SHeader> header = ReadHeader(bytes);
    if (!header)
        return QImage();
    const qsizetype nRow = qsizetype(header->nWidth) * 4;
    if (bytes.size() != kHeaderSize + nRow * header->nHeight)
        return QImage();
    auto* pKept = new QByteArray(std::move(bytes));
    const auto* pPixels = reinterpret_cast<const uchar*>(pKept->constData()) + kHeaderSize;
    return QImage(
        pPixels, header->nWidth, header->nHeight, nRow, header->eFormat,
        [](void* p) { delete static_cast<QByteArray*>(p); }, pKept);
}

// The same picture with pixels of its own; also null when memory runs out.
inline QImage Decode(const QByteArray& bytes)
{
    return View(bytes).copy();
}

// The bytes of the pixel file of image (converted to ARGB32 unless its format is stored as it is).
inline QByteArray Encode(const QImage& source)
{
    const QImage image =
        IsStoredFormat(source.format()) ? source : source.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes(kMagic, sizeof(kMagic));
    const std::uint32_t aFields[3] = {std::uint32_t(image.width()), std::uint32_t(image.height()),
                                      std::uint32_t(image.format())};
    bytes.append(reinterpret_cast<const char*>(aFields), sizeof(aFields));
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return bytes;
}

} // namespace Win::PixelFile
