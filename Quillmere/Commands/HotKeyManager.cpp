#include "Quillmere/Commands/HotKeyManager.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Kit/KeyboardManager.h"
#include "Lib/helpers/PathHelpers.h"
#include "Logger/Logger.h"
#include "Win/Registry.h"

using QM::SDK::ICommand;

CHotKeyManager::CHotKeyManager(QM::SDK::IQMRegistryManager* pSettings) : m_pSettings(pSettings) {}

namespace
{

constexpr const wchar_t* kChoicesKey = L"CustomHK";

// The key of a command's choice under kChoicesKey.
std::wstring ChoiceKeyName(ICommand* pCmd)
{
    return pCmd->GetCategory() + L"." + pCmd->GetCaption();
}

// For the log: a command the storage let go no longer answers.
std::wstring LoggedName(ICommand* pCmd)
{
    return QM::Base::IsAlive(pCmd) ? ChoiceKeyName(pCmd) : std::wstring(L"a released command");
}

} // namespace

std::wstring CHotKeyManager::GetSettingsKey(ICommand* pCmd)
{
    return kChoicesKey + (L"\\" + ChoiceKeyName(pCmd));
}

CHotKeyManager::SStoredChoice CHotKeyManager::ReadChoice(ICommand* pCmd)
{
    SStoredChoice choice;
    const std::wstring sName = ChoiceKeyName(pCmd);
    // A name with a backslash names a deeper key, which the family read does not hold.
    if (m_bReadAtOnce && sName.find(L'\\') == std::wstring::npos)
    {
        if (!m_storedChoices)
            m_storedChoices = m_pSettings->ReadSubKeyStrings(kChoicesKey);
        if (m_storedChoices)
        {
            if (m_storedChoices->empty())
                return choice;
            const auto itKey = m_storedChoices->find(Win::FoldRegName(sName));
            if (itKey == m_storedChoices->end())
                return choice;
            auto read = [&values = itKey->second](const wchar_t* pszName)
            {
                const auto it = values.find(Win::FoldRegName(pszName));
                return it == values.end() ? std::wstring() : it->second;
            };
            choice.sMod = read(L"Mod");
            choice.sAssigned = read(L"Assigned");
            choice.sKey = read(L"Key");
            return choice;
        }
        m_bReadAtOnce = false;
    }
    const std::wstring sKey = GetSettingsKey(pCmd);
    choice.sMod = m_pSettings->ReadString(sKey, L"Mod");
    choice.sAssigned = m_pSettings->ReadString(sKey, L"Assigned");
    if (!choice.sMod.empty())
        choice.sKey = m_pSettings->ReadString(sKey, L"Key");
    return choice;
}

void CHotKeyManager::ForgetStoredChoices()
{
    m_storedChoices.reset();
    m_bReadAtOnce = false;
}

CHotKeyManager::CHotKeys CHotKeyManager::DefaultsOf(ICommand* pCmd)
{
    CHotKeys aKeys;
    for (const QM::SDK::SHotKey& key : pCmd->GetDefaultHotKeys())
        aKeys.emplace_back(key.m_nKey, key.m_nModifiers);
    return aKeys;
}

CHotKeyManager::SEntry& CHotKeyManager::Enter(ICommand* pCmd)
{
    const auto [it, bNew] = m_mapCommands.try_emplace(pCmd);
    if (bNew)
        m_aOrder.push_back(pCmd);
    return it->second;
}

void CHotKeyManager::AddCommand(ICommand* pCmd, int nCommandId)
{
    if (!pCmd || m_mapCommands.count(pCmd))
        return;
    SEntry& entry = Enter(pCmd);
    entry.aHotKeys = DefaultsOf(pCmd);
    entry.nCommandId = nCommandId;
    entry.bAssigned = true;
    if (m_pSettings)
    {
        const SStoredChoice choice = ReadChoice(pCmd);
        if (!choice.sMod.empty())
            entry.aHotKeys = {{WideToInt(choice.sKey), WideToInt(choice.sMod)}};
        // Only an explicit "0" removes the keys; a missing value counts as assigned.
        entry.bAssigned = choice.sAssigned != L"0";
    }
}

