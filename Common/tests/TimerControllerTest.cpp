// The timer multiplexer: slot allocation, restarts, and handlers that change the table while
// their own tick runs. A clock of the test's own stands in for the window timers, so ticks
// happen exactly when the test advances it; one test lets the real window timer drive it.
#include "Common/TimerController.h"

#include "Interface/Base/Exception.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using QM::Base::CTimerController;
using QM::Base::ITimerHandler;
using Win::UINT;
using Win::UINT_PTR;

namespace
{

class CTestHandler : public ITimerHandler
{
public:
    CTestHandler(std::wstring sName, UINT nPeriod) : m_sName(std::move(sName)), m_nPeriod(nPeriod) {}

    void OnTimer() override
    {
        ++m_nCalls;
        if (m_fnOnTick)
            m_fnOnTick();
    }
    UINT GetPeriod() override { return m_nPeriod; }
    std::wstring GetName() override { return m_sName; }

    std::wstring m_sName;
    UINT m_nPeriod;
    int m_nCalls = 0;
    std::function<void()> m_fnOnTick;
};

// An owner window as the frame and the host views are: its WM_TIMER goes to its controller,
// and what the controller does not take is passed on.
class COwnerWnd : public Win::CWnd
{
public:
    CTimerController* m_pController = nullptr;
    std::vector<UINT_PTR> m_aPassedOn;

protected:
    void OnTimer(UINT_PTR nIDEvent) override
    {
        if (!m_pController || !m_pController->OnTimer(nIDEvent))
            m_aPassedOn.push_back(nIDEvent);
        Default();
    }
};

// Window timers on a clock the test advances. Timers due at the same moment fire in
// identifier order, each through the owner's WM_TIMER.
class CClockController : public CTimerController
{
public:
    using CTimerController::CTimerController;

    struct SCall
    {
        UINT_PTR nID;
        UINT nElapse; // 0 for a kill
        bool operator==(const SCall&) const = default;
    };

    void Advance(std::uint64_t nMs)
    {
        const std::uint64_t nEnd = m_nNow + nMs;
        for (;;)
        {
            auto itNext = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
                if (it->second.nDue <= nEnd &&
                    (itNext == m_timers.end() || it->second.nDue < itNext->second.nDue))
                    itNext = it;
            if (itNext == m_timers.end())
                break;
            m_nNow = itNext->second.nDue;
            itNext->second.nDue += itNext->second.nPeriod;
            GetOwner()->SendMessage(Win::WM_TIMER, itNext->first, 0);
        }
        m_nNow = nEnd;
    }

    std::vector<SCall> m_aCalls;

protected:
    UINT_PTR SetOwnerTimer(UINT_PTR nIDEvent, UINT nElapse) override
    {
        // As the window timer: at least one clock step, and setting an identifier again
        // replaces its timer.
        const std::uint64_t nPeriod = std::max<UINT>(nElapse, 1);
        m_timers[nIDEvent] = {nPeriod, m_nNow + nPeriod};
        m_aCalls.push_back({nIDEvent, nElapse});
        return nIDEvent;
    }
    void KillOwnerTimer(UINT_PTR nIDEvent) override
    {
        m_timers.erase(nIDEvent);
        m_aCalls.push_back({nIDEvent, 0});
    }

private:
    struct STimer
    {
        std::uint64_t nPeriod;
        std::uint64_t nDue;
    };
    std::map<UINT_PTR, STimer> m_timers;
    std::uint64_t m_nNow = 0;
};

class TimerControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_wnd.Create(nullptr, 0, Win::RECT{0, 0, 100, 80}, Win::WS_POPUP));
        m_wnd.m_pController = &m_ctl;
    }
    void TearDown() override
    {
        if (m_wnd.IsWindow())
            m_wnd.DestroyWindow();
    }

    COwnerWnd m_wnd;
    CClockController m_ctl{&m_wnd};
    CTestHandler m_a{L"A", 10};
    CTestHandler m_b{L"B", 10};
    CTestHandler m_c{L"C", 10};
    CTestHandler m_d{L"D", 10};
};

