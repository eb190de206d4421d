// Breakpoints and the breakpoint margin in the running host: the set over the host's real
// documents, the margin as the debugger adds it to a view's screen, in real offscreen windows
// with the program's default settings (word wrap and line numbers on), read back from the
// pixels the view paints.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IBookmarkManager.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Inspecta/Components/CAComponent.h"
#include "Interface/Inspecta/ICAComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IDocManager.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/QuillmereDocTemplate.h"
#include "Quillmere/View/QuillmereView.h"
#include "Stepper/Components/BPView/BPView.h"
#include "Stepper/Components/BPView/BreakpointSet.h"
#include "Win/CodePage.h"
#include "Win/Gui/Image.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace DocTest;
using QM::Stepper::CBPViewReal;
using QM::Stepper::CBreakpointSet;

namespace
{

constexpr QRgb kGrey = 0xFF969696;
constexpr QRgb kBall = 0xFFFF0000;
constexpr QRgb kCurrent = 0xFF00C800;
constexpr QRgb kFrame = 0xFF0000FF;
// The code analyzer's error icon (tools/data/draw_inspecta_icons.py).
constexpr QRgb kErrorRed = 0xFFD02020;

// A PHP file of the size people debug: functions of a few lines each, every fourth line blank.
std::string PhpFile(int nLines)
{
    std::string s = "<?php\n";
    for (int i = 1; i < nLines; ++i)
        switch (i % 4)
        {
        case 0:
            s += "\n";
            break;
        case 1:
            s += "function step" + std::to_string(i) + "($value) {\n";
            break;
        case 2:
            s += "    return $value * " + std::to_string(i) + ";\n";
            break;
        default:
            s += "}\n";
        }
    return s;
}

// A file without a blank line: every line takes a breakpoint.
std::string AssignmentsFile(int nLines)
{
    std::string s = "<?php\n";
    for (int i = 1; i < nLines; ++i)
        s += "$v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    return s;
}

// Whether a list for the engine is whole: one element per line, nothing else.
bool IsWholeList(const std::wstring& sXml)
{
    size_t nStart = 0;
    while (nStart < sXml.size())
    {
        const size_t nEnd = sXml.find(L'\n', nStart);
        if (nEnd == std::wstring::npos)
            return false;
        const std::wstring sLine = sXml.substr(nStart, nEnd - nStart);
        if (sLine.rfind(L"<bp filename=\"", 0) != 0 || sLine.find(L"\" line=\"") == std::wstring::npos ||
            sLine.size() < 3 || sLine.compare(sLine.size() - 3, 3, L"\"/>") != 0)
            return false;
        nStart = nEnd + 1;
    }
    return true;
}

// The debugger's image list as the margin uses it: 13 pictures, 4 a red square, 6 a green one,
// 7 a blue one, each on the mask colour around it.
void MakeImages(Win::CImageList& images)
{
    QImage strip(13 * 16, 16, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    QPainter painter(&strip);
    painter.fillRect(4 * 16 + 3, 3, 10, 10, QColor(255, 0, 0));
    painter.fillRect(6 * 16 + 3, 3, 10, 10, QColor(0, 200, 0));
    painter.fillRect(7 * 16 + 3, 3, 10, 10, QColor(0, 0, 255));
    painter.end();
    Win::CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromImage(strip));
    ASSERT_TRUE(images.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 1));
    ASSERT_EQ(images.Add(&bitmap, Win::RGB(192, 192, 192)), 0);
}

