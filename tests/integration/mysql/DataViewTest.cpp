// The rows face of a table document in the running program over its MariaDB server: the row
// limit box (its accepted and refused texts, the message's own focus loss swallowed, Escape),
// the records text of the first, a middle and the last page as the grid toolbar's commands page
// through a real table, the records text only in the active frame, and Alt+Left and Alt+Right
// between the faces.
#include "tests/integration/mysql/DataViewSupport.h"

#include "Interface/IBCG/IBCGControls.h"

#include <QApplication>
#include <QTest>

namespace DbTreeTest
{

class DataView : public DataViews
{
protected:
    // The table's rows face, shown as Alt+Right shows it.
    CSQLDataView* ShowRows(CSQLTableDocument* pDocument)
    {
        if (!pDocument)
            return nullptr;
        pDocument->ShowData();
        Pump();
        CSQLDataView* pView = pDocument->FindDataView();
        EXPECT_NE(pView, nullptr);
        return pView;
    }
    // The row-limit box's event as the toolbar reports it.
    static void LimitEvent(CSQLDataView* pView, Win::UINT nMessage, Win::WPARAM nKey = 0)
    {
        pView->GetLimitBox()->sigControlMessage(nMessage, 0, nKey);
        Pump();
    }
    static std::wstring StoredLimit() { return Registry()->ReadString(L"MySQL", L"Limit"); }
    // The records text once the table's row count has landed.
    static std::wstring RecordsText(CSQLDataView* pView)
    {
        EXPECT_TRUE(PumpUntil([&] { return pView->GetRecordsText().find(L'?') == std::wstring::npos; }, 20000))
            << "awaited the row count in " << Win::ToUtf8(pView->GetRecordsText());
        return pView->GetRecordsText();
    }
};

TEST_F(DataView, TheRowLimitBoxTakesDigitsWithBlanksAndRefusesTheRest)
{
    Win::HTREEITEM hDb = MakeDatabase("CREATE TABLE `%`.t (id INT PRIMARY KEY);"
                                      "INSERT INTO `%`.t SELECT seq FROM `%`.seq_1_to_300;",
                                      L"Limits");
    CSQLDataView* pView = ShowRows(Open(hDb, L"t"));
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetLimitBox(), nullptr);
    // An empty setting is the default: 100 in the box and in the grid.
    EXPECT_EQ(pView->GetLimitBox()->GetText(), L"100");
    EXPECT_EQ(pView->GetGrid()->GetRowCount(), 100);

    struct SCase
    {
        const wchar_t* pszText;
        bool bAccepted;
        const wchar_t* pszStored;
        int nRows;
    };
    const SCase aCases[] = {
        {L" 50 ", true, L"50", 50}, {L"", false, L"50", 50},  {L"0", false, L"50", 50},
        {L"12a", false, L"50", 50}, {L"-5", false, L"50", 50}, {L"250", true, L"250", 250},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszText));
        std::wstring sBox;
        if (!c.bAccepted)
            ExpectBox(&sBox);
        pView->GetLimitBox()->SetText(c.pszText, 0);
        LimitEvent(pView, Win::WM_KEYDOWN, Win::VK_RETURN);
        EXPECT_EQ(sBox, c.bAccepted ? L"" : L"Invalid format!");
        if (!c.bAccepted)
        {
            // The focus the message took from the box comes back as its loss: not the user's.
            LimitEvent(pView, Win::WM_KILLFOCUS);
            EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "the message's own focus loss is swallowed";
        }
        EXPECT_EQ(StoredLimit(), c.pszStored);
        EXPECT_EQ(pView->GetGrid()->GetRowCount(), c.nRows);
    }
    // Escape puts the stored value back and leaves the grid alone.
    pView->GetLimitBox()->SetText(L"7", 0);
    LimitEvent(pView, Win::WM_KEYDOWN, Win::VK_ESCAPE);
    EXPECT_EQ(pView->GetLimitBox()->GetText(), L"250");
    EXPECT_EQ(pView->GetGrid()->GetRowCount(), 250);
    // The next refused text after a handled one shows its message again.
    std::wstring sBox;
    ExpectBox(&sBox);
    pView->GetLimitBox()->SetText(L"x", 0);
    LimitEvent(pView, Win::WM_KILLFOCUS);
    EXPECT_EQ(sBox, L"Invalid format!");
    LimitEvent(pView, Win::WM_KILLFOCUS);
}

