#pragma once
// For tests: the site wizard's settings as a plain record, read by the creators as the wizard's.

#include "Plugins/Drupal/Components/DrupalSiteSettings.h"

namespace Drupal::Testing
{

struct SSiteSettingsRecord : IDrupalSiteSettings
{
    std::wstring sAdminLogin = L"admin", sAdminPassword = L"secret", sAdminMail = L"admin@example.test";
    std::wstring sProjectUrl = L"http://127.0.0.1/", sTheme;
    std::vector<std::wstring> aModules, aPages;
    std::wstring sDbHost = L"127.0.0.1", sDbPort, sDbName = L"site", sDbUser = L"siteuser", sDbPassword = L"sitepass";
    std::wstring sTablePrefix, sRootName, sRootPassword;
    int nDrupalVersion = 7;
    std::wstring sProfile = L"minimal";
    bool bCreateUser = true, bUseSmarty = false;
    std::wstring sProjectName = L"Site";

    std::wstring GetAdminLogin() const override { return sAdminLogin; }
    std::wstring GetAdminPassword() const override { return sAdminPassword; }
    std::wstring GetAdminMail() const override { return sAdminMail; }
    std::wstring GetProjectUrl() const override { return sProjectUrl; }
    std::wstring GetTheme() const override { return sTheme; }
    const std::vector<std::wstring>& GetSelectedModules() const override { return aModules; }
    const std::vector<std::wstring>& GetSelectedPages() const override { return aPages; }
    std::wstring GetDbHost() const override { return sDbHost; }
    std::wstring GetDbPort() const override { return sDbPort; }
    unsigned GetDbPortNumber() const override
    {
        return sDbPort.empty() ? 0u : static_cast<unsigned>(std::wcstoul(sDbPort.c_str(), nullptr, 10));
    }
    std::wstring GetDbName() const override { return sDbName; }
    std::wstring GetDbUser() const override { return sDbUser; }
    std::wstring GetDbPassword() const override { return sDbPassword; }
    std::wstring GetTablePrefix() const override { return sTablePrefix; }
    std::wstring GetRootName() const override { return sRootName; }
    std::wstring GetRootPassword() const override { return sRootPassword; }
    int GetDrupalVersion() const override { return nDrupalVersion; }
    std::wstring GetProfile() const override { return sProfile; }
    bool GetCreateUser() const override { return bCreateUser; }
    bool GetUseSmarty() const override { return bUseSmarty; }
    std::wstring GetProjectName() const override { return sProjectName; }
};

} // namespace Drupal::Testing
