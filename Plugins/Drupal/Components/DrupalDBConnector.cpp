#include "Plugins/Drupal/Components/DrupalDBConnector.h"

#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Win/Path.h"

#include <algorithm>
#include <string_view>

namespace Drupal
{

namespace
{

// Drupal reads each part with PHP's urldecode: "+" is a blank, "%XX" a byte of the UTF-8 form.
std::wstring UrlDecode(std::wstring_view part)
{
    std::wstring sPlus(part);
    std::replace(sPlus.begin(), sPlus.end(), L'+', L' ');
    std::wstring sOut;
    Win::Path::DecodePercentEscapes(sPlus, sOut);
    return sOut;
}

// One URL body (between "//" and the closing quote); false when it names no complete connection
// or is the sample URL of a fresh settings file.
bool ParseUrlBody(std::wstring_view body, QM::DbDesk::SSQLConnectionInfo& info)
{
    info.Clear();
    // Drupal's installer encodes "@" in a password, but a password typed into the file by hand
    // may hold one as it is: only the last "@" ends the account part.
    const std::size_t nAt = body.rfind(L'@');
    if (nAt == std::wstring_view::npos)
        return false;
    const std::wstring_view account = body.substr(0, nAt);
    const std::wstring_view server = body.substr(nAt + 1);
    const std::size_t nSlash = server.find(L'/');
    if (nSlash == std::wstring_view::npos)
        return false;
    const std::size_t nUserEnd = account.find(L':');
    info.UserName = UrlDecode(account.substr(0, nUserEnd));
    if (nUserEnd != std::wstring_view::npos)
        info.Password = UrlDecode(account.substr(nUserEnd + 1));
    const std::wstring_view address = server.substr(0, nSlash);
    const std::size_t nPort = address.find(L':');
    info.Host = UrlDecode(address.substr(0, nPort));
    if (nPort != std::wstring_view::npos)
        info.Port = std::wstring(address.substr(nPort + 1));
    info.Database = UrlDecode(server.substr(nSlash + 1));
    if (info.UserName.empty() || info.Host.empty() || info.Database.empty())
        return false;
    const bool bSample = info.UserName == L"username" && info.Password == L"password" && info.Host == L"localhost" &&
                         info.Database == L"databasename";
    return !bSample;
}

} // namespace

CDrupalDBConnector::CDrupalDBConnector(QM::SDK::IApplication* pApplication)
    : CConfigDbConnector(pApplication, kDrupalSettingsPath, &CDrupalDBConnector::ExtractDbUrl)
{
}

bool CDrupalDBConnector::ExtractDbUrl(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info)
{
    // The search of "mysqli?://([^']*)'" in each line, written out so that a long line costs one
    // pass: after a URL taken the rest of its line is passed over, after one refused the line is
    // searched on from the URL's closing quote.
    constexpr std::wstring_view kScheme = L"mysql";
    constexpr std::wstring_view kSlashes = L"://";
    info.Clear();
    QM::DbDesk::SSQLConnectionInfo parsed;
    for (const std::wstring& sLine : aLines)
    {
        const std::wstring_view line = sLine;
        std::size_t nFrom = 0;
        while (true)
        {
            const std::size_t nScheme = line.find(kScheme, nFrom);
            if (nScheme == std::wstring_view::npos)
                break;
            std::size_t nBody = nScheme + kScheme.size();
            if (nBody < line.size() && line[nBody] == L'i')
                ++nBody;
            if (line.substr(nBody, kSlashes.size()) != kSlashes)
            {
                nFrom = nScheme + 1;
                continue;
            }
            nBody += kSlashes.size();
            const std::size_t nQuote = line.find(L'\'', nBody);
            if (nQuote == std::wstring_view::npos)
                break;
            if (ParseUrlBody(line.substr(nBody, nQuote - nBody), parsed))
            {
                info = parsed;
                break;
            }
            // A URL that names no connection, or the sample, takes back what came before it.
            QM::PluginKit::WipeString(info.Password);
            info.Clear();
            nFrom = nQuote + 1;
        }
    }
    QM::PluginKit::WipeString(parsed.Password);
    return !info.UserName.empty();
}

void HandOverDrupalDbConnector(CDrupalComponent& component, std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pComponent)
{
    const auto pManager = std::dynamic_pointer_cast<QM::DbDesk::IProjectDBConnectionManager>(pComponent);
    if (!pManager)
        throw CDrupalExeption(L"\"MySQL Plugin\" stores no IProjectDBConnectionManager", __LINE__, __FILE__);
    auto pConnector = std::make_shared<CDrupalDBConnector>(component.GetApplication());
    pConnector->FollowProjectClose();
    pManager->AddHandler(pConnector.get());
    // The manager keeps a plain pointer: the connector leaves it before it goes, if the manager
    // is still there.
    component.OnStop(
        [pConnector, wManager = std::weak_ptr<QM::DbDesk::IProjectDBConnectionManager>(pManager)]
        {
            if (const auto p = wManager.lock())
                p->RemoveHandler(pConnector.get());
            pConnector->StopFollowing();
            pConnector->Clear();
        });
}

} // namespace Drupal
