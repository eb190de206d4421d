#pragma once
// The rows face: a table's rows (the data page of a table document) or the result of the last
// statement of a query window, in the host's data grid, with the commands that page through
// them, edit them (a table's only; a result is read-only) and copy them.
//
// The view never reads rows itself: the document or the query window binds a table model (its
// own page cache) to the grid. The view decides the row window, the rows the grid shows at once
// (the "MySQL"/"Limit" setting, "100" when empty, typed into the toolbar's row-limit box), and
// shows where the window stands as "Records %d from %d (%d - %d)" on the status bar while its
// frame is the active one.

#include "Plugins/MySQL/SQLBaseView.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QM::IBCG
{
class IBCGEditBoxHL;
}
namespace QM::SDK
{
class IDocument;
class IGridControl;
} // namespace QM::SDK

namespace DbDesk
{

class CSQLFileDocImpl;
class CSQLTable;
class CStatusText;

class CSQLDataView : public CSQLBaseView
{
public:
    static constexpr int kToolbarId = 10272;
    static constexpr Win::UINT kLimitBoxId = 9995;
    static constexpr Win::UINT kConnectionSelectorId = 9994;
    // While the count of a table's rows has not landed, the records text is looked at again at
    // this pace.
    static constexpr Win::UINT_PTR kCountTimer = 1;

    CSQLDataView();
    ~CSQLDataView() override;

    // The host document of a query window (its view is this one's neighbour, not this one).
    void SetQueryDocument(QM::SDK::IDocument* pDocument) { m_pQueryDocument = pDocument; }
    void SetApplication(QM::SDK::IApplication* pApplication) { m_pApplication = pApplication; }
    // The query window's controller (null: a table document's rows), then the toolbar, its
    // controls and the context menu.
    void Initialize(CSQLFileDocImpl* pSqlController);
    // A table document's rows: on the first call, again only when forced.
    void LoadData(bool bForce);
    // The records text of the table given, else of the document's (or the query window's)
    // paging; nothing when neither has one.
    void UpdateRecordsText(CSQLTable* pTable);
    // The "MySQL"/"Limit" setting as a number (as _wtoi reads it; "100" when it is empty).
    int ReadLimitSetting() const;
    // SW_SHOW: the toolbar, the records text, the selector's current table, the window; any
    // other command hides the toolbar, the text and the window.
    void ShowView(int nShowCommand);

    // The row-limit box's key-downs (Enter, Escape) and its focus loss.
    void OnLimitBoxEvent(Win::UINT nMessage, Win::LPARAM, Win::WPARAM nKey);
    void OnFrameActivated(QM::SDK::IChildFrame*);
    void OnFrameDeactivated(QM::SDK::IChildFrame*);

    // IView: a query window's view answers with the window's document.
    QM::SDK::IDocument* GetDocument() override;

    QM::SDK::IGridControl* GetGrid() const { return m_pGrid; }
    QM::IBCG::IBCGEditBoxHL* GetLimitBox() const { return m_pLimitBox; }
    QM::IBCG::IBCGComboBoxHL* GetConnectionSelector() const { return m_pConnectionSelector; }
    CSQLFileDocImpl* GetSqlController() const { return m_pSqlController; }
    // The records text last made, and whether the status bar shows it now.
    const std::wstring& GetRecordsText() const { return m_sRecordsText; }
    bool IsShowingRecordsText() const { return m_pStatusText != nullptr; }

    // The query window's controller lets go of the view when its frame goes.
    void ForgetSqlController() { m_pSqlController = nullptr; }
    // While the query window's statement runs its Execute button reads "Cancel", shows the stop
    // picture, and a click on it stops the statement (the running wait lets that click through,
    // as it does Escape); afterwards it is Execute again.
    void ShowRunning(bool bRunning);
    // The index of Execute on the toolbar (-1 outside a query window).
    int GetExecuteButton() const { return m_nExecuteButton; }

    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    int OnCreate() override;
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnContextMenu(Win::CWnd* pWnd, Win::POINT pt) override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;
    int GetSourceLine() const override { return 138; }
    const char* GetSourceFile() const override { return "Components\\SQLQueryDocument\\SQLDataView"; }

private:
    void BuildCommands();
    std::wstring ReadLimitText() const;
    void ReleaseStatusText();
    // The records text of the table given, else of the document's table or the query window's
    // result; false (the text left as it was) when there is none. bCountPending: a table's row
    // count has not landed yet.
    bool MakeRecordsText(CSQLTable* pTable, bool& bCountPending);

    QM::SDK::IGridControl* m_pGrid = nullptr;
    QM::IBCG::IBCGEditBoxHL* m_pLimitBox = nullptr;
    QM::IBCG::IBCGComboBoxHL* m_pConnectionSelector = nullptr;
    CSQLFileDocImpl* m_pSqlController = nullptr;
    QM::SDK::IDocument* m_pQueryDocument = nullptr;
    std::unique_ptr<CStatusText> m_pStatusText;
    std::wstring m_sRecordsText;
    int m_bLoaded = 0;
    int m_bLimitEventSuppressed = 0;
    bool m_bCountTimer = false;
    int m_nExecuteButton = -1;
    // Execute's own picture, and the stop picture once a statement has run (shared toolbar
    // images).
    int m_nExecuteImage = -1;
    int m_nStopImage = -1;
    std::vector<boost::signals2::scoped_connection> m_aLinks;
};

} // namespace DbDesk
