#pragma once
// F1's choice: one page opens at once, several are offered in a modal list sorted by caption
// ("Resolving sources ambiguity"), none does nothing.

#include "Interface/DynHelp/IHelpLensHandler.h"
#include "Win/Gui/Dialog.h"

#include <vector>

namespace QM::DynHelp
{

class CSelectHelpPagesDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kListId = 5000;

    explicit CSelectHelpPagesDlg(std::vector<SHelpPage> aPages);

    // The page of the list's line; null for none.
    const SHelpPage* GetLinePage(int nLine) const;
    Win::CListBox* GetList() const { return GetControl<Win::CListBox>(kListId); }

protected:
    bool OnInitDialog() override;
    // Opens the selected line's page, then closes.
    void OnOK() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    std::vector<SHelpPage> m_aPages;
};

// What F1 does with the pages its search found.
void ChooseHelpPage(const std::vector<SHelpPage>& aPages);

} // namespace QM::DynHelp
