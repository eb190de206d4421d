// An exception that leaves a handler is caught where the loop dispatched the work: it is
// reported, and the loop goes on with the next message, timer tick or posted call.
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Win;

namespace
{

constexpr UINT WM_THROW_PROGRAM_ERROR = WM_USER + 300;
constexpr UINT WM_THROW_RUNTIME = WM_USER + 301;
constexpr UINT WM_RECORD = WM_USER + 302;
constexpr UINT_PTR kTimer = 7;

// An exception type of the program's own, which the layer knows nothing of: like the program's
// errors it carries its message apart from what().
class CProgramError : public std::exception
{
public:
    explicit CProgramError(std::wstring sMessage) : m_sMessage(std::move(sMessage)) {}
    const std::wstring& GetMessage() const { return m_sMessage; }

private:
    std::wstring m_sMessage;
};

class CThrowingWnd : public CWnd
{
public:
    std::vector<UINT> aHandled;
    int nTicks = 0;
    bool bThrowOnPaint = false;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_THROW_PROGRAM_ERROR:
            aHandled.push_back(message);
            throw CProgramError(L"the save went wrong");
        case WM_THROW_RUNTIME:
            aHandled.push_back(message);
            throw std::runtime_error("a standard failure");
        case WM_RECORD:
            aHandled.push_back(message);
            return 0;
        case WM_TIMER:
            if (wParam == kTimer && ++nTicks <= 2)
                throw std::runtime_error("tick " + std::to_string(nTicks));
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }
    void OnPaint() override
    {
        if (bThrowOnPaint)
        {
            bThrowOnPaint = false;
            throw std::runtime_error("paint failed");
        }
    }
};

// What the program's reporter would receive.
struct SReported
{
    std::wstring sMessage; // GetMessage() of the program's own exception, else what()
    bool bProgram = false;
    bool bPainting = false;
};

class HandlerErrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_wnd.Create(nullptr, 0, RECT{0, 0, 200, 100}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Throws"));
        CApp::PumpMessages();
    }
    void TearDown() override { SetHandlerErrorReporter({}); }

    void Record()
    {
        SetHandlerErrorReporter(
            [this](const SHandlerError& error)
            {
                SReported reported;
                reported.bPainting = error.bPainting;
                try
                {
                    std::rethrow_exception(error.pError);
                }
                catch (const CProgramError& e)
                {
                    reported.sMessage = e.GetMessage();
                    reported.bProgram = true;
                }
                catch (const std::exception& e)
                {
                    reported.sMessage = Win::FromUtf8(e.what());
                }
                m_aReported.push_back(reported);
            });
    }

    void PumpUntil(const std::function<bool()>& done)
    {
        const auto start = GetTickCount64();
        while (!done() && GetTickCount64() - start < 5000)
            CApp::PumpMessages(10);
    }

    CThrowingWnd m_wnd;
    std::vector<SReported> m_aReported;
};

} // namespace

TEST_F(HandlerErrorTest, PostedMessagesThatThrowAreLoggedAndTheLoopGoesOn)
{
    // Without a reporter of the program, the layer writes each one on the error output.
    ::testing::internal::CaptureStderr();
    const HWND h = m_wnd.GetSafeHwnd();
    ASSERT_TRUE(PostMessage(h, WM_THROW_PROGRAM_ERROR, 0, 0));
    ASSERT_TRUE(PostMessage(h, WM_THROW_RUNTIME, 0, 0));
    ASSERT_TRUE(PostMessage(h, WM_RECORD, 0, 0));
    PumpUntil([&] { return m_wnd.aHandled.size() == 3; });
    const std::string sErr = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_wnd.aHandled, (std::vector<UINT>{WM_THROW_PROGRAM_ERROR, WM_THROW_RUNTIME, WM_RECORD}));
    EXPECT_NE(sErr.find("an exception left a handler: std::exception"), std::string::npos) << sErr;
    EXPECT_NE(sErr.find("an exception left a handler: a standard failure"), std::string::npos) << sErr;

    // With one, it gets the exceptions themselves, the program's own exception with its message.
    Record();
    ASSERT_TRUE(PostMessage(h, WM_THROW_PROGRAM_ERROR, 0, 0));
    ASSERT_TRUE(PostMessage(h, WM_THROW_RUNTIME, 0, 0));
    ASSERT_TRUE(PostMessage(h, WM_RECORD, 0, 0));
    PumpUntil([&] { return m_wnd.aHandled.size() == 6; });
    ASSERT_EQ(m_aReported.size(), 2u);
    EXPECT_TRUE(m_aReported[0].bProgram);
    EXPECT_EQ(m_aReported[0].sMessage, L"the save went wrong");
    EXPECT_FALSE(m_aReported[1].bProgram);
    EXPECT_EQ(m_aReported[1].sMessage, L"a standard failure");
    EXPECT_EQ(m_wnd.aHandled.back(), WM_RECORD);
}

TEST_F(HandlerErrorTest, TimersCallsPaintsAndIdleWorkThatThrowAreCaughtToo)
{
    Record();
    // A timer keeps ticking after its handler threw twice.
    m_wnd.SetTimer(kTimer, 5);
    PumpUntil([&] { return m_wnd.nTicks >= 4; });
    m_wnd.KillTimer(kTimer);
    EXPECT_GE(m_wnd.nTicks, 4);

    // A call posted from a worker thread.
    std::thread worker([] { RunOnUIThread([] { throw std::logic_error("posted call failed"); }); });
    worker.join();
    PumpUntil([&] { return m_aReported.size() >= 3; });

    // A paint handler: reported as such, so the program shows no box from it.
    m_wnd.bThrowOnPaint = true;
    m_wnd.Invalidate();
    m_wnd.UpdateWindow();
    PumpUntil([&] { return m_aReported.size() >= 4; });

    // Idle work.
    bool bIdleThrew = false;
    const int nIdle = CApp::Get()->AddIdleHandler(
        [&](long) -> bool
        {
            if (bIdleThrew)
                return false;
            bIdleThrew = true;
            throw std::runtime_error("idle failed");
        });
    PostMessage(m_wnd.GetSafeHwnd(), WM_RECORD, 0, 0);
    PumpUntil([&] { return m_aReported.size() >= 5; });
    CApp::Get()->RemoveIdleHandler(nIdle);

    ASSERT_EQ(m_aReported.size(), 5u);
    EXPECT_EQ(m_aReported[0].sMessage, L"tick 1");
    EXPECT_EQ(m_aReported[1].sMessage, L"tick 2");
    EXPECT_EQ(m_aReported[2].sMessage, L"posted call failed");
    EXPECT_EQ(m_aReported[3].sMessage, L"paint failed");
    EXPECT_TRUE(m_aReported[3].bPainting);
    EXPECT_FALSE(m_aReported[2].bPainting);
    EXPECT_EQ(m_aReported[4].sMessage, L"idle failed");
}

TEST_F(HandlerErrorTest, AReporterThatThrowsIsReportedOnTheErrorOutput)
{
    SetHandlerErrorReporter([](const SHandlerError&) { throw std::runtime_error("reporter broke"); });
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(PostMessage(m_wnd.GetSafeHwnd(), WM_THROW_RUNTIME, 0, 0));
    ASSERT_TRUE(PostMessage(m_wnd.GetSafeHwnd(), WM_RECORD, 0, 0));
    PumpUntil([&] { return m_wnd.aHandled.size() == 2; });
    const std::string sErr = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(sErr.find("a standard failure"), std::string::npos) << sErr;
    EXPECT_NE(sErr.find("the error reporter: reporter broke"), std::string::npos) << sErr;
}
