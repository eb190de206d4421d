// Code folding in the running host: the text view's folding manager with the real edit view and
// view buffer of Editor.so, blocks from the parser document's bracket trees (a stand-in parser
// gives them until the semantic parsers exist), the margin, the commands, the block tool tip
// and the changed-lines margin.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/CodeColapsing/tests/FoldingStandIns.h"

#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/CodeColapsing/CCToolTipHandler.h"
#include "Quillmere/View/CodeColapsing/CccViewItem.h"
#include "Quillmere/View/CodeColapsing/CodeColapsingFiller.h"
#include "Quillmere/View/CodeColapsing/CodeColapsingManager.h"
#include "Quillmere/View/CodeColapsing/CodeCollapsingCmd.h"
#include "Quillmere/View/CodeColapsing/CodeCollapsingHandler.h"
#include "Quillmere/View/CodeColapsing/LineTracker.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/CmdUI.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace DocTest;
using namespace FoldingTest;
using QM::Base::CTextPoint;
using QM::SDK::CccBlock;

namespace
{

// 0 <?php
// 1 function a($x)
// 2 {
// 3     if ($x) {
// 4         echo 1;
// 5     } else {
// 6         echo 2;
// 7     } echo 3;
// 8     return $x;
// 9 }
// 10 echo a(1);
const char* const kPhp = "<?php\n"
                         "function a($x)\n"
                         "{\n"
                         "    if ($x) {\n"
                         "        echo 1;\n"
                         "    } else {\n"
                         "        echo 2;\n"
                         "    } echo 3;\n"
                         "    return $x;\n"
                         "}\n"
                         "echo a(1);";

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

class FoldingTest : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_pParser = std::make_shared<CStandInParser>();
        m_pSwap = std::make_unique<QM::Testing::CParserComponentSwap>(Host(), m_pParser);
    }
    void TearDown() override
    {
        CDocFixture::TearDown();
        m_pSwap.reset();
    }

    // Opens the text as a PHP file whose blocks the parser reports at once.
    void OpenFolded(const std::string& text, const std::wstring& sName = L"f.php")
    {
        m_pParser->m_brackets[L"PHP"] = BracketsOf(Wide(text));
        m_pDoc = Open(sName, text);
        ASSERT_NE(m_pDoc, nullptr);
        m_pView = ViewOf(m_pDoc);
        ASSERT_NE(m_pView, nullptr);
        m_pView->GetCWnd()->GetParent()->MoveWindow(Win::RECT{0, 0, 600, 400});
        m_pView->MoveWindow(Win::RECT{0, 0, 600, 400});
        Pump(20);
        m_pEdit = m_pView->GetViewEdit();
        m_pManager = dynamic_cast<CCodeColapsingManager*>(m_pView->GetCodeColapsingManager());
        ASSERT_NE(m_pManager, nullptr);
        m_nLine = m_pEdit->GetCharSizeInfo()->GetDefaultCharSize().cy;
        m_pParser->Parsed();
    }

    int ViewLines() { return m_pEdit->GetViewBuffer()->GetLinesCount(); }
    // The first view line of a document line, wherever wrapping and folds put it; -1 when hidden.
    int ViewLineOfDocLine(int nDocLine)
    {
        for (int n = 0; n < ViewLines(); ++n)
            if ((*(m_pEdit->GetViewBuffer()->LineBegin() + n)).DocStartPos().y == nDocLine)
                return n;
        return -1;
    }
    int DocLines() { return m_pEdit->GetDocBuffer()->GetLinesCount(); }
    // A view line's text, a placeholder written "[...]".
    std::wstring ViewText(int nLine)
    {
        const QM::Editor::CViewLine& line = *(m_pEdit->GetViewBuffer()->LineBegin() + nLine);
        std::wstring s;
        for (const QM::Editor::SViewCharData& cell : line.Cells())
            s += cell.ch == 1 ? std::wstring(L"[...]") : std::wstring(1, cell.ch);
        return s;
    }
    std::vector<std::wstring> AllViewText()
    {
        std::vector<std::wstring> a;
        for (int i = 0; i < ViewLines(); ++i)
            a.push_back(ViewText(i));
        return a;
    }
    int BlockAt(int x, int y)
    {
        const std::vector<CccBlock>& a = m_pManager->GetBlocks();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].nStartX == x && a[i].nStartY == y)
                return int(i);
        return -1;
    }
    bool Collapsed(int x, int y)
    {
        const int i = BlockAt(x, y);
        return i >= 0 && m_pManager->GetBlocks()[i].nCollapsed;
    }
    CTextPoint Caret() { return m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos(); }
    void SetCaret(int x, int y)
    {
        QM::Editor::CTextIterator it = m_pEdit->GetDocBuffer()->Begin();
        it.SetPos(x, y);
        QM::Editor::IViewBuffer* pBuffer = m_pEdit->GetViewBuffer();
        m_pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*pBuffer, QM::Editor::SDocRange(it, it)), true);
    }
    // A click on the folding margin beside the view line.
    void ClickMargin(int nViewLine)
    {
        QTest::mouseClick(m_pView->GetWidget(), Qt::LeftButton, {},
                          QPoint(MarginRight() - 5, nViewLine * m_nLine + m_nLine / 2));
        Pump(5);
    }
    // The folding margin's right edge, wherever the screen laid it out among the view's other
    // margins (the debugger's breakpoint margin comes after it).
    int MarginRight()
    {
        const CccViewItem* pMargin = m_pManager->GetMargin();
        return pMargin ? pMargin->GetRect().right : m_pEdit->GetViewScreen()->GetTextScreen()->GetRect().left;
    }
    void Insert(int x, int y, const std::wstring& s)
    {
        QM::Editor::CTextIterator it = m_pEdit->GetDocBuffer()->Begin();
        it.SetPos(x, y);
        m_pEdit->GetDocBuffer()->InsertText(it, s);
    }
    void Delete(int x1, int y1, int x2, int y2)
    {
        QM::Editor::CTextIterator from = m_pEdit->GetDocBuffer()->Begin();
        QM::Editor::CTextIterator to = m_pEdit->GetDocBuffer()->Begin();
        from.SetPos(x1, y1);
        to.SetPos(x2, y2);
        m_pEdit->GetDocBuffer()->DeleteText(from, to);
    }
    // The view shows every shown document line once, and nothing of a hidden one.
    // (The last line of a collapsed block is shown, but on the view line of the block's first.)
    void ExpectViewMatchesVisibility()
    {
        EXPECT_EQ(int(m_pManager->GetVisibility().size()), DocLines());
        int nOwnLines = 0;
        CccBlock block;
        for (int d = 0; d < DocLines(); ++d)
            if (m_pManager->IsLineShown(d) &&
                (m_pManager->IsPositionVisible(0, d) || m_pManager->FindCollapsedBlockAt(0, d, block)))
                ++nOwnLines;
        EXPECT_EQ(ViewLines(), nOwnLines);
        // Each shown line maps to its place among the shown ones and back; a hidden one to 0.
        int nShown = 0;
        for (int d = 0; d < DocLines(); ++d)
        {
            if (m_pManager->IsLineShown(d))
            {
                EXPECT_EQ(m_pManager->MapLine(d, true), nShown) << "document line " << d;
                EXPECT_EQ(m_pManager->MapLine(nShown, false), d) << "shown line " << nShown;
                ++nShown;
            }
            else
                EXPECT_EQ(m_pManager->MapLine(d, true), 0) << "hidden document line " << d;
        }
    }

    std::shared_ptr<CStandInParser> m_pParser;
    std::unique_ptr<QM::Testing::CParserComponentSwap> m_pSwap;
    CQuillmereDoc* m_pDoc = nullptr;
    CQuillmereView* m_pView = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
    CCodeColapsingManager* m_pManager = nullptr;
    int m_nLine = 0;
};

} // namespace

