#pragma once
// What the Blogstead site wizard hands the site creator once Finish passed its checks: the values
// the user typed into the three pages, and the folder of the new project. The creator raises a
// CBXProjectExeption for what ends the creation; the wizard shows its message and stays open, so
// that Finish can run the creation again over what the failed run left.

#include "Lib/pluginkit/PluginException.h"

#include <string>

namespace Blogstead
{

// The Blogstead plug-in's project error; the name keeps the spelling other code knows it by.
class CBXProjectExeption : public QM::PluginKit::CPluginException
{
public:
    using CPluginException::CPluginException;
};

// The values of a new site, one per page control (the control's name beside each).
struct SBXSiteValues
{
    std::wstring sDbHost;          // "dbhost"
    std::wstring sDbPort;          // "dbport", as typed
    int nDbPort = 0;               // its decimal value; 0 (the client's default port) for an empty text
    std::wstring sDbName;          // "dbname"
    std::wstring sTablePrefix;     // "tabprefix"
    std::wstring sDbUser;          // "dbusname"
    std::wstring sDbPassword;      // "dbpass"
    std::wstring sRootName;        // "rootname": the login that creates the database user
    std::wstring sRootPassword;    // "rootpass"
    std::wstring sProjectUrl;      // "projecturl": the site on the local web server
    std::wstring sBlogTitle;       // "blogtitle"
    std::wstring sAdminLogin;      // "adminlogin"
    std::wstring sAdminPassword;   // "adminpass"
    std::wstring sConfirmPassword; // "confirmpass"
    std::wstring sAdminMail;       // "adminmail"
    bool bPublic = false;          // "public": search engines may list the site

    bool operator==(const SBXSiteValues&) const = default;

    // Every value back to its empty state, the passwords overwritten first.
    void Clear();
    // Stores the value of the control of that name; a name of no value is ignored.
    void Set(const std::wstring& sName, const std::wstring& sValue);
};

class IBXSiteCreator
{
public:
    virtual ~IBXSiteCreator() = default;
    // Makes the site in the project's folder from the values; raises CBXProjectExeption.
    virtual void Run(const std::wstring& sFolder, const SBXSiteValues& values) = 0;
};

} // namespace Blogstead