class BreakpointsTest : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_set.SetApplication(&Host());
        MakeImages(m_images);
    }
    void TearDown() override
    {
        // The views go, and with them their margins, while the set is still there.
        CDocFixture::TearDown();
        // The set writes what it holds to the program's settings store, which the next test's
        // set reads: it is left empty there.
        m_set.Clear();
    }

    // Opens the file and gives its view a margin at the end of the screen's items, as the
    // debugger component does for every standard view.
    CBPViewReal* OpenWithMargin(const std::wstring& sName, const std::string& bytes, CQuillmereDoc** ppDoc = nullptr)
    {
        CQuillmereDoc* pDoc = Open(sName, bytes);
        if (ppDoc)
            *ppDoc = pDoc;
        CQuillmereView* pView = ViewOf(pDoc);
        if (!pView)
            return nullptr;
        return AddMargin(pView);
    }
    CBPViewReal* AddMargin(CQuillmereView* pView)
    {
        auto* pMargin = new CBPViewReal(pView, &m_set, &m_images);
        pView->GetViewEdit()->GetViewScreen()->AddItem(pMargin, -1);
        Pump(10);
        return pMargin;
    }

    // Every document goes, without questions about changes.
    static void CloseAll()
    {
        for (Win::POSITION pos = Host().GetFirstDocTemplatePosition(); pos;)
            if (QM::SDK::IDocTemplate* pTemplate = Host().GetNextDocTemplate(pos))
                pTemplate->CloseAllDocuments(false);
        Pump(10);
    }

    static QImage Shot(CQuillmereView* pView)
    {
        return pView->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The left edge of the margin next to the text (the one added last; the debugger component
    // of the running program has given the view its own before): the last run of 20 grey
    // pixels in a row that has no marks.
    static int MarginLeft(const QImage& image, int y)
    {
        for (int x = image.width() - QM::Stepper::CBPView::kWidth; x >= 0; --x)
        {
            bool bGrey = true;
            for (int k = 0; k < QM::Stepper::CBPView::kWidth && bGrey; ++k)
                bGrey = image.pixel(x + k, y) == kGrey;
            if (bGrey)
                return x;
        }
        return -1;
    }
    // What the margin shows on a screen line: the colour at the middle of the ball's place and
    // at the middle of the arrows' place.
    struct SMarks
    {
        QRgb ball;
        QRgb arrow;
    };
    static SMarks MarksAt(const QImage& image, int nLeft, int nTop)
    {
        return {image.pixel(nLeft + 2 + 8, nTop + 8), image.pixel(nLeft + 3 + 8, nTop + 8)};
    }

    static void InsertAt(CQuillmereDoc* pDoc, int x, int y, const std::wstring& sText)
    {
        QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();
        QM::Editor::CTextIterator at = pBuffer->Begin();
        at.SetPos(x, y);
        pBuffer->InsertText(at, sText);
    }
    static void DeleteRange(CQuillmereDoc* pDoc, int x1, int y1, int x2, int y2)
    {
        QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(x1, y1);
        QM::Editor::CTextIterator to = pBuffer->Begin();
        to.SetPos(x2, y2);
        pBuffer->DeleteText(from, to);
    }
    static int LineLength(CQuillmereDoc* pDoc, int y)
    {
        return pDoc->GetController()->GetDocBuffer()->Begin().GetLineLength(y);
    }

    CBreakpointSet m_set;
    Win::CImageList m_images;
};

} // namespace

TEST_F(BreakpointsTest, BlankLinesTakeNoBreakpointButLoseOne)
{
    // A file that is not open is toggled unchecked: its line 2 is blank on disk.
    const std::wstring sPath = File(L"blank.php");
    m_set.Toggle(sPath, 2);
    ASSERT_TRUE(m_set.Contains(sPath, 2));

    CQuillmereDoc* pDoc = nullptr;
    ASSERT_NE(OpenWithMargin(L"blank.php", "<?php\n$a = 1;\n \t \n\n\t$b = 2;\n", &pDoc), nullptr);
    struct SCase
    {
        int nLine;
        bool bAdded;
    };
    for (const SCase& c : {SCase{3, false}, SCase{1, true}, SCase{4, true}})
    {
        m_set.Toggle(sPath, c.nLine);
        EXPECT_EQ(m_set.Contains(sPath, c.nLine), c.bAdded) << "line " << c.nLine;
    }
    // The open document's blank line 2 still loses the breakpoint it had.
    m_set.Toggle(sPath, 2);
    EXPECT_FALSE(m_set.Contains(sPath, 2));
    EXPECT_EQ(m_set.GetLines(sPath), (std::vector<int>{1, 4}));

    m_set.Remove(sPath, 1);
    EXPECT_EQ(m_set.GetLines(sPath), std::vector<int>{4});
    m_set.Clear();
    EXPECT_TRUE(m_set.GetBreakpoints().empty());
    EXPECT_TRUE(m_set.ToXml().empty());
}

