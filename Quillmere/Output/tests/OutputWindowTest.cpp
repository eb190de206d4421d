// The output window: the RTF its formatter writes, the lines the control shows from it,
// the queue that worker threads fill, and the window's own handling of clicks and copying.
#include "Quillmere/Output/OutputWindow.h"

#include "Win/CodePage.h"
#include "Win/Color.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Clipboard.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QScrollBar>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

using namespace Win;

namespace
{

constexpr COLORREF kRed = RGB(255, 0, 0);

struct SOutputFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(parent.Create(nullptr, 0, RECT{0, 0, 600, 300}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        pOut = new COutputWindow;
        ASSERT_TRUE(pOut->Create(&parent));
        pOut->Move(0, 0, 600, 300);
    }
    void TearDown() override
    {
        if (pOut)
            pOut->Release();
        parent.DestroyWindow();
    }
    // Pumps until the queue is empty (queued lines go with posted messages, a batch each).
    void DrainQueue()
    {
        for (int i = 0; i < 200 && pOut->GetQueuedCount() > 0; ++i)
            CApp::PumpMessages(10);
        CApp::PumpMessages(0);
    }
    QWidget* Viewport() const { return qobject_cast<QAbstractScrollArea*>(pOut->GetWidget())->viewport(); }

    CWnd parent;
    COutputWindow* pOut = nullptr;
};

// A status object whose owner keeps it; counts releases so a test sees the window never
// releases one.
class CTestStatus : public QM::SDK::IOutputStatus
{
public:
    CTestStatus(std::wstring sText, int nKind) : m_sText(std::move(sText)), m_nKind(nKind) {}
    void Release() override { ++m_nReleased; }
    std::wstring GetText() override { return m_sText; }
    int GetKind() override { return m_nKind; }
    int m_nReleased = 0;

private:
    std::wstring m_sText;
    int m_nKind;
};

} // namespace

TEST(OutputFormatter, KindsEscapesAndWrapping)
{
    struct SCase
    {
        std::wstring sText;
        int nKind;
        std::wstring sExpected;
    };
    const SCase cases[] = {
        {L"x", 1, L"\\cf5Error:\\tab x"},
        {L"x", 0, L"\\cf2Status:\\tab x"},
        {L"x", 2, L"\\cf3Command:\\tab x"},
        {L"x", 3, L"\\cf4Response:\\tab x"},
        {L"x", 4, L"\\cf11LogList:\\tab x"},
        {L"x", 5, L"\\cf7TraceMsg:\\tab x"},
        {L"x", 8, L"\\cf7TraceMsg:\\tab x"},
        {L"x", -1, L"\\cf2 x"},
        {L"x", 9, L"x"},
        {L"a\\b{c}", 9, L"a\\\\b\\{c\\}"},
        {L"\u20ac", 9, L"\\u8364."},
        {L"caf\u00e9", 9, L"caf\u00e9"},
        {L"a\r\nb c", 9, L"a\\line b c"},
        {L"a\rb\nc\r\r\nd", 9, L"a\\line b\\line c\\line \\line d"}, // every break kept
        {L"\U0001F600", 9, L"\\u-10179.\\u-8704."},
        {L"p\u2029q\uFEFF", 9, L"p\\u8233.q\\u-257."},
        {std::wstring(1, wchar_t(0x110000)), 9, L"\\u-3."}, // no character: U+FFFD
    };
    for (const SCase& c : cases)
        EXPECT_EQ(COutputFormatter::Decorate(c.sText, c.nKind), c.sExpected) << c.nKind;

    const std::wstring sHeader = COutputFormatter::BuildHeader(L"Sans", 18);
    EXPECT_EQ(sHeader.rfind(L"{\\rtf1\\ansi\\deff0\\ud{\\fonttbl{\\f0\\fnil Sans;}}{\\colortbl "
                            L";\\red255\\green255\\blue255;\\red0\\green0\\blue0;",
                            0),
              0u);
    EXPECT_NE(sHeader.find(L"\\red192\\green192\\blue192;}"), std::wstring::npos);
    EXPECT_TRUE(sHeader.ends_with(L"}\\uc1\\pard\\fi-1100\\li1100\\tx1100\\f0\\fs18"));

    EXPECT_EQ(COutputFormatter::Wrap(L"H", L"\\cf2 x", true), L"H\\cf2 x} ");
    EXPECT_EQ(COutputFormatter::Wrap(L"H", L"\\cf2 x", false), L"H\\par \\cf2 x\\par} ");
    // A bare text that starts with digits stays apart from the header's last control word.
    EXPECT_EQ(COutputFormatter::Wrap(L"H\\fs18", L"42 files", true), L"H\\fs18 42 files} ");
}

