#pragma once
// The engine's installation into the PHP configuration of the local web server, before every
// debug session and from the settings page's install button: php.ini backed up once, the
// engine's "[QMStepper]" section (engine file, port, key) added or repaired, the engine build
// copied into PHP's extension folder when missing or of another version, and the web server's
// service stopped and started when the configuration changed. Synchronous, on the
// user-interface thread. A step this user may not do (a packaged PHP belongs to root) runs
// through pkexec with qmstep-admin, which derives its targets itself.

#include "Stepper/Components/StepperPreparative/PhpConfig.h"
#include "Stepper/Components/StepperSettings/StepperPreparative.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Stepper
{

class IStepperSettings;

class CStepperPreparative : public IStepperPreparative
{
public:
    CStepperPreparative() = default;
    CStepperPreparative(const CStepperPreparative&) = delete;
    CStepperPreparative& operator=(const CStepperPreparative&) = delete;

    void SetSettings(IStepperSettings* pSettings) { m_pSettings = pSettings; }

    // The backup, the section and the engine in this order. Raises CStepperPreparativeExeption.
    void Prepare(QM::SDK::IApplication* pApp) override;
    std::wstring GetExtensionDir() override;
    std::optional<std::wstring> FindExtensionDir() override;
    // The php.ini path read now; the search reads that file and, without an extension_dir line,
    // asks the PHP it is handed.
    TExtensionDirSearch ExtensionDirSearch() override;
    // php.ini when it holds the section or has no scan folder, else the engine's own file in
    // that folder.
    std::wstring GetSectionFile() override;
    bool TakeServerRestart() override;

    std::wstring GetPhpIniPath();
    void BackupPhpIni();
    void UpdatePhpIni();
    void InstallEngine();
    bool HasZendOptimizer();
    bool HasXDebug();
    std::wstring GetEngineFileName();
    std::wstring GetEngineTargetPath();
    std::wstring GetEngineSourcePath();
    bool EngineNeedsCopy();
    bool IsServiceInstalled();
    void ControlService(bool bStart);

private:
    // The folder the server's PHP scans for more .ini files, or empty: conf.d beside php.ini, or,
    // for PHP's built-in server, the one php-cli names (see the definition).
    std::wstring ScanFolderFor(const std::wstring& sIni);
    // The section's values as written, each checked first: nothing outside a port and a key
    // reaches PHP's configuration.
    SSectionValues CheckedSectionValues();
    std::wstring ProgramFolder();
    // Writes a whole file of the installation, replacing it atomically; where this user may
    // not, through qmstep-admin with the content in a private temporary file.
    // False when qmstep-admin found the file so already.
    bool WriteConfigFile(const std::wstring& sPath, const std::string& bytes, const wchar_t* szAdminVerb);
    // Runs qmstep-admin through pkexec; raises CStepperPreparativeExeption with sFailure, the
    // reason and what the user can run instead. False when it found the target so already.
    bool RunAdmin(const std::vector<std::wstring>& aArgs, const std::wstring& sFailure);
    // The same with nAlsoDone a status that is no failure; the status, and *pErr its error output.
    int RunAdminFor(const std::vector<std::wstring>& aArgs, const std::wstring& sFailure, int nAlsoDone,
                    std::string* pErr);
    // Asks to restart the web server's service; PHP's built-in server is left for its keeper to
    // start afresh (TakeServerRestart).
    void AskAndRestart();
    // Raises CStepperPreparativeExeption when php-cli does not list the engine among its modules.
    void CheckEngineLoads();
    // For the PHP of Apache, FPM or CGI, which runs as the server's account: raises
    // CStepperPreparativeExeption when that account's group may not read the engine's section
    // or the engine itself (the engine is not asked to load as that account).
    void CheckServerMayRead();
    // After the server restarted on an installation, for the PHP of Apache, FPM or CGI: raises
    // CStepperPreparativeExeption when PHP as the server's account does not list the engine
    // among its modules (qmstep-admin runs it so, the one step that needs root for it).
    void CheckServerLoads();

    IStepperSettings* m_pSettings = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    // Set while the settings are asked for their PHP, which may ask for the extension folder.
    bool m_bAskingPhp = false;
    // The section changed in this run: the server must read its configuration again.
    bool m_bSectionChanged = false;
    // PHP's built-in server must start afresh to read what changed.
    bool m_bServerRestartDue = false;
    // php-cli was seen to load the engine in this run of the IDE.
    bool m_bEngineLoadChecked = false;
};

} // namespace QM::Stepper
