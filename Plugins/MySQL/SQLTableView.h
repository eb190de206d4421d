#pragma once
// The structure face of a table document: a report list with one row per column of the table
// (name, type, size, precision, not-null, default) that the user sorts by a header click, its
// "Table Toolbar" with the table selector and its context menu. The table document fills it and
// keeps single rows current after its field dialogs; the view asks the document to add, edit,
// remove and compile.
//
// A row's item data is its column's index in the table's column list: the list may be sorted
// by any header, so rows and columns are told apart throughout.

#include "Plugins/MySQL/SQLBaseView.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Image.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Kit
{
class CListCtrl;
}
namespace QM::SDK
{
class IListControl;
}

namespace DbDesk
{

class CSQLField;
class CSQLTable;

class CSQLTableView : public CSQLBaseView
{
public:
    static constexpr int kToolbarId = 10272;
    static constexpr Win::UINT kListId = 1;

    CSQLTableView();
    ~CSQLTableView() override;

    void Close() override;

    // Rebuilds the list from the table's columns as they are now (the document reads them), and
    // sorts it again as the user last sorted it.
    void FillFields(CSQLTable* pTable);
    void AddFieldRow(const CSQLField& field);
    // The row of the column with that index.
    void UpdateFieldRow(const CSQLField& field, int nIndex);
    // Takes the row away; the item data of the rows after its column follow the column list.
    void RemoveFieldRow(int nRow);
    // The column of the focused row; -1 when none.
    int GetFocusedField() const;
    bool HasSelectedField() const;
    // The selected rows, from the last to the first.
    void GetSelectedFields(std::vector<int>& aRows) const;
    // The selected rows, one line each, their six texts separated by ", ".
    std::wstring GetSelectionText() const;
    // The selection onto the clipboard as text; with nothing selected the clipboard is left as
    // it is.
    void CopySelection();
    // The Delete key: the selected fields, after one question.
    void RemoveSelectedFields();
    // SW_SHOW: the toolbar, the selector's current table, the window; else both hidden.
    void ShowView(int nShowCommand);

    Kit::CListCtrl* GetFieldList() const { return m_pFieldList; }

    // The frame's tooltip question for one of its toolbar's controls: the selector's full text
    // when it does not fit.
    void OnTooltipRequest(Win::UINT nId, std::wstring& sText, int& nHandled);
    // The frame's key-down while this view is shown; sets nHandled for the keys it takes.
    void OnFrameKeyDown(Win::MSG* pMsg, int& nHandled);

protected:
    int OnCreate() override;
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnContextMenu(Win::CWnd* pWnd, Win::POINT pt) override;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;
    int GetSourceLine() const override { return 149; }
    const char* GetSourceFile() const override { return "Components\\SQLQueryDocument\\SQLTableView"; }

private:
    void BuildCommands();
    void SetRowTexts(int nRow, const CSQLField& field);
    void SizeLastColumn();
    int RowOfField(int nIndex) const;
    void EditFocusedField();

    Kit::CListCtrl* m_pFieldList = nullptr;
    Win::CFont m_listFont;
    Win::CImageList m_fieldImages;
    QM::SDK::IListControl* m_pListControl = nullptr;
    // The list window is the view's (the frame makes it for the view).
    std::unique_ptr<Win::CWnd> m_pListWnd;
    std::vector<boost::signals2::scoped_connection> m_aFrameLinks;
};

} // namespace DbDesk
