#include "Plugins/MySQL/DbDeskViewCtrl.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IMenu.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/NewConnectionDialog.h"
#include "Plugins/MySQL/SQLPropertyHandler.h"
#include "Plugins/MySQL/TreeCommands.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace DbDesk
{

namespace
{

// The tree's picture strip: seven 16 x 16 images, black transparent.
constexpr Win::UINT kTreeImages = 1003;

// Switches the tree's painting off while it changes, and on again however the change ends.
class CNoRedraw
{
public:
    explicit CNoRedraw(Win::CWnd* pWnd) : m_pWnd(pWnd)
    {
        if (m_pWnd->GetSafeHwnd())
            m_pWnd->SetRedraw(false);
    }
    ~CNoRedraw()
    {
        if (m_pWnd->GetSafeHwnd())
        {
            m_pWnd->SetRedraw(true);
            m_pWnd->Invalidate();
        }
    }
    CNoRedraw(const CNoRedraw&) = delete;
    CNoRedraw& operator=(const CNoRedraw&) = delete;

private:
    Win::CWnd* m_pWnd;
};

std::wstring Format(const wchar_t* pszFormat, const std::wstring& sArg)
{
    std::wstring s = pszFormat;
    const std::size_t n = s.find(L"%ls");
    if (n != std::wstring::npos)
        s.replace(n, 3, sArg);
    return s;
}

} // namespace

CDbDeskViewCtrl::CDbDeskViewCtrl() = default;

CDbDeskViewCtrl::~CDbDeskViewCtrl()
{
    m_aLinks.clear();
    m_pProperties.reset();
    m_aNodes.clear();
    m_aConnections.clear();
    for (Win::HICON hIcon : m_aIcons)
        if (hIcon)
            Win::DestroyIcon(hIcon);
}

Win::BOOL CDbDeskViewCtrl::Create(Win::CWnd* pParent)
{
    if (!CreateTree(pParent, kControlId, Win::RECT{0, 0, 0, 0},
                    Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::TVS_SHOWSELALWAYS | Win::TVS_LINESATROOT |
                        Win::TVS_HASLINES | Win::TVS_HASBUTTONS))
        return 0;
    if (m_treeImages.Create(kTreeImages, 16, 1, 0x00000000))
        SetImageList(&m_treeImages);
    return 1;
}

void CDbDeskViewCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop, true);
}

void CDbDeskViewCtrl::Init(QM::SDK::IApplication* pApplication, Win::CImageList* pCommandImages,
                           CSQLConnectionStore* pStore)
{
    m_pApplication = pApplication;
    m_pCommandImages = pCommandImages;
    m_pStore = pStore;
    if (m_pCommandImages && m_aIcons.empty())
        for (int i = 0; i < m_pCommandImages->GetImageCount(); ++i)
            m_aIcons.push_back(m_pCommandImages->ExtractIcon(i));
    // The page on the property bar of this application (a host started again has its own).
    m_pProperties = std::make_unique<CSQLPropertyHandler>();
    m_pProperties->Init(pApplication);
    m_aLinks.emplace_back(m_pProperties->sigPropertiesChanged.connect([this] { OnConnectionPropertiesChanged(); }));
    m_aLinks.emplace_back(pStore->m_sigChanged.connect([this](CSQLConnection* p) { OnConnectionOpened(p); }));
    m_aConnections.clear();
    pStore->m_pComponent = this;
    pStore->FillTree();
    BuildTree();
}

void CDbDeskViewCtrl::ReleaseProperties()
{
    m_pProperties.reset();
}

Win::HICON CDbDeskViewCtrl::Icon(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_aIcons.size()) ? m_aIcons[std::size_t(nIndex)] : nullptr;
}

void CDbDeskViewCtrl::AddStoredConnection(const SSQLConnectionInfo& info, const SSQLTLSSettings& tls)
{
    m_aConnections.push_back(std::make_unique<CSQLConnection>(nullptr, info, GetSafeHwnd(), tls));
}

std::vector<CSQLConnection*> CDbDeskViewCtrl::GetConnections()
{
    std::vector<CSQLConnection*> a;
    a.reserve(m_aConnections.size());
    for (const auto& p : m_aConnections)
        a.push_back(p.get());
    return a;
}

// Menus ---------------------------------------------------------------------------------------------

