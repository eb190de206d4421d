#pragma once
// The save commands of the File menu, the main toolbar and the document tabs: Save and Save As
// forward the standard window commands to the main window, which has the active document save
// itself; Save All has every modified document save itself.

#include "Quillmere/Components/StdComponent/Commands/SendMessageCmd.h"

namespace QM::SDK
{
class IApplication;
}

// "&Save" (Ctrl+S): enabled while the active document is modified.
class CSaveCommand : public CSendMessageCommand
{
public:
    // QM::Base::CAccessViolation when the application is not alive.
    explicit CSaveCommand(QM::SDK::IApplication* pApp);
    Win::HICON GetImageResourceId() override;
    // Every error while asking disables the command.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CSaveCommand"; }
    std::wstring GetCategory() override { return L"File"; }

private:
    QM::SDK::IApplication* m_pApp;
};

// "Save &As..." (Ctrl+Alt+S): enabled while any document is open.
class CSaveASCommand : public CSendMessageCommand
{
public:
    explicit CSaveASCommand(QM::SDK::IApplication* pApp);
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CSaveASCommand"; }
    std::wstring GetCategory() override { return L"File"; }

private:
    QM::SDK::IApplication* m_pApp;
};

// "Sav&e All" (Ctrl+Shift+S): enabled while any open document is modified.
class CSaveAllCommand : public QM::SDK::CEmptyCmd
{
public:
    explicit CSaveAllCommand(QM::SDK::IApplication* pApp);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    Win::HICON GetImageResourceId() override;
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CSaveAllCommand"; }
    std::wstring GetCategory() override { return L"File"; }

private:
    QM::SDK::IApplication* m_pApp;
};
