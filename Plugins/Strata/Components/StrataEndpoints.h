#pragma once
// The framework's web presence as the plug-in reaches it: three host settings of the section
// "Strata", each an https address whose shipped value is a placeholder under the reserved
// ".example" domain, for the owner to set. The site's home page ("Go to " and its host), the
// installer's host (the creator fetches "/installer" from it) and the API documentation's base
// (the help index's locations are appended to it). A value that is not a bare https address
// (plain http to another host than the loopback, user information, a path) is refused and the
// placeholder used, with a log line.

#include "Lib/pluginkit/HostSetting.h"

namespace QM::SDK
{
class IApplication;
}

namespace Strata
{

inline constexpr wchar_t kSettingsSection[] = L"Strata";
inline constexpr wchar_t kSiteUrlSetting[] = L"SiteUrl";
inline constexpr wchar_t kSiteUrlDefault[] = L"https://strata.example";
inline constexpr wchar_t kInstallerHostSetting[] = L"InstallerHost";
inline constexpr wchar_t kInstallerHostDefault[] = L"https://installer.strata.example";
inline constexpr wchar_t kInstallerPath[] = L"/installer";
inline constexpr wchar_t kApiDocsUrlSetting[] = L"ApiDocsUrl";
inline constexpr wchar_t kApiDocsUrlDefault[] = L"https://api.strata.example";

QM::PluginKit::SSiteAddress SiteAddress(QM::SDK::IApplication* pApp);
QM::PluginKit::SSiteAddress InstallerHost(QM::SDK::IApplication* pApp);
// The installer's own address: the installer host with "/installer".
std::wstring InstallerUrl(QM::SDK::IApplication* pApp);
QM::PluginKit::SSiteAddress ApiDocsAddress(QM::SDK::IApplication* pApp);

} // namespace Strata
