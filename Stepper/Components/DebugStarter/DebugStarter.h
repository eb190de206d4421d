#pragma once
// The user's request to debug: saves the modified documents, prepares PHP's configuration,
// starts the debug session with the command the engine follows first, and opens the page in
// the browser, so that the web server runs the script and its engine connects back. It also
// owns the rule that maps a file to its address on the local web server.

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Stepper
{

class CVarReceivier;
class IStepperPreparative;
class IStepperSettings;

class CDebugStarter
{
public:
    static constexpr int kValid = 10;
    static constexpr int kReleased = 100;

    CDebugStarter() = default;
    ~CDebugStarter() { m_nValid = kReleased; }
    CDebugStarter(const CDebugStarter&) = delete;
    CDebugStarter& operator=(const CDebugStarter&) = delete;

    void Initialize(CVarReceivier* pSession, QM::SDK::IApplication* pApp, IStepperSettings* pSettings,
                    IStepperPreparative* pPreparative);

    // The file's address: under the open project's folder with the project's address
    // ("PM_URL") when it has one, else under the web server's folder with its address. Paths
    // are compared component by component, case-sensitively; every segment of the relative
    // path is percent-encoded. CStepperPreparativeExeption for a file outside both folders.
    std::wstring GetUrlForFile(const std::wstring& sPath);
    // Debugs the active document with the command word ("continue", "stepinto", "stepover").
    void StartFile(const std::wstring& sCommand);
    // Debugs the open project's home page ("PM_HOME_URL"); nothing without either.
    void StartHomeUrl();
    void StartUrl(const std::wstring& sCommand, const std::wstring& sUrl);

    // Whether the address is one the starter hands to the browser (http or https).
    static bool IsWebAddress(const std::wstring& sUrl);
    static std::wstring NotWebAddressText(const std::wstring& sUrl);

    int m_nValid = kValid;

private:
    void Prepare(const std::wstring& sCommand);
    void Open(const std::wstring& sUrl);
    // The main frame's message box with links.
    void ShowMessage(const std::wstring& sMessage);
    // The same, and the session started for the request is stopped again.
    void Fail(const std::wstring& sMessage);
    std::wstring PreferenceText(const std::wstring& sName, bool* pExists = nullptr);

    CVarReceivier* m_pSession = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    IStepperSettings* m_pSettings = nullptr;
    IStepperPreparative* m_pPreparative = nullptr;
};

} // namespace QM::Stepper
