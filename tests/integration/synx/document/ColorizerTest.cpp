// The colorizer over a real host document: the program's document and view, the CSS lexer
// over the document's buffer, and the colours it writes into the characters.
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/BaseParserConstructor.h"
#include "Synx/Components/RegionsFontManager.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Parser/ParserBase.h"
#include "tests/integration/document/ViewLayout.h"

#include <QEvent>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

using namespace QM::SyntaxParser;

namespace
{

std::string ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Per line, the runs of characters that share flags, colours and font: "y x1-x2 flags back text font".
std::string DumpColours(QM::Editor::IDocBuffer* pBuffer)
{
    std::ostringstream out;
    QM::Editor::CTextIterator it = pBuffer->Begin();
    for (int y = 0; y < pBuffer->GetLinesCount(); ++y)
    {
        const int nLength = it.GetLineLength(y);
        int nRunStart = 0;
        std::string sRun;
        for (int x = 0; x <= nLength; ++x)
        {
            std::string sCell;
            if (x < nLength)
            {
                it.SetPos(x, y);
                const auto& cell = *it;
                char sz[64];
                std::snprintf(sz, sizeof sz, "%d %06X %06X %d", static_cast<int>(cell.nFlags),
                              static_cast<unsigned>(cell.crBack), static_cast<unsigned>(cell.crText),
                              static_cast<int>(cell.nStyleTag));
                sCell = sz;
            }
            if (x > 0 && sCell != sRun)
                out << y << ' ' << nRunStart << '-' << x << ' ' << sRun << '\n';
            if (x == 0 || sCell != sRun)
                nRunStart = x, sRun = sCell;
        }
    }
    return out.str();
}

class ColorizerTest : public DocTest::CDocFixture
{
protected:
    struct SBound
    {
        CQuillmereDoc* pHost = nullptr;
        std::shared_ptr<CSynxDocument> pDoc;
        std::shared_ptr<CParserBase> pParser;
        std::shared_ptr<CColorizer> pColorizer;
    };

    // A parser document with the CSS lexer and a colorizer over the host, as the CSS factory
    // makes it; not parsed yet.
    SBound Bind(CQuillmereDoc* pHost)
    {
        SBound bound;
        bound.pHost = pHost;
        bound.pDoc = std::make_shared<CSynxDocument>(&DocTest::Host());
        CBaseParserConstructor constructor;
        auto pReader = constructor.CreateReader(pHost);
        bound.pParser = std::make_shared<CParserBase>(pReader, new CCSSParser(&m_regions, false));
        bound.pColorizer = std::make_shared<CColorizer>(bound.pParser, pHost);
        bound.pDoc->AddComponent(pReader);
        bound.pDoc->AddComponent(bound.pParser);
        bound.pDoc->AddComponent(bound.pColorizer);
        bound.pDoc->Attach(pHost);
        bound.pDoc->InitComponents();
        return bound;
    }

    // Opens the text and sets it up as the CSS factory does; waits for the first parse.
    SBound OpenColoured(const std::wstring& sName, const std::string& sText)
    {
        CQuillmereDoc* pHost = Open(sName, sText);
        if (!pHost)
            return SBound();
        SBound bound = Bind(pHost);
        bound.pDoc->SetParseDelay(200);
        bound.pDoc->StartTimer();
        DocTest::PumpUntil([&] { return !bound.pDoc->IsFullParsePending(); });
        return bound;
    }

