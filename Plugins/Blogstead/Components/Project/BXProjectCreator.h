#pragma once
// The Blogstead site creator behind the site wizard's Finish: the CMS package (the latest package
// with the SHA-256 its host publishes beside it, then the signed download index's entry, then a
// kept archive of a hash the run knows), unpacked into the project folder without its top folder;
// wp-config.php from the package's sample; the database user with its rights and the database
// (utf8mb4); then the CMS's own installer run through the local web server that serves the site at
// the wizard's address. The steps run on a worker under one progress window, and Cancel ends
// them. An installer that answered with something else than success shows its page and ends the
// run with "Cannot execute installation script".

#include "Lib/pluginkit/HtmlErrorDlg.h"
#include "Lib/pluginkit/InstallerRunner.h"
#include "Lib/pluginkit/PackageAcquirer.h"
#include "Plugins/Blogstead/Components/Project/BXSiteCreator.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace Win
{
class CWnd;
}

namespace Blogstead
{

// The settings of the package's first source: its address (https; the CMS's latest package) and
// the address of the text giving its SHA-256 (https on the same host; the package's address with
// ".sha256" after it when unset).
inline constexpr const wchar_t* kBlogsteadSection = L"Blogstead";
inline constexpr const wchar_t* kLatestPackageName = L"LatestPackage";
inline constexpr const wchar_t* kLatestPackageSha256Name = L"LatestPackageSha256Url";
inline constexpr const wchar_t* kDefaultLatestPackage = L"https://www.blogstead.example/latest.zip";

// The step captions of the creation's progress window.
inline constexpr const wchar_t* kDownloadingStep = L"Downloading Blogstead";
inline constexpr const wchar_t* kInstallingStep = L"Running the Blogstead installer";

// The latest package as a source: used only when its SHA-256 can be read from the published text
// (its first 64 hexadecimal digits, as sha256sum writes them) on the package's own host.
QM::PluginKit::FArchiveSource LatestPackageSource(QM::SDK::IApplication* pApp);

// Returns for an installer that made the site; raises CBXProjectExeption otherwise: "Cancelled"
// after a stop, "Cannot execute installation script" + "\n" + "Check you project url" (with the
// reason when nothing answered), an answer's page shown first (from sPageFolder, removed after).
void CheckInstallerAnswer(const QM::PluginKit::SInstallerAnswer& answer, const std::wstring& sPageFolder,
                          const QM::PluginKit::FShowErrorPage& fnShow = {});

class CBXProjectCreator final : public IBXSiteCreator
{
public:
    void Init(QM::SDK::IApplication* pApp) { m_pApp = pApp; }
    void SetParent(Win::CWnd* pParent) { m_pParent = pParent; }
    // Shows an installer's error page; the kit's dialog when unset.
    void SetErrorPageShower(QM::PluginKit::FShowErrorPage fnShow) { m_fnShowPage = std::move(fnShow); }
    // User-interface thread. With no project address the site is served by the program's own
    // local web server of the folder.
    void Run(const std::wstring& sFolder, const SBXSiteValues& values) override;

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    Win::CWnd* m_pParent = nullptr;
    QM::PluginKit::FShowErrorPage m_fnShowPage;
};

} // namespace Blogstead