TEST_F(BreakpointsTest, EnterMovesTheBreakpointsBelowIt)
{
    struct SCase
    {
        const char* sWhat;
        bool bAtLineEnd;
        std::vector<int> aBefore;
        std::vector<int> aAfter;
    };
    const SCase aCases[] = {
        {"Enter at the end of line 5", true, {5, 6}, {5, 7}},
        {"Enter at column 0 of line 5", false, {5}, {6}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.sWhat);
        CQuillmereDoc* pDoc = nullptr;
        ASSERT_NE(OpenWithMargin(L"enter.php", PhpFile(400), &pDoc), nullptr);
        const std::wstring sPath = pDoc->GetPathName();
        m_set.Clear();
        for (int nLine : c.aBefore)
            m_set.Toggle(sPath, nLine);
        ASSERT_EQ(m_set.GetLines(sPath), c.aBefore);
        PutCaret(pDoc, c.bAtLineEnd ? LineLength(pDoc, 5) : 0, 5);
        QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Return);
        Pump(10);
        EXPECT_EQ(m_set.GetLines(sPath), c.aAfter);
        CloseAll();
    }
}

// Each change of the set reaches the settings store at once: a set made afterwards over the same
// store (as the next start makes it) reads the same breakpoints in the same order; a damaged
// value is passed over.
TEST_F(BreakpointsTest, EveryChangeIsWrittenAndANewSetReadsItBack)
{
    CQuillmereDoc* pDoc = nullptr;
    ASSERT_NE(OpenWithMargin(L"stored.php", PhpFile(40), &pDoc), nullptr);
    const std::wstring sPath = pDoc->GetPathName();
    const std::wstring sOther = L"/srv/www/caf\u00E9 \"a\"\t1.php";
    const auto Stored = [] {
        CBreakpointSet next;
        next.SetApplication(&Host());
        return next.GetBreakpoints();
    };
    using VB = std::vector<std::pair<std::wstring, int>>;
    m_set.Toggle(sPath, 7);
    m_set.Toggle(sOther, 3);
    m_set.Toggle(sPath, 2);
    EXPECT_EQ(Stored(), m_set.GetBreakpoints());
    EXPECT_EQ(Stored().size(), 3u);
    // Enter at column 0 of line 1 moves both of the document's.
    PutCaret(pDoc, 0, 1);
    QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Return);
    Pump(10);
    EXPECT_EQ(m_set.GetLines(sPath), (std::vector<int>{8, 3}));
    EXPECT_EQ(Stored(), m_set.GetBreakpoints());
    m_set.Toggle(sPath, 8);
    // In the order of their paths, wherever the temporary folder lies.
    VB both{{sOther, 3}, {sPath, 3}};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(Stored(), both);
    CloseAll();

    // bp0, the first of the two in that order, is damaged; the second stays.
    Host().GetRegistryManager()->WriteString(L"Breakpoints", L"bp0", L"x:/damaged.php");
    EXPECT_EQ(Stored(), (VB{both[1]}));
    m_set.Clear();
    EXPECT_TRUE(Stored().empty());
}

TEST_F(BreakpointsTest, DeletionsThatJoinLinesKeepAtMostOneBreakpoint)
{
    struct SCase
    {
        const char* sWhat;
        int x1, y1, x2, y2; // x1 -1: the end of line y1
        std::vector<int> aBefore;
        std::vector<int> aAfter;
    };
    const SCase aCases[] = {
        {"end of line 3 to the start of line 4, both marked", -1, 3, 0, 4, {3, 4}, {3}},
        {"end of line 3 to the start of line 4, line 4 marked", -1, 3, 0, 4, {4}, {3}},
        {"end of line 3 to the start of line 4, line 3 marked", -1, 3, 0, 4, {3, 9}, {3, 8}},
        {"lines 3 to 5 whole", 0, 3, 0, 6, {3, 4, 5, 6}, {3}},
        {"within one line", 2, 6, 5, 6, {6}, {6}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.sWhat);
        CQuillmereDoc* pDoc = nullptr;
        ASSERT_NE(OpenWithMargin(L"join.php", AssignmentsFile(400), &pDoc), nullptr);
        const std::wstring sPath = pDoc->GetPathName();
        m_set.Clear();
        for (int nLine : c.aBefore)
            m_set.Toggle(sPath, nLine);
        ASSERT_EQ(m_set.GetLines(sPath), c.aBefore);
        DeleteRange(pDoc, c.x1 < 0 ? LineLength(pDoc, c.y1) : c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(m_set.GetLines(sPath), c.aAfter);
        CloseAll();
    }
}

TEST_F(BreakpointsTest, TheDeleteKeyAtALineEndJoinsBreakpoints)
{
    CQuillmereDoc* pDoc = nullptr;
    ASSERT_NE(OpenWithMargin(L"key.php", PhpFile(400), &pDoc), nullptr);
    const std::wstring sPath = pDoc->GetPathName();
    m_set.Toggle(sPath, 5);
    m_set.Toggle(sPath, 6);
    m_set.Toggle(sPath, 10);
    PutCaret(pDoc, LineLength(pDoc, 5), 5);
    QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Delete);
    Pump(10);
    EXPECT_EQ(m_set.GetLines(sPath), (std::vector<int>{5, 9}));
}