TEST_F(TimerControllerTest, IdentifiersAreSlotsAndTheLowestFreeOneIsReused)
{
    EXPECT_EQ(m_ctl.AddTimer(&m_a), 1u);
    EXPECT_EQ(m_ctl.AddTimer(&m_b), 2u);
    EXPECT_EQ(m_ctl.AddTimer(&m_c), 3u);

    m_ctl.RemoveTimer(&m_b);
    EXPECT_EQ(m_ctl.GetTimerId(&m_b), 0u);
    EXPECT_EQ(m_ctl.AddTimer(&m_d), 2u);
    EXPECT_EQ(m_ctl.AddTimer(&m_a), 1u); // already added: keeps its slot
    EXPECT_EQ(m_ctl.AddTimer(&m_b), 4u); // the table is full again: appended

    using C = CClockController::SCall;
    const std::vector<C> aExpected{{1, 10}, {2, 10}, {3, 10}, {2, 0}, {2, 10}, {1, 10}, {4, 10}};
    EXPECT_EQ(m_ctl.m_aCalls, aExpected);

    // Each identifier reaches its own handler.
    m_ctl.Advance(10);
    EXPECT_EQ(m_a.m_nCalls, 1);
    EXPECT_EQ(m_b.m_nCalls, 1);
    EXPECT_EQ(m_c.m_nCalls, 1);
    EXPECT_EQ(m_d.m_nCalls, 1);
    EXPECT_TRUE(m_wnd.m_aPassedOn.empty());
}

TEST_F(TimerControllerTest, AddingAgainOrResettingRestartsTheCountdownWithTheCurrentPeriod)
{
    const std::vector<std::pair<const char*, std::function<void(CTimerController&, ITimerHandler*)>>>
        aRestarts{
            {"AddTimer", [](CTimerController& ctl, ITimerHandler* p) { EXPECT_EQ(ctl.AddTimer(p), 1u); }},
            {"ResetTimer", [](CTimerController& ctl, ITimerHandler* p) { EXPECT_EQ(ctl.ResetTimer(p), 1u); }},
        };
    for (const auto& [pszHow, fnRestart] : aRestarts)
    {
        SCOPED_TRACE(pszHow);
        CTestHandler h(L"Reparse", 100);
        m_ctl.AddTimer(&h);
        m_ctl.Advance(60);
        fnRestart(m_ctl, &h);
        m_ctl.Advance(60); // 120 since the first start, 60 since the restart
        EXPECT_EQ(h.m_nCalls, 0);
        m_ctl.Advance(40);
        EXPECT_EQ(h.m_nCalls, 1);

        // The period is asked again at every start.
        h.m_nPeriod = 30;
        fnRestart(m_ctl, &h);
        m_ctl.Advance(29);
        EXPECT_EQ(h.m_nCalls, 1);
        m_ctl.Advance(1);
        EXPECT_EQ(h.m_nCalls, 2);
        m_ctl.RemoveTimer(&h);
    }
}

TEST_F(TimerControllerTest, PeriodOneRunsAtTheNextTickAndEveryTickUntilRemoved)
{
    CTestHandler h(L"Next", 1);
    m_ctl.AddTimer(&h);
    EXPECT_EQ(h.m_nCalls, 0); // not at once
    m_ctl.Advance(1);
    EXPECT_EQ(h.m_nCalls, 1);
    m_ctl.Advance(1);
    EXPECT_EQ(h.m_nCalls, 2);
    m_ctl.Advance(3);
    EXPECT_EQ(h.m_nCalls, 5);
    m_ctl.RemoveTimer(&h);
    m_ctl.Advance(5);
    EXPECT_EQ(h.m_nCalls, 5);
}

TEST_F(TimerControllerTest, HandlerThatRemovesItselfRunsOnceAndFreesItsIdentifier)
{
    m_a.m_fnOnTick = [this] { m_ctl.RemoveTimer(&m_a); };
    m_ctl.AddTimer(&m_a);
    m_ctl.AddTimer(&m_b);
    m_ctl.Advance(100);
    EXPECT_EQ(m_a.m_nCalls, 1);
    EXPECT_EQ(m_b.m_nCalls, 10);
    EXPECT_EQ(m_ctl.GetTimerId(&m_a), 0u);

    // A late WM_TIMER for the freed identifier is passed on without a call.
    m_wnd.SendMessage(Win::WM_TIMER, 1, 0);
    EXPECT_EQ(m_a.m_nCalls, 1);
    EXPECT_EQ(m_wnd.m_aPassedOn, std::vector<UINT_PTR>{1});

    EXPECT_EQ(m_ctl.AddTimer(&m_c), 1u);
}

