// The program ends while a document's check runs: the end asks the check to stop, which it does
// within moments (between two tokens or regions of its parse), no check thread is left behind,
// the driver ends on the user-interface thread, and nothing is posted for the file. A check that
// does not end within the wait is let go, and what it still reads stays until it ends.

#include "tests/integration/inspecta/DocCheckHost.h"

#include "Interface/SyntaxParser/IParserComponent.h"

#include <QElapsedTimer>

namespace
{

using namespace InspectaTest;

// A page of about nLines lines in the folder, opened as a user opens it, and its driver.
std::shared_ptr<CCADocParser> OpenPage(CCAComponent& component, const QM::Testing::CTempFolder& folder,
                                       const std::wstring& sName, int nLines)
{
    const std::wstring sPath = folder.W() + L"/" + sName;
    std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << LargePage(nLines);
    QM::SDK::IDocument* pDoc = Documents().OpenAndShowDocument(sPath, nullptr);
    EXPECT_NE(pDoc, nullptr);
    Pump(10);
    return pDoc ? component.DocManager().FindDriver(pDoc) : nullptr;
}

TEST(DocCheckShutdown, TheEndWaitsForARunningCheckAndLeavesNoThreadBehind)
{
    // The component outlives the program's end here, so that its parts can still be asked.
    std::shared_ptr<QM::SDK::IApplicationComponent> pKeep = Host().Get().GetComponent(L"ICAComponent");
    auto* pComponent = dynamic_cast<CCAComponent*>(pKeep.get());
    ASSERT_NE(pComponent, nullptr);
    QM::Testing::CTempFolder folder("qm_doccheck_end");
    std::weak_ptr<CCADocParser> wDriver = OpenPage(*pComponent, folder, L"end.html", 20000);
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

TEST(DocCheckShutdown, ACheckLetGoAtTheEndFindsWhatItReadsStillThere)
{
    std::shared_ptr<QM::SDK::IApplicationComponent> pKeep = Host().Get().GetComponent(L"ICAComponent");
    auto* pComponent = dynamic_cast<CCAComponent*>(pKeep.get());
    ASSERT_NE(pComponent, nullptr);
    const std::weak_ptr<QM::SDK::IApplicationComponent> wParser = Host().Get().GetComponent(L"IParserComponent");
    const std::weak_ptr<QM::SyntaxParser::CDefRegions> wRegions =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(wParser.lock())->ShareDefRegions();
    ASSERT_FALSE(wRegions.expired());
    QM::Testing::CTempFolder folder("qm_doccheck_letgo");
    std::shared_ptr<CCADocParser> pDriver = OpenPage(*pComponent, folder, L"letgo.html", 2000);
    ASSERT_NE(pDriver, nullptr);
    const std::weak_ptr<CCADocParser> wDriver = pDriver;
    const std::shared_ptr<QM::Inspecta::SCACheckCounts> pCounts = pComponent->DocManager().GetCounts();
    // A check that stays in its parse whatever its stop says, as one too slow for the wait.
    auto pHold = std::make_unique<CCheckHold>(*pDriver, false);
    if (!pDriver->IsBusy())
        Expire(*pDriver);
    ASSERT_TRUE(pDriver->IsBusy());
    ASSERT_TRUE(PumpUntil([&] { return pHold->IsHolding(); }, 60000)) << "the check's parse did not end";
    pDriver.reset();

    // No wait: the check is let go at once.
    EXPECT_FALSE(pComponent->DocManager().Shutdown(0));
    Host().Stop();
    // The program released its components, the parser component with them; what the check
    // reads is kept for it.
    EXPECT_TRUE(wParser.expired());
    EXPECT_FALSE(wRegions.expired()) << "the region kinds went while a check read them";
    EXPECT_FALSE(wDriver.expired());
    EXPECT_EQ(pCounts->nRunning.load(), 1);
    // Let on, the check finds its stop asked at its next look and ends without a finding.
    pHold->Release();
    EXPECT_TRUE(PumpUntil([&] { return pCounts->nRunning.load() == 0; }, 60000));
    Pump(20);
    EXPECT_EQ(pCounts->nDestroyedOffUIThread.load(), 0);
    EXPECT_EQ(pComponent->ErrorsManager().GetPostedCount(), 0);
    pHold.reset();
    pKeep.reset();
}

} // namespace
