#include "Projectory/Components/ProjectTransfer.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectBrowserCtrl.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Projectory/Components/ProjectUploadDlg.h"
#include "Projectory/Components/Projectory.h"
#include "Win/File.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"

#include <algorithm>

namespace QM::Projectory
{

namespace
{

void ReplaceAll(std::wstring& sText, const std::wstring& sFrom, const std::wstring& sTo)
{
    for (std::size_t nAt = sText.find(sFrom); nAt != std::wstring::npos; nAt = sText.find(sFrom, nAt))
    {
        sText.replace(nAt, sFrom.size(), sTo);
        // "//" made "/" may meet the next "/": look again where it stood.
        if (sTo.size() >= sFrom.size())
            nAt += sTo.size();
    }
}

std::wstring WithTrailingSlash(std::wstring sFolder)
{
    if (!sFolder.empty() && !Win::Path::IsSeparator(sFolder.back()))
        sFolder += L'/';
    return sFolder;
}

// The path of the active document; empty when there is none.
std::wstring ActiveDocumentPath(QM::SDK::IApplication* pApp)
{
    try
    {
        QM::SDK::IView* pView = pApp ? pApp->GetActiveView() : nullptr;
        QM::SDK::IDocument* pDocument = pView ? pView->GetDocument() : nullptr;
        return pDocument ? pDocument->GetPathName() : std::wstring();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

// What the dialog ticks first, relative to the project folder: the command's own target when
// it lies in the project, else the Project bar's selected item unless that is the project's
// own item; empty when neither lies in the project.
std::wstring PreselectedPath(QM::SDK::IApplication* pApp, const std::wstring& sFolder, std::wstring sTarget)
{
    if (!RelativeToProject(sTarget, sFolder))
    {
        sTarget.clear();
        try
        {
            for (const auto& pComponent : pApp ? pApp->GetComponents(kPMComponentName)
                                               : std::vector<QM::SDK::IApplication::ComponentPtr>())
                if (auto* pPM = dynamic_cast<IPMComponent*>(pComponent.get()))
                    if (IProjectBrowserCtrl* pBar = pPM->GetProjectBrowserCtrl())
                    {
                        const SProjectNode node = pBar->GetSelectedItem();
                        if (node.kind != kProjectRootNode)
                            sTarget = node.path;
                    }
        }
        catch (const std::exception&)
        {
            sTarget.clear();
        }
    }
    return RelativeToProject(sTarget, sFolder).value_or(std::wstring());
}

// Copies the listed children below `tree`; a folder listed without content gets a placeholder
// that lists it when it is opened.
void CopyListed(const STransferItem& listed, STransferItem& tree)
{
    for (const STransferItem& child : listed.aChildren)
    {
        STransferItem& copy =
            tree.aChildren.emplace_back(STransferItem{child.sName, child.sRemote, child.nFolder, child.nIcon, {}});
        if (!child.nFolder)
            continue;
        if (child.aChildren.empty())
            copy.aChildren.push_back(STransferItem{});
        else
            CopyListed(child, copy);
    }
}

// Runs the dialog over the tree; the ticked nodes without the top node, or nothing on Cancel.
std::vector<STransferItem> RunDialog(CTransferFilesGetter* pGetter, const STransferItem& tree,
                                     const std::wstring& sTarget, const char* pszCaption)
{
    CProjectUploadDlg dialog(pGetter, tree, sTarget, CProjectory::Translate(pszCaption), nullptr);
    if (dialog.DoModal() != Win::IDOK || dialog.GetResult().empty())
        return {};
    return std::vector<STransferItem>(dialog.GetResult().begin() + 1, dialog.GetResult().end());
}

} // namespace

std::wstring RemoteDirectoryOf(const std::wstring& sSetting)
{
    std::wstring sDir = CProjectory::TrimText(sSetting);
    std::replace(sDir.begin(), sDir.end(), L'\\', L'/');
    if (sDir.empty() || sDir.front() != L'/')
        sDir.insert(sDir.begin(), L'/');
    if (sDir.back() != L'/')
        sDir += L'/';
    return sDir;
}

std::optional<SProjectRemote> ConnectProjectRemote(QM::SDK::IApplication* pApp, const std::wstring& sConnection,
                                                   const std::wstring& sDirectory)
{
    const std::wstring sName = CProjectory::TrimText(sConnection);
    // "<Create new>" is what the choices offer for making a connection; a project file that
    // holds it names none.
    if (sName.empty() || sName == kCreateNewConnection)
    {
        Win::MessageBox(nullptr, CProjectory::Translate("FTP connection is undefined!"));
        return std::nullopt;
    }
    SProjectRemote remote;
    std::wstring sBase;
    try
    {
        if (QM::Explorer::IExplorer* pExplorer = QM::Explorer::FindExplorer(pApp))
            if (QM::Explorer::IExplorerConnection* pConnection = pExplorer->GetConnection(sName))
                if (QM::Explorer::IExplorerClient* pClient = pConnection->GetClient())
                    if ((remote.pSession = pClient->GetSession()))
                        pConnection->GetBaseFolder(sBase);
    }
    catch (const std::exception&)
    {
        remote.pSession = nullptr;
    }
    if (!remote.pSession)
    {
        Win::MessageBox(nullptr, L"Cannot find connection " + sName + L". Check it in Explorer tab.");
        return std::nullopt;
    }
    // The directory starts with "/": a base folder ending with one ("/" itself) gives it once.
    while (!sBase.empty() && sBase.back() == L'/')
        sBase.pop_back();
    remote.sRemoteRoot = sBase + RemoteDirectoryOf(sDirectory);
    return remote;
}

std::optional<std::wstring> RelativeToProject(const std::wstring& sPath, const std::wstring& sProjectFolder)
{
    if (sPath.empty() || sProjectFolder.empty() || !Win::PathIsInFolder(sPath, sProjectFolder) ||
        Win::PathsEqual(sPath, sProjectFolder))
        return std::nullopt;
    // Both normalised, so that the folder's text is the start of the path's.
    const std::wstring sFolder = WithTrailingSlash(Win::Path::Normalize(sProjectFolder));
    const std::wstring sFull = Win::Path::Normalize(sPath);
    if (sFull.size() <= sFolder.size() || sFull.compare(0, sFolder.size(), sFolder) != 0)
        return std::nullopt;
    std::wstring sRelative = sFull.substr(sFolder.size());
    while (!sRelative.empty() && Win::Path::IsSeparator(sRelative.front()))
        sRelative.erase(0, 1);
    if (sRelative.empty())
        return std::nullopt;
    return sRelative;
}

namespace
{

// The project file among other ticked nodes: it holds this machine's paths and the open
// project's state, so it goes up or comes down only when it is the one node chosen.
bool LeftOutAsProjectFile(const std::vector<STransferItem>& aNodes, const std::wstring& sLocal,
                          const std::wstring& sProjectFile)
{
    return aNodes.size() > 1 && !sProjectFile.empty() && Win::PathsEqual(sLocal, sProjectFile);
}

} // namespace

std::vector<STransferEntry> MakeUploadList(const std::vector<STransferItem>& aNodes, const std::wstring& sProjectFolder,
                                           const std::wstring& sRemoteRoot, const std::wstring& sProjectFile)
{
    std::vector<STransferEntry> aList;
    for (const STransferItem& node : aNodes)
    {
        const std::optional<std::wstring> sRelative = RelativeToProject(node.sRemote, sProjectFolder);
        if (!sRelative || LeftOutAsProjectFile(aNodes, node.sRemote, sProjectFile))
            continue;
        std::wstring sRemote = sRemoteRoot + *sRelative;
        std::replace(sRemote.begin(), sRemote.end(), L'\\', L'/');
        aList.push_back(STransferEntry{node.sRemote, sRemote, node.nFolder});
    }
    if (!aList.empty())
        aList.insert(aList.begin(), STransferEntry{sRemoteRoot, sRemoteRoot, 1});
    return aList;
}

std::vector<STransferEntry> MakeDownloadList(const std::vector<STransferItem>& aNodes,
                                             const std::wstring& sProjectFolder, const std::wstring& sRemoteRoot,
                                             const std::wstring& sProjectFile)
{
    std::wstring sRoot = sRemoteRoot;
    ReplaceAll(sRoot, L"//", L"/");
    if (sRoot.empty() || sRoot.back() != L'/')
        sRoot += L'/';
    const std::wstring sFolder = WithTrailingSlash(sProjectFolder);
    std::vector<STransferEntry> aList;
    for (const STransferItem& node : aNodes)
    {
        std::wstring sRemote = node.sRemote;
        ReplaceAll(sRemote, L"//", L"/");
        // Only the part below the remote root maps into the project, and only when the local
        // path it gives still lies there.
        if (sRemote.size() <= sRoot.size() || sRemote.compare(0, sRoot.size(), sRoot) != 0)
            continue;
        const std::wstring sLocal = sFolder + sRemote.substr(sRoot.size());
        if (!RelativeToProject(sLocal, sFolder) || LeftOutAsProjectFile(aNodes, sLocal, sProjectFile))
            continue;
        if (aList.empty())
            aList.push_back(STransferEntry{sFolder, std::wstring(), 1});
        aList.push_back(STransferEntry{sLocal, sRemote, node.nFolder});
    }
    return aList;
}

// The commands ---------------------------------------------------------------------------------------------

CTransferPrjCmd::CTransferPrjCmd(const std::wstring& sCaption, int nKey, QM::SDK::IApplication* pApp,
                                 CProjectory* pProjectory, Win::HICON hIcon)
    : CEmptyCmd(sCaption, hIcon), m_pApp(pApp), m_pProjectory(pProjectory), m_nKey(nKey)
{
}

std::vector<QM::SDK::SHotKey> CTransferPrjCmd::GetDefaultHotKeys()
{
    return {{m_nKey, QM::SDK::kHotKeyShift | QM::SDK::kHotKeyAlt}};
}

void CTransferPrjCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_pProjectory && m_pProjectory->IsOpened());
}

std::wstring CTransferPrjCmd::TargetPath()
{
    return ActiveDocumentPath(m_pApp);
}

std::optional<CTransferPrjCmd::SRun> CTransferPrjCmd::Begin()
{
    SRun run;
    run.sFolder = WithTrailingSlash(m_pProjectory ? m_pProjectory->GetProjectFolder() : std::wstring());
    if (run.sFolder.empty())
        return std::nullopt;
    std::optional<SProjectRemote> remote =
        ConnectProjectRemote(m_pApp, m_pProjectory->GetFtpConnection(), m_pProjectory->GetFtpDir());
    if (!remote)
        return std::nullopt;
    run.remote = *remote;
    run.sTarget = PreselectedPath(m_pApp, run.sFolder, TargetPath());
    return run;
}

CUploadPrjCmd::CUploadPrjCmd(QM::SDK::IApplication* pApp, CProjectory* pProjectory, Win::HICON hIcon)
    : CTransferPrjCmd(L"Upload", 'U', pApp, pProjectory, hIcon)
{
}

void CUploadPrjCmd::Execute(int)
{
    const std::optional<SRun> run = Begin();
    if (!run)
        return;
    const std::wstring& sFolder = run->sFolder;
    STransferItem top{Win::Path::FileName(sFolder.substr(0, sFolder.size() - 1)), std::wstring(), 1, 0, {}};
    if (top.sName.empty())
        top.sName = sFolder;
    ListFolder(sFolder, top, false);
    const std::vector<STransferItem> aTicked = RunDialog(this, top, run->sTarget, "Upload");
    const std::vector<STransferEntry> aList =
        MakeUploadList(aTicked, sFolder, run->remote.sRemoteRoot, m_pProjectory->GetProjectFilePath());
    if (!aList.empty())
        run->remote.pSession->Upload(aList);
}

void CUploadPrjCmd::ListFolder(const std::wstring& sPath, STransferItem& tree, bool bRecursive)
{
    std::vector<Win::SDirEntry> aEntries;
    try
    {
        aEntries = Win::ListDirectory(sPath);
    }
    catch (const std::exception&)
    {
        return; // an unreadable folder offers nothing
    }
    const std::wstring sFolder = WithTrailingSlash(sPath);
    for (const Win::SDirEntry& entry : aEntries)
    {
        if (entry.bIsFolder && m_pProjectory->IsIgnoredFolder(entry.sName))
            continue;
        STransferItem& node =
            tree.aChildren.emplace_back(STransferItem{entry.sName, sFolder + entry.sName, entry.bIsFolder ? 1 : 0, 0, {}});
        if (!entry.bIsFolder)
            continue;
        if (bRecursive)
            ListFolder(node.sRemote, node, true);
        else
            node.aChildren.push_back(STransferItem{});
    }
}

Win::HICON CUploadPrjCmd::IconOf(const STransferItem& node)
{
    const std::wstring sPath = node.sRemote.empty() ? m_pProjectory->GetProjectFolder() : node.sRemote;
    return m_pProjectory->GetFileIconIndex(sPath);
}

CDownloadPrjCmd::CDownloadPrjCmd(QM::SDK::IApplication* pApp, CProjectory* pProjectory, Win::HICON hIcon)
    : CTransferPrjCmd(L"Download", 'D', pApp, pProjectory, hIcon)
{
}

void CDownloadPrjCmd::Execute(int)
{
    m_pSession = nullptr;
    std::optional<SRun> run = Begin();
    if (!run)
        return;
    m_pSession = run->remote.pSession;
    std::replace(run->sTarget.begin(), run->sTarget.end(), L'\\', L'/');
    STransferItem listed;
    m_pSession->List(run->remote.sRemoteRoot, listed, false);
    STransferItem top{listed.sName.empty() ? run->remote.sRemoteRoot : listed.sName, listed.sRemote, 1, 0, {}};
    CopyListed(listed, top);
    const std::vector<STransferItem> aTicked = RunDialog(this, top, run->sTarget, "Download");
    const std::vector<STransferEntry> aList =
        MakeDownloadList(aTicked, run->sFolder, run->remote.sRemoteRoot, m_pProjectory->GetProjectFilePath());
    if (!aList.empty())
        m_pSession->Download(aList);
}

void CDownloadPrjCmd::ListFolder(const std::wstring& sPath, STransferItem& tree, bool bRecursive)
{
    if (!m_pSession)
        return;
    STransferItem listed;
    m_pSession->List(sPath, listed, bRecursive);
    CopyListed(listed, tree);
}

Win::HICON CDownloadPrjCmd::IconOf(const STransferItem& node)
{
    // Remote entries have no local file: a folder takes the project folder's icon, a file the
    // icon of its type.
    return m_pProjectory->GetFileIconIndex(node.nFolder ? m_pProjectory->GetProjectFolder() : node.sName);
}

} // namespace QM::Projectory