void CDbDeskViewCtrl::FillContextMenus(QM::SDK::IContextMenuManager* pManager)
{
    // Once per main frame: the menus of a frame that went with it.
    if (!pManager)
        return;
    QM::SDK::IApplication* pApp = m_pApplication;
    auto add = [](QM::SDK::IContextMenu* pMenu, QM::SDK::ICommand* pCmd, int nStyle = 0)
    { pMenu->GetItem({})->AddCommand(pCmd, -1, nStyle); };
    auto sep = [](QM::SDK::IContextMenu* pMenu) { pMenu->GetItem({})->AddSeparator(-1); };
    // The end both database menus share.
    auto databaseTail = [&](QM::SDK::IContextMenu* pMenu)
    {
        add(pMenu, new CNewSQLFileCmd(this, pApp, Icon(kIconSQLFile)));
        for (QM::SDK::ICommand* pCmd : std::initializer_list<QM::SDK::ICommand*>{
                 new CExportCmd(this, Icon(kIconExportDatabase)), new CRemoveCmd(this, Icon(kIconRemove)),
                 new CRefreshCmd(this, Icon(kIconRefresh)), new CPropertiesCmd(this, Icon(kIconProperties))})
        {
            sep(pMenu);
            add(pMenu, pCmd);
        }
    };

    // Register Database shows the "add connection" picture here as on the bar's toolbar: the
    // program files a command of the same name and caption once, so the menus and the toolbar
    // show one picture for it, and it must not be Register Host's.
    QM::SDK::IContextMenu* pDisconnected = pManager->CreateContextMenu(0);
    QM::SDK::IContextMenu* pConnected = pManager->CreateContextMenu(0);
    QM::SDK::IContextMenu* pTable = pManager->CreateContextMenu(0);
    QM::SDK::IContextMenu* pHost = pManager->CreateContextMenu(0);
    m_apMenus[kHostMenu] = pHost;
    m_apMenus[kDisconnectedMenu] = pDisconnected;
    m_apMenus[kConnectedMenu] = pConnected;
    m_apMenus[kTableMenu] = pTable;

    add(pDisconnected, new CTrueConnectCmd(this, pApp, Icon(kIconConnect)), 1);
    sep(pDisconnected);
    add(pDisconnected, new CAddHostCmd(this, Icon(kIconAddHost)));
    add(pDisconnected, new CConnectCmd(this, Icon(kIconAddConnect)));
    add(pDisconnected, new CAddNewTable(this, Icon(kIconAddTable)));
    sep(pDisconnected);
    databaseTail(pDisconnected);

    add(pConnected, new CTrueDisconnectCmd(this, pApp, Icon(kIconDisconnect)));
    sep(pConnected);
    add(pConnected, new CAddNewTable(this, Icon(kIconAddTable)));
    add(pConnected, new CAddHostCmd(this, Icon(kIconAddHost)));
    add(pConnected, new CConnectCmd(this, Icon(kIconAddConnect)));
    sep(pConnected);
    databaseTail(pConnected);

    add(pTable, new COpenTableCmd(this));
    sep(pTable);
    add(pTable, new CNewSQLFileCmd(this, pApp, Icon(kIconSQLFile)));
    sep(pTable);
    add(pTable, new CRefreshCmd(this, Icon(kIconRefresh)));
    sep(pTable);
    add(pTable, new CRenameTableCmd(this));
    sep(pTable);
    add(pTable, new CExportDataCmd(this, Icon(kIconExportData)));
    sep(pTable);
    add(pTable, new CRemoveCmd(this, Icon(kIconRemove)));

    add(pHost, new CAddHostCmd(this, Icon(kIconAddHost)));
    add(pHost, new CConnectCmd(this, Icon(kIconAddConnect)));
    sep(pHost);
    add(pHost, new CNewSQLFileCmd(this, pApp, Icon(kIconSQLFile)));
    sep(pHost);
    add(pHost, new CRemoveCmd(this, Icon(kIconRemove)));
    sep(pHost);
    add(pHost, new CRefreshCmd(this, Icon(kIconRefresh)));
    sep(pHost);
    add(pHost, new CPropertiesCmd(this, Icon(kIconProperties)));
}

bool CDbDeskViewCtrl::ShowContextMenu(Win::POINT ptScreen)
{
    if (ptScreen.x != -1 || ptScreen.y != -1)
    {
        Win::POINT pt = ptScreen;
        ScreenToClient(&pt);
        if (Win::HTREEITEM hItem = HitTest(pt))
            SelectItem(hItem);
    }
    const SSQLTreeNode* pNode = GetSelectedNode();
    if (!pNode)
        return false;
    QM::SDK::IContextMenu* pMenu = nullptr;
    int nDefault = 0;
    if (pNode->Kind == kNodeConnection)
    {
        pMenu = m_apMenus[kHostMenu];
        nDefault = -1;
    }
    else if (pNode->Kind == kNodeDatabase)
        pMenu = m_apMenus[pNode->Connected ? kConnectedMenu : kDisconnectedMenu];
    else if (pNode->Kind == kNodeTable)
        pMenu = m_apMenus[kTableMenu];
    if (!pMenu)
        return false;
    const Win::POINT ptCursor = Win::GetCursorPos();
    pMenu->Show(ptCursor.x, ptCursor.y, nDefault, Win::CLR_NONE);
    return true;
}

