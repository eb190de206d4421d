// The table dialogs as a user works them (offscreen, answered through the dialog responder): the
// field dialog's controls for each of the column types and the checks that decide them, the
// sizes it takes and refuses, its collations; the table-name dialog; the list whose header
// clicks sort nothing.
#include "Plugins/MySQL/TableDialogs.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using DbDesk::CSQLFieldEditDlg;
using D = CSQLFieldEditDlg;

// The controls whose enabled state the column type decides, in the order of the table below.
const Win::UINT kStateControls[] = {D::kUseDimension, D::kSize,   D::kPrecision,  D::kUnsigned, D::kZerofill,
                                    D::kAutoIncrement, D::kBinary, D::kValues,     D::kPrimaryKey, D::kUnique};

std::string States(Win::CDialog& dlg)
{
    std::string s;
    for (Win::UINT nID : kStateControls)
        s += dlg.GetDlgItem(nID) && dlg.GetDlgItem(nID)->IsWindowEnabled() ? '1' : '0';
    return s;
}

// Runs the dialog with the user's actions in fn (OK follows unless fn ended the dialog).
int RunDialog(CSQLFieldEditDlg& dlg, const std::function<void(CSQLFieldEditDlg&)>& fn)
{
    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* p = static_cast<CSQLFieldEditDlg*>(request.pDialog);
            fn(*p);
            if (!p->IsEnded())
                p->ClickButton(Win::IDOK);
            if (!p->IsEnded())
                p->ClickButton(Win::IDCANCEL);
            return std::nullopt;
        });
    return dlg.DoModal();
}

// The user picks the type from the list.
void PickType(CSQLFieldEditDlg& dlg, const std::wstring& sType)
{
    auto* pCombo = dlg.GetControl<Win::CComboBox>(D::kType);
    ASSERT_NE(pCombo, nullptr);
    pCombo->SetCurSel(pCombo->FindStringExact(-1, sType));
    dlg.SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(D::kType, Win::CBN_SELCHANGE),
                    reinterpret_cast<Win::LPARAM>(pCombo->GetSafeHwnd()));
}

void Click(CSQLFieldEditDlg& dlg, Win::UINT nID)
{
    auto* pButton = dlg.GetControl<Win::CButton>(nID);
    ASSERT_NE(pButton, nullptr);
    pButton->Click();
}

