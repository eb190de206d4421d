#pragma once
// The remote-folder component "IExplorer": the user's FTP, FTPS and SFTP connections, and for
// each a session that lists remote folders (at once, on the user-interface thread) and carries
// out transfer lists (on a worker thread of the host, one list after another, reporting through
// the status bar, the Output bar and one message at the end).

#include "Interface/Explorer/IExplorer.h"
#include "Wanderbox/Components/Connections.h"
#include "Wanderbox/Components/RemoteClient.h"
#include "Wanderbox/Components/Transfers.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace QM::Wanderbox
{

class CWanderboxComponent;
class CTransferQueue;
class CExplorerPage;

// One connection as the project manager sees it: the connection, its accessor and its session
// in one object, which lives as long as the component (a caller may keep the session pointer
// while its dialog runs). A connection removed from the list gives no session any more.
class CConnectionFace : public QM::Explorer::IExplorerConnection,
                        public QM::Explorer::IExplorerClient,
                        public QM::Explorer::IExplorerSession
{
public:
    CConnectionFace(CWanderboxComponent& owner, std::wstring sName) : m_owner(owner), m_sName(std::move(sName)) {}
    virtual ~CConnectionFace();

    void GetBaseFolder(std::wstring& sFolder) override;
    QM::Explorer::IExplorerClient* GetClient() override { return this; }
    QM::Explorer::IExplorerSession* GetSession() override;
    void Upload(const std::vector<QM::Explorer::STransferEntry>& aEntries) override;
    void List(const std::wstring& sRemote, QM::Explorer::STransferItem& tree, bool bRecursive) override;
    void Download(const std::vector<QM::Explorer::STransferEntry>& aEntries) override;

    // The settings changed: the open listing connection goes.
    void Forget() { m_pLister.reset(); }

private:
    void ListInto(CRemoteClient& client, const std::wstring& sFolder, QM::Explorer::STransferItem& node,
                  bool bRecursive, std::wstring& sFailure);

    CWanderboxComponent& m_owner;
    std::wstring m_sName;
    // Shared with a listing under way, which keeps it through a Forget in its questions' loops.
    std::shared_ptr<CRemoteClient> m_pLister;
};

class CWanderboxComponent : public QM::Explorer::IExplorer, public QM::Explorer::IRemoteFolders
{
public:
    CWanderboxComponent();
    ~CWanderboxComponent() override;

    // IApplicationComponent
    void InitComponent(QM::SDK::IApplication* pApp) override;
    std::wstring GetComponentName() override { return QM::Explorer::kExplorerComponentName; }

    // IExplorer
    void GetConnectionNames(std::vector<std::wstring>& aNames) override;
    QM::Explorer::IExplorerConnection* GetConnection(const std::wstring& sName) override;

    // IRemoteFolders: no remote file is opened for editing here, so there are no temporary
    // copies; files are opened again as any other.
    bool GetRestoreRemoteFiles() override { return true; }
    std::vector<std::wstring> GetTemporaryFolders() override { return {}; }

    // The list as the page edits it. SetConnections stores it (passwords in the secret store,
    // a removed connection's with it) and fires sigExplorerChanged when it changed. Returns the
    // reason it refused the list (a name no connection may have), else empty.
    const std::vector<SConnection>& GetConnections() const { return m_aConnections; }
    std::wstring SetConnections(std::vector<SConnection> aList);
    const SConnection* FindConnection(const std::wstring& sName) const;
    // The connection as a session is to use it: one whose password is not stored has it asked
    // for at its first use in this run (kept in memory from then on); nothing when there is no
    // such connection or the user cancelled the question.
    std::optional<SConnection> ConnectionToUse(const std::wstring& sName);

    // Fired on the user-interface thread when a transfer list has been carried out, after its
    // message.
    boost::signals2::signal<void(const STransferReport&)> sigTransferDone;
    // Whether a list is waiting or under way.
    bool IsTransferring() const;

    // The file that holds the known SSH host keys: ~/.ssh/known_hosts.
    static std::wstring KnownHostsFile();
    // Asks the user whether to keep an unknown host key; from a worker thread the question goes
    // to the user-interface thread and the worker waits for the answer.
    static bool AskHostKey(const std::wstring& sAddress, const std::wstring& sFingerprint);

    QM::SDK::IApplication* GetApplication() const { return m_pApp; }
    // The page "IDE/Explorer" (declared by InitComponent).
    CExplorerPage* GetPage() const { return m_pPage.get(); }
    void Enqueue(bool bUpload, const SConnection& connection, std::vector<QM::Explorer::STransferEntry> aList);

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    std::vector<SConnection> m_aConnections;
    // The connections whose unstored password was asked for in this run.
    std::set<std::wstring> m_asked;
    std::map<std::wstring, std::unique_ptr<CConnectionFace>> m_faces;
    std::shared_ptr<CTransferQueue> m_pQueue;
    std::unique_ptr<CExplorerPage> m_pPage;
};

} // namespace QM::Wanderbox
