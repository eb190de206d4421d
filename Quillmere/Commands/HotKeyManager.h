#pragma once
// The hot keys of the registered commands. A command starts with its defaults unless the user
// stored a choice under "CustomHK\<category>.<caption>" ("Mod", "Key" and "Assigned" as
// signed decimal strings, one hot key per command). Every change is stored at once and the
// main window's accelerator table is rebuilt, so a key press sends the command's identifier
// as a menu click does and menus show the shortcut beside the entry.
//
// The table keeps every accelerator the commands ask for; it grows as needed.
//
// While the program starts, every command's choice is looked up: the choices of all commands
// are read at once with the first command entered (most commands have none), until the table is
// first built or a choice is stored; commands entered later read their own key.
//
// A key two commands hold belongs to the one entered first: it finds that command and has its
// accelerator, and the later one keeps the key in its record (the hot-keys page shows it, and
// the clash when the user assigns it) but gets no accelerator while the key is taken. The
// table is built in the order the commands were entered, which the host's map of pointers
// alone would not give.

#include "Interface/SDK/IHotKeyManager.h"
#include "Win/Gui/Accel.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IQMRegistryManager;
}

class CHotKeyManager : public QM::SDK::IHotKeyManager
{
public:
    using CHotKeys = std::vector<std::pair<int, int>>;

    // pSettings (not owned) keeps the user's choices; without one nothing is read or stored.
    explicit CHotKeyManager(QM::SDK::IQMRegistryManager* pSettings);
    ~CHotKeyManager() override = default;
    CHotKeyManager(const CHotKeyManager&) = delete;
    CHotKeyManager& operator=(const CHotKeyManager&) = delete;

    // The settings key of a command's hot key.
    static std::wstring GetSettingsKey(QM::SDK::ICommand* pCmd);

    void AddCommand(QM::SDK::ICommand* pCmd, int nCommandId) override;
    void ResetToDefault(QM::SDK::ICommand* pCmd) override;
    void ResetAll() override;
    void RemoveHotKeys(QM::SDK::ICommand* pCmd) override;
    void AssignHotKey(QM::SDK::ICommand* pCmd, int nKey, int nModifiers) override;
    CHotKeys GetHotKeys(QM::SDK::ICommand* pCmd) override;
    QM::SDK::ICommand* FindCommand(int nKey, int nModifiers) override;
    // Builds the table and hands it to the kit's keyboard manager, which installs it on the
    // application's main window.
    void RebuildAccelerators() override;
    CHotKeys GetReservedHotKeys(QM::SDK::ICommand*) override { return {}; }

    // The table the last rebuild made, in command-table order.
    const std::vector<Win::ACCEL>& GetAccelerators() const { return m_aAccel; }

private:
    struct SEntry
    {
        CHotKeys aHotKeys;
        int nCommandId = 0;
        bool bAssigned = false;
    };

    // The entry of a command, entered at the end of the order when it is new.
    SEntry& Enter(QM::SDK::ICommand* pCmd);

    // A command's stored choice as text ("" where a value is missing).
    struct SStoredChoice
    {
        std::wstring sMod;
        std::wstring sKey;
        std::wstring sAssigned;
    };

    static CHotKeys DefaultsOf(QM::SDK::ICommand* pCmd);
    SStoredChoice ReadChoice(QM::SDK::ICommand* pCmd);
    void ForgetStoredChoices();
    void SetToDefault(QM::SDK::ICommand* pCmd, SEntry& entry);
    void Store(QM::SDK::ICommand* pCmd, int nKey, int nModifiers, bool bAssigned);

    QM::SDK::IQMRegistryManager* m_pSettings;
    std::map<QM::SDK::ICommand*, SEntry> m_mapCommands;
    // The commands of m_mapCommands in the order they were entered.
    std::vector<QM::SDK::ICommand*> m_aOrder;
    std::vector<Win::ACCEL> m_aAccel;
    // The choices of all commands read at once (see above), while m_bReadAtOnce.
    bool m_bReadAtOnce = true;
    // (IQMRegistryManager::CSubKeyStrings)
    std::optional<std::map<std::wstring, std::map<std::wstring, std::wstring>>> m_storedChoices;
};
