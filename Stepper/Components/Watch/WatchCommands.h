#pragma once
// The commands of the "Watch" window's context menu: "Copy" of the selected item's value,
// "Delete" of the selected item and "Paste" of the clipboard's text as a new watch.

#include "Stepper/Components/VarKit/CopyCmd.h"

namespace QM::Stepper
{

class CWatchCtrl;

// "Copy" as the Locals window has it, under the watch window's own command name (spelt as the
// stored hot-key assignments know it).
class CWatchCopyCmd : public CCopyCmd
{
public:
    using CCopyCmd::CCopyCmd;
    std::wstring GetCommandName() override { return L"CWacthCopyCmd"; }
};

// "Delete": the selected item goes with its members; the selection moves on to the next shown
// item, else the one before it. Disabled without a selected item.
class CDeleteItemCmd : public QM::SDK::CEmptyCmd
{
public:
    CDeleteItemCmd(CVariableTreeCtrl* pControl, Win::HICON hIcon) : CEmptyCmd(L"Delete", hIcon), m_pControl(pControl)
    {
    }
    void Execute(int nParam) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CDeleteItemCmd"; }

private:
    CVariableTreeCtrl* m_pControl;
};

// "Paste": the clipboard's text, whole, becomes the name of a new watch. Disabled while the
// clipboard holds no text.
class CPasteCmd : public QM::SDK::CEmptyCmd
{
public:
    CPasteCmd(CWatchCtrl* pWatch, Win::HICON hIcon) : CEmptyCmd(L"Paste", hIcon), m_pWatch(pWatch) {}
    void Execute(int nParam) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CPasteCmd"; }

private:
    CWatchCtrl* m_pWatch;
};

} // namespace QM::Stepper