TEST_F(FoldingTest, BlocksComeFromTheBracePairsAfterAParse)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded(kPhp));
    // The function body, the if branch and the else branch; "(...)" pairs fold nothing.
    const std::vector<CccBlock>& a = m_pManager->GetBlocks();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ((std::vector<int>{a[0].nStartX, a[0].nStartY, a[0].nEndX, a[0].nEndY}), (std::vector<int>{0, 2, 1, 9}));
    EXPECT_EQ((std::vector<int>{a[1].nStartX, a[1].nStartY, a[1].nEndX, a[1].nEndY}), (std::vector<int>{12, 3, 5, 5}));
    EXPECT_EQ((std::vector<int>{a[2].nStartX, a[2].nStartY, a[2].nEndX, a[2].nEndY}), (std::vector<int>{11, 5, 5, 7}));
    EXPECT_EQ(a[0].sPlaceholder, L"...");
    EXPECT_FALSE(m_pManager->AreBlocksStale());
    ExpectViewMatchesVisibility();
}

TEST_F(FoldingTest, AMarginClickCollapsesAndExpandsWithTheCaretKeptRight)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded(kPhp));
    SetCaret(9, 6); // inside the else branch
    ClickMargin(5);
    ASSERT_TRUE(Collapsed(11, 5));
    // Line 5 shows the branch's placeholder and the rest of line 7; lines 6 and 7 have no line.
    EXPECT_EQ(ViewLines(), 9);
    EXPECT_EQ(ViewText(5), L"    } else [...] echo 3;");
    EXPECT_EQ(ViewText(6), L"    return $x;");
    // The caret was hidden: it stands at the block's start, shown on the placeholder.
    EXPECT_EQ(Caret(), CTextPoint(11, 5));
    ExpectViewMatchesVisibility();
    // The caret moves through the placeholder to the text after it.
    SetCaret(7, 7);
    EXPECT_EQ(Caret(), CTextPoint(7, 7));
    EXPECT_EQ(m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetPos().y, 5);

    ClickMargin(5);
    EXPECT_FALSE(Collapsed(11, 5));
    EXPECT_EQ(ViewLines(), 11);
    EXPECT_EQ(ViewText(7), L"    } echo 3;");
    EXPECT_EQ(Caret(), CTextPoint(7, 7));
    ExpectViewMatchesVisibility();

    // A click beside a line that starts no block does nothing.
    ClickMargin(4);
    EXPECT_EQ(m_pManager->GetCollapsedRanges().size(), 0u);
}

TEST_F(FoldingTest, CollapsingABlockThatEndsWhereACollapsedOneStartsOpensThatOneFirst)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded(kPhp));
    ClickMargin(5); // the else branch
    ASSERT_TRUE(Collapsed(11, 5));
    ClickMargin(3); // the if branch, which ends on line 5
    EXPECT_TRUE(Collapsed(12, 3));
    EXPECT_FALSE(Collapsed(11, 5));
    EXPECT_EQ(ViewText(3), L"    if ($x) [...] else {");
    ExpectViewMatchesVisibility();
}