TEST_F(SOutputFixture, LinesShowPrefixColourAndText)
{
    EXPECT_EQ(pOut->GetLineCount(), 1);
    pOut->AddLine(L"x", 1);
    pOut->AddLine(L"plain 7", 9);
    pOut->AddLine(L"euro \u20ac and caf\u00e9", -1);
    // Each line is a paragraph, and the control ends with an empty line after them.
    ASSERT_EQ(pOut->GetLineCount(), 4);
    EXPECT_EQ(pOut->GetLine(0), L"Error:\tx\r");
    EXPECT_EQ(pOut->GetLine(1), L"plain 7\r");
    EXPECT_EQ(pOut->GetLine(2), L"euro \u20ac and caf\u00e9\r");
    EXPECT_EQ(pOut->GetLine(3), L"");

    // "Error:" and its text in red; a kind without decoration in the control's own colour.
    COLORREF clr = 0;
    ASSERT_TRUE(pOut->GetCharColor(pOut->LineIndex(0), clr));
    EXPECT_EQ(clr, kRed);
    ASSERT_TRUE(pOut->GetCharColor(pOut->LineIndex(0) + 7, clr));
    EXPECT_EQ(clr, kRed);
    EXPECT_FALSE(pOut->GetCharColor(pOut->LineIndex(1), clr));
    ASSERT_TRUE(pOut->GetCharColor(pOut->LineIndex(2), clr));
    EXPECT_EQ(clr, RGB(0, 0, 0));

    // The prefix stands in the hanging part: the text starts at the tab stop.
    int nLeft = 0, nFirst = 0, nTab = 0;
    pOut->GetLineIndents(0, nLeft, nFirst, nTab);
    EXPECT_GT(nLeft, 0);
    EXPECT_EQ(nFirst, -nLeft);
    EXPECT_EQ(nTab, nLeft);
}

TEST_F(SOutputFixture, LineFeedShowsAsBreakAndOutsideTextStaysText)
{
    pOut->AddLine(L"a\nb c", -1);
    // Markup of any kind in outside text shows as typed.
    pOut->AddLine(L"<b>bold</b> {\\rtf1 \\par x} \\cf5 &amp;", 1);
    EXPECT_EQ(pOut->GetLine(0), L"a\nb c\r");
    EXPECT_EQ(pOut->GetLine(1), L"Error:\t<b>bold</b> {\\rtf1 \\par x} \\cf5 &amp;\r");
    EXPECT_EQ(pOut->GetLineCount(), 3);
}

// Every line of the window holds exactly its own text: separators that would start a paragraph
// stay inside their line, U+FEFF survives wherever it stands, breaks inside a text show as
// breaks of that line, and a UTF-16 half without its partner shows as U+FFFD.
TEST_F(SOutputFixture, EachLineShowsExactlyItsText)
{
    auto w = [](std::initializer_list<unsigned> a)
    {
        std::wstring s;
        for (const unsigned c : a)
            s.push_back(wchar_t(c));
        return s;
    };
    const std::pair<std::wstring, std::wstring> aCases[] = {
        {L"p\u2029q", L"p\u2029q"},
        {L"\u2028line sep\u2028", L"\u2028line sep\u2028"},
        {L"\uFEFFbom\uFEFF\uFEFF", L"\uFEFFbom\uFEFF\uFEFF"},
        {L"\uFEFF", L"\uFEFF"},
        {L"lone\rcr", L"lone\ncr"},
        {L"lone\nlf", L"lone\nlf"},
        {L"cr\r\nlf\r", L"cr\nlf\n"},
        {w({'a', 0xD800, 'b'}), L"a\uFFFDb"},
        {w({0xD83D, 'z', 0xDE00}), L"\uFFFDz\uFFFD"}, // never paired across text
        {w({'x', 0xD83D}), L"x\uFFFD"},
        {w({0xDC80, 0xDCFF}), L"\uFFFD\uFFFD"},
        {w({0xD83D, 0xD83D, 0xDE00}), L"\uFFFD\U0001F600"},
        {L"\U0001F600 \uFDD0\uFDD1", L"\U0001F600 \uFDD0\uFDD1"},
        {L"{\\par}\\u8233.", L"{\\par}\\u8233."},
    };
    for (const auto& [sText, sShown] : aCases)
        pOut->AddLine(sText, 9);
    pOut->AddLine(L"last", 1);
    const int nCases = int(std::size(aCases));
    ASSERT_EQ(pOut->GetLineCount(), nCases + 2);
    for (int i = 0; i < nCases; ++i)
        EXPECT_EQ(pOut->GetLine(i), aCases[i].second + L"\r") << i;
    EXPECT_EQ(pOut->GetLine(nCases), L"Error:\tlast\r");

    // What is copied is what was written, too.
    pOut->SetSel(pOut->LineIndex(0) + 1, pOut->LineIndex(0) + 1);
    pOut->CopyLine();
    EXPECT_EQ(GetClipboardText().value_or(L""), L"p\u2029q\r\n");
    pOut->SetSel(pOut->LineIndex(2), pOut->LineIndex(4));
    pOut->CopyLine();
    EXPECT_EQ(GetClipboardText().value_or(L""), L"\uFEFFbom\uFEFF\uFEFF\r\n\uFEFF\r\n");
}

