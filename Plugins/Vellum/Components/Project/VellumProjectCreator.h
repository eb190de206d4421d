#pragma once
// The Vellum site creator behind the site wizard's Finish: the CMS release of the chosen line
// (its download page, then the signed download index, then a kept archive of that release, each
// only when its SHA-256 checks), "configuration.php" from the release's template, the database
// user with its rights, the database, the CMS's tables and sample content, the administrator and
// the removal of the web installer. The steps are the kit's framework site creation with Vellum's
// parts; the run happens on a worker under one progress window, and Cancel ends it.

#include "Plugins/Vellum/Components/Project/VellumSiteCreator.h"

#include <functional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::PluginKit
{
namespace MySql
{
class ISession;
}
} // namespace QM::PluginKit
namespace Win
{
class CWnd;
}

namespace Vellum
{

// The settings of the release's sources: the section, the download page's address (https) and
// the file server a relative package link of the page is put behind.
inline constexpr const wchar_t* kVellumSection = L"Vellum";
inline constexpr const wchar_t* kDownloadPageName = L"DownloadPage";
inline constexpr const wchar_t* kFileServerName = L"FileServer";
inline constexpr const wchar_t* kDefaultDownloadPage = L"https://www.vellum.example/download";
inline constexpr const wchar_t* kDefaultFileServer = L"https://files.vellum.example";
// "1": a 2.5 site's administrator gets the old unsalted MD5 hash its release checks.
inline constexpr const wchar_t* kLegacyMd5Name = L"LegacyMd5";

// The step captions of the creation's progress window.
inline constexpr const wchar_t* kDownloadingStep = L"Downloading Vellum";
inline constexpr const wchar_t* kFillingStep = L"Filling database";

// The download page's link of the release line ("2.5" or "3.x"), its first group the link.
std::string VellumPageLinkPattern(bool bRelease25);
// A page link that does not begin with "http" put behind the file server's address.
std::wstring VellumArchiveOfLink(const std::wstring& sLink, const std::wstring& sFileServerUrl);

// Moves the release's configuration template to "configuration.php" and writes the values into
// it (owner read-write, group read). Raises CVellumProjectExeption with the path and the reason.
void WriteVellumConfiguration(const std::wstring& sFolder, const SVellumSiteValues& values);

// The administrator's password as the release checks it: a bcrypt hash ("$2y$", cost 10, a
// random salt); with bLegacyMd5 the 32 hexadecimal digits of its MD5.
std::string HashAdminPassword(const std::wstring& sPassword, bool bLegacyMd5);

// Fills buffers with random bytes (the administrator's id, the hash's salt).
using FRandomBytes = std::function<void(void*, std::size_t)>;
// An id in 1..998 that no row of the users table holds, drawn uniformly; at most 20 draws.
// Raises "Fill database error:: " when none is free or the table cannot be read.
int DrawFreeAdminId(QM::PluginKit::MySql::ISession& session, const SVellumSiteValues& values,
                    const FRandomBytes& random);
// The administrator's user row and its group row (plain inserts: a taken id or user name fails).
// sDate: the registration date "YYYY-MM-DD hh:mm:ss" (UTC).
std::vector<std::string> AdministratorStatements(QM::PluginKit::MySql::ISession& session,
                                                 const SVellumSiteValues& values, bool bRelease25, int nId,
                                                 const std::string& sPasswordHash, const std::string& sDate);

// Removes the folder's "installation" tree; raises with each path that stays and why.
void DeleteInstallation(const std::wstring& sFolder);

class CVellumProjectCreator final : public IVellumSiteCreator
{
public:
    void Init(QM::SDK::IApplication* pApp) { m_pApp = pApp; }
    void SetParent(Win::CWnd* pParent) { m_pParent = pParent; }
    void Run(const std::wstring& sFolder, const SVellumSiteValues& values) override;

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    Win::CWnd* m_pParent = nullptr;
};

} // namespace Vellum
