// The structures keeper: entries per language, positions that follow the
// buffer, merges of partial results, the lookups, and two threads at once (over
// the editor's real buffer: tests/integration/synx/).

#include "Synx/Components/SynxDocument/SynxStructuresKeeper.h"
#include "Synx/Components/SynxDocument/tests/SampleTrees.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/tests/LexTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <thread>

namespace QM::SyntaxParser
{
namespace
{
using QM::Base::CTextPoint;
using Testing::CTestRegion;

std::vector<std::wstring> Names(const CSemanticTree& tree)
{
    std::vector<std::wstring> a;
    for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
        a.push_back(n->data.m_sName);
    return a;
}

CCodeArea Area(std::initializer_list<std::pair<CTextPoint, CTextPoint>> aRanges)
{
    CCodeArea area;
    for (const auto& [b, e] : aRanges)
        area.AddRange(b.x, b.y, e.x, e.y);
    return area;
}

// A page's style sheet and markup begin with an area that is only the text's first position: the
// page's own code there wins, and the point answers only where nothing else holds it.
TEST(StructuresKeeper, AnAreaOfOnePositionHoldsItOnlyWhenNoOtherDoes)
{
    CSynxStructuresKeeper keeper;
    for (const wchar_t* s : {L"CSS", L"HTML", L"PHP"})
        keeper.AddLanguage(s);
    CCodeArea css = Area({{{0, 0}, {0, 0}}, {{0, 4}, {9, 4}}});
    CCodeArea html = Area({{{0, 0}, {9, 3}}});
    CCodeArea php = Area({{{5, 5}, {5, 5}}});
    keeper.SetCodeArea(L"CSS", css);
    keeper.SetCodeArea(L"HTML", html);
    keeper.SetCodeArea(L"PHP", php);
    EXPECT_EQ(keeper.GetLanguageAt(0, 0), L"HTML");
    EXPECT_EQ(keeper.GetCodeAreaAt(0, 0)->GetRanges().size(), 1u);
    EXPECT_EQ(keeper.GetLanguageAt(0, 4), L"CSS");
    EXPECT_EQ(keeper.GetLanguageAt(5, 5), L"PHP");
    EXPECT_EQ(keeper.GetLanguageAt(6, 5), L"");

    // A PHP file's "<?php" line: markup and the style sheet both hold only the first position.
    CCodeArea htmlPoint = Area({{{0, 0}, {0, 0}}});
    CCodeArea phpAfterTag = Area({{{5, 0}, {0, 4}}});
    keeper.SetCodeArea(L"HTML", htmlPoint);
    keeper.SetCodeArea(L"PHP", phpAfterTag);
    EXPECT_EQ(keeper.GetLanguageAt(0, 0), L"HTML");
    EXPECT_EQ(keeper.GetLanguageAt(6, 0), L"PHP");
}

TEST(StructuresKeeper, WithoutEntriesAnswersEmpty)
{
    CSynxStructuresKeeper keeper;
    EXPECT_EQ(keeper.GetLanguageAt(1, 1), L"");
    EXPECT_TRUE(keeper.GetCodeAreaAt(1, 1)->GetRanges().empty());
    EXPECT_TRUE(keeper.GetLanguages().empty());
    CSemanticTree tree;
    keeper.GetSemanticTree(L"PHP", tree);
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.begin()->data.m_sName, L"");
    EXPECT_EQ(tree.begin()->data.m_Data, GENERIC_NODE);
    CFunctionsTree calls;
    keeper.GetFunctionsTree(L"PHP", calls);
    EXPECT_EQ(calls.size(), 2u); // the empty root goes in front of what the target held
    EXPECT_EQ(keeper.GetFunctionCallAt(L"PHP", {1, 1}, true).m_sName, L"");
    EXPECT_TRUE(keeper.GetSemanticPath(L"PHP", {1, 1}).empty());
    EXPECT_TRUE(keeper.GetBracketAt(L"PHP", {1, 1}) == SBracketKeeper());
    EXPECT_TRUE(keeper.GetStructures(L"PHP").IsClear());
}

TEST(StructuresKeeper, LanguagesAndCodeAreas)
{
    CSynxStructuresKeeper keeper;
    for (const wchar_t* s : {L"PHP", L"HTML", L"CSS"})
        keeper.AddLanguage(s);
    EXPECT_EQ(keeper.GetLanguages(), (std::vector<std::wstring>{L"CSS", L"HTML", L"PHP"}));
    CCodeArea php = Area({{{0, 0}, {9, 9}}});
    CCodeArea css = Area({{{0, 2}, {5, 2}}});
    keeper.SetCodeArea(L"PHP", php);
    keeper.SetCodeArea(L"CSS", css);
    keeper.SetCodeArea(L"JS", css); // no entry: nothing
    EXPECT_EQ(keeper.GetLanguageAt(3, 2), L"CSS");
    EXPECT_EQ(keeper.GetLanguageAt(3, 3), L"PHP");
    EXPECT_EQ(keeper.GetCodeAreaAt(3, 2)->GetRanges().size(), 1u);
    EXPECT_EQ(keeper.GetCodeArea(L"JS")->GetRanges().size(), 0u);

    // An area of another kind is ignored.
    class COtherArea : public ICodeArea
    {
    public:
        bool IsInArea(int, int) override { return true; }
        std::vector<SAreaRange> GetRanges() override { return {}; }
        std::wstring GetWordChars() override { return L"?"; }
        SAreaStyle GetAreaStyle() override { return {}; }
    } other;
    keeper.SetCodeArea(L"CSS", other);
    EXPECT_EQ(keeper.GetCodeArea(L"CSS")->GetRanges().size(), 1u);

    // The code areas move with each re-lexed change.
    SChangedRange change;
    change.m_nMode = SChangedRange::Inserted;
    change.m_ptFrom = {0, 1};
    change.m_ptTo = {0, 2};
    keeper.OnTextChanged(change);
    EXPECT_EQ(keeper.GetLanguageAt(3, 3), L"CSS");

    // Adding a language again resets it.
    keeper.SetSemanticTree(L"CSS", SampleTree());
    keeper.OnTextInserted({0, 0}, {1, 0});
    keeper.AddLanguage(L"CSS");
    CSemanticTree tree;
    keeper.GetSemanticTree(L"CSS", tree);
    EXPECT_EQ(tree.size(), 1u);
    EXPECT_TRUE(keeper.GetCodeArea(L"CSS")->GetRanges().empty());
    EXPECT_TRUE(keeper.GetStructures(L"CSS").IsClear());
}

TEST(StructuresKeeper, TypingMovesNodesAndRecordsTheChange)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    CSemanticTree tree;
    auto root = tree.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
    tree.append_child(root, SSemanticTreeNode(L"a", nullptr, 5, 10, 8, 10));
    tree.append_child(root, SSemanticTreeNode(L"b", nullptr, 9, 10, 12, 11));
    tree.append_child(root, SSemanticTreeNode(L"c", nullptr, 1, 10, 3, 10));
    tree.append_child(root, SSemanticTreeNode(L"d", nullptr, 5, 11, 8, 11));
    keeper.SetSemanticTree(L"PHP", tree);

    keeper.OnTextInserted({5, 10}, {6, 10});
    CSemanticTree saved;
    keeper.GetSemanticTree(L"PHP", saved);
    std::vector<CTextPoint> aStarts;
    for (auto c = saved.begin()->first_child; c; c = c->next_sibling)
        aStarts.push_back(c->data.m_ptStart);
    EXPECT_EQ(aStarts, (std::vector<CTextPoint>{{6, 10}, {10, 10}, {1, 10}, {5, 11}}));
    const SPendingChanges pending = keeper.GetStructures(L"PHP");
    EXPECT_EQ(pending.ChangedFrom, CTextPoint(5, 10));
    EXPECT_EQ(pending.ChangedTo, CTextPoint(6, 10));
    EXPECT_EQ(pending.ResumeTo, CTextPoint(6, 10));
    // Nothing around the change: the parse resumes at the change itself.
    EXPECT_EQ(pending.ResumeFrom, CTextPoint(5, 10));

