#pragma once
// The CMS's own installer run through the site's local web server, from a script in the site's
// wp-admin folder: the fixed code of the installer, every value read from the request's JSON
// ($qm), never written into the script. The script prints the kit's success text only when
// wp_install gave the new administrator's id; otherwise it prints the installer's error. Run
// through the kit's installer runner, so the script has a name nobody can guess, answers this
// machine with the one-time key alone and is gone on every way out. The password reaches wp_install
// slashed, as the CMS's own installer hands it over and as its login form compares it, so that a
// password holding a quote or a backslash logs in.

#include "Lib/pluginkit/InstallerRunner.h"
#include "Plugins/Blogstead/Components/Project/BXSiteCreator.h"

#include <string>

namespace Blogstead
{

// The installer's PHP code (without "<?php").
std::string InstallCode();
// The values the code reads: "blogtitle", "adminlogin", "adminpass", "adminmail", "public" (1 or 0).
std::string InstallValuesJson(const SBXSiteValues& values);
// Runs the installer of the site in sFolder, served at the values' project address.
QM::PluginKit::SInstallerAnswer RunInstaller(const std::wstring& sFolder, const SBXSiteValues& values,
                                             const Win::CStopFlag* pStop = nullptr);

} // namespace Blogstead
