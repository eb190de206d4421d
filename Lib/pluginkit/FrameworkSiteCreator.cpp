#include "Lib/pluginkit/FrameworkSiteCreator.h"
#include "Lib/pluginkit/PluginException.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/pluginkit/ConfigDbConnector.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/pluginkit/PackageAcquirer.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"

#include <exception>
#include <memory>
#include <optional>

namespace QM::PluginKit
{

namespace
{


// The release's sources in their order: the fixed release (its hash from the table of known
// releases), the index's entry, and the kept archive of a hash the run expects.
std::vector<FArchiveSource> SourcesOf(QM::SDK::IApplication* pApp, const SFrameworkSiteRecipe& recipe,
                                      const KnownReleases& known)
{
    std::vector<FArchiveSource> aSources;
    aSources.push_back(
        [pApp, &recipe](std::wstring& sWhy) -> std::optional<SArchiveOffer>
        {
            QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr;
            std::wstring sUrl = pStore ? pStore->ReadString(recipe.sReleaseUrlKey, recipe.sReleaseUrlName) : std::wstring();
            if (sUrl.empty())
                sUrl = recipe.sDefaultReleaseUrl;
            if (!IsFetchableIndexUrl(sUrl))
            {
                sWhy = L"The release address " + sUrl + L" is not one to download from";
                return std::nullopt;
            }
            SArchiveOffer offer;
            offer.sUrl = sUrl;
            offer.nBarSize = recipe.nGuessedBytes;
            offer.sVersion = recipe.sVersion;
            return offer;
        });
    // A CMS's download page stands where a framework's fixed release would.
    if (recipe.fnFirstSource)
        aSources.front() = recipe.fnFirstSource;
    auto pIndexHash = std::make_shared<std::string>();
    aSources.push_back(IndexArchiveSource(pApp, recipe.sIndexElement, recipe.nGuessedBytes, pIndexHash));
    aSources.push_back(
        [pApp, &recipe, &known, pIndexHash](std::wstring& sWhy) -> std::optional<SArchiveOffer>
        {
            const CPackageAcquirer acquirer(pApp, recipe.sPluginName, recipe.sPackage, recipe.sVersion);
            std::vector<std::string> aExpected;
            if (const auto it = known.find({recipe.sPackage, recipe.sVersion}); it != known.end())
                aExpected.push_back(it->second);
            if (!pIndexHash->empty())
                aExpected.push_back(*pIndexHash);
            for (const std::string& sHash : aExpected)
                if (Win::IsFile(acquirer.KeptArchive(sHash)))
                {
                    SArchiveOffer offer;
                    offer.sSha256 = sHash;
                    offer.sVersion = recipe.sVersion;
                    return offer;
                }
            sWhy = L"No kept archive of " + recipe.sPackage + L" " + recipe.sVersion;
            return std::nullopt;
        });
    return aSources;
}

} // namespace

SMySqlTarget MySqlTargetOf(QM::SDK::IApplication* pApp, const std::wstring& sHost, unsigned nPort)
{
    SMySqlTarget target{sHost, nPort, {}};
    if (target.sHost == L"localhost")
    {
        if (target.nPort != 0)
            target.sHost = L"127.0.0.1";
        else if (QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr)
            target.sSocket = pStore->ReadString(L"MySQL", L"Socket");
    }
    if (target.nPort == 0)
        target.nPort = 3306;
    return target;
}

unsigned LeadingNumber(const std::wstring& sText)
{
    unsigned long long n = 0;
    std::size_t i = 0;
    for (; i < sText.size() && sText[i] >= L'0' && sText[i] <= L'9'; ++i)
    {
        n = n * 10 + static_cast<unsigned>(sText[i] - L'0');
        if (n > 0xFFFFFFFFull)
            return 0;
    }
    return static_cast<unsigned>(n);
}

unsigned SFrameworkSiteAnswers::PortNumber() const
{
    return LeadingNumber(sDbPort);
}

void SFrameworkSiteAnswers::ClearPasswords()
{
    WipeString(sDbPassword);
    WipeString(sRootPassword);
}

void CreateDbUserAsRoot(const SMySqlTarget& target, const SFrameworkSiteAnswers& answers, const SMySqlTexts& texts)
{
    if (answers.sRootName.empty())
        return;
    CMySqlProvisioner admin(texts);
    admin.Connect(target.sHost, target.nPort, answers.sRootName, answers.sRootPassword, target.sSocket);
    admin.CreateUser(answers.sDbUser, answers.sDbHost, answers.sDbPassword);
    admin.Grant(answers.sDbName, answers.sDbUser, answers.sDbHost);
    admin.Close();
}

void CreateDatabaseAsUser(const SMySqlTarget& target, const SFrameworkSiteAnswers& answers, const SMySqlTexts& texts)
{
    CMySqlProvisioner user(texts);
    user.Connect(target.sHost, target.nPort, answers.sDbUser, answers.sDbPassword, target.sSocket);
    user.CreateDatabase(answers.sDbName);
    user.Close();
}

void CreateFrameworkSite(QM::SDK::IApplication* pApp, const SFrameworkSiteRecipe& recipe, const std::wstring& sFolder,
                         SFrameworkSiteAnswers answers, Win::CWnd* pParent)
{
    struct SWipe
    {
        SFrameworkSiteAnswers& answers;
        ~SWipe() { answers.ClearPasswords(); }
    } wipe{answers};
    if (!pApp)
        recipe.fnRaise(L"The site creator has no application", __LINE__);

    // The worker cannot ask: a folder that holds files takes the release only when the user says
    // so, asked here before anything is written.
    SUnpackPlan plan;
    plan.sTarget = sFolder;
    plan.bStrip = recipe.bStrip;
    plan.aLayout = recipe.aLayout;
    if (!ConfirmUnpackInto(plan, recipe.sPluginName, pParent))
        recipe.fnRaise(L"The folder " + sFolder + L" is not empty; nothing was made", __LINE__);
    plan.bConfirmed = true;

    const KnownReleases known = recipe.sReleasesFile.empty()
                                    ? KnownReleases{}
                                    : ReadKnownReleases(DataFile(pApp, recipe.sReleasesFile), recipe.sPluginName);
    const SMySqlTarget target = MySqlTargetOf(pApp, answers.sDbHost, answers.PortNumber());
    Win::CWaitCursor wait;
    std::exception_ptr error;
    const bool bRan = RunStepsWithProgressWindow(
        pApp, recipe.sDownloadCaption, 0, pParent,
        [&](const Win::CStopFlag& stop, const SWorkReports& reports)
        {
            const auto checkStop = [&]
            {
                if (stop.IsSet())
                    recipe.fnRaise(L"Cancelled", __LINE__);
            };
            try
            {
                const CPackageAcquirer acquirer(pApp, recipe.sPluginName, recipe.sPackage, recipe.sVersion, known);
                const SOnWorker onWorker{&stop, reports};
                const SAcquireResult acquired =
                    acquirer.Acquire(SourcesOf(pApp, recipe, known), plan, recipe.sDownloadCaption, nullptr, &onWorker);
                if (acquired.bStopped)
                    recipe.fnRaise(L"Cancelled", __LINE__);
                checkStop();
                if (!acquired.bOk)
                {
                    std::wstring sText = recipe.sCannotDownload;
                    for (const std::wstring& sWarning : acquired.aWarnings)
                        sText += L"\n" + sWarning;
                    recipe.fnRaise(sText, __LINE__);
                }

                reports.fnStep(kConfiguringStep, 0);
                if (recipe.fnConfigure)
                    recipe.fnConfigure(sFolder, answers);
                if (!answers.bUseDb)
                {
                    if (recipe.fnFinish)
                        recipe.fnFinish(sFolder);
                    return;
                }
                if (recipe.fnConfigureDatabase)
                    recipe.fnConfigureDatabase(sFolder, answers);
                checkStop();

                // The user and its rights come first: the database is then made over the user's own
                // connection, which proves the account works.
                if (!answers.sRootName.empty())
                {
                    reports.fnStep(kCreatingUserStep, 0);
                    CreateDbUserAsRoot(target, answers, recipe.mysql);
                    checkStop();
                }
                reports.fnStep(kCreatingDatabaseStep, 0);
                CMySqlProvisioner user(recipe.mysql);
                user.Connect(target.sHost, target.nPort, answers.sDbUser, answers.sDbPassword, target.sSocket);
                user.CreateDatabase(answers.sDbName);
                checkStop();
                if (recipe.fnFillDatabase)
                    recipe.fnFillDatabase(sFolder, answers, user, stop, reports);
                user.Close();
                checkStop();
                if (recipe.fnFinish)
                    recipe.fnFinish(sFolder);
            }
            catch (...)
            {
                error = std::current_exception();
            }
        });
    if (!bRan)
        recipe.fnRaise(L"The site creation has no worker to run on", __LINE__);
    if (error)
        recipe.fnRaise(ErrorTextOf(error), __LINE__);
}

} // namespace QM::PluginKit