TEST_F(DataView, TheLimitCommandsPageThroughTheTableAndTheRecordsTextCountsThePagesRows)
{
    Win::HTREEITEM hDb = MakeDatabase("CREATE TABLE `%`.t (id INT PRIMARY KEY, v VARCHAR(8));"
                                      "INSERT INTO `%`.t SELECT seq, CONCAT('v', seq) FROM `%`.seq_1_to_250;"
                                      "CREATE TABLE `%`.small (id INT PRIMARY KEY); INSERT INTO `%`.small VALUES (1),(2),(3);",
                                      L"Pages");
    CSQLTableDocument* pDocument = Open(hDb, L"t");
    CSQLDataView* pView = ShowRows(pDocument);
    ASSERT_NE(pView, nullptr);
    QM::SDK::IChildFrame* pFrame = pDocument->GetFrame();
    CSQLTable* pTable = pDocument->FindTable();
    ASSERT_NE(pTable, nullptr);
    const auto firstId = [&] { return pTable->FindCell(0, 0) ? pTable->FindCell(0, 0)->value.lVal : -1; };

    EXPECT_EQ(RecordsText(pView), L"Records 100 from 250 (1 - 100)");
    EXPECT_EQ(firstId(), 1);
    Run(pFrame, L"Next Limit");
    EXPECT_EQ(RecordsText(pView), L"Records 100 from 250 (101 - 200)");
    EXPECT_EQ(firstId(), 101);
    EXPECT_EQ(pView->GetGrid()->GetRowCount(), 100);
    // The last page holds the 50 rows left, and says so.
    Run(pFrame, L"Next Limit");
    EXPECT_EQ(RecordsText(pView), L"Records 50 from 250 (201 - 250)");
    EXPECT_EQ(firstId(), 201);
    EXPECT_EQ(pView->GetGrid()->GetRowCount(), 50);
    Run(pFrame, L"Prior Limit");
    EXPECT_EQ(RecordsText(pView), L"Records 100 from 250 (101 - 200)");
    Run(pFrame, L"Start Limit");
    EXPECT_EQ(RecordsText(pView), L"Records 100 from 250 (1 - 100)");
    // End Limit shows the last full window of rows.
    Run(pFrame, L"End Limit");
    EXPECT_EQ(RecordsText(pView), L"Records 100 from 250 (151 - 250)");
    EXPECT_EQ(firstId(), 151);

    // A table smaller than the limit shows its size three times.
    CSQLDataView* pSmall = ShowRows(Open(hDb, L"small"));
    ASSERT_NE(pSmall, nullptr);
    EXPECT_EQ(RecordsText(pSmall), L"Records 3 from 3 (1 - 3)");
}

TEST_F(DataView, OnlyTheActiveFramesViewShowsItsRecordsAndAltArrowsSwitchTheFaces)
{
    Win::HTREEITEM hDb = MakeDatabase("CREATE TABLE `%`.a (id INT PRIMARY KEY); INSERT INTO `%`.a VALUES (1),(2);"
                                      "CREATE TABLE `%`.b (id INT PRIMARY KEY); INSERT INTO `%`.b VALUES (1);",
                                      L"Frames");
    CSQLTableDocument* pA = Open(hDb, L"a");
    CSQLDataView* pViewA = ShowRows(pA);
    CSQLTableDocument* pB = Open(hDb, L"b");
    CSQLDataView* pViewB = ShowRows(pB);
    ASSERT_NE(pViewA, nullptr);
    ASSERT_NE(pViewB, nullptr);
    EXPECT_EQ(RecordsText(pViewA), L"Records 2 from 2 (1 - 2)");
    EXPECT_EQ(RecordsText(pViewB), L"Records 1 from 1 (1 - 1)");
    EXPECT_TRUE(PumpUntil([&] { return pViewB->IsShowingRecordsText() && !pViewA->IsShowingRecordsText(); }))
        << "b's frame is the active one";
    pA->Activate();
    EXPECT_TRUE(PumpUntil([&] { return pViewA->IsShowingRecordsText() && !pViewB->IsShowingRecordsText(); }))
        << "a's frame came to the front";

    // Alt+Left in the grid: the structure, and the rows' text leaves the status bar; Alt+Right
    // brings the same rows' view back.
    QWidget* pGridWidget = pViewA->GetWidget();
    ASSERT_NE(pGridWidget, nullptr);
    pViewA->SetFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : pGridWidget, Qt::Key_Left,
                    Qt::AltModifier);
    Pump();
    EXPECT_EQ(pA->GetViewMode(), CSQLTableDocument::kStructure);
    EXPECT_FALSE(pViewA->IsWindowVisible());
    EXPECT_FALSE(pViewA->IsShowingRecordsText());
    ASSERT_NE(ViewOf(pA)->GetFieldList(), nullptr);
    QTest::keyClick(ViewOf(pA)->GetFieldList()->GetWidget(), Qt::Key_Right, Qt::AltModifier);
    Pump();
    EXPECT_EQ(pA->GetViewMode(), CSQLTableDocument::kData);
    EXPECT_EQ(pA->FindDataView(), pViewA) << "made once";
    EXPECT_TRUE(pViewA->IsWindowVisible());
    EXPECT_TRUE(pViewA->IsShowingRecordsText());
}

} // namespace DbTreeTest
