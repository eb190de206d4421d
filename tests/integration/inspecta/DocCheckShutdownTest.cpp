// The program ends while a document's check runs: the end waits for the check (it is asked to
// stop, and its parse ends at its own pace), no check thread is left behind, the driver ends on
// the user-interface thread, and what the check posted after the bar's window went is freed.

#include "tests/integration/inspecta/DocCheckHost.h"

#include <QElapsedTimer>

namespace
{

using namespace InspectaTest;

TEST(DocCheckShutdown, TheEndWaitsForARunningCheckAndLeavesNoThreadBehind)
{
    // The component outlives the program's end here, so that its parts can still be asked.
    std::shared_ptr<QM::SDK::IApplicationComponent> pKeep = Host().Get().GetComponent(L"ICAComponent");
    auto* pComponent = dynamic_cast<CCAComponent*>(pKeep.get());
    ASSERT_NE(pComponent, nullptr);
    QM::Testing::CTempFolder folder("qm_doccheck_end");
    const std::wstring sPath = folder.W() + L"/end.html";
    std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << LargePage(20000);
    QM::SDK::IDocument* pDoc = Documents().OpenAndShowDocument(sPath, nullptr);
    ASSERT_NE(pDoc, nullptr);
    Pump(10);
    std::weak_ptr<CCADocParser> wDriver = pComponent->DocManager().FindDriver(pDoc);
    ASSERT_FALSE(wDriver.expired());
    const int nOffBefore = pComponent->DocManager().GetDestroyedOffUIThread();
    Expire(*wDriver.lock());
    ASSERT_TRUE(wDriver.lock()->IsBusy()) << "the check ended before the program did";

    QElapsedTimer timer;
    timer.start();
    Host().Stop();
    EXPECT_LT(timer.elapsed(), static_cast<qint64>(CCADocManager::kStopWaitMs) + 5000);
    EXPECT_TRUE(pComponent->DocManager().IsShutDown());
    EXPECT_TRUE(wDriver.expired()) << "the check's driver outlived the program's end";
    EXPECT_EQ(pComponent->DocManager().GetDestroyedOffUIThread(), nOffBefore);
    EXPECT_EQ(pComponent->DocManager().GetRunningCount(), 0) << "a check thread was left running";
    EXPECT_EQ(pComponent->ErrorsManager().GetPostedCount(), 0);
    pKeep.reset();
}

} // namespace
