#pragma once
// The docking bar "SQL": every registered MySQL connection as a tree of three levels, the
// connection labels, the databases registered under each label and the tables of a connected
// database. The bar owns the plug-in's connection objects (registration order); it registers,
// connects, disconnects, refreshes and unregisters them, and tells open documents through the
// signals of ISQLConnectionMng. Server calls (connecting, listing) wait in the connection's
// bounded wait: the windows keep painting and Escape cancels. User-interface thread only.

#include "Interface/DbDesk/ISQLConnectionMng.h"
#include "Interface/SDK/IBarWnd.h"
#include "Plugins/MySQL/Components/SQLConnectionStore.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/TreeCtrl.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IContextMenu;
class IContextMenuManager;
class IDocTemplate;
} // namespace QM::SDK

namespace DbDesk
{

class CSQLConnection;
class CSQLFileDocImplList;
class CSQLPropertyHandler;
class CSQLTableDocument;

inline constexpr wchar_t kNodeConnection[] = L"Connection";
inline constexpr wchar_t kNodeDatabase[] = L"DBase";
inline constexpr wchar_t kNodeTable[] = L"Table";

// The record behind every tree item.
struct SSQLTreeNode
{
    std::wstring Name;     // the label, the database or the table
    std::wstring Kind;     // kNodeConnection, kNodeDatabase or kNodeTable
    std::wstring Database; // table nodes: the database that holds the table
    std::wstring ConnectionLabel;
    std::wstring ConnectionDatabase;
    Win::HTREEITEM Item = nullptr;
    int Connected = 0; // database nodes: connected, its tables listed
};

// The pictures of the tree's image list.
enum ETreeImage
{
    kImageTable = 0,
    kImageTableColumn = 1,
    kImageConnected = 2,
    kImageDisconnected = 3,
    kImageHost = 4,
    kImageHostAdd = 5,
    kImageDatabaseArrow = 6
};

class CDbDeskViewCtrl : public Win::CTreeCtrl,
                        public QM::SDK::IBarWnd,
                        public QM::SDK::ISQLConnectionMng,
                        public IDbDeskConnectionList
{
public:
    static constexpr Win::UINT kControlId = 190;

    CDbDeskViewCtrl();
    ~CDbDeskViewCtrl() override;

    // IBarWnd. Release does nothing: the component owns the bar.
    void Release() override {}
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;
    using Win::CTreeCtrl::Create;

    // Binds the bar to the store, has it hand over the stored connections and shows them.
    void Init(QM::SDK::IApplication* pApplication, Win::CImageList* pCommandImages, CSQLConnectionStore* pStore);
    Win::CImageList* GetImageList() const { return m_pCommandImages; }
    // The command image's icon, kept by the bar; null out of range.
    Win::HICON Icon(int nIndex) const;
    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }
    CSQLConnectionStore* GetStore() const { return m_pStore; }

    // IDbDeskConnectionList
    void AddStoredConnection(const SSQLConnectionInfo& info, const SSQLTLSSettings& tls) override;
    std::vector<CSQLConnection*> GetConnections() override;
    const std::vector<std::unique_ptr<CSQLConnection>>& Connections() const { return m_aConnections; }

    void FillContextMenus(QM::SDK::IContextMenuManager* pManager);
    // Shows the menu of the node under the screen point ((-1, -1): of the selected node, at the
    // cursor); false when no menu opened.
    bool ShowContextMenu(Win::POINT ptScreen);
    // The four menus: host, disconnected database, connected database, table.
    QM::SDK::IContextMenu* Menu(int nIndex) const { return m_apMenus[nIndex]; }
    static constexpr int kHostMenu = 0, kDisconnectedMenu = 1, kConnectedMenu = 2, kTableMenu = 3;

