#include "Lib/pluginkit/HostSetting.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRSSReader.h"
#include "Interface/SDK/PluginOffer.h"
#include "Lib/pluginkit/PluginException.h"
#include "Logger/Logger.h"
#include "Win/Path.h"

namespace QM::PluginKit
{

namespace
{

bool IsDotDotStep(std::wstring_view sStep)
{
    // "%2e" is a dot to the browser that resolves the address: ".." is 2 to 6 characters.
    if (sStep.size() < 2 || sStep.size() > 6)
        return false;
    std::size_t nDots = 0;
    for (std::size_t i = 0; i < sStep.size();)
    {
        if (sStep[i] == L'.')
            ++i;
        else if (i + 2 < sStep.size() && sStep[i] == L'%' && sStep[i + 1] == L'2' && (sStep[i + 2] | 0x20) == L'e')
            i += 3;
        else
            return false;
        ++nDots;
    }
    return nDots == 2;
}

} // namespace

std::wstring SSiteAddress::HostAndPort() const
{
    std::wstring s = sHost.find(L':') != std::wstring::npos ? L"[" + sHost + L"]" : sHost;
    if (nPort >= 0)
        s += L":" + std::to_wstring(nPort);
    return s;
}

std::wstring SSiteAddress::Url(std::wstring_view sPath) const
{
    std::wstring sUrl = Root();
    if (sPath.empty() || sPath.front() != L'/')
        sUrl += L'/';
    sUrl += sPath;
    return sUrl;
}

std::wstring SSiteAddress::Root() const
{
    Win::Path::SUrlParts parts;
    parts.sScheme = sScheme;
    parts.sHost = sHost;
    parts.nPort = nPort;
    return Win::Path::BuildUrl(parts);
}

bool IsLoopbackHost(std::wstring_view sHost)
{
    std::wstring sLower(sHost);
    for (wchar_t& c : sLower)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return sLower == L"127.0.0.1" || sLower == L"::1" || sLower == L"localhost";
}

std::optional<SSiteAddress> ParseHostSetting(std::wstring_view sValue, std::wstring* pReason)
{
    auto refuse = [pReason](const wchar_t* pszWhy) -> std::optional<SSiteAddress>
    {
        if (pReason)
            *pReason = pszWhy;
        return std::nullopt;
    };
    if (sValue.empty())
        return refuse(L"it is empty");
    // A bare host is an https host.
    const bool bBare = sValue.find(L"://") == std::wstring_view::npos;
    const std::wstring sUrl = bBare ? L"https://" + std::wstring(sValue) : std::wstring(sValue);
    Win::Path::SUrlParts parts;
    if (!Win::Path::ParseUrl(sUrl, parts))
        return refuse(L"it is no host name or address");
    if (parts.bHasUserInfo)
        return refuse(L"it holds user information");
    if (!(parts.sPath.empty() || parts.sPath == L"/") || parts.bHasQuery || parts.bHasFragment)
        return refuse(L"it holds a path");
    if (parts.sScheme == L"http")
    {
        if (!IsLoopbackHost(parts.sHost))
            return refuse(L"plain http is taken only for this machine");
    }
    else if (parts.sScheme != L"https")
        return refuse(L"its scheme is neither https nor http");
    SSiteAddress address;
    address.sScheme = parts.sScheme;
    address.sHost = parts.sHost;
    address.nPort = parts.nPort;
    return address;
}

SSiteAddress ReadHostSetting(QM::SDK::IApplication* pApp, const std::wstring& sSection, const std::wstring& sName,
                             const std::wstring& sDefault, const std::wstring& sPluginName)
{
    std::optional<SSiteAddress> fallback = ParseHostSetting(sDefault);
    if (!fallback || fallback->sScheme != L"https")
        throw CPluginException(sPluginName + L": the default of the setting " + sName + L" is no https host: " +
                                   sDefault,
                               __LINE__, __FILE__);
    QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr;
    const std::wstring sValue = pStore ? pStore->ReadString(sSection, sName) : std::wstring();
    if (sValue.empty())
        return *fallback;
    std::wstring sReason;
    if (std::optional<SSiteAddress> address = ParseHostSetting(sValue, &sReason))
        return *address;
    // The value itself is left out of the line: a refused one may hold a password.
    QM::Log::CMessageWriter(__FILE__, __LINE__,
                            sPluginName + L": the setting " + sSection + L"\\" + sName + L" is refused (" + sReason +
                                L"); " + fallback->HostAndPort() + L" is used");
    return *fallback;
}

bool IsRelativeSitePath(std::wstring_view sPath)
{
    const std::size_t nQuery = sPath.find_first_of(L"?#");
    const std::wstring_view sSteps = sPath.substr(0, nQuery);
    // A colon before the first "/" makes the text a scheme ("javascript:", "file:").
    const std::size_t nColon = sSteps.find(L':');
    if (nColon != std::wstring_view::npos && nColon < sSteps.find(L'/'))
        return false;
    if (sPath.find(L"//") != std::wstring_view::npos || sPath.find(L'\\') != std::wstring_view::npos)
        return false;
    for (wchar_t ch : sPath)
        if (ch < 0x20 || ch == 0x7F)
            return false;
    for (std::size_t nFrom = 0; nFrom <= sSteps.size();)
    {
        std::size_t nTo = sSteps.find(L'/', nFrom);
        if (nTo == std::wstring_view::npos)
            nTo = sSteps.size();
        if (IsDotDotStep(sSteps.substr(nFrom, nTo - nFrom)))
            return false;
        nFrom = nTo + 1;
    }
    return true;
}

std::wstring ReadPathSetting(QM::SDK::IApplication* pApp, const std::wstring& sSection, const std::wstring& sName,
                             const std::wstring& sDefault, const std::wstring& sPluginName)
{
    QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr;
    const std::wstring sValue = pStore ? pStore->ReadString(sSection, sName) : std::wstring();
    if (sValue.empty())
        return sDefault;
    if (sValue.front() == L'/' && IsRelativeSitePath(sValue))
        return sValue;
    // The value itself is left out of the line, as with a refused host.
    QM::Log::CMessageWriter(__FILE__, __LINE__,
                            sPluginName + L": the setting " + sSection + L"\\" + sName +
                                L" is refused (it is no path on the site); " + sDefault + L" is used");
    return sDefault;
}

void AddNewsFeed(QM::SDK::IApplication* pApp, const SSiteAddress& site, const QM::SDK::SOfferedFeed& feed,
                 const std::wstring& sPluginName)
{
    QM::SDK::IRSSReader* pNews = pApp && !feed.sPath.empty() ? pApp->GetRSSReader() : nullptr;
    if (!pNews)
        return;
    const std::wstring sPath = feed.sPathSetting.empty()
                                   ? feed.sPath
                                   : ReadPathSetting(pApp, feed.sSettingsSection, feed.sPathSetting, feed.sPath, sPluginName);
    pNews->AddFeed(site.HostAndPort(), feed.sTitle, sPath);
}

} // namespace QM::PluginKit
