#include "Stepper/Components/StepperPreparative/StepperPreparative.h"

#include "Stepper/Components/StepperSettings/BuildTable.h"
#include "Stepper/Components/StepperSettings/DetectedServer.h"
#include "Stepper/Components/StepperSettings/IStepperSettings.h"
#include "Stepper/Components/StepperSettings/StepperPaths.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/File.h"
#include "Win/FileOwner.h"
#include "Win/Folders.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Process.h"
#include "Win/Random.h"

#include <cerrno>
#include <memory>
#include <utility>

namespace QM::Stepper
{

namespace
{

std::wstring T(const std::wstring& s)
{
    return QM::Polyglot::CPolyglot::LoadStr(s);
}

[[noreturn]] void Fail(const std::wstring& sText, int nLine)
{
    throw CStepperPreparativeExeption(sText, nLine, __FILE__);
}

std::string Ansi(const std::wstring& s)
{
    return Win::WideToMultiByte(Win::CP_ACP, s);
}

std::wstring JoinCommand(const std::vector<std::wstring>& aArgs)
{
    std::wstring s;
    for (const std::wstring& sArg : aArgs)
        s += (s.empty() ? L"" : L" ") + sArg;
    return s;
}

// Where this user may not change a file of the installation, qmstep-admin must.
bool IsDenied(const Win::CFileError& e)
{
    return e.Code() == EACCES || e.Code() == EPERM || e.Code() == EROFS;
}

// A private temporary file that holds content handed to qmstep-admin; removed when it goes.
class CHandOverFile
{
public:
    explicit CHandOverFile(const std::string& bytes)
    {
        // A folder of a new random name that only this user can enter: nobody else can put
        // or swap a file there.
        unsigned char aBytes[12];
        Win::GetRandomBytes(aBytes, sizeof aBytes);
        std::wstring sName = L"/qmstep-";
        for (unsigned char c : aBytes)
            sName += L"0123456789abcdef"[c >> 4], sName += L"0123456789abcdef"[c & 15];
        m_sFolder = Win::GetTempFolder() + sName;
        Win::CreateFolder(m_sFolder, false, 0700);
        m_sPath = m_sFolder + L"/content.ini";
        Win::MakePrivateFile(m_sPath);
        Win::WriteFileAtomic(m_sPath, bytes);
    }
    ~CHandOverFile()
    {
        try
        {
            if (!m_sFolder.empty() && !m_bKeep)
                Win::RemoveFolder(m_sFolder, true);
        }
        catch (const Win::CFileError&)
        {
        }
    }
    CHandOverFile(const CHandOverFile&) = delete;
    CHandOverFile& operator=(const CHandOverFile&) = delete;
    const std::wstring& Path() const { return m_sPath; }
    // The command the user is told to run names the file: it stays (private to this user).
    void Keep() { m_bKeep = true; }

private:
    std::wstring m_sFolder;
    std::wstring m_sPath;
    bool m_bKeep = false;
};

} // namespace

static std::wstring HelpSentence(QM::SDK::IApplication* pApp);

void CStepperPreparative::Prepare(QM::SDK::IApplication* pApp)
{
    QM_CHECK(m_pSettings != nullptr);
    m_pApp = pApp;
    m_bSectionChanged = false;
    // Everything that reaches PHP's configuration is checked before any file is touched.
    GetPhpIniPath();
    CheckedSectionValues();
    BackupPhpIni();
    UpdatePhpIni();
    InstallEngine();
    if (!IsBuiltInServer(m_pSettings->GetWebServer()))
        CheckServerMayRead();
    else if (m_bServerRestartDue || !m_bEngineLoadChecked)
        CheckEngineLoads();
}

void CStepperPreparative::CheckServerMayRead()
{
    const std::wstring sIni = GetPhpIniPath();
    const unsigned nUser = Win::RealUserId();
    const std::optional<unsigned> nGroup = ServerGroupOf(sIni, nUser);
    // A configuration of no server account (php-cli's, another PHP's) is this user's to read.
    if (!nGroup || nGroup == Win::PrimaryGroupOf(nUser))
        return;
    for (const std::wstring& sFile : {GetSectionFile(), GetEngineTargetPath()})
        if (!IsReadableByGroup(sFile, *nGroup))
            Fail(T(L"The debugger is installed, but the web server's account may not read this file:") + L"\r\n" + sFile +
                     L"\r\n" + T(L"Its group or everyone needs read access to it and search access to its folders.") +
                     L"\n\n" + HelpSentence(m_pApp),
                 __LINE__);
}

bool CStepperPreparative::TakeServerRestart()
{
    return std::exchange(m_bServerRestartDue, false);
}

void CStepperPreparative::CheckEngineLoads()
{
    // The PHP that serves is this user's own php-cli: whether it loads the engine is told by
    // its module list, before the session waits for an engine that never comes.
    const std::wstring sPhp = m_pSettings->GetPhpExePath();
    if (sPhp.empty())
        Fail(T(L"php-cli not found: the debugger needs the php program to serve the pages."), __LINE__);
    Win::SProcessResult result;
    try
    {
        Win::SProcessOptions options;
        options.aArgs = {sPhp, L"-m"};
        result = Win::RunProcess(options, {}, kServiceTimeoutMs);
    }
    catch (const std::exception& e)
    {
        Fail(sPhp + L" -m: " + Win::FromUtf8(e.what()), __LINE__);
    }
    if (!result.bTimedOut && result.nExitCode == 0 && result.sOut.find(kEngineModuleName) != std::string::npos)
    {
        m_bEngineLoadChecked = true;
        return;
    }
    std::wstring sText = T(L"The debugger is installed, but PHP does not load it:") + L"\r\n" + sPhp + L" -m " +
                         T(L"does not list") + L" \"" + Win::FromUtf8(kEngineModuleName) + L"\".\r\n" +
                         T(L"Please check correct path to php.ini in") + L"\n\"" +
                         T(L"Tools->Preferences->Debugger->Path to php.ini") + L"\"";
    // What PHP said of it (a file it could not read, a library it could not load).
    if (const std::string sSaid = result.sErr + result.sOut.substr(0, result.sOut.find("[PHP Modules]"));
        !sSaid.empty())
        sText += L"\r\n\r\n" + Win::FromUtf8(sSaid.substr(0, 2000));
    Fail(sText + L"\n\n" + HelpSentence(m_pApp), __LINE__);
}

std::wstring CStepperPreparative::ProgramFolder()
{
    return m_pApp ? m_pApp->GetProgramFolder() : Win::GetProgramFolder();
}

static std::wstring HelpSentence(QM::SDK::IApplication* pApp)
{
    const std::wstring sData = pApp ? pApp->GetDataFolder() : Win::GetProgramFolder() + L"/Data";
    return T(L"To get info about debugger settings visit file://" + sData + L"/Help/debugger-settings.html");
}

std::wstring CStepperPreparative::GetPhpIniPath()
{
    QM_CHECK(m_pSettings != nullptr);
    const std::wstring sIni = PhpIniPathOf(m_pSettings->GetPhpIniFolder());
    if (!Win::IsFile(sIni))
        Fail(T(L"php.ini file not found") + L"\n\n" + T(L"Please check correct path to php.ini in") + L"\n\"" +
                 T(L"Tools->Preferences->Debugger->Path to php.ini") + L"\"\n\n" + HelpSentence(m_pApp),
             __LINE__);
    return sIni;
}

SSectionValues CStepperPreparative::CheckedSectionValues()
{
    const std::wstring sPort = m_pSettings->GetPort();
    if (!IsPortText(sPort))
        Fail(T(L"The debugger's port must be a number from 1 to 65535.") + L"\r\n" + T(L"Port:") + L" \"" + sPort + L"\"",
             __LINE__);
    const std::wstring sKey = m_pSettings->GetEngineKey();
    if (!IsEngineKeyText(sKey))
        Fail(T(L"The debugger's key is not 64 hex digits: the engine could not prove the IDE."), __LINE__);
    return {{}, Ansi(sPort), Ansi(sKey)};
}

void CStepperPreparative::BackupPhpIni()
{
    const std::wstring sIni = GetPhpIniPath();
    const std::wstring sBackup = BackupPathOf(sIni);
    if (Win::EntryExists(sBackup))
        return; // the backup keeps php.ini as it was before the first installation
    try
    {
        Win::WriteFileAtomic(sBackup, Win::ReadWholeFile(sIni));
    }
    catch (const Win::CFileError& e)
    {
        // A failed backup stops nothing; where this user may not write beside php.ini the
        // administrator's program makes it.
        if (IsDenied(e))
        {
            try
            {
                RunAdmin({L"backup", sIni}, {});
            }
            catch (const CStepperPreparativeExeption&)
            {
            }
        }
    }
}

std::wstring CStepperPreparative::ScanFolderFor(const std::wstring& sIni)
{
    if (!IsBuiltInServer(m_pSettings->GetWebServer()))
        return ScanFolderOf(sIni);
    // PHP's built-in server is this user's php-cli, started with this program's environment:
    // PHPRC and PHP_INI_SCAN_DIR there choose what it reads, and `php --ini` run the same way
    // tells it. The php.ini it loads must be the one of the settings, and the section goes into
    // the folder it scans, or it would land where that PHP never looks (the machine's own
    // configuration, for a user who may write there).
    const std::wstring sPhp = m_pSettings->GetPhpExePath();
    const std::optional<SPhpIniReport> report = AskPhpIni(sPhp);
    if (!report || !report->bScanTold)
        return ScanFolderOf(sIni);
    if (!report->sLoadedIni.empty() && report->sLoadedIni != NormalizePath(sIni))
        Fail(T(L"php-cli reads another php.ini than the debugger's settings name:") + L"\r\n" + sPhp + L" --ini: " +
                 report->sLoadedIni + L"\r\n" + T(L"Please check correct path to php.ini in") + L"\n\"" +
                 T(L"Tools->Preferences->Debugger->Path to php.ini") + L"\"\n\n" + HelpSentence(m_pApp),
             __LINE__);
    return report->sScanFolder;
}

std::wstring CStepperPreparative::GetSectionFile()
{
    const std::wstring sIni = GetPhpIniPath();
    const std::wstring sScan = ScanFolderFor(sIni);
    if (sScan.empty())
        return sIni;
    try
    {
        if (HoldsSection(Win::ReadWholeFile(sIni)))
            return sIni;
    }
    catch (const Win::CFileError&)
    {
    }
    return SectionFileIn(sScan);
}

bool CStepperPreparative::WriteConfigFile(const std::wstring& sPath, const std::string& bytes, const wchar_t* szAdminVerb)
{
    const std::wstring sFailure = T(L"Can not correct php.ini!") + L"\r\n";
    try
    {
        // The engine's own file holds the key: this user's, read by the server account's group
        // alone. php.ini itself keeps what it had; a new one is private.
        const std::optional<unsigned> nGroup =
            szAdminVerb == std::wstring_view(L"section") ? ServerGroupOf(GetPhpIniPath(), Win::RealUserId()) : std::nullopt;
        if (nGroup)
            Win::MakeGroupReadableFile(sPath, Win::RealUserId(), *nGroup);
        else if (!Win::EntryExists(sPath))
            Win::MakePrivateFile(sPath);
        Win::WriteWholeFile(sPath, bytes);
        return true;
    }
    catch (const Win::CFileError& e)
    {
        // qmstep-admin derives its target from php.ini alone (conf.d beside it): a section file
        // in another scan folder is not one it would write.
        const std::wstring sAdminScan = ScanFolderOf(GetPhpIniPath());
        if (!IsDenied(e) || (szAdminVerb == std::wstring_view(L"section") &&
                             (sAdminScan.empty() || SectionFileIn(sAdminScan) != sPath)))
            Fail(sFailure + Win::FromUtf8(e.what()), __LINE__);
    }
    std::unique_ptr<CHandOverFile> pHandOver;
    try
    {
        pHandOver = std::make_unique<CHandOverFile>(bytes);
    }
    catch (const Win::CFileError& e)
    {
        Fail(sFailure + Win::FromUtf8(e.what()), __LINE__);
    }
    try
    {
        return RunAdmin({szAdminVerb, GetPhpIniPath(), pHandOver->Path()}, sFailure + sPath);
    }
    catch (const CStepperPreparativeExeption&)
    {
        pHandOver->Keep();
        throw;
    }
}

void CStepperPreparative::UpdatePhpIni()
{
    const std::wstring sIni = GetPhpIniPath();
    std::string sIniText;
    try
    {
        sIniText = Win::ReadWholeFile(sIni);
    }
    catch (const Win::CFileError& e)
    {
        Fail(T(L"Can not correct php.ini!") + L"\r\n" + T(L"Can not open php.ini file!") + L"\r\n" + Win::FromUtf8(e.what()),
             __LINE__);
    }
    SSectionValues values = CheckedSectionValues();
    values.sEngineFile = Ansi(GetEngineFileName()); // an unknown build fails before anything changes

    const std::wstring sSectionFile = GetSectionFile();
    std::string sSectionText;
    if (sSectionFile == sIni)
        sSectionText = sIniText;
    else
    {
        try
        {
            sSectionText = Win::ReadWholeFile(sSectionFile);
        }
        catch (const Win::CFileError& e)
        {
            // Made by qmstep-admin, so root's alone: it compares the section and writes it only
            // when it is not current.
            if (IsDenied(e))
            {
                m_bSectionChanged = WriteConfigFile(sSectionFile, NewSectionText(values), L"section");
                return;
            }
        }
    }
    if (HoldsSection(sSectionText))
    {
        if (std::optional<std::string> sRepaired = RepairSection(sSectionText, values))
        {
            WriteConfigFile(sSectionFile, *sRepaired, sSectionFile == sIni ? L"write" : L"section");
            m_bSectionChanged = true;
        }
        return; // a current section is neither rewritten nor checked for conflicts
    }

    if (HasZendOptimizer())
        Fail(T(L"Cannot install debugger") + L"\r\n" + T(L"Our debugger is not compatible with ZendOptimizer") + L"\r\n" +
                 T(L"To use debugger you must disable ZendOptimizer in you php.ini"),
             __LINE__);
    if (HasXDebug())
        Win::MessageBox(nullptr,
                        T(L"php.ini file includes XDebug") + L"\r\n" +
                            T(L"We highly recommend to disable it while running Quillmere's debugger."),
                        {}, Win::MB_OK);
    if (sSectionFile == sIni)
    {
        Win::MessageBox(nullptr,
                        T(L"php.ini has no scan folder beside it, so the debugger's section goes into php.ini itself:") +
                            L"\r\n" + sIni + L"\r\n" +
                            T(L"The debugger's key is then as readable as php.ini."),
                        {}, Win::MB_OK | Win::MB_ICONWARNING);
        WriteConfigFile(sIni, sIniText + AppendedSectionText(values), L"write");
    }
    else
        WriteConfigFile(sSectionFile, NewSectionText(values), L"section");
    m_bSectionChanged = true;
}

bool CStepperPreparative::HasZendOptimizer()
{
    return HasZendExtensionWith(ReadConfiguration(GetPhpIniPath()), "zend_extension_manager.optimizer");
}

bool CStepperPreparative::HasXDebug()
{
    return HasZendExtensionWith(ReadConfiguration(GetPhpIniPath()), "xdebug");
}

std::wstring CStepperPreparative::GetEngineFileName()
{
    QM_CHECK(m_pSettings != nullptr);
    if (std::optional<std::wstring> sFile = FindEngineFile(m_pSettings->GetPhpVersion()))
        return *sFile;
    Fail(T(L"ERROR: Unknown php version") + L"\n\n" + L"Specify in \"" +
             T(L"Tools->Preferences->Debugger->General->PHP version") + L"\" " + T(L"used version of php") + L"\n\n" +
             HelpSentence(m_pApp),
         __LINE__);
}

std::wstring CStepperPreparative::GetExtensionDir()
{
    if (std::optional<std::wstring> sDir = FindExtensionDir())
        return *sDir;
    ThrowNoExtensionDir();
}

IStepperPreparative::TExtensionDirSearch CStepperPreparative::ExtensionDirSearch()
{
    QM_CHECK(m_pSettings != nullptr);
    return [sIni = GetPhpIniPath()](const std::wstring& sPhp) { return FindExtensionDirOf(sIni, sPhp); };
}

std::optional<std::wstring> CStepperPreparative::FindExtensionDir()
{
    const TExtensionDirSearch fnSearch = ExtensionDirSearch();
    std::wstring sPhp;
    // The settings find their PHP through this folder too: asked from there, no PHP is asked.
    if (!m_bAskingPhp)
    {
        m_bAskingPhp = true;
        try
        {
            sPhp = m_pSettings->GetPhpExePath();
        }
        catch (...)
        {
            m_bAskingPhp = false;
            throw;
        }
        m_bAskingPhp = false;
    }
    return fnSearch(sPhp);
}

std::wstring CStepperPreparative::GetEngineTargetPath()
{
    return GetExtensionDir() + L"/" + GetEngineFileName();
}

std::wstring CStepperPreparative::GetEngineSourcePath()
{
    return ProgramFolder() + L"/" + GetEngineFileName();
}

bool CStepperPreparative::EngineNeedsCopy()
{
    const std::wstring sTarget = GetEngineTargetPath();
    if (!Win::FileExists(sTarget))
        return true;
    const SEngineVersion target = GetFileVersion(sTarget);
    return target.nMajor == 0 || !(target == GetFileVersion(GetEngineSourcePath()));
}

void CStepperPreparative::InstallEngine()
{
    const std::wstring sTarget = GetEngineTargetPath();
    const std::wstring sSource = GetEngineSourcePath();
    if (EngineNeedsCopy())
    {
        const bool bTargetExisted = Win::FileExists(sTarget);
        auto CopyFailure = [&](const std::wstring& sError)
        {
            std::wstring s = T(L"Cannot copy") + L"\r\n\r\n" + sSource + L"\r\n" + T(L"To") + L"\r\n" + sTarget +
                             L"\r\n\r\n" + sError;
            if (bTargetExisted)
                return s + L"\r\n" + T(L"Stop Apache and try again");
            return s + L"\r\n\r\n1. " + T(L"Check if folder mentioned in parameter extension_dir in php.ini exists") +
                   L"\r\n2. " + T(L"Stop Apache") + L"\r\n3. " + T(L"Try to reinstall Quillmere");
        };
        try
        {
            std::string bytes = Win::ReadWholeFile(sSource);
            try
            {
                Win::WriteWholeFile(sTarget, bytes);
            }
            catch (const Win::CFileError& e)
            {
                if (!IsDenied(e))
                    throw;
                RunAdmin({L"engine", GetPhpIniPath(), GetEngineFileName()}, CopyFailure(Win::FromUtf8(e.what())));
            }
        }
        catch (const Win::CFileError& e)
        {
            Fail(CopyFailure(Win::FromUtf8(e.what())), __LINE__);
        }
        AskAndRestart();
        return;
    }
    const bool bChanged = m_pSettings->IsPhpIniChanged() != 0;
    m_pSettings->ClearPhpIniChanged();
    if (bChanged || m_bSectionChanged)
    {
        AskAndRestart();
        return;
    }
    if (IsBuiltInServer(m_pSettings->GetWebServer()))
        return;
    // Nothing changed: a stopped server is started, a running or missing one left alone, and
    // nobody is asked anything.
    try
    {
        if (IsServiceInstalled() && !ServiceIsRunning(m_pSettings->GetWebServer()))
            ControlService(true);
    }
    catch (const CStepperPreparativeExeption&)
    {
    }
}

void CStepperPreparative::AskAndRestart()
{
    const std::wstring sServer = m_pSettings->GetWebServer();
    // PHP's built-in server and php-cli read the configuration at each start: the IDE starts its
    // server afresh, and nothing else is to restart.
    if (IsBuiltInServer(sServer))
    {
        m_bServerRestartDue = true;
        return;
    }
    // A server that could not read what was installed, or whose PHP does not load it, is not
    // worth a restart.
    CheckServerMayRead();
    CheckServerLoads();
    // Refused, the engine stays installed: the server reads it at its next start.
    if (Win::MessageBox(nullptr, T(L"Restart service") + L" " + sServer, {}, Win::MB_YESNO | Win::MB_ICONQUESTION) !=
        Win::IDYES)
    {
        std::wstring sName = sServer;
        if (sName.ends_with(L".service"))
            sName.resize(sName.size() - 8);
        Fail(T(L"Installed; restart") + L" " + sName + L" " + T(L"for it to take effect"), __LINE__);
    }
    try
    {
        ControlService(false);
        ControlService(true);
    }
    catch (const CStepperPreparativeExeption& e)
    {
        Fail(T(L"Cannot restart Apache") + L"\n\n" + T(L"Please restart Apache manually") + L"\n\n" + e.GetMessage(),
             __LINE__);
    }
}

void CStepperPreparative::CheckServerLoads()
{
    const std::wstring sIni = GetPhpIniPath();
    const std::optional<std::wstring> sAccount = ServerAccountOf(sIni);
    if (!sAccount)
        return;
    std::string sSaid;
    try
    {
        if (RunAdminFor({L"loaded", sIni, *sAccount}, {}, kAdminNotLoaded, &sSaid) != kAdminNotLoaded)
            return;
    }
    catch (const CStepperPreparativeExeption&)
    {
        // The check itself could not be made (the authorization refused, an older qmstep-admin):
        // the installation stands, and the session finds out by waiting.
        return;
    }
    std::wstring sText = T(L"The engine is installed, but PHP as") + L" " + *sAccount + L" " + T(L"does not load it:");
    if (const std::string sLine = FirstComplaint(sSaid, {}); !sLine.empty())
        sText += L"\r\n" + Win::FromUtf8(sLine.substr(0, 2000));
    Fail(sText + L"\n\n" + HelpSentence(m_pApp), __LINE__);
}

bool CStepperPreparative::IsServiceInstalled()
{
    return ServiceExists(m_pSettings->GetWebServer());
}

void CStepperPreparative::ControlService(bool bStart)
{
    const std::wstring sName = m_pSettings->GetWebServer();
    if (!IsServiceInstalled())
        Fail(T(L"Cannot find server") + L" " + sName, __LINE__);
    if (Win::RunsAsSuperUser())
    {
        if (std::wstring sReason = RunWithTimeOut(ServiceCommand(sName, bStart)); !sReason.empty())
            Fail(sReason, __LINE__);
        return;
    }
    RunAdmin({bStart ? L"start" : L"stop", sName}, {});
}

bool CStepperPreparative::RunAdmin(const std::vector<std::wstring>& aArgs, const std::wstring& sFailure)
{
    return RunAdminFor(aArgs, sFailure, kAdminUnchanged, nullptr) != kAdminUnchanged;
}

int CStepperPreparative::RunAdminFor(const std::vector<std::wstring>& aArgs, const std::wstring& sFailure, int nAlsoDone,
                                     std::string* pErr)
{
    const std::wstring sAdmin = ProgramFolder() + L"/" + kAdminProgram;
    std::vector<std::wstring> aCommand{L"pkexec", sAdmin};
    aCommand.insert(aCommand.end(), aArgs.begin(), aArgs.end());
    const std::wstring sHint = L"\r\n\r\n" + T(L"As the administrator you can run:") + L"\r\n" +
                               JoinCommand({aCommand.begin() + 1, aCommand.end()});
    const std::wstring sLead = sFailure.empty() ? std::wstring() : sFailure + L"\r\n";
    if (!Win::FindProgram(L"pkexec"))
        Fail(sLead + T(L"This needs the administrator's rights, and pkexec is not installed.") + sHint, __LINE__);
    int nExitCode = 0;
    if (std::wstring sReason = RunWithTimeOut(aCommand, nAlsoDone, &nExitCode, pErr); !sReason.empty())
        Fail(sLead + sReason + sHint, __LINE__);
    return nExitCode;
}

} // namespace QM::Stepper
