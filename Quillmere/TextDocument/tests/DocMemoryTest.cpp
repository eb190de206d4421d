// What a closed document gives back: the program opens WordPress's largest PHP file, shows it
// coloured and folded, takes a few typed keys, and closes it without saving, twenty times over.
// Once each round's close has settled (the lines and trees a close hands to a thread of its own
// are freed), the program holds what it held after the first round, within a few megabytes:
// nothing of a closed document stays behind in the heap, and the resident memory keeps less than
// one open document's worth over all the rounds.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/viewcells/ViewCells.h"
#include "Interface/SDK/IDocManager.h"
#include "Lib/testing/WordPressKit.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QPixmapCache>
#include <QTest>
#include <QWidget>


#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>

using namespace DocTest;

using DocMemoryTest = CDocFixture;

TEST_F(DocMemoryTest, OpeningAndClosingALargeFileTwentyTimesLeavesTheProgramAsItWas)
{
    QM_NEED_WORDPRESS(folder);
    const std::filesystem::path source = folder / "wp-includes" / "formatting.php";
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 300000u) << source;
    const double dChars = static_cast<double>(Win::FromUtf8(bytes).size());
    Win::WriteFileAtomic(File(L"formatting.php"), bytes);

    const int kRounds = 20;
    std::vector<SMemory> aClosed;
    SMemory open;
    const SMemory before = SettledMemory();
    for (int nRound = 0; nRound < kRounds; ++nRound)
    {
        SCOPED_TRACE(nRound);
        CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(L"formatting.php"), nullptr, true));
        ASSERT_NE(pDoc, nullptr);
        CQuillmereView* pView = ViewOf(pDoc);
        ASSERT_NE(pView, nullptr);
        pView->Activate(true);
        EXPECT_TRUE(WaitUntilColoured(pDoc)) << "the file was not coloured";
        // Typed in the middle of the file, so that the close frees an undo history too.
        PutCaret(pDoc, 0, 4000);
        Type(pView, "$x = 1;");
        QTest::keyClick(pView->GetWidget(), Qt::Key_Return);
        // The first round's two figures give the pages the close handed back to the system: both
        // wait out the reaper's spaced trim, or a trim still to come reads as memory kept.
        if (nRound == 0)
            open = SettledMemory(kAfterTrimMs);
        pDoc->SetModifiedFlag(false);
        pDoc->OnCloseDocument();
        aClosed.push_back(SettledMemory(nRound == 0 ? kAfterTrimMs : 1000));
    }
    const double dMB = 1024.0 * 1024.0;
    std::printf("formatting.php, %.0f characters; before the first open: heap in use %.1f MB, resident %.1f MB\n",
                dChars, before.dHeap / dMB, before.dResident / dMB);
    std::printf("open, shown and typed into: heap %.1f MB, resident %.1f MB (%.1f and %.1f bytes a character over "
                "the first close)\n",
                open.dHeap / dMB, open.dResident / dMB, (open.dHeap - aClosed[0].dHeap) / dChars,
                (open.dResident - aClosed[0].dResident) / dChars);
    for (int nRound = 0; nRound < kRounds; ++nRound)
        std::printf("after close %2d: heap in use %.1f MB, resident %.1f MB\n", nRound + 1,
                    aClosed[nRound].dHeap / dMB, aClosed[nRound].dResident / dMB);
    // The document's memory went back to the heap, and its pages to the system.
    EXPECT_GT(open.dHeap - aClosed[0].dHeap, 10 * dChars);
    // How much of it leaves the resident memory depends on where the document's blocks lay among
    // what earlier work left in the heap (3.5 to 20 bytes a character of the 11 or so it frees);
    // without the reaper's trim it is nothing, or less. A fifth of what the heap got back tells
    // the two apart, and follows the document as it grows leaner.
    EXPECT_GT(open.dResident - aClosed[0].dResident, (open.dHeap - aClosed[0].dHeap) / 5)
        << "the close gave no memory back to the system";
    // The rounds after the first leave nothing behind: what a round takes, its close gives back.
    const auto Largest = [&](double SMemory::*pField)
    {
        double dLargest = 0;
        for (const SMemory& m : aClosed)
            dLargest = std::max(dLargest, m.*pField);
        return dLargest;
    };
    EXPECT_LT(Largest(&SMemory::dHeap) - aClosed[0].dHeap, 3 * dMB) << "the heap grew over the rounds";
    // The allocator keeps some pages among those still in use (some hundreds of kilobytes a round
    // at first, fewer later): the rounds together keep less than one open document holds.
    EXPECT_LT(Largest(&SMemory::dResident) - aClosed[0].dResident, open.dResident - aClosed[0].dResident)
        << "the resident memory grew by a document";
}

