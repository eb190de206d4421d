// The status bar: progress driven from worker threads through posted messages, the stop
// button, and pane 0's message layers coalesced per timer tick.
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Quillmere/StatusBar/StatusBarHandler.h"

#include "Common/TimerController.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStackedWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace Win;

namespace
{

// A window that owns a timer controller, as the main frame does.
class COwner : public CWnd
{
public:
    COwner() : m_timers(this) {}
    QM::Base::CTimerController m_timers;

protected:
    void OnTimer(UINT_PTR nID) override { m_timers.OnTimer(nID); }
};

// Records every text pane 0 is given, to see how often it is repainted.
class CRecordingBar : public CQMBCGPStatusBar
{
public:
    void SetPaneText(int nIndex, const std::wstring& sText) override
    {
        if (nIndex == kMessagePane)
            m_aTexts.push_back(sText);
        CQMBCGPStatusBar::SetPaneText(nIndex, sText);
    }
    std::vector<std::wstring> m_aTexts;
};

struct SStatusFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(owner.Create(nullptr, 0, RECT{0, 0, 800, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        ASSERT_TRUE(bar.CreateBar(&owner));
        bar.MoveWindow(0, 170, 800, 24);
        bar.SetupPanes();
        ASSERT_TRUE(bar.CreateStopButton());
        CApp::PumpMessages(20);
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        owner.DestroyWindow();
    }
    // Runs the calls on a worker thread; the status bar may be touched only through messages.
    template <class F> void OnWorker(F f)
    {
        std::thread worker(f);
        worker.join();
        CApp::PumpMessages(0);
    }

    COwner owner;
    CRecordingBar bar;
};

} // namespace

TEST_F(SStatusFixture, PanesOfTheFrame)
{
    ASSERT_EQ(bar.GetCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bar.GetItemID(i), 12099u + UINT(i));
    EXPECT_EQ(bar.GetPaneStyle(0), Kit::SBPS_STRETCH);
    EXPECT_EQ(bar.GetPaneWidth(2), 18);
    EXPECT_EQ(bar.GetPaneText(0), L"Ready");
    EXPECT_EQ(bar.GetPaneText(1), L""); // no progress has run: nothing is done
    EXPECT_FALSE(bar.IsStopButtonEnabled());
    // The stop button sits on pane 2.
    const RECT rcPane = bar.GetItemRect(2);
    const RECT rcButton = bar.GetStopButton()->GetWindowRect();
    RECT rcScreen = rcPane;
    bar.ClientToScreen(&rcScreen);
    EXPECT_EQ(rcButton.left, rcScreen.left);
    EXPECT_EQ(rcButton.right - rcButton.left, 18);
}

TEST_F(SStatusFixture, PanesAreSizedAsIfEachHeldAProgressBarBeforeItHasOne)
{
    QList<QStackedWidget*> aPanes = bar.GetWidget()->findChildren<QStackedWidget*>();
    ASSERT_EQ(aPanes.size(), 10);
    // Beside each pane, in the same row: a stack of a copy of its text and a progress bar.
    auto Compare = [&aPanes](const char* pszWhen)
    {
        for (QStackedWidget* pPane : aPanes)
        {
            auto* pLabel = qobject_cast<QLabel*>(pPane->widget(0));
            ASSERT_NE(pLabel, nullptr);
            QStackedWidget reference(pPane->parentWidget());
            auto* pCopy = new QLabel(pLabel->text(), &reference);
            pCopy->setTextFormat(pLabel->textFormat());
            pCopy->setFrameShape(pLabel->frameShape());
            pCopy->setFrameShadow(pLabel->frameShadow());
            reference.addWidget(pCopy);
            reference.addWidget(new QProgressBar(&reference));
            EXPECT_EQ(pPane->sizeHint(), reference.sizeHint()) << pszWhen << " " << pLabel->text().toStdString();
            EXPECT_EQ(pPane->minimumSizeHint(), reference.minimumSizeHint())
                << pszWhen << " " << pLabel->text().toStdString();
        }
    };
    Compare("as made");
    QFont font = bar.GetWidget()->font();
    font.setPointSize(font.pointSize() * 2);
    bar.GetWidget()->setFont(font);
    Compare("with a larger font");

    // A pane that shows progress and goes back keeps its place and size, and so do the others.
    CApp::PumpMessages(20);
    std::vector<RECT> aBefore;
    for (int i = 0; i < bar.GetCount(); ++i)
        aBefore.push_back(bar.GetItemRect(i));
    bar.EnablePaneProgressBar(1, 50, true);
    bar.SetPaneProgress(1, 20);
    CApp::PumpMessages(20);
    ASSERT_NE(aPanes[1]->findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(aPanes[1]->findChild<QProgressBar*>()->value(), 20);
    EXPECT_TRUE(aPanes[1]->findChild<QProgressBar*>()->isVisible());
    bar.EnablePaneProgressBar(1, -1);
    CApp::PumpMessages(20);
    EXPECT_TRUE(aPanes[1]->widget(0)->isVisible());
    for (int i = 0; i < bar.GetCount(); ++i)
    {
        const RECT rc = bar.GetItemRect(i);
        EXPECT_EQ(rc.left, aBefore[std::size_t(i)].left) << i;
        EXPECT_EQ(rc.right, aBefore[std::size_t(i)].right) << i;
        EXPECT_EQ(rc.top, aBefore[std::size_t(i)].top) << i;
        EXPECT_EQ(rc.bottom, aBefore[std::size_t(i)].bottom) << i;
    }
}

TEST_F(SStatusFixture, ProgressFromAWorkerThread)
{
    OnWorker([this] { bar.StartProgress(200, 100, L""); });
    EXPECT_TRUE(bar.IsPaneProgressBar(1));
    EXPECT_EQ(bar.GetPaneProgressTotal(1), 200);
    EXPECT_EQ(bar.GetPaneText(1), L"Progress");
    EXPECT_TRUE(bar.IsStopButtonEnabled());
    EXPECT_EQ(bar.IsInProgress(), 1);

    // A step never reaches the end.
    OnWorker([this] { bar.StepProgress(); });
    EXPECT_EQ(bar.GetPaneProgress(1), 100);
    OnWorker([this] { bar.StepProgress(); });
    EXPECT_EQ(bar.GetPaneProgress(1), 199);
    OnWorker([this] { bar.SetProgressPercent(50); });
    EXPECT_EQ(bar.GetPaneProgress(1), 100);
    OnWorker([this] { bar.SetProgressPercent(100); });
    EXPECT_EQ(bar.GetPaneProgress(1), 200);
    OnWorker([this] { bar.SetProgress(30); });
    EXPECT_EQ(bar.GetPaneProgress(1), 30);

    OnWorker([this] { bar.StopProgress(); });
    EXPECT_FALSE(bar.IsPaneProgressBar(1));
    EXPECT_EQ(bar.GetPaneText(1), L"Done");
    EXPECT_FALSE(bar.IsStopButtonEnabled());
    EXPECT_EQ(bar.IsInProgress(), 0);
}

TEST_F(SStatusFixture, AStartRightAfterAStopIsInProgressOnceTheWindowCaughtUp)
{
    // Both before the window handles either message: one operation ends as the next begins.
    OnWorker(
        [this]
        {
            bar.StartProgress(100, 1, L"First");
            bar.StopProgress();
            EXPECT_EQ(bar.IsInProgress(), 0);
            bar.StartProgress(100, 1, L"Second");
        });
    EXPECT_EQ(bar.IsInProgress(), 1);
    EXPECT_TRUE(bar.IsPaneProgressBar(1));
    OnWorker([this] { bar.StopProgress(); });
    EXPECT_EQ(bar.IsInProgress(), 0);
}

TEST_F(SStatusFixture, StepsWithACaptionAndBeforeAnyStart)
{
    // Before any start a step does nothing and a percentage finds no progress pane.
    OnWorker(
        [this]
        {
            bar.StepProgress();
            bar.SetProgressPercent(50);
        });
    EXPECT_FALSE(bar.IsPaneProgressBar(1));
    EXPECT_EQ(bar.GetPaneProgress(1), 0);

    OnWorker(
        [this]
        {
            bar.StartProgress(200, 10, L"Parsing");
            bar.StepProgress();
            bar.StepProgress();
            bar.StepProgress();
        });
    EXPECT_EQ(bar.GetPaneText(1), L"Parsing");
    EXPECT_EQ(bar.GetPaneProgress(1), 30);
}

TEST_F(SStatusFixture, StopButtonRecordsAStopRequest)
{
    OnWorker([this] { bar.StartProgress(100, 1, L"Uploading"); });
    ASSERT_TRUE(bar.IsStopButtonEnabled());

    QWidget* pButton = bar.GetStopButton()->GetWidget();
    const QPointF pos(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, pos, pButton->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pButton, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, pButton->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pButton, &release);

    EXPECT_EQ(bar.IsStopRequested(), 1);
    EXPECT_EQ(bar.IsInProgress(), 0);
    EXPECT_FALSE(bar.IsStopButtonEnabled());
    // The bar stays until the operation ends it.
    EXPECT_TRUE(bar.IsPaneProgressBar(1));
    OnWorker([this] { bar.StopProgress(); });
    EXPECT_EQ(bar.GetPaneText(1), L"Done");

    // Clearing a request from a worker disables the button through the window's own thread.
    OnWorker([this] { bar.StartProgress(100, 1, L"Again"); });
    EXPECT_TRUE(bar.IsStopButtonEnabled());
    OnWorker([this] { bar.ClearStopRequest(); });
    EXPECT_EQ(bar.IsStopRequested(), 0);
    EXPECT_FALSE(bar.IsStopButtonEnabled());
    EXPECT_TRUE(bar.IsPaneProgressBar(1));
}

TEST_F(SStatusFixture, WindowChangesFromAWorkerThreadAreRefused)
{
    // The guard the progress operations rely on: the bar itself refuses other threads.
    bool bThrown = false;
    OnWorker(
        [&]
        {
            try
            {
                bar.SetPaneText(1, L"x");
            }
            catch (const std::logic_error&)
            {
                bThrown = true;
            }
        });
    EXPECT_TRUE(bThrown);
}

TEST_F(SStatusFixture, LayersShowTheLatestAtTheNextTick)
{
    CStatusBarHandler handler(&bar, &owner.m_timers);
    bar.m_aTexts.clear();
    QM::SDK::IStatusBarLayer* pParsing = handler.AddLayer(1, L"Parsing");
    QM::SDK::IStatusBarLayer* pSaving = handler.AddLayer(2, L"Saving");
    EXPECT_TRUE(bar.m_aTexts.empty()); // nothing before the tick
    CApp::PumpMessages(30);
    EXPECT_EQ(bar.m_aTexts, std::vector<std::wstring>{L"Saving"});

    pSaving->Release();
    CApp::PumpMessages(30);
    EXPECT_EQ(bar.GetPaneText(0), L"Parsing");
    pParsing->Release();
    CApp::PumpMessages(30);
    EXPECT_EQ(bar.GetPaneText(0), L"Ready");
    EXPECT_EQ(handler.GetLayerCount(), 0u);

    // Two layers added and released before a tick: one repaint with the final state.
    bar.m_aTexts.clear();
    QM::SDK::IStatusBarLayer* pA = handler.AddLayer(0, L"A");
    QM::SDK::IStatusBarLayer* pB = handler.AddLayer(0, L"B");
    pA->Release();
    pB->Release();
    CApp::PumpMessages(30);
    EXPECT_EQ(bar.m_aTexts, std::vector<std::wstring>{L"Ready"});
}

TEST_F(SStatusFixture, LayersFromAWorkerThreadStartTheTimerOnTheWindowThread)
{
    CStatusBarHandler handler(&bar, &owner.m_timers);
    bar.m_aTexts.clear();
    QM::SDK::IStatusBarLayer* pLayer = nullptr;
    OnWorker([&] { pLayer = handler.AddLayer(0, L"Indexing"); });
    CApp::PumpMessages(30);
    EXPECT_EQ(bar.GetPaneText(0), L"Indexing");
    OnWorker([&] { pLayer->Release(); });
    CApp::PumpMessages(30);
    EXPECT_EQ(bar.GetPaneText(0), L"Ready");
}

TEST_F(SStatusFixture, AViewPaneTakingANewTextOfItsWidthLaysOutNothingAroundTheBar)
{
    // Each keystroke gives the caret's pane a new text: that repaints the pane, and neither
    // the bar nor the frame around it is laid out again. A text wider than any before still
    // widens its pane.
    struct SLayouts : QObject
    {
        int nRequests = 0;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::LayoutRequest)
                ++nRequests;
            return false;
        }
    } layouts;
    const int nPane = bar.CommandToIndex(CQMBCGPStatusBar::kFirstViewPane);
    ASSERT_GE(nPane, 0);
    bar.SetPaneText(nPane, L"Ln 1, Col 10");
    CApp::PumpMessages(20);
    const RECT rcBefore = bar.GetItemRect(nPane);
    bar.GetWidget()->installEventFilter(&layouts);
    for (const wchar_t* pszText : {L"Ln 1, Col 11", L"Ln 1, Col 12", L"Ln 2, Col 12", L"Ln 1, Col 10"})
    {
        bar.SetPaneText(nPane, pszText);
        CApp::PumpMessages(5);
        const QList<QLabel*> aLabels = bar.GetWidget()->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(aLabels.begin(), aLabels.end(),
                                [&](const QLabel* p) { return p->text() == QString::fromWCharArray(pszText); }))
            << "the pane shows its new text";
    }
    EXPECT_EQ(layouts.nRequests, 0) << "the status bar was laid out again for a pane's new text";
    const RECT rcAfter = bar.GetItemRect(nPane);
    EXPECT_EQ(rcAfter.left, rcBefore.left);
    EXPECT_EQ(rcAfter.right, rcBefore.right);

    bar.SetPaneText(nPane, L"Ln 100000, Col 1000 and more");
    CApp::PumpMessages(20);
    bar.GetWidget()->removeEventFilter(&layouts);
    EXPECT_GT(bar.GetItemRect(nPane).right - bar.GetItemRect(nPane).left, rcBefore.right - rcBefore.left)
        << "a wider text widens its pane";
}

