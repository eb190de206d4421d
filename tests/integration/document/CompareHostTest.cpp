// File comparison and synchronised scrolling in the running host: two
// documents side by side in the two tab groups, compared through the
// editor's own command, with filler lines in the views, navigation between
// differences, the word-wrap setting given back, and the second view
// following the first one's scrolling.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/document/HostEditor.h"

#include "Editor/Components/Editor/Compare/CompareFilesManager.h"
#include "Editor/Components/Editor/Editor.h"
#include "Editor/Components/Editor/SyncScroll/SynchronizeViewScrollsManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/MessageBox.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <map>

using namespace DocTest;
using QM::Editor::CCompareFilesManager;

namespace
{

bool Enabled(QM::SDK::ICommand* pCmd)
{
    Win::CCmdUI ui;
    pCmd->UpdateUI(&ui);
    return ui.m_bEnabled;
}

int ViewLines(CQuillmereDoc* pDoc)
{
    return ViewEditOf(pDoc)->GetViewBuffer()->GetLinesCount();
}

// The compare state of every view line: "-" common, "D" different, "F" filler.
std::string States(CQuillmereDoc* pDoc)
{
    QM::Editor::IViewEdit* pEdit = ViewEditOf(pDoc);
    std::string s;
    for (int n = 0; n < pEdit->GetViewBuffer()->GetLinesCount(); ++n)
        s += "-DDF"[HostEditor()->Compare().GetLineState(pDoc, pEdit->GetViewBuffer()->LineBegin() + n)];
    return s;
}

int CaretLine(CQuillmereDoc* pDoc)
{
    return ViewEditOf(pDoc)->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos().y;
}

int FirstVisible(CQuillmereDoc* pDoc)
{
    return ViewEditOf(pDoc)->GetTextProcessor()->GetVisible()->GetFirstVisibleLine().GetPos();
}

void ScrollTo(CQuillmereDoc* pDoc, int nLine)
{
    QM::Editor::IViewEdit* pEdit = ViewEditOf(pDoc);
    pEdit->GetTextProcessor()->GetVisible()->ScrollTo(
        (pEdit->GetViewBuffer()->LineBegin() + nLine).GetLineBegin(), 1);
}

std::string Numbered(int nCount, int nSkip = -1)
{
    std::string s;
    for (int i = 0; i < nCount; ++i)
        if (i != nSkip)
            s += "line " + std::to_string(i) + "\n";
    return s;
}

} // namespace

class CompareHostTest : public CDocFixture
{
protected:
    // a.php in the first tab group, b.php in the second.
    void SideBySide(const std::string& a, const std::string& b)
    {
        m_pA = Open(L"a.php", a);
        m_pB = Open(L"b.php", b);
        ASSERT_TRUE(m_pA && m_pB);
        ASSERT_EQ(Host().GetMainFrame()->MoveToOtherTabGroup(), 1);
        Pump();
        ViewOf(m_pA)->Activate(true);
        Pump();
        ASSERT_NE(Host().GetMainFrame()->GetOtherGroupChildFrame(), nullptr);
    }
    void TearDown() override
    {
        if (HostEditor())
        {
            HostEditor()->Compare().Clear();
            HostEditor()->Scrolls().SetOn(false);
        }
        CDocFixture::TearDown();
    }

    CQuillmereDoc* m_pA = nullptr;
    CQuillmereDoc* m_pB = nullptr;
};

TEST_F(CompareHostTest, CompareMarksLinesAddsFillersAndClears)
{
    ASSERT_NE(HostEditor(), nullptr);
    QM::Editor::ISettings* pSettings = HostEditor()->GetSettings();
    pSettings->SetWordWrap(true);
    SideBySide("a\nb\nc\nd\n", "a\nc\nx\ny\nd\n");
    CCompareFilesManager& compare = HostEditor()->Compare();
    ASSERT_NE(HostCommand(L"Compare files"), nullptr);
    HostCommand(L"Compare files")->Execute(0);
    Pump();

    ASSERT_TRUE(compare.IsCompared());
    EXPECT_FALSE(pSettings->GetWordWrap()); // one view line per document line
    EXPECT_TRUE(HostEditor()->Scrolls().IsOn());
    EXPECT_EQ(compare.GetDifferentLines(m_pA), (std::map<int, int>{{1, 1}}));
    EXPECT_EQ(compare.GetDifferentLines(m_pB), (std::map<int, int>{{2, 1}, {3, 1}}));
    // a b c F F d ""  beside  a F c x y d "": common lines side by side.
    EXPECT_EQ(States(m_pA), "-D-FF--");
    EXPECT_EQ(States(m_pB), "-F-DD--");
    EXPECT_EQ(compare.GetDocuments(), std::make_pair(static_cast<QM::SDK::IStandartDocument*>(m_pA),
                                                     static_cast<QM::SDK::IStandartDocument*>(m_pB)));

    // Navigation in the active document (a.php): only line 1 differs.
    QM::SDK::ICommand* pNext = HostCommand(L"Go to next");
    QM::SDK::ICommand* pFirst = HostCommand(L"Go to first");
    ASSERT_TRUE(pNext && pFirst);
    EXPECT_TRUE(Enabled(pNext));
    pNext->Execute(0);
    EXPECT_EQ(CaretLine(m_pA), 1);
    EXPECT_FALSE(Enabled(pNext));  // nothing below
    EXPECT_FALSE(Enabled(pFirst)); // already there
    EXPECT_TRUE(Enabled(HostCommand(L"Clear compare files result")));

    HostCommand(L"Clear compare files result")->Execute(0);
    EXPECT_FALSE(compare.IsCompared());
    EXPECT_EQ(ViewLines(m_pA), 5);
    EXPECT_EQ(ViewLines(m_pB), 6);
    EXPECT_EQ(States(m_pA), "-----");
    EXPECT_TRUE(pSettings->GetWordWrap()); // the user's setting is back
    EXPECT_FALSE(Enabled(HostCommand(L"Clear compare files result")));
    pSettings->SetWordWrap(false);
}