// Statuses added in one go (streamed as their texts, not as RTF) show exactly as the same
// statuses added one by one, whether the window was empty or not: the same text, colours and
// indents; none is released.
TEST_F(SOutputFixture, StatusesAddedInOneGoShowAsAddedOneByOne)
{
    const std::pair<std::wstring, int> aLines[] = {
        {L"", 9},       {L"first", -1},      {L"a\nb\r\nc", 0}, {L"{\\par}\\u8233.", 1}, {L"p\u2029q", 9},
        {L"12 abc", 9}, {L"- dash", 9},       {L"\U0001F600", 3}, {L"trace", 7},            {L"", -1},
        {L"tab\there \\tab{x}", -1},             {std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b'}, -1},
        {std::wstring{wchar_t(0xD800), L'\r', wchar_t(0xDC00), wchar_t(0x110000)}, -1},
        {std::wstring(L"nul\0and\u00FF\u0100\uFDD0\u2028end\r", 16), 2},
        {L"lone\rcr\r\n\r\n", 4},
    };
    std::vector<std::unique_ptr<CTestStatus>> aOwned;
    std::vector<QM::SDK::IOutputStatus*> aStatuses;
    for (const auto& [sText, nKind] : aLines)
    {
        aOwned.push_back(std::make_unique<CTestStatus>(sText, nKind));
        aStatuses.push_back(aOwned.back().get());
    }
    auto* pOther = new COutputWindow;
    ASSERT_TRUE(pOther->Create(&parent));
    const std::vector<QM::SDK::IOutputStatus*> aNone;
    // From an empty window, all at once; then the first alone, nothing, and the rest at once.
    for (const size_t nFirst : {size_t(0), size_t(1)})
    {
        SCOPED_TRACE(nFirst);
        pOut->Clear();
        pOther->Clear();
        for (QM::SDK::IOutputStatus* pStatus : aStatuses)
            pOut->AddStatus(pStatus);
        for (size_t i = 0; i < nFirst; ++i)
            pOther->AddStatus(aStatuses[i]);
        pOther->AddStatuses(aNone);
        pOther->AddStatuses({aStatuses.begin() + std::ptrdiff_t(nFirst), aStatuses.end()});
        ASSERT_EQ(pOther->GetLineCount(), pOut->GetLineCount());
        EXPECT_EQ(pOther->GetLineCount(), int(std::size(aLines)) + 1);
        for (int i = 0; i < pOut->GetLineCount(); ++i)
        {
            EXPECT_EQ(pOther->GetLine(i), pOut->GetLine(i)) << i;
            int aIndents[2][3] = {};
            pOut->GetLineIndents(i, aIndents[0][0], aIndents[0][1], aIndents[0][2]);
            pOther->GetLineIndents(i, aIndents[1][0], aIndents[1][1], aIndents[1][2]);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(aIndents[1][k], aIndents[0][k]) << i;
        }
        ASSERT_EQ(pOther->GetTextLength(), pOut->GetTextLength());
        for (int nChar = 0; nChar < pOut->GetTextLength(); ++nChar)
        {
            COLORREF clr[2] = {};
            const bool bSet = pOut->GetCharColor(nChar, clr[0]);
            EXPECT_EQ(pOther->GetCharColor(nChar, clr[1]), bSet) << nChar;
            if (bSet)
            {
                EXPECT_EQ(clr[1], clr[0]) << nChar;
            }
        }
        pOther->AddLine(L"after", 1);
        EXPECT_EQ(pOther->GetLine(int(std::size(aLines))), L"Error:\tafter\r");
    }
    pOther->Release();
    for (const auto& pStatus : aOwned)
        EXPECT_EQ(pStatus->m_nReleased, 0);
}

// The first line after creation or Clear has its line at once, even when it shows nothing.
TEST_F(SOutputFixture, AnEmptyFirstLineAddsItsLineAtOnce)
{
    const std::pair<std::wstring, int> aFirst[] = {{L"", 9}, {L"", -1}, {L"\r\r", 9}};
    for (const auto& [sText, nKind] : aFirst)
    {
        pOut->Clear();
        pOut->AddLine(sText, nKind);
        ASSERT_EQ(pOut->GetLineCount(), 2) << Win::ToUtf8(sText);
        EXPECT_EQ(pOut->GetLine(0), sText.empty() ? L"\r" : L"\n\n\r");
        EXPECT_EQ(pOut->GetLine(1), L"");
        pOut->AddLine(L"next", 9);
        ASSERT_EQ(pOut->GetLineCount(), 3);
        EXPECT_EQ(pOut->GetLine(1), L"next\r");
    }
}

TEST_F(SOutputFixture, QueuedLinesFromWorkerThreadsArriveInOrder)
{
    constexpr int kLines = 60;
    std::thread worker(
        [this]
        {
            for (int i = 0; i < kLines; ++i)
                pOut->AddLineAsync(L"line " + std::to_wstring(i), i % 2 ? 3 : 2);
        });
    worker.join();
    DrainQueue();
    ASSERT_EQ(pOut->GetLineCount(), kLines + 1);
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(pOut->GetLine(i), std::wstring(i % 2 ? L"Response:\t" : L"Command:\t") + L"line " +
                                        std::to_wstring(i) + L"\r");
}

// A tool's output handed over in large pieces from one thread while another queues single lines:
// every line arrives, each thread's in its order, and a piece stays whole (nothing of the other
// thread inside it), however many messages the window takes for it.
TEST_F(SOutputFixture, LinesQueuedInPiecesArriveWholeBesideSingleLines)
{
    constexpr int kPieces = 20, kPieceLines = 1000, kSingles = 300;
    std::thread pieces(
        [this]
        {
            for (int p = 0; p < kPieces; ++p)
            {
                std::vector<std::wstring> aLines;
                for (int i = 0; i < kPieceLines; ++i)
                    aLines.push_back(L"p" + std::to_wstring(p) + L"." + std::to_wstring(i));
                pOut->AddLinesAsync(aLines, QM::SDK::IOutputWnd::kindPlain);
            }
        });
    std::thread singles(
        [this]
        {
            for (int i = 0; i < kSingles; ++i)
                pOut->AddLineAsync(L"s" + std::to_wstring(i), QM::SDK::IOutputWnd::kindPlain);
        });
    pieces.join();
    singles.join();
    DrainQueue();
    ASSERT_EQ(pOut->GetLineCount(), kPieces * kPieceLines + kSingles + 1);
    int nNextSingle = 0, nNextPiece = 0, nInPiece = 0;
    for (int n = 0; n + 1 < pOut->GetLineCount(); ++n)
    {
        std::wstring sLine = pOut->GetLine(n);
        ASSERT_FALSE(sLine.empty());
        sLine.pop_back(); // the paragraph mark
        if (sLine[0] == L's')
        {
            ASSERT_EQ(nInPiece, 0) << "a single line inside a piece, at line " << n;
            ASSERT_EQ(sLine, L"s" + std::to_wstring(nNextSingle++));
            continue;
        }
        ASSERT_EQ(sLine, L"p" + std::to_wstring(nNextPiece) + L"." + std::to_wstring(nInPiece)) << n;
        if (++nInPiece == kPieceLines)
        {
            nInPiece = 0;
            ++nNextPiece;
        }
    }
    EXPECT_EQ(nNextSingle, kSingles);
    EXPECT_EQ(nNextPiece, kPieces);
    EXPECT_EQ(pOut->GetQueuedCount(), 0u);
}

// A console task's output as its reader hands it over: a seeded random stream of lines of random
// lengths (empty, short, long, some with a break or characters outside the basic plane) cut into
// pieces at random points, each piece of one kind, a piece of one line queued alone, while the
// window takes them: every line arrives once, in its order, with its kind's prefix, however the
// pieces fall across the window's batches and messages.
TEST_F(SOutputFixture, ARandomStreamCutIntoRandomPiecesArrivesLineForLine)
{
    const wchar_t aChars[] = {L'a', L'z', L'0', L' ', L'\t', L'{', L'\\', L'}', L'\u00e9', L'\u20ac', L'\U0001F600', L'\n'};
    const std::pair<int, std::wstring> aKinds[] = {{-1, L""}, {-1, L""}, {1, L"Error:\t"}, {3, L"Response:\t"}, {9, L""}};
    for (const unsigned nSeed : {11u, 12u, 13u})
    {
        SCOPED_TRACE(nSeed);
        pOut->Clear();
        std::mt19937 rng(nSeed);
        std::vector<std::vector<std::wstring>> aPieces;
        std::vector<int> aPieceKinds;
        std::vector<std::wstring> aExpected;
        std::uniform_int_distribution<int> pieceShape(0, 9), kindOf(0, int(std::size(aKinds)) - 1);
        std::uniform_int_distribution<int> charOf(0, int(std::size(aChars)) - 1), lengthShape(0, 9);
        while (aExpected.size() < 8000)
        {
            const int nShape = pieceShape(rng);
            const int nLines = nShape < 3 ? 1 : nShape < 7 ? std::uniform_int_distribution<int>(2, 60)(rng)
                                                           : std::uniform_int_distribution<int>(400, 2500)(rng);
            const auto& [nKind, sPrefix] = aKinds[std::size_t(kindOf(rng))];
            aPieces.emplace_back();
            aPieceKinds.push_back(nKind);
            for (int i = 0; i < nLines; ++i)
            {
                const int nLengthShape = lengthShape(rng);
                const int nLength = nLengthShape == 0 ? 0 : nLengthShape < 8 ? std::uniform_int_distribution<int>(1, 40)(rng)
                                                                              : std::uniform_int_distribution<int>(100, 900)(rng);
                std::wstring sLine;
                for (int k = 0; k < nLength; ++k)
                    sLine += aChars[std::size_t(charOf(rng))];
                aPieces.back().push_back(sLine);
                aExpected.push_back(sPrefix + sLine + L"\r");
            }
        }
        std::thread worker(
            [&]
            {
                for (std::size_t p = 0; p < aPieces.size(); ++p)
                {
                    if (aPieces[p].size() == 1)
                        pOut->AddLineAsync(std::move(aPieces[p].front()), aPieceKinds[p]);
                    else
                        pOut->AddLinesAsync(std::move(aPieces[p]), aPieceKinds[p]);
                    if (p % 16 == 0)
                        std::this_thread::yield();
                }
            });
        // The window takes the lines while they come.
        const int nWanted = int(aExpected.size()) + 1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while ((pOut->GetLineCount() < nWanted || pOut->GetQueuedCount() > 0) && std::chrono::steady_clock::now() < deadline)
            CApp::PumpMessages(5);
        worker.join();
        CApp::PumpMessages(0);
        ASSERT_EQ(pOut->GetLineCount(), nWanted) << "waited 120 s for every line queued to be shown";
        for (std::size_t i = 0; i < aExpected.size(); ++i)
            ASSERT_EQ(pOut->GetLine(int(i)), aExpected[i]) << "line " << i;
        EXPECT_EQ(pOut->GetLine(nWanted - 1), L"");
        EXPECT_EQ(pOut->GetQueuedCount(), 0u);
    }
}

TEST_F(SOutputFixture, ClearDropsPendingStatusesButNotQueuedLines)
{
    CTestStatus shown(L"shown", 0);
    pOut->PostMessage(QM::SDK::IOutputWnd::kMsgAddStatus,
                      WPARAM(static_cast<QM::SDK::IOutputStatus*>(&shown)));
    CApp::PumpMessages(0);
    ASSERT_EQ(pOut->GetLine(0), L"Status:\tshown\r");

    CTestStatus dropped(L"dropped", 1);
    pOut->PostMessage(QM::SDK::IOutputWnd::kMsgAddStatus,
                      WPARAM(static_cast<QM::SDK::IOutputStatus*>(&dropped)));
    pOut->AddLineAsync(L"queued", 3);
    pOut->Clear();
    EXPECT_EQ(pOut->GetCurrentLine(), -1);
    DrainQueue();
    CApp::PumpMessages(20);
    const std::wstring sAll = pOut->GetText();
    EXPECT_EQ(sAll.find(L"dropped"), std::wstring::npos);
    EXPECT_EQ(sAll.find(L"shown"), std::wstring::npos);
    EXPECT_NE(sAll.find(L"Response:\tqueued"), std::wstring::npos);
    // The window releases no status, shown or dropped: their owner does.
    EXPECT_EQ(shown.m_nReleased, 0);
    EXPECT_EQ(dropped.m_nReleased, 0);
}

TEST_F(SOutputFixture, DoubleClickReportsTheLineWithoutSelectingAWord)
{
    pOut->AddLine(L"first line", 0);
    pOut->AddLine(L"second line words", 1);
    CApp::PumpMessages(0);
    std::vector<int> aLines;
    pOut->sigLineDoubleClicked.connect(
        [&](QM::SDK::IOutputWnd* p, int n)
        {
            EXPECT_EQ(p, pOut);
            aLines.push_back(n);
        });
    const POINT pt = pOut->PosFromChar(pOut->LineIndex(1) + 12);
    const QPointF pos(pt.x + 2, pt.y + 3);
    QWidget* pView = Viewport();
    QMouseEvent press(QEvent::MouseButtonPress, pos, pView->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pView, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, pView->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pView, &release);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, pView->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(pView, &dbl);
    ASSERT_EQ(aLines, std::vector<int>{1});
    int nStart = 0, nEnd = 0;
    pOut->GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, nEnd);
}

