#pragma once
// The kit's keyboard manager: keeps the application's accelerator table and installs it on
// the main window as shortcuts. A shortcut first asks the window for the command's state
// (WM_UPDATECOMMANDUI) and, unless the command is disabled, sends WM_COMMAND with the
// identifier and 1 in the high word, as an accelerator does on Windows. Menus take the
// shortcut text of their entries from the table. When two entries share a key, the first one
// acts. User-interface thread only.

#include "Win/Gui/Accel.h"

#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CWnd;
}

namespace Kit
{

class CKeyboardManager
{
public:
    static CKeyboardManager& Get();

    // Replaces the table; installs it on pWnd, or on the application's main window when pWnd
    // is null (kept for later when there is none yet).
    void UpdateAcceleratorTable(const std::vector<Win::ACCEL>& aTable, Win::CWnd* pWnd = nullptr);
    const std::vector<Win::ACCEL>& GetAccelerators() const;
    // "Ctrl+S" for the first entry of the command; empty when it has none.
    std::wstring FindShortcutText(Win::UINT nCommandId) const;

    ~CKeyboardManager();

private:
    CKeyboardManager();
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
};

} // namespace Kit
