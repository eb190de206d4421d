// The program ends while a check thread still posts its findings: every block posted before the
// "Errors" bar's window went is freed with the window, and every post after it frees its own
// copy at once, so nothing leaks and nothing reaches a window that is gone (run under
// AddressSanitizer by tools/asan).

#include "tests/integration/inspecta/InspectaHost.h"

#include "Win/Thread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{

using namespace InspectaTest;

TEST(CAShutdown, AFrameDestroyedWhileAWorkerPostsLeavesNoBlockBehind)
{
    // The component outlives the program's end here, so that the worker's manager is still there
    // to ask once the frame and its windows are gone.
    std::shared_ptr<QM::SDK::IApplicationComponent> pKeep = Host().Get().GetComponent(L"ICAComponent");
    auto* pComponent = dynamic_cast<CCAComponent*>(pKeep.get());
    ASSERT_NE(pComponent, nullptr);
    CCAErrorsManager& manager = pComponent->ErrorsManager();
    const std::wstring sFile = Host().DataFolder() + L"shutdown.php";
    std::atomic<int> nPosts{0};
    Win::CThread worker(
        [&](const Win::CStopFlag& stop)
        {
            while (!stop.IsSet())
            {
                manager.PostFileErrors(sFile, {Finding(0, nPosts % 50, 1, nPosts % 50)});
                if (++nPosts % 7 == 0)
                    manager.PostRemoveFileErrors(sFile);
                // A check's pace rather than a flood: the queue stays the size of a busy session.
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            return 0u;
        });
    worker.Resume();
    // Some arrive while the program runs, many are still queued when it ends.
    ASSERT_TRUE(PumpUntil([&] { return pComponent->GetErrorsBar()->GetItemCount() > 0; }, 10000));
    Host().Stop();
    const int nAtEnd = nPosts.load();
    // The worker goes on after the end: its posts find no window.
    ASSERT_TRUE(PumpUntil([&] { return nPosts.load() > nAtEnd + 1000; }, 10000));
    worker.RequestStop();
    ASSERT_TRUE(worker.Join(10000));
    EXPECT_EQ(manager.GetPostedCount(), 0) << "blocks were left behind, of " << nPosts.load() << " posts";
    EXPECT_FALSE(pComponent->GetErrorsBar()->IsWindow());
    pKeep.reset();
}

} // namespace
