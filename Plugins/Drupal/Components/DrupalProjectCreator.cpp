#include "Plugins/Drupal/Components/DrupalProjectCreator.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/PackageAcquirer.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalPackages.h"
#include "Plugins/Drupal/Components/DrupalSiteDatabase.h"
#include "Plugins/Drupal/Components/DrupalSiteFiles.h"
#include "Plugins/Drupal/Components/DrupalTexts.h"
#include "Plugins/Drupal/Components/DrupalThemeEngine.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"

#include <atomic>
#include <exception>
#include <optional>
#include <set>

namespace Drupal
{

namespace
{

constexpr const wchar_t* kCreatingDatabase = L"Creating database";
constexpr const wchar_t* kCopyingFiles = L"Copying files";
constexpr const wchar_t* kRunningInstaller = L"Running installer";
constexpr const wchar_t* kRemoving = L"Removing the unfinished site";

[[noreturn]] void Raise(const std::wstring& sText, int nLine)
{
    throw CDrupalExeption(sText, nLine, "Components/DrupalProjectCreator");
}

// The site folder as the run found it: what was there is never removed by the run's undo.
struct SFolderBefore
{
    bool bExisted = false;
    std::set<std::wstring> names;
};

SFolderBefore LookAt(const std::wstring& sSite)
{
    SFolderBefore before;
    before.bExisted = Win::IsDirectory(sSite);
    if (before.bExisted)
        for (const Win::SDirEntry& entry : Win::ListDirectory(sSite))
            before.names.insert(entry.sName);
    return before;
}


} // namespace

// What the steps of one run share on the worker.
struct SCreationRun
{
    std::wstring sSite;
    const Win::CStopFlag& stop;
    QM::PluginKit::SOnWorker onWorker;
    SSiteDatabase database;
    bool bUserMade = false;
    bool bDatabaseMade = false;
    std::optional<QM::PluginKit::SInstallerAnswer> answer;