// What each open and close of a document leaves in the program's lists: the tool tips connect to
// every view and document, and kept each closed one's connections for the program's life, a few
// hundred small blocks a round among the next documents' memory. A small PHP page opened, shown,
// coloured, typed into and closed a hundred and twenty times: the tool tips' list stays within a
// few views' worth, and the heap's growth a round is printed.
TEST_F(DocMemoryTest, EachOpenAndCloseOfADocumentLeavesNoEntriesBehind)
{
    auto* pTips = dynamic_cast<CToolTipManager*>(Host().GetMainFrame()->GetToolTipManager());
    ASSERT_NE(pTips, nullptr);
    std::string sPage = "<?php\nnamespace Shop;\n\nclass Cart\n{\n    private array $items = [];\n";
    for (int i = 0; i < 40; ++i)
        sPage += "    public function add" + std::to_string(i) + "(string $sku, int $n = 1): static\n    {\n"
                 "        $this->items[$sku] = ($this->items[$sku] ?? 0) + $n;\n        return $this;\n    }\n";
    sPage += "}\n?>\n<ul class=\"cart\"><li><?= htmlspecialchars($name) ?></li></ul>\n";
    Win::WriteFileAtomic(File(L"cart.php"), sPage);
    std::size_t nOneView = 0;
    std::size_t nMostLinks = 0;
    const auto Round = [&]
    {
        CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(L"cart.php"), nullptr, true));
        ASSERT_NE(pDoc, nullptr);
        CQuillmereView* pView = ViewOf(pDoc);
        ASSERT_NE(pView, nullptr);
        pView->Activate(true);
        EXPECT_TRUE(WaitUntilColoured(pDoc, 30));
        PutCaret(pDoc, 0, 8);
        Type(pView, "$a = 1;");
        if (nOneView == 0)
            nOneView = pTips->ViewLinkCount();
        nMostLinks = std::max(nMostLinks, pTips->ViewLinkCount());
        pDoc->SetModifiedFlag(false);
        pDoc->OnCloseDocument();
        Pump(5);
    };
    constexpr int kFirst = 20;
    constexpr int kRounds = 100;
    for (int i = 0; i < kFirst; ++i)
        ASSERT_NO_FATAL_FAILURE(Round());
    // Qt's own cache of style pictures grows to its limit by design (each new scroll bar's palette
    // is a key of its own): emptied before each reading.
    QPixmapCache::clear();
    const SMemory first = SettledMemory();
    for (int i = 0; i < kRounds; ++i)
        ASSERT_NO_FATAL_FAILURE(Round());
    QPixmapCache::clear();
    const SMemory last = SettledMemory();
    std::printf("tool tips' connections: %zu with one view, at most %zu over %d rounds; heap in use after %d rounds "
                "%.1f kB, after %d more %.1f kB (%+.0f bytes a round), resident %+.0f kB\n",
                nOneView, nMostLinks, kFirst + kRounds, kFirst, first.dHeap / 1024, kRounds, last.dHeap / 1024,
                (last.dHeap - first.dHeap) / kRounds, (last.dResident - first.dResident) / 1024);
    ASSERT_GT(nOneView, 0u) << "the view's connections are not counted";
    EXPECT_LE(nMostLinks, std::max<std::size_t>(16, 2 * nOneView) + nOneView) << "closed views' connections stayed";
}

