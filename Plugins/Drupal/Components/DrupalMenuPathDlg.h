#pragma once
// "Menu functions": the list of (function, path) or (path, function) pairs the menu-path
// searches offer, narrowed by the text typed into the filter box below it (the pairs whose
// first text starts with it, letter case counting), and the choice of one row: its second text
// is the result. The list shows the pairs that pass the filter last first, and selects its top
// row; in the filter box Up and Down move that selection and Enter chooses.

#include "Kit/ListCtrl.h"
#include "Win/Gui/Dialog.h"

#include <string>
#include <utility>
#include <vector>

namespace Drupal
{

class CDrupalMenuPathDlg;

class CDrupalMenuFunctionsList final : public Kit::CListCtrl
{
public:
    explicit CDrupalMenuFunctionsList(CDrupalMenuPathDlg& dialog) : m_dialog(dialog) {}

protected:
    void OnItemAreaDoubleClick(Win::POINT pt) override;

private:
    CDrupalMenuPathDlg& m_dialog;
};

class CDrupalMenuFunctionsEdit final : public Win::CEdit
{
public:
    explicit CDrupalMenuFunctionsEdit(CDrupalMenuFunctionsList& list) : m_list(list) {}

protected:
    void OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;

private:
    CDrupalMenuFunctionsList& m_list;
};

class CDrupalMenuPathDlg final : public Win::CDialog
{
public:
    static constexpr Win::UINT IDC_LIST = 11001;
    static constexpr Win::UINT IDC_FILTER = 11002;

    CDrupalMenuPathDlg(std::vector<std::pair<std::wstring, std::wstring>> aPairs, std::wstring sFirstCaption,
                       std::wstring sSecondCaption, Win::CWnd* pParent = nullptr);

    // The second text of the row chosen; empty after Cancel or when no row was selected.
    const std::wstring& GetResult() const { return m_sResult; }
    // The second text of the selected row, and the dialog ended with OK.
    void Choose();

    CDrupalMenuFunctionsList* GetList() const { return m_pList; }
    CDrupalMenuFunctionsEdit* GetFilter() const { return m_pFilter; }

protected:
    bool OnInitDialog() override;
    void OnOK() override { Choose(); }
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    void Fill(const std::wstring& sFilter);

    std::vector<std::pair<std::wstring, std::wstring>> m_aPairs;
    std::wstring m_sFirstCaption;
    std::wstring m_sSecondCaption;
    std::wstring m_sResult;
    CDrupalMenuFunctionsList* m_pList = nullptr;
    CDrupalMenuFunctionsEdit* m_pFilter = nullptr;
};

} // namespace Drupal
