// The control service's plain window with a real edit view on it, as a component builds one:
// the window and a folding manager from the service, the view from a controller of the running
// editor. Keys, characters, timers and the cursor reach the view's signals as they reach a
// document's text view.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Base/Exception.h"
#include "Interface/Base/ITimer.h"
#include "Interface/Controls/IControlService.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Controls/WndImpl.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Responder.h"
#include "Win/Gui/Wnd.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace DocTest;

namespace
{

QM::Editor::IEditor& HostedEditor()
{
    auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(Host().GetComponent(L"IEditor"));
    EXPECT_NE(pEditor, nullptr);
    return *pEditor;
}

// A top-level window with the service's window in it and an edit view on that, focused.
struct SHostedView
{
    Controls::IControlService& service = *Host().GetControlService();
    Win::CWnd frame;
    QM::Editor::IWnd* pWnd = service.CreateWnd();
    QM::SDK::ICodeColapsingManager* pManager = service.CreateCodeColapsingManager();
    QM::Editor::IController* pController = nullptr;
    QM::Editor::IViewEdit* pView = nullptr;

    explicit SHostedView(const std::wstring& sText)
    {
        EXPECT_TRUE(frame.Create(nullptr, 0, Win::RECT{100, 100, 700, 420},
                                 Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE, L"Hosted editor"));
        EXPECT_TRUE(
            pWnd->GetCWnd()->Create(&frame, 1, Win::RECT{0, 0, 600, 300}, Win::WS_CHILD | Win::WS_VISIBLE));
        pController = HostedEditor().CreateController(sText);
        pView = pController->CreateViewEdit(pWnd, pManager);
        EXPECT_NE(pView, nullptr);
        pView->Refresh();
        frame.GetWidget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.GetWidget()));
        pWnd->GetCWnd()->SetFocus();
        EXPECT_TRUE(PumpUntil([this] { return Win::CWnd::GetFocus() == pWnd->GetCWnd(); }, 5000));
    }
    ~SHostedView()
    {
        pView->Release();
        pController->Release();
        pWnd->Release();
        pManager->Release();
        frame.DestroyWindow();
    }
    QWidget* Widget() const { return pWnd->GetCWnd()->GetWidget(); }
    std::wstring Text() const { return pView->GetDocBuffer()->GetText(L"\n"); }
};

class CCountingTimer : public QM::Base::ITimerHandler
{
public:
    void OnTimer() override { ++m_nCalls; }
    Win::UINT GetPeriod() override { return 1000000; }
    std::wstring GetName() override { return L"CountingTimer"; }
    int m_nCalls = 0;
};

} // namespace

