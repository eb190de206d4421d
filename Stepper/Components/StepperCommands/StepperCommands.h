#pragma once
// The debugger's user actions: start or steer a debug session (continue, step into, step
// over, break, stop) and set or clear breakpoints. They decide between steering the request
// the engine holds and starting a new one, and leave the work to the session, the starter and
// the breakpoint set.

#include "Interface/SDK/ICommand.h"
#include "Stepper/Components/StepperCommands/DebugUrls.h"

#include <boost/signals2/trackable.hpp>

#include <string>

namespace QM::SDK
{
class IApplication;
class IWatchCtrl;
} // namespace QM::SDK
namespace QM::Editor
{
class IEditor;
}

namespace QM::Stepper
{

class CDebugStarter;
class CStepperCtxMenuManager;
class CVarReceivier;
class IStepperBreakpointSet;

// Whether the active document is one the PHP document factory set up (the only kind that takes
// breakpoints); false without one and on any error.
bool IsPhpDocumentActive(QM::SDK::IApplication* pApp);
// Repaints the active edit view's screen, margins included; nothing without one.
void RedrawActiveScreen(QM::SDK::IApplication* pApp);

// What every debugger command of the table has: its identifier, its one default hot key (a
// virtual-key code: F5 116, F8 119, F9 120, F10 121, F11 122) and the category "Debug".
class CStepperCmd : public QM::SDK::CEmptyCmd
{
public:
    CStepperCmd(const std::wstring& sCaption, const wchar_t* szName, QM::SDK::SHotKey key, Win::HICON hIcon)
        : CEmptyCmd(sCaption, hIcon), m_szName(szName), m_key(key)
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return m_szName; }
    std::wstring GetCategory() override { return L"Debug"; }

private:
    const wchar_t* m_szName;
    QM::SDK::SHotKey m_key;
};

// The commands that start a session when the engine holds no request, and steer it otherwise.
class CStepperSessionCmd : public CStepperCmd
{
public:
    CStepperSessionCmd(const std::wstring& sCaption, const wchar_t* szName, QM::SDK::SHotKey key, Win::HICON hIcon,
                       CVarReceivier* pSession, CDebugStarter* pStarter, QM::SDK::IApplication* pApp)
        : CStepperCmd(sCaption, szName, key, hIcon), m_pSession(pSession), m_pStarter(pStarter), m_pApp(pApp)
    {
    }

protected:
    bool IsLive() const;
    // The session runs but holds no request: the last script has ended and the next has not
    // begun, so there is no stop to step from.
    bool IsBetweenRequests() const;
    // Disabled while no document is open.
    void EnableWithDocuments(Win::CCmdUI* pCmdUI) const;
    // As EnableWithDocuments, and disabled between requests too.
    void EnableForSteps(Win::CCmdUI* pCmdUI) const;
    // Steers the live request with the step, or debugs the active document starting with the
    // command word.
    void StepOrStart(void (CVarReceivier::*pfnStep)(), const wchar_t* szCommand);
    // As StepOrStart, but nothing between requests: a step there would start another run.
    void Step(void (CVarReceivier::*pfnStep)(), const wchar_t* szCommand);

    CVarReceivier* m_pSession;
    CDebugStarter* m_pStarter;
    QM::SDK::IApplication* m_pApp;
};

class CStepperStartCmd : public CStepperSessionCmd
{
public:
    CStepperStartCmd(CVarReceivier* pSession, CDebugStarter* pStarter, QM::SDK::IApplication* pApp,
                     Win::HICON hIcon = nullptr)
        : CStepperSessionCmd(L"Debug", L"CStepperStartCmd", {116, 0}, hIcon, pSession, pStarter, pApp)
    {
    }
    void UpdateUI(Win::CCmdUI* pCmdUI) override { EnableWithDocuments(pCmdUI); }
    void Execute(int) override;
};