TEST_F(SOutputFixture, CopyLineTakesTheCaretLineWhenNothingIsSelected)
{
    pOut->AddLine(L"alpha", 0);
    pOut->AddLine(L"beta gamma", 1);
    pOut->SetSel(pOut->LineIndex(1) + 3, pOut->LineIndex(1) + 3);
    EXPECT_EQ(pOut->GetCaretLine(), 1);
    pOut->CopyLine();
    EXPECT_EQ(GetClipboardText().value_or(L""), L"Error:\tbeta gamma\r\n");
    int nStart = 0, nEnd = 0;
    pOut->GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, pOut->LineIndex(1) + 3);
    EXPECT_EQ(nEnd, nStart);
    // A selection is copied as it is.
    pOut->SetSel(pOut->LineIndex(0), pOut->LineIndex(0) + 3);
    pOut->CopyLine();
    EXPECT_EQ(GetClipboardText().value_or(L""), L"Sta");
}

TEST_F(SOutputFixture, CurrentLineIsDrawnHighlighted)
{
    pOut->AddLine(L"one", 0);
    pOut->AddLine(L"two", 1);
    pOut->SetCurrentLine(1);
    CApp::PumpMessages(0);
    QWidget* pView = Viewport();
    const QImage image = pView->grab().toImage();
    const POINT pt = pOut->PosFromChar(pOut->LineIndex(1));
    const qreal ratio = image.devicePixelRatio();
    EXPECT_EQ(FromQColor(image.pixelColor(int(3 * ratio), int((pt.y + 1) * ratio))),
              COutputWindow::kHighlightBack);
    // Line 0 is not highlighted.
    const POINT pt0 = pOut->PosFromChar(0);
    EXPECT_NE(FromQColor(image.pixelColor(int(3 * ratio), int((pt0.y + 1) * ratio))),
              COutputWindow::kHighlightBack);
}

