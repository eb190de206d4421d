#pragma once
// The "Resolve Ambiguity" dialog of the control service: the places a name was found in, one
// line each (the path and the line), of which the user chooses one.

#include "Interface/Controls/IControlService.h"
#include "Win/Gui/Dialog.h"

#include <vector>

class CCSSResolveDlg : public Controls::IResolveDialog, public Win::CDialog
{
public:
    static constexpr Win::UINT kListId = 1044;

    explicit CCSSResolveDlg(Win::CWnd* pParent);

    void Release() override { delete this; }
    int DoModal() override { return Win::CDialog::DoModal(); }
    Controls::SResolveItem GetSelectedItem() override;
    void AddItem(const Controls::SResolveItem& item) override { m_aItems.push_back(item); }

    // The index chosen with OK or a double-click; -1 until then.
    int GetChosenIndex() const { return m_nChosen; }
    Win::CListBox* GetList() const { return GetControl<Win::CListBox>(kListId); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    ~CCSSResolveDlg() override = default;

    std::vector<Controls::SResolveItem> m_aItems;
    int m_nChosen = -1;
};