    // Registers a record (the new-connection dialog, not silent; a project's connection,
    // silent): refused when a connection with the label the store will give it exists for the
    // same database (every database for a record without one). True when added.
    bool AddConnection(SSQLConnectionInfo info, bool bSilent, const SSQLTLSSettings& tls = {});
    // The open project's connection, silently: marked as the project's, shown but never stored.
    bool AddProjectConnection(const SSQLConnectionInfo& info);
    // Takes the project's connections of the record off the tree (its nodes, and the label's
    // node when nothing is left under it); the user's own connections stay.
    void RemoveProjectConnection(const SSQLConnectionInfo& info);
    // Removes every connection with the record's label, without asking; tree and stored list
    // stay as they are.
    void RemoveConnection(const SSQLConnectionInfo& info);
    SSQLTreeNode* FindDatabaseNode(const SSQLConnectionInfo& info);
    void UnregisterHost(SSQLTreeNode* pNode, bool bSilent);
    void UnregisterDatabase(SSQLTreeNode* pNode);

    void OnConnect(SSQLTreeNode* pNode);
    void OnConnectionOpened(CSQLConnection* pConnection);
    void CloseDatabase(SSQLTreeNode* pNode, bool bKeepTables);
    void OnDisconnect();
    void OnRefresh();
    void ConnectSelected();
    void ShowConnectionDialog(SSQLTreeNode* pNode);
    // The selected connection on the property bar, brought forward.
    void ShowProperties();
    // The property bar's edit: the five fields into every connection of the shown label, saved
    // once; the label's connected databases are disconnected, so that their next use connects
    // with the new values.
    void OnConnectionPropertiesChanged();
    CSQLPropertyHandler* GetPropertyHandler() const { return m_pProperties.get(); }
    // The property page goes with the application that made it, at its shut-down: the control
    // outlives it where the library stays loaded over a restart of the host in one process, and
    // the next host's Init would otherwise drop the page through the ended application.
    void ReleaseProperties();

    SSQLTreeNode* GetSelectedNode() const;
    SSQLTreeNode* GetSelectedDatabaseNode() const;
    CSQLConnection* FindConnection(const SSQLTreeNode* pDatabaseNode) const;
    CSQLConnection* FindConnectionByLabel(const SSQLTreeNode* pNode) const;
    bool IsSelectedDatabaseConnected() const;
    SSQLTreeNode* NodeOf(Win::HTREEITEM hItem) const;
    void SelectTableNode(CSQLConnection* pConnection, const std::wstring& sTable);

    // Table documents: each opens (or brings to the front) the document of its table's path,
    // made by the plug-in's template of table documents.
    void SetTableTemplate(QM::SDK::IDocTemplate* pTemplate) { m_pTableTemplate = pTemplate; }
    void OpenTableNode(SSQLTreeNode* pNode);
    void OpenSelectedTable();
    void CreateTableInSelected();
    // Asks for the name (proposing one), opens a new table's document and adds its node.
    void CreateNewTable(SSQLTreeNode* pDatabaseNode);
    // "table<n>" with the smallest n no table of the database is named exactly; empty without
    // the database.
    std::wstring SuggestTableName(const SSQLTreeNode* pDatabaseNode);
    void AddTableNode(SSQLTreeNode* pDatabaseNode, const std::wstring& sName);
    void OnTableRenamed(QM::SDK::ISQLConnection* pConnection, const std::wstring& sOld, const std::wstring& sNew);
    void OnNewTableDiscarded(QM::SDK::ISQLConnection* pConnection, const std::wstring& sTable);
    // After the question; the table's open document closes.
    void DropTableNode(SSQLTreeNode* pNode);
    void RenameTableNode(SSQLTreeNode* pNode);

    // The export wizards of a database node ("Extract Database") and a table node ("Export
    // Data"); a finished run's text is saved to its file or opened in a new document of its
    // format's type.
    void ExportDatabase(SSQLTreeNode* pNode);
    void ExportTableData(SSQLTreeNode* pNode);
    // A new SQL document; with a database or table node selected its query window works with
    // that database, which is connected.
    void NewSQLFile();
    // The query windows' controllers, told the connection of a new SQL document.
    void SetQueryWindows(CSQLFileDocImplList* pWindows) { m_pQueryWindows = pWindows; }

