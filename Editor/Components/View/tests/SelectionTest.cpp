// The selection, the read-only ranges and the selected text of a real edit
// view, following edits and new layouts.

#include "Editor/Components/View/TextHelper.h"
#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IUndoRedo.h"

#include <gtest/gtest.h>

#include <functional>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

std::pair<CTextPoint, CTextPoint> DocSel(SEditView& view)
{
    const SDocRange range = view.Selection()->GetSel().GetDocRange();
    return {range.begin.GetPos(), range.end.GetPos()};
}

TEST(Selection, TheSelectionFollowsEditsAndNewLayouts)
{
    struct SCase
    {
        const char* szName;
        std::function<void(SEditView&)> fnEdit;
        CTextPoint begin;
        CTextPoint end;
    };
    // Selected: "beta" on line 1 ("  beta gamma").
    const SCase aCases[] = {
        {"typing before it on its line", [](SEditView& v) { v.Insert(0, 1, L"xyz"); }, {5, 1}, {9, 1}},
        {"typing after it", [](SEditView& v) { v.Insert(8, 1, L"xyz"); }, {2, 1}, {6, 1}},
        {"a line deleted above", [](SEditView& v) { v.Delete(0, 0, 0, 1); }, {2, 0}, {6, 0}},
        {"lines inserted above", [](SEditView& v) { v.Insert(0, 0, L"a\nb\n"); }, {2, 3}, {6, 3}},
        {"text inside it deleted", [](SEditView& v) { v.Delete(3, 1, 5, 1); }, {2, 1}, {4, 1}},
        {"its line joined to the one above", [](SEditView& v) { v.Delete(5, 0, 0, 1); }, {7, 0}, {11, 0}},
        {"word wrap on",
         [](SEditView& v)
         {
             v.pView->GetSettings()->SetWordWrap(true);
             v.pView->GetSettings()->SetWordWrap(false);
         },
         {2, 1},
         {6, 1}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(L"alpha\n  beta gamma\ndelta");
        int nChanged = 0;
        boost::signals2::scoped_connection conn =
            view.Selection()->sigSelectionChanged.connect([&] { ++nChanged; });
        view.Select(2, 1, 6, 1);
        c.fnEdit(view);
        EXPECT_EQ(DocSel(view), std::make_pair(c.begin, c.end));
        EXPECT_GE(nChanged, 2);
    }

    // An empty block is a caret.
    SEditView view(L"abc");
    view.Select(1, 0, 1, 0, true);
    EXPECT_FALSE(view.Selection()->GetSel().m_bBlock);
    view.Select(1, 0, 2, 0, true);
    EXPECT_TRUE(view.Selection()->GetSel().m_bBlock);

    // With word wrap the selection stays on its text, in other view lines.
    SEditView wide(std::wstring(200, L'w') + L" end");
    wide.Select(201, 0, 204, 0);
    wide.pView->GetSettings()->SetWordWrap(true);
    EXPECT_GT(wide.Selection()->GetSel().begin.GetPos().y, 0);
    EXPECT_EQ(DocSel(wide), std::make_pair(CTextPoint(201, 0), CTextPoint(204, 0)));
    EXPECT_EQ(TextHelper::GetSelectedText(wide.pView, L"\n"), L"end");
}

TEST(Selection, ReadOnlyRangesRefuseEditsAndMoveWithTheText)
{
    SEditView view(L"0123456789\nabcdefghij\nKLMNOPQRST");
    IReadOnlyManager* pReadOnly = view.pView->GetReadOnlyManager();
    ASSERT_NE(pReadOnly, nullptr);
    const auto canEdit = [&](int x1, int y1, int x2, int y2)
    { return pReadOnly->CanEdit(SViewRange(view.ViewAt(x1, y1), view.ViewAt(x2, y2), false)); };
    // Nothing is read-only yet.
    EXPECT_EQ(canEdit(0, 0, 10, 2), 1);
    EXPECT_EQ(pReadOnly->IsReadOnly(view.ViewAt(3, 1)), 0);

    // "cdef": (2, 1) to (5, 1), both ends included.
    pReadOnly->AddRange(SDocRange(view.DocAt(2, 1), view.DocAt(5, 1)));
    struct SEditCase
    {
        int x1, y1, x2, y2;
        int nExpected;
    };
    const SEditCase aEdits[] = {
        {1, 1, 1, 1, 1}, {2, 1, 2, 1, 0}, {5, 1, 5, 1, 0}, {6, 1, 6, 1, 1},
        {0, 0, 2, 1, 0}, {6, 1, 0, 2, 1}, {0, 0, 0, 2, 0}, {3, 1, 4, 1, 0},
    };
    for (const SEditCase& c : aEdits)
        EXPECT_EQ(canEdit(c.x1, c.y1, c.x2, c.y2), c.nExpected) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;

    const auto range = [&] { return pReadOnly->GetRanges().at(0); };
    const auto expectRange = [&](int x1, int y1, int x2, int y2, const char* szWhat)
    {
        const SReadOnlyRange r = range();
        EXPECT_EQ((std::vector<int>{r.x1, r.y1, r.x2, r.y2}), (std::vector<int>{x1, y1, x2, y2})) << szWhat;
    };
    // An insertion just after the span on its line leaves it where it is.
    view.Insert(6, 1, L"++");
    expectRange(2, 1, 5, 1, "insertion after it on its line");
    view.Insert(0, 1, L"<<");
    expectRange(4, 1, 7, 1, "insertion before it on its line");
    view.Insert(10, 0, L"\nnew line");
    expectRange(4, 2, 7, 2, "a line inserted above");
    view.Insert(3, 2, L"\n");
    expectRange(1, 3, 4, 3, "its line broken before it");
    view.Delete(0, 1, 0, 3);
    expectRange(1, 1, 4, 1, "lines deleted above");
    view.Delete(0, 1, 1, 1);
    expectRange(0, 1, 3, 1, "a character deleted before it");
    EXPECT_EQ(view.Doc()->GetText(SDocRange(view.DocAt(0, 1), view.DocAt(4, 1)), L"\n"), L"cdef");

    pReadOnly->Clear();
    EXPECT_TRUE(pReadOnly->GetRanges().empty());
}

TEST(Selection, IsReadOnlyReadsViewPositionsThroughTheLayout)
{
    SEditView view(std::wstring(150, L'a') + L"\nshort", Win::RECT{0, 0, 400, 200}, true);
    ASSERT_GT(view.Buffer()->GetLinesCount(), 2);
    IReadOnlyManager* pReadOnly = view.pView->GetReadOnlyManager();
    // The second document line only.
    pReadOnly->AddRange(SDocRange(view.DocAt(0, 1), view.DocAt(5, 1)));
    // View line 1 continues document line 0: not read-only, though its line
    // number is the range's.
    EXPECT_EQ(pReadOnly->IsReadOnly(view.ViewAt(2, 1)), 0);
    const int nLast = view.Buffer()->GetLinesCount() - 1;
    EXPECT_EQ(pReadOnly->IsReadOnly(view.ViewAt(2, nLast)), 1);
}

TEST(Selection, TheCaretShowsAtTheSelectionEndInsideTheTextArea)
{
    SEditView view(L"one\ntwo\nthree");
    view.wnd.sigSetFocus(nullptr);
    view.Select(0, 0, 2, 1);
    const Win::POINT pt = view.Visible()->GetCaretClientPos();
    EXPECT_TRUE(view.wnd.m_bCaret);
    EXPECT_EQ(view.wnd.m_rcCaret.left, pt.x);
    EXPECT_EQ(view.wnd.m_rcCaret.top, pt.y);
    EXPECT_EQ(view.wnd.m_rcCaret.bottom - view.wnd.m_rcCaret.top, view.Cell().cy);
    view.wnd.sigKillFocus(nullptr);
    EXPECT_FALSE(view.wnd.m_bCaret);

    // The column insertion pads and extends so that every line starts at
    // the caret's column.
    SEditView block(L"abcdef\nx");
    block.Select(4, 0, 4, 0);
    const auto aRecords =
        TextHelper::InsertColumn(block.pView, block.Selection()->GetSel(), L"11\n22\r\n33");
    EXPECT_EQ(block.Doc()->GetText(L"|"), L"abcd11ef|x   22|    33");
    for (IUndoRedoRecord* pRecord : aRecords)
        pRecord->Release();
}

} // namespace
} // namespace QM::Editor::Test