// A view line of plain text keeps no zones of its own: in the running host, a real-size PHP file
// shown with word wrap and typed into leaves almost all of its view lines without them, and
// every position of the file still maps to the view and back.
TEST_F(DocMemoryTest, PlainViewLinesKeepNoZonesAndEveryPositionStillMapsThroughThem)
{
    QM_NEED_WORDPRESS(folder);
    const std::filesystem::path source = folder / "wp-includes" / "formatting.php";
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Win::WriteFileAtomic(File(L"plain.php"), bytes);
    CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(L"plain.php"), nullptr, true));
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    pView->Activate(true);
    ASSERT_TRUE(WaitUntilColoured(pDoc));
    // Line breaks typed after the open move every view line after them.
    PutCaret(pDoc, 0, 3000);
    Type(pView, "$x = 1;");
    QTest::keyClick(pView->GetWidget(), Qt::Key_Return);
    QTest::keyClick(pView->GetWidget(), Qt::Key_Return);
    Pump(100);

    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
    const auto& aLines = at.m_buffer;
    // Shown, painted and typed into, the view keeps the lines of plain text as records: objects
    // only for what it read since the last turn-back (a few screens) and the lines that are not
    // plain.
    const std::size_t nObjectsShown = aLines.CountObjects();
    const auto nPlain = std::count_if(aLines.begin(), aLines.end(),
                                      [](const QM::Editor::CViewLine* p) { return p->HasPlainZonesOnly(); });
    std::printf("%zu view lines, %td of them without zones of their own; %zu line objects when shown\n",
                aLines.size(), nPlain, nObjectsShown);
    EXPECT_GT(static_cast<double>(nPlain), 0.8 * static_cast<double>(aLines.size()));
    EXPECT_LT(static_cast<double>(nObjectsShown), 0.05 * static_cast<double>(aLines.size()));
    // Every line was made an object by that walk; the event loop turns them back.
    EXPECT_EQ(aLines.CountObjects(), aLines.size());
    Pump(100);
    const std::size_t nObjectsAfter = aLines.CountObjects();
    std::printf("%zu line objects once the window has been idle after every line was read\n", nObjectsAfter);
    EXPECT_LT(static_cast<double>(nObjectsAfter), 0.05 * static_cast<double>(aLines.size()));
    // A caret put at the end of the file's longest line, which wraps into thousands of view lines,
    // finds its view line through the store: the lines it passes over on the way stay records (a
    // recolour of the line asks the same, and kept them all as objects in a slower build).
    {
        QM::Editor::CTextIterator docPos = pEdit->GetDocBuffer()->Begin();
        int nLongest = 0;
        for (int y = 1; y < pEdit->GetDocBuffer()->GetLinesCount(); ++y)
            if (docPos.GetLineLength(y) > docPos.GetLineLength(nLongest))
                nLongest = y;
        std::size_t nWrapped = 0;
        for (std::size_t i = 0; i < aLines.size(); ++i)
            nWrapped += aLines.DocStartAt(i).y == nLongest ? 1 : 0;
        ASSERT_GT(static_cast<double>(nWrapped), 0.05 * static_cast<double>(aLines.size()))
            << "line " << nLongest << " wraps into too few view lines to show the search";
        PutCaret(pDoc, docPos.GetLineLength(nLongest), nLongest);
        Pump(100);
        const std::size_t nObjectsAtCaret = aLines.CountObjects();
        std::printf("%zu line objects with the caret at the end of line %d (%zu view lines)\n", nObjectsAtCaret,
                    nLongest + 1, nWrapped);
        EXPECT_LT(static_cast<double>(nObjectsAtCaret), 0.05 * static_cast<double>(aLines.size()));
        EXPECT_EQ(CaretOf(pDoc), QM::Base::CTextPoint(docPos.GetLineLength(nLongest), nLongest));
    }
    // Laid out at the window's width, nearly two view lines a document line: the slots that
    // growth left over went, the gap's room for typing stays.
    std::printf("%zu view line slots held for %zu lines\n", aLines.capacity(), aLines.size());
    EXPECT_GT(aLines.size(), static_cast<std::size_t>(pEdit->GetDocBuffer()->GetLinesCount()));
    EXPECT_LE(aLines.capacity(), aLines.size() + 1024);

    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    int nChecked = 0;
    for (int y = 0; y < pBuffer->GetLinesCount(); ++y)
    {
        QM::Editor::CTextIterator docPos = pBuffer->Begin();
        const int nLength = docPos.GetLineLength(y);
        for (const int x : {0, nLength / 2, nLength})
        {
            docPos.SetPos(x, y);
            at.SetDocPos(docPos);
            const QM::Base::CTextPoint back = at.GetDocPos().GetPos();
            ASSERT_EQ(back, QM::Base::CTextPoint(x, y)) << "document position (" << x << ", " << y << ")";
            ++nChecked;
        }
    }
    EXPECT_EQ(nChecked, 3 * pBuffer->GetLinesCount());
    pDoc->SetModifiedFlag(false);
    pDoc->OnCloseDocument();
}

