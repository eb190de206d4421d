#pragma once
// Upload and download of project files: the commands "Upload" and "Download" (with their
// toolbar twins that have no hot key), the connection to the project's remote folder they share
// with upload on save, the mapping of local and remote paths, and the transfer lists handed to
// the remote-folder component. User-interface thread only.

#include "Interface/Explorer/IExplorer.h"
#include "Interface/SDK/ICommand.h"

#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Projectory
{

class CProjectory;

using QM::Explorer::STransferEntry;
using QM::Explorer::STransferItem;

// Fills a folder of a transfer tree: appends below `tree` one node per entry of the folder
// `sPath`; not recursive, every sub-folder gets one placeholder child (empty name, not a
// folder) that stands for its unlisted content; recursive, its content to any depth.
class CTransferFilesGetter
{
public:
    virtual void ListFolder(const std::wstring& sPath, STransferItem& tree, bool bRecursive) = 0;
    // The picture the dialog shows for a node; null for none.
    virtual Win::HICON IconOf(const STransferItem& node) = 0;
    // Whether a ticked folder goes to the transfer as one entry (QM::Explorer::kWholeFolder),
    // which the transfer lists on its own thread, instead of being listed when OK is pressed.
    virtual bool ListsTickedFoldersOnTransfer() const { return false; }

protected:
    ~CTransferFilesGetter() = default;
};

// The connection choices' entry for making a connection: never the name of one.
inline constexpr const wchar_t* kCreateNewConnection = L"<Create new>";

// A placeholder marks a folder whose content is not listed yet.
inline bool IsPlaceholder(const STransferItem& node)
{
    return node.sName.empty() && node.nFolder == 0;
}

// The remote folder of the project: the session and the remote root (the connection's base
// folder followed by the project's remote directory, ending with "/").
struct SProjectRemote
{
    QM::Explorer::IExplorerSession* pSession = nullptr;
    std::wstring sRemoteRoot;
};

// The project's remote directory setting as a path: trimmed, "\" made "/", starting and ending
// with "/" ("/" when empty).
std::wstring RemoteDirectoryOf(const std::wstring& sSetting);

// Connects to the connection the project names (its name and remote directory settings given):
// "FTP connection is undefined!" for a name that is blank or the choice "<Create new>", "Cannot
// find connection NAME. Check it in Explorer tab." when the component, the connection or its
// session is missing or fails; nothing then.
std::optional<SProjectRemote> ConnectProjectRemote(QM::SDK::IApplication* pApp, const std::wstring& sConnection,
                                                   const std::wstring& sDirectory);

// The part of the path below the project folder (which ends with "/"), without a leading "/";
// nothing when the path does not lie in that folder or is the folder itself.
std::optional<std::wstring> RelativeToProject(const std::wstring& sPath, const std::wstring& sProjectFolder);

// The upload list of the ticked local nodes (the dialog's top node left out): headed by
// {remote root, remote root, 1}, then each node that lies in the project folder with the remote
// root followed by its relative path ("\" made "/"); empty when no node is sent. The project
// file (sProjectFile) goes only when it is the one node ticked: it holds this machine's paths,
// and a folder ticked whole must not send it.
std::vector<STransferEntry> MakeUploadList(const std::vector<STransferItem>& aNodes, const std::wstring& sProjectFolder,
                                           const std::wstring& sRemoteRoot, const std::wstring& sProjectFile = {});
// The download list of the ticked remote nodes: headed by {project folder, "", 1}, then each
// node below the remote root with the project folder followed by its part below the root ("//"
// made "/" in the remote path). A remote path that does not lie below the root maps nowhere and
// is left out, so no listed name can aim outside the project. Nothing writes over the open
// project's file (sProjectFile) unless it is the one node ticked.
std::vector<STransferEntry> MakeDownloadList(const std::vector<STransferItem>& aNodes,
                                             const std::wstring& sProjectFolder, const std::wstring& sRemoteRoot,
                                             const std::wstring& sProjectFile = {});

// What the upload and download commands share: greyed without a project, the connection and
// the target path of a run.
class CTransferPrjCmd : public QM::SDK::CEmptyCmd, public CTransferFilesGetter
{
public:
    // nKey: the letter of the hot key with Shift and Alt.
    CTransferPrjCmd(const std::wstring& sCaption, int nKey, QM::SDK::IApplication* pApp, CProjectory* pProjectory,
                    Win::HICON hIcon);

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCategory() override { return L"Project"; }
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

protected:
    // The project folder (ending with "/"), the remote folder and what the dialog ticks first,
    // relative to the project folder; nothing without a project or a connection (which says
    // why).
    struct SRun
    {
        std::wstring sFolder;
        SProjectRemote remote;
        std::wstring sTarget;
    };
    std::optional<SRun> Begin();
    // What the dialog ticks first: the active document's path (empty when there is none).
    virtual std::wstring TargetPath();

    QM::SDK::IApplication* m_pApp;
    CProjectory* m_pProjectory;

private:
    int m_nKey;
};

// "Upload" (Shift+Alt+U): the user ticks files and folders of the project folder in the dialog
// and they go to the project's remote folder.
class CUploadPrjCmd : public CTransferPrjCmd
{
public:
    CUploadPrjCmd(QM::SDK::IApplication* pApp, CProjectory* pProjectory, Win::HICON hIcon);
    std::wstring GetCommandName() override { return L"CUploadPrjCmd"; }
    void Execute(int) override;

    void ListFolder(const std::wstring& sPath, STransferItem& tree, bool bRecursive) override;
    Win::HICON IconOf(const STransferItem& node) override;
};

// The Project bar's "Upload": no hot key, always preselects the bar's selected item.
class CUploadPrjNoHotkeyCmd : public CUploadPrjCmd
{
public:
    using CUploadPrjCmd::CUploadPrjCmd;
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {}; }
    std::wstring GetCategory() override { return L"-"; }
    std::wstring GetCommandName() override { return L"CUploadPrjNoHotkeyCmd"; }

protected:
    std::wstring TargetPath() override { return {}; }
};

// "Download" (Shift+Alt+D): the user ticks entries of the remote folder, listed as folders open,
// and they are fetched into the project folder.
class CDownloadPrjCmd : public CTransferPrjCmd
{
public:
    CDownloadPrjCmd(QM::SDK::IApplication* pApp, CProjectory* pProjectory, Win::HICON hIcon);
    std::wstring GetCommandName() override { return L"CDownloadPrjCmd"; }
    void Execute(int) override;

    void ListFolder(const std::wstring& sPath, STransferItem& tree, bool bRecursive) override;
    Win::HICON IconOf(const STransferItem& node) override;
    // A large remote folder is listed by the download, not while the user waits for OK.
    bool ListsTickedFoldersOnTransfer() const override { return true; }

protected:
    // The session of the run under way (not owned), cleared at the start of each run.
    QM::Explorer::IExplorerSession* m_pSession = nullptr;
};

class CDownloadPrjNoHotkeyCmd : public CDownloadPrjCmd
{
public:
    using CDownloadPrjCmd::CDownloadPrjCmd;
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {}; }
    std::wstring GetCategory() override { return L"-"; }
    std::wstring GetCommandName() override { return L"CDownloadPrjNoHotkeyCmd"; }

protected:
    std::wstring TargetPath() override { return {}; }
};

} // namespace QM::Projectory
