#pragma once
// The remote-folder component (stored under "IExplorer"), an optional outside library that keeps
// FTP connections. It may be absent: every caller finds it through FindExplorer and bears its
// absence (no connection names, no session).

#include "Interface/SDK/IApplication.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::Explorer
{

// The name under which the component is stored.
inline constexpr const wchar_t* kExplorerComponentName = L"IExplorer";

// nFolder of an entry that stands for a folder and everything below it: the transfer lists it
// when it starts, on its own thread (a download).
inline constexpr int kWholeFolder = 2;

// One entry of a transfer: a local file or folder and its remote path.
struct STransferEntry
{
    std::wstring sLocal;
    std::wstring sRemote;
    int nFolder = 0;
};

// One node of a remote listing.
struct STransferItem
{
    std::wstring sName;
    std::wstring sRemote;
    int nFolder = 0;
    int nIcon = 0;
    std::vector<STransferItem> aChildren;
};

// A transfer session of a connection (not owned by the caller).
class IExplorerSession
{
public:
    virtual void Upload(const std::vector<STransferEntry>& aEntries) = 0;
    virtual void List(const std::wstring& sRemote, STransferItem& tree, bool bRecursive) = 0;
    virtual void Download(const std::vector<STransferEntry>& aEntries) = 0;

protected:
    ~IExplorerSession() = default;
};

class IExplorerClient
{
public:
    // The transfer session, or null when the connection cannot be used.
    virtual IExplorerSession* GetSession() = 0;

protected:
    ~IExplorerClient() = default;
};

class IExplorerConnection
{
public:
    // The remote base folder.
    virtual void GetBaseFolder(std::wstring& sFolder) = 0;
    virtual IExplorerClient* GetClient() = 0;

protected:
    ~IExplorerConnection() = default;
};

class IExplorer : public QM::SDK::IApplicationComponent
{
public:
    // The connections changed.
    boost::signals2::signal<void()> sigExplorerChanged;
    // A download has ended (user-interface thread): the local files and folders it wrote, in
    // the order of its list.
    boost::signals2::signal<void(const std::vector<std::wstring>&)> sigDownloaded;

    virtual void GetConnectionNames(std::vector<std::wstring>& aNames) = 0;
    // The connection of that name; null (or an exception) when there is none.
    virtual IExplorerConnection* GetConnection(const std::wstring& sName) = 0;
};

// What the recent files need of the component: whether files that came from a remote location
// are opened again, and the local folders where it keeps its temporary copies of remote files.
class IRemoteFolders
{
public:
    virtual bool GetRestoreRemoteFiles() = 0;
    virtual std::vector<std::wstring> GetTemporaryFolders() = 0;

protected:
    virtual ~IRemoteFolders() = default;
};

// The installed component, or null. Any failure of the lookup counts as absence.
inline IExplorer* FindExplorer(QM::SDK::IApplication* pApp)
{
    try
    {
        for (const auto& pComponent : pApp ? pApp->GetComponents(kExplorerComponentName)
                                           : std::vector<QM::SDK::IApplication::ComponentPtr>())
            if (auto* pExplorer = dynamic_cast<IExplorer*>(pComponent.get()))
                return pExplorer;
    }
    catch (const std::exception&)
    {
    }
    return nullptr;
}

} // namespace QM::Explorer
