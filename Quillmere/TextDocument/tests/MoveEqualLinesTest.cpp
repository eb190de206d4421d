// Move Line Up and Move Line Down between two equal lines, in the running host's offscreen edit
// view with the default settings, wherever the two stand (the first lines, the middle, the last
// line that no break ends) and whatever breaks the file has: the caret goes along, the undo
// stack and the modified flag stay as they were, and the file saves to its own bytes. Lines
// typed after opening move so too.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using namespace DocTest;

namespace
{

void MoveKey(CQuillmereDoc* pDoc, bool bDown)
{
    // The keys go to the active view, as the user's would (the host's shortcuts reach the view
    // that has the keyboard).
    ViewOf(pDoc)->Activate(true);
    Pump(10);
    QTest::keyClick(ViewOf(pDoc)->GetWidget(), bDown ? Qt::Key_Down : Qt::Key_Up,
                    Qt::ControlModifier | Qt::ShiftModifier);
    Pump(10);
}

using MoveEqualLinesTest = CDocFixture;

} // namespace

TEST_F(MoveEqualLinesTest, MovingALineOverAnEqualOneLeavesTheUndoStackAndTheModifiedFlag)
{
    struct SCase
    {
        const char* szName;
        const char* szFile;
        int x, y;
        bool bDown;
    };
    const SCase aCases[] = {
        {"down onto the last line", "<?php\n$a = 1;\n$a = 1;", 3, 1, true},
        {"up from the last line", "<?php\n$a = 1;\n$a = 1;", 7, 2, false},
        {"down onto the last line of a CR LF file", "x\r\nsame\r\nsame", 0, 1, true},
        {"up from the last line of a CR LF file", "x\r\nsame\r\nsame", 4, 2, false},
        {"two lines alone, down", "same\nsame", 2, 0, true},
        {"two lines alone, up", "same\nsame", 2, 1, false},
        {"down in the middle", "a\nsame\nsame\nz\n", 1, 1, true},
        {"up in the middle, CR LF", "a\r\nsame\r\nsame\r\nz\r\n", 1, 2, false},
        {"down onto an empty last line", "x\n\n", 0, 1, true},
        {"up from an empty last line", "x\n\n", 0, 2, false},
    };
    int nFile = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const std::wstring sName = L"equal" + std::to_wstring(++nFile) + L".php";
        CQuillmereDoc* pDoc = Open(sName, c.szFile);
        ASSERT_NE(pDoc, nullptr);
        QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
        const std::wstring sText = TextOf(pDoc);
        const std::wstring sSteps = pEdit->GetUndoRedo()->ToXml();
        PutCaret(pDoc, c.x, c.y);
        MoveKey(pDoc, c.bDown);
        EXPECT_EQ(CaretOf(pDoc).y, c.y + (c.bDown ? 1 : -1)) << "the caret goes along";
        EXPECT_EQ(Win::ToUtf8(TextOf(pDoc)), Win::ToUtf8(sText));
        EXPECT_FALSE(pEdit->GetUndoRedo()->CanUndo());
        EXPECT_EQ(pEdit->GetUndoRedo()->ToXml(), sSteps);
        EXPECT_FALSE(pDoc->IsModified());
        // And back again.
        MoveKey(pDoc, !c.bDown);
        EXPECT_EQ(CaretOf(pDoc).y, c.y);
        EXPECT_FALSE(pEdit->GetUndoRedo()->CanUndo());
        pDoc->Save();
        EXPECT_EQ(Read(sName), c.szFile);
        pDoc->Close();
    }
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(MoveEqualLinesTest, LinesTypedAfterOpeningMoveOverEachOtherWithoutAStep)
{
    CQuillmereDoc* pDoc = Open(L"typed.php", "<?php\n");
    ASSERT_NE(pDoc, nullptr);
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
    PutCaret(pDoc, 0, 1);
    QWidget* pWidget = ViewOf(pDoc)->GetWidget();
    QTest::keyClicks(pWidget, QStringLiteral("echo 1;"));
    QTest::keyClick(pWidget, Qt::Key_Return);
    QTest::keyClicks(pWidget, QStringLiteral("echo 1;"));
    Pump(10);
    ASSERT_EQ(Win::ToUtf8(TextOf(pDoc)), "<?php\necho 1;\necho 1;");
    pDoc->Save();
    const std::string sSaved = Read(L"typed.php");
    ASSERT_FALSE(pDoc->IsModified());
    const std::wstring sSteps = pEdit->GetUndoRedo()->ToXml();
    for (bool bDown : {false, true, false})
    {
        MoveKey(pDoc, bDown);
        EXPECT_EQ(pEdit->GetUndoRedo()->ToXml(), sSteps) << (bDown ? "down" : "up");
        EXPECT_FALSE(pDoc->IsModified());
    }
    pDoc->Save();
    EXPECT_EQ(Read(L"typed.php"), sSaved);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}
