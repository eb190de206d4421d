#pragma once
// The keyboard shortcuts (hot keys) of the registered commands: a command proposes defaults,
// the user may replace them; the choice is stored under "CustomHK\" + category + "." +
// caption with the string values "Mod", "Key" and "Assigned". The manager builds the main
// window's accelerator table from the current shortcuts. User-interface thread only.

#include "Interface/SDK/ICommand.h"

#include <utility>
#include <vector>

namespace QM::SDK
{

class IHotKeyManager
{
public:
    // The command storage registered the command under the identifier.
    virtual void AddCommand(ICommand* pCmd, int nCommandId) = 0;
    virtual void ResetToDefault(ICommand* pCmd) = 0;
    virtual void ResetAll() = 0;
    virtual void RemoveHotKeys(ICommand* pCmd) = 0;
    // Pairs are (virtual-key code, modifier bits 1 Shift, 2 Ctrl, 4 Alt).
    virtual void AssignHotKey(ICommand* pCmd, int nKey, int nModifiers) = 0;
    virtual std::vector<std::pair<int, int>> GetHotKeys(ICommand* pCmd) = 0;
    virtual ICommand* FindCommand(int nKey, int nModifiers) = 0;
    virtual void RebuildAccelerators() = 0;
    // Holds its slot: an empty list for every command.
    virtual std::vector<std::pair<int, int>> GetReservedHotKeys(ICommand* pCmd) = 0;

protected:
    virtual ~IHotKeyManager() = default;
};

} // namespace QM::SDK
