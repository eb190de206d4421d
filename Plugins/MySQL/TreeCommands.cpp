#include "Plugins/MySQL/TreeCommands.h"

#include "Win/Gui/CmdUI.h"

namespace DbDesk
{

bool CTreeCmd::IsEnabled() const
{
    const SSQLTreeNode* pNode = m_pBar->GetSelectedNode();
    const SSQLTreeNode* pDatabase = m_pBar->GetSelectedDatabaseNode();
    switch (m_eRule)
    {
    case ERule::Always:
        return true;
    case ERule::AnyNode:
        return pNode != nullptr;
    case ERule::DatabaseOrTable:
        return pNode && (pNode->Kind == kNodeDatabase || pNode->Kind == kNodeTable);
    case ERule::ConnectedTarget:
        return pNode && (pNode->Kind == kNodeDatabase || pNode->Kind == kNodeTable) &&
               m_pBar->IsSelectedDatabaseConnected();
    case ERule::Disconnected:
        return pDatabase && !pDatabase->Connected;
    case ERule::Connected:
        return pDatabase && pDatabase->Connected;
    case ERule::ConnectionNode:
        return pNode && pNode->Kind == kNodeConnection;
    case ERule::TableNode:
        return pNode && pNode->Kind == kNodeTable;
    case ERule::Never:
        return false;
    }
    return false;
}

void CTreeCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(IsEnabled() ? 1 : 0);
}

void CRemoveCmd::Execute(int)
{
    SSQLTreeNode* pNode = m_pBar->GetSelectedNode();
    if (!pNode)
        return;
    if (pNode->Kind == kNodeConnection)
        m_pBar->UnregisterHost(pNode, false);
    else if (pNode->Kind == kNodeDatabase)
        m_pBar->UnregisterDatabase(pNode);
    else if (pNode->Kind == kNodeTable)
        m_pBar->DropTableNode(pNode);
}

void CExportCmd::Execute(int)
{
    SSQLTreeNode* pNode = m_pBar->GetSelectedNode();
    if (!pNode)
        return;
    if (pNode->Kind == kNodeDatabase)
        m_pBar->ExportDatabase(pNode);
    else if (pNode->Kind == kNodeTable)
        m_pBar->ExportTableData(pNode);
}

void CPropertiesCmd::Execute(int)
{
    const SSQLTreeNode* pNode = m_pBar->GetSelectedNode();
    if (pNode && pNode->Kind == kNodeConnection)
        m_pBar->ShowProperties();
}

void CNewSQLFileCmd::Execute(int)
{
    m_pBar->NewSQLFile();
}

} // namespace DbDesk
