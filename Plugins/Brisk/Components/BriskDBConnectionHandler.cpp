#include "Plugins/Brisk/Components/BriskDBConnectionHandler.h"

#include "Lib/pluginkit/PluginException.h"
#include "Plugins/Brisk/Components/BriskComponent.h"

#include <boost/regex.hpp>

#include <cwctype>
#include <string_view>

namespace Brisk
{

namespace
{

// What the C library's atoi reads at the start of the text is above zero: blanks, a sign, the
// leading digits.
bool ReadsAsPositive(std::wstring_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        bNegative = text[i++] == L'-';
    bool bNonZero = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        bNonZero = bNonZero || text[i] != L'0';
    return bNonZero && !bNegative;
}

} // namespace

CBriskDBConnectionHandler::CBriskDBConnectionHandler(QM::SDK::IApplication* pApplication)
    // The database name alone decides: a connection string may leave the user to the server.
    : CConfigDbConnector(pApplication, std::vector<std::wstring>{kMainConfigPath},
                         &CBriskDBConnectionHandler::ExtractMainConfig, false)
{
}

std::wstring CBriskDBConnectionHandler::ReadStripped(const std::vector<std::wstring>& aLines)
{
    static const boost::wregex kComment(L"/\\*([^\\*]*)\\*/", boost::regex::ECMAScript);
    std::wstring sText;
    for (const std::wstring& sLine : aLines)
    {
        sText.append(sLine, 0, sLine.find(L"//"));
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
    static const boost::wregex kUser(L"('|\")username('|\")\\s*=>\\s*('|\")([^'\"]*)('|\")", boost::regex::ECMAScript);
    static const boost::wregex kPassword(L"('|\")password('|\")\\s*=>\\s*('|\")([^'\"]*)('|\")",
                                         boost::regex::ECMAScript);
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
    if (boost::regex_search(sConnection, match, kHost))
    {
        found.Host = match[1].str();
        const std::size_t nColon = found.Host.rfind(L':');
        if (nColon != std::wstring::npos && nColon + 1 < found.Host.size() &&
            ReadsAsPositive(std::wstring_view(found.Host).substr(nColon + 1)))
        {
            found.Port = found.Host.substr(nColon + 1);
            found.Host.erase(nColon);
        }
    }
    if (boost::regex_search(sConnection, match, kDatabase))
        found.Database = match[1].str();
    if (boost::regex_search(sConnection, match, kUser))
        found.UserName = match[4].str();
    if (boost::regex_search(sConnection, match, kPassword))
        found.Password = match[4].str();
    QM::PluginKit::WipeString(sConnection);
    if (found.Database.empty())
    {
        QM::PluginKit::WipeString(found.Password);
        return false;
    }
    info = std::move(found);
    return true;
}

void HandOverBriskDBConnectionHandler(CBriskComponent& component,
                                      std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pComponent)
{
    const auto pManager = std::dynamic_pointer_cast<QM::DbDesk::IProjectDBConnectionManager>(pComponent);
    if (!pManager)
        throw QM::PluginKit::CPluginException(L"\"MySQL Plugin\" stores no IProjectDBConnectionManager", __LINE__,
                                              __FILE__);
    auto pHandler = std::make_shared<CBriskDBConnectionHandler>(component.GetApplication());
    pHandler->FollowProjectClose();
    pManager->AddHandler(pHandler.get());
    component.SetDbConnectionHandler(pHandler);
    // The manager keeps a plain pointer: the handler leaves it before it goes, if the manager is
    // still there.
    component.OnStop(
        [pHandler, wManager = std::weak_ptr<QM::DbDesk::IProjectDBConnectionManager>(pManager)]
        {
            if (const auto p = wManager.lock())
                p->RemoveHandler(pHandler.get());
            pHandler->StopFollowing();
            pHandler->Clear();
        });
}

} // namespace Brisk