    // A deletion that holds a node's start erases it with its subtree.
    keeper.SetSemanticTree(L"PHP", SampleTree());
    EXPECT_TRUE(keeper.GetStructures(L"PHP").IsClear());
    keeper.OnTextDeleting({0, 2}, {3, 2});
    keeper.GetSemanticTree(L"PHP", saved);
    EXPECT_EQ(Names(saved), (std::vector<std::wstring>{L"--PHP--", L"cls", L"gn", L"tail"}));
}

TEST(StructuresKeeper, ResumePointIsTheLastNodeBeforeTheChange)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    keeper.SetSemanticTree(L"PHP", SampleTree());
    // Typing inside cls after fn and gn: resume at gn, the child that ends
    // closest before the change, under the path [cls].
    keeper.OnTextInserted({1, 8}, {2, 8});
    SPendingChanges pending = keeper.GetStructures(L"PHP");
    EXPECT_EQ(pending.ResumeFrom, CTextPoint(2, 6));
    ASSERT_EQ(pending.ResumePath.size(), 1u);
    EXPECT_EQ(pending.ResumePath[0].m_sName, L"cls");

    // A later change earlier in the text moves the resume point back, inside fn after x.
    keeper.OnTextInserted({1, 4}, {0, 5});
    pending = keeper.GetStructures(L"PHP");
    EXPECT_EQ(pending.ResumeFrom, CTextPoint(4, 3));
    ASSERT_EQ(pending.ResumePath.size(), 2u);
    EXPECT_EQ(pending.ResumePath[1].m_sName, L"fn");
    EXPECT_EQ(pending.ChangedFrom, CTextPoint(1, 4));
    // The earlier change moved down with the line break typed above it.
    EXPECT_EQ(pending.ChangedTo, CTextPoint(2, 9));
    // Taking the line break away again moves it back up.
    keeper.OnTextDeleting({1, 4}, {0, 5});
    pending = keeper.GetStructures(L"PHP");
    EXPECT_EQ(pending.ChangedFrom, CTextPoint(1, 4));
    EXPECT_EQ(pending.ChangedTo, CTextPoint(2, 8));
    EXPECT_EQ(pending.ResumeTo, CTextPoint(2, 8));

    // Storing functions or brackets consumes nothing; a semantic store does.
    keeper.SetFunctionsTree(L"PHP", CFunctionsTree());
    keeper.SetBracketTree(L"PHP", CBracketTree());
    EXPECT_FALSE(keeper.GetStructures(L"PHP").IsClear());
    keeper.MergeSemanticTree(L"PHP", SampleTree(), 0, 0, 0, 0);
    EXPECT_TRUE(keeper.GetStructures(L"PHP").IsClear());
}

TEST(StructuresKeeper, MergeReplacesTheReparsedStretch)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    keeper.SetSemanticTree(L"PHP", SampleTree());
    // A partial parse of cls's body from (1,2) to (5,8) found fn2 with a child and hn.
    CSemanticTree partial;
    auto root = partial.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
    auto fn2 = partial.append_child(root, SSemanticTreeNode(L"fn2", nullptr, 2, 2, 3, 4));
    partial.append_child(fn2, SSemanticTreeNode(L"y", nullptr, 4, 3, 6, 3));
    partial.append_child(root, SSemanticTreeNode(L"hn", nullptr, 2, 7, 3, 8));
    keeper.MergeSemanticTree(L"PHP", partial, 1, 2, 5, 8);
    CSemanticTree saved;
    keeper.GetSemanticTree(L"PHP", saved);
    EXPECT_EQ(Names(saved), (std::vector<std::wstring>{L"--PHP--", L"cls", L"fn2", L"y", L"hn", L"tail"}));

    // Calls merge under the call whose parentheses hold the start.
    CFunctionsTree calls;
    SFunctionCall outer(L"outer", {0, 1}, {30, 1}); // the call ends at its ")"
    outer.m_ptOpen = {6, 1};
    outer.m_ptClose = {30, 1};
    auto pOuter = calls.append_child(calls.begin(), outer);
    calls.append_child(pOuter, SFunctionCall(L"old", {8, 1}, {11, 1}));
    calls.append_child(pOuter, SFunctionCall(L"keep", {20, 1}, {24, 1}));
    keeper.SetFunctionsTree(L"PHP", calls);
    CFunctionsTree part;
    part.append_child(part.begin(), SFunctionCall(L"new", {8, 1}, {11, 1}));
    keeper.MergeFunctionsTree(L"PHP", part, 7, 1, 15, 1);
    EXPECT_EQ(keeper.GetFunctionCallAt(L"PHP", {9, 1}, false).m_sName, L"new");
    EXPECT_EQ(keeper.GetFunctionCallAt(L"PHP", {21, 1}, false).m_sName, L"keep");
    EXPECT_EQ(keeper.GetFunctionCallAt(L"PHP", {15, 1}, true).m_sName, L"outer");
    EXPECT_EQ(keeper.GetFunctionCallAt(L"PHP", {6, 1}, true).m_sName, L""); // just before the arguments
    EXPECT_EQ(keeper.GetFunctionCallAt(L"PHP", {30, 1}, true).m_sName, L"outer");
}

// The call around a place is looked up by the calls' line index (a large file's top level holds
// a hundred thousand of them), with the lines line breaks moved left owing: after each of a
// seeded run of line breaks typed and taken away, every place asked answers the call a walk over
// a settled copy of the calls finds, by parentheses and by the call's whole extent.
TEST(StructuresKeeper, ACallLookedUpByTheLineIndexIsTheOneAWalkFinds)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    std::mt19937 random(224);
    // Calls one or two lines apart, some running over three lines with a call in their arguments.
    CFunctionsTree calls;
    int y = 0;
    for (int i = 0; i < 3000; ++i, y += 1 + static_cast<int>(random() % 2))
    {
        const bool bLong = random() % 4 == 0;
        SFunctionCall call(L"c" + std::to_wstring(i), {4, y}, {bLong ? 2 : 20, bLong ? y + 2 : y});
        call.m_ptOpen = {6, y};
        call.m_ptClose = call.m_ptEnd;
        const auto node = calls.append_child(calls.begin(), call);
        if (bLong)
        {
            SFunctionCall inner(L"i" + std::to_wstring(i), {8, y + 1}, {30, y + 1});
            inner.m_ptOpen = {12, y + 1};
            inner.m_ptClose = inner.m_ptEnd;
            calls.append_child(node, inner);
            y += 2;
        }
    }
    keeper.TakeFunctionsTree(L"PHP", calls);
    const auto Walk = [](const CFunctionsTree& tree, const CTextPoint& pt, bool bByParens)
    {
        auto node = tree.begin();
        for (bool bDeeper = true; bDeeper;)
        {
            bDeeper = false;
            for (decltype(node) c = node->first_child; c; c = c->next_sibling)
                if (bByParens ? c->data.m_ptOpen < pt && pt <= c->data.m_ptClose
                              : c->data.m_ptStart <= pt && pt <= c->data.m_ptEnd)
                {
                    node = c;
                    bDeeper = true;
                    break;
                }
        }
        return node->data.m_sName.str() + L"@" + std::to_wstring(node->data.m_ptStart.y);
    };
    for (int nStep = 0; nStep < 150; ++nStep)
    {
        // A line break typed at a random place, or one taken away.
        const CTextPoint at(static_cast<int>(random() % 40), static_cast<int>(random() % y));
        if (random() % 3 == 0)
            keeper.OnTextDeleting(at, CTextPoint(0, at.y + 1));
        else
            keeper.OnTextInserted(at, CTextPoint(0, at.y + 1));
        CFunctionsTree copy;
        keeper.GetFunctionsTree(L"PHP", copy);
        for (int nAsk = 0; nAsk < 20; ++nAsk)
        {
            const CTextPoint pt(static_cast<int>(random() % 32), static_cast<int>(random() % (y + 2)));
            for (const bool bByParens : {true, false})
            {
                const SFunctionCall found = keeper.GetFunctionCallAt(L"PHP", pt, bByParens);
                ASSERT_EQ(found.m_sName.empty() ? L"@0" : found.m_sName.str() + L"@" + std::to_wstring(found.m_ptStart.y),
                          Walk(copy, pt, bByParens))
                    << "step " << nStep << " at " << pt.y << ":" << pt.x << (bByParens ? " by parentheses" : "");
            }
        }
    }
}

