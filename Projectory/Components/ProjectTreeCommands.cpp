#include "Projectory/Components/ProjectTreeCommands.h"

#include "Polyglot/Polyglot.h"
#include "Projectory/Components/ProjectBrowserCtrl.h"
#include "Projectory/Components/Projectory.h"
#include "Projectory/Components/RemoveFromPrjDlg.h"
#include "Win/Gui/MessageBox.h"
#include "Win/CharType.h"

namespace QM::Projectory
{

void CRenameCmd::Execute(int)
{
    m_pBar->RenameSelected();
}

void COpenCmd::Execute(int)
{
    m_pBar->OpenSelectedFile();
}

void COpenInExplorerCmd::Execute(int)
{
    m_pBar->ShowInExplorer();
}

CAddFileCmd::CAddFileCmd(CProjectBrowserCtrl* pBar, const std::wstring& sTemplate, Win::HICON hIcon)
    : CTreeCmd(sTemplate, hIcon, pBar), m_sTemplate(Win::ToLowerCase(sTemplate))
{
}

void CAddFileCmd::Execute(int)
{
    m_pBar->AddNewFile(m_sTemplate);
}

void CAddFolderCmd::Execute(int)
{
    m_pBar->AddNewFolder();
}

void CCloseFileCmd::Execute(int)
{
    m_pBar->CloseSelectedFile();
}

void CSaveFileCmd::Execute(int)
{
    m_pBar->SaveSelectedFile();
}

void CRemoveFromPrjCmd::Execute(int)
{
    m_pBar->RemoveSelected();
}

void CReturnItemCmd::Execute(int)
{
    IProjectory::sibling_iterator it = m_pBar->GetActionNode();
    if (!it.is_valid())
        return;
    const SProjectNode folder = *it;
    m_pModel->AddExistingFiles(folder);
    m_pBar->RefreshIcons();
}

void CAddExistindFolderCmd::Execute(int)
{
    m_pModel->AddExistingFolder();
}

void CCollapseAllFolders::Execute(int)
{
    m_pBar->CollapseAll();
}

void DeleteRemovedItem(const std::wstring& sPath)
{
    const std::vector<std::wstring> aFailed = CProjectory::DeleteFromDisk(sPath);
    if (aFailed.empty())
        return;
    std::wstring sText = QM::Polyglot::CPolyglot::LoadStr(std::string("These items could not be deleted:"));
    for (const std::wstring& s : aFailed)
        sText += L"\r\n" + s;
    Win::MessageBox(nullptr, sText, std::wstring(), Win::MB_OK | Win::MB_ICONWARNING);
}

} // namespace QM::Projectory
