#pragma once
// A new site of a PHP framework made in an empty project folder: its release brought in by the
// package acquirer (a fixed release, the download index's entry, a kept archive), the framework's
// configuration files rewritten, and with a database wanted its user, the user's rights and the
// database made on the MySQL server. The frameworks differ in their texts, sources, layout and
// configuration rules only: a framework's traits give them, and the work itself is done once here.
//
// The run happens on a worker of the host's thread manager under one progress window that shows
// the step under way; Cancel ends it with "Cancelled". Nothing already written is taken back by a
// failure: the user may correct the answers and finish again over the same folder, or cancel, and
// the project manager then removes a folder it made.

#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/pluginkit/PackageAcquirer.h"

#include <cstdint>
#include <functional>
#include <map>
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

namespace QM::PluginKit
{

// What the site wizard's pages gave.
struct SFrameworkSiteAnswers
{
    std::wstring sDbHost;
    std::wstring sDbPort;
    std::wstring sDbName;
    std::wstring sDbUser;
    std::wstring sDbPassword;
    std::wstring sRootName;
    std::wstring sRootPassword;
    std::wstring sTablePrefix;
    std::wstring sProjectUrl;
    bool bUseDb = false;
    // A framework's own answers by name (Tortel's "salt" and "cipherseed"); empty when not given.
    std::map<std::wstring, std::wstring> mExtra;
    std::wstring Extra(const std::wstring& sName) const
    {
        const auto it = mExtra.find(sName);
        return it == mExtra.end() ? std::wstring() : it->second;
    }