TEST(StructuresKeeper, MergeKeepsEditsMadeDuringThePass)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    keeper.SetSemanticTree(L"PHP", SampleTree());
    keeper.OnTextInserted({0, 6}, {1, 6}); // typed in front of gn
    // The worker starts its pass: it reads the pending changes with the text version.
    const SPendingChanges atStart = keeper.GetStructures(L"PHP");
    ASSERT_EQ(atStart.m_nVersion, keeper.GetTextVersion());
    CSemanticTree result;
    auto root = result.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
    result.append_child(root, SSemanticTreeNode(L"gn2", nullptr, 3, 6, 4, 8));
    // Meanwhile the user types two lines above gn, and deletes "tail".
    keeper.OnTextInserted({0, 5}, {0, 7});
    keeper.OnTextDeleting({0, 12}, {5, 12});
    // The result describes the text as it was: gn2 at (3,6) is now at (3,8).
    keeper.MergeSemanticTree(L"PHP", result, 0, 6, 9, 8, atStart.m_nVersion);
    CSemanticTree saved;
    keeper.GetSemanticTree(L"PHP", saved);
    EXPECT_EQ(Names(saved), (std::vector<std::wstring>{L"--PHP--", L"cls", L"fn", L"x", L"gn2"}));
    auto gn2 = saved.begin()->first_child->last_child;
    EXPECT_EQ(gn2->data.m_ptStart, CTextPoint(3, 8));
    EXPECT_EQ(gn2->data.m_ptEnd, CTextPoint(4, 10));
    // The edits the pass did not see are still to be parsed.
    const SPendingChanges after = keeper.GetStructures(L"PHP");
    EXPECT_EQ(after.ChangedFrom, CTextPoint(0, 5));
    EXPECT_EQ(after.ChangedTo, CTextPoint(0, 12));

    // A result made from the newest text consumes everything.
    keeper.SetSemanticTree(L"PHP", saved, keeper.GetTextVersion());
    EXPECT_TRUE(keeper.GetStructures(L"PHP").IsClear());
}

// A parser that starts its area afresh at each pass hands its ranges over uncopied: the keeper
// stores what a copy would give (moved by the edits the pass did not see, the changed lines noted
// alike) and hands back the ranges it replaced, emptied, as the room for the next pass.
TEST(StructuresKeeper, ATakenAreaIsStoredAsACopyWouldBeAndLeavesThePartsAreaEmpty)
{
    struct SStep
    {
        std::vector<std::pair<CTextPoint, CTextPoint>> aRanges;
        // An edit made after the pass began: a line broken at (0, nBrokenLine), if any.
        int nBrokenLine;
    };
    const std::vector<SStep> aSteps{
        {{{{2, 0}, {5, 0}}, {{1, 3}, {4, 6}}}, -1},
        {{{{2, 0}, {5, 0}}, {{1, 3}, {4, 6}}, {{0, 8}, {3, 8}}}, 2},
        {{}, -1},
        {{{{4, 1}, {7, 1}}}, 0},
    };
    CSynxStructuresKeeper copied, taken;
    for (CSynxStructuresKeeper* pKeeper : {&copied, &taken})
        pKeeper->AddLanguage(L"Volt");
    CCodeArea area;
    for (const SStep& step : aSteps)
    {
        std::vector<int> aLines;
        for (CSynxStructuresKeeper* pKeeper : {&copied, &taken})
        {
            const TTextVersion nVersion = pKeeper->GetTextVersion();
            if (step.nBrokenLine >= 0)
                pKeeper->OnTextInserted({0, step.nBrokenLine}, {0, step.nBrokenLine + 1});
            area.m_aRanges.clear();
            for (const auto& [b, e] : step.aRanges)
                area.AddRange(b.x, b.y, e.x, e.y);
            if (pKeeper == &copied)
            {
                pKeeper->SetCodeArea(L"Volt", area, nVersion);
                EXPECT_EQ(area.m_aRanges.size(), step.aRanges.size());
            }
            else
            {
                pKeeper->TakeCodeArea(L"Volt", area, nVersion);
                EXPECT_TRUE(area.m_aRanges.empty());
            }
            int nFirst = -1, nEnd = -1;
            aLines.push_back(pKeeper->TakeAreaChangedLines(&nFirst, &nEnd) ? nFirst * 1000 + nEnd : -1);
        }
        const std::vector<SAreaRange> aCopied = copied.GetCodeArea(L"Volt")->GetRanges();
        const std::vector<SAreaRange> aTaken = taken.GetCodeArea(L"Volt")->GetRanges();
        ASSERT_EQ(aTaken.size(), aCopied.size());
        for (std::size_t i = 0; i < aCopied.size(); ++i)
        {
            EXPECT_EQ(aTaken[i].start, aCopied[i].start);
            EXPECT_EQ(aTaken[i].end, aCopied[i].end);
        }
        EXPECT_EQ(aLines[1], aLines[0]);
    }
    // A language without an entry takes nothing.
    area.AddRange(0, 0, 1, 0);
    taken.TakeCodeArea(L"JS", area);
    EXPECT_EQ(area.m_aRanges.size(), 1u);
}

TEST(StructuresKeeper, AWholeResultOfAnOlderTextMovesWithTheEditsItDidNotSee)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    const TTextVersion nStart = keeper.GetTextVersion();
    // While the worker parsed, the user broke the line fn starts on and took a column out of tail.
    keeper.OnTextInserted({0, 2}, {0, 3});
    keeper.OnTextDeleting({2, 11}, {3, 11});
    keeper.SetSemanticTree(L"PHP", SampleTree(), nStart);
    CBracketTree brackets;
    SBracketKeeper pair({1, 2}, {2, 2}, {7, 4}, {8, 4}, {2, 2});
    pair.m_bClosed = 1;
    brackets.append_child(brackets.begin(), pair);
    keeper.SetBracketTree(L"PHP", brackets, nStart);
    CSemanticTree saved;
    keeper.GetSemanticTree(L"PHP", saved);
    std::vector<std::pair<CTextPoint, CTextPoint>> aSpans;
    for (auto n = saved.begin()->first_child; n; n = CSemanticTree::next(n))
        aSpans.emplace_back(n->data.m_ptStart, n->data.m_ptEnd);
    // cls, fn, x, gn, tail: from line 2 on a line lower, tail a column shorter.
    EXPECT_EQ(aSpans, (std::vector<std::pair<CTextPoint, CTextPoint>>{
                          {{0, 1}, {0, 10}}, {{2, 3}, {3, 5}}, {{4, 4}, {6, 4}}, {{2, 7}, {3, 9}}, {{0, 11}, {4, 11}}}));
    EXPECT_EQ(keeper.GetBracketAt(L"PHP", {4, 4}).m_ptCloseStart, CTextPoint(7, 5));

    // The stored trees go on following edits: one on x's line moves only what lies after it there.
    keeper.OnTextInserted({5, 4}, {7, 4});
    keeper.GetSemanticTree(L"PHP", saved);
    const auto x = saved.begin()->first_child->first_child->first_child;
    ASSERT_EQ(x->data.m_sName, L"x");
    EXPECT_EQ(x->data.m_ptStart, CTextPoint(4, 4));
    EXPECT_EQ(x->data.m_ptEnd, CTextPoint(8, 4));
    EXPECT_EQ(keeper.GetBracketAt(L"PHP", {4, 4}).m_ptCloseStart, CTextPoint(7, 5));
    keeper.OnTextInserted({0, 5}, {3, 5});
    EXPECT_EQ(keeper.GetBracketAt(L"PHP", {4, 4}).m_ptCloseStart, CTextPoint(10, 5));
}

