// Large files in the edit view the program builds: the running host opens a generated PHP file of
// 10 MB in its offscreen window with the default settings (word wrap and line numbers on). The
// view keeps cells only for a bounded number of lines, a keystroke lays out again only the lines
// near it, and a block at the end of the file folds and opens. A seeded random run of edits,
// scrolls and folds compares the view, laid out piece by piece, with a fresh layout of the text.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"
#include "tests/integration/document/ViewLayout.h"
#include "Quillmere/View/CodeColapsing/tests/FoldingStandIns.h"

#include "Inspecta/Components/CAComponent.h"
#include "Inspecta/Components/CADocParser.h"
#include "Interface/Base/ITimer.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/testing/PaintedRegion.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/CodeColapsing/CodeColapsingManager.h"
#include "Quillmere/View/CodeColapsing/CodeCollapsingCmd.h"
#include "Quillmere/View/CodeColapsing/LineTracker.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"
#include "Win/File.h"
#include "Win/Reaper.h"
#include "Win/Gui/App.h"

#include <QCoreApplication>
#include <QImage>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace DocTest;
using namespace FoldingTest;
using QM::SDK::CccBlock;

namespace
{

// Each library that lays lines out keeps its own bounded list of lines whose cells are built
// (see ViewCells.cpp): the host's and the editor's.
constexpr int kMostLinesWithCells = 2 * 1024;

// Classes of ten lines each, one line in each long enough to wrap in the test's window, until
// the text holds nBytes.
std::string GeneratedPhp(size_t nBytes)
{
    std::string s = "<?php\n";
    for (int i = 0; s.size() < nBytes; ++i)
    {
        const std::string n = std::to_string(i);
        s += "class Item" + n + " {\n";
        s += "    private $value = " + n + ";\n";
        s += "    public function compute" + n + "($x, array $options = []) {\n";
        s += "        if ($x > " + n + ") {\n";
        s += "            return $x * " + n +
             " + count($options); // a running total, with a comment long enough to wrap in a narrow window\n";
        s += "        }\n";
        s += "        $s = \"item " + n + ": $x\";\n";
        s += "        return strlen($s);\n";
        s += "    }\n";
        s += "}\n";
    }
    return s;
}

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// A PHP file as WordPress's are, until the text holds nBytes: documented functions over arrays,
// strings with variables in them and comments, and templates that leave PHP for HTML and come
// back. Every tenth function has the short line "    $r = merge_args($args, $defaults);".
std::string TemplatePhp(size_t nBytes)
{
    std::string s = "<?php\n";
    for (int i = 0; s.size() < nBytes; ++i)
    {
        const std::string n = std::to_string(i);
        s += "/**\n * Shows item " + n + " of the list, with its name and count.\n *\n";
        s += " * @param int   $x    The count.\n * @param array $args The options.\n */\n";
        s += "function show_item_" + n + "($x, $args = array()) {\n";
        s += "    $defaults = array('name' => \"item-" + n + "\", 'count' => " + n + ", 'on' => true);\n";
        if (i % 10 == 0)
            s += "    $r = merge_args($args, $defaults);\n";
        else
            s += "    $r = merge_args($args, $defaults); // " + n + " takes the defaults\n";
        s += "    if ($x > " + n + " && !empty($r['on'])) {\n";
        s += "        return sprintf('%s: %d', $r['name'], $x * " + n + ");\n    }\n";
        s += "    $label = \"Item {$r['name']} of $x\";\n";
        s += "    ?>\n    <div class=\"item item-" + n + "\" data-count=\"<?php echo (int) $x; ?>\">\n";
        s += "        <span><?php echo $label; ?></span>\n    </div>\n    <?php\n";
        s += "    return null;\n}\n\n";
    }
    return s;
}

// A page as WordPress's templates are, until the text holds nBytes: PHP functions with tasks in
// their comments that leave PHP for HTML, each with a script of functions, objects and calls.
std::string PageWithScripts(size_t nBytes)
{
    std::string s = "<?php\n";
    for (int i = 0; s.size() < nBytes; ++i)
    {
        const std::string n = std::to_string(i);
        s += "// TODO: item " + n + " should read its label from the options\n";
        s += "function render_item_" + n + "($x, $args = array()) {\n";
        s += "    $label = \"Item " + n + " of $x\";\n    ?>\n";
        s += "    <div id=\"item-" + n + "\"><?php echo $label; ?></div>\n";
        s += "    <script type=\"text/javascript\">\n";
        s += "    var item" + n + " = { name: 'item-" + n + "', count: " + n + " };\n";
        s += "    function toggle" + n + "(el, on) {\n";
        s += "        el.className = on ? 'open' : 'closed';\n";
        s += "        return setCount(item" + n + ".count, on);\n    }\n";
        s += "    toggle" + n + "(document.getElementById('item-" + n + "'), true);\n";
        s += "    </script>\n    <?php\n    return null;\n}\n\n";
    }
    return s;
}

double HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

class LargeFile : public CDocFixture
{
protected:
    // The code analyzer of the program, when it loaded.
    QM::Inspecta::CCAComponent* Analyzer()
    {
        for (const auto& pComponent : Host().GetComponents(L"ICAComponent"))
            if (auto* pAnalyzer = dynamic_cast<QM::Inspecta::CCAComponent*>(pComponent.get()))
                return pAnalyzer;
        return nullptr;
    }
    // The analyzer's checks hold a copy of a text and the trees of its pass while they run (a
    // file's three seconds after it opened, a closed file's to its end): a reading of the heap
    // waits until none runs.
    void WaitForChecks()
    {
        if (QM::Inspecta::CCAComponent* pAnalyzer = Analyzer())
        {
            ASSERT_TRUE(PumpUntil(
                [&]
                {
                    return pAnalyzer->DocManager().GetRunningCount() == 0 &&
                           pAnalyzer->DocManager().GetFinishingCount() == 0;
                },
                120000));
        }
    }
    void SetUp() override
    {
        CDocFixture::SetUp();
        // The view is measured in a frame of its own size: without the preview, whose mode
        // toolbar along the frame's bottom would take rows of it.
        Host().RemoveComponent(L"IWebBrowserComponent");
        m_pParser = std::make_shared<CStandInParser>();
    }
    void TearDown() override
    {
        CDocFixture::TearDown();
        m_pSwap.reset();
    }

    using TCodeModel = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;

    // The program's code model, once it has read its definition tables (at the first idle
    // moment: not the file's), so that what it holds afterwards is the file's.
    void ReadyCodeModel(TCodeModel*& pModel)
    {
        auto* pParser = dynamic_cast<QM::SyntaxParser::IParserComponent*>(
            Host().GetComponents(L"IParserComponent").front().get());
        ASSERT_NE(pParser, nullptr);
        pModel = pParser->GetCodeStructure()->GetPhpTree();
        ASSERT_NE(pModel, nullptr);
        // The definition tables (read once a document has opened) are in before anything is counted.
        if (Win::FileExists(Host().GetProgramFolder() + L"Data/php_ac.xml"))
        {
            ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
            for (int n = 0; n < 500 && !pModel->GetRoot()->first_child->first_child; ++n)
                Win::CApp::PumpMessages(20);
        }
        Pump(50);
    }

