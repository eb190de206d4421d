// The content filler manager in the running host, with the real status bar of its main frame:
// the order its fillers run in, the states of their destinations, how a filler's failure ends a
// refresh, and the refresh machine that turns "changing, changed" into one refresh.

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/IContentFiller.h"
#include "PagePeek/components/Inspector/StateSystem/StateSystem.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Quillmere/StatusBar/StatusBarHandler.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/inspector/InspectorTextHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace InspectorTest;
using namespace QM::PagePeek;

CMainFrame* Frame()
{
    return dynamic_cast<CMainFrame*>(DocTest::Host().GetMainFrame());
}
std::size_t StatusLayers()
{
    return dynamic_cast<CStatusBarHandler*>(Frame()->GetStatusBarHandler())->GetLayerCount();
}
// What pane 0 shows once the status bar's timer has run and the pane shows what fnShown looks
// for, or whatever it shows five seconds on. The bar takes a new text only at its handler's next
// timer tick, which a busy machine can hold back well past a fixed pump.
std::wstring StatusTextOnce(const std::function<bool(const std::wstring&)>& fnShown)
{
    DocTest::Pump(30);
    DocTest::PumpUntil([&] { return fnShown(Frame()->GetQMStatusBar()->GetPaneText(0)); }, 5000);
    return Frame()->GetQMStatusBar()->GetPaneText(0);
}
bool IsRefreshing(const std::wstring& s)
{
    return s == L"Refreshing...";
}
bool IsNotRefreshing(const std::wstring& s)
{
    return !IsRefreshing(s);
}

// A filler of the test: writes what it does into the log; its destination's state while it runs
// too.
class CLogFiller : public IContentFiller
{
public:
    enum class EThrow
    {
        None,
        Filler,
        Other
    };

    CLogFiller(std::string sName, IContent* pSource, IContent* pDest, std::vector<std::string>* pLog)
        : m_sName(std::move(sName)), m_pSource(pSource), m_pDest(pDest), m_pLog(pLog)
    {
    }
    void Unbind() override { m_pLog->push_back(m_sName + ".unbind"); }
    std::shared_ptr<IContentNode> Refill() override
    {
        m_pLog->push_back(m_sName + " state " + std::to_string(dynamic_cast<CContentBase*>(m_pDest)->GetState()));
        if (m_fnDuring)
            std::exchange(m_fnDuring, nullptr)();
        if (m_pStatus)
        {
            *m_pStatus = Narrow(StatusTextOnce(IsRefreshing)) + " " + std::to_string(StatusLayers());
        }
        if (m_eThrow == EThrow::Filler)
            throw CContentFillerException(L"the source went away");
        if (m_eThrow == EThrow::Other)
            throw std::runtime_error("out of memory");
        return m_pDest->GetRootNode();
    }
    IContent* GetSourceContent() override { return m_pSource; }
    IContent* GetDestContent() override { return m_pDest; }
    std::wstring GetName() override { return std::wstring(m_sName.begin(), m_sName.end()); }
    void OnRefreshDone() override { m_pLog->push_back(m_sName + ".done"); }
    void SetDocumentPath(const std::wstring&) override {}

    std::string m_sName;
    IContent* m_pSource;
    IContent* m_pDest;
    std::vector<std::string>* m_pLog;
    EThrow m_eThrow = EThrow::None;
    std::string* m_pStatus = nullptr;
    // Run once, inside the next refill.
    std::function<void()> m_fnDuring;
};

// An observer of the manager's notices, as a pane's view controller is.
class CLogHandler : public CContentFillerManagerHandlerImpl
{
public:
    explicit CLogHandler(std::vector<std::string>* pLog) : m_pLog(pLog) { m_nEnabled = 1; }
    void OnContentFilled(IContent* pContent, std::shared_ptr<IContentNode> pRoot) override
    {
        Log("filled", pContent, pRoot);
    }
    void OnContentChanging(IContent* pContent, std::shared_ptr<IContentNode> pRoot) override
    {
        Log("changing", pContent, pRoot);
    }
    void OnContentChanged(IContent* pContent, std::shared_ptr<IContentNode> pRoot) override
    {
        Log("changed", pContent, pRoot);
    }

private:
    void Log(const char* szWhat, IContent* pContent, const std::shared_ptr<IContentNode>& pRoot)
    {
        m_pLog->push_back(std::string(szWhat) + " " + (pContent ? Narrow(pContent->GetContentMetaType()) : "null") +
                          (pRoot ? "" : " without root"));
    }
    std::vector<std::string>* m_pLog;
};

