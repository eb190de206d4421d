#pragma once
// "&Open File..." (Ctrl+O): asks for one or more files and opens each of them.

#include "Interface/SDK/ICommand.h"

namespace QM::SDK
{
class IApplication;
}

class COpenDocCommand : public QM::SDK::CEmptyCmd
{
public:
    // QM::Base::CAccessViolation when the application is not alive.
    explicit COpenDocCommand(QM::SDK::IApplication* pApp);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    Win::HICON GetImageResourceId() override;
    // QM::SDK::CNoExistCommand when the application has no document manager.
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"COpenDocCommand"; }
    std::wstring GetCategory() override { return L"File"; }

private:
    QM::SDK::IApplication* m_pApp;
};
