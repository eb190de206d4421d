#include "Plugins/Strata/Components/StDBConnectionHandler.h"

#include "Lib/pluginkit/PluginException.h"
#include "Plugins/Strata/Components/StrataComponent.h"

#include <boost/regex.hpp>

#include <cwctype>
#include <string_view>

namespace Strata
{

namespace
{

std::wstring Trimmed(std::wstring_view text)
{
    std::size_t nStart = 0;
    std::size_t nEnd = text.size();
    while (nStart < nEnd && std::iswspace(text[nStart]))
        ++nStart;
    while (nEnd > nStart && std::iswspace(text[nEnd - 1]))
        --nEnd;
    return std::wstring(text.substr(nStart, nEnd - nStart));
}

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

// The value after the first occurrence of the key, trimmed.
std::wstring ValueAfter(const std::wstring& sLine, std::wstring_view key)
{
    return Trimmed(std::wstring_view(sLine).substr(sLine.find(key) + key.size()));
}

} // namespace

CStDBConnectionHandler::CStDBConnectionHandler(QM::SDK::IApplication* pApplication)
    : CConfigDbConnector(pApplication, kDatabasesYmlPath, &CStDBConnectionHandler::ExtractDatabasesYml)
{
}

bool CStDBConnectionHandler::ExtractDatabasesYml(const std::vector<std::wstring>& aLines,
                                                 QM::DbDesk::SSQLConnectionInfo& info)
{
    static const boost::wregex kHost(L"host=([^;\"']*)", boost::regex::ECMAScript);
    static const boost::wregex kDatabase(L"dbname=([^;\"']*)", boost::regex::ECMAScript);
    info.Clear();
    auto itLine = aLines.begin();
    while (itLine != aLines.end() && itLine->compare(0, 4, L"all:") != 0)
        ++itLine;
    if (itLine == aLines.end())
        return false;
    QM::DbDesk::SSQLConnectionInfo found;
    for (++itLine; itLine != aLines.end(); ++itLine)
    {
        const std::wstring& sLine = *itLine;
        if (sLine.find(L"dsn:") != std::wstring::npos && sLine.find(L"mysql:") != std::wstring::npos)
        {
            boost::wsmatch match;
            if (boost::regex_search(sLine, match, kHost))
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
            if (boost::regex_search(sLine, match, kDatabase))
                found.Database = match[1].str();
        }
        else if (sLine.find(L"username:") != std::wstring::npos)
            found.UserName = ValueAfter(sLine, L"username:");
        else if (sLine.find(L"password:") != std::wstring::npos)
        {
            QM::PluginKit::WipeString(found.Password);
            found.Password = ValueAfter(sLine, L"password:");
        }
    }
    if (found.Database.empty())
    {
        QM::PluginKit::WipeString(found.Password);
        return false;
    }
    if (found.Password == L"null")
        found.Password.clear();
    info = std::move(found);
    return true;
}

void HandOverStDBConnectionHandler(CStrataComponent& component,
                                   std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pComponent)
{
    const auto pManager = std::dynamic_pointer_cast<QM::DbDesk::IProjectDBConnectionManager>(pComponent);
    if (!pManager)
        throw QM::PluginKit::CPluginException(L"\"MySQL Plugin\" stores no IProjectDBConnectionManager", __LINE__,
                                              __FILE__);
    auto pHandler = std::make_shared<CStDBConnectionHandler>(component.GetApplication());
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

} // namespace Strata
