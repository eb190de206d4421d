#pragma once
// The debugger component of Stepper.so, stored under "IDebuggerComponent": it owns every part
// of the debugger that lives as long as the IDE (the controls manager, the call-stack window,
// the stop-report reader, the session, the "Locals" and "Watch" windows, the breakpoint set, the
// settings, the engine's installation, the starter, the breakpoint menu), wires them to each
// other and to the host, and adds the "Call Stack", "Locals" and "Watch" bars, the "Debug
// Toolbar", the "&Debug" menu, the value tooltips, "Add Watch" on the editor's context menu and
// a breakpoint margin for every standard view.

#include "Stepper/Components/BPView/BPView.h"
#include "Stepper/Components/BPView/BreakpointSet.h"
#include "Stepper/Components/Locals/LocalsTreeCtrl.h"
#include "Stepper/Components/StackCtrl/StackCtrl.h"
#include "Stepper/Components/StepperControlsManager/StepperControlsManager.h"
#include "Stepper/Components/StepperControlsManager/StepperParts.h"
#include "Stepper/Components/StepperCtxMenuManager/StepperCtxMenuManager.h"
#include "Stepper/Components/StepperPreparative/StepperPreparative.h"
#include "Stepper/Components/StepperSettings/StepperPreparative.h"
#include "Stepper/Components/StepperSettings/StepperSettings.h"
#include "Stepper/Components/VarReceivier/VarReceivier.h"
#include "Stepper/Components/VarsParser/VariablesSaxParser.h"
#include "Stepper/Components/Watch/WatchCtrl.h"

#include "Interface/Stepper/IDebuggerComponent.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CImageList;
}
namespace QM::SDK
{
class IContextMenu;
class IContextMenuManager;
class IMainFrame;
class IMenu;
class IStandartView;
class IToolBar;
class IView;
} // namespace QM::SDK

namespace QM::Stepper
{

class CDebugStarter;
class CStepperToolTipManager;

class __attribute__((visibility("default"))) CStepperComponent : public IDebuggerComponent,
                                                                   public IStepperPreparativeOwner
{
public:
    // The strip of the debugger's 13 pictures: 0 debug, 1 step into, 2 step over, 3 stop debug,
    // 4 breakpoint, 5 clear all, 6 current line, 7 frame line, 8 break request, 9 stop request,
    // 10 debug URL, 11 debug home URL, 12 not used.
    static constexpr Win::UINT kImages = 4000;
    static constexpr int kImageCount = 13;

    CStepperComponent();
    ~CStepperComponent() override;
    CStepperComponent(const CStepperComponent&) = delete;
    CStepperComponent& operator=(const CStepperComponent&) = delete;

    void InitComponent(QM::SDK::IApplication* pApp) override;
    std::wstring GetComponentName() override { return L"IDebuggerComponent"; }
    std::wstring GetPhpVersion() override;
    std::wstring GetUrlForFile(const std::wstring& sPath) override;
    std::wstring GetPhpIniPath() override;
    std::wstring GetPhpExePath() override;
    void FindPhpExePathLater(std::function<void(const std::wstring&)> fnFound) override;
    IStepperPreparative* GetStepperPreparative() override { return m_parts.pPreparative; }

    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);
    void FillMenu(QM::SDK::IMenu* pMenu);
    void FillCtxMenu(QM::SDK::IContextMenuManager* pManager);
    // The editor's context menu: "Add Watch" at its end.
    void OnEditorAddCtxMenu(QM::SDK::IContextMenu* pMenu);
    void OnCreateView(QM::SDK::IView* pView);
    void OnDestroyView(QM::SDK::IView* pView);
    void ShowContextMenu(int x, int y);
    void LoadIconList();

    // The faces of the parts built in folders of their own, as the commands, the controls
    // manager and the views reach them; the component's own objects until a caller swaps one.
    SStepperParts& Parts() { return m_parts; }
    CBreakpointSet& Breakpoints() { return m_breakpoints; }
    CLocalsTreeCtrl& Locals() { return m_locals; }
    CWatchCtrl& Watch() { return m_watch; }
    // The value tooltips' handler, which the frame's tooltip manager owns; empty before the
    // main frame is made.
    std::shared_ptr<CStepperToolTipManager> ToolTips() const { return m_pToolTips.lock(); }
    CStepperPreparative& Preparative() { return m_preparative; }
    CStepperControlsManager& ControlsManager() { return m_controls; }
    CStackCtrl& StackCtrl() { return m_stack; }
    CVariablesSaxParser& StopReader() { return m_parser; }
    CVarReceivier& Session() { return m_session; }
    CStepperSettings& Settings() { return m_settings; }
    CStepperCtxMenuManager& CtxMenuManager() { return m_ctxMenu; }
    const ViewMarginMap& Margins() const { return m_margins; }
    QM::SDK::IToolBar* GetDebugToolBar() const { return m_pToolBar; }
    Win::HICON Image(int nIndex) const;
    // The strip the margins draw their marks from; null before InitComponent.
    const Win::CImageList* GetImageList() const { return m_pImages.get(); }

    // The library's module handle.
    static void* m_hInstance;

private:
    // The breakpoint margin of a standard view, added at the end of its screen; null for a view
    // without an edit view.
    IStepperLineMarks* CreateMargin(QM::SDK::IStandartView* pView);

    SStepperParts m_parts;
    CStepperControlsManager m_controls;
    CStackCtrl m_stack;
    CVariablesSaxParser m_parser;
    CVarReceivier m_session;
    CLocalsTreeCtrl m_locals{&m_parser};
    CWatchCtrl m_watch{&m_parser};
    CBreakpointSet m_breakpoints;
    ViewMarginMap m_margins;
    std::unique_ptr<Win::CImageList> m_pImages;
    std::vector<Win::HICON> m_aImages;
    QM::SDK::IApplication* m_pApp = nullptr;
    CStepperSettings m_settings{this};
    CStepperPreparative m_preparative;
    std::unique_ptr<CDebugStarter> m_pStarter;
    CStepperCtxMenuManager m_ctxMenu;
    QM::SDK::IToolBar* m_pToolBar = nullptr;
    std::weak_ptr<CStepperToolTipManager> m_pToolTips;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    // Per view: its destroy and its edit window's context-menu signals.
    std::map<QM::SDK::IView*, std::vector<boost::signals2::scoped_connection>> m_viewConnections;
};

} // namespace QM::Stepper
