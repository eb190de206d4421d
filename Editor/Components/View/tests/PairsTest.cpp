// Pair highlighting on a real edit view: the ranges the parser stores follow
// the edits of the text, or go when an edit cuts into them.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Interface/Editor/IPairHighlight.h"
#include "Lib/buffer/DocRange.h"
#include "Interface/Editor/IViewScreen.h"
#include "Win/Gui/DC.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

struct SPair
{
    CTextPoint begin, end;
};

void SetPairs(SEditView& view, const std::vector<SPair>& aPairs)
{
    IPairHighlight::TRanges ranges;
    for (const SPair& p : aPairs)
        ranges.emplace_back(view.ViewAt(p.begin.x, p.begin.y), view.ViewAt(p.end.x, p.end.y), false);
    view.pView->GetPairHighlight()->SetPairs(ranges);
}

std::vector<SPair> PairsOf(SEditView& view)
{
    std::vector<SPair> a;
    for (const SViewRange& r : view.pView->GetPairHighlight()->GetPairs())
        a.push_back({r.begin.GetPos(), r.end.GetPos()});
    return a;
}

TEST(Pairs, HeldRangesAreHalfOpenAndClearingKeepsTheColours)
{
    SEditView view(L"f(x)\n");
    IPairHighlight* pPairs = view.pView->GetPairHighlight();
    ASSERT_NE(pPairs, nullptr);
    EXPECT_FALSE(pPairs->IsInPair(view.ViewAt(1, 0)));
    SetPairs(view, {{{1, 0}, {2, 0}}, {{3, 0}, {4, 0}}});
    EXPECT_FALSE(pPairs->IsInPair(view.ViewAt(0, 0)));
    EXPECT_TRUE(pPairs->IsInPair(view.ViewAt(1, 0)));
    EXPECT_FALSE(pPairs->IsInPair(view.ViewAt(2, 0))) << "the end is outside";
    EXPECT_TRUE(pPairs->IsInPair(view.ViewAt(3, 0)));

    const QM::SDK::SPrefColor initial = pPairs->GetPairColor();
    EXPECT_EQ(initial.m_dwFlags, 2u);
    QM::SDK::SPrefColor red{0, 0x0000FF, 0xFFFFFF};
    pPairs->SetPairColor(red);
    pPairs->SetFontStyle(1);
    pPairs->ClearPairs();
    EXPECT_TRUE(pPairs->GetPairs().empty());
    EXPECT_FALSE(pPairs->IsInPair(view.ViewAt(1, 0)));
    EXPECT_EQ(pPairs->GetFontStyle(), 0);
    const QM::SDK::SPrefColor cleared = pPairs->GetPairColor();
    EXPECT_EQ(cleared.m_dwFlags, 3u);
    EXPECT_EQ(cleared.m_crBack, red.m_crBack);
    EXPECT_EQ(cleared.m_crFore, red.m_crFore);
}