namespace
{

// Random RTF of the kinds the window streams and a little more: lines of the formatter, bare
// text with breaks, stand-ins, tabs, colour and style changes, groups and paragraph marks.
std::wstring RandomRtf(std::mt19937& rng, const std::wstring& sHeader)
{
    static const wchar_t* const kPieces[] = {
        L"word ",   L"\\par ",     L"\\line ", L"\\tab ",  L"\\cf5 ",    L"\\cf0 ", L"{\\b bold}", L"{\\cf3 navy\\par}",
        L"\\u8364.", L"\\u8233.",   L"\\u13.",  L"\\u10.",  L"\\'e9",     L"\\\\",   L"\\{",        L"\\}",
        L"\\pard\\li300\\fi-150\\tx300 ", L"\\plain ", L"x",  L"\\fs30 big", L"\\u-10179.\\u-8704.",
    };
    std::uniform_int_distribution<int> count(0, 8);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::wstring s = sHeader;
    for (int i = count(rng); i > 0; --i)
        s += kPieces[piece(rng)];
    return s + L"} ";
}

// Everything a caller can read of a control, for comparing two of them.
std::vector<std::wstring> Observed(const CRichEditCtrl& ctrl, std::mt19937& rng)
{
    std::vector<std::wstring> a;
    a.push_back(L"length " + std::to_wstring(ctrl.GetTextLength()) + L" lines " + std::to_wstring(ctrl.GetLineCount()));
    a.push_back(ctrl.GetText());
    for (int i = 0; i < ctrl.GetLineCount(); ++i)
    {
        int nLeft = 0, nFirst = 0, nTab = 0;
        ctrl.GetLineIndents(i, nLeft, nFirst, nTab);
        a.push_back(std::to_wstring(ctrl.LineIndex(i)) + L" " + std::to_wstring(ctrl.LineLength(i)) + L" [" +
                    ctrl.GetLine(i, 1024) + L"] " + std::to_wstring(nLeft) + L"," + std::to_wstring(nFirst) + L"," +
                    std::to_wstring(nTab));
    }
    int nStart = 0, nEnd = 0;
    ctrl.GetSel(nStart, nEnd);
    a.push_back(L"sel " + std::to_wstring(nStart) + L"-" + std::to_wstring(nEnd) + L" caret line " +
                std::to_wstring(ctrl.LineFromChar(-1)));
    std::uniform_int_distribution<int> at(0, ctrl.GetTextLength() + 1);
    for (int i = 0; i < 6; ++i)
    {
        const int nChar = at(rng);
        const int nLine = ctrl.LineFromChar(nChar);
        std::wstring sColour;
        // The colour of a character of a line (a paragraph mark has none of its own).
        if (nChar - ctrl.LineIndex(nLine) < ctrl.LineLength(nLine))
        {
            COLORREF clr = 0;
            sColour = ctrl.GetCharColor(nChar, clr) ? std::to_wstring(clr) : L"none";
        }
        a.push_back(L"char " + std::to_wstring(nChar) + L" line " + std::to_wstring(nLine) + L" " + sColour);
    }
    return a;
}

} // namespace