    // Opens the text as a PHP file through the real parser and returns once its first pass has
    // ended and the code model holds the file (a large file's update, made in turns, all made).
    void OpenIntoCodeModel(const std::string& text, TCodeModel* pModel)
    {
        auto* pParser = dynamic_cast<QM::SyntaxParser::IParserComponent*>(
            Host().GetComponents(L"IParserComponent").front().get());
        std::shared_ptr<bool> pParsed = std::make_shared<bool>(false);
        boost::signals2::scoped_connection created = pParser->GetSynxDocManager()->sigDocumentCreated.connect(
            [pParsed](std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
            { pDocument->sigParsed.connect([pParsed](QM::SyntaxParser::ISynxDocument*) { *pParsed = true; }); });
        ASSERT_NO_FATAL_FAILURE(OpenPhp(text, false));
        created.disconnect();
        ASSERT_TRUE(PumpUntil([&] { return *pParsed; }, 300000)) << "the first pass never ended";
        const std::wstring sPath = m_pDoc->GetPathName();
        ASSERT_TRUE(PumpUntil([&] { return ModelHolds(pModel, sPath) && !pModel->PendingUpdate(sPath); }, 60000))
            << "the code model never took the file in";
    }

    // Opens the text into the code model, closes it, and expects the heap back where it was once
    // the reaper is done.
    // bChecked: the code analyzer's check of the file runs before the close (on a slow machine
    // the file stays open past its countdown).
    void CloseAndCountWhatIsLeft(TCodeModel* pModel, const std::string& text, bool bChecked);

    // Closes m_pDoc unsaved.
    void CloseTheFile()
    {
        m_pDoc->SetModifiedFlag(false);
        m_pDoc->OnCloseDocument();
        m_pDoc = nullptr;
        m_pView = nullptr;
        m_pEdit = nullptr;
        m_pManager = nullptr;
    }
    // Returns once the code analyzer has checked the open file.
    void WaitForTheCheck()
    {
        QM::Inspecta::CCAComponent* pAnalyzer = Analyzer();
        ASSERT_NE(pAnalyzer, nullptr);
        const std::shared_ptr<QM::Inspecta::CCADocParser> pCheck = pAnalyzer->DocManager().FindDriver(m_pDoc);
        ASSERT_NE(pCheck, nullptr) << "the open file has no check";
        ASSERT_TRUE(PumpUntil([&] { return pCheck->GetCheckCount() > 0; }, 120000)) << "the check never ran";
    }

    static bool ModelHolds(TCodeModel* pModel, const std::wstring& sPath)
    {
        for (auto* n = pModel->GetRoot()->first_child; n; n = n->next_sibling)
            if (n->data.HasLocationIn(sPath))
                return true;
        return false;
    }

    // Opens the text as a PHP file. bBlocks: through a parser whose blocks are the text's brace
    // pairs (the real parser gives colours, not yet blocks). bLaidOut: returns once the view has
    // laid every line out (a large file's are laid out a part at a time, between events).
    // The view of m_pDoc made active in a window of 600 by 400 pixels, with the program's default
    // word wrap and line numbers.
    void ShowOpenedDocument()
    {
        m_pView = ViewOf(m_pDoc);
        ASSERT_NE(m_pView, nullptr);
        m_pView->Activate(true);
        m_pView->GetCWnd()->GetParent()->MoveWindow(Win::RECT{0, 0, 600, 400});
        m_pView->MoveWindow(Win::RECT{0, 0, 600, 400});
        Pump(20);
        m_pEdit = m_pView->GetViewEdit();
        m_pManager = dynamic_cast<CCodeColapsingManager*>(m_pView->GetCodeColapsingManager());
        ASSERT_NE(m_pManager, nullptr);
        ASSERT_TRUE(m_pEdit->GetSettings()->GetWordWrap());
        ASSERT_TRUE(m_pEdit->GetSettings()->GetShowLineNumbers());
    }

    void OpenPhp(const std::string& text, bool bBlocks, bool bLaidOut = true)
    {
        if (bBlocks)
        {
            m_pParser->m_brackets[L"PHP"] = BracketsOf(Wide(text));
            m_pSwap = std::make_unique<QM::Testing::CParserComponentSwap>(Host(), m_pParser);
        }
        // A file this long makes the program ask whether to go on.
        if (text.size() > 1000u * 1000)
            m_responder.Push(Win::IDYES);
        m_pDoc = Open(L"large.php", text);
        ASSERT_NE(m_pDoc, nullptr);
        ShowOpenedDocument();
        if (HasFatalFailure())
            return;
        if (bBlocks)
            m_pParser->Parsed();
        if (bLaidOut)
        {
            ASSERT_TRUE(PumpUntil([&] { return !OwnBuffer()->IsLayingOut(); }, 120000));
        }
    }

    QM::Editor::IViewBuffer* Buffer() { return m_pEdit->GetViewBuffer(); }
    // The view buffer of Editor.so: the same class, compiled into this program as well.
    QM::Editor::CViewBufferNew* OwnBuffer() { return static_cast<QM::Editor::CViewBufferNew*>(Buffer()); }
    QM::Editor::IVisible* Visible() { return m_pEdit->GetTextProcessor()->GetVisible(); }
    // View lines that still stand in for their document line, not laid out yet.
    int StandIns(int nFirst, int nEnd)
    {
        int n = 0;
        for (int i = std::max(0, nFirst); i < std::min(nEnd, Buffer()->GetLinesCount()); ++i)
            n += OwnBuffer()->IsStandIn(i) ? 1 : 0;
        return n;
    }
    int LinesWithCells()
    {
        int n = 0;
        for (int i = 0; i < Buffer()->GetLinesCount(); ++i)
            n += (*(Buffer()->LineBegin() + i)).HasCells() ? 1 : 0;
        return n;
    }
    // Puts the caret at the position, or where the view shows it (a hidden one shows at its
    // block's placeholder); returns where it went.
    QM::Base::CTextPoint SetCaret(int x, int y)
    {
        QM::Editor::CTextIterator it = m_pEdit->GetDocBuffer()->Begin();
        it.SetPos(x, y);
        m_pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*Buffer(), QM::Editor::SDocRange(it, it)), true);
        Visible()->EnsureSelectionVisible(0);
        return m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(m_pView->GetWidget(), key, mods);
    }
    // The text of document line y.
    std::wstring LineText(int y)
    {
        std::wstring s;
        for (const auto& cell : (*(m_pEdit->GetDocBuffer()->LineBegin() + y)).m_Chars)
            s += cell.ch;
        return s;
    }
    // A line of a function body of the template's second half, where the tag tests type: the
    // caret goes to its end. -1 when the text has no such line.
    static constexpr const wchar_t* kTagLine = L"    $r = merge_args($args, $defaults);";
    int CaretAtEndOfTagLine()
    {
        const int nLines = m_pEdit->GetDocBuffer()->GetLinesCount();
        int nLine = nLines / 2;
        while (nLine < nLines && LineText(nLine) != kTagLine)
            ++nLine;
        if (nLine >= nLines)
            return -1;
        SetCaret(static_cast<int>(std::wstring(kTagLine).size()), nLine);
        Pump(20);
        return nLine;
    }
    int FirstBlockFrom(int nLine)
    {
        const std::vector<CccBlock>& a = m_pManager->GetBlocks();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].nStartY >= nLine && a[i].nEndY > a[i].nStartY)
                return int(i);
        return -1;
    }
    // The view lines nFirst to nEnd against those a fresh layout of the whole text gives, and the
    // widest line with them.
    void ExpectLikeFreshLayout(const std::string& sWhat, int nFirst = 0, int nEnd = INT_MAX)
    {
        SCOPED_TRACE(sWhat);
        QM::Editor::CViewBufferNew fresh(m_pEdit->GetDocBuffer(), m_pEdit->GetTextSettings(),
                                         m_pEdit->GetCodeColapsingManager());
        fresh.RebuildAll();
        ASSERT_EQ(Buffer()->GetLinesCount(), fresh.GetLinesCount());
        const std::vector<SLine> aView = Layout(Buffer(), true, nFirst, nEnd);
        const std::vector<SLine> aFresh = Layout(&fresh, true, nFirst, nEnd);
        ASSERT_EQ(aView.size(), aFresh.size());
        for (size_t n = 0; n < aView.size(); ++n)
            ASSERT_EQ(Describe(aView[n]), Describe(aFresh[n])) << "view line " << nFirst + int(n);
        EXPECT_EQ(Buffer()->GetTextSize().cx, fresh.GetTextSize().cx) << "the widest line";
        EXPECT_EQ(Buffer()->GetTextSize().cy, fresh.GetTextSize().cy);
    }

    // Whether the widget (or one of its own) is what its window shows at that point.
    static bool ShowsItself(QWidget* pWidget, const QPoint& inWindow)
    {
        QWidget* pTop = pWidget->window()->childAt(inWindow);
        return pTop == pWidget || pWidget->isAncestorOf(pTop);
    }

    // What the window shows now, painted piece by piece as things changed, against a paint of
    // all of it: the same but for the blinking caret.
    void ExpectScreenLikeFullPaint(const std::string& sWhat)
    {
        SCOPED_TRACE(sWhat);
        // A parse that ends on its own thread between the two grabs can hand the view a new
        // bracket pair the full paint already shows while its repaint is still to come: what
        // was left from an earlier paint stays however long the loop runs, what is on its way
        // is shown a turn later.
        int nDiffering = 0;
        int nFirstRow = -1;
        for (int nTry = 0; nTry < 3; ++nTry)
        {
            ASSERT_NO_FATAL_FAILURE(CountScreenUnlikeFullPaint(&nDiffering, &nFirstRow));
            if (nDiffering == 0)
                break;
            Pump(20);
        }
        EXPECT_EQ(nDiffering, 0) << "pixels left from an earlier paint, the first in row " << nFirstRow;
    }

    void CountScreenUnlikeFullPaint(int* pDiffering, int* pFirstRow)
    {
        Pump(5);
        // A paint the last pumped event asked for is still posted: it is part of what the
        // program shows, not a part it left out.
        QCoreApplication::sendPostedEvents();
        QWidget* pWidget = m_pView->GetWidget();
        const QPoint at = pWidget->mapTo(pWidget->window(), QPoint(0, 0));
        // Only what lies inside the frame's window is shown: the frame's docked panes may leave
        // the view less room than it was given.
        const QRect inWindow = QRect(at, pWidget->size()).intersected(pWidget->window()->rect());
        ASSERT_FALSE(inWindow.isEmpty());
        const QImage shown = pWidget->screen()
                                 ->grabWindow(pWidget->window()->winId(), inWindow.x(), inWindow.y(),
                                              inWindow.width(), inWindow.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage full = pWidget->grab(inWindow.translated(-at)).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), full.size());
        ASSERT_EQ(inWindow.topLeft(), at) << "the view's top left corner is out of the window";
        const Win::POINT caret = Visible()->GetCaretClientPos();
        // The window's own client area as far as other windows leave it in sight (the scroll
        // bars and a docked pane over its bottom are left out).
        Win::RECT rcClient{};
        m_pEdit->GetWnd()->GetClientRect(&rcClient);
        const QRegion inSight = pWidget->visibleRegion().intersected(
            QRect(rcClient.left, rcClient.top, rcClient.right - rcClient.left, rcClient.bottom - rcClient.top));
        const int nHeight = m_pEdit->GetCharSizeInfo()->GetDefaultCharSize().cy;
        *pDiffering = 0;
        *pFirstRow = -1;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
            {
                if ((std::abs(x - caret.x) <= 3 && y >= caret.y - 1 && y <= caret.y + nHeight + 1) ||
                    !inSight.contains(QPoint(x, y)))
                    continue;
                // A pixel another widget of the frame covers (a docked pane over the view's
                // corner) shows that widget.
                if (shown.pixel(x, y) != full.pixel(x, y) && ShowsItself(pWidget, at + QPoint(x, y)))
                {
                    ++*pDiffering;
                    if (*pFirstRow < 0)
                        *pFirstRow = y;
                }
            }
    }

    // Opens the text as a PHP file through the real parser and folding, visibly or in the
    // background; returns the document once its first pass has ended, with the count of the
    // passes of its parser document in *pParses (shared: the document may outlive the test's
    // frame) and that parser document in *pSynx. Null, with a failure, when it did not open or its
    // pass never ended.
    CQuillmereDoc* OpenParsed(const std::wstring& sName, const std::string& text, bool bVisible,
                              std::shared_ptr<int>* pParses,
                              std::weak_ptr<QM::SyntaxParser::ISynxDocument>* pSynx = nullptr)
    {
        auto* pParser = dynamic_cast<QM::SyntaxParser::IParserComponent*>(
            Host().GetComponents(L"IParserComponent").front().get());
        std::shared_ptr<int> pCount = std::make_shared<int>(0);
        std::weak_ptr<QM::SyntaxParser::ISynxDocument> pCreated;
        boost::signals2::scoped_connection created = pParser->GetSynxDocManager()->sigDocumentCreated.connect(
            [pCount, &pCreated](std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
            {
                pCreated = pDocument;
                pDocument->sigParsed.connect([pCount](QM::SyntaxParser::ISynxDocument*) { ++*pCount; });
            });
        Win::WriteFileAtomic(File(sName), text);
        if (text.size() > 1000u * 1000)
            m_responder.Push(Win::IDYES);
        CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(sName), nullptr, bVisible));
        created.disconnect();
        EXPECT_NE(pDoc, nullptr);
        if (!pDoc)
            return nullptr;
        const bool bParsed = PumpUntil([&] { return *pCount > 0; }, 300000);
        EXPECT_TRUE(bParsed) << "the first pass never ended";
        if (pParses)
            *pParses = pCount;
        if (pSynx)
            *pSynx = pCreated;
        return bParsed ? pDoc : nullptr;
    }

    // Opens the text as OpenPhp does through the real parser, and waits for its first pass.
    void OpenColouredPhp(const std::string& text)
    {
        m_pDoc = OpenParsed(L"large.php", text, true, &m_pParses, &m_pSynx);
        ASSERT_NE(m_pDoc, nullptr);
        ShowOpenedDocument();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(PumpUntil([&] { return !OwnBuffer()->IsLayingOut(); }, 120000));
        Pump(50);
    }

    // Once the passes an edit started have ended and the window has caught up. The first pass the
    // document is told of may not be the edit's last (a key whose auto-fill edits again after it
    // makes a second pass), and the next edit must not take the second's end for its own pass's:
    // an undo's pass comes on the document's timer, and the checks after it would read the colours
    // the undo left before its pass.
    void WaitForParse(int nBefore, const std::string& sWhat)
    {
        const auto Pending = [&]
        {
            const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx = m_pSynx.lock();
            if (!pSynx)
                return false;
            for (const auto& pComponent : pSynx->GetComponents(L"IParser"))
                if (const auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pComponent))
                    if (pParser->IsBackgroundPending())
                        return true;
            return false;
        };
        ASSERT_TRUE(PumpUntil([&] { return *m_pParses > nBefore && !Pending(); }, 60000))
            << "no pass after " << sWhat;
        Pump(20);
    }

    // The colours of every character of the view's document against those a fresh open of its
    // text gives (opened in the background and closed again): the first line that differs, or -1.
    int FirstLineColouredOtherwise()
    {
        std::string sText;
        for (const wchar_t c : m_pEdit->GetDocBuffer()->GetText(L"\n"))
            sText += static_cast<char>(c);
        // A name of its own each time: a path opened before is the closed document's again.
        CQuillmereDoc* pFresh = OpenParsed(L"fresh" + std::to_wstring(m_nFresh++) + L".php", sText, false, nullptr);
        if (!pFresh)
            return -2;
        const int nFirst = FirstLineColouredAs(pFresh);
        pFresh->SetModifiedFlag(false);
        pFresh->OnCloseDocument();
        Pump(5);
        return nFirst;
    }

    // The PHP code areas a parser document holds, each as "(x,y)-(x,y)".
    static std::vector<std::string> PhpAreasOf(const std::weak_ptr<QM::SyntaxParser::ISynxDocument>& pSynx)
    {
        std::vector<std::string> aAreas;
        const auto Point = [](const QM::Base::CTextPoint& pt)
        { return "(" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")"; };
        if (const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pLocked = pSynx.lock())
            if (const std::unique_ptr<QM::SyntaxParser::ICodeArea> pArea =
                    pLocked->GetStructuresKeeper()->GetCodeArea(L"PHP"))
                for (const QM::SyntaxParser::SAreaRange& range : pArea->GetRanges())
                    aAreas.push_back(Point(range.start) + "-" + Point(range.end));
        return aAreas;
    }

    // The first area where two lists of areas differ, told, or "" when they are the same.
    static std::string FirstAreaOtherwise(const std::vector<std::string>& aOurs,
                                          const std::vector<std::string>& aTheirs)
    {
        for (std::size_t i = 0; i < std::max(aOurs.size(), aTheirs.size()); ++i)
        {
            const std::string sOurs = i < aOurs.size() ? aOurs[i] : "none";
            const std::string sTheirs = i < aTheirs.size() ? aTheirs[i] : "none";
            if (sOurs != sTheirs)
                return "area " + std::to_string(i) + ": " + sOurs + ", not " + sTheirs;
        }
        return "";
    }

    // The PHP code areas of a fresh open of the view's text (opened in the background and closed
    // again).
    std::vector<std::string> PhpAreasOfAFreshOpen()
    {
        std::string sText;
        for (const wchar_t c : m_pEdit->GetDocBuffer()->GetText(L"\n"))
            sText += static_cast<char>(c);
        std::weak_ptr<QM::SyntaxParser::ISynxDocument> pSynx;
        CQuillmereDoc* pFresh =
            OpenParsed(L"fresh" + std::to_wstring(m_nFresh++) + L".php", sText, false, nullptr, &pSynx);
        if (!pFresh)
            return {};
        auto aAreas = PhpAreasOf(pSynx);
        pFresh->SetModifiedFlag(false);
        pFresh->OnCloseDocument();
        Pump(5);
        return aAreas;
    }

    // The first line whose characters or colours differ from the other document's, or -1.
    int FirstLineColouredAs(CQuillmereDoc* pFresh)
    {
        QM::Editor::IDocBuffer* pOurs = m_pEdit->GetDocBuffer();
        QM::Editor::IDocBuffer* pTheirs = pFresh->GetController()->GetDocBuffer();
        int nFirst = pOurs->GetLinesCount() == pTheirs->GetLinesCount() ? -1 : 0;
        for (int y = 0; nFirst < 0 && y < pOurs->GetLinesCount(); ++y)
        {
            const auto& a = (*(pOurs->LineBegin() + y)).m_Chars;
            const auto& b = (*(pTheirs->LineBegin() + y)).m_Chars;
            bool bSame = a.size() == b.size();
            for (size_t x = 0; bSame && x < a.size(); ++x)
                bSame = a[x].ch == b[x].ch && a[x].nFlags == b[x].nFlags &&
                        Win::COLORREF(a[x].crBack) == Win::COLORREF(b[x].crBack) &&
                        Win::COLORREF(a[x].crText) == Win::COLORREF(b[x].crText) && a[x].nStyleTag == b[x].nStyleTag;
            if (!bSame)
                nFirst = y;
        }
        return nFirst;
    }

    // The client rows the document line's view lines take: top and bottom.
    std::pair<int, int> RowsOfLine(int nDocLine)
    {
        const int nHeight = m_pEdit->GetCharSizeInfo()->GetDefaultCharSize().cy;
        int nFirst = -1;
        int nLast = -1;
        for (int i = 0; i < Buffer()->GetLinesCount(); ++i)
            if ((*(Buffer()->LineBegin() + i)).DocStartPos().y == nDocLine)
            {
                nFirst = nFirst < 0 ? i : nFirst;
                nLast = i;
            }
            else if (nFirst >= 0)
                break;
        const int nTop = Visible()->TextToClient(0, nFirst * nHeight).y;
        return {nTop, nTop + (nLast - nFirst + 1) * nHeight};
    }

    std::shared_ptr<CStandInParser> m_pParser;
    std::unique_ptr<QM::Testing::CParserComponentSwap> m_pSwap;
    std::shared_ptr<int> m_pParses = std::make_shared<int>(0);
    std::weak_ptr<QM::SyntaxParser::ISynxDocument> m_pSynx;
    int m_nFresh = 0;
    CQuillmereDoc* m_pDoc = nullptr;
    CQuillmereView* m_pView = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
    CCodeColapsingManager* m_pManager = nullptr;
};

