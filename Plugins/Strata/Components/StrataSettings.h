#pragma once
// The page "Strata/Settings": the PHP command-line interpreter and the framework's console
// script of the project, the two paths the console-task runner needs. The interpreter is the
// plug-in kit's "PhpExeFile" (shared with the other framework plug-ins) and falls back on the
// debugger's PHP, so that a developer who set up the debugger sets nothing here.

#include "Lib/pluginkit/PhpExeSetting.h"

#include <string>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK

namespace Strata
{

inline constexpr wchar_t kSettingsPage[] = L"Strata/Settings";
inline constexpr wchar_t kStrataFileVariable[] = L"StrataFile";

class CStrataSettings
{
public:
    // The page, its group "Settings" and the two path fields, PhpExeFile then StrataFile.
    // Raises the storage's "Can't find component IDebuggerComponent" without the debugger.
    void Init(QM::SDK::IApplication* pApp);
    // Gives up waiting for the first picture for PhpExeFile's default.
    void StopWaiting() { m_php.StopWaiting(); }
    // Whether PhpExeFile has had its default from the debugger.
    bool HasDebuggerDefault() const { return m_php.HasDebuggerDefault(); }
    // PhpExeFile when it names an existing file or folder; else the debugger's PHP, stored into
    // PhpExeFile when the debugger has one; else what PhpExeFile holds. "" before Init.
    std::wstring GetPhpExePath() { return m_php.GetPhpExePath(); }
    // StrataFile as it stands, unchecked.
    std::wstring GetStrataFilePath();

    QM::SDK::IPreferenceVariable* GetPhpExeVariable() const { return m_php.GetVariable(); }
    QM::SDK::IPreferenceVariable* GetStrataFileVariable() const { return m_pStrataFile; }

private:
    QM::PluginKit::CPhpExeSetting m_php;
    QM::SDK::IPreferenceVariable* m_pStrataFile = nullptr;
};

} // namespace Strata
