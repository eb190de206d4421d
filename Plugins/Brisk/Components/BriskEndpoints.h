#pragma once
// The framework's web presence as the plug-in reaches it: host settings of the section "Brisk",
// each an https address whose shipped value is a placeholder under the reserved ".example"
// domain, for the owner to set. "SiteUrl" is the site's root: the home page ("Go to " and its
// host), the help pages (their locations appended) and the download page ("/download/").
// "FileHost" is the only host whose release archives the creator takes from that page. A value
// that is not a bare https address (plain http to another host than the loopback, user
// information, a path) is refused and the placeholder used, with a log line.

#include "Lib/pluginkit/HostSetting.h"

namespace QM::SDK
{
class IApplication;
}

namespace Brisk
{

inline constexpr wchar_t kSettingsSection[] = L"Brisk";
inline constexpr wchar_t kSiteUrlSetting[] = L"SiteUrl";
inline constexpr wchar_t kSiteUrlDefault[] = L"https://brisk.example";
inline constexpr wchar_t kDownloadPath[] = L"/download/";
inline constexpr wchar_t kFileHostSetting[] = L"FileHost";
inline constexpr wchar_t kFileHostDefault[] = L"https://files.brisk.example";

QM::PluginKit::SSiteAddress SiteAddress(QM::SDK::IApplication* pApp);
// The download page: the site's root with "/download/".
std::wstring DownloadPageUrl(QM::SDK::IApplication* pApp);
QM::PluginKit::SSiteAddress FileHost(QM::SDK::IApplication* pApp);

} // namespace Brisk
