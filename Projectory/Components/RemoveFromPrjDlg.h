#pragma once
// "Remove confirmation": whether a tree item is hidden from the project, and whether it is also
// deleted from the disk. The answer is 0 (No, or the window closed), 1 (Yes) or 2 (Yes with the
// physical-removal box checked).

#include "Win/Gui/Dialog.h"

namespace QM::Projectory
{

class CRemoveFromPrjDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kRemoveBox = 2017;
    static constexpr Win::UINT kIcon = 65535;

    explicit CRemoveFromPrjDlg(Win::CWnd* pParent);
    int GetResult() const { return m_nResult; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    int m_nResult = 0;
};

} // namespace QM::Projectory
