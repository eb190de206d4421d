// The keyboard after a switch between the code and the preview, in the real frame with the real
// engine offscreen: the view shown takes it (the editor with its caret where it was, the page),
// whether the switch came by Alt+Right and Alt+Left or by the CODE and PREVIEW buttons, and the
// keys typed after coming back change the document. The focus is handed over once the key or
// click that switched has been delivered, so a loaded machine may take a few passes of the loop.

#include "Interface/SDK/IToolBar.h"
#include "Kit/MDIFrameWnd.h"
#include "PagePeek/components/Ui/WebBrowserView.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace
{

using namespace PagePeekTest;
using QM::PagePeek::CFrameStorage;

class PreviewFocusHost : public CPreviewFixture
{
protected:
    void SetUp() override
    {
        CPreviewFixture::SetUp();
        QWidget* pMain = DocTest::Host().GetMainFrame()->GetFrameWnd()->GetWidget();
        pMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pMain));
    }
    // A key as the desktop delivers it: to the main window, which hands its shortcut step and
    // then its press to the widget that has the keyboard at each moment.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "no widget has the keyboard";
        QWidget* pMain = DocTest::Host().GetMainFrame()->GetFrameWnd()->GetWidget();
        QTest::keyClick(pMain->windowHandle(), key, modifiers);
        DocTest::Pump(20);
    }
    static bool TextViewHasFocus(Win::CWnd* pTextView)
    {
        QWidget* pFocus = QApplication::focusWidget();
        return pFocus && (pFocus == pTextView->GetWidget() || pTextView->GetWidget()->isAncestorOf(pFocus));
    }
    // A click on the mode button of that kind in the frame's mode toolbar, as the mouse gives it.
    template <class TButton>
    static void ClickModeButton(CFrameStorage* pStorage)
    {
        QM::PagePeek::CModeSelectToolBar* pBar = pStorage->GetModeSelectToolBar();
        ASSERT_NE(pBar, nullptr);
        for (const QM::PagePeek::SButtonInfo& info : pBar->GetButtonsInfo())
        {
            // The preview's button is a mode button too: the exact kind is asked for.
            if (!info.m_pCommand || typeid(*info.m_pCommand) != typeid(TButton))
                continue;
            Win::RECT rc{};
            pBar->GetToolBar()->GetButtonRect(&rc, info.m_nIndex);
            auto* pWnd = dynamic_cast<Win::CWnd*>(pBar->GetToolBar());
            ASSERT_NE(pWnd, nullptr);
            // To the widget under the point, as the mouse's press goes.
            const QPoint pt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            QWidget* pTarget = pWnd->GetWidget()->childAt(pt);
            if (!pTarget)
                pTarget = pWnd->GetWidget();
            QTest::mouseClick(pTarget, Qt::LeftButton, Qt::NoModifier, pTarget->mapFrom(pWnd->GetWidget(), pt));
            DocTest::Pump(20);
            return;
        }
        ADD_FAILURE() << "no such button on the mode toolbar";
    }
};

// A key the page leaves goes to the engine's own process and back: on a machine busy with other
// work that trip has taken over ten seconds.
constexpr int kEngineTrip = 30000;

TEST_F(PreviewFocusHost, TheViewASwitchShowsTakesTheKeyboardByKeyAndByButton)
{
    CFrameStorage* pStorage = OpenPage(L"focus.html", "<html><body><p>Page</p></body></html>\n");
    ASSERT_NE(pStorage, nullptr);
    auto* pTextView = dynamic_cast<Win::CWnd*>(m_pDocument->GetActiveView());
    ASSERT_NE(pTextView, nullptr);
    // The user clicks into the text: the caret after "<html>".
    pTextView->SetFocus();
    DocTest::PutCaret(m_pDocument, 6, 0);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return TextViewHasFocus(pTextView); }));

    // Alt+Right: the page has the keyboard.
    Press(Qt::Key_Right, Qt::AltModifier);
    ASSERT_EQ(pStorage->GetCurrentIndex(), 1);
    QM::PagePeek::CWebBrowserView* pBrowser = BrowserOf(pStorage);
    ASSERT_NE(pBrowser, nullptr);
    ASSERT_TRUE(pBrowser->HasEngine()) << Web::CWebView::GetEngineError();
    ASSERT_TRUE(WaitForPage(pBrowser, L"focus.html"));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pBrowser->HasPageFocus(); })) << "the page has no keyboard";

    // Alt+Left from the page: the code, with the keyboard and the caret where it was.
    // The page hands the keys it leaves back to the frame from the engine's own process.
    Press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return pStorage->GetCurrentIndex() == 0; }, kEngineTrip))
        << "Alt+Left went nowhere from the page";
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextViewHasFocus(pTextView); }));
    EXPECT_EQ(DocTest::CaretOf(m_pDocument).x, 6);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("TYPED"));
    DocTest::Pump(20);
    EXPECT_TRUE(m_pDocument->IsModified());
    EXPECT_EQ(DocTest::TextOf(DocTest::Doc(m_pDocument)), L"<html>TYPED<body><p>Page</p></body></html>\n");
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Read(L"focus.html"), "<html>TYPED<body><p>Page</p></body></html>\n");

    // The buttons do the same.
    ClickModeButton<QM::PagePeek::CPreviewButton>(pStorage);
    ASSERT_EQ(pStorage->GetCurrentIndex(), 1);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pBrowser->HasPageFocus(); }));
    ClickModeButton<QM::PagePeek::CModeSwithButton>(pStorage);
    ASSERT_EQ(pStorage->GetCurrentIndex(), 0);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextViewHasFocus(pTextView); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
    DocTest::Pump(20);
    EXPECT_EQ(DocTest::TextOf(DocTest::Doc(m_pDocument)), L"<html>TYPED!<body><p>Page</p></body></html>\n");
    // And the keys again, after the buttons.
    Press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(pStorage->GetCurrentIndex(), 1);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pBrowser->HasPageFocus(); }));
    Press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pStorage->GetCurrentIndex() == 0; }, kEngineTrip));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextViewHasFocus(pTextView); }));
}

// A frame behind the active one that switches its mode leaves the keyboard where it is.
TEST_F(PreviewFocusHost, AFrameBehindTheActiveOneLeavesTheKeyboardAlone)
{
    CFrameStorage* pBehind = OpenPage(L"behind.html", "<p>behind</p>\n");
    ASSERT_NE(pBehind, nullptr);
    CFrameStorage* pFront = OpenPage(L"front.html", "<p>front</p>\n");
    ASSERT_NE(pFront, nullptr);
    auto* pFrontView = dynamic_cast<Win::CWnd*>(m_pDocument->GetActiveView());
    pFrontView->SetFocus();
    ASSERT_TRUE(DocTest::PumpUntil([&] { return TextViewHasFocus(pFrontView); }));
    pBehind->SwitchToGroup(1);
    DocTest::Pump(50);
    EXPECT_TRUE(TextViewHasFocus(pFrontView));
    EXPECT_EQ(DocTest::Host().GetMainFrame()->GetActiveChildFrame(), FrameOf(m_pDocument));
    pBehind->SwitchToGroup(0);
}

} // namespace