TEST_F(TimerControllerTest, HandlerMayRemoveOrAddOthersDuringItsTick)
{
    // B fires first (period 5) and removes A (period 10), which then never runs; the slot
    // it frees goes to C, added in the same tick, and C starts its own countdown.
    m_a.m_nPeriod = 10;
    m_b.m_nPeriod = 5;
    m_c.m_nPeriod = 7;
    m_b.m_fnOnTick = [this]
    {
        if (m_b.m_nCalls == 1)
        {
            m_ctl.RemoveTimer(&m_a);
            EXPECT_EQ(m_ctl.AddTimer(&m_c), 1u);
            EXPECT_EQ(m_ctl.AddTimer(&m_d), 3u); // grows the table while it is dispatching
        }
    };
    m_ctl.AddTimer(&m_a);
    m_ctl.AddTimer(&m_b);
    m_ctl.Advance(5);
    EXPECT_EQ(m_b.m_nCalls, 1);
    m_ctl.Advance(6); // t = 11: A would have run at 10; C (due 12) and D (due 15) not yet
    EXPECT_EQ(m_a.m_nCalls, 0);
    EXPECT_EQ(m_c.m_nCalls, 0);
    m_ctl.Advance(4); // t = 15
    EXPECT_EQ(m_c.m_nCalls, 1);
    EXPECT_EQ(m_d.m_nCalls, 1);
    EXPECT_EQ(m_b.m_nCalls, 3);
    EXPECT_TRUE(m_wnd.m_aPassedOn.empty());
}

TEST_F(TimerControllerTest, RemovingInTheSameTickStopsAHandlerDueAtTheSameMoment)
{
    // A and B are due together; A runs first (lower identifier) and removes B, whose
    // pending tick is dropped rather than run on a handler that is gone from the table.
    m_a.m_fnOnTick = [this] { m_ctl.RemoveTimer(&m_b); };
    m_ctl.AddTimer(&m_a);
    m_ctl.AddTimer(&m_b);
    m_ctl.Advance(30);
    EXPECT_EQ(m_a.m_nCalls, 3);
    EXPECT_EQ(m_b.m_nCalls, 0);
}

TEST_F(TimerControllerTest, ResetOrRemoveOfAHandlerThatIsNotAddedChangesNothing)
{
    m_ctl.AddTimer(&m_a);
    m_ctl.AddTimer(&m_b);
    m_ctl.RemoveTimer(&m_b);
    const auto aCallsBefore = m_ctl.m_aCalls;

    for (CTestHandler* p : {&m_b /* removed */, &m_c /* never added */})
    {
        SCOPED_TRACE(std::string(p->m_sName.begin(), p->m_sName.end()));
        try
        {
            m_ctl.ResetTimer(p);
            ADD_FAILURE() << "no error";
        }
        catch (const QM::Base::CAccessViolation&)
        {
            ADD_FAILURE() << "wrong kind of error";
        }
        catch (const QM::Base::CCriticalError& e)
        {
            EXPECT_EQ(e.GetMessage(), L"Critical error: timerId");
            EXPECT_EQ(e.GetFile(), "Common/Timers");
            EXPECT_EQ(e.GetLine(), 92);
        }
        EXPECT_NO_THROW(m_ctl.RemoveTimer(p));
    }
    EXPECT_EQ(m_ctl.m_aCalls, aCallsBefore);
    EXPECT_EQ(m_ctl.GetTimerId(&m_a), 1u);
}

