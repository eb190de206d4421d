#include "Plugins/Drupal/Components/DrupalPackages.h"

#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/Download.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Drupal
{

namespace
{

using QM::PluginKit::FArchiveSource;
using QM::PluginKit::SArchiveOffer;

// The bar's total while a download's size is unknown: about a release's size.
constexpr std::uint64_t kGuessedReleaseBytes = 3200000;

struct SVersionRules
{
    int nMajor;
    // The acquirer's version text where a source names none.
    const wchar_t* pszVersion;
    // The index's package.
    const wchar_t* pszIndexPackage;
    // A path every release of the version has.
    const wchar_t* pszLayout;
};

constexpr SVersionRules kDrupal7{7, L"7", L"drupal7", L"includes/bootstrap.inc"};
constexpr SVersionRules kDrupal8{8, L"8", L"drupal81", L"core/lib/Drupal.php"};

bool IsMachineName(const std::wstring& sName)
{
    if (sName.empty() || sName.size() > 128)
        return false;
    for (const wchar_t c : sName)
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_'))
            return false;
    return true;
}

// "…/drupal-8.0.0.rc1.zip" gives "8.0.0.rc1"; empty when the address names no such file.
std::wstring VersionOfArchive(const std::wstring& sUrl)
{
    const std::wstring sName = sUrl.substr(sUrl.rfind(L'/') + 1);
    const std::wstring sHead = L"drupal-";
    const std::wstring sTail = L".zip";
    if (sName.size() <= sHead.size() + sTail.size() || sName.compare(0, sHead.size(), sHead) != 0 ||
        sName.compare(sName.size() - sTail.size(), sTail.size(), sTail) != 0)
        return {};
    return sName.substr(sHead.size(), sName.size() - sHead.size() - sTail.size());
}

QM::PluginKit::SAcquireResult Acquire(const SPackageRequest& request, const std::wstring& sSite,
                                      const SVersionRules& rules, FArchiveSource first)
{
    const QM::PluginKit::CPackageAcquirer acquirer(
        request.pApp, L"Drupal", L"drupal", rules.pszVersion,
        QM::PluginKit::ReadKnownReleases(QM::PluginKit::DataFile(request.pApp, L"DrupalData/releases.xml"),
                                         L"Drupal"));
    QM::PluginKit::SUnpackPlan plan;
    plan.sTarget = sSite;
    plan.bStrip = true;
    plan.sCaption = L"Unpacking files";
    plan.aLayout = {rules.pszLayout};
    plan.sProjectFile = request.sProjectFile;
    plan.bConfirmed = request.pWorker != nullptr;
    QM::PluginKit::SAcquireResult result =
        acquirer.Acquire({std::move(first), QM::PluginKit::IndexArchiveSource(request.pApp, rules.pszIndexPackage, kGuessedReleaseBytes)}, plan,
                         L"Downloading Drupal", request.pParent, request.pWorker);
    if (!result.bOk || request.sTheme.empty())
        return result;
    const std::wstring sTheme = ThemeArchive(request.pApp, rules.nMajor, request.sTheme);
    if (sTheme.empty())
    {
        result.aWarnings.push_back(L"The theme \"" + request.sTheme + L"\" is no theme name; no theme was added");
        return result;
    }
    if (!Win::IsFile(sTheme))
        return result;
    const std::wstring sThemeFolder = Win::Path::Join(sSite, L"themes/" + request.sTheme);
    QM::PluginKit::SUnpackResult theme;
    if (const QM::PluginKit::SOnWorker* pWorker = request.pWorker)
    {
        pWorker->reports.fnStep(L"Unpacking theme", 0);
        theme = QM::PluginKit::UnzipArchive(sTheme, sThemeFolder, true, {}, {}, pWorker->pStop,
                                            pWorker->reports.fnProgress);
    }
    else
        theme = QM::PluginKit::UnzipWithProgress(request.pApp, sTheme, sThemeFolder, true, {},
                                                 L"Unpacking theme", request.pParent);
    // The site works with the release's own themes: a theme that fails is a warning.
    if (!theme.bOk)
        result.aWarnings.push_back(sTheme + L": " + theme.sFailedEntry + L": " + theme.sReason);
    return result;
}

} // namespace

std::wstring ThemeArchive(QM::SDK::IApplication* pApp, int nMajor, const std::wstring& sTheme)
{
    if (!IsMachineName(sTheme))
        return {};
    return QM::PluginKit::DataFile(pApp, L"DrupalData/Drupal" + std::to_wstring(nMajor) + L"/Src/themes/" + sTheme +
                                             L".zip");
}

QM::PluginKit::SAcquireResult AcquireDrupal7Package(const SPackageRequest& request, const std::wstring& sSite)
{
    QM::SDK::IApplication* pApp = request.pApp;
    FArchiveSource fixed = [pApp](std::wstring&) -> std::optional<SArchiveOffer>
    {
        SArchiveOffer offer;
        offer.sUrl = QM::PluginKit::GetDrupal7FallbackUrl(pApp);
        offer.nBarSize = kGuessedReleaseBytes;
        offer.sVersion = L"7.41";
        return offer;
    };
    return Acquire(request, sSite, kDrupal7, std::move(fixed));
}

QM::PluginKit::SAcquireResult AcquireDrupal8Package(const SPackageRequest& request, const std::wstring& sSite)
{
    QM::SDK::IApplication* pApp = request.pApp;
    FArchiveSource page = [pApp](std::wstring& sWhy) -> std::optional<SArchiveOffer>
    {
        const std::optional<QM::PluginKit::CReleasePageLookup::SFound> found = QM::PluginKit::FindDrupal8ReleaseUrl(pApp);
        if (!found)
        {
            sWhy = L"The project page gives no Drupal 8 release with its SHA-256";
            return std::nullopt;
        }
        SArchiveOffer offer;
        offer.sUrl = found->sArchiveUrl;
        offer.sSha256 = found->sSha256;
        offer.nBarSize = kGuessedReleaseBytes;
        offer.sVersion = VersionOfArchive(found->sArchiveUrl);
        return offer;
    };
    return Acquire(request, sSite, kDrupal8, std::move(page));
}

} // namespace Drupal