TEST(FieldDialog, ControlsFollowTheTypeAndTheChecks)
{
    struct SType
    {
        const wchar_t* pszType;
        // Use Dimension, Size, Precision, Unsigned, Zerofill, Autoincrement, Binary, Values,
        // Primary Key, Unique: enabled (1) or not, when the type is picked.
        const char* pszStates;
        const wchar_t* pszSize;
        const wchar_t* pszPrecision;
    };
    const SType aTypes[] = {
        {L"TINYINT", "1101110011", L"4", L"0"},     {L"SMALLINT", "1101110011", L"6", L"0"},
        {L"MEDIUMINT", "1101110011", L"9", L"0"},   {L"INTEGER", "1101110011", L"11", L"0"},
        {L"BIGINT", "1101110011", L"20", L"0"},     {L"FLOAT", "1111110011", L"9", L"3"},
        {L"DOUBLE", "1111110011", L"15", L"3"},     {L"DECIMAL", "1111110011", L"11", L"0"},
        {L"DATE", "0000000011", L"0", L"0"},        {L"DATETIME", "0000000011", L"0", L"0"},
        {L"TIMESTAMP", "1100000011", L"14", L"0"},  {L"TIME", "1100000011", L"6", L"0"},
        {L"YEAR", "1100000011", L"4", L"0"},        {L"CHAR", "1100001011", L"1", L"0"},
        {L"VARCHAR", "1100001011", L"1", L"0"},     {L"TINYBLOB", "0000000011", L"6", L"0"},
        {L"BLOB", "0000000011", L"6", L"0"},        {L"MEDIUMBLOB", "0000000011", L"6", L"0"},
        {L"LONGBLOB", "0000000011", L"6", L"0"},    {L"TINYTEXT", "0000000011", L"6", L"0"},
        {L"TEXT", "0000000011", L"6", L"0"},        {L"MEDIUMTEXT", "0000000011", L"6", L"0"},
        {L"LONGTEXT", "0000000011", L"6", L"0"},    {L"ENUM", "0000000111", L"6", L"0"},
        {L"SET", "0000000111", L"6", L"0"},
    };
    for (const SType& type : aTypes)
    {
        CSQLFieldEditDlg dlg;
        RunDialog(dlg,
            [&](CSQLFieldEditDlg& d)
            {
                // From another type first, so that picking this one resets size and precision.
                d.SetDlgItemText(D::kSize, L"77");
                PickType(d, type.pszType);
                EXPECT_EQ(States(d), type.pszStates) << Win::ToUtf8(type.pszType);
                EXPECT_EQ(d.GetDlgItemText(D::kSize), type.pszSize) << Win::ToUtf8(type.pszType);
                EXPECT_EQ(d.GetDlgItemText(D::kPrecision), type.pszPrecision) << Win::ToUtf8(type.pszType);

                // Without dimensions neither size nor precision; the check itself stays.
                const std::string sBefore = States(d);
                Click(d, D::kUseDimension);
                std::string sExpected = sBefore;
                sExpected[1] = sExpected[2] = '0';
                EXPECT_EQ(States(d), sExpected) << "Use Dimension off, " << Win::ToUtf8(type.pszType);
                Click(d, D::kUseDimension);
                EXPECT_EQ(States(d), sBefore) << "Use Dimension on, " << Win::ToUtf8(type.pszType);

                // A primary key is not unique besides.
                Click(d, D::kPrimaryKey);
                sExpected = sBefore;
                sExpected[9] = '0';
                EXPECT_EQ(States(d), sExpected) << "Primary Key, " << Win::ToUtf8(type.pszType);
                Click(d, D::kPrimaryKey);

                // Auto-increment takes both keys and lets neither be changed.
                if (sBefore[5] == '1')
                {
                    Click(d, D::kAutoIncrement);
                    EXPECT_EQ(d.IsDlgButtonChecked(D::kPrimaryKey), 1);
                    EXPECT_EQ(d.IsDlgButtonChecked(D::kUnique), 1);
                    sExpected = sBefore;
                    sExpected[8] = sExpected[9] = '0';
                    EXPECT_EQ(States(d), sExpected) << "Autoincrement, " << Win::ToUtf8(type.pszType);
                }
                d.ClickButton(Win::IDCANCEL);
            });
    }

    // A name typed that the type table lacks changes none of the type's states.
    CSQLFieldEditDlg dlg;
    EXPECT_EQ(RunDialog(dlg,
                  [&](CSQLFieldEditDlg& d)
                  {
                      EXPECT_EQ(States(d), "1101110011");
                      EXPECT_EQ(d.GetDlgItemText(D::kSize), L"11");
                      d.SetDlgItemText(D::kType, L"NOSUCH");
                      d.SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(D::kType, Win::CBN_EDITCHANGE), 0);
                      EXPECT_EQ(States(d), "1101110011");
                      d.SetDlgItemText(D::kFieldName, L"n");
                  }),
              Win::IDOK);
    EXPECT_EQ(dlg.m_sType, L"NOSUCH");
    EXPECT_EQ(dlg.m_sFieldName, L"n");

    // Auto-increment taken by another column, a primary key by another column of a table on
    // the server.
    CSQLFieldEditDlg limited;
    limited.m_bAutoIncrementAllowed = 0;
    limited.m_bAutoIncrement = 1;
    RunDialog(limited,
        [&](CSQLFieldEditDlg& d)
        {
            EXPECT_EQ(d.IsDlgButtonChecked(D::kAutoIncrement), 0);
            EXPECT_EQ(States(d), "1101100011");
            d.ClickButton(Win::IDCANCEL);
        });
}

TEST(FieldDialog, SizesMustBeNumbers)
{
    struct SCase
    {
        const wchar_t* pszSize;
        bool bTaken;
        int nSize;
    };
    const SCase aCases[] = {{L"12", true, 12}, {L"1.5", true, 1}, {L"1..2", true, 1},
                            {L".5", false, 0}, {L"", false, 0},   {L"1a", false, 0}};
    for (const SCase& c : aCases)
    {
        CSQLFieldEditDlg dlg;
        std::vector<std::wstring> aBoxes;
        Win::CScriptedResponder responder;
        responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                Win::CDialog* p = request.pDialog;
                p->SetDlgItemText(D::kSize, c.pszSize);
                p->ClickButton(Win::IDOK);
                EXPECT_EQ(p->IsEnded(), c.bTaken) << Win::ToUtf8(c.pszSize);
                if (!p->IsEnded())
                {
                    // The precision is judged only where it is asked for: a decimal's.
                    p->SetDlgItemText(D::kSize, L"5");
                    p->SetDlgItemText(D::kPrecision, L"x");
                    p->ClickButton(Win::IDOK);
                    EXPECT_TRUE(p->IsEnded());
                }
                return std::nullopt;
            });
        responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                aBoxes.push_back(request.sText);
                EXPECT_NE(request.nType & Win::MB_ICONERROR, 0u);
                return Win::SDialogAnswer{Win::IDOK, {}};
            });
        EXPECT_EQ(dlg.DoModal(), Win::IDOK);
        EXPECT_EQ(aBoxes, c.bTaken ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"Invalid value!"})
            << Win::ToUtf8(c.pszSize);
        EXPECT_EQ(dlg.m_nSize, c.bTaken ? c.nSize : 5) << Win::ToUtf8(c.pszSize);
    }
    // A decimal's precision is checked after its size.
    CSQLFieldEditDlg dlg;
    dlg.m_sType = L"DECIMAL";
    std::vector<std::wstring> aBoxes;
    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            Win::CDialog* p = request.pDialog;
            p->SetDlgItemText(D::kSize, L"10");
            p->SetDlgItemText(D::kPrecision, L"a");
            p->ClickButton(Win::IDOK);
            EXPECT_FALSE(p->IsEnded());
            p->SetDlgItemText(D::kPrecision, L"2");
            p->ClickButton(Win::IDOK);
            return std::nullopt;
        });
    responder.Push(Win::IDOK);
    EXPECT_EQ(dlg.DoModal(), Win::IDOK);
    EXPECT_EQ(dlg.m_nSize, 10);
    EXPECT_EQ(dlg.m_nPrecision, 2);
}