// ---------------------------------------------------------------------------------------------

TEST_F(LargeFile, TenMegabytesCostLineRecordsAndAKeystrokeLaysOutOnlyTheLinesNearIt)
{
    const std::string text = GeneratedPhp(10u * 1000 * 1000);
    const double dChars = static_cast<double>(text.size());
    // The code model reads its definition tables at the first idle moment after the start (in a
    // loop that waits for events): the reading waits for them, or they would count as the file's.
    TCodeModel* pModel = nullptr;
    ASSERT_NO_FATAL_FAILURE(ReadyCodeModel(pModel));
    ASSERT_NO_FATAL_FAILURE(WaitForChecks());
    const double dBefore = HeapInUse();
    // The reading is the open file's lasting cost, taken once the parser's first pass is done:
    // its passes start at the open, hold lines of regions while they run and leave bracket
    // trees that grow for seconds, and under load they run slower than the window. The code
    // model takes the file's declarations in a while after the pass (on a timer): the reading
    // waits for them too, or it would hold them or not as the machine's load has it.
    ASSERT_NO_FATAL_FAILURE(OpenIntoCodeModel(text, pModel));
    ASSERT_TRUE(PumpUntil([&] { return !OwnBuffer()->IsLayingOut(); }, 120000));
    const std::wstring sPath = m_pDoc->GetPathName();
    // The code analyzer checks the file three seconds after it opened, in a copy of the text that
    // it lets go of again with the trees of its pass: the reading waits for that check's end,
    // after which what stays of it is the open file's.
    if (QM::Inspecta::CCAComponent* pAnalyzer = Analyzer())
        if (const std::shared_ptr<QM::Inspecta::CCADocParser> pCheck = pAnalyzer->DocManager().FindDriver(m_pDoc))
        {
            ASSERT_TRUE(PumpUntil([&] { return pCheck->GetCheckCount() > 0; }, 120000));
        }
    ASSERT_NO_FATAL_FAILURE(WaitForChecks());
    Pump(200);
    const double dSettled = HeapInUse();
    // The code model's part is what withdrawing the file from it gives back (the next pass puts
    // the file in again); the rest is the open file's.
    pModel->RemoveFile(sPath);
    ASSERT_FALSE(ModelHolds(pModel, sPath));
    const double dAfter = HeapInUse();
    const double dPerChar = (dAfter - dBefore) / dChars;
    const double dModelPerChar = (dSettled - dAfter) / dChars;
    const int nDocLines = m_pEdit->GetDocBuffer()->GetLinesCount();
    ASSERT_GT(nDocLines, 250000);
    // Every long line wraps: the view has more lines than the text.
    ASSERT_GT(Buffer()->GetLinesCount(), nDocLines);

    // Document, colours, parser, view and folding together; cells for every character (36 bytes
    // each in the view alone), or document cells of more than their 12 bytes, would break it.
    RecordProperty("HeapBytesPerCharacter", std::to_string(dPerChar));
    // The budget is 48. The pairs of brackets, the declarations and the calls are kept once, by
    // the document for its readers (the bracket and PHP parsers let their own trees go once they
    // have stored them), and no consumer keeps the last pass's copy of the text, which puts the
    // settled figure at 38.3 today (with each stored node's lines for the edits' walks), from
    // 41.5 with the last pass's copy kept, 48.6 with the PHP parser's tree kept twice and 50.8
    // with the brackets' too: this bound keeps it from growing back.
    EXPECT_LE(dPerChar, 40.0) << "heap per character of the open file";
    // The code model keeps each of the file's 180,000 declarations as a member of its own: the
    // file's path is one pooled copy for all of them, the details one packed block each, and a
    // class or function of a few members has no sibling index: 4.9 per character today (14.0
    // with a copy of the path per member, wide strings for each detail and an index per
    // parent), which this bound keeps from growing back; with the open file's part the whole
    // stays within the budget of 48.
    RecordProperty("CodeModelBytesPerCharacter", std::to_string(dModelPerChar));
    EXPECT_LE(dModelPerChar, 6.0) << "heap per character of the code model's members of the file";
    EXPECT_LE(LinesWithCells(), kMostLinesWithCells);

    // A character typed in the middle.
    const int nLine = 1 + (nDocLines / 20) * 10 + 4; // the "return" line of a class in the middle, which wraps
    SetCaret(12, nLine);
    // In the middle of the window, so that the keystroke does not scroll it.
    const int nRow = m_pEdit->GetCharSizeInfo()->GetDefaultCharSize().cy;
    Visible()->SetOffset(0, (m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetPos().y - 8) * nRow);
    Pump(20);
    // The first edit of a file may change the window around the text (its title, the scroll
    // bars): the keystroke measured is the next one.
    Key(Qt::Key_X);
    Pump(50);
    const long long nLaidOut = OwnBuffer()->GetLinesLaidOut();
    Key(Qt::Key_X);
    Pump(50);
    ExpectScreenLikeFullPaint("after the keystroke");

    // The changed-lines margin knows the line typed into from the rest, whose texts at open
    // were taken while the file was read.
    CLineTracker& tracker = m_pView->GetLineTracker();
    EXPECT_TRUE(tracker.IsLineChanged(nLine));
    for (const int nOther : {0, 1, nLine - 1, nLine + 1, nDocLines / 2, nDocLines - 2})
        EXPECT_FALSE(tracker.IsLineChanged(nOther)) << "line " << nOther;

    const long long nByKey = OwnBuffer()->GetLinesLaidOut() - nLaidOut;
    EXPECT_GE(nByKey, 1);
    EXPECT_LE(nByKey, 12) << "view lines laid out again for one keystroke";
    EXPECT_EQ((*(m_pEdit->GetDocBuffer()->LineBegin() + nLine)).m_Chars[13].ch, L'x');
    EXPECT_LE(LinesWithCells(), kMostLinesWithCells);
    const int nView = Visible()->GetFirstVisibleLine().GetPos();
    ExpectLikeFreshLayout("after the keystroke", nView - 50, nView + 100);
    ExpectScreenLikeFullPaint("after the keystroke");
    // On a line that does not wrap, a keystroke paints that line's row and those laid out with
    // it (the lines beside it), not the window.
    SetCaret(8, nLine + 2);
    Pump(20);
    QM::Testing::SPaintedRegion paints;
    m_pView->GetWidget()->installEventFilter(&paints);
    Key(Qt::Key_Y);
    Pump(50);
    m_pView->GetWidget()->removeEventFilter(&paints);
    EXPECT_FALSE(paints.region.isEmpty());
    EXPECT_LE(paints.region.boundingRect().height(), 3 * nRow) << "rows painted for one keystroke";
    ExpectScreenLikeFullPaint("after a keystroke on a short line");
    // Enter and Backspace change the line count: the lines below move, none of them laid out.
    const long long nBeforeEnter = OwnBuffer()->GetLinesLaidOut();
    Key(Qt::Key_Return);
    Key(Qt::Key_Backspace);
    Pump(50);
    EXPECT_LE(OwnBuffer()->GetLinesLaidOut() - nBeforeEnter, 40);
    ExpectLikeFreshLayout("after enter and backspace", Buffer()->GetLinesCount() - 50);
    ExpectScreenLikeFullPaint("after enter and backspace");
}