TEST_F(FoldingTest, EditsBeforeInsideAndAfterACollapsedBlockKeepItsLines)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded(kPhp));
    ClickMargin(3);
    ASSERT_TRUE(Collapsed(12, 3));
    // Before: two new lines push the block down.
    Insert(0, 1, L"// one\n// two\n");
    EXPECT_TRUE(Collapsed(12, 5));
    EXPECT_EQ(ViewText(5), L"    if ($x) [...] else {");
    ExpectViewMatchesVisibility();
    // Before, on the block's own first line: the block moves right.
    Insert(4, 5, L"xx");
    EXPECT_TRUE(Collapsed(14, 5));
    EXPECT_EQ(ViewText(5), L"    xxif ($x) [...] else {");
    ExpectViewMatchesVisibility();
    // Inside (hidden text, as a search and replace would change it): the block stays collapsed.
    Insert(8, 6, L"\n        echo 0;");
    EXPECT_TRUE(Collapsed(14, 5));
    EXPECT_EQ(m_pManager->GetBlocks()[BlockAt(14, 5)].nEndY, 8);
    EXPECT_EQ(ViewText(5), L"    xxif ($x) [...] else {");
    ExpectViewMatchesVisibility();
    // After: below the block nothing of it changes.
    Insert(0, 13, L"\n");
    EXPECT_TRUE(Collapsed(14, 5));
    ExpectViewMatchesVisibility();
    // A deletion that takes the block's start away drops the block; its lines come back.
    Delete(0, 5, 0, 6);
    EXPECT_EQ(BlockAt(14, 5), -1);
    EXPECT_EQ(m_pManager->GetCollapsedRanges().size(), 0u);
    EXPECT_EQ(ViewLines(), DocLines());
    ExpectViewMatchesVisibility();
}

// A seeded run of margin clicks (collapsing and expanding, nested blocks too) and comment lines
// typed and deleted before, inside and after the blocks: at every step the view shows each shown
// line once and the line tables map every line as a walk over the shown ones does, whether some
// block is collapsed (the tables built) or none (every line its own).
TEST_F(FoldingTest, ClicksAndLineEditsInAnyOrderKeepTheShownLinesAndTheirMap)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded(kPhp));
    std::mt19937 random(1031);
    std::vector<int> aComments;
    int nCollapsedSeen = 0;
    for (int nStep = 0; nStep < 120; ++nStep)
    {
        SCOPED_TRACE("step " + std::to_string(nStep));
        const unsigned nKind = random() % 4;
        if (nKind < 2)
            ClickMargin(static_cast<int>(random() % static_cast<unsigned>(ViewLines())));
        else if (nKind == 2 || aComments.empty())
        {
            const int y = 1 + static_cast<int>(random() % static_cast<unsigned>(DocLines() - 1));
            Insert(0, y, L"// c\n");
            for (int& c : aComments)
                if (c >= y)
                    ++c;
            aComments.push_back(y);
        }
        else
        {
            const std::size_t i = random() % aComments.size();
            const int y = aComments[i];
            Delete(0, y, 0, y + 1);
            aComments.erase(aComments.begin() + static_cast<std::ptrdiff_t>(i));
            for (int& c : aComments)
                if (c > y)
                    --c;
        }
        Pump(5);
        if (!m_pManager->GetCollapsedRanges().empty())
            ++nCollapsedSeen;
        ASSERT_NO_FATAL_FAILURE(ExpectViewMatchesVisibility());
        if (HasFailure())
            return;
    }
    EXPECT_GT(nCollapsedSeen, 20) << "the run folded blocks";
    EXPECT_LT(nCollapsedSeen, 120) << "the run had every block open at times";
}

TEST_F(FoldingTest, TypingBracesMarksTheBlocksForTheNextParseAndOtherTextDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded(kPhp));
    Insert(0, 10, L"x");
    EXPECT_FALSE(m_pManager->AreBlocksStale());
    Insert(0, 10, L"}");
    EXPECT_TRUE(m_pManager->AreBlocksStale());
    // At the next parse end the blocks are collected again; a collapsed block whose end changed
    // comes back open, one that kept its end stays collapsed.
    ClickMargin(3);
    ClickMargin(2);
    ASSERT_TRUE(Collapsed(0, 2));
    std::wstring sText = m_pEdit->GetDocBuffer()->GetText(L"\n");
    m_pParser->m_brackets[L"PHP"] = BracketsOf(sText);
    m_pParser->Parsed();
    EXPECT_FALSE(m_pManager->AreBlocksStale());
    EXPECT_TRUE(Collapsed(0, 2));
    ExpectViewMatchesVisibility();
}

TEST_F(FoldingTest, DeletingTheTextBetweenTwoCollapsedBlocksOpensTheSecond)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded("<?php\nif ($a) {\n  b();\n}\nif ($c) {\n  d();\n}\n"));
    ClickMargin(1);
    ClickMargin(2); // the second block's line, now the view's line 2
    ASSERT_TRUE(Collapsed(8, 1));
    ASSERT_TRUE(Collapsed(8, 4));
    // Joining line 3 (the first block's end) with line 4 (the second's start).
    Delete(1, 3, 0, 4);
    EXPECT_TRUE(Collapsed(8, 1));
    EXPECT_FALSE(Collapsed(9, 3));
    ExpectViewMatchesVisibility();
}