// Nodes ---------------------------------------------------------------------------------------------

SSQLTreeNode* CDbDeskViewCtrl::NodeOf(Win::HTREEITEM hItem) const
{
    if (!hItem || !GetSafeHwnd())
        return nullptr;
    return reinterpret_cast<SSQLTreeNode*>(GetItemData(hItem));
}

Win::HTREEITEM CDbDeskViewCtrl::InsertNode(std::unique_ptr<SSQLTreeNode> pNode, int nImage, Win::HTREEITEM hParent,
                                           const std::wstring& sText)
{
    Win::HTREEITEM hItem = InsertItem(sText, nImage, nImage, hParent);
    if (!hItem)
        return nullptr;
    pNode->Item = hItem;
    SetItemData(hItem, reinterpret_cast<Win::UINT_PTR>(pNode.get()));
    m_aNodes.push_back(std::move(pNode));
    return hItem;
}

void CDbDeskViewCtrl::ForgetNodes(Win::HTREEITEM hItem)
{
    // The subtree's nodes are collected first and dropped in one pass over the list: a database
    // of thousands of tables closed node by node would search the whole list for each.
    std::unordered_set<const SSQLTreeNode*> gone;
    std::vector<Win::HTREEITEM> aStack{hItem};
    while (!aStack.empty())
    {
        const Win::HTREEITEM h = aStack.back();
        aStack.pop_back();
        gone.insert(NodeOf(h));
        for (Win::HTREEITEM hChild = GetChildItem(h); hChild; hChild = GetNextSiblingItem(hChild))
            aStack.push_back(hChild);
    }
    std::erase_if(m_aNodes, [&gone](const std::unique_ptr<SSQLTreeNode>& p) { return gone.count(p.get()) != 0; });
}

void CDbDeskViewCtrl::DeleteNodeItem(Win::HTREEITEM hItem)
{
    ForgetNodes(hItem);
    DeleteItem(hItem);
}

void CDbDeskViewCtrl::DeleteChildren(Win::HTREEITEM hItem)
{
    std::unordered_set<const SSQLTreeNode*> gone;
    for (Win::HTREEITEM h = GetChildItem(hItem); h; h = GetNextSiblingItem(h))
        gone.insert(NodeOf(h));
    for (Win::HTREEITEM h = GetChildItem(hItem); h; h = GetNextSiblingItem(h))
        if (GetChildItem(h))
            ForgetNodes(h);
    std::erase_if(m_aNodes, [&gone](const std::unique_ptr<SSQLTreeNode>& p) { return gone.count(p.get()) != 0; });
    while (Win::HTREEITEM hChild = GetChildItem(hItem))
        DeleteItem(hChild);
}

void CDbDeskViewCtrl::ShowBarMessage(const std::wstring& sText)
{
    Win::MessageBox(this, sText, std::wstring(), Win::MB_OK);
}

std::vector<std::wstring> CDbDeskViewCtrl::DistinctLabels(const std::vector<CSQLConnection*>& aConnections)
{
    std::vector<std::wstring> aLabels;
    for (const CSQLConnection* p : aConnections)
        if (std::find(aLabels.begin(), aLabels.end(), p->m_info.GetDisplayName()) == aLabels.end())
            aLabels.push_back(p->m_info.GetDisplayName());
    return aLabels;
}

Win::HTREEITEM CDbDeskViewCtrl::InsertHostNode(const std::wstring& sLabel)
{
    auto pHost = std::make_unique<SSQLTreeNode>();
    pHost->Name = sLabel;
    pHost->Kind = kNodeConnection;
    return InsertNode(std::move(pHost), kImageHost, Win::TVI_ROOT, sLabel);
}

Win::HTREEITEM CDbDeskViewCtrl::InsertDatabaseNode(Win::HTREEITEM hHost, const CSQLConnection& connection)
{
    auto pDatabase = std::make_unique<SSQLTreeNode>();
    pDatabase->Name = connection.m_info.Database;
    pDatabase->Kind = kNodeDatabase;
    pDatabase->ConnectionLabel = connection.m_info.GetDisplayName();
    pDatabase->ConnectionDatabase = connection.m_info.Database;
    pDatabase->Connected = connection.m_bConnected ? 1 : 0;
    return InsertNode(std::move(pDatabase), connection.m_bConnected ? kImageConnected : kImageDisconnected, hHost,
                      connection.m_info.Database);
}

