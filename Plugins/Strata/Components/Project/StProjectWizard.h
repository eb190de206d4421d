#pragma once
// The Strata site wizard of "Empty Strata Site": three pages ("Version", "Database", "Advanced")
// in the host's HTML wizard. Finish reads the values back, checks them and, when they are sound,
// runs the project creator while the wizard stays open: a failure is shown and the user may
// correct the values and finish again.
//
// Every value reaches the pages through the kit's escaping, so a project name holding "&", '"' or
// "<" shows and comes back as typed. The passwords live in the wizard's values for the run only
// and are overwritten when it ends.

#include "Interface/SDK/IWizardHandler.h"
#include "Lib/pluginkit/WizardPages.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace Strata
{

class CStrataProjectCreator;

class CStProjectWizard : public QM::SDK::IWizardHandler
{
public:
    CStProjectWizard() = default;
    CStProjectWizard(const CStProjectWizard&) = delete;
    CStProjectWizard& operator=(const CStProjectWizard&) = delete;
    virtual ~CStProjectWizard();

    // Once: keeps the application and the creator Finish runs, and builds the pictures' addresses
    // and the page frame.
    void Init(QM::SDK::IApplication* pApp, CStrataProjectCreator* pCreator);

    // A run in the host's wizard window for a new project; true when it was finished.
    bool Run(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl);
    // A run's start without the window: the values and the kept pages cleared, the folder, name
    // and address kept; answers the pages document of the run (the database named after the
    // project).
    std::wstring BeginRun(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl);
    // A run's end: the passwords and the kept pages overwritten; true when it was finished.
    bool EndRun();

    // Every value but the version back to its empty state (the passwords overwritten first).
    void ResetValues();
    std::wstring BuildVersionPage() const;
    std::wstring BuildDatabasePage(const std::wstring& sName) const;
    std::wstring BuildAdvancedPage() const;
    // The values of the controls of a result document; throws the XML reader's error.
    void ParsePages(const std::wstring& sPages);
    // Stores the value of the control of that name; a name of no value is ignored.
    void SetValue(const std::wstring& sName, const std::wstring& sValue);

    // Reads the values and checks them; sound values run the creator. The lines of the failed
    // checks or the creator's error, each ending with a line break; empty accepts.
    std::wstring Validate(const std::wstring& sPages) override;
    void Finish(const std::wstring& sPages) override;
    void OnControl(const std::wstring&, const std::wstring&, QM::SDK::IHTMLWizard*) override {}

    std::wstring GetDbHost() const { return m_sDbHost; }
    std::wstring GetDbPort() const { return m_sDbPort; }
    int GetDbPortNumber() const { return m_nDbPort; }
    std::wstring GetDbName() const { return m_sDbName; }
    std::wstring GetDbUserName() const { return m_sDbUser; }
    std::wstring GetDbPassword() const { return m_sDbPassword; }
    std::wstring GetRootName() const { return m_sRootName; }
    std::wstring GetRootPassword() const { return m_sRootPassword; }
    bool IsUseDb() const { return m_bUseDb; }
    // 3 or 2.
    int GetVersion() const { return m_nVersion; }
    const std::wstring& GetProjectFolder() const { return m_sFolder; }
    const std::wstring& GetProjectName() const { return m_sName; }
    const std::wstring& GetProjectUrl() const { return m_sUrl; }
    bool IsFinished() const { return !m_sPages.empty(); }

private:
    QM::PluginKit::SWizardPage Page(const char* pszName, const char* pszHeader, const char* pszSubHeader) const;

    QM::SDK::IApplication* m_pApp = nullptr;
    CStrataProjectCreator* m_pCreator = nullptr;
    std::unique_ptr<QM::PluginKit::CWizardPages> m_pPages;
    std::wstring m_sHeaderImage;
    std::wstring m_sBackgroundImage;

    int m_nVersion = 3;
    std::wstring m_sDbHost;
    std::wstring m_sDbPort;
    int m_nDbPort = 0;
    std::wstring m_sDbName;
    std::wstring m_sDbUser;
    std::wstring m_sDbPassword;
    std::wstring m_sRootName;
    std::wstring m_sRootPassword;
    std::wstring m_sPages;
    std::wstring m_sFolder;
    std::wstring m_sUrl;
    std::wstring m_sName;
    bool m_bUseDb = false;
    // The user agreed in this run to a database user without a password.
    bool m_bNoPasswordAgreed = false;
};

} // namespace Strata