TEST_F(FoldingTest, CollapseAllLeavesElseBranchesAndInnerBlocksOpenAndExpandAllOpensEverything)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded("<?php\nif ($a) {\n  if ($b) {\n    c();\n  }\n} else {\n  d();\n}\necho 1;"));
    CCollapseAllBlocksCmd collapseAll(&Host());
    CExpandAllBlocksCmd expandAll(&Host());
    collapseAll.Execute(0);
    EXPECT_TRUE(Collapsed(8, 1));
    EXPECT_FALSE(Collapsed(10, 2));
    EXPECT_FALSE(Collapsed(7, 5));
    EXPECT_EQ(AllViewText(), (std::vector<std::wstring>{L"<?php", L"if ($a) [...] else {", L"  d();", L"}", L"echo 1;"}));
    ExpectViewMatchesVisibility();
    expandAll.Execute(0);
    EXPECT_EQ(m_pManager->GetCollapsedRanges().size(), 0u);
    EXPECT_EQ(ViewLines(), DocLines());
    EXPECT_EQ(ViewText(4), L"  }");
    // The manager's own collapse-all folds every block of more than one line that is in sight.
    m_pManager->CollapseAll();
    EXPECT_EQ(m_pManager->GetCollapsedRanges().size(), 2u);
    EXPECT_EQ(AllViewText(), (std::vector<std::wstring>{L"<?php", L"if ($a) [...] else [...]", L"echo 1;"}));
    ExpectViewMatchesVisibility();
    m_pManager->ExpandAll();
    EXPECT_EQ(ViewLines(), DocLines());
}

TEST_F(FoldingTest, CollapseBlockFoldsTheInnermostBlockAroundTheCaretOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded(kPhp));
    CCollapseBlockCmd collapse(&Host());
    CExpandBlockCmd expand(&Host());
    SetCaret(10, 4);
    collapse.Execute(0);
    EXPECT_TRUE(Collapsed(12, 3));
    EXPECT_FALSE(Collapsed(0, 2));
    EXPECT_EQ(Caret(), CTextPoint(12, 3));
    const std::vector<std::wstring> aAfterFirst = AllViewText();
    collapse.Execute(0); // the caret now stands at the block's start, still inside it
    EXPECT_EQ(AllViewText(), aAfterFirst);
    expand.Execute(0);
    EXPECT_FALSE(Collapsed(12, 3));
    EXPECT_EQ(ViewLines(), DocLines());
    // The command names and keys under which the hot keys are kept.
    EXPECT_EQ(collapse.GetCommandName(), L"CCollapseBlockCmd");
    EXPECT_EQ(expand.GetCommandName(), L"CCodeCollapsingCmd");
    EXPECT_EQ(expand.GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{107, 2}}));
    EXPECT_EQ(CCollapseAllBlocksCmd(&Host()).GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{109, 3}}));
}

TEST_F(FoldingTest, WithFoldingTurnedOffEverythingOpensAndTheMarginIgnoresClicks)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded(kPhp));
    ClickMargin(3);
    ASSERT_TRUE(Collapsed(12, 3));
    QM::Editor::ISettings* pSettings = m_pEdit->GetSettings();
    pSettings->sigCodeFoldingChanged(false);
    EXPECT_FALSE(Collapsed(12, 3));
    EXPECT_EQ(ViewLines(), DocLines());
    ClickMargin(3);
    EXPECT_FALSE(Collapsed(12, 3));
    pSettings->sigCodeFoldingChanged(true);
    EXPECT_EQ(m_pManager->GetCollapsedRanges().size(), 0u);
    ClickMargin(3);
    EXPECT_TRUE(Collapsed(12, 3));
}

TEST_F(FoldingTest, ReplacingTheWholeTextWhileBlocksAreCollapsedSizesTheTableAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded(kPhp));
    ClickMargin(2);
    ASSERT_TRUE(Collapsed(0, 2));
    EXPECT_NO_THROW(m_pDoc->GetController()->SetText(L"<?php\necho 1;"));
    EXPECT_EQ(m_pManager->GetBlocks().size(), 0u);
    EXPECT_EQ(ViewLines(), 2);
    ExpectViewMatchesVisibility();
    EXPECT_TRUE(m_pManager->AreBlocksStale());
}

TEST_F(FoldingTest, RangesKeptForAReopenedFileCollapseAtTheFirstParse)
{
    m_pParser->m_brackets[L"PHP"] = BracketsOf(Wide(kPhp));
    CQuillmereDoc* pDoc = Open(L"r.php", kPhp);
    ASSERT_NE(pDoc, nullptr);
    m_pView = ViewOf(pDoc);
    m_pEdit = m_pView->GetViewEdit();
    m_pManager = dynamic_cast<CCodeColapsingManager*>(m_pView->GetCodeColapsingManager());
    // The else branch lies inside the function: only the outer range is kept.
    m_pManager->SetRangesToRestore({{0, 2, 1, 9}, {11, 5, 5, 7}});
    ASSERT_EQ(m_pManager->GetRangesToRestore().size(), 1u);
    m_pParser->Parsed();
    EXPECT_TRUE(Collapsed(0, 2));
    EXPECT_EQ(m_pManager->GetCollapsedRanges(), (std::vector<QM::SDK::SFoldRange>{{0, 2, 1, 9}}));
    EXPECT_EQ(ViewText(2), L"[...]");
    EXPECT_TRUE(m_pManager->GetRangesToRestore().empty());
}

