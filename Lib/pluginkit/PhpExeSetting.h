#pragma once
// The preference "PhpExeFile" a framework plug-in's settings page shows: the PHP command-line
// interpreter its tools run, one variable whichever plug-ins show it (the preferences manager
// keys variables by name), captioned "Path to php.exe:" at (10, 20, 425, 55) with a chooser
// over every file. Its default is the debugger's PHP, asked once the main window's first
// picture is on the screen: asking sooner runs the debugger's server detection, which waits for
// that picture, inside the start. The debugger finds it off the window's thread and the default
// is set when its answer comes. Without a running application it is asked at once.

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IPreferenceTab;
class IPreferenceVariable;
} // namespace QM::SDK

namespace QM::Stepper
{
class IDebuggerComponent;
}

namespace QM::PluginKit
{

inline constexpr wchar_t kPhpExeFileVariable[] = L"PhpExeFile";

class CPhpExeSetting
{
public:
    CPhpExeSetting() = default;
    ~CPhpExeSetting();
    CPhpExeSetting(const CPhpExeSetting&) = delete;
    CPhpExeSetting& operator=(const CPhpExeSetting&) = delete;

    // The variable on the page. Raises the storage's "Can't find component IDebuggerComponent"
    // without the debugger, before anything is added.
    void Add(QM::SDK::IApplication* pApp, QM::SDK::IPreferenceTab* pTab);
    // Gives up waiting for the first picture: a call queued for it finds nothing (the plug-in
    // stops, or starts again over another application).
    void StopWaiting();
    // Whether the variable has had its default from the debugger.
    bool HasDebuggerDefault() const { return m_bDefaultTaken; }
    // The variable when it names an existing file or folder; else the debugger's PHP, stored into
    // it when the debugger has one; else what it holds. "" before Add.
    std::wstring GetPhpExePath();
    QM::SDK::IPreferenceVariable* GetVariable() const { return m_pPhpExe; }

private:
    // The debugger's PHP; with bAsk false only the lookup of the debugger.
    std::wstring DebuggerPhpExePath(bool bAsk = true) const;
    std::shared_ptr<QM::Stepper::IDebuggerComponent> Debugger() const;
    void TakeDebuggerDefaultAfterFirstPicture();
    void TakeDebuggerDefault();

    QM::SDK::IApplication* m_pApp = nullptr;
    QM::SDK::IPreferenceVariable* m_pPhpExe = nullptr;
    bool m_bDefaultTaken = false;
    // The debugger has been asked for it; its answer comes on the window's thread.
    bool m_bDefaultAsked = false;
    int m_nIdle = 0;
    // Lets a queued call find out that this setting has gone.
    std::shared_ptr<CPhpExeSetting*> m_pAlive = std::make_shared<CPhpExeSetting*>(this);
};

} // namespace QM::PluginKit