void CDbDeskViewCtrl::BuildTree()
{
    if (!GetSafeHwnd())
        return;
    CStatusText status(m_pApplication, L"Connecting");
    CNoRedraw noRedraw(this);
    DeleteAllItems();
    m_aNodes.clear();
    try
    {
        for (const std::wstring& sLabel : DistinctLabels(GetConnections()))
        {
            Win::HTREEITEM hHost = InsertHostNode(sLabel);
            for (const auto& p : m_aConnections)
                if (p->m_info.GetDisplayName() == sLabel && !p->m_bConnected)
                    InsertDatabaseNode(hHost, *p);
            Expand(hHost, Win::TVE_EXPAND);
        }
    }
    catch (const QM::Base::CException& e)
    {
        ShowBarMessage(e.GetMessage());
    }
}

void CDbDeskViewCtrl::AddConnectionsToTree(const std::vector<CSQLConnection*>& aNew)
{
    CStatusText status(m_pApplication, L"Connecting");
    CNoRedraw noRedraw(this);
    Win::HTREEITEM hFirst = nullptr;
    for (const std::wstring& sLabel : DistinctLabels(aNew))
    {
        Win::HTREEITEM hHost = nullptr;
        for (Win::HTREEITEM h = GetRootItem(); h && !hHost; h = GetNextSiblingItem(h))
            if (const SSQLTreeNode* pNode = NodeOf(h); pNode && pNode->Name == sLabel)
                hHost = h;
        if (!hHost)
            hHost = InsertHostNode(sLabel);
        if (!hFirst)
            hFirst = hHost;
        for (CSQLConnection* p : aNew)
            if (p->m_info.GetDisplayName() == sLabel && p->m_bConnected)
                GeneratePartOfTree(InsertDatabaseNode(hHost, *p), p);
    }
    if (hFirst)
    {
        SelectItem(hFirst);
        Expand(hFirst, Win::TVE_EXPAND);
    }
}

void CDbDeskViewCtrl::GeneratePartOfTree(Win::HTREEITEM hDatabase, CSQLConnection* pConnection)
{
    CStatusText status(m_pApplication, L"Connecting...");
    // The row says what it waits for while the server answers (the bar keeps painting).
    const std::wstring sText = GetItemText(hDatabase);
    SetItemText(hDatabase, sText + L" (connecting...)");
    try
    {
        pConnection->FetchDatabases();
        for (CSQLDatabase* pDatabase : pConnection->GetDatabases())
        {
            if (pDatabase->GetName() != pConnection->m_info.Database)
                continue;
            pDatabase->FetchTables();
            // Every table in one change of the tree: a database of thousands of tables inserted
            // one by one spends more time in the tree than on the server.
            const std::vector<CSQLTable*> aTables = pDatabase->GetTables();
            std::vector<Win::CTreeCtrl::SNewItem> aItems;
            aItems.reserve(aTables.size());
            const std::size_t nFirstNode = m_aNodes.size();
            m_aNodes.reserve(nFirstNode + aTables.size());
            for (CSQLTable* pTable : aTables)
            {
                auto pNode = std::make_unique<SSQLTreeNode>();
                pNode->Name = pTable->GetName();
                pNode->Kind = kNodeTable;
                pNode->Database = pConnection->m_info.Database;
                pNode->ConnectionDatabase = pConnection->m_info.Database;
                pNode->ConnectionLabel = pConnection->m_info.GetDisplayName();
                aItems.push_back({pTable->IsNewTable() ? pTable->GetName() + L"*" : pTable->GetName(), kImageTable,
                                  reinterpret_cast<Win::UINT_PTR>(pNode.get())});
                m_aNodes.push_back(std::move(pNode));
            }
            const std::vector<Win::HTREEITEM> aHandles = InsertItems(aItems, hDatabase);
            if (aHandles.size() != aItems.size())
                m_aNodes.resize(nFirstNode);
            for (std::size_t i = 0; i < aHandles.size(); ++i)
                m_aNodes[nFirstNode + i]->Item = aHandles[i];
        }
    }
    catch (const QM::Base::CException& e)
    {
        SetItemText(hDatabase, sText);
        ShowBarMessage(e.GetMessage());
        return;
    }
    SetItemText(hDatabase, sText);
}

// Registering ---------------------------------------------------------------------------------------

std::wstring CDbDeskViewCtrl::MakeConnectionLabel(const SSQLConnectionInfo& info)
{
    return info.Alias.empty() ? info.Host + L"/" + info.Database : info.Alias;
}

std::wstring CDbDeskViewCtrl::StoredLabel(const SSQLConnectionInfo& info)
{
    if (!info.Alias.empty())
        return info.Alias;
    return info.Database.empty() ? info.Host : info.Host + L"/" + info.Database;
}