TEST_F(FoldingTest, WordWrapPutsAPlaceholderThatDoesNotFitOnTheNextViewLine)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded("<?php\nif ($aaaa) {\n  b();\n}"));
    const int nChar = m_pEdit->GetCharSizeInfo()->GetDefaultCharSize().cx;
    ClickMargin(1);
    ASSERT_TRUE(Collapsed(11, 1));
    QM::SDK::CccBlock block = m_pManager->GetBlocks()[0];
    // A filler as the view buffer makes it, over a wrap width where "if ($aaaa) " fits but the
    // placeholder after it does not.
    std::unique_ptr<QM::Editor::IFiller> pFiller(
        static_cast<QM::Editor::IFiller*>(new CCodeColapsingWWFiller(m_pManager, m_pEdit->GetCharSizeInfo(), 12 * nChar)));
    QM::Editor::CLineIterator line = m_pEdit->GetDocBuffer()->LineBegin() + 1;
    std::vector<QM::Editor::CViewLine*> aLines = pFiller->Fill(line, nullptr, 0);
    ASSERT_EQ(aLines.size(), 2u);
    EXPECT_TRUE(aLines[0]->m_bFirstViewLine);
    EXPECT_TRUE(aLines[0]->m_bWrapped);
    EXPECT_FALSE(aLines[1]->m_bFirstViewLine);
    EXPECT_EQ(aLines[1]->Cells().size(), 1u);
    EXPECT_EQ(aLines[1]->Cells()[0].ch, 1);
    // A hidden line gives nothing, with word wrap as without.
    QM::Editor::CLineIterator hidden = m_pEdit->GetDocBuffer()->LineBegin() + 2;
    std::vector<QM::Editor::CViewLine*> aNone = pFiller->Fill(hidden, aLines[1], 0);
    EXPECT_TRUE(aNone.empty());
    for (QM::Editor::CViewLine* p : aLines)
        delete p;
    (void)block;
}

TEST_F(FoldingTest, ARightToLeftRunIsLaidOutReversedWithItsTrailingBlanksAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded("x\xd8\xa7\xd8\xa8 \xd8\xaa  y"));
    // "x", three Arabic letters with a blank between the second and third, two blanks, "y".
    const QM::Editor::CViewLine& line = *(m_pEdit->GetViewBuffer()->LineBegin() + 0);
    std::wstring sView;
    for (const QM::Editor::SViewCharData& cell : line.Cells())
        sView += cell.ch;
    EXPECT_EQ(sView, std::wstring(L"x\u062a \u0628\u0627  y"));
    ASSERT_GE(line.Zones().size(), 3u);
    EXPECT_EQ(line.Zones()[1].nKind, QM::Editor::kZoneReversed);
    EXPECT_EQ(line.Zones()[1].docStart, CTextPoint(1, 0));
    EXPECT_EQ(line.Zones()[1].docEnd, CTextPoint(5, 0));
    EXPECT_EQ(line.Cells()[1].nRtlDocX, 4);
    EXPECT_EQ(line.Zones()[2].nKind, QM::Editor::kZoneLinear);
}

TEST_F(FoldingTest, TheToolTipOfAPlaceholderShowsTheBlocksText)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded(kPhp));
    ClickMargin(3);
    auto pTip = m_pManager->GetToolTipHandler();
    ASSERT_TRUE(pTip);
    const int nChar = m_pEdit->GetCharSizeInfo()->GetDefaultCharSize().cx;
    QM::Editor::CViewTextIterator it = m_pEdit->GetViewBuffer()->Begin();
    it.SetPos(12, 3);
    const QM::Editor::SViewCharData cell = *it;
    ASSERT_EQ(cell.ch, 1);
    const Win::POINT pt = m_pEdit->GetTextProcessor()->GetVisible()->TextToClient(cell.rc.left + 2, cell.rc.top + 2);
    if (Host().GetActiveViewEdit() == m_pEdit)
    {
        ASSERT_TRUE(pTip->CheckPosition(pt.x, pt.y));
        EXPECT_EQ(pTip->GetText(), L"{<br>        echo 1;<br>    }");
        EXPECT_FALSE(pTip->CheckPosition(pt.x - 3 * nChar, pt.y));
    }
    // Long blocks show their first ten lines and their last; markup is escaped once.
    std::wstring sLong;
    for (int i = 1; i <= 25; ++i)
        sLong += L"l" + std::to_wstring(i) + (i < 25 ? L"\n" : L"");
    EXPECT_EQ(CCCToolTipHandler::MakeText(sLong),
              L"l1<br>l2<br>l3<br>l4<br>l5<br>l6<br>l7<br>l8<br>l9<br>l10<br><br>...<br><br>l25");
    EXPECT_EQ(CCCToolTipHandler::MakeText(L"{ $a && $b < 1 > 0 }"), L"{ $a &amp;&amp; $b &lt; 1 &gt; 0 }");
}

