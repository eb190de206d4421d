#pragma once
// The breakpoint menu of the editor's margins: a right click outside the text area of a PHP
// document shows "Add/Remove Breakpoint" and "Clear All Breakpoints"; inside the text area the
// editor's own menu stays the only one. It remembers where the click was, so that the menu's
// toggle acts on the line under it.

#include "Win/Types.h"

namespace QM::SDK
{
class IApplication;
class ICommand;
class IContextMenu;
class IContextMenuManager;
} // namespace QM::SDK

namespace QM::Stepper
{

class CStepperCtxMenuManager
{
public:
    // Makes the menu from the frame's manager (CAccessViolation for a dead one).
    void Init(QM::SDK::IApplication* pApp, QM::SDK::IContextMenuManager* pManager);
    // At nPosition of the menu's root (-1 at the end); the menu owns the command.
    void AddCommand(QM::SDK::ICommand* pCmd, int nPosition);
    // A right click at the screen point in the active edit view.
    void Show(Win::POINT ptScreen);
    // The document line (from 0) under the point of the last right click; raises the edit
    // view's errors (no active edit view, for one).
    int GetLineAtPoint();

    // The point of the last right click, in client coordinates of the edit window.
    Win::POINT GetPoint() const { return m_point; }
    QM::SDK::IContextMenu* GetContextMenu() const { return m_pContextMenu; }
    // Whether the active document's parser document has a semantic parser for "PHP".
    static bool HasPhpParser(QM::SDK::IApplication* pApp);

private:
    Win::POINT m_point{0, 0};
    QM::SDK::IApplication* m_pApp = nullptr;
    QM::SDK::IContextMenu* m_pContextMenu = nullptr;
};

} // namespace QM::Stepper
