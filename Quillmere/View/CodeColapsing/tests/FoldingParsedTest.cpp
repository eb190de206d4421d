// Folding over the blocks the real parser leaves: a file with more bracket pairs than a turn of
// the window reads, so that its blocks are collected a slice a turn after each parse, with seeded
// edits coming before, between and after the slices. Whenever the program has settled, the
// blocks in use are those a fresh collection of the parser's results gives; a block at the end
// of the file folds.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/testing/PumpUntil.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/CodeColapsing/CodeColapsingManager.h"
#include "Quillmere/View/QuillmereView.h"

#include <QElapsedTimer>

#include <random>
#include <sstream>
#include <string>
#include <tuple>

using namespace DocTest;
using QM::SDK::CccBlock;

namespace
{

// Functions of three lines, each with a body, an if block and four round or square pairs: the
// pairs of 20,000 of them take two turns and more to read.
std::string Functions(int nCount)
{
    std::string s = "<?php\n";
    for (int i = 0; i < nCount; ++i)
        s += "function f" + std::to_string(i) + "($a) {\n    if ($a[0]) { g($a); }\n}\n";
    return s;
}

auto Key(const CccBlock& b)
{
    return std::tie(b.nStartX, b.nStartY, b.nEndX, b.nEndY, b.nFoldStartX, b.nFoldStartY, b.nFoldEndX, b.nFoldEndY,
                    b.sPlaceholder);
}

// Where two lists of blocks first differ; empty when they are the same.
std::string FirstDifference(const std::vector<CccBlock>& aIn, const std::vector<CccBlock>& aFresh)
{
    for (size_t i = 0; i < std::min(aIn.size(), aFresh.size()); ++i)
        if (Key(aIn[i]) != Key(aFresh[i]))
        {
            std::ostringstream out;
            out << "block " << i << ": (" << aIn[i].nStartX << ", " << aIn[i].nStartY << ")-(" << aIn[i].nEndX << ", "
                << aIn[i].nEndY << ") in use, (" << aFresh[i].nStartX << ", " << aFresh[i].nStartY << ")-("
                << aFresh[i].nEndX << ", " << aFresh[i].nEndY << ") fresh";
            return out.str();
        }
    if (aIn.size() != aFresh.size())
        return std::to_string(aIn.size()) + " blocks in use, " + std::to_string(aFresh.size()) + " fresh";
    return {};
}

using FoldingParsed = CDocFixture;

} // namespace

TEST_F(FoldingParsed, BlocksCollectedInSlicesAreAFreshCollectionOnceSettledThroughSeededEdits)
{
    const int nFunctions = 20000;
    CQuillmereDoc* pDoc = Open(L"sliced.php", Functions(nFunctions));
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    pView->Activate(true);
    auto* pManager = dynamic_cast<CCodeColapsingManager*>(pView->GetCodeColapsingManager());
    ASSERT_NE(pManager, nullptr);
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();

    // Settled: the parse an edit of braces asks for has ended and its collection with it, the
    // blocks in use are a fresh collection's, and they stay so a moment later (no collection
    // still to end overwrites them with other ones).
    std::string sLast;
    const auto Settled = [&]
    {
        if (pManager->IsCollecting() || pManager->AreBlocksStale())
            return false;
        sLast = FirstDifference(pManager->GetBlocks(), pManager->CollectAllBlocks());
        return sLast.empty();
    };
    const auto ExpectSettled = [&](const char* szWhen)
    {
        ASSERT_TRUE(PumpUntil(Settled, 120000)) << szWhen << ": " << sLast;
        Pump(100);
        ASSERT_TRUE(Settled()) << szWhen << ", a moment later: " << sLast;
    };
    // A body and an if block a function, once the parser's results are in.
    ASSERT_TRUE(PumpUntil([&] { return pManager->GetBlocks().size() >= size_t(2 * nFunctions); }, 120000))
        << pManager->GetBlocks().size() << " blocks";
    ASSERT_NO_FATAL_FAILURE(ExpectSettled("opened"));

    // The last function's body, at the end of the file, folds and opens.
    {
        const int nLast = 1 + 3 * (nFunctions - 1);
        const int nViewLines = pEdit->GetViewBuffer()->GetLinesCount();
        const std::vector<CccBlock>& aBlocks = pManager->GetBlocks();
        size_t iLast = 0;
        while (iLast < aBlocks.size() && aBlocks[iLast].nStartY != nLast)
            ++iLast;
        ASSERT_LT(iLast, aBlocks.size());
        EXPECT_EQ(aBlocks[iLast].nEndY, nLast + 2);
        pManager->SetBlockCollapsed(iLast, true);
        Pump(20);
        EXPECT_TRUE(pManager->GetBlocks()[iLast].nCollapsed);
        EXPECT_EQ(pEdit->GetViewBuffer()->GetLinesCount(), nViewLines - 2);
        pManager->SetBlockCollapsed(iLast, false);
        Pump(20);
        EXPECT_EQ(pEdit->GetViewBuffer()->GetLinesCount(), nViewLines);
    }

    std::mt19937 random(62);
    auto Pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
    const auto At = [&](int x, int y)
    {
        QM::Editor::CTextIterator it = pBuffer->Begin();
        it.SetPos(x, y);
        return it;
    };
    int nSeenCollecting = 0;
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        SCOPED_TRACE(testing::Message() << "step " << nStep);
        const int nLines = pBuffer->GetLinesCount();
        const int y = Pick(1, nLines - 2);
        switch (Pick(0, 4))
        {
        case 0:
            pBuffer->InsertText(At(0, y), L"if ($b) { h(); }\n");
            break;
        case 1:
            pBuffer->InsertText(At(0, y), L"{");
            break;
        case 2:
            pBuffer->InsertText(At(0, y), L"}\n");
            break;
        case 3:
        {
            QM::Editor::CTextIterator from = At(0, y);
            QM::Editor::CTextIterator to = At(0, std::min(nLines - 1, y + Pick(1, 6)));
            pBuffer->DeleteText(from, to);
            break;
        }
        default:
            pBuffer->InsertText(At(0, y), L"$x = 1;");
            break;
        }
        // The loop turns, a round of events at a time: for an edit of braces, often until the
        // parse it asks for has ended and its collection begun, so that the next edit comes in
        // the middle of it; otherwise for a moment.
        if (pManager->AreBlocksStale() && Pick(0, 1) == 0)
        {
            QElapsedTimer timer;
            timer.start();
            while (!pManager->IsCollecting() && timer.elapsed() < 20000)
                QM::Testing::PumpPass();
            nSeenCollecting += pManager->IsCollecting() ? 1 : 0;
            // A line put in without braces asks for no new parse: the collection under way must
            // still hand over blocks where the text has them now.
            if (pManager->IsCollecting() && Pick(0, 1) == 0)
            {
                pBuffer->InsertText(At(0, Pick(1, pBuffer->GetLinesCount() - 2)), L"$y = 2;\n");
                ASSERT_NO_FATAL_FAILURE(ExpectSettled("after a line put in during a collection"));
            }
        }
        else
            Pump(Pick(0, 6));
        if (Pick(0, 4) == 0)
        {
            ASSERT_NO_FATAL_FAILURE(ExpectSettled("after an edit"));
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSettled("after the edits"));
    EXPECT_GT(nSeenCollecting, 0) << "no edit came while blocks were being collected";

    pDoc->SetModifiedFlag(false);
}