TEST_F(BreakpointsTest, TwoViewsOfADocumentMoveItsBreakpointsOnce)
{
    CQuillmereDoc* pDoc = nullptr;
    ASSERT_NE(OpenWithMargin(L"twice.php", PhpFile(400), &pDoc), nullptr);
    Win::POSITION pos = Host().GetFirstDocTemplatePosition();
    auto* pTemplate = dynamic_cast<CQuillmereDocTemplate*>(Host().GetNextDocTemplate(pos));
    ASSERT_NE(pTemplate, nullptr);
    ASSERT_NE(pTemplate->CreateFrameFor(pDoc), nullptr);
    Pump();
    CQuillmereView* pSecond = nullptr;
    for (Win::CView* pView : pDoc->GetViews())
        if (auto* p = dynamic_cast<CQuillmereView*>(pView); p && p != ViewOf(pDoc))
            pSecond = p;
    ASSERT_NE(pSecond, nullptr);
    AddMargin(pSecond);

    const std::wstring sPath = pDoc->GetPathName();
    m_set.Toggle(sPath, 10);
    InsertAt(pDoc, 0, 2, L"a\nb\n");
    EXPECT_EQ(m_set.GetLines(sPath), std::vector<int>{12});
    // One view closed: the other still follows the edits.
    pSecond->Close();
    Pump();
    InsertAt(pDoc, 0, 0, L"\n");
    EXPECT_EQ(m_set.GetLines(sPath), std::vector<int>{13});
}