bool CDbDeskViewCtrl::AddConnection(SSQLConnectionInfo info, bool bSilent, const SSQLTLSSettings& tls)
{
    return AddConnectionFrom(std::move(info), bSilent, tls, false);
}

bool CDbDeskViewCtrl::AddProjectConnection(const SSQLConnectionInfo& info)
{
    return AddConnectionFrom(info, true, {}, true);
}

bool CDbDeskViewCtrl::AddConnectionFrom(SSQLConnectionInfo info, bool bSilent, const SSQLTLSSettings& tls,
                                        bool bFromProject)
{
    try
    {
        // A host registered without a database gets its host as label: compared with that label,
        // registering it again is found out too.
        const std::wstring sLabel = StoredLabel(info);
        for (const auto& p : m_aConnections)
        {
            if (p->m_info.GetDisplayName() != sLabel)
                continue;
            if (info.Database.empty() || info.Database == p->m_info.Database)
            {
                if (!bSilent)
                    ShowBarMessage(QM::Polyglot::CPolyglot::LoadStr(
                        std::string("This connection already exist. Please use an alias to continue...")));
                return false;
            }
        }
        std::vector<CSQLConnection*> aNew;
        if (!m_pStore || !m_pStore->OpenConnections(info, &aNew, bSilent ? 1 : 0, tls))
            return false;
        for (CSQLConnection* p : aNew)
        {
            p->m_bFromProject = bFromProject;
            m_aConnections.emplace_back(p);
        }
        sigConnectionsChanged();
        AddConnectionsToTree(aNew);
        m_pStore->SaveConnections();
        return true;
    }
    catch (const QM::Base::CException& e)
    {
        if (!bSilent)
            ShowBarMessage(e.GetMessage());
        return false;
    }
}

void CDbDeskViewCtrl::ShowConnectionDialog(SSQLTreeNode* pNode)
{
    CSQLNewConnectionDialog dialog(this);
    if (pNode)
        if (CSQLConnection* pSource = FindConnectionByLabel(pNode))
            dialog.SetSourceConnection(pSource);
    dialog.SetManager(this);
    dialog.DoModal();
    if (m_pStore)
        m_pStore->SaveConnections();
}

template <class Pred> void CDbDeskViewCtrl::DropConnections(Pred pick)
{
    for (std::size_t i = 0; i < m_aConnections.size();)
    {
        CSQLConnection* p = m_aConnections[i].get();
        if (!pick(*p))
        {
            ++i;
            continue;
        }
        p->Disconnect();
        sigConnectionClosed(p);
        ForgetShown(p);
        m_aConnections.erase(m_aConnections.begin() + std::ptrdiff_t(i));
    }
}

void CDbDeskViewCtrl::ForgetShown(const CSQLConnection* pConnection)
{
    if (m_pProperties && m_pProperties->GetShownConnection() == pConnection)
        m_pProperties->ShowConnection(nullptr);
}

void CDbDeskViewCtrl::RemoveProjectConnection(const SSQLConnectionInfo& info)
{
    // The label and databases the store gave the record when it added it.
    const std::wstring sLabel = StoredLabel(info);
    const auto isProjects = [&](const CSQLConnection& c)
    {
        return c.m_bFromProject && c.m_info.GetDisplayName() == sLabel &&
               (info.Database.empty() || c.m_info.Database == info.Database);
    };
    std::vector<std::wstring> aDatabases;
    for (const auto& p : m_aConnections)
        if (isProjects(*p))
            aDatabases.push_back(p->m_info.Database);
    if (aDatabases.empty())
        return;
    DropConnections(isProjects);
    if (GetSafeHwnd())
        for (Win::HTREEITEM hRoot = GetRootItem(); hRoot;)
        {
            const Win::HTREEITEM hNext = GetNextSiblingItem(hRoot);
            const SSQLTreeNode* pRoot = NodeOf(hRoot);
            if (pRoot && pRoot->Name == sLabel)
            {
                for (Win::HTREEITEM h = GetChildItem(hRoot); h;)
                {
                    const Win::HTREEITEM hNextChild = GetNextSiblingItem(h);
                    const SSQLTreeNode* pNode = NodeOf(h);
                    if (pNode && std::find(aDatabases.begin(), aDatabases.end(), pNode->Name) != aDatabases.end() &&
                        !FindConnection(pNode))
                        DeleteNodeItem(h);
                    h = hNextChild;
                }
                if (!GetChildItem(hRoot))
                    DeleteNodeItem(hRoot);
            }
            hRoot = hNext;
        }
    sigConnectionsChanged();
}

