#pragma once
// The page "Brisk/Settings": the PHP command-line interpreter the project creator runs and the
// folder of the framework on this machine, which the path aliases resolve against and where the
// creator records a framework it unpacked. The interpreter falls back on the debugger's PHP, so
// that a developer who set up the debugger sets nothing here. "PhpExeFile" is the same
// preference as the Strata plug-in's (same caption, place and default): a path set on either
// page is the one both plug-ins run.

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK

namespace Brisk
{

inline constexpr wchar_t kSettingsPage[] = L"Brisk/Settings";
inline constexpr wchar_t kPhpExeFileVariable[] = L"PhpExeFile";
inline constexpr wchar_t kFrameworkVariable[] = L"BriskFramework";

class CBriskSettings
{
public:
    CBriskSettings() = default;
    ~CBriskSettings();
    CBriskSettings(const CBriskSettings&) = delete;
    CBriskSettings& operator=(const CBriskSettings&) = delete;

    // The page, its group "Settings" and the two path fields, PhpExeFile then BriskFramework
    // (a folder chooser, empty at first).
    // PhpExeFile's default is the debugger's PHP, asked once the main window's first picture is
    // on the screen: asking sooner runs the debugger's server detection, which waits for that
    // picture, inside the start. Without a running application it is asked at once. Raises
    // the storage's "Can't find component IDebuggerComponent" without the debugger.
    void Init(QM::SDK::IApplication* pApp);
    // Gives up waiting for the first picture: a call queued for it finds nothing (the plug-in
    // stops, or starts again over another application).
    void StopWaiting();
    // Whether PhpExeFile has had its default from the debugger.
    bool HasDebuggerDefault() const { return m_bDefaultTaken; }
    // PhpExeFile when it names an existing file or folder; else the debugger's PHP, stored into
    // PhpExeFile when the debugger has one; else what PhpExeFile holds. "" before Init.
    std::wstring GetPhpExePath();
    // BriskFramework as it stands, unchecked; "" before Init.
    std::wstring GetFrameworkPath();
    // Makes the path BriskFramework's value (nothing before Init).
    void SetFrameworkPath(const std::wstring& sPath);

    QM::SDK::IPreferenceVariable* GetPhpExeVariable() const { return m_pPhpExe; }
    QM::SDK::IPreferenceVariable* GetFrameworkVariable() const { return m_pFramework; }

private:
    // The debugger's PHP; with bAsk false only the lookup of the debugger.
    std::wstring DebuggerPhpExePath(bool bAsk = true) const;
    void TakeDebuggerDefaultAfterFirstPicture();
    void TakeDebuggerDefault();

    QM::SDK::IApplication* m_pApp = nullptr;
    QM::SDK::IPreferenceVariable* m_pPhpExe = nullptr;
    QM::SDK::IPreferenceVariable* m_pFramework = nullptr;
    bool m_bDefaultTaken = false;
    int m_nIdle = 0;
    // Lets a queued call find out that these settings have gone.
    std::shared_ptr<CBriskSettings*> m_pAlive = std::make_shared<CBriskSettings*>(this);
};

} // namespace Brisk