TEST_F(FoldingTest, TheTagHandlerFoldsCompleteElementsUnderTheirTagStart)
{
    m_pParser->m_brackets.clear();
    CSemanticTree tree;
    tree.append_top(SSemanticTreeNode(L"my-tag:x", nullptr, 0, 0, 11, 2, XML_CLOSED_ELEMENT));
    tree.append_top(SSemanticTreeNode(L"b", nullptr, 0, 3, 4, 3, XML_ELEMENT));
    m_pParser->m_markup[L"XML"] = tree;
    m_pDoc = Open(L"t.xml", "<my-tag:x a=\"1\">\n  text\n</my-tag:x>\n<b/>");
    ASSERT_NE(m_pDoc, nullptr);
    m_pView = ViewOf(m_pDoc);
    m_pEdit = m_pView->GetViewEdit();
    m_pManager = dynamic_cast<CCodeColapsingManager*>(m_pView->GetCodeColapsingManager());
    m_pParser->Parsed();
    ASSERT_EQ(m_pManager->GetBlocks().size(), 1u);
    EXPECT_EQ(m_pManager->GetBlocks()[0].sPlaceholder, L"<my-tag:x\\>");
    CCodeCollapsingHandler* pXml = m_pManager->GetXmlHandler();
    // What makes the blocks worth collecting again after an edit.
    EXPECT_TRUE(pXml->NeedsRecomputeOnInsert(L"<"));
    EXPECT_FALSE(pXml->NeedsRecomputeOnInsert(L"x\n"));
    EXPECT_TRUE(pXml->NeedsRecomputeOnDelete(L"\n"));
    CCCBracketMngr php(m_pEdit, m_pDoc);
    EXPECT_TRUE(php.NeedsRecomputeOnInsert(L"}"));
    EXPECT_FALSE(php.NeedsRecomputeOnInsert(L"x"));
    EXPECT_FALSE(php.NeedsRecomputeOnDelete(L"\n"));
}

