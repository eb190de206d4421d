#pragma once
// The flag check boxes of a dialog: pairs of control identifier and flag bit, and the move of
// the bits between the boxes and the flags word.

#include "Win/Types.h"

#include <utility>
#include <vector>

namespace Win
{
class CDialog;
}

namespace QM::Find
{

using CFlagControls = std::vector<std::pair<Win::UINT, int>>;

void AddFlagControl(CFlagControls& table, Win::UINT nControlId, int nBit);
// bSave: from the boxes to the word (a checked box sets its bit, any other state clears it);
// otherwise each box shows its bit. Bits the table does not name stay as they are.
void ExchangeFlags(const CFlagControls& table, Win::CDialog& dialog, bool bSave, int& nFlags);

} // namespace QM::Find
