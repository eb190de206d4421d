// The inspector's state machine: built and run it enters Empty once; the frame's mode shown,
// hidden and shown again wires the panes once and starts, stops and starts the navigators; a
// first show that finds no HTML parse for its page waits in FirstStarted through a hide, and the
// next show starts without wiring; an observer of the "Toogle inspector" mode storage hears every
// show and hide of the real inspector group.

#include "Interface/PagePeek/IModeViewHandler.h"
#include "Lib/handlers/ModeViewHandlerStorage.h"
#include "PagePeek/HandlerManagement/HandlerManager.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/Inspector.h"
#include "PagePeek/components/Inspector/StateSystem/InspectorStates.h"
#include "PagePeek/components/WebBrowserComponent.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace InspectorStatesTest
{

using namespace PagePeekTest;
using namespace QM::PagePeek;

class InspectorStatesHost : public CPreviewFixture
{
protected:
    CInspector* InspectorOf(CFrameStorage* pFrame)
    {
        return pFrame && pFrame->GetPreviewDocument() ? pFrame->GetPreviewDocument()->GetInspectorImpl() : nullptr;
    }
    // Which of the navigators are stopped, in the collection's order.
    static std::vector<bool> Stopped(CInspector* pInspector)
    {
        std::vector<bool> a;
        for (CContentNavigator* p : pInspector->GetViewContentManagerStorage()->GetNavigatorCollection()->GetNavigators())
            a.push_back(p->IsStopped());
        return a;
    }
    // The panes' controllers, which a wiring makes anew.
    static std::vector<const void*> Controllers(CInspector* pInspector)
    {
        std::vector<const void*> a;
        for (const auto& p : pInspector->GetViewContentManagerStorage()->GetManagers())
            a.push_back(p->GetViewController());
        return a;
    }
};

TEST_F(InspectorStatesHost, BuiltAndRunTheMachineEntersEmptyOnceAndRestartsItsManager)
{
    CNodeBindStorage binds;
    CContentFillerManager manager(&binds, nullptr, nullptr);
    manager.Init();
    int nStarts = 0;
    boost::signals2::scoped_connection c = manager.sigStarted.connect([&] { ++nStarts; });
    CViewContentManagerStorage storage(&binds, &manager, nullptr, nullptr);
    CInspectorStateSystem system;
    system.Build(storage.GetHighLighterManager(), storage.GetNavigatorCollection(), &storage, &manager);
    ASSERT_EQ(system.GetStates().size(), 4u);
    EXPECT_EQ(system.GetCurrentState(), system.GetEmptyState());
    // The chain: Empty, FirstStarted, Started, Stoped, and Stoped back to Started.
    EXPECT_EQ(system.GetEmptyState()->GetNext(), system.GetFirstStartedState());
    EXPECT_EQ(system.GetFirstStartedState()->GetNext(), system.GetStartedState());
    EXPECT_EQ(system.GetStartedState()->GetNext(), system.GetStopedState());
    EXPECT_EQ(system.GetStopedState()->GetNext(), system.GetStartedState());
    EXPECT_EQ(system.GetStartedState()->GetName(), L"InspectorStartedState");
    EXPECT_EQ(system.GetStopedState()->GetName(), L"InspectorStopedState");
    EXPECT_TRUE(system.GetEmptyState()->GetName().empty());
    CHandlerStorage<IContentFillerManagerHandler>* pOld = manager.GetHandlerStorage();
    system.Run();
    EXPECT_EQ(nStarts, 1);
    EXPECT_NE(manager.GetHandlerStorage(), pOld) << "Empty restarts the manager with a fresh handler storage";
    system.Run();
    EXPECT_EQ(nStarts, 1);
}

TEST_F(InspectorStatesHost, ShowHideShowWiresThePanesOnceAndStartsStopsAndStartsTheNavigators)
{
    CFrameStorage* pFrame = OpenPage(L"page.html", "<!DOCTYPE html>\n<html><body><p id=\"last\">x</p></body></html>\n");
    CInspector* pInspector = InspectorOf(pFrame);
    ASSERT_NE(pInspector, nullptr);
    int nWirings = 0;
    // Each wiring announces the source as changed once, after its panes are bound.
    boost::signals2::scoped_connection c =
        pInspector->GetMainFillerManager()->sigChangeNotificationBegins.connect([&] { ++nWirings; });
    EXPECT_EQ(Stopped(pInspector), std::vector<bool>(3, true));
    pFrame->SwitchToGroup(2);
    ASSERT_TRUE(pInspector->IsStarted());
    const std::vector<const void*> aControllers = Controllers(pInspector);
    for (const void* p : aControllers)
        EXPECT_NE(p, nullptr);
    const int nFirst = nWirings;
    EXPECT_GE(nFirst, 1);
    // The source's and the CSS pane's navigators start with the inspector; the page's waits for
    // the user's first pick.
    const std::vector<bool> aStarted = {false, true, false};
    EXPECT_EQ(Stopped(pInspector), aStarted);
    pFrame->SwitchToGroup(0);
    EXPECT_FALSE(pInspector->IsStarted());
    EXPECT_EQ(Stopped(pInspector), std::vector<bool>(3, true));
    pFrame->SwitchToGroup(2);
    EXPECT_TRUE(pInspector->IsStarted());
    EXPECT_EQ(Stopped(pInspector), aStarted);
    EXPECT_EQ(Controllers(pInspector), aControllers);
    EXPECT_EQ(nWirings, nFirst) << "a second show wired the panes again";
}

TEST_F(InspectorStatesHost, AFirstShowWithoutAnHTMLParseWaitsThroughAHideAndTheNextShowStartsWithoutWiring)
{
    // A page the parser keeps no HTML tree for.
    CFrameStorage* pFrame = OpenPage(L"notes.ini", "[section]\nkey=value\n");
    CInspector* pInspector = InspectorOf(pFrame);
    ASSERT_NE(pInspector, nullptr);
    CInspectorStateSystem* pSystem = pInspector->GetStateSystem();
    pFrame->SwitchToGroup(2);
    EXPECT_EQ(pSystem->GetCurrentState(), pSystem->GetFirstStartedState());
    EXPECT_FALSE(pInspector->IsStarted());
    EXPECT_FALSE(pInspector->HasBeenStarted());
    pFrame->SwitchToGroup(0);
    EXPECT_EQ(pSystem->GetCurrentState(), pSystem->GetFirstStartedState()) << "a hide of a page never wired moved on";
    const std::vector<bool> aAllStopped(3, true);
    EXPECT_EQ(Stopped(pInspector), aAllStopped);
    pFrame->SwitchToGroup(2);
    EXPECT_EQ(pSystem->GetCurrentState(), pSystem->GetStartedState());
    EXPECT_TRUE(pInspector->IsStarted());
    EXPECT_TRUE(pInspector->HasBeenStarted());
    // From here the states follow the mode.
    pFrame->SwitchToGroup(0);
    EXPECT_EQ(pSystem->GetCurrentState(), pSystem->GetStopedState());
    EXPECT_EQ(Stopped(pInspector), aAllStopped);
    pFrame->SwitchToGroup(2);
    EXPECT_EQ(pSystem->GetCurrentState(), pSystem->GetStartedState());
}

// Counts the shows and hides it hears.
class CModeWatch : public IModeViewHandler
{
public:
    bool IsEnabled() override { return true; }
    void OnModeActivated(QM::SDK::IDocument*) override { m_log.push_back("shown"); }
    void OnModeDeactivated(QM::SDK::IDocument*) override { m_log.push_back("hidden"); }
    std::vector<std::string> m_log;
};

TEST_F(InspectorStatesHost, AnObserverOfTheInspectorModeHearsEveryShowAndHideBesideAnOrdinaryHandler)
{
    CModeViewHandlerStorage* pModes = BrowserImpl()->GetHandlerManagerImpl()->GetInspectorHandlers();
    CModeWatch observer;
    CModeWatch ordinary;
    pModes->AddHandlerTo(&observer, pModes->GetBroadcastHandlers());
    CFrameStorage* pFrame = OpenPage(L"page.html", "<!DOCTYPE html>\n<html><body><p>x</p></body></html>\n");
    ASSERT_NE(InspectorOf(pFrame), nullptr);
    pFrame->SwitchToGroup(2);
    pFrame->SwitchToGroup(0);
    pModes->AddHandler(&ordinary);
    pFrame->SwitchToGroup(2);
    pFrame->SwitchToGroup(1);
    pModes->RemoveHandler(&ordinary);
    pModes->RemoveHandlerFrom(&observer, pModes->GetBroadcastHandlers());
    const std::vector<std::string> aAll = {"shown", "hidden", "shown", "hidden"};
    EXPECT_EQ(observer.m_log, aAll);
    const std::vector<std::string> aSince = {"shown", "hidden"};
    EXPECT_EQ(ordinary.m_log, aSince);
    // The inspector followed the same shows and hides.
    EXPECT_FALSE(InspectorOf(pFrame)->IsStarted());
    EXPECT_TRUE(InspectorOf(pFrame)->HasBeenStarted());
}

} // namespace InspectorStatesTest
