#pragma once
// The View menu's editor entries: one check-marked toggle per on/off editor preference, and
// "Increase font size" / "Decrease font size" of its "Zoom" submenu.

#include "Interface/SDK/ICommand.h"

#include <array>
#include <string>
#include <vector>

namespace QM::SDK
{
class IMenuItem;
class IPreferenceVariable;
} // namespace QM::SDK

namespace QM::Editor
{

class ISettings;

// Turns an integer preference on (1) or off (0); the menu's check mark shows its current value,
// not a value being edited in an open preferences dialog.
class CMenuViewPropItem : public QM::SDK::CEmptyCmd
{
public:
    CMenuViewPropItem(const std::wstring& sCaption, QM::SDK::IPreferenceVariable* pVariable, Win::HICON hIcon)
        : CEmptyCmd(sCaption, hIcon), m_pVariable(pVariable)
    {
    }
    CMenuViewPropItem(const std::wstring& sCaption, QM::SDK::IPreferenceVariable* pVariable, int nKey,
                      int nModifiers, Win::HICON hIcon)
        : CEmptyCmd(sCaption, hIcon), m_pVariable(pVariable), m_aHotKeys{QM::SDK::SHotKey{nKey, nModifiers}}
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_aHotKeys; }
    std::wstring GetCommandName() override { return L"CMenuViewPropItem"; }
    std::wstring GetCategory() override { return L"View"; }
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

private:
    QM::SDK::IPreferenceVariable* m_pVariable;
    std::vector<QM::SDK::SHotKey> m_aHotKeys;
};

class CIncreaseFontSizeCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CIncreaseFontSizeCmd(ISettings* pSettings)
        : CEmptyCmd(L"Increase font size"), m_pSettings(pSettings)
    {
    }
    // Shift+Alt and the keypad's plus.
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {QM::SDK::SHotKey{107, 5}}; }
    std::wstring GetCommandName() override { return L"CIncreaseFontSizeCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    void Execute(int) override;

private:
    ISettings* m_pSettings;
};

class CDecreaseFontSizeCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CDecreaseFontSizeCmd(ISettings* pSettings)
        : CEmptyCmd(L"Decrease font size"), m_pSettings(pSettings)
    {
    }
    // Shift+Alt and the keypad's minus.
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {QM::SDK::SHotKey{109, 5}}; }
    std::wstring GetCommandName() override { return L"CDecreaseFontSizeCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    void Execute(int) override;

private:
    ISettings* m_pSettings;
};

// Adds to the View menu: a separator; toggles of word wrap, line numbers, active line, tabs and
// spaces, indent guides and line breaks (the variables in that order) from position 3 on; a
// separator; the "Zoom" submenu with the two font-size commands.
void FillEditorViewMenu(QM::SDK::IMenuItem* pView, ISettings* pSettings,
                        const std::array<QM::SDK::IPreferenceVariable*, 6>& aToggles);

} // namespace QM::Editor
