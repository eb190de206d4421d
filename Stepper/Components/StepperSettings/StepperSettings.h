#pragma once
// The debugger's configuration: six options on the preference page "Debugger/Settings" with
// the web server's detected values as their defaults, the page's "AutoDetect" and "Install
// Debugger" buttons, the engine's key, and the flag that says the IDE changed the engine's
// port in PHP's configuration since the last debug start.

#include "Stepper/Components/StepperSettings/DetectedServer.h"
#include "Stepper/Components/StepperSettings/IStepperSettings.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CThread;
} // namespace Win

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK

namespace QM::Stepper
{

class CAutoDetectBtn;
class CInstallDebuggerBtn;
class IStepperPreparativeOwner;

class CStepperSettings : public IStepperSettings
{
public:
    // The detection runs on a thread of its own: it reads the service folders and every process's
    // name, which a start need not wait for. Where a message loop runs, the thread starts once the
    // main window has been painted (at once where there is none); without a loop it starts now.
    // Whatever reads its results (the page, the getters, AutoDetect) waits for it first, or runs
    // it when it has not started. sRoot is the folder that stands for "/" (tests).
    explicit CStepperSettings(IStepperPreparativeOwner* pOwner, std::wstring sRoot = {});
    ~CStepperSettings() override;
    CStepperSettings(const CStepperSettings&) = delete;
    CStepperSettings& operator=(const CStepperSettings&) = delete;

    // Once, from the component's initialisation: the page, its variables and its buttons.
    void CreatePreferencePage(QM::SDK::IApplication* pApp);
    // A new detection whose results become the current values of every option but the port.
    void OnAutoDetect();
    // Keeps the engine's "qmport=" entry equal to the port option.
    void OnPortChanged();
    // PHP's built-in server picked: the php.ini folder and the build of php-cli.
    void OnWebServerChanged();

    // Rewrites the "qmport=" entry of the file to the port; true when the file was rewritten.
    // A port that is no number from 1 to 65535, and a failed write, are told in a message box
    // and change nothing.
    static bool RewritePortEntry(const std::wstring& sFile, const std::wstring& sPort);

    std::wstring GetPhpToolset() override;
    std::wstring GetPhpVersion() override;
    std::wstring GetVirtualHostUrl() override;
    std::wstring GetVirtualFolder() override;
    std::wstring GetPhpIniFolder() override;
    std::wstring GetWebServer() override;
    std::wstring GetPort() override;
    std::wstring GetPhpExePath() override;
    // GetPhpExePath's answer, found off the window's thread (it reads the running servers'
    // module lists and may run PHP): what the settings hold is read here and now, and fnFound
    // gets the answer on the window's thread, unless these settings have gone first. Without a
    // running application it is found and handed over at once.
    void FindPhpExePathLater(std::function<void(const std::wstring&)> fnFound);
    int IsPhpIniChanged() override { return m_nPhpIniChanged; }
    void ClearPhpIniChanged() override { m_nPhpIniChanged = 0; }
    std::wstring GetPhpPlatform() override;
    std::wstring GetEngineKey() override;

    const SDetectedServer& GetDetected() const { return Detected(); }
    CAutoDetectBtn* GetAutoDetectButton() const { return m_pAutoDetectBtn; }
    CInstallDebuggerBtn* GetInstallButton() const { return m_pInstallBtn; }

    // Whether the page's variables hold the detection's findings as their defaults: from the
    // detection's end on (posted to the user-interface thread), or from the first read of a
    // setting here, which waits for it.
    bool AreDetectedDefaultsSet() const { return m_bDetectedDefaultsSet; }
    // Whether the detection has begun (on its thread or for a reader).
    bool IsDetectionStarted() const { return m_bDetectionStarted; }

private:
    // The detection's results, once its thread has ended (or once it has run here).
    SDetectedServer& Detected() const;
    // From the loop's first turn: the thread starts now, or at the first idle moment after the
    // main window has been painted.
    void StartDetectionAfterFirstPicture();
    void StartDetection() const;
    void StopWaitingToStart() const;
    // The findings become the variables' defaults (a value the user set stays), once.
    void SetDetectedDefaults();
    void StartWaitingFinds();

    QM::SDK::IPreferenceVariable* m_pVirtualFolder = nullptr;
    QM::SDK::IPreferenceVariable* m_pVirtualHostUrl = nullptr;
    QM::SDK::IPreferenceVariable* m_pPhpIniFolder = nullptr;
    QM::SDK::IPreferenceVariable* m_pWebServer = nullptr;
    QM::SDK::IPreferenceVariable* m_pPhpVersion = nullptr;
    QM::SDK::IPreferenceVariable* m_pPort = nullptr;
    CAutoDetectBtn* m_pAutoDetectBtn = nullptr;
    CInstallDebuggerBtn* m_pInstallBtn = nullptr;
    // Written only by the detection's thread until Detected() has waited for it.
    mutable SDetectedServer m_detected;
    mutable std::unique_ptr<Win::CThread> m_pDetection;
    // The questions FindPhpExePathLater has running or ended; each ends before these settings do.
    std::vector<std::unique_ptr<Win::CThread>> m_aPhpFinds;
    // Those asked while the detection ran, started when its end is posted here.
    std::vector<std::function<void(const std::wstring&)>> m_aFindsWaiting;
    mutable bool m_bDetectionStarted = false;
    // The detection's thread has started and its end has not yet been handled on this thread.
    mutable bool m_bDetectionEndDue = false;
    // The idle handler that starts it once the main window is painted (0 when none waits).
    mutable int m_nDetectionIdle = 0;
    int m_nPhpIniChanged = 0;
    IStepperPreparativeOwner* m_pOwner;
    QM::SDK::IApplication* m_pApp = nullptr;
    std::wstring m_sEngineKey;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    bool m_bDetectedDefaultsSet = false;
    // Set while the detection's findings become the options' values.
    bool m_bApplyingDetection = false;
    // The detection's end posts to this object while it lives.
    std::shared_ptr<CStepperSettings*> m_pAlive = std::make_shared<CStepperSettings*>(this);
};

} // namespace QM::Stepper