TEST_F(BreakpointsTest, TheListForTheEngine)
{
    struct SCase
    {
        const char* sWhat;
        std::wstring sPath;
        std::vector<int> aToggled;
        std::wstring sXml;
    };
    const SCase aCases[] = {
        {"lines from 1, in the order toggled", L"/srv/a.php", {9, 2},
         L"<bp filename=\"/srv/a.php\" line=\"10\"/>\n<bp filename=\"/srv/a.php\" line=\"3\"/>\n"},
        {"an ampersand", L"/srv/R&D/a.php", {0}, L"<bp filename=\"/srv/R&amp;D/a.php\" line=\"1\"/>\n"},
        {"markup characters", L"/srv/<\"x\">.php", {4},
         L"<bp filename=\"/srv/&lt;&quot;x&quot;&gt;.php\" line=\"5\"/>\n"},
        {"a line feed in a file name stays one", L"/srv/a\nb.php", {1},
         L"<bp filename=\"/srv/a&#10;b.php\" line=\"2\"/>\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.sWhat);
        m_set.Clear();
        for (int nLine : c.aToggled)
            m_set.Toggle(c.sPath, nLine);
        EXPECT_EQ(m_set.ToXml(), c.sXml);
    }
}

TEST_F(BreakpointsTest, TheMarginPaintsBallsAndArrowsOnTheLinesTheyBelongTo)
{
    // Line 2 is long enough to wrap in the window at the default settings, and short enough
    // for the lines after it to stay in sight beside the frame's docked panes.
    std::string sText = "<?php\n$a = 1;\n$long = '";
    sText += std::string(200, 'w');
    sText += "';\n" + PhpFile(300).substr(6);
    CQuillmereDoc* pDoc = nullptr;
    CBPViewReal* pMargin = OpenWithMargin(L"marks.php", sText, &pDoc);
    ASSERT_NE(pMargin, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    QM::Editor::IViewBuffer* pBuffer = pView->GetViewEdit()->GetViewBuffer();
    const int nWrapped = pMargin->DocLineToViewLine(3) - pMargin->DocLineToViewLine(2);
    ASSERT_GT(nWrapped, 1) << "line 2 does not wrap: word wrap is not on by default";
    const std::wstring sPath = pDoc->GetPathName();
    const int h = pMargin->GetLineHeight();
    ASSERT_GT(h, 0);

    m_set.Toggle(sPath, 2);
    m_set.Toggle(sPath, 5);
    pMargin->SetCurrentLine(7);
    pMargin->SetFrameLine(9);
    QImage image = Shot(pView);
    const int nLeft = MarginLeft(image, pMargin->DocLineToViewLine(1) * h + h / 2);
    ASSERT_GE(nLeft, 0) << "no grey margin in the view";
    auto MarksOfDocLine = [&](int nLine) { return MarksAt(image, nLeft, pMargin->DocLineToViewLine(nLine) * h); };
    ASSERT_LT((pMargin->DocLineToViewLine(9) + 1) * h, image.height()) << "line 10 is out of sight";

    EXPECT_EQ(MarksOfDocLine(2).ball, kBall);
    for (int i = 1; i < nWrapped; ++i)
        EXPECT_EQ(MarksAt(image, nLeft, (pMargin->DocLineToViewLine(2) + i) * h).ball, kGrey)
            << "a mark on continuation " << i << " of the wrapped line";
    EXPECT_EQ(MarksOfDocLine(5).ball, kBall);
    EXPECT_EQ(MarksOfDocLine(4).ball, kGrey);
    EXPECT_EQ(MarksOfDocLine(7).arrow, kCurrent);
    EXPECT_EQ(MarksOfDocLine(9).arrow, kFrame);

    // The frame on the current line: the green arrow alone.
    pMargin->SetFrameLine(7);
    image = Shot(pView);
    EXPECT_EQ(MarksOfDocLine(7).arrow, kCurrent);
    EXPECT_EQ(MarksOfDocLine(9).arrow, kGrey);
    // Neither arrow once both are cleared; a line beyond the end shows nothing.
    pMargin->SetCurrentLine(-1);
    pMargin->SetFrameLine(100000);
    image = Shot(pView);
    int nColoured = 0;
    for (int i = 0; i <= pMargin->GetLastVisibleLine() - pMargin->GetFirstVisibleLine(); ++i)
    {
        const SMarks marks = MarksAt(image, nLeft, i * h);
        nColoured += marks.arrow == kCurrent || marks.arrow == kFrame;
    }
    EXPECT_EQ(nColoured, 0);
    EXPECT_GT(pBuffer->GetLinesCount(), pDoc->GetController()->GetDocBuffer()->GetLinesCount());
}

TEST_F(BreakpointsTest, DocumentLinesMapToTheScreenLinesThatStartThem)
{
    std::string sText = "<?php\n$long = '" + std::string(600, 'w') + "';\n$a = 1;\n";
    CQuillmereDoc* pDoc = nullptr;
    CBPViewReal* pMargin = OpenWithMargin(L"map.php", sText, &pDoc);
    ASSERT_NE(pMargin, nullptr);
    const int nAfterWrap = pMargin->DocLineToViewLine(2);
    ASSERT_GT(nAfterWrap, 2) << "line 1 does not wrap";
    struct SCase
    {
        int nLine;
        int nScreenLine;
    };
    const int nLast = pDoc->GetController()->GetDocBuffer()->GetLinesCount() - 1;
    for (const SCase& c : {SCase{-1, -1}, SCase{0, 0}, SCase{1, 1}, SCase{2, nAfterWrap}, SCase{nLast + 1, -1}})
        EXPECT_EQ(pMargin->DocLineToViewLine(c.nLine), c.nScreenLine) << "line " << c.nLine;
    EXPECT_EQ(pMargin->GetWidth(), 20);
    EXPECT_EQ(pMargin->GetName(), L"CBPView");
}

TEST_F(BreakpointsTest, AMarginWithoutAScreenRefusesTheArrows)
{
    CQuillmereDoc* pDoc = Open(L"alone.php", "<?php\n$a = 1;\n");
    ASSERT_NE(pDoc, nullptr);
    auto* pMargin = new CBPViewReal(ViewOf(pDoc), &m_set, &m_images);
    EXPECT_THROW(pMargin->SetCurrentLine(1), QM::Base::CAccessViolation);
    EXPECT_THROW(pMargin->SetFrameLine(1), QM::Base::CAccessViolation);
    EXPECT_THROW(pMargin->SetScreen(nullptr), QM::Base::CAccessViolation);
    // The line is kept all the same, for the screen the margin gets later.
    EXPECT_EQ(pMargin->GetCurrentLine(), 1);
    pMargin->Release();
}

TEST_F(BreakpointsTest, AMarginOutlivesItsSet)
{
    // As at the program's end, when the debugger component goes before the last views.
    auto pSet = std::make_unique<CBreakpointSet>();
    pSet->SetApplication(&Host());
    CQuillmereDoc* pDoc = Open(L"outlive.php", "<?php\n$a = 1;\n$b = 2;\n");
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    auto* pMargin = new CBPViewReal(pView, pSet.get(), &m_images);
    pView->GetViewEdit()->GetViewScreen()->AddItem(pMargin, -1);
    pSet->Toggle(pDoc->GetPathName(), 1);
    pSet.reset();
    // Painted, clicked and edited after the set is gone, then closed: nothing touches the set.
    const int h = pMargin->GetLineHeight();
    const int nLeft = MarginLeft(Shot(pView), h / 2);
    ASSERT_GE(nLeft, 0);
    QTest::mouseClick(pView->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(nLeft + 5, h + h / 2));
    InsertAt(pDoc, 0, 0, L"\n");
    CloseAll();
}

TEST_F(BreakpointsTest, BookmarksAndAnalyzerErrorsShowInTheMargin)
{
    // The code analyzer the program loaded (Inspecta.so), with a finding from line 3 to line 5.
    const std::shared_ptr<QM::SDK::IApplicationComponent> pAnalyzer = Host().GetComponent(L"ICAComponent");
    auto* pCA = dynamic_cast<QM::Inspecta::CCAComponent*>(pAnalyzer.get());
    ASSERT_NE(pCA, nullptr) << "Inspecta.so did not load";

    CQuillmereDoc* pDoc = Open(L"errors.php", PhpFile(200));
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    // Without the analyzer (out of the storage, kept alive here): no error icon.
    Host().RemoveComponent(L"ICAComponent");
    CBPViewReal* pWithout = AddMargin(pView);
    Host().AddComponent(pAnalyzer);
    CBPViewReal* pWith = AddMargin(pView);
    pCA->ErrorsManager().SetFileErrors(pDoc->GetPathName(), {QM::Inspecta::SCAError{0, 3, 4, 5, 101, 1}});

    auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(Host().GetComponent(L"IEditor"));
    ASSERT_NE(pEditor, nullptr);
    pEditor->GetBookmarkManager()->ToggleBookmark(pDoc, 1);
    pEditor->GetBookmarkManager()->ToggleBookmark(pDoc, 3);
    const QImage image = Shot(pView);
    const int h = pWith->GetLineHeight();
    // The two margins sit side by side; the second starts 20 pixels after the first.
    const int nSecond = MarginLeft(image, 2 * h + h / 2);
    const int nFirst = nSecond - QM::Stepper::CBPView::kWidth;
    ASSERT_GE(nFirst, 0);
    auto IconAt = [&](int nLeft, int nLine) { return image.pixel(nLeft + 2 + 8, nLine * h + 8); };
    // Inside the error icon's red disc, left of its white mark.
    auto ErrorAt = [&](int nLeft, int nLine) { return image.pixel(nLeft + 2 + 4, nLine * h + 8); };
    // The icons' pixels of one row of the margin (an icon is taller than a row of a small font).
    auto Painted = [&](int nLeft, int nLine)
    {
        int n = 0;
        for (int y = 0; y < std::min(16, h); ++y)
            for (int x = 0; x < 16; ++x)
                n += image.pixel(nLeft + 2 + x, nLine * h + y) != kGrey;
        return n;
    };
    EXPECT_GT(Painted(nFirst, 1), 0) << "no bookmark icon";
    EXPECT_EQ(Painted(nFirst, 2), 0);
    EXPECT_NE(ErrorAt(nFirst, 3), kErrorRed) << "an error icon without the analyzer";
    EXPECT_EQ(ErrorAt(nSecond, 3), kErrorRed) << "the error icon covers the bookmark";
    EXPECT_EQ(IconAt(nFirst, 1), IconAt(nSecond, 1));
    EXPECT_EQ(IconAt(nSecond, 2), kGrey);
    // A finding marks its first line only.
    EXPECT_EQ(Painted(nSecond, 4), 0);
    EXPECT_EQ(Painted(nSecond, 5), 0);
    pEditor->GetBookmarkManager()->ToggleBookmark(pDoc, 1);
    pEditor->GetBookmarkManager()->ToggleBookmark(pDoc, 3);
    pCA->ErrorsManager().RemoveFileErrors(pDoc->GetPathName());
    // The margins go with the view, before the analyzer they ask.
    ASSERT_NE(pWithout, nullptr);
    CloseAll();
}

TEST_F(BreakpointsTest, ClicksInTheMarginToggleOnPhpDocumentsOnly)
{
    CQuillmereDoc* pDoc = nullptr;
    CBPViewReal* pMargin = OpenWithMargin(L"short.php", "<?php\n$a = 1;\n$b = 2;\n", &pDoc);
    ASSERT_NE(pMargin, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    const std::wstring sPath = pDoc->GetPathName();
    const int h = pMargin->GetLineHeight();
    const int nLeft = MarginLeft(Shot(pView), h / 2);
    ASSERT_GE(nLeft, 0);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            QTest::mouseClick(pView->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(nLeft + 5, h + h / 2));
            Pump(5);
            return m_set.Contains(sPath, 1);
        },
        5000))
        << "a click on line 1 set no breakpoint (is the document's PHP parser there?)";
    EXPECT_EQ(MarksAt(Shot(pView), nLeft, h).ball, kBall);
    // Below the last line of the short file.
    QTest::mouseClick(pView->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(nLeft + 5, 10 * h + h / 2));
    Pump(10);
    EXPECT_EQ(m_set.GetBreakpoints().size(), 1u);
    // Again on line 1: off.
    QTest::mouseClick(pView->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(nLeft + 5, h + h / 2));
    Pump(10);
    EXPECT_TRUE(m_set.GetBreakpoints().empty());

    // A style sheet has no PHP in it.
    CQuillmereDoc* pCss = nullptr;
    CBPViewReal* pCssMargin = OpenWithMargin(L"style.css", "a {\n  color: red;\n}\n", &pCss);
    ASSERT_NE(pCssMargin, nullptr);
    Pump(100);
    const int nCssLeft = MarginLeft(Shot(ViewOf(pCss)), h / 2);
    QTest::mouseClick(ViewOf(pCss)->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(nCssLeft + 5, h + h / 2));
    Pump(10);
    EXPECT_TRUE(m_set.GetBreakpoints().empty());
}

