#pragma once
// The table dialogs of the MySQL client: the table name (a new table's, a rename's) and one
// column of a table (added or edited), and the list control whose header clicks sort nothing.
//
// The field dialog enables its controls from the column-type table (g_aFieldTypes): what the
// chosen type allows (a size, a precision, numeric options, Binary, a value list, keys), the
// table's other columns (only one may be auto-increment; an existing table keeps its one
// primary key) and the server's collations. The caller reads the members after OK.

#include "Win/Gui/Dialog.h"
#include "Kit/ListCtrl.h"

#include <string>
#include <vector>

namespace DbDesk
{

class CRenameTableDlg : public Win::CDialog
{
public:
    enum : Win::UINT
    {
        kName = 1001,
        kLabel = 1002
    };
    explicit CRenameTableDlg(Win::CWnd* pParent = nullptr);

    // The name shown at first and, after OK, as typed (no check: the server judges it).
    std::wstring m_sName;
    // Replaces the title "Table Rename" when not empty.
    std::wstring m_sCaption;
    // Replaces the label "&New Table Name" when not empty.
    std::wstring m_sLabel;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

class CSQLFieldEditDlg : public Win::CDialog
{
public:
    enum : Win::UINT
    {
        kFieldName = 1001,
        kType = 1002,
        kUseDimension = 1003,
        kSize = 1004,
        kNotNull = 1005,
        kUnsigned = 1006,
        kZerofill = 1007,
        kUnique = 1008,
        kAutoIncrement = 1009,
        kPrimaryKey = 1010,
        kBinary = 1011,
        kDefault = 1012,
        kValues = 1013,
        kPrecision = 1014,
        kCollation = 1033
    };

    explicit CSQLFieldEditDlg(Win::CWnd* pParent = nullptr);

    // A size or a precision as the dialog takes it: decimal digits, with "." anywhere but first.
    static bool IsValidNumber(const std::wstring& sText);

    std::wstring m_sFieldName;
    std::wstring m_sType = L"INTEGER";
    int m_nSize = 11;
    int m_nPrecision = 0;
    std::wstring m_sDefault;
    // ENUM and SET values as typed ('a','b').
    std::wstring m_sValues;
    int m_bUseDimension = 1;
    int m_bNotNull = 0;
    int m_bUnsigned = 0;
    int m_bZerofill = 0;
    int m_bUnique = 0;
    int m_bAutoIncrement = 0;
    int m_bPrimaryKey = 0;
    int m_bBinary = 0;
    // 1: a new column; 0: editing one.
    int m_bAddMode = 1;
    // 1: the table exists only in the client.
    int m_bTableIsNew = 0;
    // Cleared by the caller when another column is auto-increment.
    int m_bAutoIncrementAllowed = 1;
    // Cleared by the caller when the table exists and another column is its primary key.
    int m_bPrimaryKeyAllowed = 1;
    std::wstring m_sCollation;
    // The server's collations, filled by the caller.
    std::vector<std::wstring> m_aCollations;
    int m_bNoCollations = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    // Enables the controls for the chosen type and checks; bReset first sets the size and the
    // precision to the type's defaults (the user changed the type or a check that decides them).
    void UpdateStates(bool bReset);
    std::wstring ChosenType() const;
    void Enable(Win::UINT nID, bool bEnable);
    bool IsEnabled(Win::UINT nID) const;
    void Check(Win::UINT nID, int nCheck) { CheckDlgButton(nID, nCheck); }
    int Checked(Win::UINT nID) const { return IsDlgButtonChecked(nID); }
};

// A list control whose column-header clicks are taken and change nothing.
class CListControlSort : public Kit::CListCtrl
{
public:
    // No marker moves, no row moves.
    void Sort(int, bool, bool) override {}
};

} // namespace DbDesk