// A cell keeps its character in the bits beside its flags and style tag: in the running host the
// characters at the ends of what a cell holds (the last code point, one beyond the Basic
// Multilingual Plane, the bytes that are no UTF-8) come through the colouring that writes those
// bits, a typed line, and a save, byte for byte; the colouring's flags and colours read back apart.
TEST_F(DocMemoryTest, CellsKeepTheirCharactersThroughColouringTypingAndSave)
{
    const std::string sHead = "<?php\n"
                              "// last \xF4\x8F\xBF\xBF smile \xF0\x9F\x98\x80 no UTF-8 \xFF\xC3 end\n";
    const std::string sTail = "enum Suit: string { case Hearts = 'H'; }\n"
                              "#[Attr]\n"
                              "function f(int $a): int { return $a <=> 1; }\n"
                              "\t$s = \"\xE4\xB8\xAD \xF4\x8F\xBF\xBF\";\n";
    const std::string bytes = sHead + sTail;
    Win::WriteFileAtomic(File(L"edges.php"), bytes);
    CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(L"edges.php"), nullptr, true));
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    pView->Activate(true);
    ASSERT_TRUE(WaitUntilColoured(pDoc)) << "the file was not coloured";
    EXPECT_EQ(TextOf(pDoc), Win::FromUtf8(bytes));

    // The comment and the keyword "function" each in one colour of their own, not the default.
    QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();
    const auto& comment = (*(pBuffer->LineBegin() + 1)).m_Chars;
    const auto& keyword = (*(pBuffer->LineBegin() + 4)).m_Chars;
    ASSERT_GT(comment.size(), 10u);
    ASSERT_GT(keyword.size(), 8u);
    const Win::COLORREF crComment = comment[0].crText;
    const Win::COLORREF crKeyword = keyword[0].crText;
    EXPECT_NE(crComment, QM::Editor::kDefaultTextColor);
    EXPECT_NE(crKeyword, QM::Editor::kDefaultTextColor);
    EXPECT_NE(crComment, crKeyword);
    for (const auto& cell : comment)
        EXPECT_EQ(Win::COLORREF(cell.crText), crComment) << "at " << int(cell.ch);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Win::COLORREF(keyword[x].crText), crKeyword) << x;
    EXPECT_EQ(comment[8].ch, 0x10FFFF);

    // The painted view shows each line in its cells' colour: the colours a cell keeps as one
    // palette number reach the screen as the colouring wrote them.
    QM::Editor::IViewEdit* pEdit = ViewEditOf(pDoc);
    const int nLineHeight = pEdit->GetCharSizeInfo()->GetDefaultCharSize().cy;
    QWidget* pWidget = pView->GetWidget();
    pWidget->repaint();
    const QImage image = pWidget->grab().toImage();
    // Pixels of the band of document line y, from its first cell to its nCells-th, near the
    // colour cr (glyph edges blend into the background).
    const auto inkOf = [&](int y, int nCells, Win::COLORREF cr)
    {
        const Win::POINT first = CellPoint(pEdit, 0, y);
        const Win::POINT last = CellPoint(pEdit, nCells, y);
        const auto near = [](int a, int b) { return std::abs(a - b) <= 16; };
        int nInk = 0;
        for (int py = std::max(0, first.y - 2); py < std::min(image.height(), first.y - 2 + nLineHeight); ++py)
            for (int px = std::max(0, first.x - 2); px < std::min(image.width(), last.x); ++px)
            {
                const QRgb rgb = image.pixel(px, py);
                nInk += near(qRed(rgb), int(cr & 0xFF)) && near(qGreen(rgb), int((cr >> 8) & 0xFF)) &&
                        near(qBlue(rgb), int((cr >> 16) & 0xFF));
            }
        return nInk;
    };
    EXPECT_GT(inkOf(1, 10, crComment), 3) << "the comment is not painted in its colour";
    EXPECT_GT(inkOf(4, 8, crKeyword), 3) << "the keyword is not painted in its colour";

    // Text typed after opening, then a save: the bytes read come back with it.
    PutCaret(pDoc, 0, 2);
    Type(pView, "/*");
    // A letter no key of an ASCII keyboard makes, as an input method hands it over.
    QTest::sendKeyEvent(QTest::Click, pView->GetWidget(), Qt::Key_unknown, QString::fromUtf8("\xC3\xBC"),
                        Qt::NoModifier);
    // Then through the input method itself: a composition shown first, then its commit.
    QInputMethodEvent preedit(QStringLiteral("e"), {});
    QApplication::sendEvent(pWidget, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80"));
    QApplication::sendEvent(pWidget, &commit);
    Type(pView, "*/ ");
    const std::string sTyped = "/*\xC3\xBC\xC3\xA9\xF0\x9F\x98\x80*/ ";
    EXPECT_EQ(TextOf(pDoc), Win::FromUtf8(sHead + sTyped + sTail));
    ASSERT_TRUE(pDoc->OnSaveDocument(File(L"edges.php")));
    EXPECT_EQ(Read(L"edges.php"), sHead + sTyped + sTail);
    pDoc->OnCloseDocument();
}

