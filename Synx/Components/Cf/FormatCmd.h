#pragma once
// The "Code format" submenu of "&Tools": "Format" formats the selection of the active text
// view (the whole document when nothing is selected) and "Settings" opens the format settings
// page.

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/ICommand.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IMenu;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class ISemanticCodeFormater;

class CFormatCmd : public QM::SDK::CEmptyCmd, public QM::Base::ITimerHandler
{
public:
    // How long a repeat of the command is ignored, in ms: a held-down hot key must not format
    // the text again and again.
    static constexpr int kRepeatMs = 500;

    CFormatCmd(QM::SDK::IApplication* pApplication, ISemanticCodeFormater* pFormatter);
    ~CFormatCmd() override;

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    void Execute(int nArg) override;
    std::wstring GetCommandName() override { return L"CFormatCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }

    void OnTimer() override;
    Win::UINT GetPeriod() override { return kRepeatMs; }
    std::wstring GetName() override { return L"CFormatCmd"; }

    bool IsBlocked() const { return m_bBlocked; }

private:
    QM::Base::ITimerController* Timers();

    QM::SDK::IApplication* m_pApplication;
    ISemanticCodeFormater* m_pFormatter;
    bool m_bBlocked = false;
};

class CFormatSettingsCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CFormatSettingsCmd(QM::SDK::IApplication* pApplication);
    void Execute(int nArg) override;
    std::wstring GetCommandName() override { return L"CFormatSettingsCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }

private:
    QM::SDK::IApplication* m_pApplication;
};

// Adds "Code format" with its two commands at the top of the menu's "&Tools".
void FillCodeFormatMenu(QM::SDK::IMenu* pMenu, QM::SDK::IApplication* pApplication, ISemanticCodeFormater* pFormatter);

} // namespace QM::SyntaxParser
