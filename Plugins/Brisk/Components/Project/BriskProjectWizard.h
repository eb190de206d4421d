#pragma once
// The Brisk site wizard of "Empty Brisk Site": three pages ("Version", "Basic", "Advanced") in
// the host's HTML wizard. The Version page chooses one of the three application templates (Brisk
// 2.0 basic, Brisk 2.0 advanced, Brisk 1.1) and proposes the cookie-validation key Brisk 2.0
// needs, freshly drawn for each run; its own script greys the key out for Brisk 1.1. Finish reads
// the values back, checks them and, when they are sound, runs the project creator while the
// wizard stays open: a failure is shown and the user may correct the values and finish again.
//
// Every value reaches the pages through the kit's escaping, so a project name holding "&", '"' or
// "<" shows and comes back as typed. The passwords live in the wizard's values for the run only
// and are overwritten when it ends.

#include "Interface/SDK/IWizardHandler.h"
#include "Lib/pluginkit/RandomToken.h"
#include "Lib/pluginkit/WizardPages.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace Brisk
{

class CBriskProjectCreator;

// The version codes the creator chooses its files and steps by.
inline constexpr wchar_t kBrisk2Basic[] = L"2b";
inline constexpr wchar_t kBrisk2Advanced[] = L"2a";
inline constexpr wchar_t kBrisk1[] = L"1";

// 16 letters and digits (0-9, A-Z, a-z), each drawn uniformly from the system's random source (or
// the given one); throws the kit's CPluginException when the source fails.
std::wstring GenerateSecretKey(const QM::PluginKit::RandomBytesSource& source = {});

class CBriskProjectWizard : public QM::SDK::IWizardHandler
{
public:
    CBriskProjectWizard() = default;
    CBriskProjectWizard(const CBriskProjectWizard&) = delete;
    CBriskProjectWizard& operator=(const CBriskProjectWizard&) = delete;
    virtual ~CBriskProjectWizard();

    // Once: keeps the application and the creator Finish runs, and builds the pictures' addresses
    // and the page frame.
    void Init(QM::SDK::IApplication* pApp, CBriskProjectCreator* pCreator);
    // The source of the key the Version page proposes (the system's when empty).
    void SetRandomSource(QM::PluginKit::RandomBytesSource source) { m_source = std::move(source); }

    // A run in the host's wizard window for a new project; true when it was finished.
    bool Run(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl);
    // A run's start without the window: the values and the kept pages cleared, the folder and
    // address kept; answers the pages document of the run (the database named after the project,
    // a key freshly drawn, none when the random source fails).
    std::wstring BeginRun(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl);
    // A run's end: the passwords and the kept pages overwritten; true when it was finished.
    bool EndRun();

    // Every value back to its empty state (the passwords overwritten first).
    void ResetValues();
    // The key of a new run; empty when the random source fails.
    std::wstring GenerateSecretKey() const;
    // The pages, each one page element.
    std::wstring BuildVersionPage(const std::wstring& sKey) const;
    std::wstring BuildBasicPage(const std::wstring& sName) const;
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
    // "2b", "2a" or "1"; empty before the pages were read.
    std::wstring GetVersion() const { return m_sVersion; }
    std::wstring GetSecretKey() const { return m_sSecretKey; }
    const std::wstring& GetProjectFolder() const { return m_sFolder; }
    const std::wstring& GetDebugUrl() const { return m_sUrl; }
    bool IsFinished() const { return !m_sPages.empty(); }

private:
    QM::PluginKit::SWizardPage Page(const char* pszName, const char* pszHeader, const char* pszSubHeader) const;

    QM::SDK::IApplication* m_pApp = nullptr;
    CBriskProjectCreator* m_pCreator = nullptr;
    QM::PluginKit::RandomBytesSource m_source;
    std::unique_ptr<QM::PluginKit::CWizardPages> m_pPages;
    std::wstring m_sHeaderImage;
    std::wstring m_sBackgroundImage;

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
    bool m_bUseDb = false;
    std::wstring m_sVersion;
    std::wstring m_sSecretKey;
    // The user agreed in this run to a database user without a password.
    bool m_bNoPasswordAgreed = false;
};

} // namespace Brisk