TEST(HostWndTest, KeysAndCharactersReachTheViewAsInADocumentWindow)
{
    SHostedView view(L"");
    ASSERT_NE(dynamic_cast<Controls::CWndImpl*>(view.pWnd), nullptr);
    // The folding manager introduced the view to the window: its bars know the text.
    EXPECT_EQ(dynamic_cast<Controls::CWndImpl*>(view.pWnd)->GetViewEdit(), view.pView);

    std::vector<QM::Base::VK> aKeys;
    std::vector<wchar_t> aChars;
    boost::signals2::scoped_connection keys = view.pWnd->sigKeyDown.connect(
        [&](QM::Base::VK vk)
        {
            aKeys.push_back(vk);
            return false;
        });
    boost::signals2::scoped_connection chars =
        view.pWnd->sigChar.connect([&](wchar_t ch) { aChars.push_back(ch); });

    // Ctrl+A: a key-down with Ctrl, and no character.
    QTest::keyClick(view.Widget(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_FALSE(aKeys.empty());
    EXPECT_EQ(aKeys.back().vk, 'A');
    EXPECT_EQ(aKeys.back().mods, 2);
    EXPECT_TRUE(aChars.empty());

    // AltGr+q arrives as Ctrl+Alt with the character it makes: the character passes.
    QTest::sendKeyEvent(QTest::Press, view.Widget(), Qt::Key_Q, QStringLiteral("@"),
                        Qt::ControlModifier | Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, view.Widget(), Qt::Key_Q, QStringLiteral("@"),
                        Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(aChars.size(), 1u);
    EXPECT_EQ(aChars[0], L'@');

    // Plain typing makes text.
    QTest::keyClicks(view.Widget(), QStringLiteral("hi"));
    EXPECT_EQ(view.Text(), L"@hi");

    // A picture for the eye.
    if (const char* szDir = std::getenv("QM_SCREENSHOT_DIR"))
    {
        QTest::keyClicks(view.Widget(), QStringLiteral(" there, typed into the service's window"));
        Pump(100);
        view.frame.GetWidget()->grab().save(QString::fromLocal8Bit(szDir) +
                                            QStringLiteral("/hostwnd-typed.png"));
    }
}

TEST(HostWndTest, TimerMessagesCallOnlyTheHandlerOfTheirSlot)
{
    SHostedView view(L"x");
    CCountingTimer timer;
    QM::Base::ITimerController* pTimers = view.pWnd->GetTimerController();
    const Win::UINT_PTR nId = pTimers->AddTimer(&timer);
    ASSERT_GE(nId, 1u);
    struct SCase
    {
        Win::UINT_PTR nId;
        int nCalls;
    };
    const SCase aCases[] = {{0, 0}, {nId + 1, 0}, {1000, 0}, {nId, 1}};
    for (const SCase& c : aCases)
    {
        timer.m_nCalls = 0;
        view.pWnd->GetCWnd()->SendMessage(Win::WM_TIMER, c.nId, 0);
        EXPECT_EQ(timer.m_nCalls, c.nCalls) << c.nId;
    }
    pTimers->RemoveTimer(&timer);
}

TEST(HostWndTest, ACursorSetByAHandlerStays)
{
    SHostedView view(L"some text\n");
    boost::signals2::scoped_connection cursor = view.pWnd->sigSetCursor.connect(
        [](int, int)
        {
            Win::SetCursor(Win::LoadStandardCursor(Win::EStdCursor::Cross));
            return true;
        });
    const QPoint inside(200, 100);
    QCursor::setPos(view.Widget()->mapToGlobal(inside));
    QMouseEvent move(QEvent::MouseMove, inside, view.Widget()->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.Widget(), &move);
    EXPECT_TRUE(PumpUntil([&] { return view.Widget()->cursor().shape() == Qt::CrossCursor; }, 3000));
    QMouseEvent again(QEvent::MouseMove, inside + QPoint(5, 5), view.Widget()->mapToGlobal(inside + QPoint(5, 5)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.Widget(), &again);
    Pump(50);
    EXPECT_EQ(view.Widget()->cursor().shape(), Qt::CrossCursor);
}

TEST(HostWndTest, AKeyHandlersErrorIsShownAndTypingGoesOn)
{
    SHostedView view(L"");
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    bool bThrown = false;
    boost::signals2::scoped_connection broken = view.pWnd->sigKeyDown.connect(
        [&](QM::Base::VK) -> bool
        {
            if (bThrown)
                return false;
            bThrown = true;
            throw QM::Base::CWorkError(std::wstring(L"The key handler broke"), __LINE__, "HostWndTest");
        });
    QTest::keyClicks(view.Widget(), QStringLiteral("ab"));
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_NE(responder.GetRequests()[0].sText.find(L"The key handler broke"), std::wstring::npos);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    EXPECT_EQ(view.Text(), L"ab");
}

TEST(HostWndTest, MouseHandlersThatFailLeaveTheWindowWorking)
{
    SHostedView view(L"one\ntwo\n");
    Win::CScriptedResponder responder;
    int nReleased = 0;
    auto fail = [](int, int, int) { throw QM::Base::CWorkError(std::wstring(L"broken"), __LINE__, "HostWndTest"); };
    boost::signals2::scoped_connection up = view.pWnd->sigLButtonUp.connect(fail);
    boost::signals2::scoped_connection dbl = view.pWnd->sigLButtonDblClk.connect(fail);
    boost::signals2::scoped_connection move = view.pWnd->sigMouseMove.connect(fail);
    boost::signals2::scoped_connection released =
        view.pWnd->sigLButtonReleased.connect([&](int, int, int) { ++nReleased; });
    const QPoint inside(120, 20);
    QTest::mouseMove(view.Widget(), inside);
    QTest::mouseClick(view.Widget(), Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseDClick(view.Widget(), Qt::LeftButton, Qt::NoModifier, inside);
    // The test's double-click ends on the button held: the user lets it go.
    QTest::mouseRelease(view.Widget(), Qt::LeftButton, Qt::NoModifier, inside);
    Pump(50);
    // Swallowed, not shown; the release after the failed button-up handler still comes, and the
    // mouse is not left captured.
    EXPECT_TRUE(responder.GetRequests().empty());
    EXPECT_GE(nReleased, 1);
    EXPECT_EQ(Win::CWnd::GetCapture(), nullptr);
    QTest::keyClicks(view.Widget(), QStringLiteral("x"));
    EXPECT_NE(view.Text().find(L'x'), std::wstring::npos);
}