// Two bracket pairs, "(" and ")" of "f(x)" on line 1, and what an edit does to them.
TEST(Pairs, RangesFollowEditsOrClear)
{
    struct SCase
    {
        const char* szName;
        std::function<void(SEditView&)> fnEdit;
        std::vector<SPair> expected; // empty: cleared
    };
    const std::vector<SPair> before = {{{1, 1}, {2, 1}}, {{3, 1}, {4, 1}}};
    const SCase aCases[] = {
        {"typing after both brackets", [](SEditView& v) { v.Insert(5, 1, L";"); }, before},
        {"typing before the first bracket",
         [](SEditView& v) { v.Insert(0, 1, L"g"); },
         {{{2, 1}, {3, 1}}, {{4, 1}, {5, 1}}}},
        {"an insertion reaching past a bracket", [](SEditView& v) { v.Insert(0, 1, L"ab"); }, {}},
        {"a line inserted above",
         [](SEditView& v) { v.Insert(0, 0, L"new\n"); },
         {{{1, 2}, {2, 2}}, {{3, 2}, {4, 2}}}},
        {"the line above deleted",
         [](SEditView& v) { v.Delete(0, 0, 0, 1); },
         {{{1, 0}, {2, 0}}, {{3, 0}, {4, 0}}}},
        {"a deletion holding one bracket", [](SEditView& v) { v.Delete(0, 1, 2, 1); }, {}},
        {"an edit inside a range's span", [](SEditView& v) { v.Delete(0, 0, 2, 0); }, before},
        {"a line below changed", [](SEditView& v) { v.Insert(0, 2, L"zz"); }, before},
        {"the whole text replaced", [](SEditView& v) { v.pController->SetText(L"f(x)"); }, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(L"top\nf(x) \nend");
        SetPairs(view, before);
        c.fnEdit(view);
        const std::vector<SPair> after = PairsOf(view);
        ASSERT_EQ(after.size(), c.expected.size());
        for (size_t i = 0; i < after.size(); ++i)
        {
            EXPECT_EQ(after[i].begin, c.expected[i].begin) << "range " << i;
            EXPECT_EQ(after[i].end, c.expected[i].end) << "range " << i;
        }
    }
}

TEST(Pairs, TypingThroughTheViewMovesThemAndUndoMovesThemBack)
{
    SEditView view(L"if (a) {\n}");
    view.pView->GetSettings()->SetOverwriteMode(false);
    SetPairs(view, {{{3, 0}, {4, 0}}, {{5, 0}, {6, 0}}});
    view.Select(0, 0, 0, 0);
    view.Type(L"x");
    ASSERT_EQ(PairsOf(view).size(), 2u);
    EXPECT_EQ(PairsOf(view)[1].begin, CTextPoint(6, 0));
    EXPECT_EQ(view.Command(L"&Undo"), 1);
    ASSERT_EQ(PairsOf(view).size(), 2u);
    EXPECT_EQ(PairsOf(view)[0].begin, CTextPoint(3, 0));
    EXPECT_EQ(PairsOf(view)[1].end, CTextPoint(6, 0));
}

// The pairs stay on their characters when the view lays its lines out again
// without an edit (here a narrower window, which wraps the line elsewhere).
TEST(Pairs, AViewLaidOutAgainKeepsThemOnTheirCharacters)
{
    const std::wstring sLine = std::wstring(60, L'a') + L" f(x) " + std::wstring(60, L'b');
    SEditView view(sLine + L"\nend", Win::RECT{0, 0, 400, 200}, true);
    const auto place = [&](int nDocX)
    {
        CViewTextIterator it = view.Buffer()->Begin();
        it.SetDocPos(view.DocAt(nDocX, 0));
        return it;
    };
    IPairHighlight::TRanges ranges;
    for (const int x : {62, 64})
        ranges.emplace_back(*view.Buffer(), SDocRange(view.DocAt(x, 0), view.DocAt(x + 1, 0)));
    IPairHighlight* pPairs = view.pView->GetPairHighlight();
    pPairs->SetPairs(ranges);
    const CTextPoint before = place(62).GetPos();

    view.wnd.m_rc = Win::RECT{0, 0, 250, 200};
    view.wnd.sigSize();
    ASSERT_NE(place(62).GetPos(), before) << "the narrower window did not wrap the line elsewhere";
    const IPairHighlight::TRanges& after = pPairs->GetPairs();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].begin.GetDocPos().GetPos(), CTextPoint(62, 0));
    EXPECT_EQ(after[1].begin.GetDocPos().GetPos(), CTextPoint(64, 0));
    EXPECT_TRUE(pPairs->IsInPair(place(62)));
    EXPECT_TRUE(pPairs->IsInPair(place(64)));
    EXPECT_FALSE(pPairs->IsInPair(place(63)));

    // And an edit after the re-layout still moves them by the text it adds.
    view.Insert(0, 0, L"zz");
    ASSERT_EQ(pPairs->GetPairs().size(), 2u);
    EXPECT_EQ(pPairs->GetPairs()[0].begin.GetDocPos().GetPos(), CTextPoint(64, 0));
}

// The view paints what it holds: the pair cells on the pair colour, the
// others not; after ClearPairs nothing.
TEST(Pairs, PaintedInTheirColour)
{
    SEditView view(L"f(x) + g");
    SetPairs(view, {{{1, 0}, {2, 0}}, {{3, 0}, {4, 0}}});
    IPairHighlight* pPairs = view.pView->GetPairHighlight();
    pPairs->SetPairColor(QM::SDK::SPrefColor{QM::SDK::PrefColorForeTransparent, 0x0000FF, 0});
    const Win::SIZE cell = view.Cell();
    const int nLeft = view.pView->GetViewScreen()->GetTextScreen()->GetRect().left;
    const auto redIn = [&](int nColumn)
    {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            Win::CImageDC dc(image);
            view.wnd.sigPaint(&dc);
        }
        int nRed = 0;
        for (int y = 0; y < cell.cy; ++y)
            for (int x = nLeft + nColumn * cell.cx; x < nLeft + (nColumn + 1) * cell.cx; ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0))
                    ++nRed;
        return nRed;
    };
    EXPECT_GT(redIn(1), cell.cx * cell.cy / 2) << "the opening bracket";
    EXPECT_GT(redIn(3), cell.cx * cell.cy / 2) << "the closing bracket";
    EXPECT_EQ(redIn(0), 0);
    EXPECT_EQ(redIn(2), 0);
    pPairs->ClearPairs();
    EXPECT_EQ(redIn(1), 0);
}

} // namespace
} // namespace QM::Editor::Test