TEST_F(CompareHostTest, ResultEndsWithWordWrapOrAClosedDocument)
{
    SideBySide("a\nb\nc\n", "a\nx\nc\n");
    CCompareFilesManager& compare = HostEditor()->Compare();
    QM::Editor::ISettings* pSettings = HostEditor()->GetSettings();
    pSettings->SetWordWrap(false);
    ASSERT_TRUE(compare.CompareDocuments(m_pA, m_pB));
    EXPECT_EQ(States(m_pA), "-D--"); // replaced line: no filler
    pSettings->SetWordWrap(true);
    EXPECT_FALSE(compare.IsCompared());
    EXPECT_TRUE(pSettings->GetWordWrap()); // the user's own choice stays
    pSettings->SetWordWrap(false);

    ASSERT_TRUE(compare.CompareDocuments(m_pA, m_pB));
    m_pB->OnCloseDocument();
    m_pB = nullptr;
    Pump();
    EXPECT_FALSE(compare.IsCompared());
    EXPECT_EQ(compare.GetDocuments().first, nullptr);
    EXPECT_EQ(States(m_pA), "----");
}

TEST_F(CompareHostTest, MessagesWhenThereIsNoResult)
{
    m_pA = Open(L"one.php", "same\n");
    ASSERT_NE(m_pA, nullptr);
    m_responder.Push(Win::IDOK);
    HostCommand(L"Compare files")->Execute(0);
    CCompareFilesManager& compare = HostEditor()->Compare();
    m_responder.Push(Win::IDOK);
    EXPECT_FALSE(compare.CompareDocuments(m_pA, m_pA));
    m_pB = Open(L"two.php", "same\n");
    m_responder.Push(Win::IDOK);
    EXPECT_FALSE(compare.CompareDocuments(m_pA, m_pB));
    const auto& requests = m_responder.GetRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].sText, L"To compare files You should move or clone current file at first");
    EXPECT_EQ(requests[1].sText, L"The same file");
    EXPECT_EQ(requests[2].sText, L"Files match");
    EXPECT_FALSE(compare.IsCompared());
    // They name no caption, so the running program's box shows its title, not its file's name.
    EXPECT_TRUE(requests[2].sCaption.empty());
    EXPECT_EQ(Win::BuildMessageBox(nullptr, requests[2].sText, requests[2].sCaption, requests[2].nType)
                  ->windowTitle(),
              QStringLiteral("Quillmere"));
}

TEST_F(CompareHostTest, ScrollingOneViewScrollsTheOther)
{
    SideBySide(Numbered(300), Numbered(80));
    auto& scrolls = HostEditor()->Scrolls();
    QM::SDK::ICommand* pOnOff = HostCommand(L"Synchronize scrolls");
    ASSERT_NE(pOnOff, nullptr);
    EXPECT_TRUE(Enabled(pOnOff));
    ScrollTo(m_pB, 30);
    ViewOf(m_pA)->Activate(true);
    Pump();
    ASSERT_EQ(Host().GetActiveView(), static_cast<QM::SDK::IView*>(ViewOf(m_pA)))
        << (Host().GetActiveView() == static_cast<QM::SDK::IView*>(ViewOf(m_pB)) ? "b.php active" : "other");
    pOnOff->Execute(0); // on: the other view comes to the active view's line
    EXPECT_TRUE(scrolls.IsOn());
    EXPECT_EQ(FirstVisible(m_pB), 0);

    ScrollTo(m_pA, 50);
    EXPECT_TRUE(PumpUntil([&] { return FirstVisible(m_pB) == 50; }));
    ScrollTo(m_pB, 20); // the other way round
    EXPECT_TRUE(PumpUntil([&] { return FirstVisible(m_pA) == 20; }));
    // Beyond the shorter view's lines the target stays where it was.
    const int nBefore = FirstVisible(m_pB);
    ScrollTo(m_pA, 120);
    Pump(100);
    EXPECT_EQ(FirstVisible(m_pB), nBefore);
    EXPECT_EQ(FirstVisible(m_pA), 120);

    pOnOff->Execute(0); // off
    ScrollTo(m_pA, 10);
    Pump(100);
    EXPECT_EQ(FirstVisible(m_pB), nBefore);
}