std::string Joined(const std::vector<std::string>& a)
{
    std::string s;
    for (const std::string& x : a)
        s += (s.empty() ? "" : ", ") + x;
    return s;
}

// Three sources, X, Y and Z (Z feeds no filler), the destinations of A (X), B (Y) and C (X), a
// manager over the running host.
class FillerManagerHost : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        DocTest::CDocFixture::SetUp();
        for (IContent* p : {static_cast<IContent*>(&m_x), static_cast<IContent*>(&m_y), static_cast<IContent*>(&m_z),
                            static_cast<IContent*>(&m_destA), static_cast<IContent*>(&m_destB),
                            static_cast<IContent*>(&m_destC)})
            p->Init();
    }
    // The three fillers added, the manager started, the log's observer registered.
    void AddFillers()
    {
        m_pA = std::make_shared<CLogFiller>("A", &m_x, &m_destA, &m_log);
        m_pB = std::make_shared<CLogFiller>("B", &m_y, &m_destB, &m_log);
        m_pC = std::make_shared<CLogFiller>("C", &m_x, &m_destC, &m_log);
        for (const auto& p : {m_pA, m_pB, m_pC})
            m_manager.AddFiller(p);
    }
    // With the refresh machine, or with the handler storage alone: every notice that a content was
    // filled moves the machine on, and one that finds it in IsChanging enters Filled, which refreshes.
    void Start(bool bMachine = true)
    {
        if (bMachine)
            m_manager.Init();
        else
            m_manager.CreateHandlerStorage();
        CHandlerStorage<IContentFillerManagerHandler>* pStorage = m_manager.GetHandlerStorage();
        pStorage->AddHandlerTo(&m_handler, pStorage->GetBroadcastHandlers());
    }
    // The fillers' refills and the notices only.
    std::string Runs() const
    {
        std::vector<std::string> a;
        for (const std::string& s : m_log)
            if (s.find('.') == std::string::npos)
                a.push_back(s);
        return Joined(a);
    }
    CContentState* State(const wchar_t* szLabel)
    {
        for (CState* p : m_manager.GetStateSystem()->GetStates())
            if (p->GetLabel() == szLabel)
                return dynamic_cast<CContentState*>(p);
        return nullptr;
    }
    std::wstring Current() { return m_manager.GetStateSystem()->GetCurrentState()->GetLabel(); }

    CHTMLCodeContent m_x{nullptr};
    CStaticCSSCodeContent m_y;
    CDynCSSCodeContent m_z{nullptr};
    CHTMLDOMContent m_destA{nullptr, nullptr};
    CBufferCSSContent m_destB;
    CBufferCSSCodeContent m_destC;
    std::vector<std::string> m_log;
    CLogHandler m_handler{&m_log};
    CNodeBindStorage m_binds;
    CContentFillerManager m_manager{&m_binds, nullptr, &DocTest::Host()};
    std::shared_ptr<CLogFiller> m_pA, m_pB, m_pC;
};

TEST_F(FillerManagerHost, WithoutFillersNothingRunsNorShows)
{
    Start();
    const std::size_t nLayers = StatusLayers();
    int nChanges = 0;
    boost::signals2::scoped_connection c = m_manager.sigChangeNotificationBegins.connect([&] { ++nChanges; });
    m_manager.Refresh(&m_x, m_x.GetRootNode(), false);
    m_manager.Refresh(nullptr, nullptr, false);
    EXPECT_EQ(StatusLayers(), nLayers);
    m_manager.NotifySourceChanged();
    EXPECT_EQ(nChanges, 0);
    EXPECT_EQ(Joined(m_log), "");
}

