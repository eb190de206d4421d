#include "Plugins/Blogstead/Components/Project/BXProjectCreator.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/localserver/LocalPhpServer.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/pluginkit/FrameworkSiteCreator.h"
#include "Lib/pluginkit/Texts.h"
#include "Plugins/Blogstead/Components/Project/BXInstallScript.h"
#include "Plugins/Blogstead/Components/Project/BXSiteConfig.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Net/Fetch.h"
#include "Win/Path.h"

#include <cctype>
#include <optional>

namespace Blogstead
{

namespace
{

using QM::PluginKit::Tr;

constexpr const char* kCreatorSource = "Components/Project/BXProjectCreator";
constexpr const char* kCannotExecute = "Cannot execute installation script";
constexpr const char* kCheckUrl = "Check you project url";
// The bar's total while a download's size is unknown.
constexpr std::uint64_t kGuessedBytes = 3000000;

[[noreturn]] void ThrowCreation(const std::wstring& sText, int nLine)
{
    throw CBXProjectExeption(sText, nLine, kCreatorSource);
}

void ThrowCreationAt(const std::wstring& sText, int nLine, const char*)
{
    ThrowCreation(sText, nLine);
}

std::wstring CreatorSetting(QM::SDK::IApplication* pApp, const wchar_t* pszName)
{
    QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr;
    return pStore ? pStore->ReadString(kBlogsteadSection, pszName) : std::wstring();
}

// Scheme, host and port as they are reached (the scheme's own port when none is written).
bool SameOrigin(const std::wstring& sA, const std::wstring& sB)
{
    Win::Path::SUrlParts a, b;
    if (!Win::Path::ParseUrl(sA, a) || !Win::Path::ParseUrl(sB, b))
        return false;
    const auto port = [](const Win::Path::SUrlParts& p) { return p.nPort != -1 ? p.nPort : p.sScheme == L"https" ? 443 : 80; };
    return a.sScheme == b.sScheme && a.sHost == b.sHost && port(a) == port(b);
}

// The SHA-256 a published text opens with ("<64 digits>" alone or followed by a blank and the
// file's name); empty for any other text.
std::string PublishedSha256(const std::string& sText)
{
    std::size_t n = 0;
    while (n < sText.size() && std::isspace(static_cast<unsigned char>(sText[n])))
        ++n;
    std::string sHash;
    for (; n < sText.size() && sHash.size() < 64 && std::isxdigit(static_cast<unsigned char>(sText[n])); ++n)
        sHash += static_cast<char>(std::tolower(static_cast<unsigned char>(sText[n])));
    if (sHash.size() != 64 || (n < sText.size() && !std::isspace(static_cast<unsigned char>(sText[n]))))
        return {};
    return sHash;
}

} // namespace

QM::PluginKit::FArchiveSource LatestPackageSource(QM::SDK::IApplication* pApp)
{
    return [pApp](std::wstring& sWhy) -> std::optional<QM::PluginKit::SArchiveOffer>
    {
        std::wstring sUrl = CreatorSetting(pApp, kLatestPackageName);
        if (sUrl.empty())
            sUrl = kDefaultLatestPackage;
        std::wstring sHashUrl = CreatorSetting(pApp, kLatestPackageSha256Name);
        if (sHashUrl.empty())
            sHashUrl = sUrl + L".sha256";
        if (!QM::PluginKit::IsFetchableIndexUrl(sUrl))
        {
            sWhy = L"The latest package's address " + sUrl + L" is not one to download from";
            return std::nullopt;
        }
        // A hash from elsewhere would let a second host vouch for the first one's file.
        if (!QM::PluginKit::IsFetchableIndexUrl(sHashUrl) || !SameOrigin(sUrl, sHashUrl))
        {
            sWhy = L"The SHA-256 address " + sHashUrl + L" is not on the latest package's host";
            return std::nullopt;
        }
        Win::SFetch fetch;
        fetch.sUrl = sHashUrl;
        fetch.nMaxBytes = 4096;
        fetch.nTotalTimeoutMs = 60000;
        const Win::SFetchResult fetched = Win::Fetch(fetch);
        if (!fetched.Ok())
        {
            sWhy = L"No SHA-256 of the latest package: " + fetched.sMessage;
            return std::nullopt;
        }
        QM::PluginKit::SArchiveOffer offer;
        offer.sSha256 = PublishedSha256(fetched.text);
        if (offer.sSha256.empty())
        {
            sWhy = L"No SHA-256 of the latest package in " + sHashUrl;
            return std::nullopt;
        }
        offer.sUrl = sUrl;
        offer.nBarSize = kGuessedBytes;
        return offer;
    };
}

void CheckInstallerAnswer(const QM::PluginKit::SInstallerAnswer& answer, const std::wstring& sPageFolder,
                          const QM::PluginKit::FShowErrorPage& fnShow)
{
    using EOutcome = QM::PluginKit::SInstallerAnswer::EOutcome;
    const std::wstring sCannot = Tr(kCannotExecute) + L"\n" + Tr(kCheckUrl);
    switch (answer.eOutcome)
    {
    case EOutcome::Success: return;
    case EOutcome::Stopped: ThrowCreation(L"Cancelled", __LINE__);
    case EOutcome::NoAnswer:
    case EOutcome::Refused: ThrowCreation(sCannot + L"\n" + answer.sMessage, __LINE__);
    case EOutcome::Answered: break;
    }
    QM::PluginKit::ShowAnswerPage(answer.sBody, sPageFolder, L"bxinsterr-", fnShow);
    ThrowCreation(sCannot, __LINE__);
}

void CBXProjectCreator::Run(const std::wstring& sFolder, const SBXSiteValues& given)
{
    SBXSiteValues values = given;
    struct SWipe
    {
        SBXSiteValues& values;
        ~SWipe() { values.Clear(); }
    } wipe{values};

    // The program's own server of the folder serves a site the wizard gave no address for.
    if (values.sProjectUrl.empty())
    {
        try
        {
            Win::CreateFolder(sFolder, true, 0755);
        }
        catch (const Win::CFileError& e)
        {
            ThrowCreation(L"Cannot create " + sFolder + L": " + Win::FromUtf8(e.what()), __LINE__);
        }
        QM::Base::ILocalPhpServers* pServers = QM::Base::FindSharedLocalServers(m_pApp);
        values.sProjectUrl = pServers ? pServers->GetRootUrl(sFolder) : std::wstring();
        if (values.sProjectUrl.empty())
            ThrowCreation(Tr(kCannotExecute) + L"\n" + L"No local web server serves " + sFolder, __LINE__);
    }

    QM::PluginKit::SFrameworkSiteRecipe recipe;
    recipe.sPluginName = L"Blogstead";
    recipe.sPackage = L"blogstead";
    recipe.sVersion = L"latest";
    recipe.sIndexElement = L"blogstead";
    recipe.nGuessedBytes = kGuessedBytes;
    recipe.aLayout = {L"wp-load.php", L"wp-config-sample.php", L"wp-admin/includes/upgrade.php"};
    recipe.sDownloadCaption = kDownloadingStep;
    recipe.sCannotDownload = Tr("Cannot download blogstead");
    recipe.mysql.fnRaise = &ThrowCreationAt;
    recipe.fnRaise = [](const std::wstring& sText, int nLine) { ThrowCreation(sText, nLine); };
    recipe.fnFirstSource = LatestPackageSource(m_pApp);
    recipe.fnConfigure = [&values](const std::wstring& sSite, const QM::PluginKit::SFrameworkSiteAnswers&)
    { WriteSiteConfig(sSite, values); };
    // The installer runs once the database is there; its answer is judged back on the
    // user-interface thread, where an error page can be shown.
    std::optional<QM::PluginKit::SInstallerAnswer> answer;
    recipe.fnFillDatabase = [&values, &answer](const std::wstring& sSite, const QM::PluginKit::SFrameworkSiteAnswers&,
                                               QM::PluginKit::CMySqlProvisioner&, const Win::CStopFlag& stop,
                                               const QM::PluginKit::SWorkReports& reports)
    {
        reports.fnStep(kInstallingStep, 0);
        answer = RunInstaller(sSite, values, &stop);
    };

    QM::PluginKit::SFrameworkSiteAnswers answers = QM::PluginKit::DbAnswersOfValues(values);
    answers.sProjectUrl = values.sProjectUrl;
    QM::PluginKit::CreateFrameworkSite(m_pApp, recipe, sFolder, std::move(answers), m_pParent);
    if (!answer)
        ThrowCreation(Tr(kCannotExecute) + L"\n" + Tr(kCheckUrl), __LINE__);
    CheckInstallerAnswer(*answer, QM::PluginKit::StateFolder(L"Blogstead") + L"/", m_fnShowPage);
}

} // namespace Blogstead
