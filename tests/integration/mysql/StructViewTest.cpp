// The structure face of a table document in the running program over its MariaDB server: the
// columns of a real table in the server's order, the rows following the field dialog, the
// clipboard keys (one row with an empty default, two rows, nothing selected leaving the
// clipboard as it was), the Delete key asking once and dropping the columns on the server, and
// Enter and double-click opening the field of the row also after the list was sorted.
#include "tests/integration/mysql/TableViewSupport.h"

#include "Plugins/MySQL/TableDialogs.h"

#include <QApplication>
#include <QTest>

namespace DbTreeTest
{

class StructView : public TableViews
{
protected:
    // A key pressed in the list as the user presses it.
    static void KeyInList(CSQLTableView* pView, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* pList = pView->GetFieldList()->GetWidget();
        ASSERT_NE(pList, nullptr);
        QTest::keyClick(pList, key, modifiers);
        Pump();
    }

    // The field dialog: the name it shows kept, then cancelled.
    void PeekFieldDialog(std::wstring* pName)
    {
        m_responder.PushHandler(
            [pName](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                if (request.pDialog)
                    *pName = request.pDialog->GetDlgItemText(DbDesk::CSQLFieldEditDlg::kFieldName);
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            });
    }

    CSQLTableView* OpenTable(const std::string& sCreate, const std::wstring& sLabel)
    {
        m_sDb = Server().NewDatabase("qm_structview");
        Root("CREATE TABLE `" + m_sDb + "`." + sCreate + ";");
        m_pDocument = Open(Connect(m_sDb, sLabel), L"t");
        return ViewOf(m_pDocument);
    }

    std::string Columns()
    {
        return Root("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS"
                    " WHERE TABLE_SCHEMA = '" + m_sDb + "';");
    }

