// Copy, cut, paste and the append commands on real edit views of the running
// editor, through the real clipboard of the toolkit (the offscreen platform's
// when there is no display).

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Interface/Editor/IClipboard.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/CmdUI.h"

#include <gtest/gtest.h>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

std::wstring ClipboardText()
{
    return Win::GetClipboardText().value_or(L"<none>");
}

void ExpectSel(SEditView& view, CTextPoint begin, CTextPoint end, bool bBlock = false)
{
    const SViewRange sel = view.Selection()->GetSel();
    EXPECT_EQ(sel.begin.GetPos(), begin);
    EXPECT_EQ(sel.end.GetPos(), end);
    EXPECT_EQ(sel.m_bBlock, bBlock);
}

bool Enabled(SEditView& view, const std::wstring& sCommand)
{
    Win::CCmdUI ui;
    view.pView->sigUpdateCommandUI(sCommand, &ui);
    return ui.m_bEnabled;
}

TEST(Clipboard, CopyAndPasteLinesAsOneUndoStep)
{
    SEditView from(L"one\ntwo\nthree");
    from.Select(1, 0, 2, 1);
    EXPECT_EQ(from.Command(L"&Copy"), 1);
    EXPECT_EQ(ClipboardText(), L"ne\ntw");
    EXPECT_EQ(from.Text(), L"one\ntwo\nthree");

    SEditView to(L"[]");
    to.Select(1, 0, 1, 0);
    to.Command(L"&Paste");
    EXPECT_EQ(to.Text(), L"[ne\ntw]");
    // The caret follows the pasted text, as a stream.
    ExpectSel(to, CTextPoint(2, 1), CTextPoint(2, 1));
    to.Command(L"&Undo");
    EXPECT_EQ(to.Text(), L"[]");
    EXPECT_FALSE(to.pView->GetUndoRedo()->CanUndo());

    // Other programs' CR LF and lone CR break lines as LF does.
    Win::SetClipboardText(L"1\r\n2\r3\n4");
    to.Command(L"&Paste");
    EXPECT_EQ(to.Text(), L"[1\n2\n3\n4]");
}

TEST(Clipboard, PasteOverASelectionReplacesItInOneStep)
{
    Win::SetClipboardText(L"XY");
    SEditView view(L"abcdef");
    view.Select(4, 0, 1, 0); // made backwards
    view.Command(L"&Paste");
    EXPECT_EQ(view.Text(), L"aXYef");
    ExpectSel(view, CTextPoint(3, 0), CTextPoint(3, 0));
    view.Command(L"&Undo");
    EXPECT_EQ(view.Text(), L"abcdef");
    const SViewRange sel = view.Selection()->GetSel();
    EXPECT_EQ(std::min(sel.begin.GetPos(), sel.end.GetPos()), CTextPoint(1, 0));
    EXPECT_EQ(std::max(sel.begin.GetPos(), sel.end.GetPos()), CTextPoint(4, 0));
}

TEST(Clipboard, ABlockPastesAsABlockOnlyFromOurOwnCopy)
{
    SEditView from(L"abcd\nefgh\nijkl");
    from.Select(1, 0, 3, 2, true);
    from.Command(L"&Copy");
    EXPECT_EQ(ClipboardText(), L"bc\nfg\njk");
    EXPECT_TRUE(Win::IsClipboardFormatAvailable("application/x-quillmere-block"));

    // Into another view: row below row at the caret's column.
    {
        SEditView to(L"12345\n12345");
        to.Select(2, 0, 2, 0);
        to.Command(L"&Paste");
        EXPECT_EQ(to.Text(), L"12bc345\n12fg345\n  jk");
        // A block paste leaves a stream caret.
        ExpectSel(to, CTextPoint(2, 0), CTextPoint(2, 0));
        to.Command(L"&Undo");
        EXPECT_EQ(to.Text(), L"12345\n12345");
    }
    // The same text put there by another program is a stream.
    Win::SetClipboardText(L"bc\r\nfg\r\njk");
    {
        SEditView to(L"12345\n12345");
        to.Select(2, 0, 2, 0);
        to.Command(L"&Paste");
        EXPECT_EQ(to.Text(), L"12bc\nfg\njk345\n12345");
    }
    // A stream copy after a block copy pastes as a stream.
    from.Command(L"&Copy");
    from.Select(0, 0, 2, 1);
    from.Command(L"&Copy");
    {
        SEditView to(L"12");
        to.Select(1, 0, 1, 0);
        to.Command(L"&Paste");
        EXPECT_EQ(to.Text(), L"1abcd\nef2");
    }
}

