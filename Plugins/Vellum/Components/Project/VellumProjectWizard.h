#pragma once
// "Empty Vellum Site" in the New Project dialog and its six-page site wizard (Version, Basic,
// Advanced, Admin, FTP, Site). Finish reads the values back, checks them and, when they are
// sound, runs the site creator while the wizard is still open: a failure is shown and the
// wizard stays open with what the user typed, so that Finish can run the creation again.
//
// Every value reaches the pages through the kit's escaping, so a name or folder holding "&",
// '"', "<" or "]]>" shows and comes back as typed. The passwords typed live in the wizard's
// values for the run alone and are never logged; the values and the finished pages are
// overwritten when the run ends.

#include "Interface/Projectory/IProjectType.h"
#include "Interface/SDK/IWizardHandler.h"
#include "Lib/pluginkit/RandomToken.h"
#include "Lib/pluginkit/WizardPages.h"
#include "Plugins/Vellum/Components/Project/VellumSiteCreator.h"
#include "Lib/pluginkit/ProjectTypePicture.h"
#include "Win/Gui/Image.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace Vellum
{

// 16 letters and digits (0-9, A-Z, a-z), each drawn uniformly from the system's random source
// (or the given one); throws the kit's CPluginException when the source fails.
std::wstring GenerateSiteSecret(const QM::PluginKit::RandomBytesSource& source = {});

class CVellumProjectWizard : public QM::SDK::IWizardHandler
{
public:
    CVellumProjectWizard() = default;
    CVellumProjectWizard(const CVellumProjectWizard&) = delete;
    CVellumProjectWizard& operator=(const CVellumProjectWizard&) = delete;
    virtual ~CVellumProjectWizard();

    // Once: keeps the application and builds the pictures' addresses and the page frame.
    void Init(QM::SDK::IApplication* pApp);
    // The creator Finish runs; none makes every creation fail with a message saying so.
    void SetCreator(std::shared_ptr<IVellumSiteCreator> pCreator) { m_pCreator = std::move(pCreator); }
    // The source of the secret the Site page proposes (the system's when empty).
    void SetRandomSource(QM::PluginKit::RandomBytesSource source) { m_source = std::move(source); }

    // A run in the host's wizard window for a new project; true when it was finished.
    bool Run(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl);
    // A run's start without the window: the values and the finished pages cleared, the folder and
    // address kept; answers the pages document of the run (the database named after the project,
    // a secret freshly drawn).
    std::wstring BeginRun(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl);
    // A run's end: the values and the finished pages overwritten; true when it was finished.
    bool EndRun();

    // The pages, each one page element.
    std::wstring BuildVersionPage() const;
    std::wstring BuildBasicPage(const std::wstring& sName) const;
    std::wstring BuildAdvancedPage() const;
    std::wstring BuildAdminPage() const;
    std::wstring BuildFtpPage() const;
    std::wstring BuildSitePage(const std::wstring& sSecret) const;

    // Reads the values and checks them; sound values run the creator. The lines of the failed
    // checks or the creator's error, each ending with a line break; empty accepts.
    std::wstring Validate(const std::wstring& sResult) override;
    void Finish(const std::wstring& sResult) override;
    void OnControl(const std::wstring&, const std::wstring&, QM::SDK::IHTMLWizard*) override {}

    // The values of the last reading; what the creator is given.
    const SVellumSiteValues& GetValues() const { return m_values; }
    const std::wstring& GetProjectFolder() const { return m_sFolder; }
    const std::wstring& GetProjectUrl() const { return m_sUrl; }
    bool IsFinished() const { return !m_sFinished.empty(); }

private:
    QM::PluginKit::SWizardPage Page(const char* pszName, const char* pszHeader, const char* pszSubHeader) const;
    std::wstring FormPage(QM::PluginKit::SWizardPage page, const std::wstring& sBefore,
                          std::vector<QM::PluginKit::SWizardFormRow> aRows) const;

    QM::SDK::IApplication* m_pApp = nullptr;
    std::wstring m_sHeaderImage;
    std::wstring m_sBackgroundImage;
    std::unique_ptr<QM::PluginKit::CWizardPages> m_pPages;
    SVellumSiteValues m_values;
    std::wstring m_sFinished;
    std::wstring m_sFolder;
    std::wstring m_sUrl;
    std::shared_ptr<IVellumSiteCreator> m_pCreator;
    QM::PluginKit::RandomBytesSource m_source;
};

class CVellumProjectType : public QM::Projectory::IProjectType
{
public:
    CVellumProjectType() = default;
    CVellumProjectType(const CVellumProjectType&) = delete;
    CVellumProjectType& operator=(const CVellumProjectType&) = delete;
    virtual ~CVellumProjectType() = default;

    // Once, before the type is registered: the picture, the icon and the wizard.
    void Init(QM::SDK::IApplication* pApp);

    // Runs the wizard; non-zero when it was finished in this call.
    int CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl) override;
    std::wstring GetResultPath() override { return m_sResultPath; }
    Win::HICON GetIcon() override { return m_hIcon; }
    Win::CBitmap* GetBitmap() override { return m_picture.Get(); }
    std::wstring GetDescription() override { return L"Empty project based on Vellum CMS"; }
    std::wstring GetName() override { return L"Empty Vellum Site"; }

    CVellumProjectWizard& GetWizard() { return m_wizard; }
    // The creator the wizard runs on Finish.
    void SetCreator(std::shared_ptr<IVellumSiteCreator> pCreator) { m_wizard.SetCreator(std::move(pCreator)); }

private:
    std::wstring m_sResultPath;
    QM::PluginKit::CProjectTypePicture m_picture;
    Win::CImageList m_icons;
    Win::HICON m_hIcon = nullptr;
    CVellumProjectWizard m_wizard;
};

} // namespace Vellum
