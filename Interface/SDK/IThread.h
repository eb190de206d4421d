#pragma once
// Long work runs on worker threads started and kept by the host's thread
// manager. A piece of work is a task (IThread); the manager wraps it in a
// thread control (IThreadCtrl) through which the caller resumes it and later
// asks it to stop. Stopping is cooperative: the task polls IsStopRequested
// between units of work.

#include "Interface/Base/IBase.h"

#include <memory>
#include <string>

namespace Win
{
class CThread;
}

namespace QM::SDK
{

// A task. Release (from IBase) destroys it.
class IThread : public QM::Base::IBase
{
public:
    // The body of the work, run on the worker thread; the thread ends when it returns.
    virtual void Run() = 0;
    // The priority to start with, on the Windows scale: 0 normal, -1 below normal, -2 lowest,
    // -15 idle, 1 above normal, 2 highest, 15 time critical.
    virtual int GetPriority() = 0;
    virtual std::wstring GetThreadName() = 0;
};

class IThreadCtrl
{
public:
    virtual ~IThreadCtrl() = default;

    // Lets the thread run; 1 when it was waiting to start, 0 when it was resumed before
    // (or was terminated before it ever ran).
    virtual int Resume() = 0;
    // Asks the task to stop and waits a short while for it. 1 when the thread has ended
    // (or will never run); 0 when it ran on and was let go (a log line names it).
    virtual int Terminate() = 0;
    // A running thread cannot be suspended here: always -1, and the reason is logged.
    virtual int Suspend() = 0;
    // The platform thread object, owned by the control; null only while the control is built.
    virtual Win::CThread* GetThread() = 0;
    virtual void RequestStop() = 0;
    // 1 after RequestStop (from any thread), else 0.
    virtual int IsStopRequested() = 0;
    virtual IThread* GetTask() = 0;
};

class IThreadManager : public QM::Base::IBase
{
public:
    // Starts a thread for the task, waiting to be resumed. With bOwnsTask the control releases
    // the task when the control goes. CAccessViolation when the manager or the task is not alive.
    virtual std::shared_ptr<IThreadCtrl> StartThread(IThread* pTask, int bOwnsTask) = 0;
    // Drops the first listed thread of this task; nothing when none is listed.
    virtual void OnThreadFinished(IThread* pTask) = 0;
};

} // namespace QM::SDK
