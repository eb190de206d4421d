#pragma once
// The commands of the database tree: each asks the bar for the selected node to decide whether
// it is enabled and hands its execution to one operation of the bar. A command is a separate
// object for every menu or toolbar place, which keeps it.

#include "Interface/SDK/ICommand.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"

namespace QM::SDK
{
class IApplication;
}

namespace DbDesk
{

// The command image list, in its order.
enum ECommandImage
{
    kIconAddConnect = 0,
    kIconConnect = 1,
    kIconDisconnect = 2,
    kIconRemove = 3,
    kIconRefresh = 4,
    kIconProperties = 5,
    kIconModify = 6,
    kIconCopy = 7,
    kIconAddHost = 8,
    kIconAddTable = 9,
    kIconExportDatabase = 10,
    kIconExportData = 11,
    kIconSQLFile = 12
};

class CTreeCmd : public QM::SDK::CEmptyCmd
{
public:
    // What the command is enabled for; the rules of the tree's commands.
    enum class ERule
    {
        Always,
        AnyNode,          // a node is selected
        DatabaseOrTable,  // a database or table node
        ConnectedTarget,  // a database or table node whose database is connected
        Disconnected,     // the selection's database node, not connected
        Connected,        // the selection's database node, connected
        ConnectionNode,   // a connection node
        TableNode,        // a table node
        Never             // its work comes with a later part of the client
    };

    CTreeCmd(CDbDeskViewCtrl* pBar, const std::wstring& sCaption, Win::HICON hIcon, const std::wstring& sName,
             ERule eRule)
        : CEmptyCmd(sCaption, hIcon), m_pBar(pBar), m_sName(sName), m_eRule(eRule)
    {
    }
    std::wstring GetCommandName() override { return m_sName; }
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    bool IsEnabled() const;

protected:
    CDbDeskViewCtrl* m_pBar;
    std::wstring m_sName;
    ERule m_eRule;
};

class CAddHostCmd : public CTreeCmd
{
public:
    CAddHostCmd(CDbDeskViewCtrl* pBar, Win::HICON hIcon)
        : CTreeCmd(pBar, L"Register Host", hIcon, L"CConnectCmd", ERule::Always) {}
    void Execute(int) override { m_pBar->ShowConnectionDialog(nullptr); }
};

class CConnectCmd : public CTreeCmd
{
public:
    CConnectCmd(CDbDeskViewCtrl* pBar, Win::HICON hIcon)
        : CTreeCmd(pBar, L"Register Database", hIcon, L"CConnectCmd", ERule::AnyNode) {}
    void Execute(int) override { m_pBar->ShowConnectionDialog(m_pBar->GetSelectedNode()); }
};

class CAddNewTable : public CTreeCmd
{
public:
    CAddNewTable(CDbDeskViewCtrl* pBar, Win::HICON hIcon)
        : CTreeCmd(pBar, L"Create Table", hIcon, L"CConnectCmd", ERule::ConnectedTarget) {}
    void Execute(int) override { m_pBar->CreateTableInSelected(); }
};

class CTrueConnectCmd : public CTreeCmd
{
public:
    CTrueConnectCmd(CDbDeskViewCtrl* pBar, QM::SDK::IApplication* pApplication, Win::HICON hIcon)
        : CTreeCmd(pBar, L"Connect", hIcon, L"CTrueConnectCmd", ERule::Disconnected), m_pApplication(pApplication) {}
    void Execute(int) override { m_pBar->ConnectSelected(); }

private:
    QM::SDK::IApplication* m_pApplication;
};

class CTrueDisconnectCmd : public CTreeCmd
{
public:
    CTrueDisconnectCmd(CDbDeskViewCtrl* pBar, QM::SDK::IApplication* pApplication, Win::HICON hIcon)
        : CTreeCmd(pBar, L"Disconnect", hIcon, L"CTrueDisconnectCmd", ERule::Connected), m_pApplication(pApplication) {}
    void Execute(int) override { m_pBar->OnDisconnect(); }

private:
    QM::SDK::IApplication* m_pApplication;
};

// A new SQL document working with the selected node's database, which is connected.
class CNewSQLFileCmd : public CTreeCmd
{
public:
    CNewSQLFileCmd(CDbDeskViewCtrl* pBar, QM::SDK::IApplication* pApplication, Win::HICON hIcon)
        : CTreeCmd(pBar, L"New SQL File", hIcon, L"CNewSQLFile", ERule::Always), m_pApplication(pApplication) {}
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApplication;
};

// A database node's export wizard, or a table node's.
class CExportCmd : public CTreeCmd
{
public:
    CExportCmd(CDbDeskViewCtrl* pBar, Win::HICON hIcon, const std::wstring& sCaption = L"Export")
        : CTreeCmd(pBar, sCaption, hIcon, L"CExportCmd", ERule::DatabaseOrTable) {}
    void Execute(int) override;
};

class CExportDataCmd : public CExportCmd
{
public:
    CExportDataCmd(CDbDeskViewCtrl* pBar, Win::HICON hIcon) : CExportCmd(pBar, hIcon, L"Export Data") {}
};

// Unregisters a host or a database; drops a table.
class CRemoveCmd : public CTreeCmd
{
public:
    CRemoveCmd(CDbDeskViewCtrl* pBar, Win::HICON hIcon)
        : CTreeCmd(pBar, L"Delete", hIcon, L"CRemoveCmd", ERule::AnyNode) {}
    void Execute(int) override;
};

class CRefreshCmd : public CTreeCmd
{
public:
    CRefreshCmd(CDbDeskViewCtrl* pBar, Win::HICON hIcon)
        : CTreeCmd(pBar, L"Refresh", hIcon, L"CRefreshCmd", ERule::Connected) {}
    void Execute(int) override { m_pBar->OnRefresh(); }
};

class CPropertiesCmd : public CTreeCmd
{
public:
    CPropertiesCmd(CDbDeskViewCtrl* pBar, Win::HICON hIcon)
        : CTreeCmd(pBar, L"Properties", hIcon, L"CPropertiesCmd", ERule::ConnectionNode) {}
    void Execute(int) override;
};

// Enabled on a connected database too, where it does nothing.
class COpenTableCmd : public CTreeCmd
{
public:
    explicit COpenTableCmd(CDbDeskViewCtrl* pBar)
        : CTreeCmd(pBar, L"Open", nullptr, L"COpenTableCmd", ERule::Connected) {}
    void Execute(int) override { m_pBar->OpenSelectedTable(); }
};

class CRenameTableCmd : public CTreeCmd
{
public:
    explicit CRenameTableCmd(CDbDeskViewCtrl* pBar)
        : CTreeCmd(pBar, L"Rename", nullptr, L"CRenameTableCmd", ERule::TableNode) {}
    void Execute(int) override { m_pBar->RenameTableNode(m_pBar->GetSelectedNode()); }
};

} // namespace DbDesk
