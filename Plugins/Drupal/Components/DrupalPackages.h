#pragma once
// The Drupal 7 and Drupal 8 releases an empty site is made from, brought into the site folder by
// the kit's package acquirer from the first of their sources that works, in this order:
//
//   Drupal 7: the file server's 7.41 archive, then the download index's "drupal7" package;
//   Drupal 8: the newest release of the CMS's project page, then the index's "drupal81" package.
//
// A source is tried only with the archive's SHA-256: from the index, from the release page, or
// from the plug-in's table of known releases (DrupalData/releases.xml). A verified archive is
// kept in the plug-in's per-user folder by version and hash and serves the next site without a
// request; the release is unpacked aside and reaches the site only with its layout
// (includes/bootstrap.inc, core/lib/Drupal.php). Then, whichever source served, the chosen
// theme's archive shipped with the plug-in (DrupalData/Drupal7/Src/themes/<theme>.zip, or
// Drupal8) is unpacked into <site>/themes/<theme> when there is one.
//
// On the user-interface thread, the downloads and unpackings run on workers while their progress
// windows show ("Downloading Drupal", "Unpacking files", "Unpacking theme"); on the worker of a
// site creation, they are steps of its window.

#include "Lib/pluginkit/PackageAcquirer.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace Win
{
class CWnd;
}

namespace Drupal
{

// What the creator gives the acquisition.
struct SPackageRequest
{
    QM::SDK::IApplication* pApp = nullptr;
    // The theme the wizard chose (a machine name: letters, digits, "_"); empty: none.
    std::wstring sTheme;
    // The project file the project manager has already put into the site folder.
    std::wstring sProjectFile;
    Win::CWnd* pParent = nullptr;
    // Set when the creation runs on a worker under its own progress window: the steps show there
    // and stop with its Cancel. The caller has then asked about a folder that holds files.
    const QM::PluginKit::SOnWorker* pWorker = nullptr;
};

// True (converted) when the release was unpacked into the site folder; the warnings say what
// each source passed over did, and what became of the theme.
QM::PluginKit::SAcquireResult AcquireDrupal7Package(const SPackageRequest& request, const std::wstring& sSite);
QM::PluginKit::SAcquireResult AcquireDrupal8Package(const SPackageRequest& request, const std::wstring& sSite);

// The shipped archive of the theme for Drupal nMajor (7 or 8), whether or not it exists; empty for
// a name that is no machine name.
std::wstring ThemeArchive(QM::SDK::IApplication* pApp, int nMajor, const std::wstring& sTheme);

} // namespace Drupal
