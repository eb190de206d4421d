#pragma once
// The site wizards behind the two Drupal site project types. Each collects a new site's settings
// in the host's HTML wizard and, when Finish passes the checks, runs its site creator while the
// wizard is still open (the creator works on a worker under its own progress window, with
// Cancel). A failed or cancelled creation shows its error and leaves the wizard open with what
// the user typed, so that Finish can be pressed again.
//
// The passwords typed live only in the dialog and in the wizard's members for the run: the
// host keeps control values in memory and fills them into the page through its bridge (the page
// files it writes hold the page bodies alone), and ResetValues overwrites them after the run.

#include "Interface/SDK/IWizardHandler.h"
#include "Lib/pluginkit/WizardPages.h"
#include "Plugins/Drupal/Components/DrupalModuleScanner.h"
#include "Plugins/Drupal/Components/DrupalSiteSettings.h"
#include "Plugins/Drupal/Components/DrupalThemeEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Drupal
{

class CDrupalEmptyProjectCreator;
class CNewSiteCreator;
class CDrupalProjectCreatorBase;

class CDrupalBaseProjectWizard : public QM::SDK::IWizardHandler, public IDrupalSiteSettings
{
public:
    CDrupalBaseProjectWizard();
    ~CDrupalBaseProjectWizard() override;
    CDrupalBaseProjectWizard(const CDrupalBaseProjectWizard&) = delete;
    CDrupalBaseProjectWizard& operator=(const CDrupalBaseProjectWizard&) = delete;

    // Once, by the project type: keeps the three and builds the page frame.
    void Init(QM::SDK::IApplication* pApp, CDrupalThemeFinder* pThemes, CDrupalModuleScanner* pModules);

    // Reads every control of the pages, checks the values and runs the creator; the messages of
    // the failed checks or the creator's error, each line ending with a line break; empty accepts.
    std::wstring Validate(const std::wstring& sResult) override;
    void OnControl(const std::wstring&, const std::wstring&, QM::SDK::IHTMLWizard*) override {}

    virtual void SetControlValue(const std::wstring& sName, const std::wstring& sValue);
    virtual void ResetValues();

    // Exactly one "@", neither first nor last.
    static bool IsValidMail(const std::wstring& sText);

    // The page builders; a Modules or Themes page refills the module or theme list, so that
    // control N of the page and entry N of the list are one module or theme. nChoice: 0 the
    // Drupal 8 lists, 1 the Drupal 7 lists, 2 those of the Drupal 6 template.
    std::wstring BuildAdminPage(const std::wstring& sUrl) const;
    std::wstring BuildModulesPage(int nChoice);
    std::wstring BuildThemesPage(int nChoice);

    const std::vector<SDrupalModuleInfo>& GetModuleList() const { return m_aModuleList; }
    const std::vector<SDrupalTheme>& GetThemeList() const { return m_aThemeList; }
    // Program folder + "Plugins/DrupalData/".
    std::wstring DataFolder() const;
    // Whether the Drupal 6 template is installed (program folder + "Plugins/DrupalData/Drupal6/Src").
    bool HasDrupal6Template() const;

    // IDrupalSiteSettings
    std::wstring GetAdminLogin() const override { return m_sAdminLogin; }
    std::wstring GetAdminPassword() const override { return m_sAdminPassword; }
    std::wstring GetAdminMail() const override { return m_sAdminMail; }
    std::wstring GetProjectUrl() const override { return m_sProjectUrl; }
    std::wstring GetTheme() const override { return m_sTheme; }
    const std::vector<std::wstring>& GetSelectedModules() const override { return m_aSelectedModules; }
    const std::vector<std::wstring>& GetSelectedPages() const override { return m_aSelectedPages; }
    std::wstring GetDbHost() const override { return m_sDbHost; }
    std::wstring GetDbPort() const override { return m_sDbPort; }
    unsigned GetDbPortNumber() const override { return m_nDbPort > 0 ? unsigned(m_nDbPort) : 0U; }
    std::wstring GetDbName() const override { return m_sDbName; }
    std::wstring GetDbUser() const override { return m_sDbUser; }
    std::wstring GetDbPassword() const override { return m_sDbPassword; }
    std::wstring GetTablePrefix() const override { return {}; }
    std::wstring GetRootName() const override { return {}; }
    std::wstring GetRootPassword() const override { return {}; }
    int GetDrupalVersion() const override { return 6; }
    std::wstring GetProfile() const override { return {}; }
    bool GetCreateUser() const override { return false; }
    bool GetUseSmarty() const override { return false; }
    std::wstring GetProjectName() const override { return {}; }

    // Whether Finish ran in this run.
    bool IsFinished() const { return m_bFinished; }

protected:
    QM::PluginKit::SWizardPage PageFrame(const std::wstring& sName, const std::wstring& sHeader,
                                         const std::wstring& sSubHeader) const;
    // The database page's rows of a wizard, the page element whole.
    std::wstring BuildFormPage(QM::PluginKit::SWizardPage page,
                               const std::vector<QM::PluginKit::SWizardFormRow>& aRows) const;
    // The link row of a list page: the CMS site's directory page at sPath.
    std::wstring LinkRow(const std::wstring& sText, const std::wstring& sPath, int nColumns) const;
    // Runs the wizard's creator on the folder; throws its CDrupalExeption.
    virtual void RunCreator(const std::wstring& sResult) = 0;
    // Runs the host wizard with the pages; true when Finish ran, sUrl then holds the address
    // typed. The run's values are wiped afterwards.
    bool RunPages(const std::wstring& sPages, std::wstring& sUrl);
    // The text shown for a creator's error.
    virtual std::wstring CreatorErrorText(const std::wstring& sMessage) const = 0;

    QM::SDK::IApplication* m_pApp = nullptr;
    CDrupalThemeFinder* m_pThemeFinder = nullptr;
    CDrupalModuleScanner* m_pModuleScanner = nullptr;
    std::vector<SDrupalModuleInfo> m_aModuleList;
    std::vector<SDrupalTheme> m_aThemeList;
    std::unique_ptr<QM::PluginKit::CWizardPages> m_pPages;
    std::wstring m_sHeaderImage, m_sBackgroundImage;

    std::wstring m_sAdminLogin, m_sAdminPassword, m_sConfirmPassword, m_sAdminMail, m_sProjectUrl, m_sTheme;
    std::vector<std::wstring> m_aSelectedModules;
    std::vector<std::wstring> m_aSelectedPages;
    std::wstring m_sDbHost, m_sDbPort, m_sDbName, m_sDbUser, m_sDbPassword;
    int m_nDbPort = 0;
    bool m_bFinished = false;
    std::wstring m_sProjectFolder;
};

// "Empty Drupal Site": an official release of Drupal 8 or 7 (6.35 from the template when it is
// installed) in a database the creator sets up.
class CDrupalEmptySiteWizard final : public CDrupalBaseProjectWizard
{
public:
    void SetCreator(CDrupalEmptyProjectCreator* pCreator) { m_pCreator = pCreator; }
    // Runs the wizard once; true when Finish ran, sUrl then holds the project address typed.
    bool RunWizard(const std::wstring& sName, const std::wstring& sFolder, std::wstring& sUrl);
    // A run's start: the values reset, the project's name and folder kept for Finish.
    void BeginRun(const std::wstring& sName, const std::wstring& sFolder);
    // The pages document of a run (the database name starts as sName, the address as sUrl).
    std::wstring BuildWizard(const std::wstring& sName, const std::wstring& sUrl);

    void Finish(const std::wstring& sResult) override;
    // "drupalver" rebuilds the Modules and Themes pages for the chosen version.
    void OnControl(const std::wstring& sName, const std::wstring& sValue, QM::SDK::IHTMLWizard* pWizard) override;
    void SetControlValue(const std::wstring& sName, const std::wstring& sValue) override;
    void ResetValues() override;

    std::wstring BuildVersionPage() const;
    std::wstring BuildBasicPage(const std::wstring& sName) const;
    std::wstring BuildAdvancedPage() const;

    std::wstring GetTablePrefix() const override { return m_sTablePrefix; }
    std::wstring GetRootName() const override { return m_sRootName; }
    std::wstring GetRootPassword() const override { return m_sRootPassword; }
    int GetDrupalVersion() const override { return m_nVersion; }
    std::wstring GetProfile() const override { return m_sProfile; }
    bool GetCreateUser() const override { return m_bCreateUser; }
    bool GetUseSmarty() const override { return m_bUseSmarty; }
    std::wstring GetProjectName() const override { return m_sProjectName; }

private:
    void RunCreator(const std::wstring& sResult) override;
    std::wstring CreatorErrorText(const std::wstring& sMessage) const override;

    std::wstring m_sTablePrefix, m_sRootName, m_sRootPassword, m_sProfile;
    int m_nVersion = 8;
    bool m_bCreateUser = true;
    bool m_bUseSmarty = false;
    CDrupalEmptyProjectCreator* m_pCreator = nullptr;
    std::wstring m_sProjectName;
};

// "Typical Drupal Site": the Drupal 6 template with a choice of ready-made pages, in an
// existing database.
class CDrupalNewSiteWizard final : public CDrupalBaseProjectWizard
{
public:
    void SetCreator(CNewSiteCreator* pCreator) { m_pCreator = pCreator; }
    bool RunWizard(const std::wstring& sName, const std::wstring& sFolder, std::wstring& sUrl);
    std::wstring BuildWizard(const std::wstring& sName, const std::wstring& sUrl);

    void Finish(const std::wstring& sResult) override;
    void SetControlValue(const std::wstring& sName, const std::wstring& sValue) override;
    void ResetValues() override;

    std::wstring BuildBasicPage(const std::wstring& sName) const;
    std::wstring BuildContentPage();
    const std::vector<std::wstring>& GetPredefinedPages() const { return m_aPredefinedPages; }

private:
    void RunCreator(const std::wstring& sResult) override;
    std::wstring CreatorErrorText(const std::wstring& sMessage) const override;

    std::vector<std::wstring> m_aPredefinedPages;
    CNewSiteCreator* m_pCreator = nullptr;
};

} // namespace Drupal
