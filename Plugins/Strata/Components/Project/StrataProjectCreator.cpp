#include "Plugins/Strata/Components/Project/StrataProjectCreator.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Logger/Logger.h"
#include "Lib/pluginkit/ConfigRewriter.h"
#include "Lib/pluginkit/ConsoleProcess.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/pluginkit/FrameworkSiteCreator.h"
#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/pluginkit/Texts.h"
#include "Plugins/Strata/Components/Project/StProjectWizard.h"
#include "Plugins/Strata/Components/StrataEndpoints.h"
#include "Plugins/Strata/Components/StrataTaskRunner.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"

#include <array>
#include <cwchar>
#include <exception>
#include <vector>

namespace Strata
{

namespace
{

using QM::PluginKit::EConfigEscape;
using QM::PluginKit::Tr;

constexpr wchar_t kIndexEntry[] = L"strata3";
constexpr wchar_t kDownloadCaption[] = L"Downloading Strata";

[[noreturn]] void Raise(const std::wstring& sText, int nLine, const char* pszFile)
{
    throw CStProjectExeption(sText, nLine, pszFile);
}

void CheckStop(const Win::CStopFlag& stop)
{
    if (stop.IsSet())
        Raise(L"Cancelled", __LINE__, __FILE__);
}

// The texts of the two connections differ as the framework's users know them.
QM::PluginKit::SMySqlTexts MySqlTexts(const wchar_t* pszConnectFailed)
{
    QM::PluginKit::SMySqlTexts texts;
    texts.sConnectFailed = pszConnectFailed;
    texts.sGrantFailed = L"Grant error:: ";
    texts.sCreateDatabaseFailed = L"Create database error:: ";
    texts.fnRaise = &Raise;
    return texts;
}

std::wstring Replaced(std::wstring sText, const std::wstring& sValue)
{
    if (const std::size_t n = sText.find(L"%1"); n != std::wstring::npos)
        sText.replace(n, 2, sValue);
    return sText;
}

} // namespace

void CStrataProjectCreator::Init(QM::SDK::IApplication* pApp, const CStProjectWizard* pWizard,
                                 CStrataTaskRunner* pRunner)
{
    m_pApp = pApp;
    m_pWizard = pWizard;
    m_pRunner = pRunner;
}

std::wstring CStrataProjectCreator::ParametersFile(const std::wstring& sFolder)
{
    return Win::Path::Join(sFolder, L"app/config/parameters.yml");
}

std::wstring CStrataProjectCreator::InstallerFolder()
{
    return QM::PluginKit::StateFolder(L"Strata");
}

void CStrataProjectCreator::AddOutputLine(const std::wstring& sLine, int nKind) const
{
    try
    {
        QM::SDK::IMainFrame* pMain = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        if (QM::SDK::IOutputBar* pBar = pMain ? pMain->GetOutputBar() : nullptr)
            pBar->AddLine(sLine, nKind);
    }
    catch (const QM::Base::CException&)
    {
        // A host without a main frame has no Output bar to write to.
    }
}

std::wstring CStrataProjectCreator::GetInstallerUrl() const
{
    return InstallerUrl(m_pApp);
}

SInstallerEntry CStrataProjectCreator::ReadIndexEntry() const
{
    SInstallerEntry entry;
    const QM::PluginKit::CFrameworksIndex index = QM::PluginKit::CFrameworksIndex::Fetch(m_pApp);
    if (index.IsEmpty())
        return entry;
    const QM::PluginKit::SPackageInfo package = index.Lookup(kIndexEntry);
    entry.sLink = package.sLink;
    entry.nSize = package.nSize;
    entry.sSha256 = package.sSha256;
    if (!entry.sLink.empty())
    {
        std::wstring sWhy;
        entry.sUrl = index.PackageUrl(entry.sLink, &sWhy);
        if (entry.sUrl.empty())
            QM::Log::CMessageWriter(__FILE__, __LINE__, L"strata3 link refused: " + sWhy);
    }
    return entry;
}

std::wstring CStrataProjectCreator::FetchInstaller(const Win::CStopFlag& stop,
                                                   const QM::PluginKit::SWorkReports& reports) const
{
    const std::wstring sCannot = Tr("Cannot download strata");
    // Both sources give the same program, so the signed index's hash is required of either: a
    // file that does not hash right never takes the installer's name, let alone runs.
    const SInstallerEntry entry = ReadIndexEntry();
    CheckStop(stop);
    if (entry.sSha256.empty())
    {
        AddOutputLine(L"No checksum for strata3", 1);
        Raise(sCannot, __LINE__, __FILE__);
    }
    const std::wstring sFolder = InstallerFolder();
    const std::wstring sInstaller = Win::Path::Join(sFolder, L"stratainstall-" + Win::FromUtf8(entry.sSha256) + L".php");
    const std::wstring sPart = sInstaller + L".part";
    const std::uint64_t nBar = entry.nSize > 0 ? entry.nSize : kDefaultInstallerSize;
    for (const std::wstring& sUrl : {GetInstallerUrl(), entry.sUrl})
    {
        if (sUrl.empty())
            continue;
        reports.fnStep(kDownloadCaption, nBar);
        const Win::SFetchResult result = QM::PluginKit::DownloadFile(sUrl, sPart, 0, entry.sSha256, &stop,
                                                                     reports.fnProgress);
        if (result.Ok())
        {
            Win::RenameFile(sPart, sInstaller);
            AddOutputLine(L"Strata installer: " + sUrl);
            AddOutputLine(L"SHA-256: " + Win::FromUtf8(entry.sSha256));
            return sInstaller;
        }
        if (Win::IsFile(sPart))
            Win::RemoveFile(sPart);
        CheckStop(stop);
        AddOutputLine(sUrl + L": " + result.sMessage, 1);
    }
    Raise(sCannot, __LINE__, __FILE__);
}

void CStrataProjectCreator::RunInstaller(const std::wstring& sInstaller, const std::wstring& sFolder,
                                         const Win::CStopFlag& stop) const
{
    if (!m_pRunner)
        Raise(Tr("Cannot create Strata project"), __LINE__, __FILE__);
    // Separate words: a folder holding blanks or quotes reaches the installer as it is.
    std::vector<std::wstring> aArguments = {sInstaller, L"new", sFolder};
    if (m_pWizard->GetVersion() != 3)
        aArguments.push_back(L"2.8");
    QM::PluginKit::SConsoleResult result;
    if (!m_pRunner->RunTask(aArguments, sFolder, &result, &stop, kInstallerTimeoutMs))
        Raise(Tr("Cannot find php.exe"), __LINE__, __FILE__);
    CheckStop(stop);
    if (result.bTimedOut)
        Raise(Tr("The installer did not end within 15 minutes"), __LINE__, __FILE__);
    if (result.nExitCode != 0)
        Raise(Replaced(Tr("The installer ended with exit code %1"), std::to_wstring(result.nExitCode)), __LINE__,
              __FILE__);
}

void CStrataProjectCreator::CreateDbUser() const
{
    QM::PluginKit::SMySqlTarget target;
    QM::PluginKit::SFrameworkSiteAnswers answers = QM::PluginKit::DbAnswersOf(m_pApp, *m_pWizard, &target);
    const QM::PluginKit::SPasswordsWiped wiped{answers};
    QM::PluginKit::CreateDbUserAsRoot(target, answers, MySqlTexts(L"MySQL connection failed:: "));
}

void CStrataProjectCreator::CreateDatabase() const
{
    QM::PluginKit::SMySqlTarget target;
    QM::PluginKit::SFrameworkSiteAnswers answers = QM::PluginKit::DbAnswersOf(m_pApp, *m_pWizard, &target);
    const QM::PluginKit::SPasswordsWiped wiped{answers};
    QM::PluginKit::CreateDatabaseAsUser(target, answers, MySqlTexts(L"MyCQL connection failed:: "));
}

void CStrataProjectCreator::WriteParameters(const std::wstring& sFolder) const
{
    const std::wstring sCannot = Tr("Can't correct parameters.yml: can't open file");
    const std::wstring sPath = ParametersFile(sFolder);
    if (!Win::IsFile(sPath))
        Raise(sCannot, __LINE__, __FILE__);
    struct SKey
    {
        const wchar_t* pszKey;
        std::wstring sValue;
        // An empty value leaves the line as the installer wrote it.
        bool bOnlyWhenGiven;
    };
    const std::array<SKey, 5> aKeys = {{{L"database_host:", m_pWizard->GetDbHost(), false},
                                        {L"database_port:", m_pWizard->GetDbPort(), true},
                                        {L"database_name:", m_pWizard->GetDbName(), false},
                                        {L"database_user:", m_pWizard->GetDbUserName(), false},
                                        {L"database_password:", m_pWizard->GetDbPassword(), true}}};
    QM::PluginKit::CConfigRewriter rewriter;
    // Only a line whose first text is the key is the key's: a comment naming it stays a comment,
    // and the line keeps its indentation (the keys sit below "parameters:").
    rewriter.SetLineWalker(
        [&aKeys](const std::wstring& sLine, std::vector<std::wstring>& aOut)
        {
            const std::size_t nText = sLine.find_first_not_of(L" \t");
            if (nText != std::wstring::npos)
                for (const SKey& key : aKeys)
                {
                    if (sLine.compare(nText, std::wcslen(key.pszKey), key.pszKey) != 0)
                        continue;
                    if (key.bOnlyWhenGiven && key.sValue.empty())
                        break;
                    aOut.push_back(sLine.substr(0, nText) + key.pszKey + L" \"" +
                                   QM::PluginKit::EscapeConfigValue(key.sValue, EConfigEscape::YamlDoubleQuoted) +
                                   L"\"");
                    return;
                }
            aOut.push_back(sLine);
        });
    std::wstring sWhy;
    if (!rewriter.Rewrite(sPath, &sWhy))
        Raise(Tr("Can't correct parameters.yml") + L": " + sWhy, __LINE__, __FILE__);
}

int CStrataProjectCreator::Create(const std::wstring& sFolder)
{
    if (!m_pWizard)
        Raise(Tr("Cannot create Strata project"), __LINE__, __FILE__);
    std::exception_ptr error;
    Win::CWaitCursor wait;
    const bool bRan = QM::PluginKit::RunStepsWithProgressWindow(
        m_pApp, kDownloadCaption, kDefaultInstallerSize, nullptr,
        [&](const Win::CStopFlag& stop, const QM::PluginKit::SWorkReports& reports)
        {
            try
            {
                const std::wstring sInstaller = FetchInstaller(stop, reports);
                CheckStop(stop);
                AddOutputLine(L"Creating project");
                reports.fnStep(Tr("Running installer"), 0);
                RunInstaller(sInstaller, sFolder, stop);
                if (!m_pWizard->IsUseDb())
                    return;
                CheckStop(stop);
                reports.fnStep(QM::PluginKit::kCreatingUserStep, 0);
                CreateDbUser();
                CheckStop(stop);
                reports.fnStep(QM::PluginKit::kCreatingDatabaseStep, 0);
                CreateDatabase();
                CheckStop(stop);
                reports.fnStep(Tr("Writing parameters.yml"), 0);
                WriteParameters(sFolder);
            }
            catch (...)
            {
                error = std::current_exception();
            }
        });
    if (!bRan)
        Raise(L"The project creation has no worker to run on", __LINE__, __FILE__);
    if (error)
        Raise(QM::PluginKit::ErrorTextOf(error), __LINE__, __FILE__);
    AddOutputLine(L"Done.");
    return 0;
}

} // namespace Strata
