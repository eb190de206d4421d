#pragma once
// What a site creator reads of the site wizard's settings: the wizards implement it, and the
// creators read nothing else, so a creation runs the same from a wizard or from a plain record.
// Each text comes back as a copy.

#include <string>
#include <vector>

namespace Drupal
{

class IDrupalSiteSettings
{
public:
    virtual ~IDrupalSiteSettings() = default;

    virtual std::wstring GetAdminLogin() const = 0;
    virtual std::wstring GetAdminPassword() const = 0;
    virtual std::wstring GetAdminMail() const = 0;
    virtual std::wstring GetProjectUrl() const = 0;
    virtual std::wstring GetTheme() const = 0;
    virtual const std::vector<std::wstring>& GetSelectedModules() const = 0;
    virtual const std::vector<std::wstring>& GetSelectedPages() const = 0;
    virtual std::wstring GetDbHost() const = 0;
    // The port as typed (empty: the server's default) and as a number (0 for an empty text).
    virtual std::wstring GetDbPort() const = 0;
    virtual unsigned GetDbPortNumber() const = 0;
    virtual std::wstring GetDbName() const = 0;
    virtual std::wstring GetDbUser() const = 0;
    virtual std::wstring GetDbPassword() const = 0;
    virtual std::wstring GetTablePrefix() const = 0;
    virtual std::wstring GetRootName() const = 0;
    virtual std::wstring GetRootPassword() const = 0;
    // 5, 6, 7 or 8.
    virtual int GetDrupalVersion() const = 0;
    virtual std::wstring GetProfile() const = 0;
    virtual bool GetCreateUser() const = 0;
    virtual bool GetUseSmarty() const = 0;
    virtual std::wstring GetProjectName() const = 0;
};

// The text's characters overwritten before it is emptied (a password that is no longer needed).
void WipeText(std::wstring& s);

// Every value of a settings source, copied: what a creation reads once from the wizard on the
// user-interface thread and then works from on its worker.
struct SSiteSettingsValues : IDrupalSiteSettings
{
    std::wstring sAdminLogin, sAdminPassword, sAdminMail, sProjectUrl, sTheme;
    std::vector<std::wstring> aModules, aPages;
    std::wstring sDbHost, sDbPort;
    // 0: the number of sDbPort.
    unsigned nDbPortNumber = 0;
    std::wstring sDbName, sDbUser, sDbPassword, sTablePrefix, sRootName, sRootPassword;
    int nDrupalVersion = 7;
    std::wstring sProfile;
    bool bCreateUser = true, bUseSmarty = false;
    std::wstring sProjectName;

    static SSiteSettingsValues CopyOf(const IDrupalSiteSettings& source);
    void ClearPasswords();

    std::wstring GetAdminLogin() const override { return sAdminLogin; }
    std::wstring GetAdminPassword() const override { return sAdminPassword; }
    std::wstring GetAdminMail() const override { return sAdminMail; }
    std::wstring GetProjectUrl() const override { return sProjectUrl; }
    std::wstring GetTheme() const override { return sTheme; }
    const std::vector<std::wstring>& GetSelectedModules() const override { return aModules; }
    const std::vector<std::wstring>& GetSelectedPages() const override { return aPages; }
    std::wstring GetDbHost() const override { return sDbHost; }
    std::wstring GetDbPort() const override { return sDbPort; }
    unsigned GetDbPortNumber() const override;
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

} // namespace Drupal
