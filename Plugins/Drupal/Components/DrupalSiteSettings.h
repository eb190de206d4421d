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

} // namespace Drupal