    void Step(const wchar_t* pszCaption) const { onWorker.reports.fnStep(pszCaption, 0); }
    // Between two steps: Cancel ends the run there.
    void ThrowIfStopped() const
    {
        if (stop.IsSet())
            Raise(L"Cancelled", __LINE__);
    }
};

CDrupalProjectCreatorBase::CDrupalProjectCreatorBase(const IDrupalSiteSettings* pWizard) : m_pWizard(pWizard)
{
}

CDrupalProjectCreatorBase::~CDrupalProjectCreatorBase()
{
    m_settings.ClearPasswords();
}

std::string CDrupalProjectCreatorBase::WriteInstallScript() const
{
    return Drupal::WriteInstallScript(m_settings.nDrupalVersion);
}

void CDrupalProjectCreatorBase::RunCreation(const std::wstring& sSiteFolder, const FSteps& fnSteps)
{
    if (!m_pApp)
        Raise(L"The site creator has no application", __LINE__);
    const std::wstring sSite =
        sSiteFolder.empty() || sSiteFolder.back() == L'/' ? sSiteFolder : sSiteFolder + L"/";
    const SFolderBefore before = LookAt(sSite);

    SSiteDatabase database;
    database.sDatabase = m_settings.sDbName;
    database.sUser = m_settings.sDbUser;
    database.sPassword = m_settings.sDbPassword;
    database.sAdminUser = m_settings.sRootName;
    database.sAdminPassword = m_settings.sRootPassword;
    database.sHost = m_settings.sDbHost;
    database.nPort = m_settings.GetDbPortNumber() ? m_settings.GetDbPortNumber() : 3306;
    if (database.sHost == L"localhost")
        if (QM::SDK::IQMRegistryManager* pStore = m_pApp->GetRegistryManager())
            database.sSocket = pStore->ReadString(L"MySQL", L"Socket");
    database.nDrupalVersion = m_settings.nDrupalVersion;
    database.bSmarty = m_settings.bUseSmarty;

    // A release goes into a folder that holds files only when the user says so; asked here,
    // before anything is made, since the worker cannot ask.
    if (m_settings.nDrupalVersion >= 7)
    {
        QM::PluginKit::SUnpackPlan plan;
        plan.sTarget = sSite;
        if (!QM::PluginKit::ConfirmUnpackInto(plan, L"Drupal", m_pParent))
            Raise(L"The folder " + sSite + L" is not empty; nothing was made", __LINE__);
    }

    Win::CWaitCursor wait;
    std::exception_ptr error;
    bool bUserMade = false, bDatabaseMade = false;
    std::optional<QM::PluginKit::SInstallerAnswer> answer;
    const bool bRan = QM::PluginKit::RunStepsWithProgressWindow(
        m_pApp, kCreatingDatabase, 0, m_pParent,
        [&](const Win::CStopFlag& stop, const QM::PluginKit::SWorkReports& reports)
        {
            SCreationRun run{sSite, stop, {&stop, reports}, database, false, false, std::nullopt};
            try
            {
                fnSteps(run);
            }
            catch (...)
            {
                error = std::current_exception();
            }
            bUserMade = run.bUserMade;
            bDatabaseMade = run.bDatabaseMade;
            answer = std::move(run.answer);
            run.database.ClearPasswords();
        });
    if (!bRan)
    {
        database.ClearPasswords();
        m_settings.ClearPasswords();
        Raise(L"The site creation has no worker to run on", __LINE__);
    }
    if (!error && answer)
    {
        try
        {
            const std::wstring sPages = QM::PluginKit::StateFolder(L"Drupal") + L"/";
            CheckInstallAnswer(*answer, sPages, m_fnShowPage);
        }
        catch (...)
        {
            error = std::current_exception();
        }
    }
    if (!error)
    {
        database.ClearPasswords();
        m_settings.ClearPasswords();
        return;
    }

    // Taken back whatever the failure was, Cancel included.
    std::wstring sUndone;
    QM::PluginKit::RunWithProgressWindow(
        m_pApp, kRemoving, 0, m_pParent,
        [&](const Win::CStopFlag&, const QM::PluginKit::FProgress&)
        {
            if (bDatabaseMade || bUserMade)
            {
                try
                {
                    RemoveSiteDatabase(database, bDatabaseMade, bUserMade);
                    if (bDatabaseMade)
                        sUndone +=
                            L"\nThe database " + database.sDatabase + L" made by this run was removed.";
                    if (bUserMade)
                        sUndone += L"\nThe user " + database.sUser + L" made by this run was removed.";
                }
                catch (...)
                {
                    sUndone += L"\nWhat this run made in the database server could not be removed: " +
                               QM::PluginKit::ErrorTextOf(std::current_exception());
                }
            }
            if (!before.bExisted && !Win::IsDirectory(sSite))
                return;
            SiteFileFailures aFailures;
            std::size_t nRemoved = 0;
            try
            {
                for (const Win::SDirEntry& entry : Win::ListDirectory(sSite))
                {
                    if (before.names.count(entry.sName))
                        continue;
                    const std::wstring sPath = sSite + entry.sName;
                    const std::size_t nFailed = aFailures.size();
                    if (entry.bIsFolder && !Win::IsSymbolicLink(sPath))
                        DeleteFolderTree(sSite, entry.sName, aFailures);
                    else
                    {
                        try
                        {
                            Win::RemoveFile(sPath);
                        }
                        catch (const Win::CFileError& e)
                        {
                            aFailures.push_back({sPath, Win::FromUtf8(e.what())});
                        }
                    }
                    nRemoved += aFailures.size() == nFailed ? 1 : 0;
                }
                if (!before.bExisted && aFailures.empty())
                    Win::RemoveFolder(sSite, false);
            }
            catch (const Win::CFileError& e)
            {
                aFailures.push_back({sSite, Win::FromUtf8(e.what())});
            }
            if (!before.bExisted && aFailures.empty())
                sUndone += L"\nThe folder " + sSite + L" made by this run was removed.";
            else if (nRemoved > 0)
                sUndone +=
                    L"\nWhat this run put into " + sSite + L" was removed; what was there before is kept.";
            for (const Win::STreeFailure& failure : aFailures)
                sUndone += L"\nNot removed: " + failure.sPath + L": " + failure.sReason;
        });
    database.ClearPasswords();
    m_settings.ClearPasswords();
    Raise(QM::PluginKit::ErrorTextOf(error) + sUndone, __LINE__);
}

void CDrupalProjectCreatorBase::RunInstaller(SCreationRun& run)
{
    run.ThrowIfStopped();
    run.Step(kRunningInstaller);
    run.answer = RunInstallScript(m_settings, run.sSite, &run.stop);
}

void CDrupalProjectCreatorBase::InstallFromTemplate(SCreationRun& run, bool bModules)
{
    // The import's own steps: the dump, and for Drupal 5 with Smarty the engine's row over the
    // same connection.
    const bool bSmartyRow = m_settings.nDrupalVersion == 5 && m_settings.bUseSmarty;
    FillSiteDatabase(run.database, SiteDumpFile(m_pApp),
                     bSmartyRow ? AfterImportFn([](QM::PluginKit::CMySqlProvisioner& connection)
                                                { RegisterThemeEngine(true, connection); })
                                : AfterImportFn());
    run.ThrowIfStopped();

    run.Step(kCopyingFiles);
    const std::wstring sTemplate = QM::PluginKit::DataFile(m_pApp, L"DrupalData/Drupal6/Src/");
    SiteFileFailures aFailures;
    std::atomic<bool> bStop{run.stop.IsSet()};
    const Win::CStopFlag::CWake wake(run.stop, [&bStop] { bStop.store(true); });
    if (!Win::IsDirectory(sTemplate))
        aFailures.push_back({sTemplate, L"the plug-in's Drupal template is missing"});
    else
    {
        Win::CreateFolder(run.sSite, true);
        CopySiteTemplate(sTemplate, run.sSite, aFailures, &bStop);
    }
    run.ThrowIfStopped();
    if (bModules)
    {
        Win::CreateFolder(run.sSite + L"sites/all/modules", true);
        CopySiteModules(QM::PluginKit::DataFile(m_pApp, L"DrupalData/Drupal6/qmmods/"),
                        run.sSite + L"sites/all/modules/", run.sSite, m_settings.aModules, aFailures);
    }
    else if (m_settings.bUseSmarty)
        InstallSmartyEngine(sTemplate, run.sSite, aFailures);
    RaiseSiteFileFailures(L"Cannot copy the site's files", aFailures);
    run.ThrowIfStopped();

    CorrectSiteSettings(run.sSite, m_settings);
    RunInstaller(run);
}

void CDrupalProjectCreatorBase::InstallFromRelease(SCreationRun& run)
{
    run.ThrowIfStopped();
    SPackageRequest request;
    request.pApp = m_pApp;
    request.sTheme = m_settings.sTheme;
    request.pWorker = &run.onWorker;
    const QM::PluginKit::SAcquireResult acquired = m_settings.nDrupalVersion >= 8
                                                       ? AcquireDrupal8Package(request, run.sSite)
                                                       : AcquireDrupal7Package(request, run.sSite);
    run.ThrowIfStopped();
    if (acquired.bStopped)
        Raise(L"Cancelled", __LINE__);
    if (!acquired.bOk)
    {
        std::wstring sText = Tr("Cannot download Drupal");
        for (const std::wstring& sWarning : acquired.aWarnings)
            sText += L"\n" + sWarning;
        Raise(sText, __LINE__);
    }

    // A settings file the release brings would stop Drupal 8's installer from writing its own.
    const std::wstring sSettings = run.sSite + L"sites/default/settings.php";
    if (m_settings.nDrupalVersion >= 8 && Win::EntryExists(sSettings))
    {
        try
        {
            if (!Win::IsSymbolicLink(sSettings))
                Win::MakePrivateFile(sSettings);
            Win::RemoveFile(sSettings);
        }
        catch (const Win::CFileError& e)
        {
            Raise(L"Cannot remove " + sSettings + L": " + Win::FromUtf8(e.what()), __LINE__);
        }
    }

    // The IIS configuration of the release stands aside while the installer runs, and comes back
    // on every way out.
    const std::wstring sWebConfig = run.sSite + L"web.config";
    const std::wstring sAside = run.sSite + L"web.qmconfig";
    bool bRenamed = false;
    if (Win::IsFile(sWebConfig))
    {
        try
        {
            Win::RenameFile(sWebConfig, sAside);
            bRenamed = true;
        }
        catch (const Win::CFileError& e)
        {
            Raise(L"Cannot rename " + sWebConfig + L": " + Win::FromUtf8(e.what()), __LINE__);
        }
    }
    struct SRenameBack
    {
        bool bRenamed;
        const std::wstring& sAside;
        const std::wstring& sWebConfig;
        ~SRenameBack()
        {
            if (!bRenamed)
                return;
            try
            {
                Win::RenameFile(sAside, sWebConfig);
            }
            catch (const Win::CFileError&)
            {
            }
        }
    } back{bRenamed, sAside, sWebConfig};
    RunInstaller(run);
}

CDrupalEmptyProjectCreator::CDrupalEmptyProjectCreator(const IDrupalSiteSettings* pWizard)
    : CDrupalProjectCreatorBase(pWizard)
{
}

int CDrupalEmptyProjectCreator::CreateSite(const std::wstring& sSiteFolder, const std::wstring&)
{
    if (!m_pWizard)
        Raise(L"The site creator has no wizard", __LINE__);
    m_settings = SSiteSettingsValues::CopyOf(*m_pWizard);
    RunCreation(sSiteFolder,
                [this](SCreationRun& run)
                {
                    run.Step(kCreatingDatabase);
                    run.bUserMade = CreateSiteDatabaseUser(run.database);
                    run.bDatabaseMade = CreateSiteDatabase(run.database);
                    if (m_settings.nDrupalVersion >= 7)
                        InstallFromRelease(run);
                    else
                        InstallFromTemplate(run, false);
                });
    return 0;
}

CNewSiteCreator::CNewSiteCreator(const IDrupalSiteSettings* pWizard) : CDrupalProjectCreatorBase(pWizard)
{
    m_settings.nDrupalVersion = 6;
}

int CNewSiteCreator::CreateSite(const std::wstring& sSiteFolder, const std::wstring&)
{
    if (!m_pWizard)
        Raise(L"The site creator has no wizard", __LINE__);
    // The new-site wizard's values: no privileged account, prefix, profile or site name, Drupal 6,
    // and the chosen pages as the modules.
    m_settings = SSiteSettingsValues::CopyOf(*m_pWizard);
    m_settings.sRootName.clear();
    WipeText(m_settings.sRootPassword);
    m_settings.sTablePrefix.clear();
    m_settings.sProfile.clear();
    m_settings.sProjectName.clear();
    m_settings.bUseSmarty = false;
    m_settings.nDrupalVersion = 6;
    m_settings.aModules = m_settings.aPages;
    RunCreation(sSiteFolder,
                [this](SCreationRun& run)
                {
                    run.Step(kCreatingDatabase);
                    InstallFromTemplate(run, true);
                });
    return 0;
}

} // namespace Drupal
