// The cache trees: how saved nodes follow edits, how a re-parse finds them
// again, and in which order new nodes go.

#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/SynxBase/tests/LexTestKit.h"
#include "Lib/SynxStructures/NodeOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{
using QM::Base::CTextPoint;
using Testing::CTestRegion;

// A region with a chosen identifier.
class CIdRegion : public CTestRegion
{
public:
    CIdRegion(std::wstring sKey, int nId) : CTestRegion(std::move(sKey)), m_nId(nId) {}
    int GetId() override { return m_nId; }
    int m_nId;
};

struct SEdit
{
    bool bInsert;
    CTextPoint b, e;
};

void Apply(CSemanticTree& tree, const SEdit& edit)
{
    if (edit.bInsert)
        tree.OnTextInserted(edit.b, edit.e);
    else
        tree.OnTextDeleted(edit.b, edit.e);
}

CSemanticTree WithRoot()
{
    CSemanticTree tree;
    tree.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
    return tree;
}

TEST(SemanticTree, NodesFollowEdits)
{
    struct SCase
    {
        const char* sWhat;
        CTextPoint start, end;
        int nKind;
        SEdit edit;
        bool bErased;
        CTextPoint newStart, newEnd;
    };
    const SCase aCases[] = {
        {"typing at a node's start moves it",
         {5, 10},
         {9, 10},
         34,
         {true, {5, 10}, {6, 10}},
         false,
         {6, 10},
         {10, 10}},
        {"typing before it on its line",
         {5, 10},
         {9, 12},
         34,
         {true, {1, 10}, {4, 10}},
         false,
         {8, 10},
         {9, 12}},
        {"typing on another line", {5, 10}, {9, 10}, 34, {true, {1, 9}, {4, 9}}, false, {5, 10}, {9, 10}},
        {"a line break at its start keeps its length",
         {4, 2},
         {8, 2},
         34,
         {true, {4, 2}, {0, 3}},
         false,
         {0, 3},
         {4, 3}},
        {"a line break above moves it down",
         {4, 2},
         {8, 3},
         34,
         {true, {0, 1}, {0, 2}},
         false,
         {4, 3},
         {8, 4}},
        {"typing at the end of an open start tag extends it",
         {0, 0},
         {5, 0},
         XML_START_TAG,
         {true, {5, 0}, {7, 0}},
         false,
         {0, 0},
         {7, 0}},
        {"typing at the end of a doctype does not",
         {0, 0},
         {5, 0},
         XML_DOCTYPE,
         {true, {5, 0}, {7, 0}},
         false,
         {0, 0},
         {5, 0}},
        {"typing inside extends any node",
         {0, 0},
         {5, 1},
         XML_DOCTYPE,
         {true, {2, 1}, {4, 1}},
         false,
         {0, 0},
         {7, 1}},
        {"deleting its start erases it", {4, 3}, {9, 3}, 34, {false, {2, 3}, {5, 3}}, true, {}, {}},
        {"deleting up to its start moves it back",
         {4, 1},
         {6, 1},
         34,
         {false, {2, 1}, {4, 1}},
         false,
         {2, 1},
         {4, 1}},
        {"deleting lines above pulls it up",
         {4, 5},
         {6, 5},
         34,
         {false, {2, 1}, {0, 3}},
         false,
         {4, 3},
         {6, 3}},
        {"deleting a line break before it on its line",
         {4, 5},
         {6, 5},
         34,
         {false, {7, 4}, {0, 5}},
         false,
         {11, 4},
         {13, 4}},
        {"deleting lines up to its end pulls the end back to where the deletion began",
         {7, 2},
         {1, 5},
         34,
         {false, {10, 2}, {1, 5}},
         false,
         {7, 2},
         {10, 2}},
        {"deleting lines across its end pulls the end back as well",
         {7, 2},
         {1, 5},
         34,
         {false, {10, 2}, {3, 6}},
         false,
         {7, 2},
         {10, 2}},
        {"deleting its last characters on its line",
         {0, 0},
         {5, 0},
         34,
         {false, {3, 0}, {5, 0}},
         false,
         {0, 0},
         {3, 0}},
        {"deleting past the end of an open start tag",
         {0, 0},
         {5, 0},
         XML_START_TAG,
         {false, {3, 0}, {8, 0}},
         false,
         {0, 0},
         {3, 0}},
        {"deleting after its end leaves it",
         {0, 0},
         {5, 0},
         34,
         {false, {5, 0}, {8, 0}},
         false,
         {0, 0},
         {5, 0}},
    };
    for (const SCase& c : aCases)
    {
        CSemanticTree tree = WithRoot();
        tree.append_child(tree.begin(),
                          SSemanticTreeNode(L"n", nullptr, c.start.x, c.start.y, c.end.x, c.end.y, c.nKind));
        Apply(tree, c.edit);
        auto node = tree.begin()->first_child;
        ASSERT_EQ(node == nullptr, c.bErased) << c.sWhat;
        if (node)
        {
            EXPECT_EQ(node->data.m_ptStart, c.newStart) << c.sWhat;
            EXPECT_EQ(node->data.m_ptEnd, c.newEnd) << c.sWhat;
        }
    }
}

// A node and its child after seeded sequences of edits of a text of several lines, against a
// model that moves offsets in the text: typing at or after a start moves it, and after an end
// (at it too for a kind still being read); a deletion takes a node whose start it holds, with
// what that holds, and pulls an end inside it or at its end back to where it began. A plain tree,
// and one that indexes its lines and defers line moves, as the structures keeper's trees do.
TEST(SemanticTree, PositionsFollowSeededEditsAsOffsetsInTheTextMove)
{
    struct SNode
    {
        std::size_t nStart, nEnd;
        int nKind;
        bool bAlive;
    };
    const auto Point = [](const std::wstring& sText, std::size_t nOffset)
    {
        CTextPoint pt(0, 0);
        for (std::size_t i = 0; i < nOffset; ++i)
            pt = sText[i] == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
        return pt;
    };
    const std::wstring aTyped[] = {L"x", L"ab", L"\n", L"\n\t", L"a\nb\nc", L"{\n}"};
    int nEndsPulledBack = 0;
    for (unsigned nSeed = 1; nSeed <= 60; ++nSeed)
    {
        std::mt19937 random(nSeed);
        for (const bool bIndexed : {false, true})
        {
            SCOPED_TRACE("seed " + std::to_string(nSeed) + (bIndexed ? ", indexed" : ", plain"));
            std::wstring sText;
            for (int i = 0; i < 12; ++i)
                sText += std::wstring(random() % 9, L'a') + L"\n";
            const auto Offset = [&](std::size_t nMin, std::size_t nMax)
            { return std::uniform_int_distribution<std::size_t>(nMin, nMax)(random); };
            CSemanticTree tree = WithRoot();
            SNode outer{0, 0, 0, false}, inner{0, 0, 0, false};
            std::string sEdits;
            for (int nEdit = 0; nEdit < 40; ++nEdit)
            {
                if (!outer.bAlive)
                {
                    // A node and a child inside it, anew, of a kind that grows or one that does not.
                    if (sText.size() < 8)
                        sText += L"aaaa\nbbbb\n";
                    tree = WithRoot();
                    outer = {Offset(0, sText.size() / 2), 0, random() % 2 ? XML_START_TAG : 34, true};
                    outer.nEnd = Offset(outer.nStart + 1, sText.size());
                    inner = {Offset(outer.nStart, outer.nEnd - 1), 0, 34, true};
                    inner.nEnd = Offset(inner.nStart + 1, outer.nEnd);
                    const CTextPoint a = Point(sText, outer.nStart), b = Point(sText, outer.nEnd);
                    const CTextPoint c = Point(sText, inner.nStart), d = Point(sText, inner.nEnd);
                    const auto n = tree.append_child(tree.begin(), SSemanticTreeNode(L"o", nullptr, a.x, a.y, b.x, b.y, outer.nKind));
                    tree.append_child(n, SSemanticTreeNode(L"i", nullptr, c.x, c.y, d.x, d.y, inner.nKind));
                    if (bIndexed)
                    {
                        tree.IndexLines();
                        tree.DeferLineMoves();
                    }
                    sEdits.clear();
                }
                // At the very start too, where the root stands: it stays.
                const std::size_t nAt = Offset(0, sText.size());
                if (random() % 2 && nAt < sText.size())
                {
                    const std::size_t nTo = std::min(sText.size(), nAt + 1 + random() % 12);
                    sEdits += "delete " + std::to_string(nAt) + "-" + std::to_string(nTo) + "; ";
                    tree.OnTextDeleted(Point(sText, nAt), Point(sText, nTo));
                    sText.erase(nAt, nTo - nAt);
                    for (SNode* p : {&outer, &inner})
                    {
                        if (nAt <= p->nStart && p->nStart < nTo)
                            p->bAlive = false;
                        const auto Pull = [&](std::size_t& n)
                        {
                            if (n >= nTo)
                                n -= nTo - nAt;
                            else if (n > nAt)
                            {
                                n = nAt;
                                ++nEndsPulledBack;
                            }
                        };
                        Pull(p->nStart);
                        Pull(p->nEnd);
                    }
                    inner.bAlive = inner.bAlive && outer.bAlive;
                }
                else
                {
                    const std::wstring& sTyped = aTyped[random() % std::size(aTyped)];
                    sEdits += "type " + std::to_string(sTyped.size()) + " at " + std::to_string(nAt) + "; ";
                    sText.insert(nAt, sTyped);
                    tree.OnTextInserted(Point(sText, nAt), Point(sText, nAt + sTyped.size()));
                    for (SNode* p : {&outer, &inner})
                    {
                        if (p->nStart >= nAt)
                            p->nStart += sTyped.size();
                        if (p->nEnd > nAt || (p->nEnd == nAt && p->nKind == XML_START_TAG))
                            p->nEnd += sTyped.size();
                    }
                }
                SCOPED_TRACE(sEdits);
                if (bIndexed)
                    tree.SettleLines();
                ASSERT_TRUE(tree.begin() && tree.begin()->data.m_sName == L"--PHP--");
                const auto o = tree.begin()->first_child;
                ASSERT_EQ(o != nullptr, outer.bAlive);
                if (!o)
                    continue;
                EXPECT_EQ(o->data.m_ptStart, Point(sText, outer.nStart));
                EXPECT_EQ(o->data.m_ptEnd, Point(sText, outer.nEnd));
                const auto i = o->first_child;
                ASSERT_EQ(i != nullptr, inner.bAlive);
                if (i)
                {
                    EXPECT_EQ(i->data.m_ptStart, Point(sText, inner.nStart));
                    EXPECT_EQ(i->data.m_ptEnd, Point(sText, inner.nEnd));
                }
                if (HasFailure())
                    return;
            }
        }
    }
    // The sequences meet the ends that deletions pull back.
    EXPECT_GT(nEndsPulledBack, 50);
}

