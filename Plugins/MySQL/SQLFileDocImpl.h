#pragma once
// Query windows: an SQL file (".sql" in any letter case) opened or made in the host's text editor
// gets a controller that splits its frame into the editor on top and a result grid below, with a
// connection box ("label:database") and Execute on the grid's toolbar. Execute sends the
// editor's whole text, as typed, as one statement through the chosen connection; the rows show
// in the grid a page at a time and the status line ("N rows fetched.", "Query OK, N rows
// affected.", the server's error) in the "Output" bar. The statement runs in the connection's
// bounded wait: the windows paint, the status bar tells how long it has run, and Escape or the
// Execute button, which reads "Cancel" meanwhile, asks the server to stop it.
//
// The connection chosen last in any query window is kept as "MySQL"/"DefConnection", the
// default of every window opened later. A controller lets go of its frame and of the tree's
// notifications when its frame goes.

#include "Plugins/MySQL/DbDeskDocument.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QM::IBCG
{
class IBCGComboBoxHL;
}
namespace QM::SDK
{
class IApplication;
class IChildFrame;
class IDocument;
class ISQLConnection;
struct CCreateContext;
} // namespace QM::SDK
namespace Win
{
class CSplitterWnd;
}

namespace DbDesk
{

class CDbDeskViewCtrl;
class CSQLConnection;
class CSQLDataView;
class CSQLDatabase;
class CSQLTable;

// A connection's label in the box: its display name, ":" and its database.
std::wstring QueryConnectionLabel(const CSQLConnection& connection);

class CSQLFileDocImpl : public ISQLResultPaging
{
public:
    static constexpr int kPaneHeight = 300;

    CSQLFileDocImpl(QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument, CDbDeskViewCtrl* pConnections,
                    QM::SDK::IApplication* pApplication);
    ~CSQLFileDocImpl() override;
    CSQLFileDocImpl(const CSQLFileDocImpl&) = delete;
    CSQLFileDocImpl& operator=(const CSQLFileDocImpl&) = delete;

    // The frame's client: a splitter of two rows, the frame's own view above and the result
    // grid below.
    void CreateClient(QM::SDK::IChildFrame* pFrame, QM::SDK::CCreateContext* pContext, int& nHandled);
    // The connection box: every connection's label, the default selected; refilled whenever
    // the tree's list changes.
    void FillConnections(QM::IBCG::IBCGComboBoxHL* pBox);
    void SelectCurrentConnection(QM::IBCG::IBCGComboBoxHL* pBox);
    // Both names given: their label becomes the current one (the default is not written).
    void SelectConnection(const std::wstring& sConnection, const std::wstring& sDatabase);
    // The database the box names (the first connection of that label, in list order); with
    // bConnect the connection is opened when it is not. Null when there is none.
    CSQLDatabase* FindQueryDatabase(bool bConnect);

    // ISQLResultPaging: the editor's text runs; the result's pages.
    void Execute() override;
    void StartLimit() override;
    void PrevLimit() override;
    void NextLimit() override;
    void EndLimit() override;
    void GetLimitState(std::int64_t& nOffset, int& nLimit, std::int64_t& nTotal) override;
    // The page size of the result; a result that only reads is read again with it.
    void SetLimit(int nRows);
    int HasResult() const { return m_bExecuted; }
    // The result's table while its connection is in the list; null otherwise.
    CSQLTable* ResultTable();

    QM::SDK::IDocument* GetDocument() const { return m_pDocument; }
    QM::SDK::IChildFrame* GetFrame() const { return m_pFrame; }
    CSQLDataView* GetDataView() const { return m_pDataView; }
    Win::CSplitterWnd* GetSplitter() const { return m_pSplitter.get(); }
    const std::wstring& GetCurrentLabel() const { return m_sCurrentLabel; }
    // The frame has gone: nothing of it, nor of the tree, is heard or touched any more.
    bool IsDetached() const { return m_pFrame == nullptr; }

private:
    void Refill();
    void StoreSelection();
    void OnBoxMessage(unsigned nMessage, std::intptr_t, std::uintptr_t nKey);
    void OnBoxNotify(int nCode);
    void OnConnectionClosed(QM::SDK::ISQLConnection* pConnection);
    void Detach();
    void ShowResult(CSQLTable* pTable);
    void MovePage(bool (CSQLTable::*move)());
    void Output(const std::wstring& sText, int nKind, bool bShowBar);

    QM::SDK::IChildFrame* m_pFrame;
    QM::SDK::IDocument* m_pDocument;
    CDbDeskViewCtrl* m_pConnections;
    QM::SDK::IApplication* m_pApplication;
    std::unique_ptr<Win::CSplitterWnd> m_pSplitter;
    CSQLDataView* m_pDataView = nullptr;
    QM::IBCG::IBCGComboBoxHL* m_pConnectionBox = nullptr;
    int m_bExecuted = 0;
    std::wstring m_sCurrentLabel;
    // Each controller's own table model in a database.
    int m_nKey;
    // Where the last result came from (the grid shows its table).
    CSQLConnection* m_pResultConnection = nullptr;
    CSQLTable* m_pResultTable = nullptr;
    bool m_bFilling = false;
    std::vector<boost::signals2::scoped_connection> m_aLinks;
};

// The controllers of the query windows, one for each SQL document frame, owned here.
class CSQLFileDocImplList
{
public:
    CSQLFileDocImplList() = default;
    ~CSQLFileDocImplList();

    void Init(QM::SDK::IApplication* pApplication, CDbDeskViewCtrl* pConnections);
    // The path of a document about to open (".ext" for a new one).
    void SetPendingPath(const std::wstring& sPath) { m_sPendingPath = sPath; }
    const std::wstring& GetPendingPath() const { return m_sPendingPath; }
    // The frame of a document that comes: an SQL document's gets a controller. The pending
    // path is forgotten.
    void OnDocumentFrameCreated(QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument);
    void SelectConnectionForDocument(QM::SDK::IDocument* pDocument, const std::wstring& sConnection,
                                     const std::wstring& sDatabase);
    // The controller of the document; null when it has none (or its frame went).
    CSQLFileDocImpl* Find(QM::SDK::IDocument* pDocument) const;
    const std::vector<std::unique_ptr<CSQLFileDocImpl>>& GetControllers() const { return m_aControllers; }
    // The host's document manager made the documents: a host started again in the process
    // has new ones.
    void Clear();

private:
    std::vector<std::unique_ptr<CSQLFileDocImpl>> m_aControllers;
    std::wstring m_sPendingPath;
    QM::SDK::IApplication* m_pApplication = nullptr;
    CDbDeskViewCtrl* m_pConnections = nullptr;
};

} // namespace DbDesk
