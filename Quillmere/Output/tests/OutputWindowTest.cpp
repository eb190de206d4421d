// The output window: the RTF its formatter writes, the lines the control shows from it,
// the queue that worker threads fill, and the window's own handling of clicks and copying.
#include "Quillmere/Output/OutputWindow.h"

#include "Win/CodePage.h"
#include "Win/Color.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Clipboard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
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
    // Pumps until the queue is empty (each queued line is one posted message).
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

// Statuses added in one go show exactly as the same statuses added one by one, whether the
// window was empty or not; none is released.
TEST_F(SOutputFixture, StatusesAddedInOneGoShowAsAddedOneByOne)
{
    const std::pair<std::wstring, int> aLines[] = {
        {L"", 9},       {L"first", -1},      {L"a\nb\r\nc", 0}, {L"{\\par}\\u8233.", 1}, {L"p\u2029q", 9},
        {L"12 abc", 9}, {L"- dash", 9},       {L"\U0001F600", 3}, {L"trace", 7},            {L"", -1},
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
            EXPECT_EQ(pOther->GetLine(i), pOut->GetLine(i)) << i;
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
