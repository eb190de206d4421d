#pragma once
// For the kit's tests that run work on the host's thread manager (the progress window's
// transfers and unpackings): an application whose thread manager runs each task on a thread of
// its own.

#include "Interface/SDK/IThread.h"
#include "Lib/testing/FakeApplication.h"
#include "Win/Thread.h"

#include <memory>

namespace PluginKitTests
{

// The host's thread manager in small: each task on a thread of its own.
class CThreads final : public QM::SDK::IThreadManager
{
public:
    void Release() override {}
    std::shared_ptr<QM::SDK::IThreadCtrl> StartThread(QM::SDK::IThread* pTask, int bOwnsTask) override
    {
        return std::make_shared<CCtrl>(pTask, bOwnsTask != 0);
    }
    void OnThreadFinished(QM::SDK::IThread*) override { ++m_nFinished; }
    int m_nFinished = 0;

private:
    class CCtrl final : public QM::SDK::IThreadCtrl
    {
    public:
        CCtrl(QM::SDK::IThread* pTask, bool bOwns)
            : m_pTask(pTask), m_bOwns(bOwns), m_thread([pTask](const Win::CStopFlag&) { pTask->Run(); return 0u; })
        {
        }
        ~CCtrl() override
        {
            m_thread.Join(0xFFFFFFFFu);
            if (m_bOwns)
                m_pTask->Release();
        }
        int Resume() override { return m_thread.Resume() ? 1 : 0; }
        int Terminate() override { return 1; }
        int Suspend() override { return -1; }
        Win::CThread* GetThread() override { return &m_thread; }
        void RequestStop() override { m_thread.RequestStop(); }
        int IsStopRequested() override { return m_thread.IsStopRequested() ? 1 : 0; }
        QM::SDK::IThread* GetTask() override { return m_pTask; }

    private:
        QM::SDK::IThread* m_pTask;
        bool m_bOwns;
        Win::CThread m_thread;
    };
};

class CThreadsApplication final : public QM::Testing::CFakeApplication
{
public:
    CThreadsApplication() { m_pThreadManager = &m_threads; }
    CThreads m_threads;
};

} // namespace PluginKitTests
