// Selecting a match inside a folded block opens the block, and random replacement sequences
// through the current view's source keep its text, the document and the caret in step with a
// plain string, and come back with one undo.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/AppFindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/CurrentVEFindText.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/CodeColapsing/tests/FoldingStandIns.h"
#include "Quillmere/View/QuillmereView.h"

#include <random>

using namespace DocTest;

namespace
{

class SelectAndEdit : public CDocFixture
{
};

} // namespace

TEST_F(SelectAndEdit, SelectingInsideAFoldedBlockOpensIt)
{
    auto pParser = std::make_shared<FoldingTest::CStandInParser>();
    QM::Testing::CParserComponentSwap swap(Host(), pParser);
    std::string sText = "<?php\n";
    for (int i = 0; i < 200; ++i)
        sText += "function f" + std::to_string(i) + "($x)\n{\n    if ($x) {\n        echo " + std::to_string(i) +
                 ";\n    }\n    return $x;\n}\n";
    pParser->m_brackets[L"PHP"] = FoldingTest::BracketsOf(std::wstring(sText.begin(), sText.end()));
    CQuillmereDoc* pDoc = Open(L"fold.php", sText);
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    Pump(20);
    pParser->Parsed();
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    const int nDocLines = pEdit->GetDocBuffer()->GetLinesCount();
    pView->GetCodeColapsingManager()->CollapseAll();
    ASSERT_LT(pEdit->GetViewBuffer()->GetLinesCount(), nDocLines);

    QM::Find::CAppFindText source(pDoc);
    const int nMatch = static_cast<int>(source.GetText().find(L"echo 150;"));
    source.Select(nMatch, nMatch + 9);
    int a = 0, b = 0;
    source.GetSelection(a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(nMatch, nMatch + 9));
    EXPECT_TRUE(pView->GetCodeColapsingManager()->IsPositionVisible(8, 1 + 150 * 7 + 3));
    EXPECT_EQ(pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().begin.GetPos(),
              QM::Base::CTextPoint(8, 1 + 150 * 7 + 3));
    // The other blocks stay folded.
    EXPECT_FALSE(pView->GetCodeColapsingManager()->IsPositionVisible(8, 1 + 10 * 7 + 3));
}

TEST_F(SelectAndEdit, RandomReplacementsFollowAPlainStringAndUndoInOneStep)
{
    std::string sText;
    for (int i = 0; i < 400; ++i)
        sText += "row " + std::to_string(i) + ": \xc3\xa9t\xc3\xa9 and text\n";
    CQuillmereDoc* pDoc = Open(L"random.txt", sText);
    ASSERT_NE(pDoc, nullptr);
    const std::wstring sBefore = TextOf(pDoc);
    std::wstring model = sBefore;
    std::mt19937 random(111);
    const std::wstring aReplacements[] = {L"", L"x", L"\n", L"two\nlines", L"\u00fc\u00fc\u00fc", L"\n\n"};
    {
        QM::Find::CCurrentVEFindText source(&Host());
        for (int nStep = 0; nStep < 200; ++nStep)
        {
            const int nLength = static_cast<int>(model.size());
            int a = static_cast<int>(random() % static_cast<unsigned>(nLength + 1));
            int b = std::min(nLength, a + static_cast<int>(random() % 12));
            const std::wstring& s = aReplacements[random() % std::size(aReplacements)];
            source.Select(a, b);
            source.Replace(s);
            model.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), s);
            ASSERT_EQ(source.GetText(), model) << nStep;
            int c = 0, d = 0;
            source.GetSelection(c, d);
            ASSERT_EQ(std::make_pair(c, d), std::make_pair(a + static_cast<int>(s.size()), a + static_cast<int>(s.size())))
                << nStep;
            // Lines and columns from 0 against the string's own count.
            const int nPos = static_cast<int>(random() % static_cast<unsigned>(model.size() + 1));
            const int nLine = static_cast<int>(std::count(model.begin(), model.begin() + nPos, L'\n'));
            const size_t nLineStart = model.rfind(L'\n', nPos == 0 ? 0 : static_cast<size_t>(nPos - 1));
            const int nColumn = nPos - (nLine == 0 ? 0 : static_cast<int>(nLineStart) + 1);
            ASSERT_EQ(source.GetLineCol(nPos), std::make_pair(nColumn, nLine)) << nStep;
        }
        EXPECT_EQ(TextOf(pDoc), model);
        source.EndEdit();
    }
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
    pEdit->GetUndoRedo()->Undo(pEdit);
    EXPECT_EQ(TextOf(pDoc), sBefore);
}

// The match itself comes into view, wherever the selection stood before, in the document's
// view and in the current view's.
TEST_F(SelectAndEdit, ASelectedMatchIsScrolledIntoView)
{
    std::string sText;
    for (int i = 0; i < 3000; ++i)
        sText += "line " + std::to_string(i) + "\n";
    CQuillmereDoc* pDoc = Open(L"scroll.txt", sText);
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    pView->GetCWnd()->GetParent()->MoveWindow(Win::RECT{0, 0, 600, 400});
    pView->MoveWindow(Win::RECT{0, 0, 600, 400});
    Pump(20);
    QM::Editor::IVisible* pVisible = pView->GetViewEdit()->GetTextProcessor()->GetVisible();
    const auto firstLine = [&] { return pVisible->GetFirstVisiblePos().GetDocPos().GetPos().y; };
    ASSERT_EQ(firstLine(), 0);

    QM::Find::CAppFindText document(pDoc);
    const int nFar = static_cast<int>(document.GetText().find(L"line 2500\n"));
    document.Select(nFar, nFar + 9);
    Pump(20);
    EXPECT_GT(firstLine(), 2450);
    EXPECT_LE(firstLine(), 2500);

    QM::Find::CCurrentVEFindText current(&Host());
    const int nNear = static_cast<int>(current.GetText().find(L"line 40\n"));
    current.Select(nNear, nNear + 7);
    Pump(20);
    EXPECT_LE(firstLine(), 40);
    EXPECT_GT(firstLine(), 0); // centred, not at the top
}