// What the passes over a large file free when they end (the semantic pass's copy of the text, the
// trees it replaced, the code check's private copy) lies among blocks still in use, where the
// heap keeps it resident until it is trimmed: in the running host, once a file of several
// megabytes has been shown, coloured and typed into and the program has settled, a trim of the
// heap finds less than a few megabytes left to give back to the system.
TEST_F(DocMemoryTest, ALargeFilesPassesGiveWhatTheyFreedBackToTheSystem)
{
    QM_NEED_WORDPRESS(folder);
    std::string bytes;
    for (const std::filesystem::path& file : QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"}))
    {
        if (bytes.size() >= 6000000)
            break;
        std::ifstream in(file, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        bytes += '\n';
    }
    const double dChars = static_cast<double>(Win::FromUtf8(bytes).size());
    Win::WriteFileAtomic(File(L"large.php"), bytes);
    CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(L"large.php"), nullptr, true));
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    pView->Activate(true);
    ASSERT_TRUE(WaitUntilColoured(pDoc)) << "the file was not coloured";
    PutCaret(pDoc, 0, 1000);
    CColourWatch typed(pDoc);
    Type(pView, "$y = 2;");
    ASSERT_TRUE(typed.Wait()) << "the edit was not coloured";
    // Settled, and then long enough for a trim asked for at the last pass's end.
    SettledMemory();
    Pump(2500);
    const SMemory shown = SettledMemory();
    malloc_trim(0);
    const double dAfterTrim = ResidentBytes();
    const double dMB = 1024.0 * 1024.0;
    std::printf("%.0f characters shown: heap in use %.1f MB, resident %.1f MB; a trim gave back %.1f MB more\n",
                dChars, shown.dHeap / dMB, shown.dResident / dMB, (shown.dResident - dAfterTrim) / dMB);
    EXPECT_LT(shown.dResident - dAfterTrim, 8 * dMB) << "the program left freed memory resident";
    pDoc->SetModifiedFlag(false);
    pDoc->OnCloseDocument();
}