    bool GetTableNames(std::vector<std::wstring>& aNames);
    bool GetColumnNames(const std::wstring& sTable, std::vector<std::wstring>& aNames);

    // The record's own label: its Alias, else Host/Database.
    static std::wstring MakeConnectionLabel(const SSQLConnectionInfo& info);
    // The label the store gives a record it registers: its Alias, else Host for a record
    // without a database, else Host/Database.
    static std::wstring StoredLabel(const SSQLConnectionInfo& info);

    void BuildTree();
    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;
    // A connection node selected shows its connection on the property bar.
    void OnCaretItemChanged(Win::HTREEITEM hItem) override;

private:
    bool AddConnectionFrom(SSQLConnectionInfo info, bool bSilent, const SSQLTLSSettings& tls, bool bFromProject);
    // The property bar lets go of a connection that goes.
    void ForgetShown(const CSQLConnection* pConnection);
    // The nodes of a label carry its new name.
    void RenameLabel(const std::wstring& sOld, const std::wstring& sNew);
    void AddConnectionsToTree(const std::vector<CSQLConnection*>& aNew);
    // The labels of the connections in the order they first appear.
    static std::vector<std::wstring> DistinctLabels(const std::vector<CSQLConnection*>& aConnections);
    Win::HTREEITEM InsertHostNode(const std::wstring& sLabel);
    // A database node as the last child: connected (its tables to follow) as the connection is.
    Win::HTREEITEM InsertDatabaseNode(Win::HTREEITEM hHost, const CSQLConnection& connection);
    void GeneratePartOfTree(Win::HTREEITEM hDatabase, CSQLConnection* pConnection);
    Win::HTREEITEM InsertNode(std::unique_ptr<SSQLTreeNode> pNode, int nImage, Win::HTREEITEM hParent,
                              const std::wstring& sText);
    // Deletes the item with its children and frees their nodes.
    void DeleteNodeItem(Win::HTREEITEM hItem);
    void DeleteChildren(Win::HTREEITEM hItem);
    void ForgetNodes(Win::HTREEITEM hItem);
    void MarkConnected(SSQLTreeNode* pNode, CSQLConnection* pConnection);
    // Closes, announces and destroys the connections the predicate picks.
    template <class Pred> void DropConnections(Pred pick);
    void ShowBarMessage(const std::wstring& sText);
    // The connection of a label registered for the database; null when none.
    CSQLConnection* FindConnectionFor(const std::wstring& sLabel, const std::wstring& sDatabase) const;
    // The table document of the path: the open one brought to the front (bExisted), else a new
    // one; null when none could be made.
    CSQLTableDocument* OpenTableDocument(const std::wstring& sPath, bool& bExisted);
    // The tree's notifications to the document, and its own to the tree.
    void WireDocument(CSQLTableDocument* pDocument, bool bNewTable);
    // Calls fn with the registered database of every connected connection, its tables read.
    template <class Fn> void ForEachConnectedDatabase(Fn fn);
    void RunExportWizard(SSQLTreeNode* pNode, bool bExportData);

    std::vector<std::unique_ptr<CSQLConnection>> m_aConnections;
    QM::SDK::IApplication* m_pApplication = nullptr;
    CSQLConnectionStore* m_pStore = nullptr;
    Win::CImageList* m_pCommandImages = nullptr;
    Win::CImageList m_treeImages;
    QM::SDK::IContextMenu* m_apMenus[4] = {};
    std::vector<Win::HICON> m_aIcons;
    std::vector<std::unique_ptr<SSQLTreeNode>> m_aNodes;
    int m_bOpeningTable = 0;
    QM::SDK::IDocTemplate* m_pTableTemplate = nullptr;
    CSQLFileDocImplList* m_pQueryWindows = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aLinks;
    std::unique_ptr<CSQLPropertyHandler> m_pProperties;
};

} // namespace DbDesk
