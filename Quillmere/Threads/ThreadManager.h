#pragma once
// The host's thread manager and its thread controls.
//
// Every started thread is listed until its task returns. A running thread keeps
// its own control (and so its task) alive until its body has ended, which is why
// a thread that is let go at shut-down can never run on a released task, and why
// the manager never destroys a control of a running thread. The list lock is
// never held while a control is destroyed: a control releases its task, and a
// task may call back into the manager from its destructor.

#include "Interface/SDK/IThread.h"
#include "Win/Sync.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QM::SDK
{

class CThreadManager;

// Shared by a manager and its controls: a thread that finishes after the manager
// has gone finds it cleared here instead of calling into freed memory.
struct SManagerLink
{
    std::mutex mutex;
    CThreadManager* pManager = nullptr;
};

class CThread : public IThreadCtrl, public QM::Base::IBase, public std::enable_shared_from_this<CThread>
{
public:
    // How long Terminate waits for a task to notice its stop request.
    static constexpr unsigned kTerminateWaitMs = 1000;

    // CAccessViolation when the manager or the task is not alive.
    CThread(std::shared_ptr<SManagerLink> pLink, IThread* pTask, int bOwnsTask);
    ~CThread() override;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Creates the system thread, waiting at its gate, at the task's priority. Called once,
    // after the control is held by a shared pointer. Win::CSystemError when no thread can be
    // made; the caller then keeps the ownership of its task.
    void Start();

    // A control's lifetime belongs to its shared pointers; Release does nothing.
    void Release() override {}

    int Resume() override;
    int Terminate() override;
    int Suspend() override;
    Win::CThread* GetThread() override { return m_pThread.get(); }
    void RequestStop() override;
    int IsStopRequested() override;
    IThread* GetTask() override { return m_pTask; }

    const std::wstring& GetName() const { return m_sName; }

private:
    friend class CThreadManager;

    static unsigned ThreadProc(const std::weak_ptr<CThread>& wSelf);
    void NotifyFinished();
    // Shut-down: a thread that has not been resumed never will be. True when it was resumed.
    bool CloseGate();
    bool IsOwnThread();

    std::shared_ptr<SManagerLink> m_pLink;
    std::unique_ptr<Win::CThread> m_pThread;
    IThread* m_pTask;
    Win::CCriticalSection m_cs; // the control's lock: the flags below
    int m_bStopRequested = 0;
    int m_bOwnsTask;
    bool m_bResumed = false;
    bool m_bGateClosed = false; // terminated before it ever ran
    std::thread::id m_workerId;
    std::wstring m_sName;
};

class CThreadManager : public IThreadManager
{
public:
    CThreadManager();
    // Lets go of the list; threads still running keep their controls and end on their own.
    ~CThreadManager() override;
    CThreadManager(const CThreadManager&) = delete;
    CThreadManager& operator=(const CThreadManager&) = delete;

    void Release() override { delete this; }

    std::shared_ptr<IThreadCtrl> StartThread(IThread* pTask, int bOwnsTask) override;
    void OnThreadFinished(IThread* pTask) override;

    // Shut-down: asks every listed thread to stop, waits for them within one shared budget,
    // lets go (and logs) those that did not stop, and empties the list. Threads never resumed
    // are not run. Returns the names of the threads left running.
    std::vector<std::wstring> StopAll(unsigned nBudgetMs = 1000);

    std::size_t GetThreadCount() const;

private:
    friend class CThread;
    // A thread's own end removes exactly its own entry, even when another listed
    // thread runs the same task object.
    void OnControlFinished(const CThread* pControl);

    std::shared_ptr<SManagerLink> m_pLink;
    mutable std::mutex m_listMutex;
    std::vector<std::shared_ptr<CThread>> m_vThreads; // in start order
};

} // namespace QM::SDK