class CStepperStepIntoCmd : public CStepperSessionCmd
{
public:
    CStepperStepIntoCmd(CVarReceivier* pSession, CDebugStarter* pStarter, QM::SDK::IApplication* pApp,
                        Win::HICON hIcon = nullptr)
        : CStepperSessionCmd(L"Step Into", L"CStepperStepIntoCmd", {122, 0}, hIcon, pSession, pStarter, pApp)
    {
    }
    void UpdateUI(Win::CCmdUI* pCmdUI) override { EnableForSteps(pCmdUI); }
    void Execute(int) override;
};

class CStepperStepOverCmd : public CStepperSessionCmd
{
public:
    CStepperStepOverCmd(CVarReceivier* pSession, CDebugStarter* pStarter, QM::SDK::IApplication* pApp,
                        Win::HICON hIcon = nullptr)
        : CStepperSessionCmd(L"Step Over", L"CStepperStepOverCmd", {121, 0}, hIcon, pSession, pStarter, pApp)
    {
    }
    void UpdateUI(Win::CCmdUI* pCmdUI) override { EnableForSteps(pCmdUI); }
    void Execute(int) override;
};

class CStepperStartHomeUrlCmd : public CStepperSessionCmd
{
public:
    CStepperStartHomeUrlCmd(CVarReceivier* pSession, CDebugStarter* pStarter, QM::SDK::IApplication* pApp,
                            Win::HICON hIcon = nullptr)
        : CStepperSessionCmd(L"Debug Home URL", L"CStepperStartHomeUrlCmd", {119, QM::SDK::kHotKeyShift}, hIcon,
                             pSession, pStarter, pApp)
    {
    }
    void UpdateUI(Win::CCmdUI*) override {}
    void Execute(int) override;
};

// "Debug URL": asks for the address in its dialog, offering those used before, and starts the
// session there with "continue". It follows the project manager's open and close (the
// connections end with the command), reads the global list when it is made and writes it back
// when it goes.
class CStepperStartUrlCmd : public CStepperSessionCmd, public boost::signals2::trackable
{
public:
    CStepperStartUrlCmd(CVarReceivier* pSession, CDebugStarter* pStarter, QM::SDK::IApplication* pApp,
                        Win::HICON hIcon = nullptr);
    ~CStepperStartUrlCmd() override;
    void UpdateUI(Win::CCmdUI*) override {}
    void Execute(int) override;

    void OnProjectOpened(QM::Projectory::IProjectory* pProject) { m_lists.OnProjectOpened(pProject); }
    void OnProjectClosed(QM::Projectory::IProjectory* pProject) { m_lists.OnProjectClosed(pProject); }
    const CDebugUrlLists& GetLists() const { return m_lists; }

private:
    CDebugUrlLists m_lists;
};

// The commands that act on a running session thread only; the update keeps them disabled
// otherwise, so Execute checks nothing itself.
class CStepperThreadCmd : public CStepperCmd
{
public:
    CStepperThreadCmd(const std::wstring& sCaption, const wchar_t* szName, QM::SDK::SHotKey key, Win::HICON hIcon,
                      CVarReceivier* pSession)
        : CStepperCmd(sCaption, szName, key, hIcon), m_pSession(pSession)
    {
    }
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

protected:
    CVarReceivier* m_pSession;
};

class CStepperStopDebugCmd : public CStepperThreadCmd
{
public:
    explicit CStepperStopDebugCmd(CVarReceivier* pSession, Win::HICON hIcon = nullptr)
        : CStepperThreadCmd(L"Stop Debug", L"CStepperStopDebugCmd", {116, QM::SDK::kHotKeyShift}, hIcon, pSession)
    {
    }
    void Execute(int) override;
};

class CStepperBreakCmd : public CStepperThreadCmd
{
public:
    explicit CStepperBreakCmd(CVarReceivier* pSession, Win::HICON hIcon = nullptr)
        : CStepperThreadCmd(L"Break Request", L"CStepperBreakCmd",
                            {116, QM::SDK::kHotKeyShift | QM::SDK::kHotKeyCtrl}, hIcon, pSession)
    {
    }
    void Execute(int) override;
};

