#pragma once
// The page "Strata/Settings": the PHP command-line interpreter and the framework's console
// script of the project, the two paths the console-task runner needs. The interpreter falls
// back on the debugger's PHP, so that a developer who set up the debugger sets nothing here.

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK

namespace Strata
{

inline constexpr wchar_t kSettingsPage[] = L"Strata/Settings";
inline constexpr wchar_t kPhpExeFileVariable[] = L"PhpExeFile";
inline constexpr wchar_t kStrataFileVariable[] = L"StrataFile";

class CStrataSettings
{
public:
    CStrataSettings() = default;
    ~CStrataSettings();
    CStrataSettings(const CStrataSettings&) = delete;
    CStrataSettings& operator=(const CStrataSettings&) = delete;

    // The page, its group "Settings" and the two path fields, PhpExeFile then StrataFile.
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
    // StrataFile as it stands, unchecked.
    std::wstring GetStrataFilePath();

    QM::SDK::IPreferenceVariable* GetPhpExeVariable() const { return m_pPhpExe; }
    QM::SDK::IPreferenceVariable* GetStrataFileVariable() const { return m_pStrataFile; }

private:
    // The debugger's PHP; with bAsk false only the lookup of the debugger.
    std::wstring DebuggerPhpExePath(bool bAsk = true) const;
    void TakeDebuggerDefaultAfterFirstPicture();
    void TakeDebuggerDefault();

    QM::SDK::IApplication* m_pApp = nullptr;
    QM::SDK::IPreferenceVariable* m_pPhpExe = nullptr;
    QM::SDK::IPreferenceVariable* m_pStrataFile = nullptr;
    bool m_bDefaultTaken = false;
    int m_nIdle = 0;
    // Lets a queued call find out that these settings have gone.
    std::shared_ptr<CStrataSettings*> m_pAlive = std::make_shared<CStrataSettings*>(this);
};

} // namespace Strata