    CDefRegions m_regions;
};

TEST_F(ColorizerTest, FixtureColoursMatchTheGoldenDumpAndEditsColourAsAFreshOpenDoes)
{
    const std::string sDir = QM_COLORIZER_DATA;
    const std::string sText = ReadFile(sDir + "/colours.css");
    ASSERT_FALSE(sText.empty());
    SBound bound = OpenColoured(L"colours.css", sText);
    ASSERT_NE(bound.pHost, nullptr);
    ASSERT_FALSE(bound.pDoc->IsFullParsePending());
    QM::Editor::IDocBuffer* pBuffer = bound.pHost->GetController()->GetDocBuffer();
    const std::string sDump = DumpColours(pBuffer);
    if (std::getenv("QM_UPDATE_GOLDEN"))
        std::ofstream(sDir + "/colours.css.golden", std::ios::binary) << sDump;
    EXPECT_EQ(sDump, ReadFile(sDir + "/colours.css.golden"));

    // Typing a comment opener and a value, then undoing one step: the characters end up as a
    // fresh open of the same text colours them.
    CQuillmereView* pView = DocTest::ViewOf(bound.pHost);
    QTest::keyClick(pView->GetWidget(), Qt::Key_Down, Qt::ControlModifier);
    DocTest::Type(pView, "/* ");
    DocTest::Type(pView, "x");
    bound.pHost->GetController()->GetUndoRedo()->Undo(bound.pHost->GetActiveView()->GetViewEdit());
    ASSERT_EQ(DocTest::TextOf(bound.pHost).substr(0, 6), L"/* /* ");
    DocTest::Pump(600); // the re-parse after the undo step
    const std::wstring sEdited = DocTest::TextOf(bound.pHost);
    const std::string sEditedDump = DumpColours(pBuffer);

    std::string sBytes;
    for (wchar_t c : sEdited)
        sBytes += static_cast<char>(c);
    SBound fresh = OpenColoured(L"fresh.css", sBytes);
    ASSERT_NE(fresh.pHost, nullptr);
    EXPECT_EQ(sEditedDump, DumpColours(fresh.pHost->GetController()->GetDocBuffer()));
    EXPECT_NE(sEditedDump, sDump) << "the edit changed no colour";
}

// Replace all over an open document puts the whole new text in place of the old as one undo
// step. A text that long is not lexed within the edit but by the timer's next full parse, as a
// newly opened file is: the colours it then has are those of a fresh open of the same text, and
// undoing the step gives back the old text with the old colours.
TEST_F(ColorizerTest, AWholeLongTextReplacedIsColouredOnTheTimerAndItsUndoGivesTheOldColoursBack)
{
    std::string sOld;
    std::string sNew;
    for (int i = 0; sOld.size() < 400 * 1024; ++i)
    {
        const std::string sName = ".rule" + std::to_string(i);
        sOld += sName + " { color: red; } /* note */\n";
        // Comments and strings where the old text had none, so that the colours change.
        sNew += sName + " { content: \"red\"; /* color: */ }\n";
    }
    SBound bound = OpenColoured(L"whole.css", sOld);
    ASSERT_NE(bound.pHost, nullptr);
    ASSERT_FALSE(bound.pDoc->IsFullParsePending());
    QM::Editor::IDocBuffer* pBuffer = bound.pHost->GetController()->GetDocBuffer();
    QM::Editor::IViewEdit* pEdit = bound.pHost->GetActiveView()->GetViewEdit();
    const std::string sOldDump = DumpColours(pBuffer);

    const std::wstring sWideNew(sNew.begin(), sNew.end());
    QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
    pGroup->Begin(pEdit, 0);
    pGroup->Add(pEdit->CreateURDelete(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pBuffer->Begin(), pBuffer->End()))));
    pGroup->Add(pEdit->CreateURInsert(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pBuffer->Begin(), pBuffer->Begin())),
        sWideNew, false));
    pGroup->End(true);
    ASSERT_EQ(DocTest::TextOf(bound.pHost), sWideNew);
    EXPECT_TRUE(bound.pDoc->IsFullParsePending()) << "the whole new text was lexed within the edit";
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !bound.pDoc->IsFullParsePending(); }, 60000));
    {
        SBound fresh = OpenColoured(L"fresh.css", sNew);
        ASSERT_NE(fresh.pHost, nullptr);
        const std::string sFreshDump = DumpColours(fresh.pHost->GetController()->GetDocBuffer());
        // The full parse's colours reach the buffer some turns of the loop after its run has
        // begun, later on a loaded machine, as after the undo below.
        EXPECT_TRUE(DocTest::PumpUntil([&] { return DumpColours(pBuffer) == sFreshDump; }, 20000))
            << "the colours differ from those of a fresh open of the new text";
    }
    const std::string sNewDump = DumpColours(pBuffer);
    EXPECT_NE(sNewDump, sOldDump) << "the new text changed no colour";

    bound.pHost->GetController()->GetUndoRedo()->Undo(pEdit);
    ASSERT_TRUE(DocTest::TextOf(bound.pHost) == std::wstring(sOld.begin(), sOld.end())) << "undo gave another text";
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !bound.pDoc->IsFullParsePending(); }, 60000));
    // The re-parse after the undo step: its run may wait a few turns of the loop for its copy of
    // the text on a loaded machine.
    EXPECT_TRUE(DocTest::PumpUntil([&] { return DumpColours(pBuffer) == sOldDump; }, 20000))
        << "undo gave other colours than the old text had";

    // An edit after all that is coloured as everywhere else: it re-parses from where it is.
    pGroup = pEdit->CreateURBase();
    pGroup->Begin(pEdit, 0);
    pGroup->Add(pEdit->CreateURInsert(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pBuffer->Begin(), pBuffer->Begin())),
        L"/* ", false));
    pGroup->End(true);
    EXPECT_FALSE(bound.pDoc->IsFullParsePending()) << "a short insertion was left to the timer";
    std::string sTyped = "/* " + sOld;
    SBound typed = OpenColoured(L"typed.css", sTyped);
    ASSERT_NE(typed.pHost, nullptr);
    EXPECT_TRUE(DumpColours(pBuffer) == DumpColours(typed.pHost->GetController()->GetDocBuffer()))
        << "a short edit after the undo coloured otherwise than a fresh open";
}

