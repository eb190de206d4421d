#pragma once
// The host names a plug-in reaches (its maker's download server, a CMS's site, a file server,
// the API documentation) are settings of the plug-in's section, each with an https default; a
// test points one at its loopback server. A setting is only ever used as a host: every address
// is built from the scheme, host and port read here, never by pasting the setting's text.

#include <optional>
#include <string>
#include <string_view>

namespace QM::SDK
{
class IApplication;
struct SOfferedFeed;
} // namespace QM::SDK

namespace QM::PluginKit
{

// The scheme, host and port of a host setting.
struct SSiteAddress
{
    std::wstring sScheme = L"https";
    std::wstring sHost;
    int nPort = -1;

    // "host" or "host:port" ("[::1]:port" for an IPv6 host), as the news reader takes it.
    std::wstring HostAndPort() const;
    // The address of a path on the host; sPath starts with "/" (one is put in front otherwise).
    std::wstring Url(std::wstring_view sPath = L"/") const;
    // The address of the host itself, with no path ("https://host" or "https://host:port"), for
    // a site whose root is named without a trailing slash.
    std::wstring Root() const;
};

// 127.0.0.1, ::1 or localhost (in any case), judged as written: nothing is looked up.
bool IsLoopbackHost(std::wstring_view sHost);

// The address a setting's value names: "host", "host:port", or "https://host[:port]" with at
// most a "/" after it; "http://" only for a loopback host (a test's server). Refused (no value,
// and the reason in *pReason) are an empty value, user information ("user:pw@host"), a path,
// query or fragment, another scheme, plain http to another host, and what is no address.
std::optional<SSiteAddress> ParseHostSetting(std::wstring_view sValue, std::wstring* pReason = nullptr);

// The value sName of the settings key sSection ("Plugins\\Drupal") of the application's store,
// parsed as above. A missing or empty value gives sDefault; a refused one gives sDefault too,
// with a log line naming the plug-in, the setting and the reason. sDefault must itself be an
// https address (a plug-in that ships another raises CPluginException).
SSiteAddress ReadHostSetting(QM::SDK::IApplication* pApp, const std::wstring& sSection, const std::wstring& sName,
                             const std::wstring& sDefault, const std::wstring& sPluginName);

// Whether a path from a setting or a data file may follow a site's address and stay a path on
// that site: one with a scheme, a "//", a ".." step (also written with "%2e"), a backslash or a
// control character is refused.
bool IsRelativeSitePath(std::wstring_view sPath);

// The value sName of the settings key sSection as a path on the plug-in's site ("/news/feed/"):
// it must start with "/" and pass IsRelativeSitePath. A missing or empty value gives sDefault; a
// refused one gives sDefault too, with a log line naming the plug-in and the setting.
std::wstring ReadPathSetting(QM::SDK::IApplication* pApp, const std::wstring& sSection, const std::wstring& sName,
                             const std::wstring& sDefault, const std::wstring& sPluginName);

// Adds a plug-in's news feed to the program's news reader: the site's host and port, the feed's
// title and its path, the path setting's value when the feed names one. Nothing without a news
// reader or a feed path.
void AddNewsFeed(QM::SDK::IApplication* pApp, const SSiteAddress& site, const QM::SDK::SOfferedFeed& feed,
                 const std::wstring& sPluginName);

} // namespace QM::PluginKit