TEST(Clipboard, CutDeletesWhatWentOntoTheClipboard)
{
    SEditView view(L"abcd\nefgh\nijkl");
    view.Select(1, 0, 3, 2, true);
    view.Command(L"Cu&t");
    EXPECT_EQ(ClipboardText(), L"bc\nfg\njk");
    EXPECT_EQ(view.Text(), L"ad\neh\nil");
    view.Command(L"&Undo");
    EXPECT_EQ(view.Text(), L"abcd\nefgh\nijkl");

    view.Select(2, 1, 1, 2);
    view.Command(L"Cu&t");
    EXPECT_EQ(ClipboardText(), L"gh\ni");
    EXPECT_EQ(view.Text(), L"abcd\nefjkl");
    ExpectSel(view, CTextPoint(2, 1), CTextPoint(2, 1));
    view.Command(L"&Undo");
    EXPECT_EQ(view.Text(), L"abcd\nefgh\nijkl");
    EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());
}

TEST(Clipboard, CutRefusedOrEmptyChangesNothing)
{
    Win::SetClipboardText(L"kept");
    SEditView view(L"abc\ndef");
    view.Select(1, 0, 1, 0);
    view.Command(L"Cu&t");
    view.Command(L"&Append Cut");
    EXPECT_FALSE(Enabled(view, L"Cu&t"));
    EXPECT_FALSE(Enabled(view, L"&Copy"));
    EXPECT_FALSE(Enabled(view, L"Append &Copy"));

    view.pView->GetReadOnlyManager()->AddRange(SViewRange(view.ViewAt(0, 1), view.ViewAt(2, 1), false));
    view.Select(1, 0, 1, 1);
    EXPECT_TRUE(Enabled(view, L"Cu&t"));
    view.Command(L"Cu&t");
    view.Command(L"&Append Cut");
    view.Command(L"&Paste");
    EXPECT_EQ(view.Text(), L"abc\ndef");
    EXPECT_EQ(ClipboardText(), L"kept");
    EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());
}

TEST(Clipboard, AppendJoinsWithoutSeparatorAndUsesLineFeeds)
{
    SEditView view(L"a\nbc\nd");
    view.Select(0, 0, 1, 0);
    view.Command(L"&Copy");
    view.Select(0, 1, 1, 1);
    view.Command(L"Append &Copy");
    view.Select(1, 1, 1, 2);
    view.Command(L"Append &Copy");
    EXPECT_EQ(ClipboardText(), L"abc\nd");

    // Append Cut takes the text away after appending it.
    view.Select(0, 2, 1, 2);
    view.Command(L"&Append Cut");
    EXPECT_EQ(ClipboardText(), L"abc\ndd");
    EXPECT_EQ(view.Text(), L"a\nbc\n");

    // Nothing while a block is selected.
    view.Select(0, 0, 1, 1, true);
    view.Command(L"Append &Copy");
    view.Command(L"&Append Cut");
    EXPECT_EQ(ClipboardText(), L"abc\ndd");
    EXPECT_EQ(view.Text(), L"a\nbc\n");

    // The editor's block on the clipboard is replaced, not extended.
    view.Command(L"&Copy");
    view.Select(0, 1, 2, 1);
    view.Command(L"Append &Copy");
    EXPECT_EQ(ClipboardText(), L"bc");
    EXPECT_FALSE(Win::IsClipboardFormatAvailable("application/x-quillmere-block"));
}

TEST(Clipboard, EmptyTextAndEmptyClipboard)
{
    IClipboard* pClipboard = HostEditor().GetClipboard();
    Win::SetClipboardText(L"kept");
    EXPECT_FALSE(pClipboard->SetText(L"", false));
    EXPECT_EQ(ClipboardText(), L"kept");

    ASSERT_TRUE(Win::EmptyClipboard());
    EXPECT_FALSE(pClipboard->IsTextAvailable());
    std::wstring sText = L"unchanged";
    bool bBlock = true;
    EXPECT_FALSE(pClipboard->GetText(sText, bBlock));
    EXPECT_EQ(sText, L"unchanged");
    EXPECT_TRUE(pClipboard->AppendText(L"x"));
    EXPECT_EQ(ClipboardText(), L"x");

    SEditView view(L"abc");
    ASSERT_TRUE(Win::EmptyClipboard());
    EXPECT_FALSE(Enabled(view, L"&Paste"));
    view.Command(L"&Paste");
    EXPECT_EQ(view.Text(), L"abc");
    EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());
    Win::SetClipboardText(L"x");
    EXPECT_TRUE(Enabled(view, L"&Paste"));
}

} // namespace
} // namespace QM::Editor::Test