TEST(StructuresKeeper, BracketLookups)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"JS");
    CBracketTree tree;
    // { (0,0) .. } (0,9), inside it ( (2,1) .. ) (8,1), and an unclosed [ at (1,5).
    SBracketKeeper curly({0, 0}, {1, 0}, {0, 9}, {1, 9}, {1, 0});
    curly.m_bClosed = 1;
    SBracketKeeper round({2, 1}, {3, 1}, {8, 1}, {9, 1}, {3, 1});
    round.m_bClosed = 1;
    const SBracketKeeper square({1, 5}, {2, 5}, {}, {}, {2, 5});
    auto pCurly = tree.AddChild(tree.begin(), curly);
    tree.AddChild(pCurly, round);
    tree.AddChild(pCurly, square);
    keeper.SetBracketTree(L"JS", tree);

    EXPECT_TRUE(keeper.GetBracketAt(L"JS", {5, 1}) == round);
    EXPECT_TRUE(keeper.GetBracketAt(L"JS", {5, 3}) == curly);
    EXPECT_TRUE(keeper.GetBracketAt(L"JS", {5, 6}) == curly); // the unclosed pair is not complete
    EXPECT_TRUE(keeper.GetBracketAt(L"JS", {0, 0}) == SBracketKeeper());
    const std::vector<SBracketKeeper> aPath = keeper.GetBracketPath(L"JS", {5, 6});
    ASSERT_EQ(aPath.size(), 2u);
    EXPECT_TRUE(aPath[0] == curly);
    EXPECT_TRUE(aPath[1] == square);
    EXPECT_EQ(keeper.GetBracketPath(L"JS", {5, 1}).size(), 2u);

    // Deleting the opening "(" keeps the pair, incomplete: the curly pair answers again.
    keeper.OnTextDeleting({2, 1}, {3, 1});
    EXPECT_TRUE(keeper.GetBracketAt(L"JS", {5, 1}) == curly);
}

// The validators mark the pairs left open: read in place, they are the open pairs of a copy of
// the tree, in its order, before and after edits move and break pairs (the empty root is none).
TEST(StructuresKeeper, UnclosedBracketsAreTheOpenPairsOfTheStoredTree)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"JS");
    EXPECT_TRUE(keeper.GetUnclosedBrackets(L"JS").empty());
    EXPECT_TRUE(keeper.GetUnclosedBrackets(L"CSS").empty());
    CBracketTree tree;
    // Three closed blocks on lines 0-9, 10-19, 20-29; inside each a closed pair, an unclosed "["
    // and an unclosed ")" whose opening went.
    for (int nBlock = 0; nBlock < 3; ++nBlock)
    {
        const int y = nBlock * 10;
        SBracketKeeper curly({0, y}, {1, y}, {0, y + 9}, {1, y + 9}, {1, y});
        curly.m_bClosed = 1;
        SBracketKeeper round({2, y + 1}, {3, y + 1}, {8, y + 1}, {9, y + 1}, {3, y + 1});
        round.m_bClosed = 1;
        auto pCurly = tree.AddChild(tree.begin(), curly);
        tree.AddChild(pCurly, round);
        tree.AddChild(pCurly, SBracketKeeper({1, y + 5}, {2, y + 5}, {}, {}, {2, y + 5}));
        tree.AddChild(pCurly, SBracketKeeper({}, {}, {4, y + 7}, {5, y + 7}, {}));
    }
    keeper.SetBracketTree(L"JS", tree);
    const auto FromCopy = [&]
    {
        CBracketTree copy;
        keeper.GetBracketTree(L"JS", copy);
        std::vector<SBracketKeeper> a;
        for (auto n = copy.begin(); n; n = CBracketTree::next(n))
            if (!n->data.m_bClosed && (n->data.HasOpening() || n->data.HasClosing()))
                a.push_back(n->data);
        return a;
    };
    const auto Same = [](const std::vector<SBracketKeeper>& a, const std::vector<SBracketKeeper>& b)
    { return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()); };
    EXPECT_EQ(keeper.GetUnclosedBrackets(L"JS").size(), 6u);
    EXPECT_TRUE(Same(keeper.GetUnclosedBrackets(L"JS"), FromCopy()));
    // A line typed above the middle block, the middle block's "(" deleted, a line joined.
    keeper.OnTextInserted({0, 10}, {0, 11});
    keeper.OnTextDeleting({2, 12}, {3, 12});
    keeper.OnTextDeleting({9, 3}, {0, 4});
    EXPECT_TRUE(Same(keeper.GetUnclosedBrackets(L"JS"), FromCopy()));
}

// A file's pairs, most of them right under the root as in a page of functions: some closed,
// some left open, some missing a bracket, over kLines lines.
CBracketTree RandomBrackets(std::mt19937& random, int nPairs, int nLines, const CTextPoint& from,
                            const CTextPoint& to)
{
    CBracketTree tree;
    std::vector<CBracketTree::iterator> aPairs{tree.begin()};
    const auto Point = [&]
    {
        const int y = from.y + int(random() % unsigned(std::max(1, to.y - from.y + 1)));
        return CTextPoint(int(random() % 12), std::min(y, nLines - 1));
    };
    for (int i = 0; i < nPairs; ++i)
    {
        CTextPoint open = Point();
        CTextPoint close(int(random() % 12), std::min(nLines - 1, open.y + int(random() % 6)));
        if (close <= open)
            close = {open.x + 2, open.y};
        if (open < from || close > to)
            continue;
        SBracketKeeper pair(open, {open.x + 1, open.y}, close, {close.x + 1, close.y}, {open.x + 1, open.y});
        pair.m_bClosed = 1;
        switch (random() % 10)
        {
        case 0: // an opening left open
            pair.m_ptCloseStart = pair.m_ptCloseEnd = {};
            pair.m_bClosed = 0;
            break;
        case 1: // a closing whose opening went
            pair.m_ptOpenStart = pair.m_ptOpenEnd = pair.m_ptContentStart = {};
            pair.m_bClosed = 0;
            break;
        case 2: // both brackets, never matched
            pair.m_bClosed = 0;
            break;
        default:
            break;
        }
        const auto parent = random() % 10 < 8 ? aPairs[0] : aPairs[random() % aPairs.size()];
        aPairs.push_back(tree.AddChild(parent, pair));
    }
    return tree;
}

// What the lookups answer, from a copy of the stored tree walked whole.
SBracketKeeper ModelBracketAt(const CBracketTree& tree, const CTextPoint& pt)
{
    SBracketKeeper answer = tree.begin()->data;
    for (auto n = tree.begin(); n;)
    {
        auto next = decltype(n)(nullptr);
        for (decltype(n) c = n->first_child; c; c = c->next_sibling)
            // A closer without an opener encloses nothing.
            if (c->data.HasOpening() && c->data.m_ptOpenStart < pt &&
                (c->data.m_ptCloseEnd == CTextPoint() || c->data.m_ptCloseEnd > pt))
            {
                if (c->data.m_bClosed)
                    answer = c->data;
                next = c;
                break;
            }
        n = next;
    }
    return answer;
}
std::vector<SBracketKeeper> ModelUnclosed(const CBracketTree& tree)
{
    std::vector<SBracketKeeper> a;
    for (auto n = tree.begin(); n; n = CBracketTree::next(n))
        if (!n->data.m_bClosed && (n->data.HasOpening() || n->data.HasClosing()))
            a.push_back(n->data);
    return a;
}