void CDbDeskViewCtrl::UnregisterDatabase(SSQLTreeNode* pNode)
{
    if (!pNode || pNode->Kind != kNodeDatabase)
        return;
    if (Win::MessageBox(this, Format(L"Do you want to unregister the database \"%ls\"?", pNode->Name), std::wstring(),
                        Win::MB_YESNO) != Win::IDYES)
        return;
    const std::wstring sLabel = pNode->ConnectionLabel;
    const std::wstring sDatabase = pNode->Name;
    DropConnections([&](const CSQLConnection& c)
                    { return c.m_info.GetDisplayName() == sLabel && c.m_info.Database == sDatabase; });
    if (m_pStore)
        m_pStore->SaveConnections();
    DeleteNodeItem(pNode->Item);
    sigConnectionsChanged();
}

void CDbDeskViewCtrl::UnregisterHost(SSQLTreeNode* pNode, bool bSilent)
{
    if (!pNode)
        return;
    if (!bSilent && Win::MessageBox(this, Format(L"Do you want to unregister the host \"%ls\"?", pNode->Name),
                                    std::wstring(), Win::MB_YESNO) != Win::IDYES)
        return;
    const std::wstring sLabel = pNode->Kind == kNodeConnection ? pNode->Name : pNode->ConnectionLabel;
    DropConnections([&](const CSQLConnection& c) { return c.m_info.GetDisplayName() == sLabel; });
    if (m_pStore)
        m_pStore->SaveConnections();
    DeleteNodeItem(pNode->Item);
    sigConnectionsChanged();
}

void CDbDeskViewCtrl::RemoveConnection(const SSQLConnectionInfo& info)
{
    const std::wstring sLabel = MakeConnectionLabel(info);
    DropConnections([&](const CSQLConnection& c) { return MakeConnectionLabel(c.m_info) == sLabel; });
}

SSQLTreeNode* CDbDeskViewCtrl::FindDatabaseNode(const SSQLConnectionInfo& info)
{
    if (!GetSafeHwnd())
        return nullptr;
    for (Win::HTREEITEM hRoot = GetRootItem(); hRoot; hRoot = GetNextSiblingItem(hRoot))
    {
        const SSQLTreeNode* pRoot = NodeOf(hRoot);
        if (!pRoot || (!info.Host.empty() && pRoot->Name != info.Host + L"/" + info.Database))
            continue;
        for (Win::HTREEITEM h = GetChildItem(hRoot); h; h = GetNextSiblingItem(h))
            if (SSQLTreeNode* pNode = NodeOf(h); pNode && pNode->Name == info.Database)
                return pNode;
    }
    return nullptr;
}

// Properties ----------------------------------------------------------------------------------------

void CDbDeskViewCtrl::ShowProperties()
{
    if (m_pProperties)
        m_pProperties->Show();
}

void CDbDeskViewCtrl::OnCaretItemChanged(Win::HTREEITEM hItem)
{
    // Connection nodes are the top level; any other node leaves the page as it is.
    if (!m_pProperties || !hItem || GetParentItem(hItem))
        return;
    if (const SSQLTreeNode* pNode = NodeOf(hItem); pNode && pNode->Kind == kNodeConnection)
        m_pProperties->ShowConnection(FindConnectionByLabel(pNode));
}

void CDbDeskViewCtrl::OnConnectionPropertiesChanged()
{
    if (!m_pProperties)
        return;
    SSQLConnectionInfo edited;
    const CSQLConnection* pShown = m_pProperties->GetInfo(edited);
    if (!pShown)
        return;
    const std::wstring sLabel = pShown->m_info.GetDisplayName();
    const auto differs = [&edited](const SSQLConnectionInfo& info)
    {
        return info.Alias != edited.Alias || info.Host != edited.Host || info.Password != edited.Password ||
               info.Port != edited.Port || info.UserName != edited.UserName;
    };
    std::vector<CSQLConnection*> aChanged;
    for (const auto& p : m_aConnections)
        if (p->m_info.GetDisplayName() == sLabel && differs(p->m_info))
            aChanged.push_back(p.get());
    if (aChanged.empty())
        return;
    // An open server connection keeps the values it was opened with: the label's connected
    // databases are closed (their nodes grey), and their next use connects with the new ones.
    for (CSQLConnection* p : aChanged)
        for (const auto& pNode : m_aNodes)
            if (pNode->Kind == kNodeDatabase && pNode->Connected && pNode->ConnectionLabel == sLabel &&
                pNode->Name == p->m_info.Database)
            {
                sigConnectionClosed(p);
                CloseDatabase(pNode.get(), false);
                break;
            }
    for (CSQLConnection* p : aChanged)
    {
        // Database stays: it is the node's, not the page's.
        p->m_info.Alias = edited.Alias;
        p->m_info.Host = edited.Host;
        p->m_info.Password = edited.Password;
        p->m_info.Port = edited.Port;
        p->m_info.UserName = edited.UserName;
    }
    if (const std::wstring sNew = edited.GetDisplayName(); sNew != sLabel)
        RenameLabel(sLabel, sNew);
    if (m_pStore)
        m_pStore->SaveConnections();
}