TEST_F(LargeFile, TenMegabytesAreLaidOutOnceAndAPartAtATime)
{
    // The view is made hidden and gets its size when shown: laying the file out then, and again
    // at the window's width, held the window for most of a second. Each line is laid out once, at
    // the width the window has, those on screen before the first paint and the rest in slices
    // between the window's events.
    // The parser's colours lay the lines they change out again: the stand-in parser gives blocks
    // and no colours, so that what is counted is the view's own layout.
    const std::string text = GeneratedPhp(10u * 1000 * 1000);
    // The lines still standing in when the open is done and the window shown: the slices lay the
    // rest out between events, and may be done before the test's own first pumps are.
    int nWaiting = -1;
    boost::signals2::scoped_connection opened = Manager().sigFileOpened.connect(
        [&](QM::SDK::IDocument* pDocument)
        {
            if (CQuillmereView* pView = ViewOf(dynamic_cast<CQuillmereDoc*>(pDocument)))
            {
                auto* pBuffer = static_cast<QM::Editor::CViewBufferNew*>(pView->GetViewEdit()->GetViewBuffer());
                nWaiting = 0;
                for (int i = 0; i < pBuffer->GetLinesCount(); ++i)
                    nWaiting += pBuffer->IsStandIn(i) ? 1 : 0;
            }
        });
    ASSERT_NO_FATAL_FAILURE(OpenPhp(text, true, false));
    opened.disconnect();
    // The slices between events: not all of the file at once.
    EXPECT_GT(nWaiting, 0) << "the whole file was laid out before the window could paint";
    const int nFirst = Visible()->GetFirstVisibleLine().GetPos();
    const int nLast = Visible()->GetLastVisibleLine().GetPos();
    EXPECT_EQ(StandIns(nFirst, nLast + 1), 0) << "lines on screen not laid out";
    ASSERT_TRUE(PumpUntil([&] { return !OwnBuffer()->IsLayingOut(); }, 120000));
    EXPECT_EQ(StandIns(0, Buffer()->GetLinesCount()), 0);

    // Every view line laid out once, at the window's width (those on screen perhaps once more at
    // a width the window had on its way to its size).
    const int nDocLines = m_pEdit->GetDocBuffer()->GetLinesCount();
    ASSERT_GT(Buffer()->GetLinesCount(), nDocLines);
    EXPECT_GE(OwnBuffer()->GetLinesLaidOut(), Buffer()->GetLinesCount());
    EXPECT_LE(OwnBuffer()->GetLinesLaidOut(), Buffer()->GetLinesCount() + 1000) << "view lines laid out while opening";
    ExpectLikeFreshLayout("laid out in parts", 0, 200);
    ExpectLikeFreshLayout("laid out in parts", nDocLines / 2, nDocLines / 2 + 200);
    ExpectLikeFreshLayout("laid out in parts", Buffer()->GetLinesCount() - 200);
    ExpectScreenLikeFullPaint("laid out in parts");
}

TEST_F(LargeFile, ABlockAtTheEndOfTenMegabytesFoldsAndOpens)
{
    const std::string text = GeneratedPhp(10u * 1000 * 1000);
    ASSERT_NO_FATAL_FAILURE(OpenPhp(text, true));
    const int nDocLines = m_pEdit->GetDocBuffer()->GetLinesCount();
    const int nViewLines = Buffer()->GetLinesCount();
    // The last class, from its line to its closing brace.
    const int iBlock = FirstBlockFrom(nDocLines - 11);
    ASSERT_GE(iBlock, 0);
    const CccBlock block = m_pManager->GetBlocks()[size_t(iBlock)];
    ASSERT_EQ(block.nEndY - block.nStartY, 9);
    Key(Qt::Key_End, Qt::ControlModifier);
    SetCaret(0, block.nStartY + 1);
    CCollapseBlockCmd(&Host()).Execute(0);
    Pump(20);
    ASSERT_TRUE(m_pManager->GetBlocks()[size_t(iBlock)].nCollapsed);
    // The class's ten lines (one of them wrapped twice) make one view line.
    EXPECT_LT(Buffer()->GetLinesCount(), nViewLines - 9);
    const int nLast = Buffer()->GetLinesCount() - 1;
    const std::vector<SLine> aEnd = Layout(Buffer(), true, nLast - 1, nLast + 1);
    ASSERT_EQ(aEnd.size(), 2u);
    // The placeholder cell.
    EXPECT_NE(aEnd[0].sText.find(L'\x01'), std::wstring::npos) << Describe(aEnd[0]);
    ExpectLikeFreshLayout("collapsed", nLast - 100);
    EXPECT_LE(LinesWithCells(), kMostLinesWithCells);

    CExpandBlockCmd(&Host()).Execute(0);
    Pump(20);
    EXPECT_FALSE(m_pManager->GetBlocks()[size_t(iBlock)].nCollapsed);
    EXPECT_EQ(Buffer()->GetLinesCount(), nViewLines);
    ExpectLikeFreshLayout("opened again", Buffer()->GetLinesCount() - 100);
}

