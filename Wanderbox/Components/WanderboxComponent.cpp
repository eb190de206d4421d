#include "Wanderbox/Components/WanderboxComponent.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IStatusBar.h"
#include "Interface/SDK/IThread.h"
#include "Logger/Logger.h"
#include "Wanderbox/Components/ExplorerPage.h"
#include "Polyglot/Polyglot.h"
#include "Wanderbox/Components/RemotePaths.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace QM::Wanderbox
{

using QM::Explorer::STransferEntry;
using QM::Explorer::STransferItem;
using QM::Polyglot::CPolyglot;

namespace
{

QM::SDK::IOutputBar* OutputBar(QM::SDK::IApplication* pApp)
{
    QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr;
    return pFrame ? pFrame->GetOutputBar() : nullptr;
}

void OutputLine(QM::SDK::IApplication* pApp, const std::wstring& sText, int nKind)
{
    if (QM::SDK::IOutputBar* pBar = OutputBar(pApp))
        pBar->AddLine(sText, nKind);
}

bool AskOnThisThread(const std::wstring& sAddress, const std::wstring& sFingerprint)
{
    const std::wstring sText = CPolyglot::LoadStr(L"The server shows a host key that is not known:") + L"\n" +
                               sAddress + L"\n" + sFingerprint + L"\n\n" +
                               CPolyglot::LoadStr(L"Keep the key and connect?");
    return Win::MessageBox(nullptr, sText, CPolyglot::LoadStr(L"Unknown host key"), Win::MB_YESNO | Win::MB_ICONQUESTION) ==
           Win::IDYES;
}

// Asks for the password of a connection whose password is not stored: a line of text, the
// password field and OK / Cancel.
class CPasswordDialog : public Win::CDialog
{
public:
    static constexpr Win::UINT kPasswordField = 101;

    explicit CPasswordDialog(const SConnection& connection)
        : CDialog(CPolyglot::LoadStr(L"Password"), 380, 110), m_connection(connection)
    {
    }
    const std::wstring& GetPassword() const { return m_sPassword; }

protected:
    bool OnInitDialog() override
    {
        const std::wstring sWho = m_connection.sUser.empty() ? m_connection.Address()
                                                             : m_connection.sUser + L" " + m_connection.Address();
        AddStatic(CPolyglot::LoadStr(L"The password for") + L" " + sWho + L":", Win::RECT{10, 10, 370, 44},
                  Win::SS_LEFT | Win::SS_NOPREFIX);
        AddEdit(kPasswordField, Win::RECT{10, 46, 370, 68}, Win::ES_AUTOHSCROLL | Win::ES_PASSWORD);
        AddButton(Win::IDOK, CPolyglot::LoadStr(L"OK"), Win::RECT{214, 78, 288, 102}, Win::BS_DEFPUSHBUTTON);
        AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"Cancel"), Win::RECT{296, 78, 370, 102});
        return true;
    }
    void OnOK() override
    {
        m_sPassword = GetDlgItemText(kPasswordField);
        EndDialog(Win::IDOK);
    }

private:
    const SConnection& m_connection;
    std::wstring m_sPassword;
};

} // namespace

// The transfer lists waiting and the one under way. Shared by the component and the worker, so
// that neither outlives what it uses; what reaches windows is posted to the user-interface
// thread and finds the component through the queue (null once it is gone).
class CTransferQueue : public std::enable_shared_from_this<CTransferQueue>
{
public:
    struct SJob
    {
        bool bUpload = true;
        SConnection connection;
        std::vector<STransferEntry> aList;
    };

    explicit CTransferQueue(CWanderboxComponent* pOwner) : m_pOwner(pOwner) {}

    void Add(SJob job);
    void Work();
    void Stop();
    bool IsBusy()
    {
        std::lock_guard lock(m_mutex);
        return m_bRunning || !m_jobs.empty();
    }
    void Disown()
    {
        Stop();
        m_pOwner = nullptr; // user-interface thread, as every reader of it
    }

private:
    void ShowProgress(std::size_t nDone, std::size_t nTotal, const std::wstring& sPath);
    void Finish(STransferReport report);
    bool AskHostKey(const std::wstring& sAddress, const std::wstring& sFingerprint);

    CWanderboxComponent* m_pOwner; // user-interface thread only
    QM::SDK::IStatusBarLayer* m_pLayer = nullptr; // user-interface thread only
    std::mutex m_mutex;
    std::deque<SJob> m_jobs;
    bool m_bRunning = false;
    bool m_bStop = false;
    CRemoteClient* m_pClient = nullptr;
    std::shared_ptr<QM::SDK::IThreadCtrl> m_pThread;
};

