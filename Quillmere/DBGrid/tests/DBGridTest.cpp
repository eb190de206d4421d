// The database grid through a real child frame, in real offscreen windows driven by real key
// and mouse events, over an in-memory table: moves, the pending new row, deletion, NULL cells,
// integer texts, copying, the read-only state, message 2044, sorting and store failures.
#include "Quillmere/DBGrid/tests/GridTestSupport.h"

#include "Quillmere/DBGrid/DBGridItems.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/Messages.h"

#include <QDateTimeEdit>
#include <QImage>
#include <QPixmap>

#include <cstdlib>
#include <functional>
#include <random>

using namespace GridTest;
using Win::VARIANT;

namespace
{

bool IsColour(QRgb rgb, int r, int g, int b, int nTolerance = 0)
{
    return std::abs(qRed(rgb) - r) <= nTolerance && std::abs(qGreen(rgb) - g) <= nTolerance &&
           std::abs(qBlue(rgb) - b) <= nTolerance;
}

// Pixels of a colour inside a rectangle of the image, the rectangle's border left out.
int CountColour(const QImage& image, const Win::RECT& rc, int r, int g, int b, int nTolerance = 0)
{
    int n = 0;
    for (int y = rc.top + 2; y < rc.bottom - 2; ++y)
        for (int x = rc.left + 2; x < rc.right - 2; ++x)
            if (IsColour(image.pixel(x, y), r, g, b, nTolerance))
                ++n;
    return n;
}

// The darkest pixel inside a rectangle, its border left out.
QRgb Darkest(const QImage& image, const Win::RECT& rc)
{
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = rc.top + 2; y < rc.bottom - 2; ++y)
        for (int x = rc.left + 2; x < rc.right - 2; ++x)
            if (qGray(image.pixel(x, y)) < qGray(darkest))
                darkest = image.pixel(x, y);
    return darkest;
}

void SaveShot(QWidget* pWidget, const char* szName)
{
    if (const char* szDir = std::getenv("QM_SCREENSHOT_DIR"))
        pWidget->grab().save(QString::fromLocal8Bit(szDir) + QLatin1Char('/') + QLatin1String(szName));
}

} // namespace

TEST_F(SGridFixture, MovesCommitThenSelectWholeRowsAndDoNothingOnAnEmptyGrid)
{
    struct SCase
    {
        const char* szMove;
        std::function<void(QM::SDK::IGridControl*)> move;
        int nFrom;
        int nTo;
    };
    const std::vector<SCase> aCases = {
        {"MovePageDown", &QM::SDK::IGridControl::MovePageDown, 95, 99},
        {"MovePageDown", &QM::SDK::IGridControl::MovePageDown, 10, 30},
        {"MovePageUp", &QM::SDK::IGridControl::MovePageUp, 5, 0},
        {"MovePageUp", &QM::SDK::IGridControl::MovePageUp, 50, 30},
        {"MoveNext", &QM::SDK::IGridControl::MoveNext, 50, 51},
        {"MoveNext", &QM::SDK::IGridControl::MoveNext, 99, 99},
        {"MovePrevious", &QM::SDK::IGridControl::MovePrevious, 0, 0},
        {"MovePrevious", &QM::SDK::IGridControl::MovePrevious, 7, 6},
        {"MoveFirst", &QM::SDK::IGridControl::MoveFirst, 50, 0},
        {"MoveLast", &QM::SDK::IGridControl::MoveLast, 3, 99},
    };
    // An empty grid first: nothing moves and the handler is asked nothing.
    TextTable(0, 3);
    for (const SCase& c : aCases)
    {
        table.calls.clear();
        c.move(pGrid);
        EXPECT_EQ(pGrid->GetCurrentRow(), -1) << c.szMove;
        EXPECT_TRUE(table.calls.empty()) << c.szMove;
    }
    table.columns.clear();
    TextTable(100, 3);
    for (const SCase& c : aCases)
    {
        ClickCell(c.nFrom, 1);
        table.calls.clear();
        c.move(pGrid);
        Pump();
        EXPECT_EQ(pGrid->GetCurrentRow(), c.nTo) << c.szMove << " from " << c.nFrom;
        EXPECT_EQ(pWnd->GetSelectedBlocks(), (std::vector<Kit::SGridRange>{{0, c.nTo, 2, c.nTo}})) << c.szMove;
        // The selected row was committed before the move.
        EXPECT_EQ(table.Count(L"UpdateRecord"), 1) << c.szMove;
        EXPECT_GE(pWnd->GetCellRect(c.nTo, 0).bottom, 1) << c.szMove << ": row not scrolled into view";
    }
}

