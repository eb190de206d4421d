#pragma once
// The page "Strata/Settings": the PHP command-line interpreter and the framework's console
// script of the project, the two paths the console-task runner needs. The interpreter falls
// back on the debugger's PHP, so that a developer who set up the debugger sets nothing here.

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
    // The page, its group "Settings" and the two path fields, PhpExeFile (the debugger's PHP
    // as its default) then StrataFile. Raises the storage's "Can't find component
    // IDebuggerComponent" without the debugger.
    void Init(QM::SDK::IApplication* pApp);
    // PhpExeFile when it names an existing file or folder; else the debugger's PHP, stored into
    // PhpExeFile when the debugger has one; else what PhpExeFile holds. "" before Init.
    std::wstring GetPhpExePath();
    // StrataFile as it stands, unchecked.
    std::wstring GetStrataFilePath();

    QM::SDK::IPreferenceVariable* GetPhpExeVariable() const { return m_pPhpExe; }
    QM::SDK::IPreferenceVariable* GetStrataFileVariable() const { return m_pStrataFile; }

private:
    std::wstring DebuggerPhpExePath() const;

    QM::SDK::IApplication* m_pApp = nullptr;
    QM::SDK::IPreferenceVariable* m_pPhpExe = nullptr;
    QM::SDK::IPreferenceVariable* m_pStrataFile = nullptr;
};

} // namespace Strata
