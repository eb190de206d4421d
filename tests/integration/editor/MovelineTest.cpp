// Move Line Up and Move Line Down on a real edit view of the running editor, and the host
// commands behind Ctrl+Shift+Up and Ctrl+Shift+Down.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/tests/EditorTestFakes.h"
#include "Editor/Components/tests/ParserFakes.h"

#include "Editor/Components/Editor/Commands/PairSelectionCmd.h"

#include "Editor/Components/View/Commands/MoveLine.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <vector>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

// Folding as the view sees it: one collapsed block, nothing else.
class COneCollapsedBlock : public QM::SDK::ICodeColapsingManager
{
public:
    explicit COneCollapsedBlock(int nStartLine) : m_nStartLine(nStartLine) {}
    std::wstring GetPlaceholderText(const CTextIterator&) override { return L"..."; }
    std::vector<QM::SDK::SFoldRange> GetCollapsedRanges() override
    {
        return {QM::SDK::SFoldRange{0, m_nStartLine, 1, m_nStartLine + 2}};
    }
    void SetRangesToRestore(std::vector<QM::SDK::SFoldRange>) override {}

private:
    int m_nStartLine;
};

TEST(MoveLine, MovesTheCaretLineAsOneUndoStep)
{
    struct SCase
    {
        const char* szName;
        const wchar_t* szText;
        CTextPoint selBegin, selEnd;
        bool bDown;
        const wchar_t* szExpected;
        CTextPoint caret;
    };
    const SCase aCases[] = {
        {"down from the middle",
         L"l1\nl2\nline3\nl4\nl5",
         {4, 2},
         {4, 2},
         true,
         L"l1\nl2\nl4\nline3\nl5",
         {4, 3}},
        {"up from the middle",
         L"l1\nl2\nline3\nl4\nl5",
         {4, 2},
         {4, 2},
         false,
         L"l1\nline3\nl2\nl4\nl5",
         {4, 1}},
        {"down onto the last line", L"a\nbb\ncc", {1, 1}, {1, 1}, true, L"a\ncc\nbb", {1, 2}},
        {"up onto the first line", L"aa\nbbb", {3, 1}, {3, 1}, false, L"bbb\naa", {3, 0}},
        {"down past an empty line", L"x\n\ny", {1, 0}, {1, 0}, true, L"\nx\ny", {1, 1}},
        {"down with an empty last line", L"x\n", {0, 0}, {0, 0}, true, L"\nx", {0, 1}},
        // A selection collapses to its caret end; only the caret's line moves.
        {"up with a selection", L"a\nb\nc\nd", {0, 1}, {1, 2}, false, L"a\nc\nb\nd", {1, 1}},
        // A longer caret column than the new neighbour's length still lands on the moved line.
        {"long line up", L"a\nlonger", {6, 1}, {6, 1}, false, L"longer\na", {6, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(c.szText);
        view.Select(c.selBegin.x, c.selBegin.y, c.selEnd.x, c.selEnd.y);
        EXPECT_TRUE(MoveLine(view.pView, c.bDown));
        EXPECT_EQ(view.Text(), c.szExpected);
        const SViewRange sel = view.Selection()->GetSel();
        EXPECT_EQ(sel.begin.GetPos(), c.caret);
        EXPECT_EQ(sel.end.GetPos(), c.caret);
        EXPECT_EQ(view.Command(L"&Undo"), 1);
        EXPECT_EQ(view.Text(), c.szText);
        EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo()) << "more than one undo step";
    }
}

TEST(MoveLine, NothingMovesAtTheEdgesOnAFoldOrInReadOnlyText)
{
    struct SCase
    {
        const char* szName;
        CTextPoint caret;
        bool bDown;
        int nFoldLine; // -1: no fold
        bool bReadOnly;
    };
    const SCase aCases[] = {
        {"up on the first line", {1, 0}, false, -1, false},
        {"down on the last line", {1, 3}, true, -1, false},
        {"on the first line of a collapsed block", {0, 1}, true, 1, false},
        {"up on the first line of a collapsed block", {0, 1}, false, 1, false},
        {"in read-only text", {1, 1}, true, -1, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const std::wstring sText = L"ab\ncd\nef\ngh";
        COneCollapsedBlock folds(c.nFoldLine);
        SEditView view(sText, Win::RECT{0, 0, 400, 200}, false, c.nFoldLine >= 0 ? &folds : nullptr);
        if (c.bReadOnly)
            view.pView->GetReadOnlyManager()->AddRange(SDocRange(view.DocAt(0, 1), view.DocAt(2, 1)));
        view.Select(c.caret.x, c.caret.y, c.caret.x, c.caret.y);
        EXPECT_FALSE(MoveLine(view.pView, c.bDown));
        EXPECT_EQ(view.Text(), sText);
        EXPECT_EQ(view.Selection()->GetSel().end.GetPos(), c.caret);
        EXPECT_FALSE(view.pView->GetUndoRedo()->CanUndo());
    }
    // A fold elsewhere does not stop the move.
    CTextPoint caret{0, 0};
    COneCollapsedBlock folds(2);
    SEditView view(L"ab\ncd\nef\ngh", Win::RECT{0, 0, 400, 200}, false, &folds);
    view.Select(caret.x, caret.y, caret.x, caret.y);
    EXPECT_TRUE(MoveLine(view.pView, true));
    EXPECT_EQ(view.Text(), L"cd\nab\nef\ngh");
}

struct SHostCommand
{
    const wchar_t* szCaption;
    const wchar_t* szName;
    int nKey;
    int nModifiers;
};

// Each command is registered with the frame while it builds its menus, under the name user hot
// keys are stored by, on its default hot key; with no document open it finds no edit view and
// does nothing.
void ExpectHostCommands(const std::vector<SHostCommand>& aCommands)
{
    QM::SDK::IMainFrame* pFrame = Host().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    for (const SHostCommand& c : aCommands)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szCaption));
        QM::SDK::ICommand* pCmd = pFrame->GetCommandsStorage()->FindCommand(c.szCaption);
        ASSERT_NE(pCmd, nullptr);
        EXPECT_EQ(pCmd->GetCommandName(), c.szName);
        EXPECT_EQ(pCmd->GetCategory(), L"Edit");
        EXPECT_EQ(pFrame->GetHotKeyManager()->FindCommand(c.nKey, c.nModifiers), pCmd);
        EXPECT_NO_THROW(pCmd->Execute(0));
    }
}

