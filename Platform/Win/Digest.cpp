#include "Win/Digest.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace Win
{

std::string Md5Hex(std::string_view bytes)
{
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Md5)
            .toHex();
    return std::string(digest.constData(), static_cast<std::size_t>(digest.size()));
}

} // namespace Win
