#include "Stepper/Components/StepperSettings/StepperSettings.h"

#include "Stepper/Components/StepperSettings/BuildTable.h"
#include "Stepper/Components/StepperSettings/SettingsButtons.h"
#include "Stepper/Components/StepperSettings/StepperPaths.h"
#include "Stepper/Components/StepperSettings/StepperPreparative.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"
#include "Win/Heap.h"
#include "Win/Random.h"
#include "Win/Sync.h"
#include "Win/Thread.h"

#include <exception>
#include <utility>


namespace QM::Stepper
{

namespace
{

constexpr const wchar_t* kPage = L"Debugger/Settings";
constexpr const wchar_t* kKeyFolder = L"Stepper";
constexpr const wchar_t* kKeyName = L"EngineKey";
constexpr std::size_t kKeyBytes = 32;

std::wstring Current(QM::SDK::IPreferenceVariable* pVariable)
{
    return pVariable ? pVariable->GetString() : std::wstring();
}


std::string_view TrimLineBytes(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

CStepperSettings::CStepperSettings(IStepperPreparativeOwner* pOwner, std::wstring sRoot) : m_pOwner(pOwner)
{
    m_detected.m_sRoot = std::move(sRoot);
    // Made before the main frame: the detection waits for the frame's first picture (the loop's
    // first turn tells whether there is one to wait for). It would only compete with the start
    // for the processor and the memory of a thread's own heap. Without a loop it starts now.
    std::weak_ptr<CStepperSettings*> pAlive = m_pAlive;
    if (!Win::CApp::Get() || !Win::PostToUIThread(
                                 [pAlive]
                                 {
                                     if (const std::shared_ptr<CStepperSettings*> p = pAlive.lock(); p && *p)
                                         (*p)->StartDetectionAfterFirstPicture();
                                 }))
        StartDetection();
}

void CStepperSettings::StartDetectionAfterFirstPicture()
{
    Win::CApp* pApp = Win::CApp::Get();
    if (m_bDetectionStarted || m_nDetectionIdle != 0)
        return;
    if (!pApp || pApp->IsMainWindowPainted())
    {
        StartDetection();
        return;
    }
    m_nDetectionIdle = pApp->AddIdleHandler(
        [this, pApp](long)
        {
            if (pApp->IsMainWindowPainted())
                StartDetection();
            return false;
        });
}

void CStepperSettings::StopWaitingToStart() const
{
    if (m_nDetectionIdle == 0)
        return;
    if (Win::CApp* pApp = Win::CApp::Get())
        pApp->RemoveIdleHandler(m_nDetectionIdle);
    m_nDetectionIdle = 0;
}

void CStepperSettings::StartDetection() const
{
    if (m_bDetectionStarted)
        return;
    m_bDetectionStarted = true;
    StopWaitingToStart();
    auto fnDetect = [this] { m_detected.RunDetection(); };
    try
    {
        std::weak_ptr<CStepperSettings*> pAlive = m_pAlive;
        m_pDetection = std::make_unique<Win::CThread>(
            [fnDetect, pAlive](const Win::CStopFlag&) -> unsigned
            {
                fnDetect();
                // Its reading of every server's files and PHP's answers is over: the next thread takes
                // this thread's heap as it is left, its freed pages still held.
                Win::ReturnFreedMemory();
                // Nobody waits for the detection: its findings become the settings' defaults
                // on the user-interface thread when it ends.
                Win::PostToUIThread(
                    [pAlive]
                    {
                        if (const std::shared_ptr<CStepperSettings*> p = pAlive.lock(); p && *p)
                        {
                            (*p)->m_bDetectionEndDue = false;
                            (*p)->SetDetectedDefaults();
                            (*p)->StartWaitingFinds();
                        }
                    });
                return 0;
            },
            Win::EThreadPriority::Normal, "server detection");
        m_bDetectionEndDue = true;
        m_pDetection->Resume();
    }
    catch (const std::exception&)
    {
        // No thread to be had: the detection runs here, as it would without one.
        m_pDetection.reset();
        fnDetect();
    }
}

SDetectedServer& CStepperSettings::Detected() const
{
    // Wanted before it started: it runs here and now.
    if (!m_bDetectionStarted)
    {
        m_bDetectionStarted = true;
        StopWaitingToStart();
        m_detected.RunDetection();
    }
    if (m_pDetection)
    {
        // The thread's writes are seen here once the join has returned.
        m_pDetection->Join(Win::INFINITE);
        m_pDetection.reset();
    }
    return m_detected;
}

CStepperSettings::~CStepperSettings()
{
    *m_pAlive = nullptr;
    StopWaitingToStart();
    // The thread writes into this object's members: it ends before they do.
    if (m_pDetection)
        Detected();
    // The searches read only their own copies; their posts find these settings gone.
    for (const std::unique_ptr<Win::CThread>& pFind : m_aPhpFinds)
        pFind->Join(Win::INFINITE);
    m_aPhpFinds.clear();
    m_aConnections.clear();
    // The page keeps only pointers to its custom controls; they are ours to end.
    if (m_pAutoDetectBtn)
        m_pAutoDetectBtn->Release();
    if (m_pInstallBtn)
        m_pInstallBtn->Release();
}

void CStepperSettings::CreatePreferencePage(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    m_pApp = pApp;
    QM::SDK::IASManager* pManager = pApp->GetASManager();
    QM_CHECK(pManager != nullptr);
    QM::SDK::IPreferenceTab* pTab = pManager->AddPreferenceTab(kPage);
    pTab->AddGroup(0, L"Settings");

    auto AddText = [&](const wchar_t* szKey, const std::wstring& sDefault, const wchar_t* szCaption,
                       const Win::RECT& rc, bool bBrowse)
    {
        QM::SDK::IPreferenceVariable* pVar = pManager->AddTextVariable(szKey, pTab, sDefault, szCaption, rc, bBrowse);
        pVar->GetViewInfo()->SetCaption(szCaption, 1);
        return pVar;
    };
    // The detected server's values are the defaults; the start does not wait for the detection
    // (some milliseconds of reading the system's processes and files): they are set when it ends,
    // or at the first read of a setting, whichever comes first.
    m_pVirtualFolder = AddText(L"stepper_www", std::wstring(), L"Virtual folder:", Win::RECT{10, 20, 300, 55}, true);
    m_pVirtualHostUrl =
        AddText(L"stepper_url", std::wstring(), L"Virtual host URL:", Win::RECT{10, 60, 300, 95}, false);
    m_pPhpIniFolder =
        AddText(L"stepper_phpini", std::wstring(), L"Path to php.ini:", Win::RECT{10, 100, 300, 135}, true);

    m_pWebServer = pManager->AddComboVariable(L"stepper_server", pTab, {}, L"Web Server:",
                                              Win::RECT{10, 140, 300, 230}, 1);
    m_pPhpVersion = pManager->AddComboVariable(L"stepper_version", pTab, GetEngineBuildNames(), L"Php version:",
                                               Win::RECT{10, 180, 300, 450}, 0);
    // A detection that ran without a thread has its findings already.
    if (m_bDetectionStarted && !m_pDetection)
        SetDetectedDefaults();

    m_aConnections.emplace_back(
        m_pWebServer->m_sigChanged.connect([this](QM::SDK::IPreferenceVariable*) { OnWebServerChanged(); }));

    m_pPort = AddText(L"stepper_port", L"6000", L"Port:", Win::RECT{10, 220, 300, 255}, false);
    m_aConnections.emplace_back(
        m_pPort->m_sigChanged.connect([this](QM::SDK::IPreferenceVariable*) { OnPortChanged(); }));

    m_pAutoDetectBtn = new CAutoDetectBtn;
    m_aConnections.emplace_back(m_pAutoDetectBtn->m_sigClicked.connect([this] { OnAutoDetect(); }));
    pTab->AddCustomControl(m_pAutoDetectBtn);
    m_pInstallBtn = new CInstallDebuggerBtn(m_pOwner, pApp);
    pTab->AddCustomControl(m_pInstallBtn);
}

void CStepperSettings::SetDetectedDefaults()
{
    if (m_bDetectedDefaultsSet || !m_pVirtualFolder)
        return;
    m_bDetectedDefaultsSet = true;
    const SDetectedServer& detected = Detected();
    // A default also becomes the current value where none was stored; one set meanwhile (by
    // the user or another component) stays.
    const auto setDefault = [](QM::SDK::IPreferenceVariable* pVariable, const std::wstring& sDefault)
    {
        const std::wstring sCurrent = pVariable->GetString();
        const bool bSetMeanwhile = sCurrent != pVariable->GetString(false, true);
        pVariable->SetString(sDefault, true);
        if (bSetMeanwhile && pVariable->GetString() != sCurrent)
            pVariable->SetString(sCurrent);
    };
    m_bApplyingDetection = true;
    setDefault(m_pVirtualFolder, detected.m_strDocumentRoot);
    setDefault(m_pVirtualHostUrl, detected.m_strHostUrl);
    setDefault(m_pPhpIniFolder, detected.m_strPhpIniFolder);
    if (QM::SDK::IVarViewInfo* pView = m_pWebServer->GetViewInfo())
        pView->SetItems(detected.m_aServices, 1);
    setDefault(m_pWebServer, detected.m_strWebServer);
    setDefault(m_pPhpVersion, detected.m_strPhpVersion);
    m_bApplyingDetection = false;
}

void CStepperSettings::OnAutoDetect()
{
    SetDetectedDefaults();
    // The built-in server the user chose stays: its PHP is detected afresh.
    Detected().RunDetection(IsBuiltInServer(Current(m_pWebServer)));
    if (!m_pVirtualFolder)
        return;
    m_bApplyingDetection = true;
    m_pVirtualFolder->SetString(m_detected.m_strDocumentRoot);
    m_pVirtualHostUrl->SetString(m_detected.m_strHostUrl);
    m_pPhpIniFolder->SetString(m_detected.m_strPhpIniFolder);
    m_pWebServer->SetString(m_detected.m_strWebServer);
    m_pPhpVersion->SetString(m_detected.m_strPhpVersion);
    m_bApplyingDetection = false;
}

void CStepperSettings::OnWebServerChanged()
{
    // Picked, PHP's built-in server serves with php-cli's configuration, which php-cli tells.
    if (m_bApplyingDetection || !IsBuiltInServer(Current(m_pWebServer)))
        return;
    SDetectedServer& detected = Detected();
    const std::wstring sPhp = detected.DetectPhpExePath(m_pOwner ? m_pOwner->GetStepperPreparative() : nullptr);
    const std::optional<SPhpCli> cli = detected.AskPhpCli(sPhp);
    if (!cli)
        return;
    m_bApplyingDetection = true;
    m_pPhpIniFolder->SetString(cli->sIniFolder);
    m_pPhpVersion->SetString(detected.BuildNameOf(sPhp, *cli));
    m_bApplyingDetection = false;
}

void CStepperSettings::OnPortChanged()
{
    std::wstring sFile;
    IStepperPreparative* pPreparative = m_pOwner ? m_pOwner->GetStepperPreparative() : nullptr;
    if (pPreparative)
    {
        try
        {
            sFile = pPreparative->GetSectionFile();
        }
        catch (const CStepperPreparativeExeption&)
        {
            return; // no file holds the engine's section yet: the installation writes the port
        }
    }
    else
        sFile = Current(m_pPhpIniFolder) + L"/php.ini";
    if (RewritePortEntry(sFile, GetPort()))
        m_nPhpIniChanged = 1;
}

bool CStepperSettings::RewritePortEntry(const std::wstring& sFile, const std::wstring& sPort)
{
    // The port goes into PHP's configuration as a line of its own: anything but a port number
    // would let the setting add directives to the web server's PHP.
    if (!IsPortText(sPort))
    {
        Win::MessageBox(nullptr,
                        QM::Polyglot::CPolyglot::LoadStr(L"The debugger's port must be a number from 1 to 65535.") +
                            L"\r\n" + sFile + L": " + QM::Polyglot::CPolyglot::LoadStr(L"not changed."),
                        {}, Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }
    std::string bytes;
    try
    {
        bytes = Win::ReadWholeFile(sFile);
    }
    catch (const Win::CFileError&)
    {
        return false; // no php.ini to keep in step
    }
    const std::string sPortBytes = Win::WideToMultiByte(Win::CP_ACP, sPort);
    // Each line keeps its own break; a last line without one gets the file's first kind.
    const std::size_t nFirstBreak = bytes.find('\n');
    const std::string sDefaultBreak =
        nFirstBreak == std::string::npos ? "\n" : (nFirstBreak > 0 && bytes[nFirstBreak - 1] == '\r' ? "\r\n" : "\n");
    std::string sOut;
    bool bDue = false;
    std::size_t nAt = 0;
    while (nAt < bytes.size())
    {
        std::size_t nEnd = bytes.find('\n', nAt);
        std::string sBreak = sDefaultBreak;
        std::string_view line;
        if (nEnd == std::string::npos)
        {
            line = std::string_view(bytes).substr(nAt);
            nEnd = bytes.size();
        }
        else
        {
            line = std::string_view(bytes).substr(nAt, nEnd - nAt);
            sBreak = "\n";
            if (!line.empty() && line.back() == '\r')
            {
                line.remove_suffix(1);
                sBreak = "\r\n";
            }
        }
        nAt = nEnd + 1;
        if (const std::size_t nEntry = line.find("qmport="); nEntry != std::string_view::npos)
        {
            // The value as a whole: "qmport=6000" does not already hold the port 600.
            if (TrimLineBytes(line.substr(nEntry + 7)) == sPortBytes)
                return false;
            sOut += "qmport=" + sPortBytes + sBreak;
            bDue = true;
            continue;
        }
        sOut.append(line);
        sOut += sBreak;
    }
    if (!bDue)
        return false;
    try
    {
        Win::WriteWholeFile(sFile, sOut);
    }
    catch (const Win::CFileError& e)
    {
        Win::MessageBox(nullptr, QM::Polyglot::CPolyglot::LoadStr(L"Cannot write the debugger's port into") + L" " +
                                     sFile + L"\r\n" + Win::FromUtf8(e.what()),
                        {}, Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }
    return true;
}

std::wstring CStepperSettings::GetPhpToolset()
{
    return Detected().DetectPhpToolset();
}

std::wstring CStepperSettings::GetPhpVersion()
{
    SetDetectedDefaults();
    return Current(m_pPhpVersion);
}

std::wstring CStepperSettings::GetVirtualHostUrl()
{
    SetDetectedDefaults();
    std::wstring s = TrimWhiteSpace(Current(m_pVirtualHostUrl));
    if (!s.empty() && s.back() != L'/' && s.back() != L'\\')
        s += L'/';
    return s;
}

std::wstring CStepperSettings::GetVirtualFolder()
{
    SetDetectedDefaults();
    return NormalizePath(TrimWhiteSpace(Current(m_pVirtualFolder)));
}

std::wstring CStepperSettings::GetPhpIniFolder()
{
    SetDetectedDefaults();
    return NormalizePath(TrimWhiteSpace(Current(m_pPhpIniFolder)));
}

std::wstring CStepperSettings::GetWebServer()
{
    SetDetectedDefaults();
    return Current(m_pWebServer);
}

std::wstring CStepperSettings::GetPort()
{
    return Current(m_pPort);
}

std::wstring CStepperSettings::GetPhpExePath()
{
    try
    {
        return Detected().DetectPhpExePath(m_pOwner ? m_pOwner->GetStepperPreparative() : nullptr);
    }
    catch (...)
    {
        return {};
    }
}

void CStepperSettings::FindPhpExePathLater(std::function<void(const std::wstring&)> fnFound)
{
    if (!fnFound)
        return;
    // What the settings hold comes from the detection: a search asked while it runs starts when
    // its end has been posted here, so that this thread does not wait for it either.
    if (Win::CApp::Get())
    {
        StartDetection();
        if (m_bDetectionEndDue)
        {
            m_aFindsWaiting.push_back(std::move(fnFound));
            return;
        }
    }
    // As GetPhpExePath: a failure is no PHP.
    std::function<std::wstring()> fnFind = [] { return std::wstring(); };
    try
    {
        IStepperPreparative* pPreparative = m_pOwner ? m_pOwner->GetStepperPreparative() : nullptr;
        IStepperPreparative::TExtensionDirSearch fnSearch;
        if (pPreparative)
            try
            {
                fnSearch = pPreparative->ExtensionDirSearch();
            }
            catch (const CStepperPreparativeExeption&)
            {
                // No php.ini to read: the folder is not asked, as DetectPhpExePath skips it.
            }
        fnFind = [detected = Detected(), fnSearch = std::move(fnSearch), bPreparative = pPreparative != nullptr]
        {
            try
            {
                return bPreparative ? detected.DetectPhpExePathWith(fnSearch)
                                    : detected.DetectPhpExePath(static_cast<IStepperPreparative*>(nullptr));
            }
            catch (...)
            {
                return std::wstring();
            }
        };
    }
    catch (...)
    {
    }
    if (!Win::CApp::Get())
    {
        fnFound(fnFind());
        return;
    }
    // The ended questions' threads go as a new one starts.
    std::erase_if(m_aPhpFinds, [](const std::unique_ptr<Win::CThread>& p) { return !p->IsRunning(); });
    std::weak_ptr<CStepperSettings*> pAlive = m_pAlive;
    try
    {
        auto pThread = std::make_unique<Win::CThread>(
            [fnFind, fnFound, pAlive](const Win::CStopFlag&) -> unsigned
            {
                std::wstring sFound = fnFind();
                // As the detection's thread does.
                Win::ReturnFreedMemory();
                Win::PostToUIThread(
                    [pAlive, fnFound, sFound = std::move(sFound)]
                    {
                        if (const std::shared_ptr<CStepperSettings*> p = pAlive.lock(); p && *p)
                            fnFound(sFound);
                    });
                return 0;
            },
            Win::EThreadPriority::Normal, "php search");
        pThread->Resume();
        m_aPhpFinds.push_back(std::move(pThread));
    }
    catch (const std::exception&)
    {
        // No thread to be had: found here, as without a running application.
        fnFound(fnFind());
    }
}

void CStepperSettings::StartWaitingFinds()
{
    std::vector<std::function<void(const std::wstring&)>> aWaiting = std::exchange(m_aFindsWaiting, {});
    if (aWaiting.empty())
        return;
    // The questions asked meanwhile (each framework plug-in's default, at the same start) would
    // each run the same programs over the same findings: one search answers them all, in the
    // order they were asked. One that throws does not keep the answer from the others.
    FindPhpExePathLater(
        [aWaiting = std::move(aWaiting)](const std::wstring& sFound)
        {
            std::exception_ptr pFirstError;
            for (const std::function<void(const std::wstring&)>& fnFound : aWaiting)
                try
                {
                    fnFound(sFound);
                }
                catch (...)
                {
                    if (!pFirstError)
                        pFirstError = std::current_exception();
                }
            if (pFirstError)
                std::rethrow_exception(pFirstError);
        });
}

std::wstring CStepperSettings::GetPhpPlatform()
{
    return Detected().DetectPhpPlatform();
}

std::wstring CStepperSettings::GetEngineKey()
{
    if (!m_sEngineKey.empty())
        return m_sEngineKey;
    QM_CHECK(m_pApp != nullptr);
    QM::SDK::IQMRegistryManager* pRegistry = m_pApp->GetRegistryManager();
    QM_CHECK(pRegistry != nullptr);
    std::wstring sKey = pRegistry->ReadScrambledString(kKeyFolder, kKeyName);
    if (!IsEngineKeyText(sKey))
    {
        unsigned char aBytes[kKeyBytes];
        Win::GetRandomBytes(aBytes, sizeof aBytes);
        static const wchar_t szDigits[] = L"0123456789abcdef";
        sKey.clear();
        for (unsigned char c : aBytes)
        {
            sKey += szDigits[c >> 4];
            sKey += szDigits[c & 15];
        }
        pRegistry->WriteScrambledString(kKeyFolder, kKeyName, sKey);
    }
    m_sEngineKey = sKey;
    return sKey;
}

} // namespace QM::Stepper
