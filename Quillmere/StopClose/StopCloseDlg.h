#pragma once
// "Process termination": lists the activities still running and lets the user
// exit anyway ("&Terminate"), wait for them ("&Wait", polling once a second),
// look again ("&Refresh") or stay in the program ("&Cancel").

#include "Win/Gui/Dialog.h"

#include <vector>

namespace QM::SDK
{

class IStopCloseItem;

class CStopCloseDlg : public Win::CDialog
{
public:
    enum
    {
        IDD = 223,
        IDC_WAIT = 3,
        IDC_REFRESH = 1039,
        IDC_LIST = 1040,
        TIMER_WAIT = 666,
        WAIT_PERIOD_MS = 1000
    };

    // pParent null: the application's main window.
    explicit CStopCloseDlg(std::vector<IStopCloseItem*> aItems, Win::CWnd* pParent = nullptr);

    // Lists the unfinished items, the latest registered first. True while one still runs;
    // otherwise ends the dialog with IDOK (as "&Terminate") and answers false.
    bool RefreshList();

protected:
    bool OnInitDialog() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;

private:
    void OnWait();

    std::vector<IStopCloseItem*> m_aItems;
    Win::CListBox* m_pList = nullptr;
};

} // namespace QM::SDK