// The caret's pair and the open pairs are asked for at every caret move and after every pass,
// and come from the stored tree's line index: through seeded rounds of typing on one line,
// edits across lines, merges of re-parsed stretches and whole results, they are what a walk
// over a copy of the tree gives.
TEST(StructuresKeeper, BracketLookupsByLineAnswerAsAWalkOverTheWholeTree)
{
    constexpr int kLines = 60;
    std::mt19937 random(20261220);
    int nWideLookups = 0;
    for (int nRound = 0; nRound < 12; ++nRound)
    {
        CSynxStructuresKeeper keeper;
        keeper.AddLanguage(L"PHP");
        keeper.SetBracketTree(L"PHP", RandomBrackets(random, 400, kLines, {0, 0}, {20, kLines}));
        for (int nStep = 0; nStep < 80; ++nStep)
        {
            const std::string sWhat = "round " + std::to_string(nRound) + ", step " + std::to_string(nStep);
            const CTextPoint at(int(random() % 12), int(random() % kLines));
            const int nKind = int(random() % 12);
            if (nKind < 6)
            {
                // Typing and deleting within a line, a bracket now and then among what goes.
                const CTextPoint end(at.x + 1 + int(random() % 3), at.y);
                nKind % 2 ? keeper.OnTextInserted(at, end) : keeper.OnTextDeleting(at, end);
            }
            else if (nKind < 8)
            {
                const CTextPoint end(int(random() % 12), std::min(kLines - 1, at.y + 1 + int(random() % 2)));
                nKind % 2 ? keeper.OnTextInserted(at, end) : keeper.OnTextDeleting(at, end);
            }
            else if (nKind < 11)
            {
                const CTextPoint to(int(random() % 12), std::min(kLines - 1, at.y + int(random() % 4)));
                keeper.MergeBracketTree(L"PHP", RandomBrackets(random, 12, kLines, at, to), at.x, at.y, to.x, to.y);
            }
            else
                keeper.SetBracketTree(L"PHP", RandomBrackets(random, 400, kLines, {0, 0}, {20, kLines}));

            CBracketTree copy;
            keeper.GetBracketTree(L"PHP", copy);
            int nRootChildren = 0;
            for (decltype(copy.begin()) c = copy.begin()->first_child; c; c = c->next_sibling)
                ++nRootChildren;
            nWideLookups += nRootChildren >= 64;
            const std::vector<SBracketKeeper> aUnclosed = keeper.GetUnclosedBrackets(L"PHP");
            const std::vector<SBracketKeeper> aModel = ModelUnclosed(copy);
            ASSERT_EQ(aUnclosed.size(), aModel.size()) << sWhat;
            ASSERT_TRUE(std::equal(aUnclosed.begin(), aUnclosed.end(), aModel.begin())) << sWhat;
            for (int i = 0; i < 30; ++i)
            {
                const CTextPoint pt(int(random() % 14), int(random() % kLines));
                ASSERT_TRUE(keeper.GetBracketAt(L"PHP", pt) == ModelBracketAt(copy, pt))
                    << sWhat << ", caret " << pt.x << ":" << pt.y;
            }
        }
    }
    // Most of the asking went to roots wide enough for the lookup by line.
    EXPECT_GT(nWideLookups, 12 * 80 / 2);
}

// Declarations over kLines lines, nested: most right under the root, the others in a random one,
// each within its parent's lines where it has one.
CSemanticTree RandomDeclarations(std::mt19937& random, int nNodes, int nLines)
{
    CSemanticTree tree;
    std::vector<CSemanticTree::iterator> aNodes{tree.append_top(SSemanticTreeNode(L"", nullptr, 0, 0, 0, 0))};
    for (int i = 0; i < nNodes; ++i)
    {
        const auto parent = random() % 10 < 7 ? aNodes[0] : aNodes[random() % aNodes.size()];
        const bool bRoot = parent == aNodes[0];
        const int nFrom = bRoot ? 0 : parent->data.m_ptStart.y;
        const int nTo = bRoot ? nLines - 1 : parent->data.m_ptEnd.y;
        const int y1 = nFrom + int(random() % unsigned(nTo - nFrom + 1));
        const int y2 = std::min(nTo, y1 + int(random() % 5));
        const int x1 = int(random() % 10);
        const int x2 = y2 == y1 ? x1 + 1 + int(random() % 4) : int(random() % 10);
        const auto n = tree.AddChild(parent, SSemanticTreeNode(L"d" + std::to_wstring(i), nullptr, x1, y1, x2, y2));
        aNodes.push_back(n);
    }
    return tree;
}

// A line break in a large file moves the stored nodes after it only when something reads them:
// through seeded rounds of edits, mostly across lines, the caret's pair, the open pairs and the
// declarations around the caret, asked before anything else reads the trees, are those of trees
// that took every edit node by node, and so are the whole trees a copy gives now and then and
// the nodes a reader of names alone is lent between.
TEST(StructuresKeeper, LookupsAfterEditsAcrossLinesAnswerAsTreesThatMovedEveryNode)
{
    constexpr int kLines = 80;
    std::mt19937 random(20261231);
    for (int nRound = 0; nRound < 10; ++nRound)
    {
        CSynxStructuresKeeper keeper;
        keeper.AddLanguage(L"PHP");
        CBracketTree brackets = RandomBrackets(random, 500, kLines, {0, 0}, {20, kLines});
        CSemanticTree declarations = RandomDeclarations(random, 300, kLines);
        keeper.SetBracketTree(L"PHP", brackets);
        keeper.SetSemanticTree(L"PHP", declarations);
        for (int nStep = 0; nStep < 60; ++nStep)
        {
            const std::string sWhat = "round " + std::to_string(nRound) + ", step " + std::to_string(nStep);
            const CTextPoint at(int(random() % 12), int(random() % kLines));
            const int nKind = int(random() % 10);
            // Line breaks and joins, blocks of lines pasted and cut, now and then a letter.
            const CTextPoint end = nKind < 2 ? CTextPoint(at.x + 1, at.y)
                                             : CTextPoint(int(random() % 12), at.y + 1 + int(random() % (nKind < 7 ? 1 : 6)));
            const bool bInsert = nKind % 2 == 0;
            if (bInsert)
            {
                keeper.OnTextInserted(at, end);
                brackets.OnTextInserted(at, end);
                declarations.OnTextInserted(at, end);
            }
            else
            {
                keeper.OnTextDeleting(at, end);
                brackets.OnTextDeleted(at, end);
                declarations.OnTextDeleted(at, end);
            }
            if (nStep % 3 == 1)
            {
                // What readers of names alone get after a parse, the lines still owed: the
                // model's nodes in the model's order, and the reading leaves the lookups below
                // answering as before.
                CStructuresLock lock(keeper);
                const CSemanticTree* pShape = keeper.GetSemanticTreeShapeUnlocked(L"PHP");
                ASSERT_NE(pShape, nullptr);
                auto n = pShape->begin();
                std::size_t k = 0;
                for (auto m = declarations.begin(); m; m = CSemanticTree::next(m), n = CSemanticTree::next(n), ++k)
                    ASSERT_TRUE(n && n->data.m_sName == m->data.m_sName &&
                                (n->parent ? n->parent->data.m_sName : L"-") ==
                                    (m->parent ? m->parent->data.m_sName : L"-"))
                        << sWhat << ", declaration " << k;
                ASSERT_EQ(n, nullptr) << sWhat;
            }
            for (int i = 0; i < 6; ++i)
            {
                const CTextPoint pt(int(random() % 14), int(random() % (kLines + 8)));
                ASSERT_TRUE(keeper.GetBracketAt(L"PHP", pt) == ModelBracketAt(brackets, pt))
                    << sWhat << ", caret " << pt.x << ":" << pt.y;
                const std::vector<SSemanticTreeNode> aPath = keeper.GetSemanticPath(L"PHP", pt);
                const std::vector<CSemanticTree::iterator> aModel = declarations.ContainmentChain(pt);
                ASSERT_EQ(aPath.size(), aModel.size()) << sWhat << ", caret " << pt.x << ":" << pt.y;
                for (std::size_t k = 0; k < aPath.size(); ++k)
                    ASSERT_TRUE(aPath[k].m_sName == aModel[k]->data.m_sName &&
                                aPath[k].m_ptStart == aModel[k]->data.m_ptStart &&
                                aPath[k].m_ptEnd == aModel[k]->data.m_ptEnd)
                        << sWhat << ", caret " << pt.x << ":" << pt.y << ", level " << k;
            }
            const std::vector<SBracketKeeper> aUnclosed = keeper.GetUnclosedBrackets(L"PHP");
            const std::vector<SBracketKeeper> aModelUnclosed = ModelUnclosed(brackets);
            ASSERT_TRUE(aUnclosed == aModelUnclosed) << sWhat;
            if (nStep % 7 == 6)
            {
                CBracketTree copy;
                keeper.GetBracketTree(L"PHP", copy);
                std::vector<SBracketKeeper> aCopied, aModelled;
                for (auto n = copy.begin(); n; n = CBracketTree::next(n))
                    aCopied.push_back(n->data);
                for (auto n = brackets.begin(); n; n = CBracketTree::next(n))
                    aModelled.push_back(n->data);
                ASSERT_TRUE(aCopied == aModelled) << sWhat;
                std::vector<SSemanticTreeNode> aFound;
                keeper.FindNodes(L"PHP", aFound, nullptr, -1);
                std::size_t k = 0;
                for (auto n = declarations.begin(); n; n = CSemanticTree::next(n), ++k)
                    ASSERT_TRUE(k < aFound.size() && aFound[k].m_ptStart == n->data.m_ptStart &&
                                aFound[k].m_ptEnd == n->data.m_ptEnd)
                        << sWhat << ", declaration " << k;
                ASSERT_EQ(k, aFound.size()) << sWhat;
            }
        }
    }
}

