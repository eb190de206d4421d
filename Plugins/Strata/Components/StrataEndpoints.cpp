#include "Plugins/Strata/Components/StrataEndpoints.h"

namespace Strata
{

namespace
{

constexpr wchar_t kPluginName[] = L"Strata Plugin";

} // namespace

QM::PluginKit::SSiteAddress SiteAddress(QM::SDK::IApplication* pApp)
{
    return QM::PluginKit::ReadHostSetting(pApp, kSettingsSection, kSiteUrlSetting, kSiteUrlDefault, kPluginName);
}

QM::PluginKit::SSiteAddress InstallerHost(QM::SDK::IApplication* pApp)
{
    return QM::PluginKit::ReadHostSetting(pApp, kSettingsSection, kInstallerHostSetting, kInstallerHostDefault,
                                          kPluginName);
}

std::wstring InstallerUrl(QM::SDK::IApplication* pApp)
{
    return InstallerHost(pApp).Url(kInstallerPath);
}

QM::PluginKit::SSiteAddress ApiDocsAddress(QM::SDK::IApplication* pApp)
{
    return QM::PluginKit::ReadHostSetting(pApp, kSettingsSection, kApiDocsUrlSetting, kApiDocsUrlDefault, kPluginName);
}

} // namespace Strata
