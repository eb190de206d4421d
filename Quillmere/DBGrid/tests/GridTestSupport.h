#pragma once
// The database grid in a real window: a main frame, a child frame that creates the grid in a
// window of the test, and a data handler over an in-memory table that stands in for the
// database client's table (which comes later) and records what the grid asks of it.
#include "Interface/SDK/IDBDataHandler.h"
#include "Interface/SDK/IGridControl.h"
#include "Quillmere/ChildFrame/ChildFrame.h"
#include "Quillmere/DBGrid/DBGridImpl.h"
#include "Quillmere/DBGrid/GridControl.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Responder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace GridTest
{

using Win::VARIANT;

struct SColumn
{
    int nKind = 1;
    std::wstring sCaption;
};

class CTableHandler : public QM::SDK::IDBDataHandler
{
public:
    std::vector<SColumn> columns;
    std::vector<std::vector<VARIANT>> rows;
    std::optional<std::vector<VARIANT>> pending;
    QM::SDK::IGridControl* pGrid = nullptr;
    std::vector<std::wstring> calls;
    std::vector<int> aDeleted;
    std::vector<std::vector<VARIANT>> aInserted;
    struct SUpdate
    {
        int nRow;
        int nColumn;
        VARIANT value;
    };
    std::vector<SUpdate> aUpdates;
    long long nFieldValues = 0;
    bool bFailUpdate = false;
    bool bFailInsert = false;
    int nFailDeleteRow = -1;
    int nTextLength = 0;
    std::wstring sError = L"Duplicate entry '1' for key 'PRIMARY'";
    int nSortColumn = -1;
    bool bSortAscending = true;

    int Count(const std::wstring& sCall) const { return int(std::count(calls.begin(), calls.end(), sCall)); }

    // Puts the table into the grid as the client's Requery does.
    void Fill(QM::SDK::IGridControl* pTo)
    {
        pGrid = pTo;
        pTo->RemoveAllColumns();
        for (const SColumn& column : columns)
            pTo->AddColumn(column.nKind, column.sCaption);
        pTo->SetDataHandler(std::int64_t(rows.size()), this);
    }

    bool GetFieldValue(int nRow, int nColumn, VARIANT& value, Win::DWORD& dwData, bool) override
    {
        ++nFieldValues;
        if (nColumn < 0 || nColumn >= int(columns.size()))
            return false;
        if (nRow >= 0 && nRow < int(rows.size()))
            value = rows[std::size_t(nRow)][std::size_t(nColumn)];
        else if (pending && nRow == int(rows.size()))
            value = (*pending)[std::size_t(nColumn)];
        else
            return false;
        dwData = Win::DWORD(nRow * 100 + nColumn);
        return true;
    }
    bool DeleteRecord(int nRow) override
    {
        calls.push_back(L"DeleteRecord");
        aDeleted.push_back(nRow);
        return nRow != nFailDeleteRow;
    }
    bool Requery(QM::SDK::IGridControl* pTo, int) override
    {
        calls.push_back(L"Requery");
        // Deleted records disappear when the table is read again.
        std::vector<int> aGone = aDeleted;
        if (nFailDeleteRow >= 0)
            std::erase(aGone, nFailDeleteRow);
        std::sort(aGone.rbegin(), aGone.rend());
        for (const int nRow : aGone)
            if (nRow < int(rows.size()))
                rows.erase(rows.begin() + nRow);
        aDeleted.clear();
        Fill(pTo ? pTo : pGrid);
        return true;
    }
    bool UpdateField(int nRow, int nColumn, const VARIANT& value, std::wstring& sErr) override
    {
        calls.push_back(L"UpdateField");
        aUpdates.push_back({nRow, nColumn, value});
        if (bFailUpdate)
        {
            sErr = sError;
            return false;
        }
        rows[std::size_t(nRow)][std::size_t(nColumn)] = value;
        return true;
    }
    void GetDefaultValue(int nColumn, VARIANT& value) override
    {
        calls.push_back(L"GetDefaultValue");
        switch (columns[std::size_t(nColumn)].nKind)
        {
        case 2:
            value = VARIANT::FromI4(0);
            break;
        case 3:
            value = VARIANT::FromR8(0);
            break;
        case 4:
        case 5:
        case 6:
            value = VARIANT::FromDate(0);
            break;
        case 99: // a column type without an empty value
            break;
        default:
            value = VARIANT::FromString(L"");
        }
    }
    void GetFieldLength(int nColumn, int& nLength) override
    {
        calls.push_back(L"GetFieldLength");
        if (nTextLength > 0 && columns[std::size_t(nColumn)].nKind == 1)
            nLength = nTextLength;
    }
    bool InsertRecord(QM::SDK::IDBItem* pItem, std::wstring& sErr) override
    {
        calls.push_back(L"InsertRecord");
        std::vector<VARIANT> aValues;
        for (int i = 0; i < pItem->GetFieldCount(); ++i)
        {
            std::wstring sName;
            VARIANT value;
            Win::DWORD dwData = 0;
            pItem->GetField(i, sName, value, dwData);
            aValues.push_back(value);
        }
        aInserted.push_back(aValues);
        if (bFailInsert)
        {
            sErr = sError;
            return false;
        }
        rows.push_back(aValues);
        pending.reset();
        return true;
    }
    bool UpdateRecord(QM::SDK::IDBItem*, std::wstring&) override
    {
        calls.push_back(L"UpdateRecord");
        return true;
    }
    void PrepareNewRecord(int) override
    {
        calls.push_back(L"PrepareNewRecord");
        pending = std::vector<VARIANT>(columns.size());
    }
    void DiscardNewRecords() override
    {
        calls.push_back(L"DiscardNewRecords");
        pending.reset();
    }
    void SetSort(int nColumn, bool bAscending) override
    {
        calls.push_back(L"SetSort");
        nSortColumn = nColumn;
        bSortAscending = bAscending;
    }
    int GetSortColumn(bool& bAscending) override
    {
        bAscending = bSortAscending;
        return nSortColumn;
    }
};

// A window of the client that counts the grid's message 2044.
class CParentWnd : public Win::CWnd
{
public:
    int nHandlerSet = 0;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override
    {
        if (message == QM::SDK::kGridDataHandlerSetMessage && wParam == 0 && lParam == 0)
            ++nHandlerSet;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

inline Win::SDialogAnswer Answer(int nResult)
{
    Win::SDialogAnswer answer;
    answer.nResult = nResult;
    return answer;
}

inline VARIANT Str(const wchar_t* s)
{
    return VARIANT::FromString(s);
}

struct SGridFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(frame.LoadFrame(Win::RECT{0, 0, 800, 600}));
        child = std::make_unique<CChildFrame>(nullptr, &frame);
        ASSERT_TRUE(child->CreateFrame(&frame, nullptr, L"table.sql"));
        ASSERT_TRUE(parent.Create(nullptr, 0, Win::RECT{40, 40, 940, 640}, Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE,
                                  L"Table data"));
        pGrid = child->CreateGridControl(&parent);
        ASSERT_NE(pGrid, nullptr);
        pWnd = static_cast<CGridControl*>(pGrid)->GetGridWindow();
        ASSERT_NE(pWnd, nullptr);
        pGrid->Move(0, 0, 880, 560);
        // Keys go where the focus is, as for a person: the client's window is the active one.
        parent.GetWidget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(parent.GetWidget()));
        Pump();
    }
    void TearDown() override
    {
        // The client's window takes the grid window, and the control with it.
        parent.DestroyWindow();
        child.reset();
        frame.DestroyWindow();
        Win::CApp::PumpMessages();
    }
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
        {
            QApplication::processEvents();
            Win::CApp::PumpMessages();
        }
    }
    // A table of text columns: "a1", "b1", ... in rows from 1.
    void TextTable(int nRows, int nColumns)
    {
        for (int c = 0; c < nColumns; ++c)
            table.columns.push_back({1, std::wstring(1, wchar_t(L'A' + c))});
        for (int r = 0; r < nRows; ++r)
        {
            std::vector<VARIANT> aRow;
            for (int c = 0; c < nColumns; ++c)
                aRow.push_back(VARIANT::FromString(std::wstring(1, wchar_t(L'a' + c)) + std::to_wstring(r + 1)));
            table.rows.push_back(aRow);
        }
        table.Fill(pGrid);
        Pump();
    }
    QWidget* Widget() const { return pWnd->GetWidget(); }
    QWidget* Viewport() const { return static_cast<QAbstractScrollArea*>(Widget())->viewport(); }
    // A point of the grid's client area, where the widget under it gets the event.
    void Click(Win::POINT pt, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* pTarget = Widget()->childAt(QPoint(pt.x, pt.y));
        if (!pTarget)
            pTarget = Widget();
        QTest::mouseClick(pTarget, button, mods, pTarget->mapFrom(Widget(), QPoint(pt.x, pt.y)));
        Pump();
    }
    static Win::POINT Centre(const Win::RECT& rc) { return Win::POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }
    void ClickCell(int nRow, int nColumn, Qt::KeyboardModifiers mods = {})
    {
        pWnd->EnsureVisible(nRow, nColumn);
        Pump();
        Click(Centre(pWnd->GetCellRect(nRow, nColumn)), mods);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* pFocus = QApplication::focusWidget();
        QTest::keyClick(pFocus && (pFocus == Widget() || Widget()->isAncestorOf(pFocus)) ? pFocus : Widget(), key, mods);
        Pump();
    }

    CMainFrame frame{nullptr};
    std::unique_ptr<CChildFrame> child;
    CParentWnd parent;
    QM::SDK::IGridControl* pGrid = nullptr;
    CDBGridImpl* pWnd = nullptr;
    CTableHandler table;
};

} // namespace GridTest
