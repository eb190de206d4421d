#pragma once
// "Change encoding" (Ctrl+Shift+O): reads the active document from disk again in another
// encoding, optionally saving it first with another line break. The text in memory is not
// converted: the file is decoded anew, and the caret goes back to its line and column.

#include "Interface/SDK/ICommand.h"

namespace QM::SDK
{
class IApplication;
}

class CChangeEncoding : public QM::SDK::CEmptyCmd
{
public:
    // QM::Base::CAccessViolation when the application is not alive.
    explicit CChangeEncoding(QM::SDK::IApplication* pApp);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    // Every error after the dialog is swallowed: the command then ends silently.
    void Execute(int) override;
    // Disabled while no document is open or none is active.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CChangeEncoding"; }
    std::wstring GetCategory() override { return L"File"; }

private:
    QM::SDK::IApplication* m_pApp;
};