TEST(StructuresKeeper, MergedBracketsGoUnderTheInnermostEnclosingPair)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"JS");
    // { (0,0) .. } (0,9) holding ( (2,1) .. ) (8,1) and ( (2,3) .. ) (6,3).
    const auto Closed = [](CTextPoint open, CTextPoint close)
    {
        SBracketKeeper pair(open, {open.x + 1, open.y}, close, {close.x + 1, close.y}, {open.x + 1, open.y});
        pair.m_bClosed = 1;
        return pair;
    };
    const SBracketKeeper curly = Closed({0, 0}, {0, 9});
    const SBracketKeeper late = Closed({2, 3}, {6, 3});
    CBracketTree tree;
    auto pCurly = tree.AddChild(tree.begin(), curly);
    tree.AddChild(pCurly, Closed({2, 1}, {8, 1}));
    tree.AddChild(pCurly, late);
    keeper.SetBracketTree(L"JS", tree);

    // A re-parse of line 1 found a shorter pair there.
    const SBracketKeeper fresh = Closed({2, 1}, {4, 1});
    CBracketTree part;
    part.AddChild(part.begin(), fresh);
    keeper.MergeBracketTree(L"JS", part, 1, 1, 9, 1);
    EXPECT_TRUE(keeper.GetBracketAt(L"JS", {3, 1}) == fresh);
    EXPECT_TRUE(keeper.GetBracketAt(L"JS", {7, 1}) == curly); // the old pair is gone
    EXPECT_TRUE(keeper.GetBracketAt(L"JS", {4, 3}) == late);  // outside the stretch: kept
}

TEST(StructuresKeeper, BracketMergeReplacesOnlyPairsWhoseBracketsLieInTheStretch)
{
    // Inside { (0,1) .. } (0,9) a re-parse of (0,2)..(9,3) brings one fresh pair; which saved pairs of the
    // enclosing pair give way? Absent brackets stand at (0,0) and must not count as "ends before the
    // stretch" (nor as an opening: the enclosing pair opens on a line of its own).
    const auto Pair = [](CTextPoint open, CTextPoint close)
    {
        const bool bOpen = open != CTextPoint(), bClose = close != CTextPoint();
        SBracketKeeper pair(open, bOpen ? CTextPoint(open.x + 1, open.y) : CTextPoint(), close,
                            bClose ? CTextPoint(close.x + 1, close.y) : CTextPoint(),
                            bOpen ? CTextPoint(open.x + 1, open.y) : CTextPoint());
        pair.m_bClosed = bOpen && bClose;
        return pair;
    };
    struct SCase
    {
        const char* sWhat;
        SBracketKeeper saved;
        bool bKept;
    };
    const SCase aCases[] = {
        {"closed, within the stretch", Pair({2, 2}, {6, 2}), false},
        {"unclosed, opening within the stretch", Pair({4, 3}, {}), false},
        {"unclosed, opening after the stretch", Pair({2, 5}, {}), true},
        {"closed, after the stretch", Pair({2, 6}, {4, 6}), true},
        {"opening within, closing after the stretch", Pair({5, 3}, {1, 8}), true},
    };
    const SBracketKeeper fresh = Pair({2, 2}, {8, 2});
    for (const SCase& c : aCases)
    {
        CSynxStructuresKeeper keeper;
        keeper.AddLanguage(L"JS");
        CBracketTree tree;
        const auto pCurly = tree.AddChild(tree.begin(), Pair({0, 1}, {0, 9}));
        tree.AddChild(pCurly, c.saved);
        keeper.SetBracketTree(L"JS", tree);

        CBracketTree part;
        part.AddChild(part.begin(), fresh);
        keeper.MergeBracketTree(L"JS", part, 0, 2, 9, 3);

        CBracketTree merged;
        keeper.GetBracketTree(L"JS", merged);
        std::vector<SBracketKeeper> aChildren;
        for (decltype(merged.begin()) n = merged.begin()->first_child->first_child; n; n = n->next_sibling)
            aChildren.push_back(n->data);
        const bool bKept = std::ranges::count(aChildren, c.saved) == 1;
        EXPECT_EQ(bKept, c.bKept) << c.sWhat;
        EXPECT_EQ(std::ranges::count(aChildren, fresh), 1) << c.sWhat;
        EXPECT_EQ(aChildren.size(), c.bKept ? 2u : 1u) << c.sWhat;
    }
}

TEST(StructuresKeeper, PathsChildrenAndSearches)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    keeper.SetSemanticTree(L"PHP", SampleTree());
    const std::vector<SSemanticTreeNode> aPath = keeper.GetSemanticPath(L"PHP", {5, 3});
    ASSERT_EQ(aPath.size(), 3u);
    EXPECT_EQ(aPath[0].m_sName, L"cls");
    EXPECT_EQ(aPath[2].m_sName, L"x");

    const auto ChildNames = [&](const SSemanticTreeNode& node, CTextPoint pt)
    {
        std::vector<std::wstring> a;
        for (const SSemanticTreeNode& n : keeper.GetChildNodes(L"PHP", node, pt))
            a.push_back(n.m_sName);
        return a;
    };
    EXPECT_EQ(ChildNames(SSemanticTreeNode(L"", nullptr, 0, 0, 0, 0), {}),
              (std::vector<std::wstring>{L"cls", L"tail"}));
    EXPECT_EQ(ChildNames(aPath[0], {5, 3}), (std::vector<std::wstring>{L"fn", L"gn"}));
    EXPECT_TRUE(ChildNames(aPath[0], {0, 10}).empty()); // not on the path there

    std::vector<SSemanticTreeNode> aFound;
    keeper.FindNodes(L"PHP", aFound, nullptr, -1);
    EXPECT_EQ(aFound.size(), 6u); // every node has no region, root included
    {
        CStructuresLock lock(keeper);
        const CSemanticTree* pTree = keeper.GetSemanticTreeUnlocked(L"PHP");
        ASSERT_NE(pTree, nullptr);
        EXPECT_EQ(pTree->size(), 6u);
        EXPECT_EQ(keeper.GetSemanticTreeUnlocked(L"JS"), nullptr);
    }
}

