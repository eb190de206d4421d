#include "Win/Gui/IconBytes.h"

#include "Win/Gui/Image.h"
#include "Win/Gui/PixelFile.h"

#include <QByteArray>
#include <QImage>

namespace Win
{

std::string EncodeIcon(HICON hIcon)
{
    const QImage image = GetIconImage(hIcon);
    if (image.isNull())
        return {};
    const QByteArray bytes = PixelFile::Encode(image);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

HICON DecodeIcon(std::string_view sBytes)
{
    if (sBytes.empty())
        return nullptr;
    const QImage image = PixelFile::Decode(QByteArray(sBytes.data(), static_cast<qsizetype>(sBytes.size())));
    return image.isNull() ? nullptr : CreateIconFromImage(image);
}

} // namespace Win
