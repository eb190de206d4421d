#pragma once
// "Duplicate Line" (Ctrl+D): a host command that copies the caret's line, or
// the selected text, in the active edit view. Its command name keeps its
// spelling: user hot keys are stored under it.

#include "Interface/SDK/ICommand.h"

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{

class CDublicateLineCmd : public QM::SDK::CEmptyCmd
{
public:
    CDublicateLineCmd(const std::wstring& sCaption, QM::SDK::IApplication* pApp);

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CDublicateLineCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    // Acts on the active edit view; does nothing when there is none.
    void Execute(int nArg) override;

private:
    QM::SDK::IApplication* m_pApp;
};

} // namespace QM::Editor
