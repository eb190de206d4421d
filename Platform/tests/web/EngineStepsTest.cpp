// The engine's steps run between pieces of the thread's own work: they and what they post run,
// nothing else of the queue does, and an engine that keeps posting is cut off in time.

#include "Web/EngineWork.h"
#include "Web/WebView.h"
#include "Win/Gui/Wnd.h"
#include "tests/web/WaitFor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QTimerEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using QmTest::WaitFor;

// Schedules its work as the engine does: a posted zero timer event, one step per delivery, the
// next posted by the step while steps remain (-1: without end).
class CStepper : public QObject
{
public:
    explicit CStepper(int nSteps) : m_nLeft(nSteps) {}
    void Schedule() { QCoreApplication::postEvent(this, new QTimerEvent(0)); }
    int nRun = 0;

protected:
    void timerEvent(QTimerEvent*) override
    {
        ++nRun;
        if (m_nLeft < 0 || --m_nLeft > 0)
            Schedule();
    }

private:
    int m_nLeft;
};

// Notes every event it is sent, by type.
class CRecorder : public QWidget
{
public:
    std::vector<QEvent::Type> aTypes;

protected:
    bool event(QEvent* pEvent) override
    {
        aTypes.push_back(pEvent->type());
        return QWidget::event(pEvent);
    }
    void timerEvent(QTimerEvent*) override {}
};

bool Has(const std::vector<QEvent::Type>& a, QEvent::Type e)
{
    return std::find(a.begin(), a.end(), e) != a.end();
}

// Lets the loop take everything queued, so that each case starts with nothing pending.
void Drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(EngineSteps, RunWhatIsQueuedAndWhatItPostsAndNothingElse)
{
    struct SCase
    {
        const char* szName;
        std::vector<int> aChains; // steps of each scheduler; all scheduled before the run
        int nExpected;
    };
    const SCase aCases[] = {
        {"nothing queued", {}, 0},
        {"one step", {1}, 1},
        {"a chain as the page's start posts it", {170}, 170},
        {"several schedulers interleaved", {3, 40, 1, 12}, 56},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        Drain();
        CRecorder other;
        std::vector<std::unique_ptr<CStepper>> aSteppers;
        for (const int n : c.aChains)
        {
            aSteppers.push_back(std::make_unique<CStepper>(n));
            aSteppers.back()->Schedule();
        }
        // Queued beside the steps: a posted call, a key, a repaint request and a timer of the
        // dispatcher's, none of which is the engine's.
        QCoreApplication::postEvent(&other, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QCoreApplication::postEvent(&other, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        const int nTimer = other.startTimer(0);

        EXPECT_EQ(Web::RunEngineSteps(1000), c.nExpected);
        for (std::size_t i = 0; i < aSteppers.size(); ++i)
            EXPECT_EQ(aSteppers[i]->nRun, c.aChains[i]) << "scheduler " << i;
        EXPECT_FALSE(Has(other.aTypes, QEvent::User));
        EXPECT_FALSE(Has(other.aTypes, QEvent::KeyPress));
        EXPECT_FALSE(Has(other.aTypes, QEvent::UpdateRequest));
        EXPECT_FALSE(Has(other.aTypes, QEvent::Timer));

        // All of it is still there for the loop, in its order.
        Drain();
        other.killTimer(nTimer);
        EXPECT_TRUE(Has(other.aTypes, QEvent::User));
        EXPECT_TRUE(Has(other.aTypes, QEvent::KeyPress));
        EXPECT_TRUE(Has(other.aTypes, QEvent::Timer));
    }
}

TEST(EngineSteps, AnEngineThatKeepsPostingIsCutOffInTime)
{
    Drain();
    CStepper endless(-1);
    endless.Schedule();
    QElapsedTimer timer;
    timer.start();
    const int nRun = Web::RunEngineSteps(30);
    const qint64 nMs = timer.elapsed();
    EXPECT_GE(nMs, 30);
    // One step past the time at most; the machine may stop the thread for a while in between.
    EXPECT_LT(nMs, 2000);
    EXPECT_EQ(nRun, endless.nRun);
    EXPECT_GT(nRun, 10);
    // With no time at all, the steps queued then still run, not those they post.
    const int nBefore = endless.nRun;
    EXPECT_EQ(Web::RunEngineSteps(0), 1);
    EXPECT_EQ(endless.nRun, nBefore + 1);
    // The last step posted one more; the object goes before the loop would deliver it.
    QCoreApplication::removePostedEvents(&endless);
}

TEST(EngineSteps, OffTheWindowThreadNothingRuns)
{
    Drain();
    CStepper stepper(5);
    stepper.Schedule();
    int nRun = -1;
    std::thread other([&] { nRun = Web::RunEngineSteps(100); });
    other.join();
    EXPECT_EQ(nRun, 0);
    EXPECT_EQ(stepper.nRun, 0);
    EXPECT_EQ(Web::RunEngineSteps(100), 5);
}

// Counts the loads the engine finishes.
class CCountingView : public Web::CWebView
{
public:
    void OnLoadFinished(bool) override { ++nFinished; }
    int nFinished = 0;
};

// The real engine's work on this thread comes as such steps: a page's load posts them, and they
// run here without the loop while nothing else queued does.
TEST(EngineSteps, TheRealEnginesLoadPostsStepsThatRunWithoutTheLoop)
{
    auto* pView = new CCountingView; // a created view deletes itself with its window
    ASSERT_TRUE(pView->Create(nullptr, 0, Win::RECT{0, 0, 400, 300}, Win::WS_POPUP | Win::WS_VISIBLE));
    ASSERT_TRUE(pView->HasEngine()) << Web::CWebView::GetEngineError();
    pView->LoadHtml(L"<!DOCTYPE html><html><body><p>first</p></body></html>", L"file:///tmp/steps-first.html");
    ASSERT_TRUE(WaitFor([&] { return pView->nFinished == 1; }, 30000));
    Drain();

    CRecorder other;
    pView->LoadHtml(L"<!DOCTYPE html><html><body><p>second</p></body></html>", L"file:///tmp/steps-second.html");
    QCoreApplication::postEvent(&other, new QEvent(QEvent::User));
    int nRun = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200)
        nRun += Web::RunEngineSteps(20);
    EXPECT_GT(nRun, 0);
    EXPECT_FALSE(Has(other.aTypes, QEvent::User));
    // The load ends as ever once the loop runs.
    EXPECT_TRUE(WaitFor([&] { return pView->nFinished == 2; }, 30000));
    EXPECT_NE(pView->GetLocationUrl().find(L"second"), std::wstring::npos);
    EXPECT_TRUE(Has(other.aTypes, QEvent::User));
    pView->DestroyWindow();
}

} // namespace
