#include "Plugins/Brisk/Components/BriskDBConnectionHandler.h"

#include "Lib/pluginkit/PluginException.h"
#include "Plugins/Brisk/Components/BriskComponent.h"

#include <boost/regex.hpp>

#include <functional>

namespace Brisk
{

CBriskDBConnectionHandler::CBriskDBConnectionHandler(QM::SDK::IApplication* pApplication)
    // The database name alone decides: a connection string may leave the user to the server.
    : CConfigDbConnector(pApplication, std::vector<std::wstring>{kMainConfigPath},
                         &CBriskDBConnectionHandler::ExtractMainConfig, false)
{
}

namespace
{

// Where the line's "//" comment starts, if it has one: not inside a quoted literal (a password
// may hold "//") nor inside a block comment on the line.
std::size_t LineCommentStart(const std::wstring& sLine)
{
    wchar_t chQuote = 0;
    for (std::size_t i = 0; i < sLine.size(); ++i)
    {
        const wchar_t ch = sLine[i];
        if (chQuote)
        {
            if (ch == L'\\')
                ++i;
            else if (ch == chQuote)
                chQuote = 0;
            continue;
        }
        if (ch == L'\'' || ch == L'"')
            chQuote = ch;
        else if (ch == L'/' && i + 1 < sLine.size() && sLine[i + 1] == L'*')
        {
            const std::size_t nClose = sLine.find(L"*/", i + 2);
            if (nClose == std::wstring::npos)
                return std::wstring::npos;
            i = nClose + 1;
        }
        else if (ch == L'/' && i + 1 < sLine.size() && sLine[i + 1] == L'/')
            return i;
    }
    return std::wstring::npos;
}

} // namespace

std::wstring CBriskDBConnectionHandler::ReadStripped(const std::vector<std::wstring>& aLines)
{
    static const boost::wregex kComment(L"/\\*([^\\*]*)\\*/", boost::regex::ECMAScript);
    std::wstring sText;
    for (const std::wstring& sLine : aLines)
    {
        sText.append(sLine, 0, LineCommentStart(sLine));
        sText += L' ';
    }
    boost::wsmatch match;
    while (boost::regex_search(sText, match, kComment))
        sText.erase(static_cast<std::size_t>(match[0].first - sText.cbegin()), static_cast<std::size_t>(match[0].length()));
    return sText;
}

bool CBriskDBConnectionHandler::ExtractMainConfig(const std::vector<std::wstring>& aLines,
                                                  QM::DbDesk::SSQLConnectionInfo& info)
{
    static const boost::wregex kConnection(L"('|\")connectionString('|\")\\s*=>\\s*('|\")mysql:(.*)\\)",
                                           boost::regex::ECMAScript);
    static const boost::wregex kHost(L"host=([^;'\"]*)", boost::regex::ECMAScript);
    static const boost::wregex kDatabase(L"dbname=([^;'\"]*)", boost::regex::ECMAScript);
    // Up to the value's opening quote: the value is read as PHP reads the literal, so that a
    // quote or backslash the creator escaped comes back as typed.
    static const boost::wregex kUser(L"('|\")username('|\")\\s*=>\\s*('|\")", boost::regex::ECMAScript);
    static const boost::wregex kPassword(L"('|\")password('|\")\\s*=>\\s*('|\")", boost::regex::ECMAScript);
    const auto literalAfter = [](const std::wstring& sText, const boost::wsmatch& found, std::wstring& sValue)
    {
        const auto nQuote = static_cast<std::size_t>(found[3].first - sText.cbegin());
        if (!QM::PluginKit::ReadPhpStringLiteral(sText, nQuote, sValue))
            sValue.clear();
    };
    info.Clear();
    std::wstring sText = ReadStripped(aLines);
    boost::wsmatch match;
    if (!boost::regex_search(sText, match, kConnection))
    {
        QM::PluginKit::WipeString(sText);
        return false;
    }
    std::wstring sConnection = match[4].str();
    QM::PluginKit::WipeString(sText);
    QM::DbDesk::SSQLConnectionInfo found;
    std::wstring sHost;
    if (boost::regex_search(sConnection, match, kHost))
        sHost = match[1].str();
    if (boost::regex_search(sConnection, match, kDatabase))
        found.Database = match[1].str();
    if (boost::regex_search(sConnection, match, kUser))
        literalAfter(sConnection, match, found.UserName);
    if (boost::regex_search(sConnection, match, kPassword))
        literalAfter(sConnection, match, found.Password);
    QM::PluginKit::WipeString(sConnection);
    if (!QM::PluginKit::KeepConnection(std::move(sHost), found))
        return false;
    info = std::move(found);
    return true;
}

void HandOverBriskDBConnectionHandler(CBriskComponent& component,
                                      std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pComponent)
{
    auto pHandler = std::make_shared<CBriskDBConnectionHandler>(component.GetApplication());
    std::function<void()> fnStop = QM::PluginKit::HandOverConnector(pHandler, pComponent);
    if (!fnStop)
        throw QM::PluginKit::CPluginException(L"\"MySQL Plugin\" stores no IProjectDBConnectionManager", __LINE__,
                                              __FILE__);
    component.SetDbConnectionHandler(std::move(pHandler));
    component.OnStop(std::move(fnStop));
}

} // namespace Brisk