class CTransferTask : public QM::SDK::IThread
{
public:
    explicit CTransferTask(std::shared_ptr<CTransferQueue> pQueue) : m_pQueue(std::move(pQueue)) {}
    void Release() override { delete this; }
    void Run() override { m_pQueue->Work(); }
    int GetPriority() override { return 0; }
    std::wstring GetThreadName() override { return L"CTransferTask"; }

private:
    std::shared_ptr<CTransferQueue> m_pQueue;
};

void CTransferQueue::Add(SJob job)
{
    QM::SDK::IApplication* pApp = m_pOwner ? m_pOwner->GetApplication() : nullptr;
    QM::SDK::IThreadManager* pThreads = pApp ? pApp->GetThreadManager() : nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_bRunning)
            return; // the worker takes it after the lists before it
        m_bRunning = true;
        m_bStop = false;
        if (pThreads)
        {
            m_pThread = pThreads->StartThread(new CTransferTask(shared_from_this()), true);
            if (m_pThread)
            {
                m_pThread->Resume();
                return;
            }
        }
    }
    // Without the host's threads (a component tried alone) the list runs at once.
    Work();
}

void CTransferQueue::Work()
{
    for (;;)
    {
        SJob job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty() || m_bStop)
            {
                m_jobs.clear();
                m_bRunning = false;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        std::weak_ptr<CTransferQueue> pWeak = weak_from_this();
        CRemoteClient client(job.connection, CWanderboxComponent::KnownHostsFile(),
                             [this](const std::wstring& sAddress, const std::wstring& sFingerprint)
                             { return AskHostKey(sAddress, sFingerprint); });
        {
            std::lock_guard lock(m_mutex);
            m_pClient = &client;
        }
        const FProgress fnProgress = [this](std::size_t nDone, std::size_t nTotal, const std::wstring& sPath)
        { ShowProgress(nDone, nTotal, sPath); };
        STransferReport report;
        try
        {
            report = job.bUpload ? RunUpload(client, job.aList, fnProgress) : RunDownload(client, job.aList, fnProgress);
        }
        catch (const std::exception& e)
        {
            report.bUpload = job.bUpload;
            report.sAddress = job.connection.Address();
            for (const STransferEntry& entry : job.aList)
                report.aEntries.push_back({entry, false, Win::FromUtf8(e.what())});
        }
        {
            std::lock_guard lock(m_mutex);
            m_pClient = nullptr;
        }
        Finish(std::move(report));
    }
}

void CTransferQueue::Stop()
{
    std::lock_guard lock(m_mutex);
    m_bStop = true;
    if (m_pClient)
        m_pClient->RequestStop();
}

void CTransferQueue::ShowProgress(std::size_t nDone, std::size_t nTotal, const std::wstring& sPath)
{
    std::wstring sText = std::to_wstring(nDone + 1) + L" of " + std::to_wstring(nTotal) + L"  " + sPath;
    Win::PostToUIThread(
        [pWeak = weak_from_this(), sText = std::move(sText)]
        {
            auto pThis = pWeak.lock();
            if (!pThis || !pThis->m_pOwner)
                return;
            QM::SDK::IMainFrame* pFrame = pThis->m_pOwner->GetApplication()->GetMainFrame();
            QM::SDK::IStatusBarHandler* pStatus = pFrame ? pFrame->GetStatusBarHandler() : nullptr;
            if (!pStatus)
                return;
            if (pThis->m_pLayer)
                pThis->m_pLayer->Release();
            pThis->m_pLayer = pStatus->AddLayer(0, sText);
        });
}

void CTransferQueue::Finish(STransferReport report)
{
    Win::PostToUIThread(
        [pWeak = weak_from_this(), report = std::move(report)]
        {
            auto pThis = pWeak.lock();
            if (!pThis || !pThis->m_pOwner)
                return;
            if (pThis->m_pLayer)
                pThis->m_pLayer->Release();
            pThis->m_pLayer = nullptr;
            QM::SDK::IApplication* pApp = pThis->m_pOwner->GetApplication();
            for (const SEntryResult& result : report.aEntries)
                if (!result.bOk)
                    OutputLine(pApp, FailureLine(result, report.bUpload), QM::SDK::IOutputWnd::kindError);
            const std::wstring sSummary = ReportSummary(report);
            OutputLine(pApp, sSummary, QM::SDK::IOutputWnd::kindStatus);
            if (report.Failed() > 0)
                Win::MessageBox(nullptr, sSummary, {}, Win::MB_OK | Win::MB_ICONWARNING);
            if (!report.bUpload && pThis->m_pOwner)
            {
                std::vector<std::wstring> aWritten;
                for (const SEntryResult& result : report.aEntries)
                    if (result.bOk && !result.entry.sRemote.empty())
                        aWritten.push_back(result.entry.sLocal);
                pThis->m_pOwner->sigDownloaded(aWritten);
            }
            if (pThis->m_pOwner)
                pThis->m_pOwner->sigTransferDone(report);
        });
}

