// Commands that change no character leave no trace, in the running host's offscreen edit view
// with the default settings: changing the case of text already in that case, and moving a line
// over an equal one, add no undo step and leave the document unmodified and its file as it was;
// the same commands on text they do change still make one step each.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using namespace DocTest;

namespace
{

void Select(CQuillmereDoc* pDoc, int x1, int y1, int x2, int y2, bool bBlock)
{
    QM::Editor::IViewEdit* pEdit = ViewEditOf(pDoc);
    QM::Editor::CTextIterator from = pEdit->GetDocBuffer()->Begin();
    QM::Editor::CTextIterator to = from;
    from.SetPos(x1, y1);
    to.SetPos(x2, y2);
    QM::Editor::SViewRange range(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(from, to));
    range.m_bBlock = bBlock;
    pEdit->GetTextProcessor()->GetSelection()->SetSel(range, true);
}

// One command on a selection (or, with an empty one, at a caret) of a fresh file.
struct SCase
{
    const char* szName;
    const char* szFile;
    int x1, y1, x2, y2;
    bool bBlock;
    const wchar_t* szCommand; // a view command, or "up"/"down" for the move-line keys
    bool bChanges;
};

} // namespace

using EmptyStepsTest = CDocFixture;

TEST_F(EmptyStepsTest, CommandsThatChangeNoCharacterLeaveNoUndoStepAndNoModifiedFlag)
{
    const SCase aCases[] = {
        {"upper case of upper text", "<?php\r\necho 'ABC DEF';\r\n", 6, 1, 13, 1, false, L"&Upper Case", false},
        {"upper case over CR LF lines", "ONE\r\nTWO\nTHREE\r\n", 1, 0, 2, 2, false, L"&Upper Case", false},
        {"upper case of a block", "ABCD\nEF\nGHIJ\n", 1, 0, 3, 2, true, L"&Upper Case", false},
        {"lower case of lower text", "abc\ndef\n", 0, 0, 3, 1, false, L"&Lower Case", false},
        {"lower case of digits", "x 123 y\n", 2, 0, 5, 0, false, L"&Lower Case", false},
        {"line down over an equal line", "a\r\nsame\r\nsame\r\nz\r\n", 2, 1, 2, 1, false, L"down", false},
        {"line up over an equal line", "same\nsame\nz", 3, 1, 3, 1, false, L"up", false},
        {"line down over an empty line", "\n\nx\n", 0, 0, 0, 0, false, L"down", false},
        // The same commands where they do change characters: one step each.
        {"upper case of lower text", "abc\n", 0, 0, 3, 0, false, L"&Upper Case", true},
        {"upper case of a mixed block", "ABCD\nEf\nGHIJ\n", 1, 0, 3, 2, true, L"&Upper Case", true},
        {"line down over another line", "one\ntwo\n", 0, 0, 0, 0, false, L"down", true},
        {"equal lines with different breaks", "same\r\nsame\nz", 0, 0, 0, 0, false, L"down", true},
    };
    int nFile = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const std::wstring sName = L"steps" + std::to_wstring(++nFile) + L".php";
        CQuillmereDoc* pDoc = Open(sName, c.szFile);
        ASSERT_NE(pDoc, nullptr);
        QM::Editor::IViewEdit* pEdit = ViewEditOf(pDoc);
        ASSERT_FALSE(pEdit->GetUndoRedo()->CanUndo());
        const std::wstring sText = TextOf(pDoc);
        const std::wstring sSteps = pEdit->GetUndoRedo()->ToXml();
        Select(pDoc, c.x1, c.y1, c.x2, c.y2, c.bBlock);
        const std::wstring sCommand = c.szCommand;
        if (sCommand == L"up" || sCommand == L"down")
            QTest::keyClick(ViewOf(pDoc)->GetWidget(), sCommand == L"up" ? Qt::Key_Up : Qt::Key_Down,
                            Qt::ControlModifier | Qt::ShiftModifier);
        else
            pEdit->sigExecuteCommand(sCommand);
        Pump(10);
        // The caret goes along with a moved line, whether characters moved or not.
        if (sCommand == L"up" || sCommand == L"down")
        {
            EXPECT_EQ(CaretOf(pDoc).y, c.y2 + (sCommand == L"up" ? -1 : 1));
        }

        if (c.bChanges)
        {
            EXPECT_TRUE(pEdit->GetUndoRedo()->CanUndo());
            EXPECT_TRUE(pDoc->IsModified());
            pEdit->sigExecuteCommand(L"&Undo");
            EXPECT_EQ(TextOf(pDoc), sText);
            EXPECT_FALSE(pEdit->GetUndoRedo()->CanUndo()) << "more than one step";
        }
        else
        {
            EXPECT_EQ(TextOf(pDoc), sText);
            EXPECT_FALSE(pEdit->GetUndoRedo()->CanUndo());
            EXPECT_EQ(pEdit->GetUndoRedo()->ToXml(), sSteps);
            EXPECT_FALSE(pDoc->IsModified());
            pDoc->Save();
            EXPECT_EQ(Read(sName), c.szFile);
        }
        pDoc->Close();
    }
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}