// The widest line of a file of many lines: when the widest one goes and no new line is as wide,
// the lines are compared again a slice at a time between the window's events, once the layout's
// own slices are done. Seeded random edits while both run (the widest line deleted, lines of any
// width inserted, runs deleted): whenever the search is done the line named is the one a full
// scan finds (the first of the widest), and once the window is idle the text is as wide as a
// fresh layout makes it (the horizontal scroll range).
TEST_F(LargeFile, TheWidestLineSearchedInSlicesIsTheOneAFullScanFinds)
{
    ASSERT_NO_FATAL_FAILURE(OpenPhp(GeneratedPhp(1100u * 1000), true, false));
    ASSERT_GT(Buffer()->GetLinesCount(), 30000);
    QM::Editor::IDocBuffer* pDoc = m_pEdit->GetDocBuffer();
    const auto scan = [&]
    {
        int nBest = -1;
        int nWidth = -1;
        const QM::Editor::CViewLines& aLines = OwnBuffer()->m_Text;
        for (int i = 0; i < int(aLines.size()); ++i)
            if (aLines[size_t(i)]->GetTextRight() > nWidth)
            {
                nBest = i;
                nWidth = aLines[size_t(i)]->GetTextRight();
            }
        return nBest;
    };
    const auto at = [&](int x, int y)
    {
        QM::Editor::CTextIterator it = pDoc->Begin();
        it.SetPos(x, y);
        return it;
    };
    const auto lineLength = [&](int y) { return (*(pDoc->LineBegin() + y)).GetLength(); };
    std::mt19937 random(62);
    const auto pick = [&](int nMax) { return std::uniform_int_distribution<int>(0, std::max(0, nMax))(random); };
    int nUnsettled = 0;
    for (int nStep = 0; nStep < 150; ++nStep)
    {
        const int nLines = pDoc->GetLinesCount();
        const int y = pick(nLines - 2);
        std::string sWhat = "step " + std::to_string(nStep) + " line " + std::to_string(y) + ": ";
        switch (pick(3))
        {
        case 0: // the document line of the widest view line deleted
        {
            const int nWidest = OwnBuffer()->GetMaxLineNum();
            ASSERT_GE(nWidest, 0) << sWhat;
            const int yWidest = std::min(OwnBuffer()->m_Text[size_t(nWidest)]->DocStartPos().y, nLines - 2);
            QM::Editor::CTextIterator from = at(0, yWidest);
            QM::Editor::CTextIterator to = at(0, yWidest + 1);
            pDoc->DeleteText(from, to);
            sWhat += "widest deleted";
            break;
        }
        case 1: // a line of any width inserted
            pDoc->InsertText(at(0, y), L"$" + std::wstring(size_t(pick(120)), L'w') + L";\n");
            sWhat += "line inserted";
            break;
        case 2: // a run deleted, across lines or not
        {
            const int y2 = std::min(nLines - 1, y + pick(3));
            QM::Editor::CTextIterator from = at(pick(lineLength(y)), y);
            QM::Editor::CTextIterator to = at(y2 == y ? lineLength(y) : pick(lineLength(y2)), y2);
            pDoc->DeleteText(from, to);
            sWhat += "run deleted";
            break;
        }
        default: // a character typed into a line
            pDoc->InsertText(at(pick(lineLength(y)), y), L"m");
            sWhat += "typed";
            break;
        }
        // None, one or a few slices run before the next edit.
        Pump(pick(3));
        if (OwnBuffer()->IsWidestSettled())
            ASSERT_EQ(OwnBuffer()->GetMaxLineNum(), scan()) << sWhat;
        else
            ++nUnsettled;
    }
    EXPECT_GT(nUnsettled, 0) << "no edit came while the widest line was searched for";
    ASSERT_TRUE(PumpUntil([&] { return !OwnBuffer()->IsLayingOut(); }, 120000));
    EXPECT_EQ(OwnBuffer()->GetMaxLineNum(), scan());
    ExpectLikeFreshLayout("settled", 0, 100);
}

TEST_F(LargeFile, AClientAreaThatGetsShorterShowsItsLastRowAsAFullPaintDoes)
{
    // A scroll bar that shows below the text makes the client area shorter and paints nothing
    // of it again: its last row must show what a paint at the new height gives. Two heights of
    // the window, so that the last row is once an even and once an odd one.
    ASSERT_NO_FATAL_FAILURE(OpenPhp(GeneratedPhp(20000), true));
    Win::CWnd* pWnd = m_pEdit->GetWnd()->GetCWnd();
    for (const int nHeight : {400, 401})
    {
        const std::string sWhat = "window " + std::to_string(nHeight) + " high";
        m_pView->GetCWnd()->GetParent()->MoveWindow(Win::RECT{0, 0, 600, nHeight});
        m_pView->MoveWindow(Win::RECT{0, 0, 600, nHeight});
        pWnd->ShowScrollBar(Win::SB_HORZ, false);
        Pump(20);
        m_pView->GetWidget()->repaint();
        pWnd->ShowScrollBar(Win::SB_HORZ, true);
        ExpectScreenLikeFullPaint(sWhat);
    }
}

TEST_F(LargeFile, RandomEditsScrollsAndFoldsKeepTheViewAsAFreshLayoutMakesIt)
{
    // More lines than the bounded list keeps built, so cells are dropped and built again.
    const std::string text = GeneratedPhp(150000);
    ASSERT_NO_FATAL_FAILURE(OpenPhp(text, true));
    std::wstring model = Wide(text);
    std::mt19937 random(62);
    const auto pick = [&](int nMax) { return std::uniform_int_distribution<int>(0, std::max(0, nMax))(random); };
    QM::Editor::IDocBuffer* pDoc = m_pEdit->GetDocBuffer();
    const auto offsetOf = [&](int x, int y)
    {
        size_t n = 0;
        for (int i = 0; i < y; ++i)
            n = model.find(L'\n', n) + 1;
        return n + size_t(x);
    };
    const auto lineLength = [&](int y) { return (*(pDoc->LineBegin() + y)).GetLength(); };
    CCollapseBlockCmd collapse(&Host());
    CExpandBlockCmd expand(&Host());
    for (int nStep = 0; nStep < 150; ++nStep)
    {
        const int y = pick(pDoc->GetLinesCount() - 1);
        const int x = pick(lineLength(y));
        std::string sWhat = "step " + std::to_string(nStep) + " at (" + std::to_string(x) + "," + std::to_string(y) + "): ";
        switch (pick(6))
        {
        case 0: // a character typed
        {
            const QM::Base::CTextPoint at = SetCaret(x, y);
            Key(Qt::Key_Q);
            model.insert(offsetOf(at.x, at.y), 1, L'q');
            sWhat += "type";
            break;
        }
        case 1: // a line broken
        {
            const QM::Base::CTextPoint at = SetCaret(x, y);
            const size_t nAt = offsetOf(at.x, at.y);
            Key(Qt::Key_Return);
            // Auto indent may follow the break: the new line starts with the indent it added.
            model.insert(nAt, 1, L'\n');
            const size_t nStart = nAt + 1;
            const size_t nEnd = std::min(model.find(L'\n', nStart), model.size());
            const int nIndent = lineLength(at.y + 1) - int(nEnd - nStart);
            const QM::Editor::CDocLine& next = *(pDoc->LineBegin() + at.y + 1);
            for (int i = nIndent - 1; i >= 0; --i)
                model.insert(nStart, 1, next.m_Chars[size_t(i)].ch);
            sWhat += "enter";
            break;
        }
        case 2: // a run of text deleted, across lines or not
        {
            const int y2 = std::min(pDoc->GetLinesCount() - 1, y + pick(3));
            const int x2 = y2 == y ? std::min(lineLength(y), x + pick(10)) : pick(lineLength(y2));
            QM::Editor::CTextIterator from = pDoc->Begin();
            QM::Editor::CTextIterator to = pDoc->Begin();
            from.SetPos(x, y);
            to.SetPos(x2, y2);
            const size_t a = offsetOf(x, y);
            const size_t b = offsetOf(x2, y2);
            pDoc->DeleteText(from, to);
            model.erase(a, b - a);
            sWhat += "delete to (" + std::to_string(x2) + "," + std::to_string(y2) + ")";
            break;
        }
        case 3: // lines inserted
        {
            QM::Editor::CTextIterator at = pDoc->Begin();
            at.SetPos(x, y);
            const std::wstring s = L"$a = [1,\n    2];\n";
            pDoc->InsertText(at, s);
            model.insert(offsetOf(x, y), s);
            sWhat += "insert lines";
            break;
        }
        case 4: // scrolled somewhere
        {
            const int nHeight = m_pEdit->GetCharSizeInfo()->GetDefaultCharSize().cy;
            Visible()->SetOffset(0, pick(Buffer()->GetLinesCount() - 1) * nHeight);
            Pump(2);
            sWhat += "scroll";
            break;
        }
        default: // the block around a place folded or opened
        {
            SetCaret(x, y);
            if (pick(1) == 0)
                collapse.Execute(0);
            else
                expand.Execute(0);
            sWhat += "fold";
            break;
        }
        }
        Pump(2);
        ASSERT_EQ(pDoc->GetText(L"\n"), model) << sWhat;
        ASSERT_NO_FATAL_FAILURE(ExpectLikeFreshLayout(sWhat));
        ASSERT_LE(LinesWithCells(), kMostLinesWithCells) << sWhat;
        ASSERT_NO_FATAL_FAILURE(ExpectScreenLikeFullPaint(sWhat));
    }
}