    std::string m_sDb;
    CSQLTableDocument* m_pDocument = nullptr;
};

TEST_F(StructView, ShowsTheColumnsInTheServersOrderAndFollowsTheFieldDialog)
{
    CSQLTableView* pView = OpenTable("t (zeta INT NOT NULL PRIMARY KEY, alpha VARCHAR(20) DEFAULT 'x',"
                                     " price DECIMAL(10,2) NOT NULL DEFAULT 0, note TEXT)",
                                     L"Cols");
    ASSERT_NE(pView, nullptr);
    Kit::CListCtrl* pList = pView->GetFieldList();
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetColumnCount(), 6);
    std::vector<std::wstring> aCaptions;
    for (int c = 0; c < 6; ++c)
        aCaptions.push_back(pList->GetColumnCaption(c));
    EXPECT_EQ(aCaptions, (VS{L"Field Name", L"Field Type", L"Size", L"Precision", L"Not Null", L"Default"}));
    // A column that allows NULL is "NO" under "Not Null".
    EXPECT_EQ(Rows(pView), (VS{L"zeta|INTEGER|11|0|YES|", L"alpha|VARCHAR|20|0|NO|x", L"price|DECIMAL|10|2|YES|0.00",
                               L"note|TEXT|0|0|NO|"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pList->GetItemData(i), Win::UINT_PTR(i));

    // A column added through the dialog gets its row; the server has it.
    m_responder.PushHandler(
        [](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            using D = DbDesk::CSQLFieldEditDlg;
            Win::CDialog* p = request.pDialog;
            if (!p)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            auto* pType = p->GetControl<Win::CComboBox>(D::kType);
            pType->SetCurSel(pType->FindStringExact(-1, L"VARCHAR"));
            p->SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(D::kType, Win::CBN_SELCHANGE), 0);
            p->SetDlgItemText(D::kSize, L"8");
            p->ClickButton(Win::IDOK);
            return std::nullopt;
        });
    ASSERT_TRUE(m_pDocument->NewField());
    ASSERT_EQ(pList->GetItemCount(), 5);
    EXPECT_EQ(Rows(pView)[4], L"NewField1|VARCHAR|8|0|NO|");
    EXPECT_EQ(pList->GetItemData(4), Win::UINT_PTR(4));
    EXPECT_EQ(Columns(), "zeta,alpha,price,note,NewField1\n");

    // Sorted by name downwards, Enter and a double-click on a row open that row's column, not
    // the column the row's number had before the sort.
    pList->ClickHeader(0);
    pList->ClickHeader(0);
    ASSERT_EQ(pList->GetItemText(3, 0), L"alpha");
    pList->SelectItem(3);
    std::wstring sShown;
    PeekFieldDialog(&sShown);
    KeyInList(pView, Qt::Key_Return);
    EXPECT_EQ(sShown, L"alpha");
    ASSERT_EQ(pList->GetItemText(1, 0), L"price");
    pList->SelectItem(1);
    sShown.clear();
    PeekFieldDialog(&sShown);
    Win::POINT at{-1, -1};
    for (int y = 0; y < 400 && at.y < 0; ++y)
        if (pList->HitTest(Win::POINT{20, y}) == 1)
            at = Win::POINT{20, y};
    ASSERT_GE(at.y, 0);
    pList->DoubleClickAt(at);
    Pump();
    EXPECT_EQ(sShown, L"price");
}

TEST_F(StructView, CopiesTheSelectedRowsAndLeavesTheClipboardWithNothingSelected)
{
    CSQLTableView* pView = OpenTable("t (id INT NOT NULL, note VARCHAR(30))", L"Copy");
    ASSERT_NE(pView, nullptr);

    // Nothing selected: neither key touches what the user had copied.
    ASSERT_TRUE(Win::SetClipboardText(L"the user's text"));
    SelectRows(pView, {});
    KeyInList(pView, Qt::Key_C, Qt::ControlModifier);
    KeyInList(pView, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Win::GetClipboardText(), std::optional<std::wstring>(L"the user's text"));

    // One row with an empty default: its five values each followed by ", ", nothing after.
    SelectRows(pView, {1});
    KeyInList(pView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Win::GetClipboardText(), std::optional<std::wstring>(L"note, VARCHAR, 30, 0, NO, "));
    // Two rows: a line each, in the list's order.
    SelectRows(pView, {0, 1});
    KeyInList(pView, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Win::GetClipboardText(),
              std::optional<std::wstring>(L"id, INTEGER, 11, 0, YES, \nnote, VARCHAR, 30, 0, NO, "));
}

TEST_F(StructView, DeleteAsksOnceForTheLastSelectedFieldAndDropsThemOnTheServer)
{
    CSQLTableView* pView = OpenTable("t (c0 INT, c1 INT, c2 INT, c3 INT, c4 INT, c5 INT)", L"Del");
    ASSERT_NE(pView, nullptr);
    Kit::CListCtrl* pList = pView->GetFieldList();

    // No: nothing goes, the last selected row stays selected.
    SelectRows(pView, {2, 5});
    m_responder.Push(Win::IDNO);
    KeyInList(pView, Qt::Key_Delete);
    ASSERT_FALSE(m_responder.GetRequests().empty());
    EXPECT_EQ(m_responder.GetRequests().back().sText, L"Do you want to delete the field 'c5'?");
    EXPECT_EQ(Columns(), "c0,c1,c2,c3,c4,c5\n");
    EXPECT_EQ(pList->GetSelectedItems(), std::vector<int>{5});

    // Yes: one question for both, both dropped, the list as the server has it.
    const std::size_t nAsked = m_responder.GetRequests().size();
    SelectRows(pView, {2, 5});
    m_responder.Push(Win::IDYES);
    KeyInList(pView, Qt::Key_Delete);
    EXPECT_EQ(m_responder.GetRequests().size(), nAsked + 1);
    EXPECT_EQ(Columns(), "c0,c1,c3,c4\n");
    EXPECT_EQ(Rows(pView), (VS{L"c0|INTEGER|11|0|NO|", L"c1|INTEGER|11|0|NO|", L"c3|INTEGER|11|0|NO|",
                               L"c4|INTEGER|11|0|NO|"}));
    EXPECT_EQ(pList->GetSelectedItems(), std::vector<int>{2});

    // Sorted the other way round, the rows still name their columns.
    pList->ClickHeader(0);
    pList->ClickHeader(0);
    ASSERT_EQ(pList->GetItemText(0, 0), L"c4");
    SelectRows(pView, {0, 2});
    m_responder.Push(Win::IDYES);
    KeyInList(pView, Qt::Key_Delete);
    EXPECT_EQ(m_responder.GetRequests().back().sText, L"Do you want to delete the field 'c1'?");
    EXPECT_EQ(Columns(), "c0,c3\n");
}

} // namespace DbTreeTest