TEST_F(SGridFixture, DeleteSelectedWithAPendingRowDropsItAndAsksNothing)
{
    TextTable(5, 2);
    ClickCell(2, 1);
    Win::CScriptedResponder responder;
    EXPECT_EQ(pGrid->AddRow(), 5);
    EXPECT_EQ(pGrid->GetCurrentRow(), 5);
    EXPECT_EQ(pGrid->AddRow(), 5); // one pending row at most
    EXPECT_EQ(pGrid->GetRowCount(), 6);
    EXPECT_TRUE(pGrid->IsEditing());
    pGrid->DeleteSelected();
    EXPECT_TRUE(responder.GetRequests().empty());
    EXPECT_EQ(table.Count(L"DeleteRecord"), 0);
    EXPECT_EQ(table.Count(L"DiscardNewRecords"), 2); // SetDataHandler's and the drop's
    EXPECT_EQ(pGrid->GetRowCount(), 5);
    EXPECT_FALSE(pGrid->IsEditing());
    // The cell that was current before is current again.
    EXPECT_EQ(pGrid->GetCurrentRow(), 2);
    EXPECT_EQ(pWnd->GetCurColumn(), 1);
}

TEST_F(SGridFixture, DeleteKeyAsksThenDeletesBlocksTopToBottomUntilTheFirstFailure)
{
    TextTable(10, 3);
    // No: nothing goes.
    {
        Win::CScriptedResponder responder;
        responder.Push(Win::IDNO);
        ClickCell(2, 0);
        Key(Qt::Key_Delete);
        ASSERT_EQ(responder.GetRequests().size(), 1u);
        EXPECT_EQ(responder.GetRequests()[0].sText, L"Do you want delete records?");
        EXPECT_EQ(responder.GetRequests()[0].nType & 0xF0, Win::MB_ICONQUESTION);
        EXPECT_EQ(responder.GetRequests()[0].nType & 0x0F, Win::MB_YESNO);
        EXPECT_EQ(table.Count(L"DeleteRecord"), 0);
    }
    // Yes, with two blocks (the second made with Ctrl), and the record of row 7 refusing.
    Win::CScriptedResponder responder;
    responder.Push(Win::IDYES);
    table.nFailDeleteRow = 7;
    ClickCell(5, 1);
    ClickCell(3, 1, Qt::ShiftModifier);
    ClickCell(7, 2, Qt::ControlModifier);
    ClickCell(8, 2, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    EXPECT_EQ(table.aDeleted.size(), 0u); // handed over at the requery
    EXPECT_EQ(table.Count(L"DeleteRecord"), 4); // 3, 4, 5, then 7 fails and 8 is never asked
    EXPECT_EQ(table.Count(L"Requery"), 1);
    EXPECT_EQ(pGrid->GetRowCount(), 7);
    EXPECT_EQ(pGrid->GetCurrentRow(), 3);
    EXPECT_EQ(pWnd->GetSelectedBlocks(), (std::vector<Kit::SGridRange>{{0, 3, 2, 3}}));
    EXPECT_EQ(table.rows[3][0].bstrVal, L"a7");
}

TEST_F(SGridFixture, DownOnTheLastRowStoresThePendingRowAndAppendsANewOne)
{
    TextTable(3, 2);
    ClickCell(2, 1);
    Key(Qt::Key_Down);
    EXPECT_EQ(table.Count(L"PrepareNewRecord"), 1);
    EXPECT_EQ(pGrid->GetRowCount(), 4);
    EXPECT_EQ(pGrid->GetCurrentRow(), 3);
    EXPECT_EQ(pWnd->GetNewRow(), 3);
    // Unmodified, the pending row is still stored by Down.
    Key(Qt::Key_Down);
    ASSERT_EQ(table.aInserted.size(), 1u);
    EXPECT_EQ(table.rows.size(), 4u);
    EXPECT_EQ(pWnd->GetNewRow(), 4);
    EXPECT_EQ(pGrid->GetRowCount(), 5);
    EXPECT_EQ(pGrid->GetCurrentRow(), 4);
    // Modified through its editor: the typed text goes with the row.
    Key(Qt::Key_F2);
    ASSERT_TRUE(pWnd->IsEditing());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    Key(Qt::Key_Return);
    EXPECT_EQ(table.Count(L"UpdateField"), 0); // a pending row's change only marks it
    EXPECT_TRUE(pWnd->IsNewRowModified());
    Key(Qt::Key_Down);
    ASSERT_EQ(table.aInserted.size(), 2u);
    EXPECT_EQ(table.aInserted[1][1].bstrVal, L"typed");
    EXPECT_EQ(pWnd->GetNewRow(), 5);
    // A failing insert keeps the pending row selected and adds none.
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    table.bFailInsert = true;
    Key(Qt::Key_Down);
    EXPECT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(pWnd->GetNewRow(), 5);
    EXPECT_EQ(pGrid->GetRowCount(), 6);
    EXPECT_EQ(pGrid->GetCurrentRow(), 5);
}

TEST_F(SGridFixture, LeavingThePendingRowByAClick)
{
    TextTable(4, 2);
    // Unmodified: dropped, and the click is not carried out.
    pGrid->AddRow();
    ClickCell(1, 0);
    EXPECT_EQ(pWnd->GetNewRow(), -1);
    EXPECT_EQ(pGrid->GetRowCount(), 4);
    EXPECT_EQ(table.aInserted.size(), 0u);
    EXPECT_EQ(pGrid->GetCurrentRow(), -1);
    // Modified: committed, then the click goes on.
    pGrid->AddRow();
    Key(Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("n"));
    Key(Qt::Key_Return);
    ClickCell(1, 0);
    EXPECT_EQ(table.aInserted.size(), 1u);
    EXPECT_EQ(pGrid->GetRowCount(), 5);
    EXPECT_EQ(pGrid->GetCurrentRow(), 1);
}

TEST_F(SGridFixture, NullTextCellIsGreyNullAndItsEditorStartsFromTheEmptyValue)
{
    table.columns = {{1, L"name"}, {1, L"note"}};
    table.rows = {{Str(L"alpha"), VARIANT()}, {Str(L"beta"), Str(L"set")}};
    table.Fill(pGrid);
    Pump();
    const QImage image = Widget()->grab().toImage();
    // The text's darkest pixels: grey RGB(156, 156, 156) for "Null", the text colour for values.
    EXPECT_TRUE(IsColour(Darkest(image, pWnd->GetCellRect(0, 1)), 156, 156, 156, 4));
    EXPECT_GT(CountColour(image, pWnd->GetCellRect(0, 1), 156, 156, 156, 4), 3);
    EXPECT_LT(qGray(Darkest(image, pWnd->GetCellRect(1, 1))), 80);
    EXPECT_LT(qGray(Darkest(image, pWnd->GetCellRect(0, 0))), 80);
    // Inset 3 pixels: nothing drawn in the cell's first three columns.
    const Win::RECT rcNull = pWnd->GetCellRect(0, 1);
    EXPECT_EQ(CountColour(image, Win::RECT{rcNull.left - 1, rcNull.top, rcNull.left + 5, rcNull.bottom}, 156, 156, 156, 30), 0);
    std::unique_ptr<Kit::CGridItem> pItem = pWnd->MakeItem(0, 1);
    EXPECT_TRUE(pItem->m_value.IsEmpty());
    ClickCell(0, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(pWnd->IsEditing());
    EXPECT_EQ(pWnd->GetEditText(), L"");
    EXPECT_EQ(table.Count(L"GetDefaultValue"), 1);
    EXPECT_EQ(pWnd->GetEditItem()->m_value.vt, Win::VT_BSTR);
    Key(Qt::Key_Escape);
    // A column type whose empty value stays untyped opens no editor.
    table.columns[1].nKind = 99;
    table.Fill(pGrid);
    ClickCell(0, 1);
    Key(Qt::Key_F2);
    EXPECT_FALSE(pWnd->IsEditing());
}

TEST_F(SGridFixture, IntegerTextsMustPrintBackAsThemselves)
{
    table.columns = {{2, L"id"}};
    table.rows = {{VARIANT::FromI4(1)}};
    table.Fill(pGrid);
    Pump();
    struct SCase
    {
        QString sTyped;
        bool bAccepted;
        VARIANT stored;
    };
    const std::vector<SCase> aCases = {
        {QStringLiteral("007"), false, {}},
        {QStringLiteral("-5"), true, VARIANT::FromI4(-5)},
        {QStringLiteral("12a"), true, VARIANT::FromI4(12)}, // the letter is never typed
        {QStringLiteral("5-"), false, {}},
        {QStringLiteral(""), true, VARIANT::FromI4(0)},
    };
    for (const SCase& c : aCases)
    {
        table.aUpdates.clear();
        Win::CScriptedResponder responder;
        responder.Push(Win::IDOK);
        ClickCell(0, 0);
        Key(Qt::Key_F2);
        ASSERT_TRUE(pWnd->IsEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), c.sTyped);
        Key(Qt::Key_Return);
        if (c.bAccepted)
        {
            EXPECT_FALSE(pWnd->IsEditing()) << c.sTyped.toStdString();
            EXPECT_EQ(responder.GetRequests().size(), 0u) << c.sTyped.toStdString();
            ASSERT_EQ(table.aUpdates.size(), 1u) << c.sTyped.toStdString();
            EXPECT_EQ(table.aUpdates[0].value, c.stored) << c.sTyped.toStdString();
            continue;
        }
        // One message for the attempt; the editor stays open with the text.
        ASSERT_EQ(responder.GetRequests().size(), 1u) << c.sTyped.toStdString();
        EXPECT_EQ(responder.GetRequests()[0].sText, L"Invalid format!");
        EXPECT_EQ(responder.GetRequests()[0].nType & 0xF0, Win::MB_ICONWARNING);
        EXPECT_TRUE(pWnd->IsEditing());
        EXPECT_TRUE(table.aUpdates.empty());
        // The message took the focus: losing it does not close the editor.
        parent.SetFocus();
        Pump();
        EXPECT_TRUE(pWnd->IsEditing()) << c.sTyped.toStdString();
        // A second attempt says it once more.
        responder.Push(Win::IDOK);
        EXPECT_EQ(pWnd->GetEditText(), c.sTyped.toStdWString());
        EXPECT_FALSE(pWnd->EndEditItem(true));
        EXPECT_EQ(responder.GetRequests().size(), 2u);
        pWnd->EndEditItem(false);
    }
}

TEST_F(SGridFixture, ANumberTypedIntoAnOpenedIntegerCellReplacesItsText)
{
    // The new row's NULL id starts from its column's default 0: typing "1" must store 1, not
    // leave "01" to be refused.
    table.columns = {{2, L"id"}, {2, L"qty"}};
    table.rows = {{VARIANT::FromI4(1), VARIANT()}};
    table.Fill(pGrid);
    Pump();
    struct SCase
    {
        int nColumn;
        bool bDoubleClick;
        QString sTyped;
        VARIANT stored;
    };
    const std::vector<SCase> aCases = {
        {0, false, QStringLiteral("42"), VARIANT::FromI4(42)},
        {0, true, QStringLiteral("-3"), VARIANT::FromI4(-3)},
        {1, false, QStringLiteral("1"), VARIANT::FromI4(1)},
        {1, true, QStringLiteral("7"), VARIANT::FromI4(7)},
    };
    for (const SCase& c : aCases)
    {
        table.rows = {{VARIANT::FromI4(1), VARIANT()}};
        table.Fill(pGrid);
        Pump();
        table.aUpdates.clear();
        Win::CScriptedResponder responder;
        ClickCell(0, c.nColumn);
        if (c.bDoubleClick)
        {
            const Win::POINT pt = Centre(pWnd->GetCellRect(0, c.nColumn));
            QWidget* pTarget = Widget()->childAt(QPoint(pt.x, pt.y));
            if (!pTarget)
                pTarget = Widget();
            QTest::mouseDClick(pTarget, Qt::LeftButton, {}, pTarget->mapFrom(Widget(), QPoint(pt.x, pt.y)));
            Pump();
        }
        else
            Key(Qt::Key_F2);
        ASSERT_TRUE(pWnd->IsEditing()) << c.sTyped.toStdString();
        QTest::keyClicks(QApplication::focusWidget(), c.sTyped);
        EXPECT_EQ(pWnd->GetEditText(), c.sTyped.toStdWString());
        Key(Qt::Key_Return);
        EXPECT_FALSE(pWnd->IsEditing()) << c.sTyped.toStdString();
        EXPECT_TRUE(responder.GetRequests().empty()) << c.sTyped.toStdString();
        ASSERT_EQ(table.aUpdates.size(), 1u) << c.sTyped.toStdString();
        EXPECT_EQ(table.aUpdates[0].value, c.stored) << c.sTyped.toStdString();
    }
}

TEST_F(SGridFixture, BinaryValuesShowTheirSizeAndStayBytesUntilReplaced)
{
    const VARIANT bytes = VARIANT::FromBytes({0, 0x27, 0xFF});
    table.columns = {{7, L"blob"}, {0, L"bits"}};
    table.rows = {{bytes, VARIANT::FromBytes({0xA5})}};
    table.Fill(pGrid);
    Pump();
    EXPECT_EQ(pWnd->MakeItem(0, 0)->FormatItem(), L"(binary, 3 bytes)");
    EXPECT_EQ(pWnd->MakeItem(0, 1)->FormatItem(), L"(binary, 1 byte)");
    // The label given back keeps the bytes; a text typed over them replaces them.
    std::unique_ptr<Kit::CGridItem> pItem = pWnd->MakeItem(0, 0);
    EXPECT_TRUE(pItem->TextToVar(L"(binary, 3 bytes)"));
    EXPECT_EQ(pItem->m_value, bytes);
    EXPECT_TRUE(pItem->TextToVar(L"new text"));
    EXPECT_EQ(pItem->m_value, VARIANT::FromString(L"new text"));
    // An edit ended without a change stores nothing.
    ClickCell(0, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(pWnd->IsEditing());
    EXPECT_EQ(pWnd->GetEditText(), L"(binary, 1 byte)");
    Key(Qt::Key_Return);
    for (const auto& update : table.aUpdates)
    {
        EXPECT_EQ(update.value, VARIANT::FromBytes({0xA5}));
    }
    EXPECT_EQ(table.rows[0][1], VARIANT::FromBytes({0xA5}));
}

TEST_F(SGridFixture, CopyingTwoRowsOfThreeColumns)
{
    TextTable(4, 4);
    ClickCell(1, 0);
    ClickCell(2, 2, Qt::ShiftModifier);
    EXPECT_TRUE(pGrid->HasSelection());
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Win::GetClipboardText().value_or(L"?"), L"a2, b2, c2\na3, b3, c3");
    // A second block is appended straight after the first.
    ClickCell(0, 3, Qt::ControlModifier);
    Win::SetClipboardText(L"old");
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Win::GetClipboardText().value_or(L"?"), L"a2, b2, c2\na3, b3, c3d1");
}

