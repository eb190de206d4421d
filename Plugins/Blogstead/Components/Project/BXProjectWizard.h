#pragma once
// "Empty Blogstead Site" in the New Project dialog and its three-page site wizard (Basic,
// Advanced, Admin). Finish reads the values back, checks them and, when they are sound, runs the
// site creator while the wizard is still open: a failure is shown and the wizard stays open with
// what the user typed, so that Finish can run the creation again.
//
// Every value reaches the pages through the kit's escaping, so a name, folder or address holding
// "&", '"', "<" or "]]>" shows and comes back as typed. The passwords typed live in the wizard's
// values for the run alone and are never logged; the values and the finished pages are
// overwritten when the run ends.

#include "Interface/Projectory/IProjectType.h"
#include "Interface/SDK/IWizardHandler.h"
#include "Lib/pluginkit/WizardPages.h"
#include "Plugins/Blogstead/Components/Project/BXSiteCreator.h"
#include "Lib/pluginkit/ProjectTypePicture.h"
#include "Win/Gui/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Blogstead
{

class CBXProjectWizard : public QM::SDK::IWizardHandler
{
public:
    CBXProjectWizard() = default;
    CBXProjectWizard(const CBXProjectWizard&) = delete;
    CBXProjectWizard& operator=(const CBXProjectWizard&) = delete;
    virtual ~CBXProjectWizard();

    // Once: keeps the application and builds the pictures' addresses and the page frame.
    void Init(QM::SDK::IApplication* pApp);
    // The creator Finish runs; none makes every creation fail with a message saying so.
    void SetCreator(std::shared_ptr<IBXSiteCreator> pCreator) { m_pCreator = std::move(pCreator); }

    // A run in the host's wizard window for a new project; true when it was finished.
    bool Run(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl);
    // A run's start without the window: the values and the finished pages cleared, the folder
    // kept; answers the pages document of the run (the database named after the project, the
    // site's address the one given).
    std::wstring BeginRun(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl);
    // A run's end: the values and the finished pages overwritten; true when it was finished.
    bool EndRun();

    // The pages, each one page element.
    std::wstring BuildBasicPage(const std::wstring& sName) const;
    std::wstring BuildAdvancedPage(const std::wstring& sUrl) const;
    std::wstring BuildAdminPage() const;

    // Reads the values and checks them; sound values run the creator. The lines of the failed
    // checks or the creator's error, each ending with a line break; empty accepts.
    std::wstring Validate(const std::wstring& sResult) override;
    void Finish(const std::wstring& sResult) override;
    void OnControl(const std::wstring&, const std::wstring&, QM::SDK::IHTMLWizard*) override {}

    // The values of the last reading; what the creator is given.
    const SBXSiteValues& GetValues() const { return m_values; }
    const std::wstring& GetProjectFolder() const { return m_sFolder; }
    bool IsFinished() const { return !m_sFinished.empty(); }

private:
    QM::PluginKit::SWizardPage Page(const char* pszName, const char* pszHeader, const char* pszSubHeader) const;
    // The rows' labels and hints translated.
    static std::vector<QM::PluginKit::SWizardFormRow> Translated(std::vector<QM::PluginKit::SWizardFormRow> aRows);

    QM::SDK::IApplication* m_pApp = nullptr;
    std::wstring m_sHeaderImage;
    std::wstring m_sBackgroundImage;
    std::unique_ptr<QM::PluginKit::CWizardPages> m_pPages;
    SBXSiteValues m_values;
    std::wstring m_sFinished;
    std::wstring m_sFolder;
    std::shared_ptr<IBXSiteCreator> m_pCreator;
};

class CBXProjectType : public QM::Projectory::IProjectType
{
public:
    CBXProjectType() = default;
    CBXProjectType(const CBXProjectType&) = delete;
    CBXProjectType& operator=(const CBXProjectType&) = delete;
    virtual ~CBXProjectType() = default;

    // Once, before the type is registered: the picture, the icon and the wizard.
    void Init(QM::SDK::IApplication* pApp);

    // Runs the wizard; non-zero when it was finished in this call.
    int CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl) override;
    std::wstring GetResultPath() override { return m_sResultPath; }
    Win::HICON GetIcon() override { return m_hIcon; }
    Win::CBitmap* GetBitmap() override { return m_picture.Get(); }
    std::wstring GetDescription() override { return L"Empty project based on Blogstead CMS"; }
    std::wstring GetName() override { return L"Empty Blogstead Site"; }

    CBXProjectWizard& GetWizard() { return m_wizard; }
    // The creator the wizard runs on Finish.
    void SetCreator(std::shared_ptr<IBXSiteCreator> pCreator) { m_wizard.SetCreator(std::move(pCreator)); }

private:
    std::wstring m_sResultPath;
    QM::PluginKit::CProjectTypePicture m_picture;
    Win::HICON m_hIcon = nullptr;
    CBXProjectWizard m_wizard;
};

} // namespace Blogstead