bool CTransferQueue::AskHostKey(const std::wstring& sAddress, const std::wstring& sFingerprint)
{
    // The worker waits for the user-interface thread, with a way out: a stop request (the
    // program ending) answers no.
    struct SAnswer
    {
        std::mutex mutex;
        std::condition_variable cv;
        int nAnswer = -1;
    };
    auto pAnswer = std::make_shared<SAnswer>();
    const bool bPosted = Win::PostToUIThread(
        [pAnswer, sAddress, sFingerprint]
        {
            const bool bYes = AskOnThisThread(sAddress, sFingerprint);
            std::lock_guard lock(pAnswer->mutex);
            pAnswer->nAnswer = bYes ? 1 : 0;
            pAnswer->cv.notify_all();
        });
    if (!bPosted)
        return false;
    std::unique_lock lock(pAnswer->mutex);
    while (pAnswer->nAnswer < 0)
    {
        pAnswer->cv.wait_for(lock, std::chrono::milliseconds(100));
        std::lock_guard stop(m_mutex);
        if (m_bStop)
            return false;
    }
    return pAnswer->nAnswer == 1;
}

// The connection's face ---------------------------------------------------------------------------------

CConnectionFace::~CConnectionFace() = default;

void CConnectionFace::GetBaseFolder(std::wstring& sFolder)
{
    const SConnection* pConnection = m_owner.FindConnection(m_sName);
    sFolder = pConnection ? pConnection->sBaseFolder : std::wstring();
}

QM::Explorer::IExplorerSession* CConnectionFace::GetSession()
{
    const SConnection* pConnection = m_owner.FindConnection(m_sName);
    if (!pConnection)
        return nullptr;
    if (const std::wstring sWhy = pConnection->Unusable(); !sWhy.empty())
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"Remote folder: the connection \"" + m_sName + L"\" cannot be used: " + sWhy);
        return nullptr;
    }
    return this;
}

void CConnectionFace::Upload(const std::vector<STransferEntry>& aEntries)
{
    if (aEntries.empty())
        return;
    if (std::optional<SConnection> connection = m_owner.ConnectionToUse(m_sName))
        m_owner.Enqueue(true, *connection, aEntries);
}

void CConnectionFace::Download(const std::vector<STransferEntry>& aEntries)
{
    if (aEntries.empty())
        return;
    if (std::optional<SConnection> connection = m_owner.ConnectionToUse(m_sName))
        m_owner.Enqueue(false, *connection, aEntries);
}

void CConnectionFace::ListInto(CRemoteClient& client, const std::wstring& sFolder, STransferItem& node, bool bRecursive,
                               std::wstring& sFailure)
{
    std::vector<SListedEntry> aEntries;
    std::vector<std::pair<std::wstring, std::wstring>> aRefused;
    const SResult result = client.List(sFolder, aEntries, aRefused);
    for (const auto& [sName, sWhy] : aRefused)
        OutputLine(m_owner.GetApplication(), L"List failed: " + WithSlash(sFolder) + sName + L": " + sWhy,
                   QM::SDK::IOutputWnd::kindError);
    if (!result.bOk)
    {
        if (sFailure.empty())
            sFailure = WithSlash(sFolder) + L": " + result.sReason;
        return;
    }
    for (const SListedEntry& entry : aEntries)
    {
        STransferItem child;
        child.sName = entry.sName;
        child.sRemote = WithSlash(sFolder) + entry.sName;
        child.nFolder = entry.bFolder ? 1 : 0;
        if (entry.bFolder && bRecursive)
            ListInto(client, child.sRemote, child, true, sFailure);
        node.aChildren.push_back(std::move(child));
    }
}

void CConnectionFace::List(const std::wstring& sRemote, STransferItem& tree, bool bRecursive)
{
    tree.sName = NameOf(sRemote);
    tree.sRemote = sRemote;
    tree.nFolder = 1;
    tree.aChildren.clear();
    // Listing runs on the user-interface thread, so the host key's question and the password's
    // are asked here, each in a loop of its own in which the user may change the connections
    // (the list is then made anew and the open connection dropped): the listing works on its own
    // copy of the connection and holds the client it lists with until it is done.
    const std::optional<SConnection> connection = m_owner.ConnectionToUse(m_sName);
    if (!connection)
        return;
    Win::CWaitCursor wait;
    if (!m_pLister)
        m_pLister = std::make_shared<CRemoteClient>(*connection, CWanderboxComponent::KnownHostsFile(), &AskOnThisThread);
    const std::shared_ptr<CRemoteClient> pLister = m_pLister;
    std::wstring sFailure;
    ListInto(*pLister, sRemote, tree, bRecursive, sFailure);
    if (!sFailure.empty())
    {
        // A failed connection is made again by the next listing.
        if (m_pLister == pLister)
            m_pLister.reset();
        OutputLine(m_owner.GetApplication(), L"List failed: " + sFailure, QM::SDK::IOutputWnd::kindError);
        Win::MessageBox(nullptr, CPolyglot::LoadStr(L"Cannot list the remote folder") + L" " + connection->Address() +
                                     sFailure,
                        {}, Win::MB_OK | Win::MB_ICONERROR);
    }
}