void CDbDeskViewCtrl::RenameLabel(const std::wstring& sOld, const std::wstring& sNew)
{
    // Nodes find their connections by the label: they follow it, or they would find none.
    for (const auto& pNode : m_aNodes)
    {
        if (pNode->ConnectionLabel == sOld)
            pNode->ConnectionLabel = sNew;
        if (pNode->Kind == kNodeConnection && pNode->Name == sOld)
        {
            pNode->Name = sNew;
            if (GetSafeHwnd() && pNode->Item)
                SetItemText(pNode->Item, sNew);
        }
    }
}

// Connecting ----------------------------------------------------------------------------------------

void CDbDeskViewCtrl::MarkConnected(SSQLTreeNode* pNode, CSQLConnection* pConnection)
{
    pConnection->m_bConnected = true;
    CNoRedraw noRedraw(this);
    pNode->Connected = 1;
    SetItemImage(pNode->Item, kImageConnected, kImageConnected);
    GeneratePartOfTree(pNode->Item, pConnection);
}

void CDbDeskViewCtrl::OnConnect(SSQLTreeNode* pNode)
{
    CSQLConnection* pConnection = FindConnection(pNode);
    if (!pConnection || pNode->Connected || !m_pStore)
        return;
    const Win::HTREEITEM hItem = pNode->Item;
    const std::wstring sText = GetItemText(hItem);
    SetItemText(hItem, sText + L" (connecting...)");
    const int bOpened = m_pStore->Connect(pConnection);
    // The node may have gone while the wait kept the program running.
    if (NodeOf(hItem) != pNode)
        return;
    SetItemText(hItem, sText);
    if (bOpened)
        MarkConnected(pNode, pConnection);
}

void CDbDeskViewCtrl::OnConnectionOpened(CSQLConnection* pConnection)
{
    if (!pConnection || !GetSafeHwnd())
        return;
    for (const auto& p : m_aNodes)
        if (p->Kind == kNodeDatabase && p->ConnectionLabel == pConnection->m_info.GetDisplayName() &&
            p->ConnectionDatabase == pConnection->m_info.Database)
        {
            if (!p->Connected)
                MarkConnected(p.get(), pConnection);
            return;
        }
}

void CDbDeskViewCtrl::CloseDatabase(SSQLTreeNode* pNode, bool bKeepTables)
{
    CSQLConnection* pConnection = FindConnection(pNode);
    if (!pConnection || !pNode->Connected)
        return;
    pConnection->m_bConnected = false;
    CNoRedraw noRedraw(this);
    pNode->Connected = 0;
    SetItemImage(pNode->Item, kImageDisconnected, kImageDisconnected);
    pConnection->Disconnect();
    if (!bKeepTables)
        pConnection->ClearPendingTables(pConnection->m_info.Database);
    DeleteChildren(pNode->Item);
}

void CDbDeskViewCtrl::OnDisconnect()
{
    SSQLTreeNode* pNode = GetSelectedDatabaseNode();
    if (!pNode)
        return;
    if (CSQLConnection* pConnection = FindConnection(pNode))
        sigConnectionClosed(pConnection);
    CloseDatabase(pNode, false);
}

void CDbDeskViewCtrl::OnRefresh()
{
    SSQLTreeNode* pNode = GetSelectedDatabaseNode();
    if (!pNode)
        return;
    const Win::HTREEITEM hItem = pNode->Item;
    CloseDatabase(pNode, true);
    OnConnect(pNode);
    if (NodeOf(hItem) != pNode)
        return;
    SelectItem(hItem);
    sigConnectionRefreshed(FindConnection(pNode));
}

void CDbDeskViewCtrl::ConnectSelected()
{
    SSQLTreeNode* pNode = GetSelectedDatabaseNode();
    if (!pNode)
        return;
    const Win::HTREEITEM hItem = pNode->Item;
    OnConnect(pNode);
    if (NodeOf(hItem) == pNode)
        Expand(hItem, Win::TVE_EXPAND);
}

// Selection -----------------------------------------------------------------------------------------

SSQLTreeNode* CDbDeskViewCtrl::GetSelectedNode() const
{
    return GetSafeHwnd() ? NodeOf(GetSelectedItem()) : nullptr;
}

SSQLTreeNode* CDbDeskViewCtrl::GetSelectedDatabaseNode() const
{
    SSQLTreeNode* pNode = GetSelectedNode();
    if (!pNode)
        return nullptr;
    if (pNode->Kind == kNodeDatabase)
        return pNode;
    if (pNode->Kind == kNodeTable)
        return NodeOf(GetParentItem(pNode->Item));
    return nullptr;
}

