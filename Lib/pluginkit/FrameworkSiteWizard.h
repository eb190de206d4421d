#pragma once
// The two-page wizard of a framework's empty-site project type: "Basic" asks whether a MySQL
// database is wanted and for its name and accounts, "Advanced" for the database host, port,
// table prefix and the site's base URL. Finish reads the answers back, checks them and runs the
// framework's site creator at once; a failure is shown by the host's wizard, which stays open.
// Every value reaches the pages escaped (CWizardPages), so a project name or URL holding "&",
// "<" or '"' shows and comes back as typed.

#include "Interface/SDK/IWizardHandler.h"
#include "Lib/pluginkit/FrameworkSiteCreator.h"
#include "Lib/pluginkit/WizardPages.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::PluginKit
{

// A framework's own texts of the wizard.
struct SFrameworkWizardTexts
{
    // The plug-in's name (the caption of its questions) and its data folder below Plugins/.
    std::wstring sPluginName;
    std::wstring sDataFolder;
    // The wizard's title ("Emberline project").
    std::wstring sTitle;
    std::wstring sHeaderImage;
    std::wstring sBackgroundImage;
    std::wstring sBasicSubHeader;
    std::wstring sDbNameHelp;
    std::wstring sPrefixHelp;
    // Translated: the error text's head for an error of the creator, and for any other failure.
    std::wstring sCannotCreateBecause;
    std::wstring sCannotCreate;
    // The database host proposed: the one the framework's release carries.
    std::wstring sDefaultHost = L"localhost";
    // The database name marked as required (a red "*" before its label).
    bool bDbNameMarked = false;
    // The Advanced page asks for the site's base URL.
    bool bAskBaseUrl = true;
    // A framework's own answers, kept in SFrameworkSiteAnswers::mExtra under their names.
    std::vector<std::wstring> aExtraAnswers;
};

class CFrameworkSiteWizard : public QM::SDK::IWizardHandler, public IFrameworkSiteAnswers
{
public:
    // Makes the site in the folder from the answers; raises a CPluginException on failure.
    using FCreate = std::function<void(const std::wstring& sFolder)>;

    CFrameworkSiteWizard() = default;
    CFrameworkSiteWizard(const CFrameworkSiteWizard&) = delete;
    CFrameworkSiteWizard& operator=(const CFrameworkSiteWizard&) = delete;
    virtual ~CFrameworkSiteWizard() = default;

    void Init(QM::SDK::IApplication* pApp, SFrameworkWizardTexts texts, FCreate fnCreate);
    // Runs the wizard in the host's HTML wizard window for a new project; true when it was
    // finished in this run.
    bool Run(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl);

    // The pages document of a run.
    std::wstring BuildWizard(const std::wstring& sName, const std::wstring& sUrl) const;
    std::wstring BuildBasicPage(const std::wstring& sName) const;
    std::wstring BuildAdvancedPage(const std::wstring& sUrl) const;

    std::wstring Validate(const std::wstring& sResult) override;
    void Finish(const std::wstring& sResult) override;
    void OnControl(const std::wstring&, const std::wstring&, QM::SDK::IHTMLWizard*) override {}

    void Reset();
    void ReadAnswers(const std::wstring& sResult);
    // An unknown name is ignored.
    void SetAnswer(const std::wstring& sName, const std::wstring& sValue);

    std::wstring GetDBHost() const { return m_answers.sDbHost; }
    std::wstring GetDBName() const { return m_answers.sDbName; }
    std::wstring GetDBPort() const { return m_answers.sDbPort; }
    unsigned GetDBPortNumber() const { return m_answers.PortNumber(); }
    std::wstring GetTablePrefix() const { return m_answers.sTablePrefix; }
    std::wstring GetProjectUrl() const { return m_answers.sProjectUrl; }
    std::wstring GetRootName() const { return m_answers.sRootName; }
    std::wstring GetRootPassword() const { return m_answers.sRootPassword; }
    std::wstring GetDBUserName() const { return m_answers.sDbUser; }
    std::wstring GetDBPassword() const { return m_answers.sDbPassword; }
    bool IsUseDB() const { return m_answers.bUseDb; }
    const std::wstring& GetFolder() const { return m_sFolder; }
    const std::wstring& GetFinishText() const { return m_sFinishText; }

    SFrameworkSiteAnswers GetSiteAnswers() const override { return m_answers; }

protected:
    SWizardPage Page(const wchar_t* pszName, const wchar_t* pszHeader, const std::wstring& sSubHeader) const;
    const CWizardPages& Pages() const { return *m_pPages; }
    SFrameworkSiteAnswers& Answers() { return m_answers; }
    // A framework's own part of a run: before the wizard shows (false ends the run unshown), the
    // pages after Advanced, the lines of its answers' faults (after the database's), and a
    // question once the answers are sound (a text keeps the wizard open with it).
    virtual bool OnOpening() { return true; }
    virtual std::vector<std::wstring> BuildExtraPages() const { return {}; }
    virtual std::wstring CheckExtraAnswers() { return {}; }
    virtual std::wstring ConfirmExtraAnswers() { return {}; }

private:

    QM::SDK::IApplication* m_pApp = nullptr;
    SFrameworkWizardTexts m_texts;
    FCreate m_fnCreate;
    std::unique_ptr<CWizardPages> m_pPages;
    std::wstring m_sHeaderUrl;
    std::wstring m_sBackgroundUrl;
    SFrameworkSiteAnswers m_answers;
    std::wstring m_sFinishText;
    std::wstring m_sFolder;
    // The user agreed in this run to a database user without a password.
    bool m_bNoPasswordAgreed = false;
};

} // namespace QM::PluginKit