class CStepperStopRequestCmd : public CStepperThreadCmd
{
public:
    explicit CStepperStopRequestCmd(CVarReceivier* pSession, Win::HICON hIcon = nullptr)
        : CStepperThreadCmd(L"Stop Request", L"CStepperStopRequestCmd", {116, QM::SDK::kHotKeyCtrl}, hIcon, pSession)
    {
    }
    void Execute(int) override;
};

// F9: the breakpoint at the caret's line of the active PHP document.
class CAddRemoveBPCmd : public CStepperCmd
{
public:
    CAddRemoveBPCmd(QM::SDK::IApplication* pApp, IStepperBreakpointSet* pBreakpoints, Win::HICON hIcon = nullptr)
        : CStepperCmd(L"Add/Remove Breakpoint", L"CAddRemoveBPCmd", {120, 0}, hIcon), m_pApp(pApp),
          m_pBreakpoints(pBreakpoints)
    {
    }
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    void Execute(int) override;

protected:
    // The document line (from 0) the command toggles; raises the edit view's errors.
    virtual int TargetLine();
    void ToggleAt();

    QM::SDK::IApplication* m_pApp;
    IStepperBreakpointSet* m_pBreakpoints;
};

// The margin's context menu: the breakpoint at the line that was right-clicked.
class CAddRemoveBPCtxCmd : public CAddRemoveBPCmd
{
public:
    CAddRemoveBPCtxCmd(QM::SDK::IApplication* pApp, IStepperBreakpointSet* pBreakpoints,
                       CStepperCtxMenuManager* pMenu, Win::HICON hIcon = nullptr)
        : CAddRemoveBPCmd(pApp, pBreakpoints, hIcon), m_pMenu(pMenu)
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {}; }
    std::wstring GetCommandName() override { return L"CAddRemoveBPCtxCmd"; }
    std::wstring GetCategory() override { return L"-"; }

protected:
    int TargetLine() override;

private:
    CStepperCtxMenuManager* m_pMenu;
};

class CClearAllBPCmd : public CStepperCmd
{
public:
    CClearAllBPCmd(QM::SDK::IApplication* pApp, IStepperBreakpointSet* pBreakpoints, Win::HICON hIcon = nullptr)
        : CStepperCmd(L"Clear All Breakpoints", L"CClearAllBPCmd", {120, QM::SDK::kHotKeyShift}, hIcon), m_pApp(pApp),
          m_pBreakpoints(pBreakpoints)
    {
    }
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
    IStepperBreakpointSet* m_pBreakpoints;
};

// "Add Watch" on the editor's context menu: the selection, or the word at the caret, trimmed of
// white space and of one leading "$", becomes a watch, also when it is empty. Enabled only in a
// PHP document with an active edit view. Its default key is Ctrl+Shift+F8: Shift+F8 is "Debug
// Home URL"'s and Ctrl+F8 a browser's of "View In Browser".
class CAddWatchCmd : public QM::SDK::CEmptyCmd
{
public:
    // Neither is owned.
    CAddWatchCmd(QM::SDK::IWatchCtrl* pWatch, QM::Editor::IEditor* pEditor, QM::SDK::IApplication* pApp)
        : CEmptyCmd(L"Add Watch"), m_pWatch(pWatch), m_pEditor(pEditor), m_pApp(pApp)
    {
    }
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CAddWatchCmd"; }
    std::wstring GetCategory() override { return L"Debug"; }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override
    {
        return {{119, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
    }

    // The text the command hands over for a range of the document: white space off both ends,
    // then one leading "$".
    static std::wstring WatchText(std::wstring sText);

private:
    QM::SDK::IWatchCtrl* m_pWatch;
    QM::Editor::IEditor* m_pEditor;
    QM::SDK::IApplication* m_pApp;
};

} // namespace QM::Stepper
