#pragma once
// Pixel files (".pix"): the program's own pictures as the build makes them, kept as the pixels
// they are drawn with so that reading one decodes nothing (a PNG costs the program's start an
// inflate and libpng's set-up per strip). The build tool that cuts the image strips writes them;
// the layer reads them wherever it reads a numbered picture.
//
// Layout: the 8 bytes "QMPIXEL\0"; width, height and the QImage format as 32-bit numbers in the
// byte order of the machine that built them (the build and the program run on one machine);
// then the rows, 4 bytes per pixel, top row first. Only 32-bit formats are written.
//
// A flat drawing (the splash window's picture: a few colours in long stretches) is written as its
// runs instead: the magic "QMPIXRUN", the same three numbers, then pairs of 32-bit numbers, a
// count and a pixel, the pixels in the same order (running on from one row into the next).
// Such a file is unpacked when read, which costs a fill per run, where a compressed plain file
// costs an inflate of every byte of its pixels; a plain file is seen over its own bytes.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace Win::PixelFile
{

inline constexpr char kMagic[8] = {'Q', 'M', 'P', 'I', 'X', 'E', 'L', '\0'};
inline constexpr char kRunsMagic[8] = {'Q', 'M', 'P', 'I', 'X', 'R', 'U', 'N'};
inline constexpr int kHeaderSize = 8 + 3 * 4;
inline const QString kSuffix = QStringLiteral(".pix");

struct SHeader
{
    int nWidth = 0;
    int nHeight = 0;
    QImage::Format eFormat = QImage::Format_Invalid;
    bool bRuns = false;
};

inline bool IsStoredFormat(QImage::Format eFormat)
{
    return eFormat == QImage::Format_RGB32 || eFormat == QImage::Format_ARGB32 ||
           eFormat == QImage::Format_ARGB32_Premultiplied;
}

// The header of bytes that start a pixel file; nothing for other bytes or an implausible size.
inline std::optional<SHeader> ReadHeader(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    const bool bRuns = std::memcmp(bytes.constData(), kRunsMagic, sizeof(kRunsMagic)) == 0;
    if (!bRuns && std::memcmp(bytes.constData(), kMagic, sizeof(kMagic)) != 0)
        return std::nullopt;
    std::uint32_t aFields[3];
    std::memcpy(aFields, bytes.constData() + sizeof(kMagic), sizeof(aFields));
    constexpr std::uint32_t kMaxSide = 1u << 15;
    if (aFields[0] == 0 || aFields[1] == 0 || aFields[0] > kMaxSide || aFields[1] > kMaxSide ||
        !IsStoredFormat(QImage::Format(aFields[2])))
        return std::nullopt;
    return SHeader{int(aFields[0]), int(aFields[1]), QImage::Format(aFields[2]), bRuns};
}

// The picture of the runs that follow the header, with pixels of its own; null when the runs do
// not cover the picture exactly (a count of zero, too few or too many pixels, a cut pair).
inline QImage Unpack(const QByteArray& bytes, const SHeader& header)
{
    const qsizetype nRunBytes = bytes.size() - kHeaderSize;
    if (nRunBytes <= 0 || nRunBytes % 8 != 0)
        return QImage();
    QImage image(header.nWidth, header.nHeight, header.eFormat);
    if (image.isNull() || image.bytesPerLine() != qsizetype(header.nWidth) * 4)
        return QImage();
    auto* pOut = reinterpret_cast<std::uint32_t*>(image.bits());
    const std::uint64_t nTotal = std::uint64_t(header.nWidth) * std::uint64_t(header.nHeight);
    std::uint64_t nDone = 0;
    const char* pRun = bytes.constData() + kHeaderSize;
    for (const char* pEnd = pRun + nRunBytes; pRun != pEnd; pRun += 8)
    {
        std::uint32_t aRun[2];
        std::memcpy(aRun, pRun, sizeof(aRun));
        if (aRun[0] == 0 || aRun[0] > nTotal - nDone)
            return QImage();
        std::fill_n(pOut + nDone, aRun[0], aRun[1]);
        nDone += aRun[0];
    }
    return nDone == nTotal ? image : QImage();
}

// The picture a whole pixel file holds, over the bytes themselves, which the image keeps alive
// and never writes to (a change to the image copies them first): reading a picture this way makes
// no copy of it (a file of runs is unpacked). A null image when the bytes are not one (wrong
// header, cut short or too long).
inline QImage View(QByteArray bytes)
{
    const std::optional<SHeader> header = ReadHeader(bytes);
    if (!header)
        return QImage();
    if (header->bRuns)
        return Unpack(bytes, *header);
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
    const std::optional<SHeader> header = ReadHeader(bytes);
    if (header && header->bRuns)
        return Unpack(bytes, *header);
    return View(bytes).copy();
}

// The image as a pixel file holds it: converted to ARGB32 unless its format is stored as it is.
inline QImage StoredImage(const QImage& source)
{
    return IsStoredFormat(source.format()) ? source : source.convertToFormat(QImage::Format_ARGB32);
}

// The header of a pixel file of image, with the magic of its layout.
inline QByteArray HeaderBytes(const char (&magic)[8], const QImage& image)
{
    QByteArray bytes(magic, sizeof(magic));
    const std::uint32_t aFields[3] = {std::uint32_t(image.width()), std::uint32_t(image.height()),
                                      std::uint32_t(image.format())};
    bytes.append(reinterpret_cast<const char*>(aFields), sizeof(aFields));
    return bytes;
}

// The bytes of the pixel file of image (converted to ARGB32 unless its format is stored as it is).
inline QByteArray Encode(const QImage& source)
{
    const QImage image = StoredImage(source);
    QByteArray bytes = HeaderBytes(kMagic, image);
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return bytes;
}

// The bytes of the pixel file of image as its runs (converted as Encode converts it).
inline QByteArray EncodeRuns(const QImage& source)
{
    const QImage image = StoredImage(source);
    QByteArray bytes = HeaderBytes(kRunsMagic, image);
    std::uint32_t aRun[2] = {0, 0};
    auto flush = [&]
    {
        if (aRun[0] != 0)
            bytes.append(reinterpret_cast<const char*>(aRun), sizeof(aRun));
    };
    for (int y = 0; y < image.height(); ++y)
    {
        const auto* pRow = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
        {
            if (aRun[0] != 0 && pRow[x] == aRun[1])
            {
                ++aRun[0];
                continue;
            }
            flush();
            aRun[0] = 1;
            aRun[1] = pRow[x];
        }
    }
    flush();
    return bytes;
}

// The pixel file a drawn picture is kept in: its runs where they take at most a quarter of the
// plain pixels (a flat drawing, whose unpacking costs little), the plain pixels otherwise (a
// detailed picture, seen over its own bytes when read).
inline QByteArray EncodeDrawing(const QImage& image)
{
    QByteArray runs = EncodeRuns(image);
    QByteArray plain = Encode(image);
    return (runs.size() - kHeaderSize) * 4 <= plain.size() - kHeaderSize ? runs : plain;
}

} // namespace Win::PixelFile