// The component ------------------------------------------------------------------------------------------

CWanderboxComponent::CWanderboxComponent() : m_pQueue(std::make_shared<CTransferQueue>(this)) {}

CWanderboxComponent::~CWanderboxComponent()
{
    m_pQueue->Disown();
}

void CWanderboxComponent::InitComponent(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    m_aConnections = CConnectionStore(pApp ? pApp->GetRegistryManager() : nullptr).Load();
    m_pPage = std::make_unique<CExplorerPage>(*this);
    m_pPage->Declare(pApp);
}

void CWanderboxComponent::GetConnectionNames(std::vector<std::wstring>& aNames)
{
    aNames.clear();
    for (const SConnection& connection : m_aConnections)
        aNames.push_back(connection.sName);
}

const SConnection* CWanderboxComponent::FindConnection(const std::wstring& sName) const
{
    for (const SConnection& connection : m_aConnections)
        if (connection.sName == sName)
            return &connection;
    return nullptr;
}

std::optional<SConnection> CWanderboxComponent::ConnectionToUse(const std::wstring& sName)
{
    const SConnection* pConnection = FindConnection(sName);
    if (!pConnection)
        return std::nullopt;
    if (pConnection->bStorePassword || !pConnection->sPassword.empty() || m_asked.count(sName))
        return *pConnection;
    SConnection connection = *pConnection;
    CPasswordDialog dialog(connection);
    if (dialog.DoModal() != Win::IDOK)
        return std::nullopt;
    connection.sPassword = dialog.GetPassword();
    // Kept for the session only, in the list as the connection is now (the dialog's loop may
    // have changed the list meanwhile); never stored.
    for (SConnection& c : m_aConnections)
        if (c.sName == sName && !c.bStorePassword)
        {
            c.sPassword = connection.sPassword;
            m_asked.insert(sName);
        }
    return connection;
}

QM::Explorer::IExplorerConnection* CWanderboxComponent::GetConnection(const std::wstring& sName)
{
    if (!FindConnection(sName))
        return nullptr;
    std::unique_ptr<CConnectionFace>& pFace = m_faces[sName];
    if (!pFace)
        pFace = std::make_unique<CConnectionFace>(*this, sName);
    return pFace.get();
}

std::wstring CWanderboxComponent::SetConnections(std::vector<SConnection> aList)
{
    for (std::size_t i = 0; i < aList.size(); ++i)
        if (std::wstring sWhy = RefusedConnectionName(aList, aList[i].sName, int(i)); !sWhy.empty())
            return sWhy;
    if (aList == m_aConnections)
        return {};
    m_aConnections = std::move(aList);
    // A connection gone, or one that stores its password now, is asked again when it next goes
    // unstored without one.
    for (auto it = m_asked.begin(); it != m_asked.end();)
    {
        const SConnection* pKept = FindConnection(*it);
        it = pKept && !pKept->bStorePassword ? std::next(it) : m_asked.erase(it);
    }
    for (auto& [sName, pFace] : m_faces)
        pFace->Forget();
    if (!CConnectionStore(m_pApp ? m_pApp->GetRegistryManager() : nullptr).Save(m_aConnections))
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Remote folder: the connections could not be stored"));
    sigExplorerChanged();
    return {};
}

bool CWanderboxComponent::IsTransferring() const
{
    return m_pQueue->IsBusy();
}

void CWanderboxComponent::Enqueue(bool bUpload, const SConnection& connection, std::vector<STransferEntry> aList)
{
    m_pQueue->Add({bUpload, connection, std::move(aList)});
}

std::wstring CWanderboxComponent::KnownHostsFile()
{
    try
    {
        // The folder is made, private to the user, when the first key is kept.
        return Win::GetHomeFolder() + L"/.ssh/known_hosts";
    }
    catch (const std::exception&)
    {
        return {};
    }
}

bool CWanderboxComponent::AskHostKey(const std::wstring& sAddress, const std::wstring& sFingerprint)
{
    return AskOnThisThread(sAddress, sFingerprint);
}

} // namespace QM::Wanderbox
