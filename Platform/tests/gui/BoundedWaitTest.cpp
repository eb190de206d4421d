// The bounded wait's hold on the user's input: keys from the window system during a wait reach
// their window after it, in order, and never during a later wait that begins before they have
// come out of the event queue.

#include "Win/Gui/BoundedWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <string>

namespace
{

// A window that notes the keys it gets and whether a wait ran when each came.
class CKeys : public QWidget
{
public:
    CKeys()
    {
        setFocusPolicy(Qt::StrongFocus);
        resize(100, 100);
    }
    std::string sKeys;
    std::string sDuringWait;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        sKeys += pEvent->text().toStdString();
        if (Win::CBoundedWait::IsWaiting())
            sDuringWait += pEvent->text().toStdString();
    }
};

// A wait that the keys are typed in (by the window system, as a user types them), finished from a
// timer after them.
void WaitTyping(CKeys& window, const char* szKeys)
{
    Win::CBoundedWait wait;
    QTimer::singleShot(0, &window,
                       [&]
                       {
                           for (const char* p = szKeys; *p; ++p)
                               QTest::keyClick(window.windowHandle(), *p);
                           wait.Finish();
                       });
    EXPECT_EQ(wait.Wait(10000), Win::CBoundedWait::EEnd::Finished);
}

TEST(BoundedWaitTest, KeysTypedDuringAWaitComeAfterItInOrderEvenWhenAnotherWaitBeginsFirst)
{
    CKeys window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setFocus();

    // Alone: held, then delivered once the loop runs.
    WaitTyping(window, "ab");
    EXPECT_EQ(window.sKeys, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(window.sKeys, "ab");

    // A second wait begins before the held keys have come out of the queue (a caller that reads
    // twice in a row): they stay held through it, and the keys typed during it come after them.
    WaitTyping(window, "cd");
    WaitTyping(window, "ef");
    {
        Win::CBoundedWait wait;
        QTimer::singleShot(20, &window, [&] { wait.Finish(); });
        wait.Wait(10000);
    }
    EXPECT_EQ(window.sDuringWait, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(window.sKeys, "abcdef");
    EXPECT_EQ(window.sDuringWait, "");
}

} // namespace
