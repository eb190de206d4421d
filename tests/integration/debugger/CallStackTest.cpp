// The call-stack window in the running host, offscreen: its lines, the double-click that opens
// a frame's file at its line, the copy of the selected lines, the clearing before the script
// runs on, and the stop reports it takes over from the session thread.
#include "tests/integration/debugger/SessionFakes.h"

#include "Stepper/Components/StackCtrl/StackCtrl.h"
#include "Stepper/Components/VarReceivier/VarReceivier.h"

#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/CmdUI.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace QM::Stepper;

namespace
{

class CallStackWindow : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        ASSERT_TRUE(m_parent.Create(nullptr, 0, Win::RECT{0, 0, 600, 300}, Win::WS_POPUP | Win::WS_VISIBLE));
        m_stack.Initialize(&m_controls, &DocTest::Host());
        m_controls.m_pStack = &m_stack;
        ASSERT_TRUE(m_stack.Create(&m_parent));
        m_stack.Move(0, 0, 600, 300);
    }
    void TearDown() override
    {
        m_stack.DestroyWindow();
        m_parent.DestroyWindow();
        CDocFixture::TearDown();
    }

    // The middle of a line, in the list's client coordinates.
    Win::POINT PointOf(int nItem)
    {
        auto* pTree = dynamic_cast<QTreeWidget*>(m_stack.GetWidget());
        const QPoint at = pTree->visualItemRect(pTree->topLevelItem(nItem)).center();
        return Win::POINT{at.x(), at.y()};
    }

    std::vector<SStackEntry> ThreeFrames()
    {
        m_aPaths = {File(L"inner.php"), File(L"middle.php"), File(L"index.php")};
        for (const std::wstring& sPath : m_aPaths)
            Win::WriteFileAtomic(sPath, "<?php\n$a = 1;\n$b = 2;\n$c = 3;\n$d = 4;\n$e = 5;\n$f = 6;\n");
        return {{m_aPaths[0], L"foo", 3, 0}, {m_aPaths[1], L"bar", 5, 0}, {m_aPaths[2], L"MAIN", 7, 1}};
    }

    Win::CWnd m_parent;
    StepperTest::CRecordingControls m_controls;
    CStackCtrl m_stack;
    std::vector<std::wstring> m_aPaths;
};

} // namespace

TEST_F(CallStackWindow, ThreeFramesGiveThreeLinesInReportOrder)
{
    m_stack.Fill(ThreeFrames());
    ASSERT_EQ(m_stack.GetItemCount(), 3);
    EXPECT_EQ(m_stack.GetItemText(0, 0), L"foo    FILE: " + m_aPaths[0] + L"    LINE: 3");
    EXPECT_EQ(m_stack.GetItemText(1, 0), L"bar    FILE: " + m_aPaths[1] + L"    LINE: 5");
    EXPECT_EQ(m_stack.GetItemText(2, 0), L"MAIN    FILE: " + m_aPaths[2] + L"    LINE: 7");
    // A second report replaces the lines.
    m_stack.Fill({{m_aPaths[2], L"MAIN", 2, 1}});
    ASSERT_EQ(m_stack.GetItemCount(), 1);
    EXPECT_EQ(m_stack.GetItemText(0, 0), L"MAIN    FILE: " + m_aPaths[2] + L"    LINE: 2");
}

TEST_F(CallStackWindow, ADoubleClickOpensTheFrameMarksItsLineAndSelectsIt)
{
    m_stack.Fill(ThreeFrames());
    m_stack.DoubleClickAt(PointOf(0));
    DocTest::Pump();
    m_controls.m_aCalls.clear();

    m_stack.DoubleClickAt(PointOf(1));
    DocTest::Pump();
    EXPECT_EQ(m_controls.m_aCalls,
              (std::vector<std::wstring>{L"MarkFrameLine " + m_aPaths[0] + L" -1", L"MarkFrameLine " + m_aPaths[1] + L" 4",
                                         L"SelectFrame 1"}));
    QM::SDK::IDocument* pDocument = DocTest::Manager().FindDocument(m_aPaths[1]);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(DocTest::Manager().GetActiveDocument(), pDocument);
    EXPECT_EQ(DocTest::CaretOf(pDocument).y, 4);
    EXPECT_EQ(DocTest::CaretOf(pDocument).x, 0);
    EXPECT_EQ(m_stack.GetMarkedFile(), m_aPaths[1]);

    // Below the last line nothing happens.
    m_controls.m_aCalls.clear();
    m_stack.DoubleClickAt(Win::POINT{5, 290});
    EXPECT_TRUE(m_controls.m_aCalls.empty());
}

TEST_F(CallStackWindow, AFrameWhoseFileCannotBeOpenedIsSelectedAllTheSame)
{
    m_stack.Fill({{File(L"gone.php"), L"foo", 3, 0}});
    m_stack.DoubleClickAt(PointOf(0));
    DocTest::Pump();
    ASSERT_FALSE(m_controls.m_aCalls.empty());
    EXPECT_EQ(m_controls.m_aCalls.back(), L"SelectFrame 0");
}