// The list of lines the output window keeps reads RTF and answers every reading call as the
// control's text document does, over a seeded random sequence of streams into random
// selections, appends at the end as the window makes them, and clears.
TEST_F(SOutputFixture, TheListOfLinesAnswersAsTheTextDocumentOverRandomEdits)
{
    CRichEditCtrl lines(CRichEditCtrl::EModel::Lines);
    CRichEditCtrl document;
    constexpr DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL;
    ASSERT_TRUE(lines.Create(&parent, 11, RECT{0, 0, 300, 200}, dwStyle));
    ASSERT_TRUE(document.Create(&parent, 12, RECT{300, 0, 600, 200}, dwStyle));
    const std::wstring sHeader = COutputFormatter::BuildHeader(L"Sans", 18);
    for (const unsigned nSeed : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(nSeed);
        std::mt19937 rng(nSeed);
        for (int nStep = 0; nStep < 250; ++nStep)
        {
            SCOPED_TRACE(nStep);
            const int nLength = document.GetTextLength();
            std::uniform_int_distribution<int> at(-1, nLength + 1);
            std::uniform_int_distribution<int> kind(0, 9);
            const int nKind = kind(rng);
            std::wstring sRtf = RandomRtf(rng, sHeader);
            bool bSelection = true;
            if (nKind == 0)
                bSelection = false; // the whole text replaced
            const int nStart = at(rng), nEnd = at(rng);
            if (nKind == 9)
                sRtf = COutputFormatter::Wrap(sHeader, COutputFormatter::Decorate(L"line", 1), false);
            std::vector<int> aPut;
            for (CRichEditCtrl* pCtrl : {&lines, &document})
            {
                if (nKind <= 3)
                    pCtrl->SetSel(nStart, nEnd);
                else // as the output window appends: the last mark and the empty last line
                    pCtrl->SetSel(std::max(0, pCtrl->LineIndex(pCtrl->GetLineCount() - 1) - 1), -1);
                aPut.push_back(pCtrl->StreamInRtf(sRtf, bSelection));
            }
            EXPECT_EQ(aPut[0], aPut[1]);
            std::mt19937 a(nStep), b(nStep);
            ASSERT_EQ(Observed(lines, a), Observed(document, b)) << Win::ToUtf8(sRtf);
        }
    }
}