// What a keystroke paints in the program's view of a coloured 100,000-line file: the parse after
// it colours a whole stretch around the edit again, almost all of it as it was, and only the
// lines whose colours changed are laid out and painted again; the character typed is laid out
// and painted by the edit itself, at once, whether the parse changes its colours or not. Each
// keystroke paints the rows of its own line only (it does not wrap); the screen then shows what
// a paint of the whole window shows, and the colours are those of a fresh open of the text.
TEST_F(LargeFile, AKeystrokePaintsTheRowsOfItsLineAndTheParseGivesItsColours)
{
    ASSERT_NO_FATAL_FAILURE(OpenColouredPhp(TemplatePhp(3200u * 1000)));
    QM::Editor::IDocBuffer* pDoc = m_pEdit->GetDocBuffer();
    ASSERT_GT(pDoc->GetLinesCount(), 95000);
    // The short line of a function in the middle.
    int nLine = pDoc->GetLinesCount() / 2;
    while (nLine < pDoc->GetLinesCount() && LineText(nLine) != kTagLine)
        ++nLine;
    ASSERT_LT(nLine, pDoc->GetLinesCount());
    const int nHeight = m_pEdit->GetCharSizeInfo()->GetDefaultCharSize().cy;
    SetCaret(4, nLine);
    Visible()->SetOffset(0, (m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetPos().y - 8) * nHeight);
    Pump(50);
    // The first edit of a file changes the window around the text (its title, the changed-lines
    // margin's first mark): the keystrokes measured come after it.
    SetCaret(0, nLine + 1);
    Key(Qt::Key_Space);
    Pump(50);
    Key(Qt::Key_Backspace);
    Pump(50);
    SetCaret(4, nLine);
    Pump(50);

    std::vector<std::pair<int, int>> aRecoloured;
    boost::signals2::scoped_connection recoloured = m_pDoc->GetController()->GetTextBuffer()->sigColorsChanged.connect(
        [&](int nFirst, int nEnd) { aRecoloured.emplace_back(nFirst, nEnd); });
    // A slash; a second one, which makes the rest of the line a comment; an x in the comment.
    struct SKey
    {
        Qt::Key key;
        wchar_t ch;
    };
    for (const SKey& k : {SKey{Qt::Key_Slash, L'/'}, SKey{Qt::Key_Slash, L'/'}, SKey{Qt::Key_X, L'x'}})
    {
        const std::string sWhat = std::string("key '") + char(k.ch) + "'";
        SCOPED_TRACE(sWhat);
        const int nParses = *m_pParses;
        const int nAt = m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos().x;
        aRecoloured.clear();
        QM::Testing::SPaintedRegion paints;
        m_pView->GetWidget()->installEventFilter(&paints);
        Key(k.key);
        // At once: the view line holds the character.
        const int nViewLine = m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetPos().y;
        const std::vector<SLine> aShown = Layout(Buffer(), true, nViewLine, nViewLine + 1);
        ASSERT_EQ(aShown.size(), 1u);
        EXPECT_EQ(aShown[0].sText.substr(size_t(nAt), 1), std::wstring(1, k.ch));
        ASSERT_NO_FATAL_FAILURE(WaitForParse(nParses, sWhat));
        m_pView->GetWidget()->removeEventFilter(&paints);
        // The lines recoloured: the edited one alone (its new character takes a colour).
        for (const auto& [nFirst, nEnd] : aRecoloured)
            EXPECT_TRUE(nFirst == nLine && nEnd == nLine + 1) << "lines " << nFirst << "-" << nEnd << " recoloured";
        // Painted: the line's row, with its margins.
        const auto [nTop, nBottom] = RowsOfLine(nLine);
        ASSERT_EQ(nBottom - nTop, nHeight) << "the line wraps";
        const QRect painted = paints.region.boundingRect();
        EXPECT_FALSE(painted.isEmpty());
        EXPECT_GE(painted.top(), nTop) << "rows painted above the line";
        EXPECT_LE(painted.bottom() + 1, nBottom) << "rows painted below the line";
        ExpectScreenLikeFullPaint(sWhat);
    }
    EXPECT_EQ(LineText(nLine), L"    //x$r = merge_args($args, $defaults);");
    EXPECT_EQ(FirstLineColouredOtherwise(), -1) << "colours unlike a fresh open's";
}

// A seeded random run of edits as a user makes them in the view of a coloured file (characters
// that open and close strings and comments, new lines, deletions across lines, several lines
// pasted, undo): after each, once its parse is done, the screen shows what a paint of the whole
// window shows, and the characters have the colours a fresh open of the same text gives them.
TEST_F(LargeFile, RandomEditsShowWhatAFullPaintShowsAndColourAsAFreshOpen)
{
    ASSERT_NO_FATAL_FAILURE(OpenColouredPhp(TemplatePhp(400u * 1000)));
    QM::Editor::IDocBuffer* pDoc = m_pEdit->GetDocBuffer();
    QM::Editor::IUndoRedo* pUndo = m_pDoc->GetController()->GetUndoRedo();
    std::mt19937 random(62);
    const auto pick = [&](int nMax) { return std::uniform_int_distribution<int>(0, std::max(0, nMax))(random); };
    const auto lineLength = [&](int y) { return (*(pDoc->LineBegin() + y)).GetLength(); };
    const auto at = [&](int x, int y)
    {
        QM::Editor::CTextIterator it = pDoc->Begin();
        it.SetPos(x, y);
        return it;
    };
    // Edits stay in a stretch of the file, so that most of them are on the screen.
    const int nAround = pDoc->GetLinesCount() / 2;
    const std::pair<Qt::Key, const char*> aKeys[] = {
        {Qt::Key_QuoteDbl, "\""}, {Qt::Key_Apostrophe, "'"}, {Qt::Key_Slash, "/"}, {Qt::Key_Asterisk, "*"},
        {Qt::Key_Question, "?"},  {Qt::Key_Greater, ">"},    {Qt::Key_Dollar, "$"}, {Qt::Key_A, "a"},
        {Qt::Key_BraceLeft, "{"}, {Qt::Key_Less, "<"},
    };
    int nUndone = 0;
    for (int nStep = 0; nStep < 80; ++nStep)
    {
        const int y = nAround + pick(60);
        const int x = pick(lineLength(y));
        std::string sWhat = "step " + std::to_string(nStep) + " at (" + std::to_string(x) + "," + std::to_string(y) + "): ";
        const int nParses = *m_pParses;
        SetCaret(x, y);
        Pump(2);
        switch (pick(5))
        {
        case 0:
        case 1: // a character typed
        {
            const auto& k = aKeys[size_t(pick(int(std::size(aKeys)) - 1))];
            Key(k.first);
            sWhat += std::string("type ") + k.second;
            break;
        }
        case 2: // a line broken
            Key(Qt::Key_Return);
            sWhat += "enter";
            break;
        case 3: // a run selected and deleted, across lines or not, or lines pasted
        {
            if (pick(2) == 0)
            {
                // A comment over lines typed, as undo takes it back.
                Type(m_pView, "/* a note");
                Key(Qt::Key_Return);
                Type(m_pView, "over lines */ $q = \"x\";");
                sWhat += "lines typed";
                break;
            }
            const int y2 = std::min(pDoc->GetLinesCount() - 1, y + pick(4));
            const int x2 = y2 == y ? std::min(lineLength(y), x + 1 + pick(10)) : pick(lineLength(y2));
            m_pEdit->GetTextProcessor()->GetSelection()->SetSel(
                QM::Editor::SViewRange(*Buffer(), QM::Editor::SDocRange(at(x, y), at(x2, y2))), true);
            Key(Qt::Key_Delete);
            sWhat += "delete to (" + std::to_string(x2) + "," + std::to_string(y2) + ")";
            break;
        }
        default: // the last edit undone
            if (!pUndo->CanUndo())
                continue;
            pUndo->Undo(m_pEdit);
            ++nUndone;
            sWhat += "undo";
            break;
        }
        ASSERT_NO_FATAL_FAILURE(WaitForParse(nParses, sWhat));
        Visible()->EnsureSelectionVisible(0);
        Pump(5);
        ASSERT_NO_FATAL_FAILURE(ExpectScreenLikeFullPaint(sWhat));
        ASSERT_NO_FATAL_FAILURE(ExpectLikeFreshLayout(sWhat, y - 100, y + 100));
        // A fresh open every few steps (each opens and closes a document beside the view).
        if (nStep % 4 == 3)
        {
            ASSERT_EQ(FirstLineColouredOtherwise(), -1) << sWhat << ": colours unlike a fresh open's";
            m_pView->Activate(true);
            m_pView->GetCWnd()->GetParent()->MoveWindow(Win::RECT{0, 0, 600, 400});
            m_pView->MoveWindow(Win::RECT{0, 0, 600, 400});
            Pump(20);
        }
    }
    EXPECT_GT(nUndone, 0);
}