TEST(SemanticTree, TheBodyStartFollowsEditsAsThePositionsAroundIt)
{
    CIdRegion function(L"PHP:Function Name", 1);
    CSemanticTree tree = WithRoot();
    SSemanticTreeNode node(L"f", &function, 0, 4, 2, 9);
    node.m_Info.Edit().m_ptBody = CTextPoint(20, 4);
    const auto f = tree.AddChild(tree.begin(), node);
    // A line typed above moves the brace down with the function.
    tree.OnTextInserted(CTextPoint(0, 1), CTextPoint(0, 2));
    EXPECT_EQ(f->data.m_Info->m_ptBody, CTextPoint(20, 5));
    // Text typed in the header before the brace moves it along its line; text after it does not.
    tree.OnTextInserted(CTextPoint(10, 5), CTextPoint(13, 5));
    EXPECT_EQ(f->data.m_Info->m_ptBody, CTextPoint(23, 5));
    tree.OnTextInserted(CTextPoint(24, 5), CTextPoint(25, 5));
    EXPECT_EQ(f->data.m_Info->m_ptBody, CTextPoint(23, 5));
    tree.OnTextDeleted(CTextPoint(10, 5), CTextPoint(13, 5));
    EXPECT_EQ(f->data.m_Info->m_ptBody, CTextPoint(20, 5));
    // A node without a body keeps none.
    const auto v = tree.AddChild(tree.begin(), SSemanticTreeNode(L"v", &function, 0, 7, 2, 7));
    tree.OnTextInserted(CTextPoint(0, 7), CTextPoint(0, 8));
    EXPECT_EQ(v->data.m_Info->m_ptBody, CTextPoint(-1, -1));
}

TEST(SemanticTree, DeletionErasesSubtreesAndKeepsWalking)
{
    CSemanticTree tree = WithRoot();
    auto root = tree.begin();
    auto a = tree.append_child(root, SSemanticTreeNode(L"a", nullptr, 0, 1, 0, 4));
    tree.append_child(a, SSemanticTreeNode(L"a1", nullptr, 2, 2, 5, 2));
    auto b = tree.append_child(root, SSemanticTreeNode(L"b", nullptr, 0, 5, 9, 5));
    tree.append_child(b, SSemanticTreeNode(L"b1", nullptr, 3, 5, 4, 5)); // inside the deletion too
    tree.append_child(root, SSemanticTreeNode(L"c", nullptr, 0, 8, 3, 8));
    // Deletes from the start of line 1 to the middle of line 5: a, its child, b and its child go.
    tree.OnTextDeleted(CTextPoint(0, 1), CTextPoint(4, 5));
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(root->first_child->data.m_sName, L"c");
    EXPECT_EQ(root->first_child->data.m_ptStart, CTextPoint(0, 4));
}

TEST(SemanticTree, ReparseMatchesNodesAndDropsWhatItDidNotSee)
{
    CTestRegion attr(L"XML:Tag Attribute Name");
    CSemanticTree tree = WithRoot();
    auto root = tree.begin();
    tree.append_child(root, SSemanticTreeNode(L"href", &attr, 3, 0, 7, 0, XML_ATTRIBUTE));
    tree.append_child(root, SSemanticTreeNode(L"id", &attr, 3, 1, 5, 1, XML_ATTRIBUTE_NAME));
    tree.append_child(root, SSemanticTreeNode(L"gone", &attr, 3, 2, 7, 2, XML_ATTRIBUTE_NAME));
    tree.append_child(root, SSemanticTreeNode(L"far", &attr, 3, 9, 7, 9, XML_ATTRIBUTE_NAME));
    for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
        n->data.m_bUsed = 0;

    tree.m_ptRangeStart = CTextPoint(0, 0);
    tree.m_ptRangeEnd = CTextPoint(0, 5);
    tree.m_ptSync = CTextPoint(0, 1);
    // Kind 9 above 8: the same node although its name changed while typing.
    auto href = tree.FindOrAddChild(root, SSemanticTreeNode(L"hre", &attr, 3, 0, 6, 0, XML_ATTRIBUTE));
    EXPECT_EQ(href->data.m_sName, L"hre");
    EXPECT_FALSE(tree.m_bResynced);
    // Kind 10, same start: found again, and found after the sync point.
    tree.FindOrAddChild(root, SSemanticTreeNode(L"id", &attr, 3, 1, 5, 1, XML_ATTRIBUTE_NAME));
    EXPECT_TRUE(tree.m_bResynced);
    // The same name elsewhere is another node; adding one clears the resync flag.
    tree.FindOrAddChild(root, SSemanticTreeNode(L"id", &attr, 9, 1, 11, 1, XML_ATTRIBUTE_NAME));
    EXPECT_FALSE(tree.m_bResynced);
    tree.RemoveUnused();

    std::vector<std::wstring> aNames;
    for (auto c = root->first_child; c; c = c->next_sibling)
    {
        aNames.push_back(c->data.m_sName);
        EXPECT_EQ(c->data.m_bUsed, 0);
    }
    // "gone" was in range and not seen; "far" lies outside the range.
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"hre", L"id", L"far", L"id"}));

    // A second pass that sees everything erases nothing.
    for (auto c = root->first_child; c; c = c->next_sibling)
        tree.FindOrAddChild(root, c->data);
    tree.m_ptRangeEnd = CTextPoint(INT_MAX, INT_MAX);
    tree.RemoveUnused();
    EXPECT_EQ(tree.size(), 5u);
}

TEST(SemanticTree, SiblingOrderIsRegionThenNameOrPosition)
{
    CIdRegion cls(L"PHP:Class Name", 2), fn(L"PHP:Function Name", 1);
    CSemanticTree tree = WithRoot();
    auto root = tree.begin();
    for (const wchar_t* s : {L"beta", L"Alpha", L"alpha", L"gamma"})
        tree.AddChild(root, SSemanticTreeNode(s, &cls, 0, 0, 0, 0));
    tree.AddChild(root, SSemanticTreeNode(L"zeta", &fn, 0, 0, 0, 0));
    std::vector<std::wstring> aNames;
    for (auto c = root->first_child; c; c = c->next_sibling)
        aNames.push_back(c->data.m_sName);
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"zeta", L"Alpha", L"alpha", L"beta", L"gamma"}));

    // Nodes that ask for it sort by position; equal values go behind.
    CSemanticTree byPos = WithRoot();
    auto top = byPos.begin();
    const std::pair<const wchar_t*, int> aByPos[] = {{L"5", 5}, {L"1", 1}, {L"3", 3}, {L"3b", 3}};
    for (const auto& [sName, x] : aByPos)
    {
        SSemanticTreeNode node(sName, &fn, x, 0, x + 1, 0);
        node.m_bSortByPos = 1;
        byPos.AddChild(top, node);
    }
    aNames.clear();
    for (auto c = top->first_child; c; c = c->next_sibling)
        aNames.push_back(c->data.m_sName);
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"1", L"3", L"3b", L"5"}));

    EXPECT_LT(CompareNodeNames(L"Alpha", L"alpha"), 0);
    EXPECT_LT(CompareNodeNames(L"alpha", L"Beta"), 0);
    EXPECT_EQ(CompareNodeNames(L"x", L"x"), 0);
}

TEST(BracketTree, PairsFollowEdits)
{
    // (  ) on line 0: opening (2,0)-(3,0), closing (8,0)-(9,0).
    const SBracketKeeper pair({2, 0}, {3, 0}, {8, 0}, {9, 0}, {3, 0});
    struct SCase
    {
        const char* sWhat;
        SEdit edit;
        bool bErased;
        SBracketKeeper expected;
    };
    SBracketKeeper openingGone = pair;
    openingGone.m_ptOpenStart = openingGone.m_ptOpenEnd = CTextPoint();
    openingGone.m_ptCloseStart = {6, 0};
    openingGone.m_ptCloseEnd = {7, 0};
    SBracketKeeper shifted({4, 0}, {5, 0}, {10, 0}, {11, 0}, {5, 0});
    shifted.m_bClosed = 1;
    SBracketKeeper grown = pair;
    grown.m_bClosed = 1;
    grown.m_ptCloseStart = {10, 0};
    grown.m_ptCloseEnd = {11, 0};
    const SCase aCases[] = {
        {"typing before it", {true, {0, 0}, {2, 0}}, false, shifted},
        {"typing inside it", {true, {5, 0}, {7, 0}}, false, grown},
        {"deleting only the opening bracket keeps the pair, open and incomplete",
         {false, {1, 0}, {3, 0}},
         false,
         openingGone},
        {"deleting the whole pair erases it", {false, {2, 0}, {9, 0}}, true, {}},
    };
    for (const SCase& c : aCases)
    {
        CBracketTree tree;
        SBracketKeeper value = pair;
        value.m_bClosed = 1;
        tree.AddChild(tree.begin(), value);
        if (c.edit.bInsert)
            tree.OnTextInserted(c.edit.b, c.edit.e);
        else
            tree.OnTextDeleted(c.edit.b, c.edit.e);
        decltype(tree.begin()) node = tree.begin()->first_child;
        ASSERT_EQ(node == nullptr, c.bErased) << c.sWhat;
        if (node)
        {
            EXPECT_TRUE(node->data == c.expected) << c.sWhat;
        }
    }
}

