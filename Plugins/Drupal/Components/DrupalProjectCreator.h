#pragma once
// The Drupal site creators: what a site wizard's Finish runs to turn the chosen folder into a
// working site. The empty-site creator may make the database user with its rights, makes the
// database, and installs Drupal 7 or 8 from a downloaded release or Drupal 5 or 6 from the
// template shipped with the plug-in; the new-site creator fills an existing database and installs
// Drupal 6 from the template with the modules of the chosen pages. Both point the site's settings
// at the database (Drupal 5 and 6) and run Drupal's own installer through the site's web server.
//
// CreateSite reads the wizard's values once, on the user-interface thread, and runs the steps on
// a worker of the thread manager while the kit's progress window shows the step under way
// ("Creating database", "Downloading Drupal", "Unpacking files", "Copying files", "Running
// installer") with Cancel, which stops that step and ends the run with "Cancelled"; the wait
// cursor shows meanwhile. The installer's answer is judged back on the user-interface thread (an
// error page is shown there).
//
// A run that fails or is cancelled takes back what it made, so that Finish can simply be pressed
// again: the database and the user it created (never ones that were there before), and every
// entry of the site folder that was not there when it began (the folder too when the run made
// it). The error then says what was removed and what could not be.

#include "Plugins/Drupal/Components/DrupalInstallScript.h"
#include "Plugins/Drupal/Components/DrupalSiteSettings.h"

#include <functional>
#include <string>
#include <vector>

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

struct SCreationRun;

class CDrupalProjectCreatorBase
{
public:
    explicit CDrupalProjectCreatorBase(const IDrupalSiteSettings* pWizard);
    virtual ~CDrupalProjectCreatorBase();
    CDrupalProjectCreatorBase(const CDrupalProjectCreatorBase&) = delete;
    CDrupalProjectCreatorBase& operator=(const CDrupalProjectCreatorBase&) = delete;

    void SetApplication(QM::SDK::IApplication* pApp) { m_pApp = pApp; }
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }
    // The window the progress window and the questions belong to (the wizard's).
    void SetParentWindow(Win::CWnd* pParent) { m_pParent = pParent; }
    // How an installer's error page is shown; none: the kit's HTML error dialog.
    void SetErrorPageShower(ShowErrorPageFn fnShow) { m_fnShowPage = std::move(fnShow); }

    // The Drupal 5 or 6 installer's code for the creator's version.
    virtual std::string WriteInstallScript() const;
    // Builds the site in sSiteFolder (a native path ending with "/"); the pages text is not read.
    // 0, or CDrupalExeption with the failed step's text.
    virtual int CreateSite(const std::wstring& sSiteFolder, const std::wstring& sPagesText) = 0;

    // The values the last run read from the wizard (passwords wiped once it ended).
    const SSiteSettingsValues& GetSettings() const { return m_settings; }

protected:
    using FSteps = std::function<void(SCreationRun& run)>;
    // Reads the wizard, runs fnSteps on the worker under the progress window, judges the
    // installer's answer and, after a failure or Cancel, takes back what the run made.
    void RunCreation(const std::wstring& sSiteFolder, const FSteps& fnSteps);
    // The Drupal 5/6 road from the template: the template copied, the settings corrected, the
    // installer run. bModules: the chosen pages' modules go into sites/all/modules.
    void InstallFromTemplate(SCreationRun& run, bool bModules);
    // The Drupal 7 and 8 road from a release.
    void InstallFromRelease(SCreationRun& run);
    // The installer written, run and removed; its answer is judged after the worker ended.
    void RunInstaller(SCreationRun& run);

    QM::SDK::IApplication* m_pApp = nullptr;
    const IDrupalSiteSettings* m_pWizard;
    Win::CWnd* m_pParent = nullptr;
    ShowErrorPageFn m_fnShowPage;
    // The settings of the run under way: database name, user and password, the privileged
    // account, the Smarty flag, host and port, table prefix, administrator, site address,
    // profile, version, modules and theme (and the site name of the empty-site creator).
    SSiteSettingsValues m_settings;
};

// The empty-site wizard's creator: Drupal 5, 6, 7 or 8.
class CDrupalEmptyProjectCreator : public CDrupalProjectCreatorBase
{
public:
    explicit CDrupalEmptyProjectCreator(const IDrupalSiteSettings* pWizard);
    int CreateSite(const std::wstring& sSiteFolder, const std::wstring& sPagesText) override;
};

// The new-site wizard's creator: Drupal 6 in an existing database, with the chosen pages.
class CNewSiteCreator : public CDrupalProjectCreatorBase
{
public:
    explicit CNewSiteCreator(const IDrupalSiteSettings* pWizard);
    int CreateSite(const std::wstring& sSiteFolder, const std::wstring& sPagesText) override;
};

} // namespace Drupal