TEST(MoveLine, HostCommandsOnCtrlShiftUpAndDown)
{
    ExpectHostCommands(
        {{L"Move Line Up", L"CMoveLineUpCmd", 38, 3}, {L"Move Line Down", L"CMoveLineDownCmd", 40, 3}});
}

// ---------------------------------------------------------------------------
// Pair selection

using QM::SyntaxParser::SBracketKeeper;
using QM::SyntaxParser::SSemanticTreeNode;

TEST(PairSelection, BlockMovesAndSelectionsTable)
{
    SEditView view(L"function f() {\n  if (x) { a(); }\n}\n");
    CFakeKeeper keeper;
    keeper.m_sLanguage = L"JS";
    SBracketKeeper block({13, 0}, {14, 0}, {0, 2}, {1, 2}, {14, 0});
    block.m_bClosed = 1;
    struct SCase
    {
        const char* szName;
        EBlockMove eMove;
        CTextPoint begin;
        CTextPoint end;
    };
    const SCase aCases[] = {
        {"move to start", EBlockMove::ToStart, {14, 0}, {14, 0}},
        {"move to end", EBlockMove::ToEnd, {0, 2}, {0, 2}},
        {"select to start keeps the anchor", EBlockMove::SelectToStart, {3, 1}, {14, 0}},
        {"select to end keeps the anchor", EBlockMove::SelectToEnd, {3, 1}, {0, 2}},
        {"select block", EBlockMove::SelectInner, {14, 0}, {0, 2}},
        {"select block with brackets", EBlockMove::SelectOuter, {13, 0}, {1, 2}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        view.Select(3, 1, 5, 1);
        keeper.m_bracket = block;
        keeper.m_aAsked.clear();
        MoveByBlock(view.pView, keeper, c.eMove);
        // The block around the selection's start, in the language at the caret.
        EXPECT_EQ(keeper.m_aAsked, std::vector<std::wstring>{L"JS"});
        EXPECT_EQ(keeper.m_ptAsked, CTextPoint(3, 1));
        EXPECT_EQ(view.Selection()->GetSel().begin.GetPos(), c.begin);
        EXPECT_EQ(view.Selection()->GetSel().end.GetPos(), c.end);
    }
    // No closed block around the caret, or one whose start is not a position: nothing moves.
    SBracketKeeper unusable = block;
    unusable.m_bClosed = 0;
    SBracketKeeper badStart = block;
    badStart.m_ptOpenStart = CTextPoint(0, -1);
    for (const SBracketKeeper& b : {SBracketKeeper(), unusable, badStart})
    {
        view.Select(3, 1, 5, 1);
        keeper.m_bracket = b;
        MoveByBlock(view.pView, keeper, EBlockMove::SelectOuter);
        EXPECT_EQ(view.Selection()->GetSel().begin.GetPos(), CTextPoint(3, 1));
        EXPECT_EQ(view.Selection()->GetSel().end.GetPos(), CTextPoint(5, 1));
    }
}

TEST(PairSelection, AttributeValueAndWholeAttributeTable)
{
    const std::wstring sText = L"<a href=\"xy\" title='t'>\n";
    SEditView view(sText);
    CFakeParserComponent parser;
    const auto& r = parser.m_regions;
    const SSemanticTreeNode element(L"a", r.m_pXml->m_pElement->m_pName, 0, 0, 23, 0,
                                    QM::SyntaxParser::XML_ELEMENT);
    const SSemanticTreeNode tag(L"a", r.m_pXml->m_pElement->m_pName, 0, 0, 23, 0,
                                QM::SyntaxParser::XML_COMPLETE_START_TAG);
    // Nodes the parser itself may deliver: a name with the blank before it, and its value.
    const SSemanticTreeNode name(L"href", r.m_pXml->m_pElement->m_pAttrName, 2, 0, 12, 0, 9);
    const SSemanticTreeNode value(L"xy", r.m_pXml->m_pElement->m_pAttribute->m_pValue, 8, 0, 12, 0, 11);
    const SSemanticTreeNode unquoted(L"zz", r.m_pXml->m_pElement->m_pAttribute->m_pValue, 8, 0, 12, 0, 11);
    struct SCase
    {
        const char* szName;
        std::vector<SSemanticTreeNode> aPath;
        CTextPoint caret;
        bool bWithName;
        CTextPoint begin;
        CTextPoint end;
    };
    const CTextPoint kUnchanged{-1, -1};
    const SCase aCases[] = {
        {"the value, found by the tag lookup, without quotes",
         {element, tag},
         {10, 0},
         false,
         {9, 0},
         {11, 0}},
        {"the whole attribute, found by the tag lookup", {element, tag}, {10, 0}, true, {3, 0}, {12, 0}},
        {"the single-quoted value", {element, tag}, {21, 0}, false, {20, 0}, {21, 0}},
        {"in the tag name: no attribute", {element, tag}, {1, 0}, false, kUnchanged, kUnchanged},
        {"after an attribute and a blank: none", {element, tag}, {13, 0}, true, kUnchanged, kUnchanged},
        {"not in a tag", {element}, {10, 0}, false, kUnchanged, kUnchanged},
        {"no structure at all", {}, {10, 0}, true, kUnchanged, kUnchanged},
        {"the parser's own nodes; blanks before the name left out",
         {element, name, value},
         {10, 0},
         true,
         {3, 0},
         {12, 0}},
        {"a value whose text is not in its range keeps the selection",
         {element, name, unquoted},
         {10, 0},
         false,
         kUnchanged,
         kUnchanged},
        // Nothing before the value node to take the name from: nothing to select.
        {"a value node alone, with its name", {value}, {10, 0}, true, kUnchanged, kUnchanged},
        {"a value node alone, value only", {value}, {10, 0}, false, {9, 0}, {11, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        view.Select(c.caret.x, c.caret.y, c.caret.x, c.caret.y);
        parser.m_keeper.m_sLanguage = L"HTML";
        parser.m_keeper.m_aPath = c.aPath;
        SelectAttribute(view.pView, parser.m_keeper, &parser.m_regions, c.bWithName);
        const SViewRange sel = view.Selection()->GetSel();
        EXPECT_EQ(sel.begin.GetPos(), c.begin == kUnchanged ? c.caret : c.begin);
        EXPECT_EQ(sel.end.GetPos(), c.end == kUnchanged ? c.caret : c.end);
    }
}

TEST(PairSelection, HostCommandsAndTheirHotKeys)
{
    ExpectHostCommands({
        {L"Move to start of block", L"CMovToStartPairCmd", 219, 2},
        {L"Move to end of block", L"CMovToEndPairCmd", 221, 2},
        {L"Select to start of block", L"CSelToStartPairCmd", 219, 3},
        {L"Select to end of block", L"CSelToEndPairCmd", 221, 3},
        {L"Select block", L"CSelectPairCmd", 81, 2},
        {L"Select block with bracket", L"CSelPairBracketCmd", 81, 3},
        {L"Select attribute with value", L"CSelectAttributeCmd", 69, 3},
        {L"Select attribute value", L"CSelectAttrValueCmd", 69, 6},
    });
    // The document menu's Edit popup holds them in two submenus; View has the zoom commands.
    QM::SDK::IMenu* pMenu = Host().GetMainFrame()->GetDefaultMenu();
    for (const wchar_t* szPopup : {L"Move Line", L"Pair selection"})
        EXPECT_NO_THROW(pMenu->GetItem({L"&Edit", szPopup})) << Win::ToUtf8(szPopup);
    EXPECT_NO_THROW(pMenu->GetItem({L"&View", L"Zoom"}));
}

} // namespace
} // namespace QM::Editor::Test
