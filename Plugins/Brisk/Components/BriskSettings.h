#pragma once
// The page "Brisk/Settings": the PHP command-line interpreter the project creator runs and the
// folder of the framework on this machine, which the path aliases resolve against and where the
// creator records a framework it unpacked. The interpreter is the plug-in kit's "PhpExeFile",
// the same preference as the Strata plug-in's: a path set on either page is the one both run,
// and it falls back on the debugger's PHP, so that a developer who set up the debugger sets
// nothing here.

#include "Lib/pluginkit/PhpExeSetting.h"

#include <string>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK

namespace Brisk
{

inline constexpr wchar_t kSettingsPage[] = L"Brisk/Settings";
inline constexpr wchar_t kFrameworkVariable[] = L"BriskFramework";

class CBriskSettings
{
public:
    // The page, its group "Settings" and the two path fields, PhpExeFile then BriskFramework
    // (a folder chooser, empty at first). Raises the storage's "Can't find component
    // IDebuggerComponent" without the debugger.
    void Init(QM::SDK::IApplication* pApp);
    void StopWaiting() { m_php.StopWaiting(); }
    bool HasDebuggerDefault() const { return m_php.HasDebuggerDefault(); }
    // PhpExeFile when it names an existing file or folder; else the debugger's PHP, stored into
    // PhpExeFile when the debugger has one; else what PhpExeFile holds. "" before Init.
    std::wstring GetPhpExePath() { return m_php.GetPhpExePath(); }
    // BriskFramework as it stands, unchecked; "" before Init.
    std::wstring GetFrameworkPath();
    // Makes the path BriskFramework's value (nothing before Init).
    void SetFrameworkPath(const std::wstring& sPath);

    QM::SDK::IPreferenceVariable* GetPhpExeVariable() const { return m_php.GetVariable(); }
    QM::SDK::IPreferenceVariable* GetFrameworkVariable() const { return m_pFramework; }

private:
    QM::PluginKit::CPhpExeSetting m_php;
    QM::SDK::IPreferenceVariable* m_pFramework = nullptr;
};

} // namespace Brisk