namespace
{

QAbstractScrollArea* ScrollArea(COutputWindow* pOut)
{
    return qobject_cast<QAbstractScrollArea*>(pOut->GetWidget());
}

void SendKey(QWidget* pWidget, int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, nKey, modifiers);
    QApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, modifiers);
    QApplication::sendEvent(pWidget, &release);
}

void Click(QWidget* pView, POINT pt, bool bDouble)
{
    const QPointF pos(pt.x + 2, pt.y + 3);
    QMouseEvent press(QEvent::MouseButtonPress, pos, pView->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pView, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, pView->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(pView, &release);
    if (!bDouble)
        return;
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, pView->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(pView, &dbl);
}

} // namespace

// Thousands of lines, most of them never laid out: the vertical scroll bar shows once they do
// not fit, the window follows the end as they come, a
// line far below the first screen is reached with the keys (the view follows the caret) and a
// double click on it reports it, and a batch that arrives while the user looks at the top
// leaves the view where it is until the coalesced scroll to the end.
TEST_F(SOutputFixture, ALongListFollowsItsEndAndItsLinesAreReachedByKeysAndClicks)
{
    std::vector<std::unique_ptr<CTestStatus>> aOwned;
    std::vector<QM::SDK::IOutputStatus*> aBatch;
    for (int i = 0; i < 5000; ++i)
    {
        aOwned.push_back(std::make_unique<CTestStatus>(L"result " + std::to_wstring(i), i % 3 ? -1 : 1));
        aBatch.push_back(aOwned.back().get());
    }
    // The vertical scroll bar shows when the lines do not fit.
    pOut->AddLine(L"one", 0);
    CApp::PumpMessages(10);
    EXPECT_FALSE(ScrollArea(pOut)->verticalScrollBar()->isVisible());
    pOut->Clear();
    pOut->AddStatuses(aBatch);
    CApp::PumpMessages(60);
    EXPECT_TRUE(ScrollArea(pOut)->verticalScrollBar()->isVisible());
    ASSERT_EQ(pOut->GetLineCount(), 5001);
    const int nVisible = pOut->GetVisibleLineCount();
    ASSERT_GT(nVisible, 3);
    ASSERT_LT(nVisible, 100);
    // The end is in view.
    EXPECT_GE(pOut->GetFirstVisibleLine() + nVisible, 5000);
    EXPECT_EQ(pOut->GetLine(4321), L"result 4321\r");
    EXPECT_EQ(pOut->GetLine(4320), L"Error:\tresult 4320\r");

    std::vector<int> aClicked;
    pOut->sigLineDoubleClicked.connect([&](QM::SDK::IOutputWnd*, int n) { aClicked.push_back(n); });
    // Back to the top with the keys, then down line by line past the first screen.
    pOut->GetWidget()->setFocus();
    SendKey(pOut->GetWidget(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(pOut->GetFirstVisibleLine(), 0);
    EXPECT_EQ(pOut->GetCaretLine(), 0);
    const int nTarget = nVisible + 7;
    for (int i = 0; i < nTarget; ++i)
        SendKey(pOut->GetWidget(), Qt::Key_Down);
    EXPECT_EQ(pOut->GetCaretLine(), nTarget);
    EXPECT_LE(pOut->GetFirstVisibleLine(), nTarget);
    EXPECT_GT(pOut->GetFirstVisibleLine() + pOut->GetVisibleLineCount(), nTarget);
    // A page down and back up lands on the same line.
    SendKey(pOut->GetWidget(), Qt::Key_PageDown);
    EXPECT_GT(pOut->GetCaretLine(), nTarget + nVisible / 2);
    SendKey(pOut->GetWidget(), Qt::Key_PageUp);
    EXPECT_EQ(pOut->GetCaretLine(), nTarget);
    // Shift with the keys selects; the copy is the lines' text.
    SendKey(pOut->GetWidget(), Qt::Key_Home);
    SendKey(pOut->GetWidget(), Qt::Key_Down, Qt::ShiftModifier);
    pOut->CopyLine();
    EXPECT_EQ(GetClipboardText().value_or(L""), pOut->GetLine(nTarget).substr(0, pOut->GetLine(nTarget).size() - 1) + L"\r\n");

    // A double click on a line below the first screen reports that line.
    const int nClicked = pOut->GetFirstVisibleLine() + 2;
    Click(Viewport(), pOut->PosFromChar(pOut->LineIndex(nClicked) + 3), true);
    EXPECT_EQ(aClicked, std::vector<int>{nClicked});

    // The user looks at the top; a batch arrives: the view stays until the timer's scroll.
    pOut->ScrollToTop();
    ASSERT_EQ(pOut->GetFirstVisibleLine(), 0);
    pOut->AddStatuses({aBatch.begin(), aBatch.begin() + 50});
    EXPECT_EQ(pOut->GetFirstVisibleLine(), 0);
    EXPECT_EQ(pOut->GetLineCount(), 5051);
    CApp::PumpMessages(80);
    EXPECT_GE(pOut->GetFirstVisibleLine() + pOut->GetVisibleLineCount(), 5050);
    EXPECT_GT(pOut->GetFirstVisibleLine(), 0);
}

// A line far wider than the window: it is read back whole (but for the last line's room), the
// line after it lies one row below, the horizontal scroll bar reaches its end once it was
// shown, the End key brings its end into view and a click there reports its line.
TEST_F(SOutputFixture, AVeryLongLineIsKeptWholeAndScrolledTo)
{
    std::wstring sLong;
    for (int i = 0; sLong.size() < 200000; ++i)
        sLong += L"w" + std::to_wstring(i) + L" ";
    pOut->AddLine(sLong, -1);
    pOut->AddLine(L"after", 1);
    CApp::PumpMessages(60);
    ASSERT_EQ(pOut->GetLineCount(), 3);
    EXPECT_EQ(pOut->GetLine(0), sLong + L"\r");
    EXPECT_EQ(pOut->GetLine(1), L"Error:\tafter\r");
    EXPECT_EQ(pOut->LineLength(0), int(sLong.size()));
    EXPECT_EQ(pOut->PosFromChar(pOut->LineIndex(1)).y - pOut->PosFromChar(0).y, pOut->GetLineHeight(0));

    Viewport()->grab(); // paints, and with it lays out, the lines in view
    CApp::PumpMessages(10);
    QScrollBar* pBar = ScrollArea(pOut)->horizontalScrollBar();
    EXPECT_GT(pBar->maximum(), 100000);
    pOut->GetWidget()->setFocus();
    SendKey(pOut->GetWidget(), Qt::Key_Home, Qt::ControlModifier);
    SendKey(pOut->GetWidget(), Qt::Key_End);
    EXPECT_EQ(pOut->GetCaretLine(), 0);
    int nStart = 0, nEnd = 0;
    pOut->GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, int(sLong.size()));
    const POINT ptEnd = pOut->PosFromChar(nStart);
    EXPECT_GE(ptEnd.x, 0);
    EXPECT_LE(ptEnd.x, pOut->GetTextAreaWidth());
    EXPECT_GT(pBar->value(), 100000);

    std::vector<int> aClicked;
    pOut->sigLineDoubleClicked.connect([&](QM::SDK::IOutputWnd*, int n) { aClicked.push_back(n); });
    Click(Viewport(), POINT{ptEnd.x - 20, ptEnd.y}, true);
    EXPECT_EQ(aClicked, std::vector<int>{0});
    // The copy of that line holds all of it.
    pOut->CopyLine();
    EXPECT_EQ(GetClipboardText().value_or(L"").size(), sLong.size() + 2);
}