TEST(FieldDialog, CollationsOfTheServer)
{
    struct SCase
    {
        std::vector<std::wstring> aCollations;
        const wchar_t* pszChosen;
        bool bEnabled;
    };
    const SCase aCases[] = {
        {{L"latin1_swedish_ci", L"utf8_general_ci", L"utf8mb4_unicode_ci"}, L"utf8mb4_unicode_ci", true},
        {{L"latin1_swedish_ci", L"utf8_general_ci"}, L"utf8_general_ci", true},
        {{L"latin1_swedish_ci"}, L"", true},
        {{}, L"", false},
    };
    for (const SCase& c : aCases)
    {
        CSQLFieldEditDlg dlg;
        dlg.m_aCollations = c.aCollations;
        RunDialog(dlg,
            [&](CSQLFieldEditDlg& d)
            {
                auto* pBox = d.GetControl<Win::CComboBox>(D::kCollation);
                ASSERT_NE(pBox, nullptr);
                EXPECT_EQ(pBox->IsWindowEnabled(), c.bEnabled);
                // An empty entry before the server's names.
                EXPECT_EQ(pBox->GetCount(), c.aCollations.empty() ? 0 : int(c.aCollations.size()) + 1);
                // The type's states do not bring the box back.
                PickType(d, L"VARCHAR");
                EXPECT_EQ(pBox->IsWindowEnabled(), c.bEnabled);
            });
        EXPECT_EQ(dlg.m_sCollation, c.pszChosen);
        EXPECT_EQ(dlg.m_bNoCollations, c.aCollations.empty() ? 1 : 0);
    }
    // Editing a column shows its own collation.
    CSQLFieldEditDlg edit;
    edit.m_bAddMode = 0;
    edit.m_sType = L"VARCHAR";
    edit.m_nSize = 30;
    edit.m_sCollation = L"latin1_swedish_ci";
    edit.m_aCollations = {L"latin1_swedish_ci", L"utf8mb4_unicode_ci"};
    RunDialog(edit,
        [&](CSQLFieldEditDlg& d)
        {
            EXPECT_EQ(d.GetWindowText(), L"Edit field");
            EXPECT_EQ(d.GetDlgItemText(D::kSize), L"30");
        });
    EXPECT_EQ(edit.m_sCollation, L"latin1_swedish_ci");
}

TEST(TableNameDialog, TakesTheNameAsTyped)
{
    DbDesk::CRenameTableDlg dlg;
    dlg.m_sName = L"table2";
    dlg.m_sLabel = L"Table Name";
    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            Win::CDialog* p = request.pDialog;
            EXPECT_EQ(request.sCaption, L"Table Rename");
            EXPECT_EQ(p->GetDlgItemText(DbDesk::CRenameTableDlg::kName), L"table2");
            EXPECT_EQ(p->GetDlgItemText(DbDesk::CRenameTableDlg::kLabel), L"Table Name");
            p->SetDlgItemText(DbDesk::CRenameTableDlg::kName, L" we`ird.name ");
            p->ClickButton(Win::IDOK);
            return std::nullopt;
        });
    EXPECT_EQ(dlg.DoModal(), Win::IDOK);
    EXPECT_EQ(dlg.m_sName, L" we`ird.name ");
}

TEST(SortlessList, HeaderClicksMoveNothing)
{
    Win::CWnd parent;
    parent.Create(nullptr, 0, Win::RECT{0, 0, 300, 200}, Win::WS_OVERLAPPEDWINDOW, L"list");
    DbDesk::CListControlSort list;
    ASSERT_TRUE(list.CreateList(&parent, 1, Win::RECT{0, 0, 300, 200}, Kit::LVS_REPORT));
    list.InsertColumn(0, L"Name");
    for (const wchar_t* psz : {L"b", L"c", L"a"})
        list.InsertItem(list.GetItemCount(), psz);
    list.ClickHeader(0);
    list.ClickHeader(0);
    EXPECT_EQ(list.GetSortColumn(), -1);
    EXPECT_EQ(list.GetItemText(0, 0) + list.GetItemText(1, 0) + list.GetItemText(2, 0), L"bca");
    parent.DestroyWindow();
}

} // namespace
