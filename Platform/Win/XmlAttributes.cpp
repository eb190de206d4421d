#include "Win/XmlAttributes.h"

#include "Win/QtString.h"

#include <QString>
#include <QXmlStreamReader>

#include <cstddef>

namespace Win
{

namespace
{

// Far below libxml2's own limits on size and depth (10 MB of text, 256 levels), so that what is
// read here an XML library with such limits would read too.
constexpr std::size_t kMaxBytes = 1u << 20;
constexpr int kMaxDepth = 64;

// Whether the bytes may be read as UTF-8 from the start: no byte order mark of UTF-16 and no NUL
// among the first bytes (UTF-16 or UTF-32 without a mark).
bool StartsAsUtf8(const std::string& sBytes)
{
    const std::string_view head = std::string_view(sBytes).substr(0, 4);
    return head.find('\0') == std::string_view::npos && !head.starts_with("\xFE\xFF") &&
           !head.starts_with("\xFF\xFE");
}

} // namespace

bool ReadChildAttributes(const std::string& sBytes, std::wstring_view sRoot, std::wstring_view sElement,
                         const std::vector<std::wstring>& aNames, std::vector<std::vector<std::wstring>>& aValues)
{
    if (sBytes.size() > kMaxBytes || !StartsAsUtf8(sBytes))
        return false;
    const QString sRootName = ToQString(sRoot);
    const QString sElementName = ToQString(sElement);
    std::vector<QString> aNameStrings;
    for (const std::wstring& sName : aNames)
        aNameStrings.push_back(ToQString(sName));
    std::vector<std::vector<std::wstring>> aRead(aNames.size());

    QXmlStreamReader reader(QByteArray::fromRawData(sBytes.data(), qsizetype(sBytes.size())));
    int nDepth = 0;
    bool bRootMatches = false;
    while (!reader.atEnd())
    {
        switch (reader.readNext())
        {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentEncoding().isEmpty() &&
                reader.documentEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
                return false;
            break;
        case QXmlStreamReader::DTD:
            return false;
        case QXmlStreamReader::StartElement:
            if (++nDepth > kMaxDepth)
                return false;
            if (nDepth == 1)
                bRootMatches = reader.name() == sRootName && reader.namespaceUri().isEmpty();
            else if (nDepth == 2 && bRootMatches && reader.name() == sElementName && reader.namespaceUri().isEmpty())
                for (const QXmlStreamAttribute& attribute : reader.attributes())
                {
                    if (!attribute.namespaceUri().isEmpty())
                        continue;
                    for (std::size_t i = 0; i < aNameStrings.size(); ++i)
                        if (attribute.name() == aNameStrings[i])
                            aRead[i].push_back(attribute.value().toString().toStdWString());
                }
            break;
        case QXmlStreamReader::EndElement:
            --nDepth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return false;
    aValues = std::move(aRead);
    return true;
}

} // namespace Win