    // The port's leading digits; 0 when there are none (the client's default).
    unsigned PortNumber() const;
    void ClearPasswords();
};

// The leading decimal digits of a text; 0 when there are none (or too many).
unsigned LeadingNumber(const std::wstring& sText);

// The address the client library connects to for a site's database host and port: "localhost"
// reaches the server over its socket (the setting "MySQL"/"Socket" when set), which knows no port;
// with a port the connection goes over TCP to the loopback address instead, so the port the site
// was given is the one used. No port is the server's default, 3306.
struct SMySqlTarget
{
    std::wstring sHost;
    unsigned nPort = 0;
    std::wstring sSocket;
};
SMySqlTarget MySqlTargetOf(QM::SDK::IApplication* pApp, const std::wstring& sHost, unsigned nPort);

// The database answers of a wizard that has the usual getters (GetDbHost, GetDbPortNumber, ...),
// and the server's address for them. Copies: the caller clears the passwords when done.
template <class TWizard>
SFrameworkSiteAnswers DbAnswersOf(QM::SDK::IApplication* pApp, const TWizard& wizard, SMySqlTarget* pTarget)
{
    SFrameworkSiteAnswers answers;
    answers.sDbHost = wizard.GetDbHost();
    answers.sDbPort = wizard.GetDbPort();
    answers.sDbName = wizard.GetDbName();
    answers.sDbUser = wizard.GetDbUserName();
    answers.sDbPassword = wizard.GetDbPassword();
    answers.sRootName = wizard.GetRootName();
    answers.sRootPassword = wizard.GetRootPassword();
    answers.bUseDb = wizard.IsUseDb();
    const int nPort = wizard.GetDbPortNumber();
    *pTarget = MySqlTargetOf(pApp, answers.sDbHost, nPort > 0 ? unsigned(nPort) : 0u);
    return answers;
}

// The database answers of a CMS wizard's values record (members sDbHost, sDbPort, sDbName, sDbUser,
// sDbPassword, sRootName, sRootPassword, sTablePrefix), with a database. Copies: the caller
// clears the passwords when done.
template <class TValues>
SFrameworkSiteAnswers DbAnswersOfValues(const TValues& values)
{
    SFrameworkSiteAnswers answers;
    answers.sDbHost = values.sDbHost;
    answers.sDbPort = values.sDbPort;
    answers.sDbName = values.sDbName;
    answers.sDbUser = values.sDbUser;
    answers.sDbPassword = values.sDbPassword;
    answers.sRootName = values.sRootName;
    answers.sRootPassword = values.sRootPassword;
    answers.sTablePrefix = values.sTablePrefix;
    answers.bUseDb = true;
    return answers;
}

// Clears the answers' passwords however the scope is left.
struct SPasswordsWiped
{
    SFrameworkSiteAnswers& answers;
    ~SPasswordsWiped() { answers.ClearPasswords(); }
};

// With a root login: the answers' database user at the database host, with its password, and
// every right on the answers' database alone, over a connection of the root login's own. Nothing
// without a root login (the user is then taken to exist). Raises through the texts.
void CreateDbUserAsRoot(const SMySqlTarget& target, const SFrameworkSiteAnswers& answers, const SMySqlTexts& texts);
// Over the database user's own login: the answers' database (an existing one is used as it is).
void CreateDatabaseAsUser(const SMySqlTarget& target, const SFrameworkSiteAnswers& answers, const SMySqlTexts& texts);

// Where a creator reads the answers of the run (the framework's wizard).
class IFrameworkSiteAnswers
{
public:
    virtual ~IFrameworkSiteAnswers() = default;
    virtual SFrameworkSiteAnswers GetSiteAnswers() const = 0;
};

// A framework's part of the creation.
struct SFrameworkSiteRecipe
{
    // The plug-in (its per-user folder keeps the archives; questions carry its name).
    std::wstring sPluginName;
    // The release's package name and version (the table of known releases, the kept archive).
    std::wstring sPackage;
    std::wstring sVersion;
    // The table of known releases, below the program's plug-in data; none when empty (a package
    // whose every source publishes its hash).
    std::wstring sReleasesFile;
    // The setting (key, name) of the fixed release's address, and its value when it is unset.
    std::wstring sReleaseUrlKey;
    std::wstring sReleaseUrlName;
    std::wstring sDefaultReleaseUrl;
    // The download index's element of the package.
    std::wstring sIndexElement;
    // The bar's total while a download's size is unknown.
    std::uint64_t nGuessedBytes = 0;
    // Paths a release unpacked into the folder has.
    std::vector<std::wstring> aLayout;
    std::wstring sDownloadCaption;
    // The (translated) text when no source gave a release.
    std::wstring sCannotDownload;
    SMySqlTexts mysql;
    // Raises the framework's own error with the text (never returns).
    std::function<void(const std::wstring& sText, int nLine)> fnRaise;
    // The configuration steps after the unpacking, and with a database the database's step.
    std::function<void(const std::wstring& sFolder, const SFrameworkSiteAnswers&)> fnConfigure;
    std::function<void(const std::wstring& sFolder, const SFrameworkSiteAnswers&)> fnConfigureDatabase;
    // Whether the release's shared top folder is left out (a release unpacked under its own names
    // keeps it).
    bool bStrip = true;
    // When set, the first source instead of the fixed release's address (a CMS's download page).
    FArchiveSource fnFirstSource;
    // With a database: the steps after it was made, over the database user's connection (tables,
    // rows), watching the stop flag.
    std::function<void(const std::wstring& sFolder, const SFrameworkSiteAnswers&, CMySqlProvisioner& user,
                       const Win::CStopFlag& stop, const SWorkReports& reports)>
        fnFillDatabase;
    // The last step of a run that got that far (removing the release's installer).
    std::function<void(const std::wstring& sFolder)> fnFinish;
};

// The step captions the progress window shows besides the acquirer's own.
inline constexpr const wchar_t* kConfiguringStep = L"Configuring";
inline constexpr const wchar_t* kCreatingUserStep = L"Creating database user";
inline constexpr const wchar_t* kCreatingDatabaseStep = L"Creating database";

// User-interface thread: the whole creation for the folder; raises through recipe.fnRaise. The
// answers' passwords are wiped on every way out.
void CreateFrameworkSite(QM::SDK::IApplication* pApp, const SFrameworkSiteRecipe& recipe, const std::wstring& sFolder,
                         SFrameworkSiteAnswers answers, Win::CWnd* pParent = nullptr);

// Traits: static SFrameworkSiteRecipe Recipe(QM::SDK::IApplication*).
template <class Traits>
class CFrameworkSiteCreator
{
public:
    void Init(QM::SDK::IApplication* pApp, const IFrameworkSiteAnswers* pAnswers)
    {
        m_pApp = pApp;
        m_pAnswers = pAnswers;
    }
    void SetParent(Win::CWnd* pParent) { m_pParent = pParent; }
    // 0 when the site was made; raises the traits' error otherwise.
    int Create(const std::wstring& sFolder)
    {
        const SFrameworkSiteRecipe recipe = Traits::Recipe(m_pApp);
        if (!m_pAnswers)
            recipe.fnRaise(L"The site creator has no answers", __LINE__);
        CreateFrameworkSite(m_pApp, recipe, sFolder, m_pAnswers->GetSiteAnswers(), m_pParent);
        return 0;
    }

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    const IFrameworkSiteAnswers* m_pAnswers = nullptr;
    Win::CWnd* m_pParent = nullptr;
};

} // namespace QM::PluginKit
