#pragma once
// How the debugger's tree windows (Locals and Watch) show a variable: the columns Name, Value
// and Type, and the copy of a value to the clipboard.

#include "Stepper/Components/VarKit/VariableOrder.h"

#include "Lib/TreeCtrl/ScTreeCtrl.h"

#include <string>
#include <vector>

namespace QM::Stepper
{

class CPhpVariableAdapter : public BaseAdapter<CPhpVariable>
{
public:
    // Name, Value, Type. A variable's name gets the "$" PHP writes it with; an array key
    // ("[0]"), a name that has one already and an empty name stay as they are.
    std::vector<std::wstring> GetColumnTexts(const CPhpVariable& v) override;
    // The record of edited column texts: the name without the "$" the Name column added.
    // Fewer than three texts give the default record ("Item not found").
    static CPhpVariable FromColumnTexts(const std::vector<std::wstring>& aTexts);
    CPhpVariable MakeItem(std::vector<std::wstring> aTexts) override { return FromColumnTexts(aTexts); }
    // The value text as the engine reported it (an array's or object's own value, not its
    // members), as Unicode text. The flag is not used.
    void CopyToClipboard(const CPhpVariable& v, Win::HWND hOwner, bool bFlag) override;
};

// The trees the windows show and the control that draws them.
using CVariableSigTree = sigtree<CPhpVariable>;
using CVariableTreeCtrl = CscTreeCtrl<CPhpVariable, CPhpVariableAdapter>;

// The options the debugger's tree windows create their control with: row lines, solid lines
// and grey expand boxes.
constexpr unsigned kVariableTreeFlags = TCF_ROWLINES | TCF_SOLIDLINES | TCF_GREYBOXES;

} // namespace QM::Stepper