// A line break taken away marks the blocks for collecting again only where it lies within what a
// tag block's placeholder read: its tag start and the name after it, blanks between them
// included, and the character that ended the name. Joined elsewhere (in a large file, most
// lines), the blocks are moved and the placeholders stay as they read.
TEST_F(FoldingTest, ALineJoinedOutsideATagsPlaceholderLeavesTheBlocksToBeMoved)
{
    // Line 0 "<div" (the name ends at the line break), line 3 "<" and the name " p" a line later;
    // a brace pair on lines 7-9.
    const std::string text = "<div\n"
                             "class=\"a\">\n"
                             "text\n"
                             "<\n"
                             " p>x\n"
                             "</p></div>\n"
                             "<?php\n"
                             "if ($a) {\n"
                             "  echo 1;\n"
                             "}\n"
                             "\n";
    struct SCase
    {
        const char* szWhat;
        CTextPoint from, to;
        bool bStale;
    };
    const SCase aCases[] = {
        {"the break that ends the div's name", {4, 0}, {0, 1}, true},
        {"a break inside the div after its name", {10, 1}, {0, 2}, false},
        {"the break between the p's \"<\" and its name", {1, 3}, {0, 4}, true},
        {"a break inside the brace pair", {9, 7}, {0, 8}, false},
        {"a break after every block", {1, 9}, {0, 10}, false},
        {"two lines with a \"<\" among them", {3, 2}, {1, 3}, true},
        {"the text of a line, no break", {0, 2}, {2, 2}, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        CSemanticTree tree;
        tree.append_top(SSemanticTreeNode(L"div", nullptr, 0, 0, 10, 5, XML_CLOSED_ELEMENT));
        tree.append_top(SSemanticTreeNode(L"p", nullptr, 0, 3, 4, 5, XML_CLOSED_ELEMENT));
        m_pParser->m_markup[L"XML"] = tree;
        ASSERT_NO_FATAL_FAILURE(OpenFolded(text, L"join.php"));
        std::vector<std::wstring> aPlaceholders;
        for (const CccBlock& b : m_pManager->GetBlocks())
            aPlaceholders.push_back(b.sPlaceholder);
        ASSERT_EQ(aPlaceholders, (std::vector<std::wstring>{L"<div\\>", L"<\n p\\>", L"..."}));
        ASSERT_FALSE(m_pManager->AreBlocksStale());
        QM::Editor::IDocBuffer* pBuffer = m_pDoc->GetController()->GetDocBuffer();
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(c.from.x, c.from.y);
        QM::Editor::CTextIterator to = pBuffer->Begin();
        to.SetPos(c.to.x, c.to.y);
        pBuffer->DeleteText(from, to);
        EXPECT_EQ(m_pManager->AreBlocksStale(), c.bStale);
        CloseAllDocuments();
    }
}

TEST_F(FoldingTest, BlocksOfBracesAndOfTagsComeInTheOrderOfTheirStarts)
{
    // Tags around and between PHP blocks: each handler gives its own blocks, and the view keeps
    // them all in the order of their starts, as the margin and the searches for a block read them.
    const std::string text = "<div>\n"
                             "<?php if ($a) {\n"
                             "  echo 1;\n"
                             "} ?>\n"
                             "<p>\n"
                             "x\n"
                             "</p>\n"
                             "<?php function f() { if ($b) {\n"
                             "} }\n"
                             "?></div>";
    CSemanticTree tree;
    tree.append_top(SSemanticTreeNode(L"div", nullptr, 0, 0, 6, 9, XML_CLOSED_ELEMENT));
    tree.append_top(SSemanticTreeNode(L"p", nullptr, 0, 4, 4, 6, XML_CLOSED_ELEMENT));
    m_pParser->m_markup[L"XML"] = tree;
    ASSERT_NO_FATAL_FAILURE(OpenFolded(text));
    std::vector<std::pair<int, int>> aStarts;
    for (const CccBlock& block : m_pManager->GetBlocks())
        aStarts.emplace_back(block.nStartY, block.nStartX);
    const std::vector<std::pair<int, int>> aExpected{{0, 0}, {1, 14}, {4, 0}, {7, 19}, {7, 29}};
    EXPECT_EQ(aStarts, aExpected);
}

TEST_F(FoldingTest, EachBracketHandlerReadsOnlyItsOwnLanguageAndOnlyClosedBraces)
{
    const std::string text = "<?php\nf(1,\n  2);\nif ($a) {\n  x();\n}\n<script>\nfunction g() {\n}\n{ never\n";
    ASSERT_NO_FATAL_FAILURE(OpenFolded(text));
    // The PHP tree holds the whole text's pairs here; give JS only the script's function.
    CBracketTree all = BracketsOf(Wide(text));
    CBracketTree js;
    for (decltype(all.begin()) n = all.begin()->first_child; n; n = n->next_sibling)
        if (n->data.m_ptOpenStart.y >= 7)
            js.append_child(js.begin(), n->data);
    m_pParser->m_brackets[L"JS"] = js;
    std::vector<CccBlock> aBlocks;
    CJSCCHandler jsHandler(m_pEdit, m_pDoc);
    jsHandler.CollectBlocks(aBlocks, 0);
    ASSERT_EQ(aBlocks.size(), 1u);
    EXPECT_EQ(aBlocks[0].nStartY, 7);
    aBlocks.clear();
    CCSSCCHandler cssHandler(m_pEdit, m_pDoc);
    cssHandler.CollectBlocks(aBlocks, 0);
    EXPECT_TRUE(aBlocks.empty());
    CCCBracketMngr phpHandler(m_pEdit, m_pDoc);
    phpHandler.CollectBlocks(aBlocks, 0);
    // The call's parentheses and the unmatched brace give nothing.
    ASSERT_EQ(aBlocks.size(), 2u);
    EXPECT_EQ(aBlocks[0].nStartY, 3);
    EXPECT_EQ(aBlocks[1].nStartY, 7);
    // Where the document lists its semantic parsers, a language without one folds nothing,
    // whatever the keeper still holds for it.
    m_pParser->m_aParsers = {std::make_shared<CNamedSemanticParser>(L"JS")};
    aBlocks.clear();
    phpHandler.CollectBlocks(aBlocks, 0);
    EXPECT_TRUE(aBlocks.empty());
    jsHandler.CollectBlocks(aBlocks, 0);
    EXPECT_EQ(aBlocks.size(), 1u);
}

TEST_F(FoldingTest, ChangedLinesAreMarkedYellowUntilSavedAndGreenAfter)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded("<?php\necho 1;\necho 2;\n"));
    CLineTracker& tracker = m_pView->GetLineTracker();
    EXPECT_FALSE(tracker.IsLineChanged(1));
    Insert(7, 1, L"0");
    EXPECT_TRUE(tracker.IsLineChanged(1));
    EXPECT_FALSE(tracker.IsLineSaved(1));
    // The colour of the bar beside a view line: 0 when there is none.
    auto barAt = [&](int nViewLine)
    {
        m_pView->GetWidget()->repaint();
        const QImage image = m_pView->GetWidget()->grab().toImage();
        for (int x = 0; x < MarginRight() + 3; ++x)
        {
            const unsigned c = image.pixel(x, nViewLine * m_nLine + m_nLine / 2) & 0xFFFFFF;
            if (c == 0xFFF200u || c == 0x00FF00u)
                return c;
        }
        return 0u;
    };
    EXPECT_EQ(barAt(1), 0xFFF200u);
    EXPECT_EQ(barAt(2), 0u);
    m_pDoc->Save();
    EXPECT_TRUE(tracker.IsLineSaved(1));
    EXPECT_EQ(barAt(1), 0x00FF00u);
    Insert(0, 1, L" ");
    EXPECT_EQ(barAt(1), 0xFFF200u);
    // Back to the text it had when the view opened: no mark.
    Delete(0, 1, 1, 1);
    Delete(7, 1, 8, 1);
    EXPECT_FALSE(tracker.IsLineChanged(1));
    EXPECT_EQ(barAt(1), 0u);
}