TEST_F(ColorizerTest, DirtyLinesSpanEveryRegionOfTheRunWhateverTheirOrder)
{
    SBound bound = OpenColoured(L"lines.css", "a{}\n");
    ASSERT_NE(bound.pHost, nullptr);
    CColorizer& colorizer = *bound.pColorizer;
    auto Run = [&](std::vector<std::pair<int, int>> aLines)
    {
        colorizer.OnParseBegin(SChangedRange(), nullptr);
        for (auto [y1, y2] : aLines)
        {
            SStateRegion region; // no region: only the dirty lines move, nothing is written
            region.m_ptStart = QM::Base::CTextPoint(0, y1);
            region.m_ptEnd = QM::Base::CTextPoint(1, y2);
            colorizer.OnRegion(region);
        }
        std::pair<int, int> result{colorizer.GetFirstDirtyLine(), colorizer.GetLastDirtyLine()};
        colorizer.OnParseEnd(); // lines past the text are no error
        return result;
    };
    EXPECT_EQ(Run({}), std::make_pair(-1, -1));
    EXPECT_EQ(Run({{10, 10}, {3, 3}}), std::make_pair(3, 10));
    EXPECT_EQ(Run({{4, 6}, {7, 9}}), std::make_pair(4, 9));
    EXPECT_EQ(Run({{0, 0}}), std::make_pair(0, 0));
}

TEST_F(ColorizerTest, RegionFontsAreKeyedByColourPageAndTheSavedValueBecomesTheFontStyle)
{
    ISynRegion* pJsString = nullptr;
    ISynRegion* pPhpString = nullptr;
    for (ISynRegion* pRegion : m_regions.GetRegions())
    {
        if (!pJsString && pRegion->GetLanguage() == L"JS" && pRegion->GetName() == L"JS String")
            pJsString = pRegion;
        if (!pPhpString && pRegion->GetLanguage() == L"PHP" && pRegion->GetName() == L"PHP String")
            pPhpString = pRegion;
    }
    ASSERT_NE(pJsString, nullptr);
    ASSERT_NE(pPhpString, nullptr);
    CSynRegion less(L"LESS:Mixin", {}, nullptr, -1);
    std::vector<ISynRegion*> aRegions = m_regions.GetRegions();
    aRegions.push_back(&less);

    CRegionsFontManager fonts(&DocTest::Host());
    fonts.RegisterFontVariables(aRegions);
    QM::SDK::IASManager* pPrefs = DocTest::Host().GetASManager();
    ASSERT_NE(pPrefs, nullptr);
    // JavaScript's fonts live on its colour page's name, not on the language's.
    EXPECT_EQ(CRegionsFontManager::FontKeyOf(pJsString), L"Java Script:JS String_fnt");
    EXPECT_EQ(CRegionsFontManager::FontKeyOf(pPhpString), L"PHP:PHP String_fnt");
    EXPECT_EQ(CRegionsFontManager::FontKeyOf(&less), L"");
    EXPECT_EQ(fonts.GetFontVariable(&less), nullptr);
    QM::SDK::IPreferenceVariable* pJsFont = fonts.GetFontVariable(pJsString);
    ASSERT_NE(pJsFont, nullptr);
    EXPECT_EQ(pJsFont, pPrefs->GetVariable(L"java script:js string_fnt"));
    EXPECT_EQ(pJsFont->GetInt(false, true), 0);
    EXPECT_EQ(fonts.GetFontVariable(pPhpString), pPrefs->GetVariable(L"PHP:PHP String_fnt"));

    // Applying copies the saved values into the regions; a region without a font keeps its own.
    less.SetFontStyle(5);
    pJsFont->SetInt(2);
    fonts.ApplyFontVariables();
    EXPECT_EQ(pJsString->GetFontStyle(), 2);
    EXPECT_EQ(pPhpString->GetFontStyle(), 0);
    EXPECT_EQ(less.GetFontStyle(), 5);
    pJsFont->SetInt(0);
}

} // namespace