TEST_F(SGridFixture, ReadOnlyGridIgnoresDeleteTheLongTextButtonAndPost)
{
    table.columns = {{1, L"name"}, {7, L"body"}};
    table.rows = {{Str(L"a"), Str(L"long")}, {Str(L"b"), Str(L"text")}};
    table.Fill(pGrid);
    Pump();
    pGrid->SetReadOnly(true);
    Win::CScriptedResponder responder;
    ClickCell(0, 0);
    Key(Qt::Key_Delete);
    const Win::RECT rc = pWnd->GetCellRect(1, 1);
    Click(Win::POINT{rc.right - 6, (rc.top + rc.bottom) / 2});
    pGrid->AddRow();
    pGrid->Post();
    EXPECT_TRUE(responder.GetRequests().empty());
    EXPECT_EQ(table.Count(L"DeleteRecord"), 0);
    EXPECT_EQ(table.Count(L"InsertRecord"), 0);
    EXPECT_EQ(table.Count(L"UpdateField"), 0);
    // Editors open read-only.
    pGrid->CancelEdit();
    ClickCell(0, 0);
    EXPECT_TRUE(pGrid->EditCurrent());
    EXPECT_TRUE(pWnd->IsEditReadOnly());
}

TEST_F(SGridFixture, ParentHearsMessage2044AfterEverySetDataHandler)
{
    EXPECT_EQ(parent.nHandlerSet, 0);
    TextTable(3, 1);
    EXPECT_EQ(parent.nHandlerSet, 1);
    pGrid->Refresh(); // the handler's Requery sets itself again
    EXPECT_EQ(parent.nHandlerSet, 2);
    pGrid->AddRow();
    pGrid->Refresh(); // drops the pending row only
    EXPECT_EQ(parent.nHandlerSet, 2);
}