// A closing tag typed into a function body a character at a time, as the user types it, ends the
// PHP code there once its ">" comes (the lines after it are the page's markup up to the next
// opening tag, and lose the code's background); erased a character at a time, it gives them back.
// After each key the code areas are those a fresh open of the text finds, and the screen shows
// what a paint of the whole window shows.
TEST_F(LargeFile, ATagTypedOrErasedACharacterAtATimeMovesTheCodeAreasAsAFreshOpenFindsThem)
{
    ASSERT_NO_FATAL_FAILURE(OpenColouredPhp(TemplatePhp(400u * 1000)));
    const std::wstring sLine = kTagLine;
    const int nLine = CaretAtEndOfTagLine();
    ASSERT_GE(nLine, 0);
    const auto aBefore = PhpAreasOf(m_pSynx);
    struct SKey
    {
        const char* szWhat;
        Qt::Key key;
        const wchar_t* szAdded; // what the line holds after its code then
        bool bTag;              // whether it holds the tag then
    };
    const SKey aKeys[] = {
        {"a blank typed", Qt::Key_Space, L" ", false},
        {"the tag's \"?\" typed", Qt::Key_Question, L" ?", false},
        {"the tag's \">\" typed", Qt::Key_Greater, L" ?>", true},
        {"the \">\" erased", Qt::Key_Backspace, L" ?", false},
        {"the \"?\" erased", Qt::Key_Backspace, L" ", false},
        {"the blank erased", Qt::Key_Backspace, L"", false},
    };
    for (const SKey& k : aKeys)
    {
        const std::string sWhat = k.szWhat;
        SCOPED_TRACE(sWhat);
        const int nParses = *m_pParses;
        Key(k.key);
        ASSERT_EQ(LineText(nLine), sLine + k.szAdded);
        ASSERT_NO_FATAL_FAILURE(WaitForParse(nParses, sWhat));
        const std::vector<std::string> aAreas = PhpAreasOf(m_pSynx);
        EXPECT_EQ(FirstAreaOtherwise(aAreas, PhpAreasOfAFreshOpen()), "");
        // The tag ends the area it was typed in; without it the areas are those of the open.
        EXPECT_EQ(FirstAreaOtherwise(aAreas, aBefore).empty(), !k.bTag);
        ExpectScreenLikeFullPaint(sWhat);
    }
}

// An undo's steps are parsed again soon after the last of them, not after the typing pause: the
// folds a typed tag took away come back (the bracket pairs with them) without a wait of seconds.
TEST_F(LargeFile, TheFoldsATypedTagTookComeBackSoonAfterItsUndo)
{
    ASSERT_NO_FATAL_FAILURE(OpenColouredPhp(TemplatePhp(400u * 1000)));
    const auto foldsOf = [&]
    {
        std::vector<std::pair<int, int>> a;
        for (const CccBlock& block : m_pManager->GetBlocks())
            a.emplace_back(block.nStartY, block.nEndY);
        return a;
    };
    const std::wstring sLine = kTagLine;
    const int nLine = CaretAtEndOfTagLine();
    ASSERT_GE(nLine, 0);
    const auto aFolds = foldsOf();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Question, Qt::Key_Greater})
    {
        const int nParses = *m_pParses;
        Key(key);
        ASSERT_NO_FATAL_FAILURE(WaitForParse(nParses, "a key of the tag"));
    }
    ASSERT_EQ(LineText(nLine), sLine + L" ?>");
    ASSERT_NE(foldsOf(), aFolds) << "the tag ends the code it was typed in";

    QM::Editor::IUndoRedo* pUndo = m_pDoc->GetController()->GetUndoRedo();
    for (int i = 0; i < 3; ++i)
        pUndo->Undo(m_pEdit);
    ASSERT_EQ(LineText(nLine), sLine);
    auto* pTimer = dynamic_cast<QM::Base::ITimerHandler*>(m_pSynx.lock().get());
    ASSERT_NE(pTimer, nullptr);
    EXPECT_LE(pTimer->GetPeriod(), 100u)
        << "the re-parse after the undo waits the typing pause's delay";
    EXPECT_TRUE(PumpUntil([&] { return foldsOf() == aFolds; }, 60000)) << "the folds never came back";
    ExpectScreenLikeFullPaint("undone");
}

// Each background pass reads a copy of the whole text, split into lines (on a file of 60 MB some
// 260 MB): once the pass is over, taken or declined, no consumer of the document keeps it. A
// consumer of its own joins the document's passes and notes each pass's reader, weakly.
// A file made of others joined, as WordPress's files one after another make one: a file of
// documented stand-ins first, a page with a style sheet, the library's code, then the library's own
// declarations of the same functions, each documented too.
std::string JoinedPhp(std::size_t nBytes)
{
    constexpr int kDeclaredTwice = 40;
    std::string s = "<?php\n";
    for (int i = 0; i < kDeclaredTwice; ++i)
        s += "/**\n * @ignore\n */\nfunction stand_in" + std::to_string(i) + "() {}\n\n";
    s += "?>\n<style>\n";
    for (int i = 0; i < kDeclaredTwice; ++i)
        s += ".rule" + std::to_string(i) + " { color: red; margin: 0 " + std::to_string(i) + "px; }\n";
    s += "</style>\n<?php\n";
    s += GeneratedPhp(nBytes).substr(6);
    for (int i = 0; i < kDeclaredTwice; ++i)
        s += "/**\n * The library's own.\n * @param int $x A count.\n * @return int The count.\n */\n"
             "function stand_in" +
             std::to_string(i) + "($x) { return $x; }\n\n";
    return s;
}

// What a joined file costs is what its parts cost: a function declared again is no node that runs
// from its first declaration to its last (whose documented head, the text between, was kept
// whole, three times over), and the style sheet's rule block, moved past every PHP region it
// cannot place, leaves nothing behind in its tree's index.
TEST_F(LargeFile, AJoinedFileCostsWhatItsPartsCost)
{
    const std::string text = JoinedPhp(3u * 1000 * 1000);
    const double dChars = static_cast<double>(text.size());
    TCodeModel* pModel = nullptr;
    ASSERT_NO_FATAL_FAILURE(ReadyCodeModel(pModel));
    // On a slow machine the file is still being taken in when its check's countdown ends: the
    // program's first check (its pooled language parser and the checkers' names) is paid here,
    // before the readings, and the reading waits for a running check to let its copy go.
    ASSERT_NO_FATAL_FAILURE(OpenIntoCodeModel(GeneratedPhp(20u * 1000), pModel));
    ASSERT_NO_FATAL_FAILURE(WaitForTheCheck());
    CloseTheFile();
    ASSERT_NO_FATAL_FAILURE(WaitForChecks());
    Win::WaitForReaped();
    const double dBefore = HeapInUse();
    ASSERT_NO_FATAL_FAILURE(OpenIntoCodeModel(text, pModel));
    Pump(200);
    ASSERT_NO_FATAL_FAILURE(WaitForChecks());
    const double dPerChar = (HeapInUse() - dBefore) / dChars;
    RecordProperty("HeapBytesPerCharacter", std::to_string(dPerChar));
    // Document, view, parser and code model together, within the budget of 48 a character: 38.4
    // today, 41.2 when the file's check ran before the reading; the first stand-in's documented
    // head kept whole (from it to the library's own, in the tree and in the code model) puts it
    // at 51, the rule block's leftovers in the index at 64.
    EXPECT_LE(dPerChar, 48.0) << "heap per character of the open file";
}

// The code check parses a copy of the file in a private document and empties it after each check,
// so that an open file costs no second set of records: what its region store keeps then is a
// quarter chunk's room at most, not the room of the file's records (some 30 MB for 10 MB of PHP,
// kept for as long as the file was open, in memory the heap's figures never see).
TEST_F(LargeFile, ACheckedFilesPrivateDocumentKeepsNoRoomForItsRecords)
{
    ASSERT_NO_FATAL_FAILURE(OpenPhp(GeneratedPhp(3u * 1000 * 1000), false));
    ASSERT_NO_FATAL_FAILURE(WaitForTheCheck());
    const std::shared_ptr<QM::Inspecta::CCADocParser> pCheck = Analyzer()->DocManager().FindDriver(m_pDoc);
    ASSERT_TRUE(PumpUntil([&] { return !pCheck->IsBusy(); }, 60000));
    QM::SyntaxParser::ISynxDocument* pPrivate = pCheck->GetPrivateDocument();
    ASSERT_NE(pPrivate, nullptr);
    auto* pParser = dynamic_cast<QM::SyntaxParser::CParserBase*>(
        std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pPrivate->GetComponent(L"IParser")).get());
    ASSERT_NE(pParser, nullptr);
    EXPECT_LE(pParser->GetImpl()->GetCache().GetStore().GetHeldBytes(), std::size_t(1) << 16);
}