namespace
{

// Paints of a widget, but for the caret's blinks (a few pixels wide).
class CPaintCounter : public QObject
{
public:
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint && static_cast<QPaintEvent*>(pEvent)->rect().width() > 4)
            ++m_nPaints;
        return false;
    }
};

// A region kind whose colours no style of the test files gives: a run that writes it changes
// what the characters show.
CSynRegion MarkedRegion()
{
    QM::SDK::SPrefColor color;
    color.m_dwFlags = 0;
    color.m_crBack = 0x203040;
    color.m_crFore = 0x405060;
    return CSynRegion(L"CSS:Marked", color, nullptr, -1);
}

// One run of the colorizer that colours [from, to) as marked.
void RunMarking(CColorizer& colorizer, CSynRegion& marked, QM::Base::CTextPoint from, QM::Base::CTextPoint to)
{
    colorizer.OnParseBegin(SChangedRange(), nullptr);
    SStateRegion region;
    region.m_ptStart = from;
    region.m_ptEnd = to;
    region.m_pRegion = &marked;
    colorizer.OnRegion(region);
    colorizer.OnParseEnd();
}

} // namespace

// A file opened while the program runs is shown before its first parse ends: the colours of that
// parse must reach the screen without waiting for some other reason to repaint.
TEST_F(ColorizerTest, TheEndOfAParseRedrawsTheViewThatShowsTheText)
{
    SBound bound = OpenColoured(L"redraw.css", "a { color: red; }\n");
    ASSERT_NE(bound.pHost, nullptr);
    QM::Editor::IViewEdit* pEdit = bound.pHost->GetActiveView()->GetViewEdit();
    ASSERT_NE(pEdit, nullptr);
    QWidget* pWidget = pEdit->GetWnd()->GetCWnd()->GetWidget();
    ASSERT_NE(pWidget, nullptr);
    pWidget->window()->show();
    DocTest::Pump(200);
    ASSERT_TRUE(pWidget->isVisible());

    // A colour the lexer gives nothing in the text, so that the run changes the cells.
    CSynRegion marked = MarkedRegion();
    CColorizer& colorizer = *bound.pColorizer;
    const auto paintsOfRun = [&]
    {
        CPaintCounter counter;
        pWidget->installEventFilter(&counter);
        RunMarking(colorizer, marked, QM::Base::CTextPoint(0, 0), QM::Base::CTextPoint(3, 0));
        DocTest::Pump(200);
        pWidget->removeEventFilter(&counter);
        return counter.m_nPaints;
    };
    EXPECT_GT(paintsOfRun(), 0);
    // The same run again writes what the characters hold: the view has nothing new to show.
    EXPECT_EQ(paintsOfRun(), 0);
}

// One document in two tab groups: the parse that follows an edit in one view recolours the
// other too, laid out again and redrawn, without waiting for another reason to repaint it.
TEST_F(ColorizerTest, TheEndOfAParseRedrawsEveryViewOfTheDocument)
{
    SBound bound = OpenColoured(L"twice.css", "a { color: red; }\nb { color: blue; }\n");
    ASSERT_NE(bound.pHost, nullptr);
    DocTest::ViewOf(bound.pHost)->GetWidget()->window()->show();
    auto* pFrame = dynamic_cast<CMainFrame*>(DocTest::Host().GetMainFrame());
    ASSERT_NE(pFrame, nullptr);
    pFrame->CloneToOtherGroup(); // "Clone to other view"
    DocTest::Pump(200);
    std::vector<QWidget*> aWidgets;
    for (Win::CView* pView : bound.pHost->GetViews())
        if (auto* pText = dynamic_cast<CQuillmereView*>(pView))
            aWidgets.push_back(pText->GetViewEdit()->GetWnd()->GetCWnd()->GetWidget());
    ASSERT_EQ(aWidgets.size(), 2u);
    for (QWidget* pWidget : aWidgets)
        ASSERT_TRUE(pWidget->isVisible()) << "each tab group shows one view";

    std::vector<std::unique_ptr<CPaintCounter>> aCounters;
    for (QWidget* pWidget : aWidgets)
    {
        aCounters.push_back(std::make_unique<CPaintCounter>());
        pWidget->installEventFilter(aCounters.back().get());
    }
    CSynRegion marked = MarkedRegion();
    RunMarking(*bound.pColorizer, marked, QM::Base::CTextPoint(0, 1), QM::Base::CTextPoint(1, 1));
    DocTest::Pump(200);
    for (size_t i = 0; i < aWidgets.size(); ++i)
    {
        aWidgets[i]->removeEventFilter(aCounters[i].get());
        EXPECT_GT(aCounters[i]->m_nPaints, 0) << "view " << i;
    }
}