TEST_F(SGridFixture, HeaderClickSortsWithTheWaitCursorAndFetchesEveryRowAgain)
{
    TextTable(30, 3);
    ClickCell(4, 0);
    Click(Centre(pWnd->GetHeaderRect(1)));
    EXPECT_EQ(table.Count(L"SetSort"), 1);
    EXPECT_EQ(table.nSortColumn, 1);
    EXPECT_TRUE(table.bSortAscending);
    EXPECT_EQ(pWnd->GetSortColumn(), 1);
    EXPECT_TRUE(pWnd->GetSelectedBlocks().empty());
    const long long nBefore = table.nFieldValues;
    Viewport()->repaint();
    EXPECT_GT(table.nFieldValues, nBefore);
    Click(Centre(pWnd->GetHeaderRect(1)));
    EXPECT_FALSE(table.bSortAscending);
    int nColumn = -2;
    bool bAscending = true;
    pGrid->GetSort(nColumn, bAscending);
    EXPECT_EQ(nColumn, 1);
    EXPECT_FALSE(bAscending);
    // A new handler shows the remembered sort.
    table.Fill(pGrid);
    EXPECT_EQ(pWnd->GetSortColumn(), 1);
    EXPECT_FALSE(pWnd->IsSortAscending());
}

TEST_F(SGridFixture, FailingUpdateFieldShowsTheHandlersTextAndKeepsTheCell)
{
    TextTable(3, 2);
    table.bFailUpdate = true;
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    ClickCell(1, 1);
    Key(Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zzz"));
    Key(Qt::Key_Return);
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(responder.GetRequests()[0].sText, table.sError);
    EXPECT_EQ(responder.GetRequests()[0].nType & 0xF0, Win::MB_ICONERROR);
    ASSERT_EQ(table.aUpdates.size(), 1u);
    EXPECT_EQ(table.aUpdates[0].value.bstrVal, L"zzz");
    EXPECT_EQ(pWnd->MakeItem(1, 1)->FormatItem(), L"b2");
    EXPECT_EQ(pGrid->GetCurrentRow(), 1);
    EXPECT_EQ(pWnd->GetSelectedBlocks(), (std::vector<Kit::SGridRange>{{1, 1, 1, 1}}));
    // Written at once on success.
    table.bFailUpdate = false;
    Key(Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
    Key(Qt::Key_Return);
    EXPECT_EQ(table.rows[1][1].bstrVal, L"ok");
}

TEST_F(SGridFixture, APaintAsksOnlyForTheShownCells)
{
    TextTable(100000, 10);
    pGrid->MovePageDown();
    Pump();
    const long long nBefore = table.nFieldValues;
    Viewport()->repaint();
    const long long nAsked = table.nFieldValues - nBefore;
    int nShown = 0;
    for (int r = pWnd->GetTopRow(); r < pWnd->GetTopRow() + pWnd->GetVisibleRowCount() && r < 100000; ++r)
        for (int c = 0; c < 10; ++c)
            if (const Win::RECT rc = pWnd->GetCellRect(r, c);
                rc.right > 0 && rc.left < Widget()->width() && rc.bottom > 0)
                ++nShown;
    EXPECT_GT(nAsked, 0);
    EXPECT_LE(nAsked, nShown);
}

TEST_F(SGridFixture, RandomSequencesOfThePendingRowAgainstAModel)
{
    TextTable(6, 2);
    std::mt19937 random(7031);
    struct SModel
    {
        int nStored = 6;
        bool bPending = false;
        int nCurrent = -1;
        int nBeforeNew = -1;
    } model;
    for (int nStep = 0; nStep < 300; ++nStep)
    {
        const int nOp = int(random() % 8);
        const int nShown = model.nStored + (model.bPending ? 1 : 0);
        auto moveTo = [&](int nTarget)
        {
            if (nShown == 0)
                return;
            if (model.bPending)
            {
                ++model.nStored;
                model.bPending = false;
            }
            model.nCurrent = std::clamp(nTarget, 0, model.nStored - 1);
        };
        switch (nOp)
        {
        case 0:
            EXPECT_EQ(pGrid->AddRow(), model.nStored);
            if (!model.bPending)
            {
                model.nBeforeNew = model.nCurrent;
                model.nCurrent = model.nStored;
            }
            model.bPending = true;
            break;
        case 1:
            pGrid->CancelEdit();
            if (model.bPending)
            {
                model.bPending = false;
                model.nCurrent = model.nBeforeNew;
            }
            break;
        case 2:
            pGrid->MoveNext();
            moveTo(model.nCurrent + 1);
            break;
        case 3:
            pGrid->MovePrevious();
            moveTo(model.nCurrent - 1);
            break;
        case 4:
            pGrid->MoveLast();
            moveTo(model.nStored + (model.bPending ? 1 : 0) - 1);
            break;
        case 5:
            // The handler fills the grid again: no cell is current afterwards.
            pGrid->Refresh();
            model.nCurrent = model.bPending ? model.nBeforeNew : -1;
            model.bPending = false;
            break;
        case 6:
            pGrid->Post();
            if (model.bPending)
            {
                ++model.nStored;
                model.bPending = false;
            }
            break;
        default:
            // Only with the pending row, which it drops without a question.
            if (!model.bPending)
                break;
            pGrid->DeleteSelected();
            model.bPending = false;
            model.nCurrent = model.nBeforeNew;
            break;
        }
        ASSERT_EQ(pGrid->GetRowCount(), model.nStored + (model.bPending ? 1 : 0)) << "step " << nStep << " op " << nOp;
        ASSERT_EQ(int(table.rows.size()), model.nStored) << "step " << nStep;
        ASSERT_EQ(pGrid->IsEditing(), model.bPending) << "step " << nStep;
        ASSERT_EQ(pGrid->GetCurrentRow(), model.nCurrent) << "step " << nStep << " op " << nOp;
    }
}

TEST_F(SGridFixture, ScreenshotOfEveryColumnKindANullCellAndThePendingRowMarker)
{
    table.columns = {{2, L"id"},     {3, L"price"}, {4, L"day"},  {5, L"at"},
                     {6, L"stamp"},  {7, L"body"},  {1, L"name"}};
    Win::SDateTimeParts when{2024, 3, 9, 14, 5, 30};
    const VARIANT date = VARIANT::FromDate(Win::DateFromParts(when));
    table.rows = {
        {VARIANT::FromI4(1), VARIANT::FromR8(9.5), date, date, date, Str(L"a long text"), Str(L"first")},
        {VARIANT::FromI4(2), VARIANT::FromR8(12.25), date, date, date, Str(L"more"), VARIANT()},
    };
    table.Fill(pGrid);
    pGrid->Move(0, 0, 1000, 300);
    pGrid->AddRow();
    Pump();
    const QImage image = Widget()->grab().toImage();
    // The marker: dark pixels in the pending row's header, none of the transparent colour.
    const Win::RECT rcHeader = pWnd->GetRowHeaderRect(2);
    int nDark = 0, nKey = 0;
    for (int y = rcHeader.top + 4; y < rcHeader.top + 13; ++y)
        for (int x = rcHeader.left + 4; x < rcHeader.left + 11; ++x)
        {
            nDark += IsColour(image.pixel(x, y), 0, 0, 0, 40);
            nKey += IsColour(image.pixel(x, y), 255, 128, 64, 10);
        }
    EXPECT_GE(nDark, 15);
    EXPECT_EQ(nKey, 0);
    EXPECT_EQ(CountColour(image, pWnd->GetRowHeaderRect(1), 0, 0, 0, 40), 0);
    EXPECT_FALSE(pWnd->MakeItem(0, 2)->FormatItem().empty());
    SaveShot(Widget(), "dbgrid.png");
}

// A database time has no zone: in a machine whose local time skips an hour in spring, 02:30 on
// that night is a value like any other and shows as it stands, in the cell and in its editor.
TEST_F(SGridFixture, ATimeInsideTheLocalDaylightSavingGapShowsAsItStands)
{
    const QByteArray sOldZone = qgetenv("TZ");
    const bool bHadZone = qEnvironmentVariableIsSet("TZ");
    // Central European rules, written out so that no zone file is needed.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    table.columns = {{4, L"day"}, {5, L"at"}, {6, L"stamp"}};
    const VARIANT gap = VARIANT::FromDate(Win::DateFromParts(Win::SDateTimeParts{2024, 3, 31, 2, 30, 15}));
    table.rows = {{gap, gap, gap}};
    table.Fill(pGrid);
    Pump();
    const std::wstring sStamp = pWnd->MakeItem(0, 2)->FormatItem();
    const std::wstring sAt = pWnd->MakeItem(0, 1)->FormatItem();
    const std::wstring sDay = pWnd->MakeItem(0, 0)->FormatItem();
    ClickCell(0, 2);
    ASSERT_TRUE(pGrid->EditCurrent());
    const QDateTimeEdit* pEdit = Viewport()->findChild<QDateTimeEdit*>();
    ASSERT_NE(pEdit, nullptr);
    const QDateTime edited = pEdit->dateTime();
    pGrid->CancelEdit();
    if (bHadZone)
        qputenv("TZ", sOldZone);
    else
        qunsetenv("TZ");
    EXPECT_NE(sStamp.find(L"30:15"), std::wstring::npos) << Win::ToUtf8(sStamp);
    EXPECT_NE(sStamp.find(L"2:30"), std::wstring::npos) << Win::ToUtf8(sStamp);
    EXPECT_NE(sAt.find(L"2:30:15"), std::wstring::npos) << Win::ToUtf8(sAt);
    EXPECT_NE(sDay.find(L"31"), std::wstring::npos) << Win::ToUtf8(sDay);
    EXPECT_EQ(edited.date(), QDate(2024, 3, 31));
    EXPECT_EQ(edited.time(), QTime(2, 30, 15));
}