CSQLConnection* CDbDeskViewCtrl::FindConnection(const SSQLTreeNode* pNode) const
{
    if (!pNode)
        return nullptr;
    for (const auto& p : m_aConnections)
        if (p->m_info.GetDisplayName() == pNode->ConnectionLabel && p->m_info.Database == pNode->Name)
            return p.get();
    return nullptr;
}

CSQLConnection* CDbDeskViewCtrl::FindConnectionByLabel(const SSQLTreeNode* pNode) const
{
    if (!pNode)
        return nullptr;
    const std::wstring& sLabel = pNode->Kind == kNodeConnection ? pNode->Name : pNode->ConnectionLabel;
    for (const auto& p : m_aConnections)
        if (p->m_info.GetDisplayName() == sLabel)
            return p.get();
    return nullptr;
}

bool CDbDeskViewCtrl::IsSelectedDatabaseConnected() const
{
    const CSQLConnection* p = FindConnection(GetSelectedDatabaseNode());
    return p && p->m_bConnected;
}

void CDbDeskViewCtrl::SelectTableNode(CSQLConnection* pConnection, const std::wstring& sTable)
{
    if (!pConnection)
        return;
    for (const auto& p : m_aNodes)
        if (p->Kind == kNodeTable && p->ConnectionLabel == pConnection->m_info.GetDisplayName() &&
            p->ConnectionDatabase == pConnection->m_info.Database && p->Name == sTable)
        {
            SelectItem(p->Item);
            return;
        }
}

template <class Fn> void CDbDeskViewCtrl::ForEachConnectedDatabase(Fn fn)
{
    for (const auto& p : m_aConnections)
    {
        if (!p->m_bConnected)
            continue;
        if (CSQLDatabase* pDatabase = p->FindDatabase(p->m_info.Database))
        {
            pDatabase->FetchTables();
            fn(*pDatabase);
        }
    }
}

bool CDbDeskViewCtrl::GetTableNames(std::vector<std::wstring>& aNames)
{
    const std::size_t nBefore = aNames.size();
    ForEachConnectedDatabase(
        [&](CSQLDatabase& database)
        {
            for (CSQLTable* pTable : database.GetTables())
                aNames.push_back(pTable->GetName());
        });
    return aNames.size() > nBefore;
}

bool CDbDeskViewCtrl::GetColumnNames(const std::wstring& sTable, std::vector<std::wstring>& aNames)
{
    const std::size_t nBefore = aNames.size();
    ForEachConnectedDatabase(
        [&](CSQLDatabase& database)
        {
            CSQLTable* pTable = database.FindTable(sTable);
            // The column names only: the completion asks for nothing else.
            std::unique_ptr<CSQLResult> pResult;
            std::wstring sError;
            if (!pTable ||
                !pTable->Execute(L"SHOW COLUMNS FROM " + QuoteIdent(pTable->GetName()), &pResult, &sError, nullptr) ||
                !pResult)
                return;
            while (pResult->Fetch())
                aNames.push_back(pResult->GetText(0));
        });
    return aNames.size() > nBefore;
}

// Input ---------------------------------------------------------------------------------------------

bool CDbDeskViewCtrl::PreTranslateMessage(Win::MSG* pMsg)
{
    if (pMsg->message == Win::WM_KEYDOWN && (pMsg->wParam == Win::VK_DELETE || pMsg->wParam == Win::VK_RETURN))
    {
        SSQLTreeNode* pNode = GetSelectedNode();
        if (pNode && pMsg->wParam == Win::VK_DELETE)
        {
            // A table is dropped only by the Delete command, never by a key.
            if (pNode->Kind == kNodeConnection)
            {
                UnregisterHost(pNode, false);
                return true;
            }
            if (pNode->Kind == kNodeDatabase)
            {
                UnregisterDatabase(pNode);
                return true;
            }
        }
        if (pNode && pMsg->wParam == Win::VK_RETURN && pNode->Kind == kNodeTable)
        {
            OpenTableNode(pNode);
            return true;
        }
    }
    return Win::CTreeCtrl::PreTranslateMessage(pMsg);
}

void CDbDeskViewCtrl::OnLButtonDblClk(Win::UINT nFlags, Win::POINT point)
{
    SSQLTreeNode* pNode = NodeOf(HitTest(point));
    if (pNode && pNode->Kind == kNodeTable)
        OpenTableNode(pNode);
    else if (pNode && pNode->Kind == kNodeDatabase && !pNode->Connected)
        OnConnect(pNode);
    Win::CTreeCtrl::OnLButtonDblClk(nFlags, point);
}

} // namespace DbDesk