TEST_F(SStatusFixture, AViewPaneStaysAsWideAsTheWidestTextItShowedInItsFont)
{
    // Narrower texts after a wide one leave the pane as it was; a larger font measures the
    // widest text again, so that it is never cut.
    const int nPane = bar.CommandToIndex(CQMBCGPStatusBar::kFirstViewPane);
    ASSERT_GE(nPane, 0);
    const auto labelShowing = [&](const std::wstring& sText) -> QLabel*
    {
        for (QLabel* p : bar.GetWidget()->findChildren<QLabel*>())
            if (p->text() == QString::fromStdWString(sText))
                return p;
        return nullptr;
    };
    const auto paneWidth = [&] { return bar.GetItemRect(nPane).right - bar.GetItemRect(nPane).left; };
    std::wstring sWidest;
    int nWidest = 0;
    int nLast = 0;
    for (const wchar_t* pszText :
         {L"Ln 1, Col 1", L"Ln 100000, Col 1000", L"Ln 2, Col 3", L"Ln 99999, Col 999", L"Ln 1, Col 10"})
    {
        bar.SetPaneText(nPane, pszText);
        CApp::PumpMessages(5);
        QLabel* pLabel = labelShowing(pszText);
        ASSERT_NE(pLabel, nullptr) << Win::ToUtf8(pszText);
        const int nText = pLabel->fontMetrics().horizontalAdvance(QString::fromWCharArray(pszText));
        if (nText > nWidest)
        {
            nWidest = nText;
            sWidest = pszText;
        }
        EXPECT_GE(paneWidth(), nWidest) << Win::ToUtf8(pszText);
        EXPECT_GE(paneWidth(), nLast) << "a narrower text narrowed the pane: " << Win::ToUtf8(pszText);
        nLast = paneWidth();
    }
    QLabel* pLabel = labelShowing(L"Ln 1, Col 10");
    ASSERT_NE(pLabel, nullptr);
    QFont font = pLabel->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    pLabel->setFont(font);
    bar.SetPaneText(nPane, L"Ln 1, Col 2");
    CApp::PumpMessages(5);
    EXPECT_GE(paneWidth(), QFontMetrics(font).horizontalAdvance(QString::fromStdWString(sWidest)))
        << "the widest text no longer fits at the larger font";
}