// The code model takes a large file in over several passes of the event loop, a member whole at
// a time: between them a reader finds each class the file declares with its method, and nothing
// twice; at the end it holds every class the file declares. The close takes them out again.
TEST_F(LargeFile, TheCodeModelTakesALargeFileInOverSeveralPassesOfTheLoop)
{
    const std::string text = GeneratedPhp(10u * 1000 * 1000);
    int nClasses = 0;
    for (std::size_t at = text.find("\nclass Item"); at != std::string::npos; at = text.find("\nclass Item", at + 1))
        ++nClasses;
    TCodeModel* pModel = nullptr;
    ASSERT_NO_FATAL_FAILURE(ReadyCodeModel(pModel));
    using CNode = TCodeModel::node;
    // The file's classes now, each checked whole: "ItemN" holds "computeN".
    std::wstring sPath;
    const auto ClassesOfFile = [&](bool& bWhole)
    {
        std::set<std::wstring> names;
        bWhole = true;
        for (CNode* n = pModel->GetRoot()->first_child; n; n = n->next_sibling)
        {
            if (!n->data.HasLocationIn(sPath))
                continue;
            bWhole = bWhole && names.insert(n->data.m_sName).second && n->data.m_sName.starts_with(L"Item");
            const std::wstring sMethod = L"compute" + n->data.m_sName.substr(4);
            bool bMethod = false;
            for (CNode* c = n->first_child; c; c = c->next_sibling)
                bMethod = bMethod || c->data.m_sName == sMethod;
            bWhole = bWhole && bMethod;
        }
        return names.size();
    };
    // Each pass of the loop while the file goes in: the counts a reader found there.
    std::vector<std::size_t> aSeen;
    bool bAllWhole = true;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&]
                     {
                         if (sPath.empty() && m_pDoc)
                             sPath = m_pDoc->GetPathName();
                         if (sPath.empty())
                             return;
                         bool bWhole = true;
                         const std::size_t nNow = ClassesOfFile(bWhole);
                         bAllWhole = bAllWhole && bWhole;
                         if (nNow > 0 && (aSeen.empty() || aSeen.back() != nNow))
                             aSeen.push_back(nNow);
                     });
    ticker.start();
    ASSERT_NO_FATAL_FAILURE(OpenIntoCodeModel(text, pModel));
    ticker.stop();
    sPath = m_pDoc->GetPathName();
    EXPECT_TRUE(bAllWhole) << "a reader between passes found a class twice or without its method";
    EXPECT_GE(aSeen.size(), 3u) << "the file went in in fewer passes of the loop";
    EXPECT_TRUE(std::is_sorted(aSeen.begin(), aSeen.end()));
    bool bWhole = true;
    EXPECT_EQ(ClassesOfFile(bWhole), static_cast<std::size_t>(nClasses));
    EXPECT_TRUE(bWhole);

    CloseTheFile();
    EXPECT_TRUE(PumpUntil([&] { return !ModelHolds(pModel, sPath); }, 10000))
        << "the code model still holds the closed file";
    EXPECT_EQ(pModel->PendingUpdate(sPath), nullptr);
}

// A large file closed gives back what it held: its lines, its view's lines and blocks, its parse
// records and trees (the PHP, HTML and JavaScript ones), its tasks, freed on the reaper's thread
// once the document has gone, while the window goes on turning its loop (what is left of the
// document's handlers, timers and queued slices must not reach it). The file is one of classes,
// then a page whose scripts fill the JavaScript trees and whose comments hold tasks; the classes
// again once the code analyzer has checked them (its check parses a copy with a language parser
// that outlives the file).
TEST_F(LargeFile, AClosedLargeFileGivesBackWhatItHeld)
{
    TCodeModel* pModel = nullptr;
    ASSERT_NO_FATAL_FAILURE(ReadyCodeModel(pModel));
    // The program's first check makes the PHP language parser that the checks after it take from
    // their pool, and reads the names the checkers look up: lasting costs paid once, here, before
    // the readings (on a slow machine a large file stays open past its countdown and is checked).
    ASSERT_NO_FATAL_FAILURE(OpenIntoCodeModel(GeneratedPhp(20u * 1000), pModel));
    ASSERT_NO_FATAL_FAILURE(WaitForTheCheck());
    CloseTheFile();
    const std::string classes = GeneratedPhp(3u * 1000 * 1000);
    const struct
    {
        const char* szWhat;
        const std::string text;
        bool bChecked;
    } aCases[] = {
        {"classes", classes, false},
        {"a page with scripts and tasks", PageWithScripts(3u * 1000 * 1000), false},
        {"classes checked before the close", classes, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        ASSERT_NO_FATAL_FAILURE(CloseAndCountWhatIsLeft(pModel, c.text, c.bChecked));
    }
}

void LargeFile::CloseAndCountWhatIsLeft(TCodeModel* pModel, const std::string& text, bool bChecked)
{
    const double dChars = static_cast<double>(text.size());
    ASSERT_NO_FATAL_FAILURE(WaitForChecks());
    Win::WaitForReaped();
    const double dBefore = HeapInUse();
    ASSERT_NO_FATAL_FAILURE(OpenIntoCodeModel(text, pModel));
    const std::wstring sPath = m_pDoc->GetPathName();
    // The caret in the middle: the view holds lines whose cells are built there too.
    SetCaret(0, m_pEdit->GetDocBuffer()->GetLinesCount() / 2);
    Pump(100);
    if (bChecked)
    {
        ASSERT_NO_FATAL_FAILURE(WaitForTheCheck());
        // The check's private copy publishes nothing: the open file's classes stay in the model.
        EXPECT_TRUE(ModelHolds(pModel, sPath)) << "the check took the open file's classes out of the code model";
    }
    const double dOpen = HeapInUse() - dBefore;
    // A sanitizer's heap tells the C library's counts nothing: there the close is run for what
    // the sanitizer sees of it, and the counts are not compared.
    const bool bCounted = dBefore > 0;
    if (bCounted)
    {
        ASSERT_GT(dOpen / dChars, 8.0) << "the open file holds less than its lines";
    }

    CloseTheFile();
    // The code model lets the file go on its own thread, later on a busy machine: wait for that
    // rather than for a fixed time, then for what it handed to the reaper.
    EXPECT_TRUE(PumpUntil([&] { return !ModelHolds(pModel, sPath); }, 30000))
        << "the code model still holds the closed file";
    // A check of the file that runs on lets its copy go when it ends.
    ASSERT_NO_FATAL_FAILURE(WaitForChecks());
    Win::WaitForReaped();
    // What the workers free after that (a pass's copy of the text, the trim of a thread's heap)
    // comes a little later on a busy machine: the heap is given a few seconds to come back.
    double dLeft = 0;
    PumpUntil(
        [&]
        {
            dLeft = (HeapInUse() - dBefore) / dChars;
            return !bCounted || dLeft < 1.0;
        },
        10000);
    RecordProperty("HeapBytesPerCharacterLeft", std::to_string(dLeft));
    if (bCounted)
    {
        EXPECT_LT(dLeft, 1.0) << "heap per character of the closed file still held, of " << dOpen / dChars
                              << " open";
    }
}

TEST_F(LargeFile, NoConsumerKeepsAPassCopyOfTheTextOnceThePassIsOver)
{
    class CReaderWatch : public QM::SyntaxParser::IStateRegionHandler
    {
    public:
        bool OnParseBegin(const QM::SyntaxParser::SChangedRange&,
                          std::shared_ptr<QM::SyntaxParser::IReader> pReader) override
        {
            std::lock_guard lock(m_lock);
            m_aSeen.push_back(pReader);
            return false;
        }
        void OnParseEnd() override {}
        void OnParseDone() override {}
        bool OnRegion(const QM::SyntaxParser::SStateRegion&) override { return true; }
        std::wstring GetHandlerName() override { return L"reader watch"; }
        // Readers seen, and how many of them are still alive.
        std::pair<int, int> Count()
        {
            std::lock_guard lock(m_lock);
            int nAlive = 0;
            for (const auto& p : m_aSeen)
                nAlive += p.expired() ? 0 : 1;
            return {static_cast<int>(m_aSeen.size()), nAlive};
        }

    private:
        std::mutex m_lock;
        std::vector<std::weak_ptr<QM::SyntaxParser::IReader>> m_aSeen;
    };
    CReaderWatch watch;
    std::shared_ptr<QM::SyntaxParser::IParser> pDocParser;
    std::shared_ptr<int> pParsed = std::make_shared<int>(0);
    auto* pParser =
        dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().GetComponents(L"IParserComponent").front().get());
    ASSERT_NE(pParser, nullptr);
    boost::signals2::scoped_connection created = pParser->GetSynxDocManager()->sigDocumentCreated.connect(
        [&, pParsed](std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
        {
            pDocument->sigParsed.connect([pParsed](QM::SyntaxParser::ISynxDocument*) { ++*pParsed; });
            pDocParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser"));
            if (pDocParser)
                pDocParser->AddBackgroundConsumer(&watch);
        });
    // Every language's consumers take part: PHP with its doc comments and calls, the page's
    // style sheet, inline styles and script, and brackets of each.
    std::string text = "<html><head><style>body { color: red; }</style>\n"
                       "<script>function f(a) { return [a, {b: 1}]; }</script></head>\n"
                       "<body style=\"margin: 0\">\n<?php\n";
    text += GeneratedPhp(200u * 1000).substr(6);
    text += "/** @param int $x the count */\nfunction g($x) { return f($x); }\n?>\n</body></html>\n";
    ASSERT_NO_FATAL_FAILURE(OpenPhp(text, false));
    created.disconnect();
    ASSERT_NE(pDocParser, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return *pParsed > 0; }, 120000)) << "the first pass never ended";
    // A pass that an edit asked for meanwhile may still be running: its copy goes when it ends.
    const auto AllLetGo = [&] { return PumpUntil([&] { return watch.Count().second == 0; }, 20000); };
    EXPECT_GT(watch.Count().first, 0) << "no pass was seen";
    EXPECT_TRUE(AllLetGo()) << "the first pass's copy of the text is still kept";

    // Edits whose passes the consumers take in part, or decline: a letter, a bracket, a line.
    const int nDocLines = m_pEdit->GetDocBuffer()->GetLinesCount();
    SetCaret(4, nDocLines / 2);
    for (Qt::Key key : {Qt::Key_X, Qt::Key_BraceLeft, Qt::Key_Return, Qt::Key_Backspace})
    {
        const int nBefore = *pParsed;
        const int nSeen = watch.Count().first;
        Key(key);
        ASSERT_TRUE(PumpUntil([&] { return *pParsed > nBefore && watch.Count().first > nSeen; }, 60000))
            << "no pass after key " << int(key);
        EXPECT_TRUE(AllLetGo()) << "a pass's copy of the text is kept after key " << int(key);
    }
    pDocParser->RemoveBackgroundConsumer(&watch);
}

} // namespace