TEST_F(FillerManagerHost, TheFillersRunFromTheFirstThatReadsTheChangedContentRound)
{
    AddFillers();
    Start(false);
    struct SCase
    {
        const char* szWhat;
        IContent* pChanged;
        bool bSilent;
        const char* szRuns;
    } aCases[] = {
        {"Y: from B", &m_y, false, "B state 2, C state 2, A state 2, filled CStaticCSSCodeContent"},
        {"X: from A", &m_x, false, "A state 2, B state 2, C state 2, filled CHTMLCodeContent"},
        {"Z feeds no filler: none runs, the notice comes all the same", &m_z, false, "filled CDynCSSCodeContent"},
        {"no content, silent: all from the first, no notice", nullptr, true, "A state 2, B state 2, C state 2"},
        {"Y, silent", &m_y, true, "B state 2, C state 2, A state 2"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        m_log.clear();
        m_manager.Refresh(c.pChanged, c.pChanged ? c.pChanged->GetRootNode() : nullptr, c.bSilent);
        EXPECT_EQ(Runs(), c.szRuns);
        // Every filler hears that the refresh is done, in list order, after the last run.
        ASSERT_GE(m_log.size(), 3u);
        std::vector<std::string> aDone;
        for (const std::string& s : m_log)
            if (s.find(".done") != std::string::npos)
                aDone.push_back(s);
        EXPECT_EQ(Joined(aDone), "A.done, B.done, C.done");
        const auto itFirstDone = std::find(m_log.begin(), m_log.end(), "A.done");
        EXPECT_TRUE(std::none_of(itFirstDone, m_log.end(),
                                 [](const std::string& s) { return s.find(" state ") != std::string::npos; }));
    }
}

TEST_F(FillerManagerHost, ADestinationIsInState2WhileItsFillerRunsWithTheRefreshOnTheStatusBar)
{
    AddFillers();
    Start(false);
    m_destA.SetState(1);
    m_destB.SetState(4);
    const std::size_t nLayers = StatusLayers();
    std::string sStatusDuring;
    m_pB->m_pStatus = &sStatusDuring;
    m_manager.Refresh(&m_x, m_x.GetRootNode(), false);
    EXPECT_EQ(Runs(), "A state 2, B state 2, C state 2, filled CHTMLCodeContent");
    EXPECT_EQ(m_destA.GetState(), 1);
    EXPECT_EQ(m_destB.GetState(), 4);
    EXPECT_EQ(m_destC.GetState(), 0);
    EXPECT_EQ(sStatusDuring, "Refreshing... " + std::to_string(nLayers + 1));
    EXPECT_EQ(StatusLayers(), nLayers);
    EXPECT_NE(StatusTextOnce(IsNotRefreshing), L"Refreshing...");
}

TEST_F(FillerManagerHost, AFillersGivingUpEndsTheRefreshQuietlyAnotherFailureReachesTheCaller)
{
    AddFillers();
    m_pB->m_pSource = &m_x;
    Start(false);
    m_destB.SetState(1);
    const std::size_t nLayers = StatusLayers();
    m_pB->m_eThrow = CLogFiller::EThrow::Filler;
    EXPECT_NO_THROW(m_manager.Refresh(&m_x, m_x.GetRootNode(), false));
    EXPECT_EQ(Joined(m_log), "A.unbind, A state 2, B.unbind, B state 2");
    EXPECT_EQ(m_destA.GetState(), 0);
    EXPECT_EQ(m_destB.GetState(), 2);
    EXPECT_EQ(StatusLayers(), nLayers);
    EXPECT_NE(StatusTextOnce(IsNotRefreshing), L"Refreshing...");

    m_log.clear();
    m_pB->m_eThrow = CLogFiller::EThrow::Other;
    EXPECT_THROW(m_manager.Refresh(&m_x, m_x.GetRootNode(), false), std::runtime_error);
    EXPECT_EQ(Runs(), "A state 2, B state 2");
    EXPECT_EQ(StatusLayers(), nLayers);
    EXPECT_NE(StatusTextOnce(IsNotRefreshing), L"Refreshing...");
}

TEST_F(FillerManagerHost, ChangingThenChangedRefreshesOnceAndTheMachineIsReadyAgain)
{
    AddFillers();
    Start();
    EXPECT_EQ(Current(), L"Ready");
    m_manager.NotifyContentChanging(&m_x, m_x.GetRootNode());
    EXPECT_EQ(Current(), L"IsChanging");
    m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
    // The refresh machine's states listen before the pane's observer: the refresh is over by the
    // time the observer hears of the change.
    EXPECT_EQ(Runs(), "changing CHTMLCodeContent, A state 2, B state 2, C state 2, filled CHTMLCodeContent, "
                      "changed CHTMLCodeContent");
    EXPECT_EQ(Current(), L"Ready");
    EXPECT_TRUE(State(L"Ready")->IsEnabled());
    EXPECT_FALSE(State(L"IsChanging")->IsEnabled());
    EXPECT_TRUE(State(L"Filled")->IsEnabled());
    EXPECT_EQ(State(L"Filled")->GetContent(), &m_x);

    // A change announced without its start: no refresh.
    m_log.clear();
    m_manager.NotifyContentChanged(&m_y, m_y.GetRootNode());
    EXPECT_EQ(Runs(), "changed CStaticCSSCodeContent");
    EXPECT_EQ(Current(), L"Ready");
    // Changing twice moves once.
    m_manager.NotifyContentChanging(&m_y, m_y.GetRootNode());
    m_manager.NotifyContentChanging(&m_y, m_y.GetRootNode());
    EXPECT_EQ(Current(), L"IsChanging");
    m_log.clear();
    m_manager.NotifyContentChanged(&m_y, m_y.GetRootNode());
    EXPECT_EQ(Runs(), "B state 2, C state 2, A state 2, filled CStaticCSSCodeContent, changed CStaticCSSCodeContent");
    EXPECT_EQ(Current(), L"Ready");
}

// The panes follow a fill (a navigation after it) while the user goes on typing: a change begun
// then is refreshed when it is complete. A filler that gives up, or fails otherwise, leaves the
// machine ready, so the next change refreshes again.
TEST_F(FillerManagerHost, AChangeBegunWhileAFillIsFollowedAndAFillerGivingUpRefreshAgainAtTheNextChange)
{
    AddFillers();
    Start();
    class CTypesOnFill : public CContentFillerManagerHandlerImpl
    {
    public:
        CTypesOnFill(CContentFillerManager& manager, IContent& content) : m_manager(manager), m_content(content)
        {
            m_nEnabled = 1;
        }
        void OnContentFilled(IContent*, std::shared_ptr<IContentNode>) override
        {
            if (std::exchange(m_bOnce, false))
                m_manager.NotifyContentChanging(&m_content, m_content.GetRootNode());
        }
        bool m_bOnce = true;

    private:
        CContentFillerManager& m_manager;
        IContent& m_content;
    } typing(m_manager, m_x);
    CHandlerStorage<IContentFillerManagerHandler>* pStorage = m_manager.GetHandlerStorage();
    pStorage->AddHandlerTo(&typing, pStorage->GetBroadcastHandlers());

    m_manager.NotifyContentChanging(&m_x, m_x.GetRootNode());
    m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
    EXPECT_EQ(Current(), L"IsChanging");
    EXPECT_TRUE(State(L"IsChanging")->IsEnabled());
    m_log.clear();
    m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
    EXPECT_EQ(Runs(), "A state 2, B state 2, C state 2, filled CHTMLCodeContent, changed CHTMLCodeContent");
    EXPECT_EQ(Current(), L"Ready");

    // A whole change: the fillers' runs and the notices it brings.
    const auto change = [&]
    {
        m_log.clear();
        m_manager.NotifyContentChanging(&m_x, m_x.GetRootNode());
        m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
        return Runs();
    };
    m_pB->m_eThrow = CLogFiller::EThrow::Filler;
    EXPECT_EQ(change(), "changing CHTMLCodeContent, A state 2, B state 2, changed CHTMLCodeContent");
    EXPECT_EQ(Current(), L"Ready");
    // Any other failure reaches the one who announced the change and leaves the machine ready
    // all the same: left in Filled, it took no later change of its content.
    m_pB->m_eThrow = CLogFiller::EThrow::Other;
    EXPECT_THROW(change(), std::runtime_error);
    EXPECT_EQ(Current(), L"Ready");
    m_pB->m_eThrow = CLogFiller::EThrow::None;
    EXPECT_EQ(change(), "changing CHTMLCodeContent, A state 2, B state 2, C state 2, filled CHTMLCodeContent, "
                        "changed CHTMLCodeContent");
    EXPECT_EQ(Current(), L"Ready");
    pStorage->RemoveHandlerFrom(&typing, pStorage->GetBroadcastHandlers());
}

// A change that begins while the fillers run, before the refresh's own notice that the content was
// filled (the inspector writes a pane's edit into the page's source while the page is built): the
// machine takes it up once the refresh is over, and refreshes again when the change is complete,
// whether its end comes during the refresh or after it. It was heard by no state and lost: the
// page stayed as the text before the change.
TEST_F(FillerManagerHost, AChangeBegunWhileTheFillersRunIsRefreshedOnceItIsComplete)
{
    AddFillers();
    Start();
    const auto change = [&]
    {
        m_manager.NotifyContentChanging(&m_x, m_x.GetRootNode());
        m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
    };
    struct SCase
    {
        const char* szName;
        bool bEndsDuring;
        const char* szRuns;
        const wchar_t* szAfter;
    };
    for (const SCase& c :
         {SCase{"its end after the refresh", false,
                "A state 2, changing CHTMLCodeContent, B state 2, C state 2, filled CHTMLCodeContent, changed "
                "CHTMLCodeContent",
                L"IsChanging"},
          SCase{"its end during the refresh", true,
                "A state 2, changing CHTMLCodeContent, changed CHTMLCodeContent, B state 2, C state 2, filled "
                "CHTMLCodeContent, A state 2, B state 2, C state 2, filled CHTMLCodeContent, changed CHTMLCodeContent",
                L"Ready"}})
    {
        SCOPED_TRACE(c.szName);
        m_log.clear();
        m_pA->m_fnDuring = [&, bEnds = c.bEndsDuring]
        {
            m_manager.NotifyContentChanging(&m_x, m_x.GetRootNode());
            if (bEnds)
                m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
        };
        m_manager.NotifyContentChanging(&m_x, m_x.GetRootNode());
        m_log.clear();
        m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
        EXPECT_EQ(Runs(), c.szRuns);
        EXPECT_EQ(Current(), c.szAfter);
        if (!c.bEndsDuring)
        {
            m_log.clear();
            m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
            EXPECT_EQ(Runs(), "A state 2, B state 2, C state 2, filled CHTMLCodeContent, changed CHTMLCodeContent");
            EXPECT_EQ(Current(), L"Ready");
        }
        // And the next whole change refreshes once, as ever.
        m_log.clear();
        change();
        EXPECT_EQ(Runs(), "changing CHTMLCodeContent, A state 2, B state 2, C state 2, filled CHTMLCodeContent, "
                          "changed CHTMLCodeContent");
        EXPECT_EQ(Current(), L"Ready");
    }
}

TEST_F(FillerManagerHost, AnEmptyContentLeavesTheMachineFilledUntilAFilledNoticeComes)
{
    AddFillers();
    Start();
    CHTMLCodeContent never(nullptr);
    m_manager.NotifyContentChanging(&never, nullptr);
    m_manager.NotifyContentChanged(&never, nullptr);
    EXPECT_EQ(Current(), L"Filled");
    EXPECT_EQ(Runs(), "changing CHTMLCodeContent without root, changed CHTMLCodeContent without root");
    // A refresh of its own (the CSS panes' silent one does not count) ends the wait.
    m_manager.Refresh(&m_x, m_x.GetRootNode(), true);
    EXPECT_EQ(Current(), L"Filled");
    m_manager.Refresh(&m_x, m_x.GetRootNode(), false);
    EXPECT_EQ(Current(), L"Ready");
}

TEST_F(FillerManagerHost, AChangeNoticeComesBetweenItsSignalsAlsoWhenNobodyTakesIt)
{
    std::vector<std::string> aSignals;
    boost::signals2::scoped_connection c1 =
        m_manager.sigChangeNotificationBegins.connect([&] { aSignals.push_back("begins"); });
    boost::signals2::scoped_connection c2 =
        m_manager.sigChangeNotificationEnds.connect([&] { aSignals.push_back("ends"); });
    // Before the first start: no storage at all.
    m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
    m_manager.NotifyContentChanging(&m_x, m_x.GetRootNode());
    EXPECT_EQ(Joined(aSignals), "begins, ends");
    // Started, the refresh machine alone listening, which takes nothing while Ready.
    m_manager.Init();
    aSignals.clear();
    m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
    EXPECT_EQ(Joined(aSignals), "begins, ends");
    // The first filler's source changed.
    AddFillers();
    m_manager.GetHandlerStorage()->AddHandlerTo(&m_handler, m_manager.GetHandlerStorage()->GetBroadcastHandlers());
    aSignals.clear();
    m_manager.NotifySourceChanged();
    EXPECT_EQ(Joined(aSignals), "begins, ends");
    EXPECT_EQ(Runs(), "changed CHTMLCodeContent");
}

TEST_F(FillerManagerHost, ARestartBuildsFreshStatesAndTheOldOnesHearNothing)
{
    AddFillers();
    int nStarted = 0;
    boost::signals2::scoped_connection c = m_manager.sigStarted.connect([&] { ++nStarted; });
    Start();
    m_manager.NotifyContentChanging(&m_x, m_x.GetRootNode());
    for (int i = 0; i < 200; ++i)
        m_manager.Init();
    EXPECT_EQ(nStarted, 201);
    EXPECT_EQ(m_manager.GetStateSystem()->GetStates().size(), 3u);
    // A storage of the machine's alone: the observer of the first is not in it.
    CHandlerStorage<IContentFillerManagerHandler>* pStorage = m_manager.GetHandlerStorage();
    ASSERT_EQ(pStorage->GetBroadcastHandlers().size(), 3u);
    for (CState* p : m_manager.GetStateSystem()->GetStates())
        EXPECT_NE(std::find(pStorage->GetBroadcastHandlers().begin(), pStorage->GetBroadcastHandlers().end(),
                            dynamic_cast<IContentFillerManagerHandler*>(p)),
                  pStorage->GetBroadcastHandlers().end());
    // The restarted machine is Ready again, whatever the old one was in, and one cycle refreshes
    // once, unheard by the observer of the first storage.
    EXPECT_EQ(Current(), L"Ready");
    m_log.clear();
    m_manager.NotifyContentChanging(&m_x, m_x.GetRootNode());
    m_manager.NotifyContentChanged(&m_x, m_x.GetRootNode());
    EXPECT_EQ(Runs(), "A state 2, B state 2, C state 2");
    EXPECT_EQ(Current(), L"Ready");
}

// A state that counts its entries.
class CCountingState : public CState
{
public:
    explicit CCountingState(int* pnEntered) : m_pnEntered(pnEntered) {}
    void OnEnter() override { ++*m_pnEntered; }
    int* m_pnEntered;
};

TEST(StateSystem, RunEntersTheCurrentStateOncePerMoveAndRefusesWhatIsMissing)
{
    CStateSystem system;
    try
    {
        system.Run();
        ADD_FAILURE() << "an empty system ran";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetNarrowMessage(), "Critical error: m_vStates.size() != 0");
        EXPECT_EQ(e.GetLine(), 26);
        EXPECT_EQ(e.GetFile(), "components\\Inspector\\StateSystem\\StateSystem");
    }
    try
    {
        system.AddState(nullptr);
        ADD_FAILURE() << "a null state added";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetNarrowMessage(), "Critical error: pNewState");
        EXPECT_EQ(e.GetLine(), 56);
    }

    int nFirst = 0;
    int nSecond = 0;
    auto* pFirst = new CCountingState(&nFirst);
    auto* pSecond = new CCountingState(&nSecond);
    pFirst->SetNext(pSecond);
    pSecond->SetNext(pFirst);
    system.AddState(pFirst);
    system.SetCurrentState(pFirst);
    // Alone, the state is entered at every run.
    system.Run();
    system.Run();
    EXPECT_EQ(nFirst, 2);
    system.AddState(pSecond);
    system.Run();
    EXPECT_EQ(nFirst, 2);
    EXPECT_EQ(system.MoveNext(), pSecond);
    EXPECT_EQ(nSecond, 0);
    system.Run();
    system.Run();
    EXPECT_EQ(nSecond, 1);
    system.MoveNext();
    system.Run();
    EXPECT_EQ(nFirst, 3);
    EXPECT_EQ(system.GetCurrentState(), pFirst);
}

} // namespace
