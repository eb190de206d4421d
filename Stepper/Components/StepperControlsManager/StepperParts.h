#pragma once
// The faces of the debugger's parts that the component wires together but that are built in
// folders of their own: the breakpoint set, the breakpoint margin of a view, the "Locals" and
// "Watch" windows and the engine's installation. The component keeps one SStepperParts; each
// part's object is attached there when the component is built, and whoever calls a part reads
// the pointer at the time of the call, so a part that is absent (null) is skipped.

#include "Interface/Stepper/IStepperBreakpoints.h"
#include "Stepper/Components/VarsParser/PhpVariable.h"

#include <functional>
#include <string>

namespace QM::SDK
{
class IBarWnd;
class IContextMenuManager;
class IStandartView;
} // namespace QM::SDK

namespace QM::Stepper
{

class IStepperPreparative;

// The component's breakpoints: the commands toggle and clear them, the session reads ToXml.
class IStepperBreakpointSet : public IStepperBreakpoints
{
public:
    // Adds a breakpoint at the line (from 0) unless the line of an open document is blank, or
    // removes the one there.
    virtual void Toggle(const std::wstring& sPath, int nLine) = 0;
    virtual void Clear() = 0;

protected:
    ~IStepperBreakpointSet() override = default;
};

// The breakpoint margin of one standard view: the current-line and the frame-line arrows.
class IStepperLineMarks
{
public:
    // A document line from 0, or -1 for none.
    virtual void SetCurrentLine(int nLine) = 0;
    virtual void SetFrameLine(int nLine) = 0;

protected:
    virtual ~IStepperLineMarks() = default;
};

// A window that shows a frame's variables: "Locals" (ClearVariables) and "Watch" (its
// ClearValues) answer the same two calls.
class IStepperVariablesWnd
{
public:
    // Null clears the window. The tree is only read; the caller keeps it.
    virtual void ShowVariables(const tree<CPhpVariable>* pVariables) = 0;
    virtual void ClearVariables() = 0;
    // The window's own context menu, made from the frame's manager.
    virtual void CreateContextMenu(QM::SDK::IContextMenuManager* pManager) = 0;

protected:
    virtual ~IStepperVariablesWnd() = default;
};

struct SStepperParts
{
    IStepperBreakpointSet* pBreakpoints = nullptr;
    IStepperVariablesWnd* pLocals = nullptr;
    QM::SDK::IBarWnd* pLocalsBar = nullptr;
    IStepperVariablesWnd* pWatch = nullptr;
    QM::SDK::IBarWnd* pWatchBar = nullptr;
    IStepperPreparative* pPreparative = nullptr;
    // Makes the breakpoint margin of a standard view and adds it to the view's screen; the
    // screen owns it. Null or a null result: the view has no margin.
    std::function<IStepperLineMarks*(QM::SDK::IStandartView*)> fnCreateMargin;
};

} // namespace QM::Stepper