// Documents the program shows one at a time paint through one off-screen picture between them: in
// the running host's window at a desktop's size, ten small files opened and each shown and
// painted in turn take less heap each (the median over the second to the tenth) than a picture of
// the view's size, and every view still paints its own text when shown again after others.
TEST_F(DocMemoryTest, ShownDocumentsPaintThroughOnePictureBetweenThem)
{
    QWidget* pFrame = dynamic_cast<CMainFrame*>(Host().GetMainFrame())->GetWidget();
    const QSize old = pFrame->size();
    pFrame->resize(1400, 950);
    Pump(100);
    const int kDocs = 10;
    std::vector<CQuillmereDoc*> aDocs;
    // The heap once each document from the second on is shown and the program has settled.
    std::vector<double> aHeaps;
    for (int i = 0; i < kDocs; ++i)
    {
        SCOPED_TRACE(i);
        std::string sText = "<?php\n";
        for (int y = 0; y < 20; ++y)
            sText += "$v" + std::to_string(i) + "_" + std::to_string(y) + " = " + std::to_string(y * i) + ";\n";
        const std::wstring sName = L"small" + std::to_wstring(i) + L".php";
        Win::WriteFileAtomic(File(sName), sText);
        CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(sName), nullptr, true));
        ASSERT_NE(pDoc, nullptr);
        ASSERT_NE(ViewOf(pDoc), nullptr);
        ViewOf(pDoc)->Activate(true);
        ASSERT_TRUE(WaitUntilColoured(pDoc));
        ViewOf(pDoc)->GetWidget()->repaint();
        aDocs.push_back(pDoc);
        if (i >= 1)
            aHeaps.push_back(SettledMemory().dHeap);
    }
    QWidget* pWidget = ViewOf(aDocs.front())->GetWidget();
    const double dPicture = 4.0 * pWidget->width() * pWidget->height();
    // The median of what each document took: what the program reads once for all (the dynamic
    // help's indexes after the first document shows, on a thread of their own) lands in one step
    // at most, where a busy machine's timing puts it.
    std::vector<double> aSteps;
    for (std::size_t i = 1; i < aHeaps.size(); ++i)
        aSteps.push_back(aHeaps[i] - aHeaps[i - 1]);
    std::sort(aSteps.begin(), aSteps.end());
    const double dPerDoc = aSteps[aSteps.size() / 2];
    std::printf("a shown small document takes %.0f bytes of heap (median of %zu); a picture of its %dx%d view %.0f\n",
                dPerDoc, aSteps.size(), pWidget->width(), pWidget->height(), dPicture);
    EXPECT_LT(dPerDoc, dPicture) << "each shown document keeps a picture of its own";

    // Each view shows its own text: no two alike, and each again as it first was, the last shown
    // first and the first shown last. The caret (at the start) stays out of the part compared.
    const auto Painted = [](CQuillmereDoc* pDoc)
    {
        CQuillmereView* pView = ViewOf(pDoc);
        pView->Activate(true);
        Pump(50);
        const QImage image = pView->GetWidget()->grab().toImage();
        const int nTop = CellPoint(ViewEditOf(pDoc), 0, 2).y;
        return image.copy(0, nTop, image.width(), image.height() - nTop);
    };
    std::vector<QImage> aPainted;
    for (CQuillmereDoc* pDoc : aDocs)
        aPainted.push_back(Painted(pDoc));
    for (int i = 1; i < kDocs; ++i)
        EXPECT_NE(aPainted[i], aPainted[i - 1]) << i;
    for (int i = kDocs - 1; i >= 0; --i)
        EXPECT_EQ(Painted(aDocs[i]), aPainted[i]) << i;
    for (CQuillmereDoc* pDoc : aDocs)
    {
        pDoc->SetModifiedFlag(false);
        pDoc->OnCloseDocument();
    }
    pFrame->resize(old);
    Pump(100);
}
