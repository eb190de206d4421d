#include "Plugins/Brisk/Components/BriskEndpoints.h"

namespace Brisk
{

namespace
{

constexpr wchar_t kPluginName[] = L"Brisk Plugin";

} // namespace

QM::PluginKit::SSiteAddress SiteAddress(QM::SDK::IApplication* pApp)
{
    return QM::PluginKit::ReadHostSetting(pApp, kSettingsSection, kSiteUrlSetting, kSiteUrlDefault, kPluginName);
}

std::wstring DownloadPageUrl(QM::SDK::IApplication* pApp)
{
    return SiteAddress(pApp).Url(kDownloadPath);
}

QM::PluginKit::SSiteAddress FileHost(QM::SDK::IApplication* pApp)
{
    return QM::PluginKit::ReadHostSetting(pApp, kSettingsSection, kFileHostSetting, kFileHostDefault, kPluginName);
}

} // namespace Brisk