TEST(StructuresKeeper, CssTreesForTheBrowser)
{
    CDefRegions regions;
    CSynxStructuresKeeper keeper(&regions);
    CSemanticTree empty;
    keeper.GetCssBrowserTree(empty);
    EXPECT_EQ(empty.size(), 1u);

    keeper.AddLanguage(L"CSS");
    ISynRegion* pContainer = regions.m_pCss->m_pBase->m_a[14];
    ISynRegion* pImport = regions.m_pCss->m_pBase->m_a[15];
    ISynRegion* pBody = regions.m_pCss->m_pBody->m_pBase;
    CTestRegion cls(L"CSS:Class");
    CSemanticTree tree;
    auto root = tree.append_top(SSemanticTreeNode(L"--CSS--", nullptr, 0, 0, 0, 0));
    auto media = tree.append_child(root, SSemanticTreeNode(L"@media", pContainer, 0, 0, 0, 9));
    auto sel =
        tree.append_child(media, SSemanticTreeNode(L"a.x", nullptr, 1, 1, 4, 1, CSS_SELECTOR_DESCRIPTION));
    tree.append_child(sel, SSemanticTreeNode(L"x", &cls, 2, 1, 4, 1, CSS_CLASS));
    tree.append_child(media, SSemanticTreeNode(L"CCS BODY", pBody, 5, 1, 9, 2));
    tree.append_child(root, SSemanticTreeNode(L"more.css", pImport, 0, 10, 9, 10));
    tree.append_child(root, SSemanticTreeNode(L"x", &cls, 2, 11, 4, 11, CSS_CLASS));
    keeper.SetSemanticTree(L"CSS", tree);

    CSemanticTree browser;
    keeper.GetCssBrowserTree(browser);
    EXPECT_EQ(Names(browser), (std::vector<std::wstring>{L"--CSS--", L"@media", L"a.x", L"more.css"}));
    CSemanticTree noBodies;
    keeper.GetCssTreeWithoutBodies(noBodies);
    EXPECT_EQ(Names(noBodies),
              (std::vector<std::wstring>{L"--CSS--", L"@media", L"a.x", L"x", L"more.css", L"x"}));
    CSemanticTree byRegions;
    keeper.GetCssTreeByRegions(byRegions, &cls, pImport);
    EXPECT_EQ(Names(byRegions), (std::vector<std::wstring>{L"root", L"x", L"more.css"}));
    std::vector<SSemanticTreeNode> aClasses;
    keeper.FindCssNodes(aClasses, &cls, -1);
    EXPECT_EQ(aClasses.size(), 2u);
}

// What a tree holds, node by node in pre-order (depth and positions), as one hash.
template <class TTree, class FPoints> std::uint64_t Shape(const TTree& tree, FPoints fnPoints)
{
    std::uint64_t nHash = 14695981039346656037ull;
    const auto Add = [&](int n)
    {
        nHash ^= static_cast<std::uint32_t>(n);
        nHash *= 1099511628211ull;
    };
    for (auto n = tree.begin(); n; n = TTree::next(n))
    {
        Add(int(TTree::depth(n)));
        for (const CTextPoint& pt : fnPoints(n->data))
        {
            Add(pt.x);
            Add(pt.y);
        }
    }
    return nHash;
}
std::vector<CTextPoint> SemanticPoints(const SSemanticTreeNode& n)
{
    return {n.m_ptStart, n.m_ptEnd};
}
std::vector<CTextPoint> BracketPoints(const SBracketKeeper& p)
{
    return {p.m_ptOpenStart, p.m_ptOpenEnd, p.m_ptCloseStart, p.m_ptCloseEnd, CTextPoint(p.m_bClosed, 0)};
}

// A large tree's copy lets the lock go whenever the user-interface thread waits for it, and the
// edits made in those pauses reach the nodes copied before them: every copy a worker takes while
// edits come is the stored tree as it stood after some number of them, never a mix, and each
// later copy after as many or more. A seeded run: the edits, some taking nodes or brackets away,
// are replayed on plain trees afterwards to give every state in between.
TEST(StructuresKeeper, ACopyThatStepsAsideForEditsIsTheTreeAfterSomeOfThem)
{
    constexpr int kLines = 400;
    std::mt19937 random(20261220);
    CSemanticTree semantic;
    CBracketTree brackets;
    {
        auto root = semantic.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
        for (int y = 0; y < kLines; ++y)
        {
            auto fn = semantic.append_child(root, SSemanticTreeNode(L"f", nullptr, 2, y, 30, y));
            for (int x = 4; x < 28; x += 6)
                semantic.append_child(fn, SSemanticTreeNode(L"v", nullptr, x, y, x + 3, y));
            SBracketKeeper pair({2, y}, {3, y}, {28, y}, {29, y}, {3, y});
            pair.m_bClosed = 1;
            auto outer = brackets.AddChild(brackets.begin(), pair);
            for (int x = 4; x < 28; x += 6)
            {
                SBracketKeeper inner({x, y}, {x + 1, y}, {x + 3, y}, {x + 4, y}, {x + 1, y});
                inner.m_bClosed = 1;
                brackets.AddChild(outer, inner);
            }
        }
    }
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    keeper.SetSemanticTree(L"PHP", semantic);
    keeper.SetBracketTree(L"PHP", brackets);

    // Mostly typing within a line, which leaves the nodes where they are in the tree; now and then
    // a deletion that takes a node or a bracket away, or a line break.
    struct SEdit
    {
        CTextPoint b, e;
        bool bInsert;
    };
    std::vector<SEdit> aEdits;
    for (int i = 0; i < 4000; ++i)
    {
        const CTextPoint b(int(random() % 30), int(random() % kLines));
        const int nKind = int(random() % 20);
        if (nKind == 0)
            aEdits.push_back({b, {0, b.y + 1}, true});
        else if (nKind == 1)
            aEdits.push_back({b, {b.x + 2, b.y}, false});
        else if (nKind < 10)
            aEdits.push_back({b, {b.x + 1, b.y}, true});
        else
        {
            // Typing taken back: the letter just typed goes again.
            aEdits.push_back({b, {b.x + 1, b.y}, true});
            aEdits.push_back({b, {b.x + 1, b.y}, false});
        }
    }

    std::atomic<std::size_t> nDone = 0;
    std::vector<std::uint64_t> aSemanticCopies, aBracketCopies;
    std::thread worker(
        [&]
        {
            while (nDone < aEdits.size())
            {
                CSemanticTree semanticCopy;
                keeper.GetSemanticTree(L"PHP", semanticCopy);
                aSemanticCopies.push_back(Shape(semanticCopy, SemanticPoints));
                CBracketTree bracketCopy;
                keeper.GetBracketTree(L"PHP", bracketCopy);
                aBracketCopies.push_back(Shape(bracketCopy, BracketPoints));
            }
        });
    for (const SEdit& edit : aEdits)
    {
        if (edit.bInsert)
            keeper.OnTextInserted(edit.b, edit.e);
        else
            keeper.OnTextDeleting(edit.b, edit.e);
        ++nDone;
        std::this_thread::yield();
    }
    worker.join();
    ASSERT_FALSE(aSemanticCopies.empty());

    // Every state from the stored trees on, each copy matched to the first state at or after the
    // one its predecessor matched.
    const auto ExpectStates = [&](auto tree, const auto& aCopies, auto fnPoints, const char* pWhat)
    {
        std::size_t nState = 0;
        std::uint64_t nShape = Shape(tree, fnPoints);
        for (std::size_t c = 0; c < aCopies.size(); ++c)
        {
            while (aCopies[c] != nShape && nState < aEdits.size())
            {
                const SEdit& edit = aEdits[nState++];
                if (edit.bInsert)
                    tree.OnTextInserted(edit.b, edit.e);
                else
                    tree.OnTextDeleted(edit.b, edit.e);
                nShape = Shape(tree, fnPoints);
            }
            ASSERT_EQ(aCopies[c], nShape) << pWhat << ": copy " << c << " of " << aCopies.size()
                                          << " is no state of the tree at or after the last copy's";
        }
    };
    ExpectStates(semantic, aSemanticCopies, SemanticPoints, "declarations");
    ExpectStates(brackets, aBracketCopies, BracketPoints, "brackets");
}