// The margin remembers the states it drew until the text changes or is saved: over a seeded run
// of edits, saves and paints, what it draws for each line is what the line's text says now, held
// against a plain record of every line's text at open and at the last save. Characters of every
// width (a hash that read fewer bytes of a character would take one for another) are typed and
// taken away again, so lines come back to their text at open and at save.
TEST_F(FoldingTest, TheMarginsRememberedStatesFollowEveryEditAndSave)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded("<?php\necho 1;\necho 2;\necho 3;\necho 4;\n"));
    CLineTracker& tracker = m_pView->GetLineTracker();
    QM::Editor::IDocBuffer* pBuffer = m_pEdit->GetDocBuffer();
    const auto textOf = [&](int nLine) { return (pBuffer->LineBegin() + nLine)->GetText(); };
    std::vector<std::wstring> aAtOpen;
    for (int nLine = 0; nLine < pBuffer->GetLinesCount(); ++nLine)
        aAtOpen.push_back(textOf(nLine));
    std::vector<std::wstring> aAtSave = aAtOpen;
    const wchar_t aTyped[] = {L'9', L'a', 0x101, 0x1F600, 0x10039};
    std::mt19937 random(20270101);
    for (int nStep = 0; nStep < 200; ++nStep)
    {
        const int y = 1 + int(random() % 4);
        switch (random() % 4)
        {
        case 0:
            Insert(5, y, std::wstring(1, aTyped[random() % std::size(aTyped)]));
            break;
        case 1:
            // Back towards the text at open: the characters typed after "echo " go again.
            if ((pBuffer->LineBegin() + y)->GetLength() > 7)
                Delete(5, y, 6, y);
            break;
        case 2:
            m_pDoc->Save();
            for (int nLine = 0; nLine < pBuffer->GetLinesCount(); ++nLine)
                aAtSave[std::size_t(nLine)] = textOf(nLine);
            break;
        default:
            m_pView->GetWidget()->repaint();
            break;
        }
        ASSERT_EQ(pBuffer->GetLinesCount(), int(aAtOpen.size()));
        for (int nLine = 0; nLine < pBuffer->GetLinesCount(); ++nLine)
        {
            const std::wstring sText = textOf(nLine);
            ASSERT_EQ(tracker.IsLineChanged(nLine), sText != aAtOpen[std::size_t(nLine)])
                << "step " << nStep << ", line " << nLine;
            ASSERT_EQ(tracker.IsLineSaved(nLine), sText == aAtSave[std::size_t(nLine)])
                << "step " << nStep << ", line " << nLine;
            const int nExpected = !tracker.IsLineChanged(nLine) ? 0 : tracker.IsLineSaved(nLine) ? 1 : 2;
            ASSERT_EQ(tracker.LineState(nLine), nExpected) << "step " << nStep << ", line " << nLine;
        }
    }
}

// Line breaks typed into the real view, joined again and undone: the line broken keeps its text
// at open, the line the break made had none (changed until saved, then saved), the join brings
// the first back to its text at open, and undoing every key leaves no line marked. A line no key
// reached is never marked.
TEST_F(FoldingTest, TheMarginFollowsLineBreaksTypedJoinedAndUndone)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolded("<?php\necho 1;\necho 2;\necho 3;\n"));
    CLineTracker& tracker = m_pView->GetLineTracker();
    QWidget* pWidget = m_pView->GetWidget();
    const int nLinesAtOpen = DocLines();
    const auto states = [&]
    {
        std::vector<int> a;
        for (int nLine = 0; nLine < DocLines(); ++nLine)
            a.push_back(tracker.LineState(nLine));
        return a;
    };
    SetCaret(5, 1);
    QTest::keyClick(pWidget, Qt::Key_Return);
    Pump(5);
    ASSERT_EQ(DocLines(), nLinesAtOpen + 1);
    // "echo " changed and not saved, "1;" made by the break, the rest as opened.
    EXPECT_EQ(states(), (std::vector<int>{0, 2, 2, 0, 0, 0}));
    m_pDoc->Save();
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 1, 0, 0, 0}));
    // Joined again: "echo 1;" is its text at open, whatever the save holds.
    QTest::keyClick(pWidget, Qt::Key_Backspace);
    Pump(5);
    ASSERT_EQ(DocLines(), nLinesAtOpen);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(tracker.IsLineSaved(1));
    // Typed into at the end of the line after and broken there, then every key undone.
    SetCaret(7, 2);
    QTest::keyClicks(pWidget, QStringLiteral("x"));
    QTest::keyClick(pWidget, Qt::Key_Return);
    Pump(5);
    // The empty line the break made reads as it did at open: no text then, none now.
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 2, 0, 0, 0}));
    while (m_pEdit->GetUndoRedo()->CanUndo())
    {
        QTest::keyClick(pWidget, Qt::Key_Z, Qt::ControlModifier);
        Pump(2);
    }
    ASSERT_EQ(DocLines(), nLinesAtOpen);
    EXPECT_EQ((m_pEdit->GetDocBuffer()->LineBegin() + 1)->GetText(), L"echo 1;");
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(FoldingTest, ScreenshotOfAPhpFileWithCollapsedBlocks)
{
    std::string text = "<?php\n// Quillmere folds brace blocks.\nclass Greeter\n{\n"
                       "    private string $name;\n\n"
                       "    public function __construct(string $name)\n    {\n        $this->name = $name;\n    }\n\n"
                       "    public function greet(): string\n    {\n        if ($this->name === '') {\n"
                       "            return 'Hello!';\n        } else {\n            return 'Hello, ' . $this->name;\n"
                       "        }\n    }\n}\n\necho (new Greeter('world'))->greet();\n";
    ASSERT_NO_FATAL_FAILURE(OpenFolded(text, L"greeter.php"));
    ClickMargin(ViewLineOfDocLine(7));  // the constructor's body
    ClickMargin(ViewLineOfDocLine(13)); // greet's if branch
    EXPECT_EQ(m_pManager->GetCollapsedRanges().size(), 2u);
    Pump(20);
    m_pView->GetWidget()->repaint();
    const QImage image = m_pView->GetWidget()->grab().toImage();
    if (const char* pszDir = std::getenv("QM_SCREENSHOT_DIR"))
        image.save(QString::fromUtf8(pszDir) + QStringLiteral("/folding.png"));
    // The margin holds boxes drawn in grey.
    int nGrey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = MarginRight() - 10; x < MarginRight(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0x969696u)
                ++nGrey;
    EXPECT_GT(nGrey, 20);
}
