// The one path function that needs Qt (its URL parser), apart from Path.cpp so
// that the headless build of the layer's core (command-line tools) has no Qt.
#include "Win/Path.h"

#include "Win/QtString.h"

#include <QUrl>

namespace Win::Path
{

std::wstring LocalFileOfUrl(std::wstring_view url)
{
    if (UrlScheme(url) != L"file")
        return {};
    const QUrl address(ToQString(url));
    const QString sHost = address.host();
    if (!address.isValid() || !(sHost.isEmpty() || sHost == QStringLiteral("localhost")))
        return {};
    return FromQString(address.toLocalFile());
}

} // namespace Win::Path
