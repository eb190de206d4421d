#pragma once
// "Sort": where to sort (the selection, the whole document or a range of
// line numbers), in which order, and with which options.

#include "Win/Gui/Dialog.h"

namespace QM::Editor
{

class CSortDialog : public Win::CDialog
{
public:
    explicit CSortDialog(Win::CWnd* pParent = nullptr);

    // Set before the dialog opens: then "&Whole document" is checked instead of "&Selection".
    bool m_bEmptySelection = false;
    // Read when OK is pressed.
    int m_nFromLine = 0;
    int m_nToLine = 0;
    // 1 selection, 2 whole document, 3 range.
    int m_nWhere = 1;
    // 1 ascending, -1 descending.
    int m_nOrder = 1;
    // kRemoveDuplicates | kNumericSort | kCaseSensitive.
    int m_nOptions = 0;

    static constexpr int kRemoveDuplicates = 1;
    static constexpr int kNumericSort = 2;
    static constexpr int kCaseSensitive = 4;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    // The line fields take input only while "&Range:" is checked.
    void OnWhereClicked();
};

// Control identifiers, as the dialog's resource gives them.
constexpr Win::UINT IDC_SORT_SELECTION = 1046;
constexpr Win::UINT IDC_SORT_WHOLE = 1047;
constexpr Win::UINT IDC_SORT_RANGE = 1048;
constexpr Win::UINT IDC_SORT_FROM = 1049;
constexpr Win::UINT IDC_SORT_TO = 1027;
constexpr Win::UINT IDC_SORT_ASCENDING = 1039;
constexpr Win::UINT IDC_SORT_DESCENDING = 1041;
constexpr Win::UINT IDC_SORT_DUPLICATES = 1050;
constexpr Win::UINT IDC_SORT_NUMERIC = 1051;
constexpr Win::UINT IDC_SORT_CASE = 1054;

} // namespace QM::Editor