TEST_F(CallStackWindow, CtrlCAndCtrlInsertCopyTheSelectedLines)
{
    m_stack.Fill(ThreeFrames());
    const std::wstring sExpected = m_stack.GetItemText(0, 0) + L"\n" + m_stack.GetItemText(2, 0) + L"\n";
    QWidget* pWidget = m_stack.GetWidget();
    pWidget->setFocus();
    for (int nKey : {int(Qt::Key_C), int(Qt::Key_Insert)})
    {
        Win::SetClipboardText(L"before");
        m_stack.SelectItem(-1);
        // Nothing selected: nothing copied.
        QKeyEvent none(QEvent::KeyPress, nKey, Qt::ControlModifier);
        QApplication::sendEvent(pWidget, &none);
        EXPECT_EQ(Win::GetClipboardText().value_or(L""), L"before");

        m_stack.SetItemSelected(0, true);
        m_stack.SetItemSelected(2, true);
        QKeyEvent press(QEvent::ShortcutOverride, nKey, Qt::ControlModifier);
        QApplication::sendEvent(pWidget, &press);
        QKeyEvent key(QEvent::KeyPress, nKey, Qt::ControlModifier);
        QApplication::sendEvent(pWidget, &key);
        EXPECT_EQ(Win::GetClipboardText().value_or(L""), sExpected) << nKey;
    }
    // The context menu's command does the same, and is disabled without a selection.
    CStackCopyCmd copy(&m_stack);
    Win::SetClipboardText(L"before");
    copy.Execute(0);
    EXPECT_EQ(Win::GetClipboardText().value_or(L""), sExpected);
    Win::CCmdUI ui;
    m_stack.SelectItem(-1);
    copy.UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
}

TEST_F(CallStackWindow, ContinueClearsTheListAndTheMarkerBeforeTheCommandGoes)
{
    m_stack.Fill(ThreeFrames());
    m_stack.DoubleClickAt(PointOf(1));
    DocTest::Pump();
    m_controls.m_aCalls.clear();
    CVarReceivier session;
    session.Initialize(nullptr, nullptr, &m_stack, nullptr, &DocTest::Host());
    session.SendContinue();
    EXPECT_EQ(m_stack.GetItemCount(), 0);
    EXPECT_EQ(m_controls.m_aCalls,
              (std::vector<std::wstring>{L"MarkFrameLine " + m_aPaths[1] + L" -1", L"ClearCurrentLine"}));
    // Stopping resets the debugger's windows instead.
    m_stack.Fill(ThreeFrames());
    m_controls.m_aCalls.clear();
    session.Stop();
    EXPECT_EQ(m_stack.GetItemCount(), 0);
    EXPECT_EQ(m_controls.m_aCalls, (std::vector<std::wstring>{L"MarkFrameLine " + m_aPaths[1] + L" -1", L"Reset"}));
}

TEST_F(CallStackWindow, ReportsPostedFromAnotherThreadReachTheControlsManager)
{
    SStopReport report;
    report.m_sFile = L"/srv/site/index.php";
    report.m_nLine = 4;
    report.m_aFrames.resize(2);
    report.m_aFrames[0].m_sFunction = L"foo";
    report.m_aFrames[0].m_sFile = L"/srv/site/lib.php";
    report.m_aFrames[0].m_nLine = 9;
    report.m_aFrames[0].m_variables.insert({}, {}, CPhpVariable{L"LONG", L"x", L"5"});
    report.m_aFrames[1].m_sFunction = L"MAIN";
    std::thread poster([&] { m_stack.PostStopReport(report); });
    poster.join();
    ASSERT_TRUE(DocTest::PumpUntil([&] { return m_controls.m_nReports.load() == 1; }));
    EXPECT_EQ(m_controls.m_nValidSeen, SStopReport::kValid);
    ASSERT_EQ(m_controls.m_aReports.size(), 1u);
    const SStopReport& got = m_controls.m_aReports[0];
    EXPECT_EQ(got.m_sFile, L"/srv/site/index.php");
    EXPECT_EQ(got.m_nLine, 4);
    ASSERT_EQ(got.m_aFrames.size(), 2u);
    EXPECT_EQ(got.m_aFrames[0].m_variables.begin()->m_sName, L"x");
    EXPECT_EQ(m_stack.GetItemCount(), 2);

    // Posted while the window goes: never delivered (and freed with the window).
    m_stack.PostStopReport(report);
    m_stack.DestroyWindow();
    m_stack.PostStopReport(report);
    DocTest::Pump();
    EXPECT_EQ(m_controls.m_nReports.load(), 1);
}

TEST_F(CallStackWindow, TheContextMenuHoldsTheCopyCommand)
{
    m_stack.CreateContextMenu(DocTest::Host().GetMainFrame()->GetContextMenuManager());
    ASSERT_NE(m_stack.GetContextMenu(), nullptr);
    EXPECT_EQ(m_stack.GetContextMenu()->GetItem({})->GetItemCount(), 1);
    // Shown, its one entry is "Copy" with the copy picture that the Edit menu's Copy shows.
    m_stack.GetContextMenu()->Show(40, 40, -1, Win::RGB(255, 255, 255));
    auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(pPopup, nullptr);
    ASSERT_EQ(pPopup->actions().size(), 1);
    EXPECT_EQ(pPopup->actions()[0]->text(), QStringLiteral("Copy"));
    EXPECT_FALSE(pPopup->actions()[0]->icon().isNull());
    pPopup->close();
}
