#include "Quillmere/Components/FindReplComponent/Finder/FindFlags.h"

#include "Win/Gui/Dialog.h"

namespace QM::Find
{

void AddFlagControl(CFlagControls& table, Win::UINT nControlId, int nBit)
{
    table.emplace_back(nControlId, nBit);
}

void ExchangeFlags(const CFlagControls& table, Win::CDialog& dialog, bool bSave, int& nFlags)
{
    for (const auto& [nId, nBit] : table)
    {
        if (bSave)
        {
            if (dialog.IsDlgButtonChecked(nId) == Win::BST_CHECKED)
                nFlags |= nBit;
            else
                nFlags &= ~nBit;
        }
        else
            dialog.CheckDlgButton(nId, (nFlags & nBit) ? Win::BST_CHECKED : Win::BST_UNCHECKED);
    }
}

} // namespace QM::Find
