#pragma once
// A table document: one table of one database, reached through one connection of the tree, in
// a frame of its own. Its faces (the table's structure and its rows) share the frame; Alt+Left
// and Alt+Right switch between them. Structure edits of a table on the server are sent at once,
// one statement each; a table made with "Create Table" keeps its columns in the client until it
// is compiled (created on the server), and closing it unsaved asks first.
//
// The document's path is "table://" + label + "." + database + "." + table with each part
// percent-encoded ("%", ".", "/" and "\" as %25, %2E, %2F and %5C): the dots between the parts
// are the only ones, so no two tables share a path. The title is "database.table on label"
// ("database.table* on label" while the table is new).

#include "Interface/DbDesk/ISQLConnection.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IView.h"
#include "Plugins/MySQL/DbDeskDocument.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IGridControl;
}

namespace DbDesk
{

class CDbDeskViewCtrl;
class CSQLConnection;
class CSQLDataView;
class CSQLDatabase;
class CSQLField;
class CSQLFieldEditDlg;
class CSQLTable;
class CSQLTableView;

// Which face of the table the frame shows.
class CSQLTableDocumentViewsMng : public CDbDeskDocument
{
public:
    using CDbDeskDocument::CDbDeskDocument;

    enum EViewMode
    {
        kStructure = 0,
        kData = 1
    };
    // Nothing when the face is shown already. The rows' face is made the first time it shows.
    virtual void ShowFields();
    virtual void ShowData();
    // The rows' view; null before the rows were first shown.
    CSQLDataView* FindDataView() const;
    int GetViewMode() const { return m_nViewMode; }
    // The structure view of the document's frame (shown or not); null before it is made.
    CSQLTableView* FindStructureView() const;
    // The structure view while it is the face shown (the document's active view then).
    CSQLTableView* GetStructureView() const;
    // Set when the table was read again while its rows were not shown; taken by the next
    // ShowData.
    int GetDataReload() const { return m_bDataReload; }

protected:
    // The face shown carries the frame's main pane identifier, the other one this one.
    static constexpr Win::UINT kMainPaneId = 0xE900;
    static constexpr Win::UINT kHiddenPaneId = 0xE90F;
    CSQLDataView* MakeDataView();

    int m_nViewMode = kStructure;
    int m_bDataReload = 0;
};

class CSQLTableDocument : public CSQLTableDocumentViewsMng
{
public:
    explicit CSQLTableDocument(QM::SDK::IApplication* pApplication);
    ~CSQLTableDocument() override;

    static std::wstring MakePath(const std::wstring& sLabel, const std::wstring& sDatabase, const std::wstring& sTable);
    static std::wstring MakeTitle(const std::wstring& sLabel, const std::wstring& sDatabase,
                                  const std::wstring& sTable, bool bNew);

    // For the opener, in the order it calls them.
    void SetTreeBar(CDbDeskViewCtrl* pBar) { m_pTreeBar = pBar; }
    void SetNames(const std::wstring& sTable, const std::wstring& sDatabase, const std::wstring& sConnection);
    // Reads the connection's databases and the table's columns.
    void SetConnection(CSQLConnection* pConnection);
    void MarkNew() { m_bNewTable = 1; }
    CSQLConnection* GetConnection() const { return m_pConnection; }
    const std::wstring& GetTableName() const { return m_sTable; }
    const std::wstring& GetDatabaseName() const { return m_sDatabase; }
    const std::wstring& GetConnectionName() const { return m_sConnection; }
    int IsNewTable() const { return m_bNewTable; }
    int GetLimit() const { return m_nLimit; }
    // The table made in the client waits to be created on the server (every other change
    // reaches it at once).
    bool HasUncompiledChanges() const { return m_bNewTable != 0; }
    // The table's name, with "*" after it when bWithMark and it has uncompiled changes.
    std::wstring GetTitleText(bool bWithMark) const;

