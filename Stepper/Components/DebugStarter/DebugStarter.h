#pragma once
// The user's request to debug: saves the modified documents, prepares PHP's configuration,
// starts the debug session with the command the engine follows first, and opens the page in
// the browser, so that the web server runs the script and its engine connects back. It also
// owns the rule that maps a file to its address on the local web server.

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IStatusBarLayer;
}

namespace QM::Base
{
class CLocalPhpServers;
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

    CDebugStarter();
    ~CDebugStarter();
    CDebugStarter(const CDebugStarter&) = delete;
    CDebugStarter& operator=(const CDebugStarter&) = delete;

    void Initialize(CVarReceivier* pSession, QM::SDK::IApplication* pApp, IStepperSettings* pSettings,
                    IStepperPreparative* pPreparative);

    // The file's address: under the open project's folder with the project's address
    // ("PM_URL") when it has one, else under the web server's folder with its address. Paths
    // are compared component by component, case-sensitively; every segment of the relative
    // path is percent-encoded. CStepperPreparativeExeption for a file outside both folders.
    std::wstring GetUrlForFile(const std::wstring& sPath);
    // The address the web server gives the file, for the preview and the browser: empty for a
    // project's file that PHP's built-in server serves (a debug run starts its own for the project,
    // and a preview its own), else GetUrlForFile's; empty too for a file outside both folders.
    std::wstring WebServerUrlForFile(const std::wstring& sPath);
    // Debugs the active document with the command word ("continue", "stepinto", "stepover").
    void StartFile(const std::wstring& sCommand);
    // Debugs the open project's home page ("PM_HOME_URL"); nothing without either.
    void StartHomeUrl();
    void StartUrl(const std::wstring& sCommand, const std::wstring& sUrl);

    // Whether the address is one the starter hands to the browser (http or https).
    static bool IsWebAddress(const std::wstring& sUrl);
    static std::wstring NotWebAddressText(const std::wstring& sUrl);
    // What the user is told when no browser could be handed the page: the session keeps
    // listening, so the address opened in a browser by hand is still debugged.
    static std::wstring NoBrowserText(const std::wstring& sUrl);
    // Whether the PHP file is no page of its own: nothing of it lies outside its PHP blocks, and
    // it lies in an "includes" or "inc" folder or another PHP file below sFolder includes it by
    // name.
    static bool IsIncludedFile(const std::wstring& sPath, const std::wstring& sFolder);

    int m_nValid = kValid;

private:
    void Prepare(const std::wstring& sCommand);
    void Open(const std::wstring& sUrl);
    // The main frame's message box with links.
    void ShowMessage(const std::wstring& sMessage);
    // The same, and the session started for the request is stopped again.
    void Fail(const std::wstring& sMessage);
    std::wstring PreferenceText(const std::wstring& sName, bool* pExists = nullptr);
    // Where the active document is debugged: its own address, or for a file that is no page the
    // start page (the project's home address, else its index), which the status bar then names.
    std::wstring AddressToDebug(const std::wstring& sPath);
    // The file's address: PHP's built-in server of the folder that serves it when that is the
    // web server (and a project file has no address of the project's), else GetUrlForFile.
    std::wstring ServedUrl(const std::wstring& sPath);
    // The folder the file is served from: the open project's, the web server's, or its own.
    std::wstring ServedFolder(const std::wstring& sPath);
    bool ServesLocally(const std::wstring& sPath);
    // The open project's folder when it holds the file; empty otherwise.
    std::wstring ProjectFolderOf(const std::wstring& sPath);
    // Whether "Web Server:" is PHP's built-in server, which the debugger runs itself.
    bool IsBuiltInWebServer();
    // Whether the open project (of that folder) names an address of its own ("PM_URL").
    bool HasAddressOfItsOwn(const std::wstring& sProjectFolder);
    void SetStatusNote(const std::wstring& sText);

    CVarReceivier* m_pSession = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    IStepperSettings* m_pSettings = nullptr;
    IStepperPreparative* m_pPreparative = nullptr;
    // PHP's built-in servers the debug runs use, one per served folder; made afresh when the
    // engine's configuration changed.
    std::unique_ptr<QM::Base::CLocalPhpServers> m_pServers;
    QM::SDK::IStatusBarLayer* m_pNote = nullptr;
};

} // namespace QM::Stepper