// The message pane has what the other panes leave of the bar. A message wider than that is cut
// at the pane's edge, and the pane's tooltip shows it whole; one that fits has no tooltip, and
// a wider bar takes the tooltip away again.
TEST_F(SStatusFixture, AMessageCutAtThePaneEdgeShowsWholeAsItsTooltip)
{
    const std::wstring sLong = L"class-wp-error.php: opened in UNICODE-16LE, as its byte-order mark says, not in "
                               L"Western European (Windows-1252)";
    const auto messageLabel = [&](const std::wstring& sText) -> QLabel*
    {
        for (QLabel* p : bar.GetWidget()->findChildren<QLabel*>())
            if (p->text() == QString::fromStdWString(sText))
                return p;
        return nullptr;
    };
    bar.SetPaneText(0, sLong);
    CApp::PumpMessages(5);
    QLabel* pLabel = messageLabel(sLong);
    ASSERT_NE(pLabel, nullptr);
    ASSERT_LT(pLabel->width(), pLabel->fontMetrics().horizontalAdvance(QString::fromStdWString(sLong)))
        << "the bar of the test must be too narrow for the message";
    EXPECT_EQ(pLabel->toolTip().toStdWString(), sLong);
    bar.SetPaneText(0, L"Ready");
    CApp::PumpMessages(5);
    EXPECT_TRUE(pLabel->toolTip().isEmpty());
    // Wide enough for the whole message: nothing is cut, nothing to tell.
    bar.SetPaneText(0, sLong);
    bar.MoveWindow(0, 170, 3000, 24);
    CApp::PumpMessages(20);
    EXPECT_GE(pLabel->width(), pLabel->fontMetrics().horizontalAdvance(QString::fromStdWString(sLong)));
    EXPECT_TRUE(pLabel->toolTip().isEmpty());
}