TEST(BracketTree, AbsentBracketsStayAbsent)
{
    // An opener never closed, and a closer without opener; typing at the very
    // start of the text must not make their missing halves look present.
    CBracketTree tree;
    tree.AddChild(tree.begin(), SBracketKeeper({0, 0}, {1, 0}, {}, {}, {1, 0}));
    tree.AddChild(tree.begin(), SBracketKeeper({}, {}, {4, 1}, {5, 1}, {}));
    tree.OnTextInserted(CTextPoint(0, 0), CTextPoint(3, 0));
    decltype(tree.begin()) opener = tree.begin()->first_child;
    decltype(opener) closer = opener->next_sibling;
    EXPECT_EQ(opener->data.m_ptOpenStart, CTextPoint(3, 0));
    EXPECT_EQ(opener->data.m_ptCloseStart, CTextPoint());
    EXPECT_EQ(opener->data.m_ptCloseEnd, CTextPoint());
    EXPECT_EQ(closer->data.m_ptOpenStart, CTextPoint());
    EXPECT_EQ(closer->data.m_ptCloseStart, CTextPoint(4, 1));
    // The root pair is absent on both sides too.
    EXPECT_TRUE(tree.begin()->data == SBracketKeeper());
}

TEST(BracketTree, DeletionTakesAwayOnlyPairsItCoversWhole)
{
    // Deleting (0,1)..(9,1): an absent bracket at (0,0) must not make a pair look covered.
    const SBracketKeeper unclosedAfter({2, 3}, {3, 3}, {}, {}, {3, 3});
    const SBracketKeeper unclosedInside({2, 1}, {3, 1}, {}, {}, {3, 1});
    const SBracketKeeper closerInside({}, {}, {5, 1}, {6, 1}, {});
    const SBracketKeeper closerAfter({}, {}, {5, 4}, {6, 4}, {});
    CBracketTree tree;
    for (const SBracketKeeper& pair : {unclosedAfter, unclosedInside, closerInside, closerAfter})
        tree.AddChild(tree.begin(), pair);
    tree.OnTextDeleted(CTextPoint(0, 1), CTextPoint(9, 1));
    std::vector<CTextPoint> aKeys;
    for (decltype(tree.begin()) n = tree.begin()->first_child; n; n = n->next_sibling)
        aKeys.push_back(n->data.SortKey());
    // The two pairs after the deletion stay where they were.
    EXPECT_EQ(aKeys, (std::vector<CTextPoint>{{2, 3}, {5, 4}}));
    // The root pair, which has no bracket, survives a deletion from the very start.
    tree.OnTextDeleted(CTextPoint(0, 0), CTextPoint(0, 1));
    ASSERT_TRUE(tree.begin());
    EXPECT_TRUE(tree.begin()->data == SBracketKeeper());
}

TEST(BracketTree, FindOrAddPairMatchesOpenersAndTellsLoneClosersApart)
{
    CBracketTree tree;
    auto root = tree.begin();
    const SBracketKeeper closerA({}, {}, {1, 0}, {2, 0}, {});
    const SBracketKeeper closerB({}, {}, {5, 0}, {6, 0}, {});
    const SBracketKeeper opener({8, 0}, {9, 0}, {}, {}, {9, 0});
    auto a = tree.FindOrAddPair(root, closerA);
    auto b = tree.FindOrAddPair(root, closerB);
    auto o = tree.FindOrAddPair(root, opener);
    EXPECT_NE(a, b);
    EXPECT_EQ(tree.size(), 4u);
    for (auto n = tree.begin(); n; n = CBracketTree::next(n))
        n->data.m_bUsed = 0;
    tree.m_ptSync = CTextPoint(0, 0);
    EXPECT_EQ(tree.FindOrAddPair(root, closerB), b);
    EXPECT_EQ(tree.FindOrAddPair(root, closerA), a);
    EXPECT_EQ(tree.FindOrAddPair(root, opener), o);
    EXPECT_TRUE(tree.m_bResynced);
    EXPECT_EQ(tree.size(), 4u);
    // Siblings stand by their sort key.
    EXPECT_EQ(root->first_child, a);
    EXPECT_EQ(a->next_sibling, b);
    EXPECT_EQ(b->next_sibling, o);

    // A copy has its own current pair.
    tree.m_itCurrent = b;
    CBracketTree copy = tree;
    EXPECT_NE(copy.m_itCurrent, b);
    EXPECT_TRUE(copy.m_itCurrent->data == closerB);
}

// A pair of brackets at open and close, closed or not, missing either bracket now and then.
SBracketKeeper AnyPair(std::mt19937& random, const CTextPoint& open, const CTextPoint& close)
{
    SBracketKeeper pair(open, {open.x + 1, open.y}, close, {close.x + 1, close.y}, {open.x + 1, open.y});
    pair.m_bClosed = int(random() % 2);
    if (random() % 5 == 0)
        pair.m_ptOpenStart = pair.m_ptOpenEnd = CTextPoint();
    if (random() % 5 == 0)
        pair.m_ptCloseStart = pair.m_ptCloseEnd = CTextPoint();
    return pair;
}

// A declaration from start to end, with the brace of its body at the end or none.
SSemanticTreeNode AnyDeclaration(std::mt19937& random, const CTextPoint& start, const CTextPoint& end)
{
    SSemanticTreeNode node(L"n", nullptr, start.x, start.y, end.x, end.y);
    if (random() % 2)
        node.m_Info.Edit().m_ptBody = end;
    return node;
}

// What a deletion did before it took one walk: every node it takes away erased first, then the
// shift of the others. The one walk must leave the same tree, whatever its shape.
template <class TTree> void DeleteInTwoWalks(TTree& tree, const CTextPoint& from, const CTextPoint& to)
{
    for (auto n = tree.begin(); n;)
        n = tree.IsInRange(n, from, to) ? tree.erase(n) : TTree::next(n);
    tree.m_nShiftX = from.x - to.x;
    tree.m_nShiftY = from.y - to.y;
    for (auto n = tree.begin(); n; n = TTree::next(n))
        if (!tree.IsAfterChange(n, to))
            tree.ShiftNode(n, to);
}

template <class TTree, class FSame>
void ExpectSameTrees(const TTree& a, const TTree& b, FSame fnSame, const std::string& sWhat,
                     bool bSettleAsWalked = false)
{
    auto n = a.begin();
    auto m = b.begin();
    for (int i = 0; n && m; n = bSettleAsWalked ? a.NextSettled(n) : TTree::next(n), m = TTree::next(m), ++i)
    {
        ASSERT_EQ(TTree::depth(n), TTree::depth(m)) << sWhat << ", node " << i;
        ASSERT_TRUE(fnSame(n->data, m->data)) << sWhat << ", node " << i;
    }
    EXPECT_EQ(n == nullptr, m == nullptr) << sWhat << ": node counts";
}

