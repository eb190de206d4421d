#pragma once
// The combo box of one search history in the find window: its list shows the history, newest
// first, and follows every change of it; its edit field keeps its selection across focus
// changes. Picking an entry from the list makes it the newest; the Up and Down arrows walk the
// list round without reordering it.

#include "Win/Gui/Dialog.h"

#include <boost/signals2/connection.hpp>

#include <string>

namespace QM::Find
{

class IStringArray;
class CFDStringArray;
class CFindReplaceDlg;
class CFindComboBox;

// The edit field of the combo box: its selection survives the focus going elsewhere, and
// Ctrl+A selects all of it.
class CMyEdit
{
public:
    explicit CMyEdit(CFindComboBox* pCombo) : m_pCombo(pCombo) {}
    void SaveSelection(int nStart, int nEnd)
    {
        m_nStart = nStart;
        m_nEnd = nEnd;
    }
    int GetSavedStart() const { return m_nStart; }
    int GetSavedEnd() const { return m_nEnd; }
    CFindComboBox* GetCombo() const { return m_pCombo; }

private:
    int m_nStart = 0;
    int m_nEnd = -1;
    CFindComboBox* m_pCombo;
};

class CFindComboBox : public Win::CComboBox
{
public:
    // sName: "what", "replace", "where" or "filetypes". CAccessViolation for a history that is
    // no longer alive.
    CFindComboBox(CFDStringArray* pHistory, CFindReplaceDlg* pDialog, const std::wstring& sName);
    ~CFindComboBox() override;

    virtual CMyEdit* GetEdit() { return &m_edit; }
    // Empties the list and fills it with the history's entries; selects the newest.
    virtual void Refill(IStringArray* pHistory);

    std::wstring GetText() const;
    // A text that is not empty goes into the edit field (kept until the field exists).
    void SetText(const std::wstring& sText);
    void Refresh();
    const std::wstring& GetName() const { return m_sName; }
    CFDStringArray* GetHistory() const { return m_pHistory; }

    // Focus into the edit field with all of its text selected.
    void FocusAndSelectAll();

    bool PreTranslateMessage(Win::MSG* pMsg) override;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    void SelectByArrow(bool bUp);

    CMyEdit m_edit;
    boost::signals2::scoped_connection m_refill;
    std::wstring m_sPendingText;
    CFDStringArray* m_pHistory;
    bool m_bHasFocus = false;
    std::wstring m_sName;
    CFindReplaceDlg* m_pDialog;
};

} // namespace QM::Find
