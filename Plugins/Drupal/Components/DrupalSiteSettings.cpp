#include "Plugins/Drupal/Components/DrupalSiteSettings.h"

#include <algorithm>
#include <cwchar>

namespace Drupal
{

void WipeText(std::wstring& s)
{
    std::fill(s.begin(), s.end(), L'\0');
    s.clear();
}

SSiteSettingsValues SSiteSettingsValues::CopyOf(const IDrupalSiteSettings& source)
{
    SSiteSettingsValues v;
    v.sAdminLogin = source.GetAdminLogin();
    v.sAdminPassword = source.GetAdminPassword();
    v.sAdminMail = source.GetAdminMail();
    v.sProjectUrl = source.GetProjectUrl();
    v.sTheme = source.GetTheme();
    v.aModules = source.GetSelectedModules();
    v.aPages = source.GetSelectedPages();
    v.sDbHost = source.GetDbHost();
    v.sDbPort = source.GetDbPort();
    v.nDbPortNumber = source.GetDbPortNumber();
    v.sDbName = source.GetDbName();
    v.sDbUser = source.GetDbUser();
    v.sDbPassword = source.GetDbPassword();
    v.sTablePrefix = source.GetTablePrefix();
    v.sRootName = source.GetRootName();
    v.sRootPassword = source.GetRootPassword();
    v.nDrupalVersion = source.GetDrupalVersion();
    v.sProfile = source.GetProfile();
    v.bCreateUser = source.GetCreateUser();
    v.bUseSmarty = source.GetUseSmarty();
    v.sProjectName = source.GetProjectName();
    return v;
}

void SSiteSettingsValues::ClearPasswords()
{
    WipeText(sAdminPassword);
    WipeText(sDbPassword);
    WipeText(sRootPassword);
}

unsigned SSiteSettingsValues::GetDbPortNumber() const
{
    if (nDbPortNumber != 0 || sDbPort.empty())
        return nDbPortNumber;
    return static_cast<unsigned>(std::wcstoul(sDbPort.c_str(), nullptr, 10));
}

} // namespace Drupal