TEST(CacheTrees, ADeletionInOneWalkLeavesWhatErasingThenShiftingLeft)
{
    std::mt19937 random(20261220);
    const auto Point = [&](int nLines) { return CTextPoint(int(random() % 10), int(random() % nLines)); };
    const auto Ordered = [](CTextPoint a, CTextPoint b) { return a < b ? std::pair(a, b) : std::pair(b, a); };
    for (int nRound = 0; nRound < 40; ++nRound)
    {
        // Trees of any shape: nodes under random parents, pairs missing an end, nested or not.
        CBracketTree brackets;
        CSemanticTree semantic = WithRoot();
        std::vector<CBracketTree::iterator> aPairs{brackets.begin()};
        std::vector<CSemanticTree::iterator> aNodes{semantic.begin()};
        for (int i = 0; i < 30; ++i)
        {
            auto [open, close] = Ordered(Point(8), Point(8));
            const SBracketKeeper pair = AnyPair(random, open, close);
            aPairs.push_back(brackets.append_child(aPairs[random() % aPairs.size()], pair));
            auto [start, end] = Ordered(Point(8), Point(8));
            const SSemanticTreeNode node = AnyDeclaration(random, start, end);
            aNodes.push_back(semantic.append_child(aNodes[random() % aNodes.size()], node));
        }
        for (int nEdit = 0; nEdit < 12; ++nEdit)
        {
            const std::string sWhat = "round " + std::to_string(nRound) + ", edit " + std::to_string(nEdit);
            auto [from, to] = Ordered(Point(8), Point(8));
            if (random() % 3 == 0)
            {
                // Between deletions an insertion moves things, the same in both.
                brackets.OnTextInserted(from, to);
                semantic.OnTextInserted(from, to);
                continue;
            }
            CBracketTree twoWalkBrackets(brackets);
            CSemanticTree twoWalkSemantic(semantic);
            brackets.OnTextDeleted(from, to);
            semantic.OnTextDeleted(from, to);
            DeleteInTwoWalks(twoWalkBrackets, from, to);
            DeleteInTwoWalks(twoWalkSemantic, from, to);
            ExpectSameTrees(brackets, twoWalkBrackets,
                            [](const SBracketKeeper& a, const SBracketKeeper& b) { return a == b; },
                            sWhat + " (brackets)");
            ExpectSameTrees(semantic, twoWalkSemantic,
                            [](const SSemanticTreeNode& a, const SSemanticTreeNode& b)
                            {
                                return a.m_ptStart == b.m_ptStart && a.m_ptEnd == b.m_ptEnd &&
                                       a.m_Info->m_ptBody == b.m_Info->m_ptBody;
                            },
                            sWhat + " (declarations)");
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Trees of the three kinds of any shape over nLines lines: nodes under random parents, pairs
// missing a bracket, calls with arguments, nested or not.
struct SRandomTrees
{
    CBracketTree brackets;
    CSemanticTree semantic = WithRoot();
    CFunctionsTree calls;

    // nRootShare of every hundred nodes go right under the top-level node, the others under any.
    // With nHubShare, the first node under the top-level node spans every line (a pair left
    // open, or a class around the rest of the file) and that many of every hundred go under it;
    // with nHubs, as many such nodes each under the one before share them.
    SRandomTrees(std::mt19937& random, int nNodes, int nLines, int nRootShare = 0, int nHubShare = 0,
                 int nHubs = 1)
    {
        const auto Parent = [&](const auto& aNodes)
        {
            // (The sequence of draws stays that of the trees without a hub or a root share.)
            const int nShare = nRootShare > 0 || nHubShare > 0 ? int(random() % 100) : 100;
            if (nHubShare > 0 && aNodes.size() > 1 && nShare < nHubShare)
                return aNodes[1 + nShare % nHubs];
            return nRootShare > 0 && nShare < nHubShare + nRootShare ? aNodes[0]
                                                                     : aNodes[random() % aNodes.size()];
        };
        const auto Point = [&] { return CTextPoint(int(random() % 10), int(random() % nLines)); };
        // With a wide root, as in a file, most things span a few lines.
        const auto Ordered = [&]
        {
            const CTextPoint a = Point();
            const CTextPoint b = nRootShare > 0 ? CTextPoint(int(random() % 10), std::min(nLines - 1, a.y + int(random() % 8)))
                                                : Point();
            return a < b ? std::pair(a, b) : std::pair(b, a);
        };
        std::vector<CBracketTree::iterator> aPairs{brackets.begin()};
        std::vector<CSemanticTree::iterator> aNodes{semantic.begin()};
        std::vector<CFunctionsTree::iterator> aCalls{calls.begin()};
        if (nHubShare > 0)
        {
            const CTextPoint first(0, 0), last(9, nLines - 1);
            SBracketKeeper pair = AnyPair(random, first, last);
            pair.m_ptOpenStart = first;
            pair.m_ptOpenEnd = {1, 0};
            aPairs.push_back(brackets.append_child(aPairs[0], pair));
            aNodes.push_back(semantic.append_child(aNodes[0], AnyDeclaration(random, first, last)));
            SFunctionCall call(L"f", first, last);
            call.m_ptOpen = {1, 0};
            call.m_ptClose = last;
            aCalls.push_back(calls.append_child(aCalls[0], call));
            for (int nHub = 1; nHub < nHubs; ++nHub)
            {
                const CTextPoint open(2 * nHub, 0);
                SBracketKeeper inner = AnyPair(random, open, last);
                inner.m_ptOpenStart = open;
                inner.m_ptOpenEnd = {open.x + 1, 0};
                aPairs.push_back(brackets.append_child(aPairs.back(), inner));
                aNodes.push_back(semantic.append_child(aNodes.back(), AnyDeclaration(random, open, last)));
                SFunctionCall innerCall(L"f", open, last);
                innerCall.m_ptOpen = {open.x + 1, 0};
                innerCall.m_ptClose = last;
                aCalls.push_back(calls.append_child(aCalls.back(), innerCall));
            }
        }
        for (int i = 0; i < nNodes; ++i)
        {
            auto [open, close] = Ordered();
            const SBracketKeeper pair = AnyPair(random, open, close);
            aPairs.push_back(brackets.append_child(Parent(aPairs), pair));
            auto [start, end] = Ordered();
            const SSemanticTreeNode node = AnyDeclaration(random, start, end);
            aNodes.push_back(semantic.append_child(Parent(aNodes), node));
            auto [callStart, callEnd] = Ordered();
            SFunctionCall call(L"f", callStart, callEnd);
            if (random() % 2)
            {
                call.m_ptOpen = {callStart.x + 1, callStart.y};
                call.m_ptClose = callEnd;
                if (nRootShare > 0)
                {
                    const auto [argStart, argEnd] = Ordered();
                    call.m_aArgs.push_back({argStart, argEnd});
                }
                else
                    call.m_aArgs.push_back({Point(), Point()});
            }
            aCalls.push_back(calls.append_child(Parent(aCalls), call));
        }
    }
};

bool SamePair(const SBracketKeeper& a, const SBracketKeeper& b)
{
    return a == b;
}
bool SameDeclaration(const SSemanticTreeNode& a, const SSemanticTreeNode& b)
{
    return a.m_ptStart == b.m_ptStart && a.m_ptEnd == b.m_ptEnd && a.m_Info->m_ptBody == b.m_Info->m_ptBody;
}
bool SameCall(const SFunctionCall& a, const SFunctionCall& b)
{
    return a.m_ptStart == b.m_ptStart && a.m_ptEnd == b.m_ptEnd && a.m_ptOpen == b.m_ptOpen &&
           a.m_ptClose == b.m_ptClose && a.m_aArgs == b.m_aArgs;
}

// A random node of the tree below the top level, or null when it has none.
template <class TTree> typename TTree::iterator AnyInnerNode(const TTree& tree, std::mt19937& random)
{
    std::vector<typename TTree::iterator> aInner;
    for (auto n = tree.begin(); n; n = TTree::next(n))
        if (n->parent)
            aInner.push_back(n);
    return aInner.empty() ? nullptr : aInner[random() % aInner.size()];
}

// A random node of the tree below the top level with children enough to be indexed by their
// lines, or null when it has none.
template <class TTree> typename TTree::iterator AnyWideNode(const TTree& tree, std::mt19937& random)
{
    std::vector<typename TTree::iterator> aWide;
    for (auto n = tree.begin(); n; n = TTree::next(n))
    {
        int nChildren = 0;
        for (decltype(n) c = n->first_child; c; c = c->next_sibling)
            ++nChildren;
        if (n->parent && nChildren >= CWideChildren<typename TTree::node>::kWide)
            aWide.push_back(n);
    }
    return aWide.empty() ? nullptr : aWide[random() % aWide.size()];
}

CTextPoint PairKey(const SBracketKeeper& pair)
{
    return pair.SortKey();
}
template <class T> CTextPoint StartKey(const T& value)
{
    return value.m_ptStart;
}

// A merge as the document's keeper makes one, in both trees at the same place: a subtree of
// the donor goes under a node, and a node goes with its subtree.
// With fnKey, what goes under the top-level node goes in the order of its children's keys.
// bWide has a node with many children come (the donor's, with its subtree) and, one time in four,
// such a node go with the wide nodes it holds: a re-parse of a class, or of a block left open.
template <class TTree, class FKey = std::nullptr_t>
void MergeInBoth(TTree& indexed, TTree& walked, const TTree& donor, std::mt19937& random,
                 FKey fnKey = nullptr, bool bWide = false)
{
    const auto Insert = [&]
    {
        auto from = bWide ? AnyWideNode(donor, random) : nullptr;
        if (!from)
            from = AnyInnerNode(donor, random);
        if (!from)
            return;
        const auto parent = random() % 4 == 0 ? indexed.begin() : AnyInnerNode(indexed, random);
        if (!parent)
            return;
        auto* before = random() % 2 ? static_cast<decltype(&*parent)>(parent->first_child) : nullptr;
        if constexpr (!std::is_same_v<FKey, std::nullptr_t>)
            if (!parent->parent)
                for (before = parent->first_child; before && !(fnKey(from->data) < fnKey(before->data));)
                    before = before->next_sibling;
        const auto walkedParent = walked.at_path(TTree::index_path(parent));
        const auto walkedBefore = before ? walked.at_path(TTree::index_path(before)) : nullptr;
        indexed.InsertIndexed(parent, before, from);
        walked.insert_subtree(walkedParent, walkedBefore, from);
    };
    const auto Erase = [&]
    {
        auto gone = bWide && random() % 4 == 0 ? AnyWideNode(indexed, random) : nullptr;
        if (!gone)
            gone = AnyInnerNode(indexed, random);
        if (gone)
        {
            walked.erase(walked.at_path(TTree::index_path(gone)));
            indexed.EraseIndexed(gone);
        }
    };
    // A wide node's subtree goes first: the one that comes then is likely to take over the memory
    // of what went, the wide node's own included.
    if (bWide)
    {
        Erase();
        Insert();
    }
    else
    {
        Insert();
        Erase();
    }
}

// The index's promise for every node it answers for, wherever it stands: the children near a
// line are children of that node, and none of those whose lines (as the tree's line index has
// them) meet the line, or whose subtrees are marked, is missing; of several, the first in
// sibling order is the one FirstChildOf names, if it names one. A node that went with its
// subtree and whose memory a new node took over would answer with the children it had.
template <class TTree>
void ExpectWideIndexHolds(const TTree& tree, std::mt19937& lines, int nLines, const std::string& sWhat)
{
    std::vector<typename TTree::iterator> aNear;
    std::unordered_set<typename TTree::iterator> children;
    for (auto n = tree.begin(); n; n = TTree::next(n))
    {
        const int nLine = int(lines() % unsigned(nLines));
        if (!n->first_child || !tree.ChildrenNear(n, nLine, aNear))
            continue;
        children.clear();
        for (decltype(n) c = n->first_child; c; c = c->next_sibling)
            children.insert(c);
        for (const auto c : aNear)
            if (!children.contains(c))
            {
                ADD_FAILURE() << sWhat << ": a node at depth " << TTree::depth(n) << " answers near line "
                              << nLine << " with a node that is not its child";
                return;
            }
        for (decltype(n) c = n->first_child; c; c = c->next_sibling)
            if ((c->marked || (c->first_line <= nLine && nLine <= c->last_line)) &&
                std::find(aNear.begin(), aNear.end(), c) == aNear.end())
            {
                ADD_FAILURE() << sWhat << ": a node at depth " << TTree::depth(n)
                              << " misses a child on lines " << c->first_line << "-" << c->last_line
                              << (c->marked ? ", marked," : "") << " near line " << nLine;
                return;
            }
        if (const auto first = tree.FirstChildOf(n, aNear))
        {
            decltype(n) c = n->first_child;
            while (c && std::find(aNear.begin(), aNear.end(), c) == aNear.end())
                c = c->next_sibling;
            EXPECT_EQ(first, c) << sWhat << ": the first near line " << nLine << " at depth "
                                << TTree::depth(n);
        }
    }
}

bool LoosePair(const SBracketKeeper& pair)
{
    return !pair.m_bClosed || !pair.HasOpening() || !pair.HasClosing();
}

// The index's lookups in the bracket tree against walks over the walked copy: the pairs left
// open or missing a bracket, in walk order, and, of the root's children near a line, every one
// whose brackets enclose a position on it. Answers how many lookups by line the index served;
// pNested counts those it served on the way down below the top-level node.
int ExpectSameLookups(CBracketTree& indexed, const CBracketTree& walked, std::mt19937& random, int nLines,
                      const std::string& sWhat, int* pNested = nullptr)
{
    std::vector<SBracketKeeper> aMarked;
    EXPECT_TRUE(indexed.ForEachMarked([&](CBracketTree::iterator n) { aMarked.push_back(n->data); })) << sWhat;
    std::vector<SBracketKeeper> aLoose;
    for (auto n = walked.begin(); n; n = CBracketTree::next(n))
        if (LoosePair(n->data))
            aLoose.push_back(n->data);
    EXPECT_TRUE(aMarked == aLoose) << sWhat << ": " << aMarked.size() << " marked, " << aLoose.size() << " loose";
    int nServed = 0;
    std::vector<CBracketTree::iterator> aNear;
    for (int i = 0; i < 4; ++i)
    {
        const CTextPoint pt(int(random() % 12), int(random() % nLines));
        if (!indexed.ChildrenNear(indexed.begin(), pt.y, aNear))
            continue;
        ++nServed;
        // Which of them comes first among the siblings, as the walk meets them.
        std::sort(aNear.begin(), aNear.end());
        aNear.erase(std::unique(aNear.begin(), aNear.end()), aNear.end());
        decltype(indexed.begin()) first = indexed.begin()->first_child;
        while (first && std::find(aNear.begin(), aNear.end(), first) == aNear.end())
            first = first->next_sibling;
        EXPECT_EQ(indexed.FirstChildOf(indexed.begin(), aNear), first) << sWhat << ": the first near line " << pt.y;
        // The lookup settled only the children it handed out; every child is read below.
        indexed.SettleChildren(indexed.begin());
        for (decltype(indexed.begin()) c = indexed.begin()->first_child; c; c = c->next_sibling)
        {
            const SBracketKeeper& pair = c->data;
            const bool bEncloses = pair.m_ptOpenStart < pt && (!pair.HasClosing() || pair.m_ptCloseEnd > pt);
            const bool bOnLine = (pair.HasOpening() && pair.m_ptOpenStart.y == pt.y) ||
                                 (pair.HasClosing() && pair.m_ptCloseEnd.y == pt.y);
            if ((bEncloses || bOnLine) && std::find(aNear.begin(), aNear.end(), c) == aNear.end())
            {
                ADD_FAILURE() << sWhat << ": the pair at " << pair.SortKey().x << ":" << pair.SortKey().y
                              << " is not found near line " << pt.y;
                return nServed;
            }
        }
    }
    // The innermost pair around a point, level by level, as the keeper answers for the caret:
    // found by the index where a node is wide, against the first enclosing child of each level.
    for (int i = 0; i < 4; ++i)
    {
        const CTextPoint pt(int(random() % 12), int(random() % nLines));
        const auto Encloses = [&](const SBracketKeeper& pair)
        { return pair.m_ptOpenStart < pt && (!pair.HasClosing() || pair.m_ptCloseEnd > pt); };
        std::vector<SBracketKeeper> aFound, aWalked;
        for (auto n = indexed.begin(); n;)
        {
            if (pNested && n != indexed.begin() && indexed.ChildrenNear(n, pt.y, aNear))
                ++*pNested;
            if ((n = indexed.FirstChildWhere(n, pt.y, Encloses, aNear)))
                aFound.push_back(n->data);
        }
        for (auto n = walked.begin(); n;)
        {
            decltype(n) c = n->first_child;
            while (c && !Encloses(c->data))
                c = c->next_sibling;
            if ((n = c))
                aWalked.push_back(n->data);
        }
        EXPECT_TRUE(aFound == aWalked) << sWhat << ": the pairs around " << pt.x << ":" << pt.y << ", "
                                       << aFound.size() << " levels found, " << aWalked.size() << " walked";
    }
    return nServed;
}

// Seeded rounds of random trees, indexed and not, through the same edits and merges: the indexed
// ones must hold what the walks over every node leave, and look up what those walks find.
// Answers how many lookups by line the indexed bracket trees served (pNested: see
// ExpectSameLookups). For nHubShare and nHubs see SRandomTrees, for bWideMerges MergeInBoth: one
// merge in two, then, copies a wide node of the tree itself. With bDefer the indexed trees defer
// the line moves of edits across lines, as the keeper's do: the lookups by line are asked of them
// while their nodes still owe lines, and the whole trees are compared every third step, settled
// (pOwed counts the steps after which they owed lines).
int FollowEditsAndMerges(unsigned nSeed, int nRounds, int nSteps, int nNodes, int nRootShare, int kLines,
                         int nHubShare = 0, int nHubs = 1, bool bWideMerges = false, int* pNested = nullptr,
                         bool bDefer = false, int* pOwed = nullptr)
{
    int nServed = 0;
    std::mt19937 random(nSeed);
    // Apart, so that the edits and merges are those the run made before trees were exchanged.
    std::mt19937 exchanges(nSeed + 1);
    // The lines at which the index's answers are checked, apart for the same reason.
    std::mt19937 lines(nSeed + 2);
    for (int nRound = 0; nRound < nRounds; ++nRound)
    {
        SRandomTrees indexed(random, nNodes, kLines, nRootShare, nHubShare, nHubs);
        if (nRootShare > 0)
        {
            // A root's children stand in text order, as the parsers add them, and so do a hub's.
            for (auto n :
                 {indexed.brackets.begin(), nHubShare > 0 ? static_cast<CBracketTree::iterator>(indexed.brackets.begin()->first_child) : nullptr})
                if (n)
                    indexed.brackets.sort_children(n, [](const SBracketKeeper& a, const SBracketKeeper& b)
                                                   { return PairKey(a) < PairKey(b); });
            for (auto n :
                 {indexed.semantic.begin(), nHubShare > 0 ? indexed.semantic.begin()->first_child : nullptr})
                if (n)
                    indexed.semantic.sort_children(n,
                                                   [](const SSemanticTreeNode& a, const SSemanticTreeNode& b)
                                                   { return StartKey(a) < StartKey(b); });
            for (auto n :
                 {indexed.calls.begin(), nHubShare > 0 ? static_cast<CFunctionsTree::iterator>(indexed.calls.begin()->first_child) : nullptr})
                if (n)
                    indexed.calls.sort_children(n, [](const SFunctionCall& a, const SFunctionCall& b)
                                                { return StartKey(a) < StartKey(b); });
            // Hubs within hubs: every node's children.
            if (nHubs > 1)
            {
                for (auto n = indexed.brackets.begin(); n; n = CBracketTree::next(n))
                    indexed.brackets.sort_children(n, [](const SBracketKeeper& a, const SBracketKeeper& b)
                                                   { return PairKey(a) < PairKey(b); });
                for (auto n = indexed.semantic.begin(); n; n = CSemanticTree::next(n))
                    indexed.semantic.sort_children(n,
                                                   [](const SSemanticTreeNode& a, const SSemanticTreeNode& b)
                                                   { return StartKey(a) < StartKey(b); });
                for (auto n = indexed.calls.begin(); n; n = CFunctionsTree::next(n))
                    indexed.calls.sort_children(n, [](const SFunctionCall& a, const SFunctionCall& b)
                                                { return StartKey(a) < StartKey(b); });
            }
        }
        indexed.brackets.IndexLines();
        indexed.semantic.IndexLines();
        indexed.calls.IndexLines();
        if (bDefer)
        {
            indexed.brackets.DeferLineMoves();
            indexed.semantic.DeferLineMoves();
            indexed.calls.DeferLineMoves();
        }
        // Copies keep no index: their edits walk every node, as before there was one.
        SRandomTrees walked = indexed;
        if (walked.brackets.LinesIndexed() || walked.semantic.LinesIndexed() || walked.calls.LinesIndexed())
        {
            ADD_FAILURE() << "a copy kept the index";
            return nServed;
        }
        for (int nStep = 0; nStep < nSteps; ++nStep)
        {
            const std::string sWhat = "round " + std::to_string(nRound) + ", step " + std::to_string(nStep);
            const CTextPoint from(int(random() % 10), int(random() % kLines));
            // Typing and deleting on one line (the edits the index spares most), across lines,
            // and merges of a re-parse's results.
            const int nKind = int(random() % 9);
            if (nKind == 8)
            {
                const bool bWide = bWideMerges && random() % 2;
                const SRandomTrees donor =
                    bWide ? SRandomTrees(walked) : SRandomTrees(random, 8, kLines, nRootShare);
                if (nRootShare > 0)
                {
                    MergeInBoth(indexed.brackets, walked.brackets, donor.brackets, random, PairKey, bWide);
                    MergeInBoth(indexed.semantic, walked.semantic, donor.semantic, random,
                                StartKey<SSemanticTreeNode>, bWide);
                    MergeInBoth(indexed.calls, walked.calls, donor.calls, random, StartKey<SFunctionCall>,
                                bWide);
                }
                else
                {
                    MergeInBoth(indexed.brackets, walked.brackets, donor.brackets, random, nullptr, bWide);
                    MergeInBoth(indexed.semantic, walked.semantic, donor.semantic, random, nullptr, bWide);
                    MergeInBoth(indexed.calls, walked.calls, donor.calls, random, nullptr, bWide);
                }
            }
            else
            {
                const CTextPoint to = nKind % 2 == 0 ? CTextPoint(from.x + 1 + int(random() % 3), from.y)
                                                     : CTextPoint(int(random() % 10), from.y + 1 + int(random() % 4));
                const bool bInsert = nKind < 4;
                for (SRandomTrees* pTrees : {&indexed, &walked})
                    if (bInsert)
                    {
                        pTrees->brackets.OnTextInserted(from, to);
                        pTrees->semantic.OnTextInserted(from, to);
                        pTrees->calls.OnTextInserted(from, to);
                    }
                    else
                    {
                        pTrees->brackets.OnTextDeleted(from, to);
                        pTrees->semantic.OnTextDeleted(from, to);
                        pTrees->calls.OnTextDeleted(from, to);
                    }
            }
            // Now and then the indexed trees take the nodes of indexed copies of themselves, as the
            // keeper stores a result: the edits after it go on from the copy's index.
            if (exchanges() % 5 == 0)
            {
                const auto currentPath = CBracketTree::index_path(indexed.brackets.m_itCurrent);
                CBracketTree brackets = indexed.brackets;
                CSemanticTree semantic = indexed.semantic;
                CFunctionsTree calls = indexed.calls;
                brackets.IndexLines();
                semantic.IndexLines();
                calls.IndexLines();
                indexed.brackets.Exchange(brackets);
                indexed.semantic.Exchange(semantic);
                indexed.calls.Exchange(calls);
                // The pair under which pairs are added goes with the nodes it is one of.
                EXPECT_EQ(indexed.brackets.m_itCurrent, indexed.brackets.at_path(currentPath)) << sWhat;
                if (::testing::Test::HasNonfatalFailure())
                    return nServed;
            }
            if (!(indexed.brackets.LinesIndexed() && indexed.semantic.LinesIndexed() &&
                  indexed.calls.LinesIndexed()))
            {
                ADD_FAILURE() << sWhat << ": the index was lost";
                return nServed;
            }
            if (pOwed && (indexed.brackets.OwesLines() || indexed.semantic.OwesLines() || indexed.calls.OwesLines()))
                ++*pOwed;
            nServed += ExpectSameLookups(indexed.brackets, walked.brackets, random, kLines, sWhat, pNested);
            // The declarations around a point: the walked copy, without an index, walks.
            std::vector<CSemanticTree::iterator> aNearDeclarations;
            for (int i = 0; i < 4; ++i)
            {
                const CTextPoint pt(int(random() % 12), int(random() % kLines));
                const auto aIndexed = indexed.semantic.ContainmentChain(pt);
                const auto aWalked = walked.semantic.ContainmentChain(pt);
                EXPECT_TRUE(aIndexed.size() == aWalked.size() &&
                            std::equal(aIndexed.begin(), aIndexed.end(), aWalked.begin(),
                                       [](auto a, auto b) { return SameDeclaration(a->data, b->data); }))
                    << sWhat << ": the declarations around " << pt.x << ":" << pt.y;
                // The levels below the root that the index answered on the way down.
                if (pNested)
                    for (std::size_t nLevel = 0; nLevel + 1 < aIndexed.size(); ++nLevel)
                        *pNested +=
                            int(indexed.semantic.ChildrenNear(aIndexed[nLevel], pt.y, aNearDeclarations));
            }
            // The whole trees, after the lookups: those read only the nodes on their way.
            if (!bDefer || nStep % 3 == 2 || nStep + 1 == nSteps)
            {
                // A walk in place that settles each node's children as it goes into them (the
                // folding's read of the bracket pairs) meets what the walked copies hold, before
                // anything settles the trees whole.
                ExpectSameTrees(indexed.brackets, walked.brackets, SamePair, sWhat + " (brackets, as walked)", true);
                ExpectSameTrees(indexed.semantic, walked.semantic, SameDeclaration,
                                sWhat + " (declarations, as walked)", true);
                ExpectSameTrees(indexed.calls, walked.calls, SameCall, sWhat + " (calls, as walked)", true);
                indexed.brackets.SettleLines();
                indexed.semantic.SettleLines();
                indexed.calls.SettleLines();
                ExpectSameTrees(indexed.brackets, walked.brackets, SamePair, sWhat + " (brackets)");
                ExpectSameTrees(indexed.semantic, walked.semantic, SameDeclaration, sWhat + " (declarations)");
                ExpectSameTrees(indexed.calls, walked.calls, SameCall, sWhat + " (calls)");
                ExpectWideIndexHolds(indexed.brackets, lines, kLines, sWhat + " (brackets)");
                ExpectWideIndexHolds(indexed.semantic, lines, kLines, sWhat + " (declarations)");
                ExpectWideIndexHolds(indexed.calls, lines, kLines, sWhat + " (calls)");
            }
            if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure())
                return nServed;
        }
    }
    return nServed;
}

TEST(CacheTrees, AnIndexedTreeFollowsEditsAndMergesAsTheWalkOverEveryNodeDoes)
{
    FollowEditsAndMerges(20261222, 30, 40, 60, 0, 24);
}

// A file's declarations, calls and pairs mostly hang from one root each: an edit within a line
// finds the root's children it reaches by their lines, and the merges and edits across lines
// keep those lines or have them taken again.
TEST(CacheTrees, AnIndexedTreeWithAWideRootFollowsEditsAndMergesAsTheWalkOverEveryNodeDoes)
{
    // Most of the lookups by line found a wide root whose children's lines were whole.
    EXPECT_GT(FollowEditsAndMerges(20261224, 30, 100, 240, 95, 40), 30 * 100 * 4 / 3);
}

// Below the root a pair left open, or a class, may hold most of a file: its children are found
// by their lines too, and edits within a line reach them through both wide levels.
TEST(CacheTrees, AWideNodeBelowAWideRootFollowsEditsAndMergesAsTheWalkOverEveryNodeDoes)
{
    EXPECT_GT(FollowEditsAndMerges(20261226, 30, 100, 300, 40, 40, 55), 30 * 100 * 4 / 3);
}

// Wide nodes three deep (a class in a block left open in another): re-parses copy such a node
// whole, which is walked until its children's lines are taken again, and take one away with the
// wide nodes it holds, whose memory the nodes that come next may take over.
TEST(CacheTrees, NestedWideNodesComingAndGoingWithMergesFollowEditsAsTheWalkOverEveryNodeDoes)
{
    int nNested = 0;
    const int nServed = FollowEditsAndMerges(20261228, 20, 80, 900, 20, 200, 72, 3, true, &nNested);
    EXPECT_GT(nServed, 20 * 80 * 4 / 3);
    // Most of the lookups that found the root whole went on down through the nodes within by
    // their lines too.
    EXPECT_GT(nNested, 2 * nServed) << nServed;
}

// The keeper's trees defer the moves of an edit across lines (a line break in a large file): the
// nodes on later lines owe them while the lookups by line, the edits and the merges go on, and
// settled they hold what the walk over every node leaves. Plain, with a wide root, a wide node
// below it, and wide nodes three deep coming and going.
TEST(CacheTrees, TreesThatDeferLineMovesFollowEditsAndMergesAsTheWalkOverEveryNodeDoes)
{
    struct SCase
    {
        unsigned nSeed;
        int nRounds, nSteps, nNodes, nRootShare, nLines, nHubShare, nHubs;
        bool bWideMerges;
    };
    std::vector<std::pair<const SCase*, int>> aOwed;
    static constexpr SCase kCases[] = {{20261231, 30, 40, 60, 0, 24, 0, 1, false},
                                       {20261232, 30, 100, 240, 95, 40, 0, 1, false},
                                       {20261233, 30, 100, 300, 40, 40, 55, 1, false},
                                       {20261234, 20, 80, 900, 20, 200, 72, 3, true}};
    for (const SCase& c : kCases)
    {
        int nOwed = 0;
        FollowEditsAndMerges(c.nSeed, c.nRounds, c.nSteps, c.nNodes, c.nRootShare, c.nLines, c.nHubShare, c.nHubs,
                             c.bWideMerges, nullptr, true, &nOwed);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "seed " << c.nSeed;
        aOwed.emplace_back(&c, nOwed);
    }
    // Edits across lines are four in nine, and the trees are settled every third step: after
    // many steps some subtree still owed lines when the lookups came.
    for (const auto& [pCase, nOwed] : aOwed)
        EXPECT_GT(nOwed, pCase->nRounds * pCase->nSteps / 10) << "seed " << pCase->nSeed;
}

// A re-parse of a large stretch takes away and adds a wide root's children by the dozen: after
// many of them an edit on each line still moves what the walk over every node moves.
// A call "f" at the root on each of nLines lines, its ")" nCloseLines(y) lines below its name.
template <class F> void AddCallPerLine(CFunctionsTree& tree, int nLines, const F& nCloseLines)
{
    for (int y = 0; y < nLines; ++y)
    {
        SFunctionCall call(L"f", {2, y}, {3, y});
        call.m_ptOpen = {4, y};
        call.m_ptClose = {9, y + nCloseLines(y)};
        call.m_aArgs = {{{4, y}, {8, y}}};
        tree.AddChild(tree.begin(), call);
    }
}

TEST(CacheTrees, AWideRootKeepsItsChildrenFoundThroughManyMerges)
{
    constexpr int kLines = 300;
    CFunctionsTree indexed;
    AddCallPerLine(indexed, kLines, [](int y) { return y % 3; });
    indexed.IndexLines();
    CFunctionsTree walked = indexed;
    CFunctionsTree donor;
    for (int y = 0; y < kLines; y += 2)
    {
        SFunctionCall call(L"g", {12, y}, {13, y});
        call.m_ptOpen = {14, y};
        call.m_ptClose = {20, y + 1};
        donor.AddChild(donor.begin(), call);
    }
    // Every other call goes, a call of the donor comes in its place, and some of them get
    // calls of their own below.
    const auto Merge = [&](CFunctionsTree& tree, bool bIndexed)
    {
        decltype(donor.begin()) from = donor.begin()->first_child;
        int i = 0;
        for (decltype(tree.begin()) c = tree.begin()->first_child; c && from; ++i)
        {
            const decltype(c) next = c->next_sibling;
            if (i % 2 == 0)
            {
                const auto added = bIndexed ? tree.InsertIndexed(tree.begin(), next, from)
                                            : tree.insert_subtree(tree.begin(), next, from);
                if (i % 6 == 0)
                    bIndexed ? tree.InsertIndexed(added, nullptr, donor.begin()->last_child)
                             : tree.insert_subtree(added, nullptr, donor.begin()->last_child);
                bIndexed ? tree.EraseIndexed(c) : tree.erase(c);
                from = from->next_sibling;
            }
            c = next;
        }
    };
    // Edits before the merge, as typing came before the pass that merges.
    for (int y = 0; y < kLines; y += 7)
        for (CFunctionsTree* pTree : {&indexed, &walked})
            pTree->OnTextInserted({0, y}, {1, y});
    Merge(indexed, true);
    Merge(walked, false);
    ASSERT_TRUE(indexed.LinesIndexed());
    ExpectSameTrees(indexed, walked, SameCall, "after the merge");
    for (int y = 0; y < kLines && !::testing::Test::HasFatalFailure(); ++y)
    {
        for (CFunctionsTree* pTree : {&indexed, &walked})
        {
            pTree->OnTextInserted({3, y}, {5, y});
            pTree->OnTextDeleted({13, y}, {14, y});
        }
        ExpectSameTrees(indexed, walked, SameCall, "line " + std::to_string(y));
    }
}

// A calls tree that counts the nodes the edits move, one node at a time.
class CCountedCalls : public CFunctionsTree
{
public:
    void ShiftNode(iterator node, const CTextPoint& pos) override
    {
        ++m_nMoved;
        CFunctionsTree::ShiftNode(node, pos);
    }
    int m_nMoved = 0;
};

// A line break in a large file: the keeper's calls tree has thousands of calls at its root, and
// an edit across lines moves those after it in the root's spans, where each owes the lines until
// it is read, instead of meeting every one of them. Line breaks put in and taken out over the
// file, with lookups by line between them, move a few nodes each; what the lookups hand out, and
// the whole tree settled, stand where the walk over every node puts them.
TEST(CacheTrees, LineBreaksInAWideRootMoveOnlyTheCallsTheyReachAndTheLaterOnesWhenRead)
{
    constexpr int kLines = 10000;
    CCountedCalls indexed;
    AddCallPerLine(indexed, kLines, [](int y) { return y % 5 == 0 ? 1 : 0; });
    // Every third call has a call as its argument.
    for (decltype(indexed.begin()) n = indexed.begin()->first_child; n; n = n->next_sibling)
        if (const int y = n->data.m_ptStart.y; y % 3 == 0)
        {
            SFunctionCall inner(L"g", {5, y}, {6, y});
            inner.m_ptOpen = {6, y};
            inner.m_ptClose = {8, y};
            indexed.AddChild(n, inner);
        }
    indexed.IndexLines();
    indexed.DeferLineMoves();
    CFunctionsTree walked = indexed;
    // Line breaks before a call, inside one (between its name and "("), joined lines and a
    // deletion of several lines, at the file's middle, start and end.
    const SEdit aEdits[] = {
        {true, {0, 5000}, {0, 5001}},  {false, {0, 5000}, {0, 5001}}, {true, {4, 2500}, {0, 2501}},
        {true, {0, 7000}, {0, 7003}},  {false, {9, 6999}, {0, 7000}}, {false, {0, 100}, {3, 104}},
        {true, {3, 9998}, {1, 9999}},  {true, {0, 0}, {0, 1}},        {false, {7, 4000}, {0, 4001}},
    };
    std::vector<CFunctionsTree::iterator> aNear;
    int nStep = 0;
    for (const SEdit& edit : aEdits)
    {
        const std::string sWhat = "edit " + std::to_string(nStep++);
        indexed.m_nMoved = 0;
        if (edit.bInsert)
        {
            indexed.OnTextInserted(edit.b, edit.e);
            walked.OnTextInserted(edit.b, edit.e);
        }
        else
        {
            indexed.OnTextDeleted(edit.b, edit.e);
            walked.OnTextDeleted(edit.b, edit.e);
        }
        // The root, the calls on the edit's lines and the spans' bookkeeping: not the file.
        EXPECT_LT(indexed.m_nMoved, 64) << sWhat;
        ASSERT_TRUE(indexed.LinesIndexed()) << sWhat;
        // The caret's lookups around the edit and far from it find the calls where they stand.
        for (int y : {edit.b.y - 1, edit.b.y, edit.b.y + 1, edit.e.y + 2, 0, kLines / 3, kLines - 1})
        {
            const CTextPoint pt(5, y);
            const auto Holds = [&](const SFunctionCall& c) { return c.m_ptStart <= pt && pt <= c.m_ptClose; };
            const auto found = indexed.FirstChildWhere(indexed.begin(), y, Holds, aNear);
            decltype(walked.begin()) expected = walked.begin()->first_child;
            while (expected && !Holds(expected->data))
                expected = expected->next_sibling;
            ASSERT_EQ(found == nullptr, expected == nullptr) << sWhat << ", line " << y;
            if (found)
            {
                EXPECT_TRUE(SameCall(found->data, expected->data)) << sWhat << ", line " << y;
            }
        }
    }
    // The calls after the last line break still owe it: the lookups read only what they handed out.
    EXPECT_TRUE(indexed.OwesLines());
    indexed.SettleLines();
    EXPECT_FALSE(indexed.OwesLines());
    ExpectSameTrees<CFunctionsTree>(indexed, walked, SameCall, "settled");
    std::mt19937 lines(7);
    ExpectWideIndexHolds<CFunctionsTree>(indexed, lines, kLines, "settled");
}

TEST(FunctionsTree, CallsFollowEditsAndMatchByStart)
{
    CFunctionsTree tree;
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.begin()->data.m_sName, L"");
    EXPECT_EQ(tree.begin()->data.m_ptOpen, CTextPoint(-1, -1));

    // f(a, b) at (4, 2): name 4-5, "(" ends at 6, ")" at 10.
    SFunctionCall call(L"f", {4, 2}, {5, 2});
    call.m_ptOpen = {6, 2};
    call.m_ptClose = {10, 2};
    call.m_aArgs = {{{6, 2}, {7, 2}}, {{8, 2}, {10, 2}}};
    auto node = tree.FindOrAddChild(tree.begin(), call);

    // Typing right after "(": the open position stays, the arguments move.
    tree.OnTextInserted(CTextPoint(6, 2), CTextPoint(8, 2));
    EXPECT_EQ(node->data.m_ptOpen, CTextPoint(6, 2));
    EXPECT_EQ(node->data.m_ptClose, CTextPoint(12, 2));
    EXPECT_EQ(node->data.m_aArgs[0].m_ptStart, CTextPoint(8, 2));
    EXPECT_EQ(node->data.m_aArgs[1].m_ptEnd, CTextPoint(12, 2));

    // A re-parse before the sync point finds it by start and empties its arguments to refill them.
    tree.m_ptSync = CTextPoint(0, 9);
    EXPECT_EQ(tree.FindOrAddChild(tree.begin(), SFunctionCall(L"fn", {4, 2}, {6, 2})), node);
    EXPECT_EQ(node->data.m_sName, L"fn");
    EXPECT_TRUE(node->data.m_aArgs.empty());

    // Deleting the name erases the call.
    tree.OnTextDeleted(CTextPoint(3, 2), CTextPoint(7, 2));
    EXPECT_EQ(tree.size(), 1u);
}

TEST(FunctionsTree, CallsSortByStart)
{
    CFunctionsTree tree;
    auto root = tree.begin();
    tree.AddChild(root, SFunctionCall(L"c", {9, 0}, {10, 0}));
    tree.AddChild(root, SFunctionCall(L"a", {1, 0}, {2, 0}));
    tree.AddChild(root, SFunctionCall(L"b", {5, 0}, {6, 0}));
    tree.AddChild(root, SFunctionCall(L"b", {5, 0}, {6, 0}));
    std::wstring sOrder;
    for (decltype(root) c = root->first_child; c; c = c->next_sibling)
        sOrder += c->data.m_sName;
    EXPECT_EQ(sOrder, L"abbc");
}

// Every node in pre-order as depth and name, and whether each one's links agree with its
// neighbours' (parent, first and last child, both siblings).
// A tree's nodes in pre-order, each as its depth and name, "!" after a node whose links do not
// agree with its neighbours'.
template <class T, class FName> std::wstring ShapeOf(const tree<T>& t, FName fnName)
{
    std::wstring s;
    for (typename tree<T>::iterator n = t.begin(); n; n = tree<T>::next(n))
    {
        const bool bLinked = (!n->prev_sibling || n->prev_sibling->next_sibling == n) &&
                             (!n->next_sibling || n->next_sibling->prev_sibling == n) &&
                             (n->prev_sibling || (n->parent ? n->parent->first_child == n : t.begin() == n)) &&
                             (n->next_sibling || (n->parent ? n->parent->last_child == n : t.top_last() == n)) &&
                             (!n->first_child || n->first_child->parent == n) &&
                             (!n->last_child || n->last_child->parent == n);
        s += std::to_wstring(tree<T>::depth(n)) + fnName(n->data) + (bLinked ? L" " : L"! ");
    }
    return s;
}

std::wstring Shape(const tree<SSemanticTreeNode>& t)
{
    std::wstring s;
    for (auto n = t.begin(); n; n = tree<SSemanticTreeNode>::next(n))
    {
        const bool bLinked = (!n->prev_sibling || n->prev_sibling->next_sibling == n) &&
                             (!n->next_sibling || n->next_sibling->prev_sibling == n) &&
                             (!n->parent || (n->prev_sibling || n->parent->first_child == n)) &&
                             (!n->parent || (n->next_sibling || n->parent->last_child == n)) &&
                             (!n->first_child || n->first_child->parent == n);
        s += std::to_wstring(tree<SSemanticTreeNode>::depth(n)) + n->data.m_sName + (bLinked ? L" " : L"! ");
    }
    return s;
}

// A tree from a pre-order list of (depth, name).
tree<SSemanticTreeNode> Built(const std::vector<std::pair<int, std::wstring>>& aNodes)
{
    tree<SSemanticTreeNode> t;
    std::vector<tree<SSemanticTreeNode>::iterator> aPath;
    for (const auto& [nDepth, sName] : aNodes)
    {
        aPath.resize(static_cast<std::size_t>(nDepth));
        const SSemanticTreeNode value(sName, nullptr, 0, 0, 0, 0);
        aPath.push_back(nDepth == 0 ? t.append_top(value) : t.append_child(aPath.back(), value));
    }
    return t;
}

TEST(Tree, AssigningOverATreeOfAnyShapeGivesTheCopy)
{
    // Assigned into the nodes the target holds: fewer, as many or more nodes than the copy, in
    // other shapes, empty on either side.
    const std::vector<std::vector<std::pair<int, std::wstring>>> aShapes = {
        {},
        {{0, L"a"}},
        {{0, L"a"}, {1, L"b"}, {2, L"c"}, {1, L"d"}, {0, L"e"}},
        {{0, L"r"}, {1, L"x"}, {1, L"y"}, {1, L"z"}, {2, L"w"}, {3, L"v"}},
        {{0, L"p"}, {0, L"q"}, {1, L"s"}},
    };
    for (const auto& from : aShapes)
        for (const auto& onto : aShapes)
        {
            const tree<SSemanticTreeNode> source = Built(from);
            tree<SSemanticTreeNode> target = Built(onto);
            target = source;
            EXPECT_EQ(Shape(target), Shape(source)) << Shape(Built(onto)) << "<- " << Shape(source);
            // The copy stands alone: the source's nodes are not shared.
            for (auto n = target.begin(), m = source.begin(); n && m;
                 n = tree<SSemanticTreeNode>::next(n), m = tree<SSemanticTreeNode>::next(m))
                EXPECT_NE(n, m);
        }
}

TEST(Tree, AnUnlinkedNodeGoesBackWhereItIsRelinkedOrIsDiscarded)
{
    tree<SSemanticTreeNode> t = Built({{0, L"r"}, {1, L"a"}, {1, L"b"}, {2, L"c"}, {1, L"d"}});
    auto b = t.begin()->first_child->next_sibling;
    auto d = b->next_sibling;
    t.unlink(b);
    EXPECT_EQ(Shape(t), L"0r 1a 1d ");
    t.relink(t.begin(), d, b);
    EXPECT_EQ(Shape(t), L"0r 1a 1b 2c 1d ");
    t.unlink(b);
    t.relink(t.begin(), nullptr, b);
    EXPECT_EQ(Shape(t), L"0r 1a 1d 1b 2c ");
    t.unlink(b);
    tree<SSemanticTreeNode>::discard(b);
    EXPECT_EQ(Shape(t), L"0r 1a 1d ");
}

// Bracket pairs and calls keep their nodes in pages of their tree, linked by numbers: a seeded run
// of what their parsers and the keeper do to a tree (nodes put in anywhere, subtrees erased, moved
// by unlink and relink or discarded, the tree assigned over and its nodes traded with another's)
// leaves it linked as the same run leaves a tree of heap nodes, the copies and the traded trees
// too. While it holds thousands of nodes its pages cost little more than the nodes, and once its
// last node goes it holds no page.
TEST(Tree, PagedNodesLinkAsHeapNodesDoThroughARandomRunAndTheLastOneGivesThePagesBack)
{
    using TPaged = tree<SBracketKeeper>;
    using TModel = tree<int>;
    static_assert(TPaged::kPaged && !TModel::kPaged);
    const auto PagedName = [](const SBracketKeeper& pair) { return L":" + std::to_wstring(pair.m_ptOpenStart.x); };
    const auto ModelName = [](int n) { return L":" + std::to_wstring(n); };
    const auto Pair = [](int nId)
    {
        SBracketKeeper pair;
        pair.m_ptOpenStart.x = nId;
        return pair;
    };
    TPaged paged;
    TModel model;
    // Another tree, traded with now and then: its nodes stay in its own pages.
    TPaged other;
    other.append_top(Pair(-1));
    std::mt19937 random(20270102);
    int nNextId = 0;
    const auto PreOrder = [](auto& t)
    {
        std::vector<std::remove_cvref_t<decltype(t.begin())>> a;
        for (auto n = t.begin(); n; n = std::remove_cvref_t<decltype(t)>::next(n))
            a.push_back(n);
        return a;
    };
    const auto ChildAt = [](auto parent, auto first, std::size_t k)
    {
        auto c = parent ? static_cast<decltype(parent)>(parent->first_child) : first;
        for (; c && k > 0; --k)
            c = c->next_sibling;
        return c;
    };
    const auto Children = [](auto parent, auto first)
    {
        std::size_t n = 0;
        for (auto c = parent ? static_cast<decltype(parent)>(parent->first_child) : first; c; c = c->next_sibling)
            ++n;
        return n;
    };
    std::size_t nMost = 0;
    for (int nStep = 0; nStep < 6000; ++nStep)
    {
        const auto aPaged = PreOrder(paged);
        const auto aModel = PreOrder(model);
        ASSERT_EQ(aPaged.size(), aModel.size());
        // Mostly growth in the first half, mostly erasing in the second.
        const unsigned nOp = random() % 10;
        const bool bGrow = nStep < 3000 ? nOp < 7 : nOp < 2;
        if (bGrow || aPaged.empty())
        {
            // A parent (or the top level) and a place among its children.
            const std::size_t nAt = random() % (aPaged.size() + 1);
            TPaged::iterator p = nAt < aPaged.size() ? aPaged[nAt] : nullptr;
            TModel::iterator m = nAt < aModel.size() ? aModel[nAt] : nullptr;
            const std::size_t nPlace = random() % (Children(m, model.begin()) + 1);
            paged.insert(p, ChildAt(p, paged.begin(), nPlace), Pair(nNextId));
            model.insert(m, ChildAt(m, model.begin(), nPlace), nNextId);
            ++nNextId;
        }
        else if (nOp < 5)
        {
            const std::size_t k = random() % aPaged.size();
            paged.erase(aPaged[k]);
            model.erase(aModel[k]);
        }
        else if (nOp < 7)
        {
            // A subtree moved elsewhere, or discarded.
            const std::size_t k = random() % aPaged.size();
            TPaged::iterator n = aPaged[k];
            TModel::iterator mn = aModel[k];
            paged.unlink(n);
            model.unlink(mn);
            if (random() % 4 == 0)
            {
                TPaged::discard(n);
                TModel::discard(mn);
            }
            else
            {
                // A new parent outside the subtree: its nodes follow it in pre-order.
                std::size_t nEnd = k + 1;
                while (nEnd < aModel.size() && TModel::depth(aModel[nEnd]) > TModel::depth(mn))
                    ++nEnd;
                std::size_t nAt = random() % (aPaged.size() + 1);
                if (nAt >= k && nAt < nEnd)
                    nAt = aPaged.size();
                TPaged::iterator p = nAt < aPaged.size() ? aPaged[nAt] : nullptr;
                TModel::iterator m = nAt < aModel.size() ? aModel[nAt] : nullptr;
                const std::size_t nPlace = random() % (Children(m, model.begin()) + 1);
                paged.relink(p, ChildAt(p, paged.begin(), nPlace), n);
                model.relink(m, ChildAt(m, model.begin(), nPlace), mn);
            }
        }
        else if (nOp < 9)
        {
            // Assigned over, into the nodes the target has: the copy, whatever it held.
            TPaged copy;
            const int nHeld = int(random() % 5);
            for (int i = 0; i < nHeld; ++i)
                copy.append_top(Pair(-2));
            copy = paged;
            ASSERT_EQ(ShapeOf(copy, PagedName), ShapeOf(model, ModelName)) << "step " << nStep;
            paged = copy;
        }
        else
        {
            paged.swap_nodes(other);
            ASSERT_EQ(ShapeOf(other, PagedName), ShapeOf(model, ModelName)) << "step " << nStep;
            // Into the other tree's pages, which go back with its nodes.
            paged.append_child(paged.begin(), Pair(-4));
            paged.swap_nodes(other);
            ASSERT_EQ(ShapeOf(other, PagedName), L"0:-1 1:-4 ") << "step " << nStep;
            other.erase(other.begin()->first_child);
        }
        const std::wstring sShape = ShapeOf(paged, PagedName);
        ASSERT_EQ(sShape, ShapeOf(model, ModelName)) << "step " << nStep;
        ASSERT_EQ(sShape.find(L'!'), std::wstring::npos) << "step " << nStep;
        ASSERT_EQ(ShapeOf(other, PagedName), L"0:-1 ") << "step " << nStep;
        nMost = std::max(nMost, PreOrder(paged).size());
        // Pages for the most nodes it held: chunks double up to 32 pages, then come 32 at a time.
        const std::size_t nNeeded =
            (nMost + CNodePages<TPaged::node>::kPerPage - 1) / CNodePages<TPaged::node>::kPerPage;
        ASSERT_LE(paged.page_count(), std::max(2 * nNeeded, nNeeded + 32)) << "step " << nStep;
    }
    EXPECT_GT(nMost, 1000u);
    paged.clear();
    EXPECT_EQ(paged.page_count(), 0u);
    EXPECT_EQ(other.page_count(), 1u);
}

} // namespace
} // namespace QM::SyntaxParser