    // The table's operations (the structure face, the toolbar, the tree). Each finds the
    // database and the table anew and does nothing (false) without them; the server's errors
    // are shown by the table.
    // Each updates the structure view's rows once the change is made.
    bool NewField();
    bool EditField(int nIndex);
    // The focused field of the structure view while it shows.
    bool EditFocusedField();
    // The structure view shows and has a selected row.
    bool CanEditField() const;
    // Drops the column of the structure view's row (its item data; the row number itself when
    // the view has no such row), after the question when bAsk; with bRemoveRow the row leaves
    // the list.
    bool RemoveField(int nRow, bool bAsk, bool bRemoveRow = false);
    // The tree refreshes its selected node.
    void Refresh();
    // Creates a new table on the server; bReopen then shows its title without the "*".
    bool Compile(bool bReopen);
    // The table's rename (a document's path is its table's, and follows it).
    bool Rename(const std::wstring& sNewName) override;
    // Shows another table of the database in this document.
    bool OpenTable(const std::wstring& sTable);
    // The rows of a page; with bReread and a connection the page is read again (its result).
    int SetLimit(int nRows, bool bReread);
    // The table's rows into the grid, a page of the document's limit.
    bool AttachGrid(QM::SDK::IGridControl* pGrid);
    // The database and the table of the document; null when either is missing.
    CSQLDatabase* FindDatabase();
    CSQLTable* FindTable();

    // The frame the host made for the document: its two keys and the tree's selection.
    void SetupFrame(QM::SDK::IChildFrame* pFrame);

    // The tree's notifications; each acts only for the document's connection.
    void OnConnectionRefreshed(QM::SDK::ISQLConnection* pConnection);
    void OnConnectionClosed(QM::SDK::ISQLConnection* pConnection);
    void OnTableDropped(QM::SDK::ISQLConnection* pConnection, const std::wstring& sTable);
    void OnTableRenamed(QM::SDK::ISQLConnection* pConnection, const std::wstring& sOld, const std::wstring& sNew);
    // Keeps the link for the document's life (ended when it closes).
    void KeepLink(boost::signals2::connection link) { m_aLinks.emplace_back(std::move(link)); }

    // ISQLDocument
    void Execute() override;
    void StartLimit() override;
    void PrevLimit() override;
    void NextLimit() override;
    void EndLimit() override;
    void GetLimitState(std::int64_t& nOffset, int& nLimit, std::int64_t& nTotal) override;

    // The close question of a new table: Cancel keeps it, Yes discards it, No compiles it
    // (and keeps it when that fails).
    bool CanClose() override;
    bool SaveModified() override { return CanClose(); }
    bool OnOpenDocument(const std::wstring& sPath) override;
    void OnCloseDocument() override;

    // After a new table was created on the server (old and new name equal) and after a rename.
    boost::signals2::signal<void(QM::SDK::ISQLConnection*, const std::wstring&, const std::wstring&)> sigTableChanged;
    // The user closed an unsaved new table and let it go.
    boost::signals2::signal<void(QM::SDK::ISQLConnection*, const std::wstring&)> sigNewTableDiscarded;

private:
    bool IsMine(QM::SDK::ISQLConnection* pConnection) const;
    // The title, the path and the selectors of the views.
    void ShowIdentity();
    // Fills the dialog's restrictions from the columns other than nSkip.
    void Restrict(CSQLFieldEditDlg& dlg, const CSQLTable& table, int nSkip) const;

    CSQLConnection* m_pConnection = nullptr;
    std::wstring m_sTable, m_sDatabase, m_sConnection;
    int m_bNewTable = 0;
    int m_nLimit = 100;
    CDbDeskViewCtrl* m_pTreeBar = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aLinks;
    std::vector<boost::signals2::scoped_connection> m_aFrameLinks;
};

// Alt+Left ("Left") and Alt+Right ("Right") in a table document's frame: the structure and the
// rows of the active table document.
class CHotKeyCmd : public QM::SDK::CEmptyCmd
{
public:
    CHotKeyCmd(const std::wstring& sName, int nKey, QM::SDK::IApplication* pApplication)
        : CEmptyCmd(sName), m_nKey(nKey), m_pApplication(pApplication)
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {{m_nKey, QM::SDK::kHotKeyAlt}}; }
    std::wstring GetCommandName() override { return L"CHotKeyCmd"; }
    void Execute(int) override;

private:
    int m_nKey;
    QM::SDK::IApplication* m_pApplication;
};

} // namespace DbDesk