TEST_F(TimerControllerTest, DestroyedOrNullHandlersAreRefused)
{
    auto pGone = std::make_unique<CTestHandler>(L"Gone", 10);
    m_ctl.AddTimer(pGone.get());
    // Kept as a number: a pointer's value is not to be used once its object is gone, but the
    // controller must refuse exactly such an address.
    auto nDangling = reinterpret_cast<std::uintptr_t>(pGone.get());
    pGone.reset(); // destroyed without being removed first: a fault of its owner
    asm volatile("" : "+r"(nDangling)); // the optimiser no longer knows where the number came from
    auto* const pDangling = reinterpret_cast<ITimerHandler*>(nDangling);

    struct SCase
    {
        const char* pszCall;
        ITimerHandler* pHandler;
        int nLine;
    };
    const std::vector<SCase> aCases{
        {"ResetTimer", pDangling, 90}, {"RemoveTimer", pDangling, 99}, {"AddTimer", pDangling, 81},
        {"ResetTimer", nullptr, 90},   {"RemoveTimer", nullptr, 99},   {"AddTimer", nullptr, 81},
    };
    const auto aCallsBefore = m_ctl.m_aCalls;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszCall) + (c.pHandler ? " destroyed" : " null"));
        try
        {
            const std::string sCall = c.pszCall;
            if (sCall == "AddTimer")
                m_ctl.AddTimer(c.pHandler);
            else if (sCall == "ResetTimer")
                m_ctl.ResetTimer(c.pHandler);
            else
                m_ctl.RemoveTimer(c.pHandler);
            ADD_FAILURE() << "no error";
        }
        catch (const QM::Base::CAccessViolation& e)
        {
            EXPECT_EQ(e.GetFile(), "Common/Timers");
            EXPECT_EQ(e.GetLine(), c.nLine);
        }
    }
    EXPECT_EQ(m_ctl.m_aCalls, aCallsBefore);
    EXPECT_EQ(m_ctl.GetTimerId(nullptr), 0u);
}

TEST_F(TimerControllerTest, IdentifiersOutsideTheTableArePassedOn)
{
    m_ctl.AddTimer(&m_a);
    m_wnd.SendMessage(Win::WM_TIMER, 0, 0);
    m_wnd.SendMessage(Win::WM_TIMER, 2, 0);
    m_wnd.SendMessage(Win::WM_TIMER, 1, 0);
    EXPECT_EQ(m_wnd.m_aPassedOn, (std::vector<UINT_PTR>{0, 2}));
    EXPECT_EQ(m_a.m_nCalls, 1);
}

TEST_F(TimerControllerTest, WithoutAWindowHandleNoTimerIsTouched)
{
    m_ctl.AddTimer(&m_a);
    m_ctl.AddTimer(&m_b);
    m_wnd.DestroyWindow();
    const auto aCallsBefore = m_ctl.m_aCalls;

    m_ctl.RemoveTimer(&m_a); // frees the slot, kills nothing
    EXPECT_EQ(m_ctl.GetTimerId(&m_a), 0u);
    EXPECT_EQ(m_ctl.ResetTimer(&m_b), 0u);
    EXPECT_EQ(m_ctl.AddTimer(&m_c), 0u); // no timer could be set
    EXPECT_EQ(m_ctl.GetTimerId(&m_c), 1u);
    EXPECT_EQ(m_ctl.m_aCalls, aCallsBefore);

    CTimerController noOwner(nullptr);
    EXPECT_EQ(noOwner.AddTimer(&m_d), 0u);
    EXPECT_NO_THROW(noOwner.RemoveTimer(&m_d));
}

TEST(TimerControllerWindowTest, TheWindowTimerDrivesTheHandlers)
{
    COwnerWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, Win::RECT{0, 0, 100, 80}, Win::WS_POPUP));
    CTimerController ctl(&wnd);
    wnd.m_pController = &ctl;

    // Runs three times, then takes itself out, as one-shot and counted work does.
    CTestHandler h(L"Thrice", 1);
    h.m_fnOnTick = [&]
    {
        if (h.m_nCalls == 3)
            ctl.RemoveTimer(&h);
    };
    EXPECT_EQ(ctl.AddTimer(&h), 1u);

    // The limit only keeps a broken timer from hanging the run; nothing is measured.
    const std::uint64_t nStart = Win::GetTickCount64();
    while (h.m_nCalls < 3 && Win::GetTickCount64() - nStart < 20000)
        Win::CApp::PumpMessages(10);
    EXPECT_EQ(h.m_nCalls, 3);

    Win::CApp::PumpMessages(30);
    EXPECT_EQ(h.m_nCalls, 3);
    EXPECT_TRUE(wnd.m_aPassedOn.empty());
    wnd.DestroyWindow();
}

} // namespace
