#pragma once
// "Copy" in the context menu of a debugger tree window: the selected row's value to the
// clipboard. The watch window's copy command derives from it.

#include "Stepper/Components/VarKit/PhpVariableAdapter.h"

#include "Interface/SDK/ICommand.h"

namespace QM::Stepper
{

// The copy picture among the module's bitmaps, which the debugger's tree windows show beside
// their "Copy".
constexpr Win::UINT IDB_COPY = 4050;

class CCopyCmd : public QM::SDK::CEmptyCmd
{
public:
    // Neither the control nor the icon is owned.
    explicit CCopyCmd(CVariableTreeCtrl* pControl, Win::HICON hIcon = nullptr)
        : CEmptyCmd(L"Copy", hIcon), m_pControl(pControl)
    {
    }

    void Execute(int nParam) override;
    // Disabled while no row is selected.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CCopyCmd"; }
    std::wstring GetCategory() override { return L"-"; }

protected:
    CVariableTreeCtrl* m_pControl;
};

} // namespace QM::Stepper