namespace
{

// Whether a run of the parser is under way: between its begin and its end.
class CRunWatch : public IStateRegionHandler
{
public:
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return m_bRunning = true; }
    void OnParseEnd() override { m_bRunning = false; }
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion&) override { return false; }
    std::wstring GetHandlerName() override { return L"run watch"; }

    bool m_bRunning = false;
};

// Paints of a widget while a run of the parser is under way.
class CPaintsDuringRun : public QObject
{
public:
    explicit CPaintsDuringRun(const CRunWatch& run) : m_run(run) {}
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint && m_run.m_bRunning)
            ++m_nPaints;
        return false;
    }

private:
    const CRunWatch& m_run;
};

} // namespace

// The first parse of a long file takes seconds: the window repaints between its parts (the
// colours of what was parsed reach the screen meanwhile), and the end result is that of a parse
// run through at once: the same colours, the same view lines.
TEST_F(ColorizerTest, ALongFirstParseLetsTheWindowRepaintAndColoursAsAParseRunAtOnce)
{
    std::string sText;
    const std::string sBlock = ReadFile(std::string(QM_COLORIZER_DATA) + "/colours.css");
    ASSERT_FALSE(sBlock.empty());
    for (int i = 0; i < 6000; ++i)
        sText += sBlock + (i % 7 == 0 ? "/* a comment\n   over lines */\n" : "p { content: \"x;y\"; }\n");

    // Under a name the program colours nothing of: every colour of the run is new, so each of
    // its parts has lines to paint (a part that colours lines as they were paints nothing).
    CQuillmereDoc* pHost = Open(L"long.txt", sText);
    ASSERT_NE(pHost, nullptr);
    QM::Editor::IDocBuffer* pBuffer = pHost->GetController()->GetDocBuffer();
    QM::Editor::IViewEdit* pEdit = pHost->GetActiveView()->GetViewEdit();
    QWidget* pWidget = pEdit->GetWnd()->GetCWnd()->GetWidget();
    pWidget->window()->show();
    DocTest::Pump(200);
    ASSERT_TRUE(pWidget->isVisible());

    CRunWatch run; // outlives the parser, which tells it
    SBound bound = Bind(pHost);
    bound.pParser->AddLiveConsumer(&run);
    CPaintsDuringRun paints(run);
    pWidget->installEventFilter(&paints);
    bound.pDoc->StartTimer();
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !bound.pDoc->IsFullParsePending(); }, 60000));
    pWidget->removeEventFilter(&paints);
    EXPECT_GT(paints.m_nPaints, 0) << "the window did not repaint while the parse ran";

    // The view lines the parts laid out again are those of a layout from scratch (in a buffer of
    // its own: the view's, rebuilt, would stand its lines in unwrapped until it lays them out
    // a part at a time).
    EXPECT_TRUE(DocTest::Layout(pEdit->GetViewBuffer()) == DocTest::FreshLayout(pEdit))
        << "view lines differ from a fresh layout";

    // The same text parsed through at once, without pauses.
    CQuillmereDoc* pFresh = Open(L"fresh.css", sText);
    ASSERT_NE(pFresh, nullptr);
    SBound fresh = Bind(pFresh);
    fresh.pDoc->Parse(true);
    EXPECT_TRUE(DumpColours(pBuffer) == DumpColours(fresh.pHost->GetController()->GetDocBuffer()))
        << "the colours differ from those of a parse run at once";
}
