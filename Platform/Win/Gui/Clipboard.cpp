#include "Win/Gui/Clipboard.h"

#include "Win/Gui/QtConvert.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QThread>

#include <memory>

namespace Win
{

namespace
{

// The clipboard belongs to the user-interface thread: the toolkit's is not thread-safe.
QClipboard* Clipboard()
{
    auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (pApp == nullptr || QThread::currentThread() != pApp->thread())
        return nullptr;
    return QGuiApplication::clipboard();
}

QString MimeOf(const std::string& sMimeType)
{
    return QString::fromUtf8(sMimeType.data(), qsizetype(sMimeType.size()));
}

} // namespace

bool SetClipboardText(const std::wstring& sText, const std::vector<SClipboardFormat>& aExtra)
{
    QClipboard* pClipboard = Clipboard();
    if (pClipboard == nullptr)
        return false;
    auto pData = std::make_unique<QMimeData>();
    pData->setText(ToQString(sText));
    for (const SClipboardFormat& format : aExtra)
    {
        if (!format.sMimeType.empty())
            pData->setData(MimeOf(format.sMimeType),
                           QByteArray(format.data.data(), qsizetype(format.data.size())));
    }
    pClipboard->setMimeData(pData.release()); // the clipboard takes it
    return true;
}

std::optional<std::wstring> GetClipboardText()
{
    QClipboard* pClipboard = Clipboard();
    if (pClipboard == nullptr)
        return std::nullopt;
    const QMimeData* pData = pClipboard->mimeData();
    if (pData == nullptr || !pData->hasText())
        return std::nullopt;
    return FromQString(pData->text());
}

bool IsClipboardTextAvailable()
{
    // Asked on every idle cycle (whether Paste is enabled). On X11 each answer is a round trip to
    // the owner of the clipboard, so the answer is kept until the clipboard says it changed.
    static QPointer<QClipboard> s_pWatched;
    static int s_nHasText = -1;
    QClipboard* pClipboard = Clipboard();
    if (pClipboard == nullptr)
        return false;
    if (s_pWatched != pClipboard)
    {
        s_pWatched = pClipboard;
        s_nHasText = -1;
        QObject::connect(pClipboard, &QClipboard::dataChanged, pClipboard, [] { s_nHasText = -1; });
    }
    if (s_nHasText < 0)
    {
        const QMimeData* pData = pClipboard->mimeData();
        s_nHasText = pData != nullptr && pData->hasText() ? 1 : 0;
    }
    return s_nHasText == 1;
}

bool SetClipboardData(const std::string& sMimeType, const std::string& data)
{
    QClipboard* pClipboard = Clipboard();
    if (pClipboard == nullptr || sMimeType.empty())
        return false;
    auto pData = std::make_unique<QMimeData>();
    pData->setData(MimeOf(sMimeType), QByteArray(data.data(), qsizetype(data.size())));
    pClipboard->setMimeData(pData.release());
    return true;
}

std::optional<std::string> GetClipboardData(const std::string& sMimeType)
{
    QClipboard* pClipboard = Clipboard();
    const QMimeData* pData = pClipboard != nullptr ? pClipboard->mimeData() : nullptr;
    if (pData == nullptr || !pData->hasFormat(MimeOf(sMimeType)))
        return std::nullopt;
    const QByteArray bytes = pData->data(MimeOf(sMimeType));
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

bool IsClipboardFormatAvailable(const std::string& sMimeType)
{
    QClipboard* pClipboard = Clipboard();
    const QMimeData* pData = pClipboard != nullptr ? pClipboard->mimeData() : nullptr;
    return pData != nullptr && pData->hasFormat(MimeOf(sMimeType));
}

bool EmptyClipboard()
{
    QClipboard* pClipboard = Clipboard();
    if (pClipboard == nullptr)
        return false;
    pClipboard->clear();
    return true;
}

} // namespace Win