TEST_F(BreakpointsTest, TheSessionThreadReadsTheListWhileTheUserToggles)
{
    CQuillmereDoc* pDoc = nullptr;
    ASSERT_NE(OpenWithMargin(L"threads.php", PhpFile(400), &pDoc), nullptr);
    const std::wstring sPath = pDoc->GetPathName();
    std::atomic<bool> bDone{false};
    std::atomic<int> nBad{0};
    std::atomic<int> nReads{0};
    std::thread session(
        [&]
        {
            while (!bDone)
            {
                if (!IsWholeList(m_set.ToXml()))
                    ++nBad;
                ++nReads;
            }
        });
    for (int i = 0; i < 3000; ++i)
    {
        m_set.Toggle(sPath, (i * 7) % 400);
        if (i % 50 == 0)
            InsertAt(pDoc, 0, (i / 50) % 300, L"\n");
        if (i % 500 == 0)
            m_set.Clear();
    }
    // The reader has read at least once while the list held something.
    while (nReads < 2)
        std::this_thread::yield();
    bDone = true;
    session.join();
    EXPECT_EQ(nBad, 0);
}

// Random edits of a real document against a model that keeps one record per line: an insertion
// splits a record (the breakpoint stays with the line's start when the insertion starts after
// column 0, else it goes down with the line's text), a deletion that joins lines keeps one
// breakpoint when the first line (deleted from after column 0) or the last line had one.
TEST_F(BreakpointsTest, RandomEditsMoveBreakpointsAsTheModelSays)
{
    CQuillmereDoc* pDoc = nullptr;
    ASSERT_NE(OpenWithMargin(L"random.php", PhpFile(300), &pDoc), nullptr);
    const std::wstring sPath = pDoc->GetPathName();
    QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();

    const unsigned nSeed = 20261220;
    std::mt19937 rng(nSeed);
    SCOPED_TRACE("seed " + std::to_string(nSeed));
    auto Uniform = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(rng); };
    std::vector<bool> aModel(static_cast<size_t>(pBuffer->GetLinesCount()), false);
    auto ModelLines = [&]
    {
        std::vector<int> a;
        for (size_t n = 0; n < aModel.size(); ++n)
            if (aModel[n])
                a.push_back(static_cast<int>(n));
        return a;
    };
    auto Sorted = [](std::vector<int> a)
    {
        std::sort(a.begin(), a.end());
        return a;
    };
    auto LineText = [&](int y)
    {
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(0, y);
        QM::Editor::CTextIterator to = from;
        to.SetPos(from.GetLineLength(y), y);
        return pBuffer->GetText(from, to, L"\n");
    };

    for (int nStep = 0; nStep < 1500; ++nStep)
    {
        const int nLines = pBuffer->GetLinesCount();
        const int nKind = Uniform(0, 9);
        std::string sStep;
        if (nKind < 3)
        {
            const int y = Uniform(0, nLines - 1);
            const bool bBreakable = LineText(y).find_first_not_of(L" \t") != std::wstring::npos;
            sStep = "toggle " + std::to_string(y);
            m_set.Toggle(sPath, y);
            if (aModel[y] || bBreakable)
                aModel[y] = !aModel[y];
        }
        else if (nKind < 7)
        {
            const int y = Uniform(0, nLines - 1);
            const int x = Uniform(0, LineLength(pDoc, y));
            const int nBreaks = Uniform(0, 3);
            std::wstring sText = L"$x";
            for (int k = 0; k < nBreaks; ++k)
                sText += L"\n  $y" + std::to_wstring(k);
            sStep = "insert " + std::to_string(nBreaks) + " breaks at " + std::to_string(x) + "," + std::to_string(y);
            InsertAt(pDoc, x, y, sText);
            const bool bMark = aModel[y];
            aModel[y] = x > 0 && bMark;
            aModel.insert(aModel.begin() + y + 1, static_cast<size_t>(nBreaks), false);
            aModel[y + nBreaks] = aModel[y + nBreaks] || (x == 0 && bMark);
        }
        else
        {
            const int y1 = Uniform(0, nLines - 1);
            const int y2 = std::min(nLines - 1, y1 + Uniform(0, 3));
            const int x1 = Uniform(0, LineLength(pDoc, y1));
            const int x2 = y2 == y1 ? Uniform(x1, LineLength(pDoc, y2)) : Uniform(0, LineLength(pDoc, y2));
            sStep = "delete " + std::to_string(x1) + "," + std::to_string(y1) + " to " + std::to_string(x2) + "," +
                    std::to_string(y2);
            DeleteRange(pDoc, x1, y1, x2, y2);
            if (y2 > y1)
            {
                const bool bMark = (x1 > 0 && aModel[y1]) || aModel[y2];
                aModel.erase(aModel.begin() + y1 + 1, aModel.begin() + y2 + 1);
                aModel[y1] = bMark;
            }
        }
        ASSERT_EQ(static_cast<int>(aModel.size()), pBuffer->GetLinesCount()) << sStep;
        ASSERT_EQ(Sorted(m_set.GetLines(sPath)), ModelLines()) << "step " << nStep << ": " << sStep;
    }
}