// A code area is copied out with its room taken outside the lock, and stored with its copy made
// outside it: a copy made while a worker stores areas of other sizes (larger ones among them, so
// that the room taken falls short and is taken again), by copy and by taking, is always one
// stored area whole, never a mix or a part. Each area's ranges carry its number.
TEST(StructuresKeeper, AnAreaCopiedWhileAreasOfOtherSizesAreStoredIsOneOfThemWhole)
{
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    std::mt19937 random(20270101);
    std::vector<int> aSizes;
    for (int i = 0; i < 400; ++i)
        aSizes.push_back(1 + int(random() % 3000));
    const auto Made = [](int nArea, int nSize)
    {
        CCodeArea area;
        for (int r = 0; r < nSize; ++r)
            area.AddRange(nArea, 2 * r, nArea, 2 * r + 1);
        return area;
    };
    CCodeArea first = Made(0, aSizes[0]);
    keeper.SetCodeArea(L"PHP", first);
    std::atomic<bool> bDone = false;
    std::thread worker(
        [&]
        {
            for (std::size_t i = 1; i < aSizes.size(); ++i)
            {
                CCodeArea area = Made(int(i), aSizes[i]);
                if (i % 2)
                    keeper.TakeCodeArea(L"PHP", area);
                else
                    keeper.SetCodeArea(L"PHP", area);
            }
            bDone = true;
        });
    // Whether the ranges are those of one stored area, all of them.
    const auto Whole = [&](const std::vector<SAreaRange>& aRanges)
    {
        if (aRanges.empty())
            return false;
        const int nArea = aRanges.front().start.x;
        if (nArea < 0 || std::size_t(nArea) >= aSizes.size() ||
            aRanges.size() != std::size_t(aSizes[std::size_t(nArea)]))
            return false;
        for (std::size_t r = 0; r < aRanges.size(); ++r)
            if (aRanges[r].start != CTextPoint(nArea, int(2 * r)) ||
                aRanges[r].end != CTextPoint(nArea, int(2 * r + 1)))
                return false;
        return true;
    };
    int nCopies = 0;
    int nBroken = -1;
    for (bool bLast = false; !bLast && nBroken < 0; ++nCopies)
    {
        bLast = bDone;
        // Every stored area holds (0, 1): its first range runs from (n, 0) to (n, 1).
        const std::unique_ptr<ICodeArea> pCopy =
            nCopies % 2 ? keeper.GetCodeArea(L"PHP") : keeper.GetCodeAreaAt(0, 1);
        if (!Whole(pCopy->GetRanges()))
            nBroken = nCopies;
    }
    worker.join();
    EXPECT_EQ(nBroken, -1) << "copy " << nBroken << " of the stored areas is none of them whole";
    EXPECT_GT(nCopies, 1);
}

// A copy that steps aside for keystrokes while a parse stores trees: the store waits for the copy
// rather than the copy beginning again, and neither waits for good. Each copy is one stored tree
// whole (every node named as that tree's nodes are); keys typed on a later line than the trees'
// make the copies step aside without moving a node.
TEST(StructuresKeeper, TreesStoredWhileACopyStepsAsideForKeysLeaveEachCopyOneTreeWhole)
{
    constexpr int kLines = 300;
    const auto Made = [](const wchar_t* pName, int nChildren)
    {
        CSemanticTree tree;
        auto root = tree.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
        for (int y = 0; y < kLines; ++y)
        {
            auto fn = tree.append_child(root, SSemanticTreeNode(pName, nullptr, 2, y, 30, y));
            for (int c = 0; c < nChildren; ++c)
                tree.append_child(fn, SSemanticTreeNode(pName, nullptr, 4 + c, y, 5 + c, y));
        }
        return tree;
    };
    const CSemanticTree a = Made(L"a", 3), b = Made(L"b", 5);
    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    keeper.SetSemanticTree(L"PHP", a);
    std::atomic<bool> bStored = false;
    std::atomic<int> nCopies = 0;
    std::string sBroken;
    std::thread parse(
        [&]
        {
            for (int i = 0; i < 200; ++i)
                keeper.SetSemanticTree(L"PHP", i % 2 ? a : b);
            bStored = true;
        });
    std::thread copier(
        [&]
        {
            while ((!bStored || nCopies < 5) && sBroken.empty())
            {
                CSemanticTree copy;
                keeper.GetSemanticTree(L"PHP", copy);
                const std::wstring sName = CSemanticTree::next(copy.begin())->data.m_sName;
                const std::size_t nSize = sName == L"a" ? a.size() : b.size();
                std::size_t nSame = 0;
                for (auto n = CSemanticTree::next(copy.begin()); n; n = CSemanticTree::next(n))
                    nSame += n->data.m_sName == sName;
                if (copy.size() != nSize || nSame + 1 != nSize)
                    sBroken = "copy " + std::to_string(nCopies) + " mixes trees";
                ++nCopies;
            }
        });
    for (int i = 0; !bStored || nCopies < 5; ++i)
    {
        keeper.OnTextInserted({i % 20, kLines + 5}, {i % 20 + 1, kLines + 5});
        std::this_thread::yield();
    }
    parse.join();
    copier.join();
    EXPECT_EQ(sBroken, "");
}

TEST(StructuresKeeper, EditsWhileAWorkerStoresAndReads)
{
    // The user-interface thread edits through the buffer handlers while a
    // worker reads, merges and stores, as the re-parse cache's passes do.
    CSynxStructuresKeeper keeper;
    for (const wchar_t* s : {L"PHP", L"JS"})
        keeper.AddLanguage(s);
    keeper.SetSemanticTree(L"PHP", SampleTree());
    std::atomic<bool> bStop = false;
    std::atomic<int> nPasses = 0;
    std::thread worker(
        [&]
        {
            while (!bStop)
            {
                const SPendingChanges pending = keeper.GetStructures(L"PHP");
                CSemanticTree tree;
                keeper.GetSemanticTree(L"PHP", tree);
                std::vector<SSemanticTreeNode> aPath = keeper.GetSemanticPath(L"PHP", {3, 3});
                if (nPasses % 2)
                    keeper.MergeSemanticTree(L"PHP", SampleTree(), 0, 1, 9, 9, pending.m_nVersion);
                else
                    keeper.SetSemanticTree(L"PHP", SampleTree(), pending.m_nVersion);
                CBracketTree brackets;
                keeper.SetBracketTree(L"JS", brackets, pending.m_nVersion);
                keeper.SetFunctionsTree(L"PHP", CFunctionsTree(), pending.m_nVersion);
                keeper.GetBracketAt(L"JS", {1, 1});
                ++nPasses;
            }
        });
    for (int i = 0; i < 3000 || nPasses < 20; ++i)
    {
        const int y = i % 12;
        if (i % 3 == 2)
            keeper.OnTextDeleting({1, y}, {0, y + 1});
        else
            keeper.OnTextInserted({1, y}, {i % 2 ? 0 : 4, y + (i % 2)});
        keeper.GetLanguageAt(1, y);
        CCodeArea area = Area({{{0, 0}, {3, 4}}});
        keeper.SetCodeArea(L"JS", area);
        if (i > 100000)
            break;
    }
    bStop = true;
    worker.join();
    EXPECT_GT(nPasses.load(), 0);
    CSemanticTree tree;
    keeper.GetSemanticTree(L"PHP", tree);
    EXPECT_GE(tree.size(), 1u);
}

} // namespace
} // namespace QM::SyntaxParser
