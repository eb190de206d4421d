#pragma once
// Drupal's installer run through the site's local web server: the fixed code of the installer
// for each version (every value read from the request's JSON, $qm), the JSON of the settings,
// and the judgement of the answer with the plug-in's messages. Run through the kit's installer
// runner, so no value becomes code and the script is gone on every way out.

#include "Lib/pluginkit/InstallerRunner.h"

#include <functional>
#include <string>

namespace Drupal
{

class IDrupalSiteSettings;

// The installer's code for the major version (5 and 6 share one; 7; 8 and later).
std::string WriteInstallScript(int nVersion);
std::string WriteDrupal7InstallScript();
std::string WriteDrupal8InstallScript();
// The code for the settings' version.
std::string InstallScriptFor(const IDrupalSiteSettings& settings);
// The settings as the scripts read them: "admin", "adminpass", "mail", "theme", "profile",
// "dbname", "dbuser", "dbpass", "dbhost", "dbport", "sitename", "modules" (for Drupal 8 each
// blank of a module's name made "_").
std::string InstallValuesJson(const IDrupalSiteSettings& settings);

// Runs the script for the settings in the site (a folder ending with "/") at the site address.
QM::PluginKit::SInstallerAnswer RunInstallScript(const IDrupalSiteSettings& settings, const std::wstring& sSiteFolder,
                                                 const Win::CStopFlag* pStop = nullptr);

// Shows an error page (the page's file) and returns when it is closed; the default shows the
// kit's HTML error dialog.
using ShowErrorPageFn = std::function<void(const std::wstring& sPage)>;
// Returns for success; otherwise throws CDrupalExeption: "Cancelled" after a stop, the memory
// message for "need memory :" and a limit, "Cannot execute installation script" for no answer,
// and for any other answer the same after the page was shown (written 0600 into the plug-in's
// private state folder sPageFolder, removed once it is closed).
void CheckInstallAnswer(const QM::PluginKit::SInstallerAnswer& answer, const std::wstring& sPageFolder,
                        const ShowErrorPageFn& fnShow = {});

} // namespace Drupal
