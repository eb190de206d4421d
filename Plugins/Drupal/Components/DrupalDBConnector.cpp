#include "Plugins/Drupal/Components/DrupalDBConnector.h"

#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Lib/pluginkit/PhpArrayText.h"
#include "Win/Path.h"

#include <algorithm>
#include <optional>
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

using QM::PluginKit::SPhpValue;

bool IsNameChar(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L'_' ||
           ch >= 0x80;
}

// The assignments to "$databases" in the comment-free text, applied in their order. False when
// one of them is broken.
bool ApplyDatabasesAssignments(std::wstring_view s, SPhpValue& databases)
{
    static constexpr std::wstring_view kName = L"$databases";
    for (std::size_t nAt = s.find(kName); nAt != std::wstring_view::npos; nAt = s.find(kName, nAt + 1))
    {
        std::size_t n = nAt + kName.size();
        if ((n < s.size() && IsNameChar(s[n])) || (nAt > 0 && s[nAt - 1] == L'$'))
            continue;
        // The subscripts; an empty one appends (kept as an empty key, taken at assignment).
        std::vector<std::optional<std::wstring>> aPath;
        bool bKnownPath = true;
        while (true)
        {
            n = QM::PluginKit::SkipPhpBlanks(s, n);
            if (n >= s.size() || s[n] != L'[')
                break;
            n = QM::PluginKit::SkipPhpBlanks(s, n + 1);
            if (n < s.size() && s[n] == L']')
            {
                aPath.emplace_back();
                ++n;
                continue;
            }
            SPhpValue key;
            std::size_t nEnd = 0;
            if (!QM::PluginKit::ReadPhpValue(s, n, key, &nEnd) || nEnd >= s.size() || s[nEnd] != L']' ||
                key.eKind != SPhpValue::EKind::Scalar)
            {
                // A key of a variable or a call: what it names is not known here.
                bKnownPath = false;
                break;
            }
            aPath.emplace_back(key.sScalar);
            n = nEnd + 1;
        }
        // Only a plain assignment: not a read, a comparison, "=>" or a compound assignment.
        if (!bKnownPath || n >= s.size() || s[n] != L'=' || (n + 1 < s.size() && (s[n + 1] == L'=' || s[n + 1] == L'>')))
            continue;
        SPhpValue value;
        std::size_t nEnd = 0;
        if (!QM::PluginKit::ReadPhpValue(s, n + 1, value, &nEnd) || nEnd >= s.size() || s[nEnd] != L';')
        {
            value.Wipe();
            return false;
        }
        SPhpValue* pTarget = &databases;
        for (const std::optional<std::wstring>& key : aPath)
            pTarget = &pTarget->Entry(key ? *key : pTarget->NextIndex());
        pTarget->Wipe();
        *pTarget = std::move(value);
    }
    return true;
}

// The connection arrays in the order they are tried: "default"/"default" first, then every
// key's targets in order; a target that is no connection array but a list holds replicas.
std::vector<const SPhpValue*> ConnectionCandidates(const SPhpValue& databases)
{
    std::vector<const SPhpValue*> aOut;
    auto add = [&](const SPhpValue& target)
    {
        if (!target.IsArray())
            return;
        if (target.Find(L"driver") || target.Find(L"database"))
        {
            aOut.push_back(&target);
            return;
        }
        for (const auto& entry : target.aEntries)
            if (entry.second.IsArray())
                aOut.push_back(&entry.second);
    };
    const SPhpValue* pDefaultKey = databases.Find(L"default");
    const SPhpValue* pDefault = pDefaultKey ? pDefaultKey->Find(L"default") : nullptr;
    if (pDefault)
        add(*pDefault);
    for (const auto& key : databases.aEntries)
        for (const auto& target : key.second.aEntries)
            if (&target.second != pDefault)
                add(target.second);
    return aOut;
}

} // namespace

CDrupalDBConnector::CDrupalDBConnector(QM::SDK::IApplication* pApplication)
    : CConfigDbConnector(pApplication, kDrupalSettingsPath, &CDrupalDBConnector::ExtractSettings)
{
}

bool CDrupalDBConnector::ExtractSettings(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info)
{
    return ExtractDatabases(aLines, info) || ExtractDbUrl(aLines, info);
}

bool CDrupalDBConnector::ExtractDatabases(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info)
{
    info.Clear();
    // Line breaks kept: a "//" or "#" comment ends with its line.
    std::wstring sText = QM::PluginKit::JoinConfigLines(aLines, L'\n');
    std::wstring sCode = QM::PluginKit::BlankPhpComments(sText);
    QM::PluginKit::WipeString(sText);
    SPhpValue databases;
    const bool bRead = ApplyDatabasesAssignments(sCode, databases);
    QM::PluginKit::WipeString(sCode);
    bool bFound = false;
    if (bRead)
        for (const SPhpValue* pConnection : ConnectionCandidates(databases))
        {
            if (pConnection->ScalarAt(L"driver") != L"mysql" || pConnection->ScalarAt(L"database").empty())
                continue;
            info.UserName = pConnection->ScalarAt(L"username");
            info.Password = pConnection->ScalarAt(L"password");
            info.Port = pConnection->ScalarAt(L"port");
            info.Database = pConnection->ScalarAt(L"database");
            bFound = QM::PluginKit::KeepConnection(pConnection->ScalarAt(L"host"), info);
            break;
        }
    databases.Wipe();
    return bFound;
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