void CHotKeyManager::SetToDefault(ICommand* pCmd, SEntry& entry)
{
    entry.aHotKeys = DefaultsOf(pCmd);
    entry.bAssigned = !entry.aHotKeys.empty();
    // One pair per command is stored: the last default.
    const std::pair<int, int> last =
        entry.aHotKeys.empty() ? std::pair<int, int>{0, 0} : entry.aHotKeys.back();
    Store(pCmd, last.first, last.second, entry.bAssigned);
}

void CHotKeyManager::ResetToDefault(ICommand* pCmd)
{
    const auto it = m_mapCommands.find(pCmd);
    if (it == m_mapCommands.end())
        return;
    SetToDefault(pCmd, it->second);
    RebuildAccelerators();
}

void CHotKeyManager::ResetAll()
{
    for (auto& [pCmd, entry] : m_mapCommands)
        SetToDefault(pCmd, entry);
    RebuildAccelerators();
}

void CHotKeyManager::RemoveHotKeys(ICommand* pCmd)
{
    const auto it = m_mapCommands.find(pCmd);
    if (it == m_mapCommands.end())
        return;
    it->second.aHotKeys.clear();
    it->second.bAssigned = false;
    Store(pCmd, 0, 0, false);
    RebuildAccelerators();
}

void CHotKeyManager::AssignHotKey(ICommand* pCmd, int nKey, int nModifiers)
{
    const auto it = m_mapCommands.find(pCmd);
    if (it == m_mapCommands.end())
        return;
    it->second.aHotKeys = {{nKey, nModifiers}};
    it->second.bAssigned = true;
    Store(pCmd, nKey, nModifiers, true);
    RebuildAccelerators();
}

CHotKeyManager::CHotKeys CHotKeyManager::GetHotKeys(ICommand* pCmd)
{
    if (!pCmd)
        return {};
    // Asking for an unknown command enters it, without keys.
    const SEntry& entry = Enter(pCmd);
    return entry.bAssigned ? entry.aHotKeys : CHotKeys();
}

ICommand* CHotKeyManager::FindCommand(int nKey, int nModifiers)
{
    for (ICommand* pCmd : m_aOrder)
    {
        const SEntry& entry = m_mapCommands.at(pCmd);
        if (!entry.bAssigned)
            continue;
        for (const std::pair<int, int>& key : entry.aHotKeys)
            if (key.first == nKey && key.second == nModifiers)
                return pCmd;
    }
    return nullptr;
}

void CHotKeyManager::RebuildAccelerators()
{
    ForgetStoredChoices();
    m_aAccel.clear();
    std::map<std::pair<int, int>, ICommand*> taken;
    for (ICommand* pCmd : m_aOrder)
    {
        const SEntry& entry = m_mapCommands.at(pCmd);
        if (!entry.bAssigned)
            continue;
        for (const std::pair<int, int>& key : entry.aHotKeys)
        {
            const auto [itOwner, bFree] = taken.try_emplace(key, pCmd);
            if (!bFree)
            {
                if (itOwner->second != pCmd)
                    QM::Log::CMessageWriter(__FILE__, __LINE__,
                                            L"The hot key " + std::to_wstring(key.first) + L" with modifiers " +
                                                std::to_wstring(key.second) + L" of " + LoggedName(pCmd) +
                                                L" stays with " + LoggedName(itOwner->second) +
                                                L", which holds it first");
                continue;
            }
            m_aAccel.push_back(Win::MakeAccel(Win::UINT(key.first), key.second, Win::UINT(entry.nCommandId)));
        }
    }
    Kit::CKeyboardManager::Get().UpdateAcceleratorTable(m_aAccel);
}

void CHotKeyManager::Store(ICommand* pCmd, int nKey, int nModifiers, bool bAssigned)
{
    if (!m_pSettings)
        return;
    ForgetStoredChoices();
    const std::wstring sKey = GetSettingsKey(pCmd);
    m_pSettings->WriteString(sKey, L"Mod", std::to_wstring(nModifiers));
    m_pSettings->WriteString(sKey, L"Key", std::to_wstring(nKey));
    m_pSettings->WriteString(sKey, L"Assigned", bAssigned ? L"1" : L"0");
}
