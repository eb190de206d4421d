#pragma once
// What the Vellum site wizard hands the site creator once Finish passed its checks: the values
// the user typed into the six pages, and the folder of the new project. The creator raises a
// CVellumProjectExeption for what ends the creation; the wizard shows its message and stays
// open, so that Finish can run the creation again over what the failed run left.

#include "Lib/pluginkit/PluginException.h"

#include <string>

namespace Vellum
{

// The Vellum plug-in's project error; the name keeps the spelling other code knows it by.
class CVellumProjectExeption : public QM::PluginKit::CPluginException
{
public:
    using CPluginException::CPluginException;
};

// The values of a new site, one per page control (the control's name beside each).
struct SVellumSiteValues
{
    std::wstring sDbHost;       // "dbhost"
    std::wstring sDbPort;       // "dbport", as typed
    int nDbPort = 0;            // its decimal value; 0 (the client's default port) for an empty text
    std::wstring sDbName;       // "dbname"
    std::wstring sTablePrefix;  // "tabprefix"
    std::wstring sDbUser;       // "dbusname"
    std::wstring sDbPassword;   // "dbpass"
    std::wstring sRootName;     // "rootname": the login that creates the database user
    std::wstring sRootPassword; // "rootpass"
    std::wstring sAdminLogin;   // "adminlogin"
    std::wstring sAdminPassword;   // "adminpass"
    std::wstring sConfirmPassword; // "confirmpass"
    std::wstring sAdminMail;    // "adminmail"
    std::wstring sSiteName;     // "sitename"
    std::wstring sSecret;       // "secret"
    std::wstring sFtpHost;      // "ftphost"
    std::wstring sFtpPort;      // "ftpport"
    std::wstring sFtpUser;      // "ftpuser"
    std::wstring sFtpPassword;  // "ftppass"
    std::wstring sFtpRoot;      // "ftproot"
    bool bFtpEnable = false;    // "ftenable"
    std::wstring sTmpPath;      // "tmppath"
    std::wstring sLogPath;      // "logpath"
    std::wstring sMailFrom;     // "mailfrom"
    std::wstring sFromName;     // "fromname"
    std::wstring sVellumVersion; // "vellumver": "3.x" or "2.5"

    bool operator==(const SVellumSiteValues&) const = default;

    // Every value back to its empty state, the passwords and the secret overwritten first.
    void Clear();
    // Stores the value of the control of that name; a name of no value is ignored.
    void Set(const std::wstring& sName, const std::wstring& sValue);
};

class IVellumSiteCreator
{
public:
    virtual ~IVellumSiteCreator() = default;
    // Makes the site in the project's folder from the values; raises CVellumProjectExeption.
    virtual void Run(const std::wstring& sFolder, const SVellumSiteValues& values) = 0;
};

} // namespace Vellum
