// The preview's class finder in the running program: pages and style sheets written to a folder,
// opened as the user opens them and parsed by the real parser component, the sheets a page links
// opened in the background; what the finder keeps per document, the class names and the places
// it gives, the completion of a class attribute typed after opening, and the CSS tooltip and a
// real Ctrl+click over a class name.

#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/PagePeek/IClassFinder.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IPathNavigator.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "PagePeek/components/ClassFinder/ClassFinder.h"
#include "Quillmere/Components/ToolTip/Handlers/CSSTooltipHandler.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace ClassFinderTest
{

using namespace PagePeekTest;
using QM::PagePeek::CClassFinder;
using TNames = std::vector<std::wstring>;

QM::SyntaxParser::ISynxDocumentManager* Parsers()
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        DocTest::Host().GetComponent(L"IParserComponent"));
    return pParser ? pParser->GetSynxDocManager() : nullptr;
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> ParserDocument(QM::SDK::IDocument* pDocument)
{
    try
    {
        return pDocument ? Parsers()->GetDocument(pDocument) : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

TNames Sorted(TNames a)
{
    std::sort(a.begin(), a.end());
    return a;
}

std::string Joined(const TNames& a)
{
    std::string s;
    for (const std::wstring& w : a)
        s += (s.empty() ? "" : " ") + Win::ToUtf8(w);
    return s;
}

class ClassFinderHost : public DocTest::CDocFixture
{
protected:
    CClassFinder& Finder() { return *BrowserImpl()->GetClassFinderImpl(); }

    void Write(const std::wstring& sName, const std::string& sText)
    {
        std::filesystem::create_directories(std::filesystem::path(File(sName)).parent_path());
        Win::WriteFileAtomic(File(sName), sText);
    }
    // The open document of the file (visible or not); null when it is not open.
    QM::SDK::IDocument* OpenDocumentOf(const std::wstring& sName)
    {
        for (QM::SDK::IDocument* p : DocTest::Manager().GetDocuments())
            if (p && p->GetPathName() == File(sName))
                return p;
        return nullptr;
    }
    // The page opened as the user opens it, and left to the parser's own first parse.
    QM::SDK::IDocument* OpenPage(const std::wstring& sName, const std::string& sText)
    {
        auto* pPage = dynamic_cast<QM::SDK::IDocument*>(Open(sName, sText));
        if (pPage)
            Activate(pPage);
        return pPage;
    }
    TNames Classes(QM::SDK::IDocument* pDocument)
    {
        Finder().CollectClasses(pDocument);
        TNames a;
        for (int i = 0; i < Finder().GetClassNameCount(); ++i)
            a.push_back(Finder().GetClassName(i));
        return a;
    }
    // Until the page's classes are those (in any order).
    bool WaitForClasses(QM::SDK::IDocument* pPage, const TNames& aExpected)
    {
        const bool bDone = DocTest::PumpUntil([&] { return Sorted(Classes(pPage)) == Sorted(aExpected); }, 15000);
        EXPECT_TRUE(bDone) << "awaited the classes " << Joined(Sorted(aExpected)) << ", have "
                           << Joined(Sorted(Classes(pPage)));
        return bDone;
    }
    // The results as "file:line" (the file's name only).
    std::vector<std::string> Results()
    {
        std::vector<std::string> a;
        for (int i = 0; i < Finder().GetResultCount(); ++i)
        {
            QM::PagePeek::SClassResultPosition at;
            const std::wstring sFile = Finder().GetResult(i, &at);
            a.push_back(Win::ToUtf8(std::filesystem::path(sFile).filename().wstring()) + ":" +
                        std::to_string(at.m_nEndLine));
        }
        return a;
    }
    // A page linking site.css, whose class the page has once the finder read the sheet; then the
    // user opens the sheet (its own document stands in for the finder's reading) and goes back to
    // the page.
    bool OpenPageAndThenItsSheet(QM::SDK::IDocument*& pPage, QM::SDK::IDocument*& pSheet)
    {
        Write(L"site.css", ".first { color: red }\n");
        pPage = OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n<link rel=\"stylesheet\" href=\"site.css\">\n"
                                       "</head><body><p>x</p></body></html>\n");
        if (!pPage || !WaitForClasses(pPage, {L"first"}))
            return false;
        pSheet = dynamic_cast<QM::SDK::IDocument*>(Open(L"site.css", ".first { color: red }\n"));
        if (!pSheet)
            return false;
        Activate(pPage);
        return true;
    }
    int EntriesOf(const std::wstring& sKey, const std::wstring& sDocument)
    {
        int n = 0;
        for (const auto& pEntry : Finder().GetEntries())
            n += pEntry->m_sKey == sKey && pEntry->m_sDocument == sDocument;
        return n;
    }
};

TEST_F(ClassFinderHost, APageOpensTheLowerCaseCssFilesItLinksAndNothingElse)
{
    Write(L"a.css", ".alpha { color: red }\n");
    Write(L"b.CSS", ".beta { color: red }\n");
    Write(L"x.css.bak.css", ".bak { color: red }\n");
    Write(L".css", ".dot { color: red }\n");
    QM::SDK::IDocument* pPage = OpenPage(
        L"page.html", "<!DOCTYPE html>\n<html><head>\n<link rel=\"stylesheet\" href=\"a.css\">\n"
                      "<link rel=\"stylesheet\" href=\"b.CSS\">\n<link rel=\"stylesheet\" href=\"x.css.bak.css\">\n"
                      "<link rel=\"stylesheet\" href=\".css\">\n"
                      "<link rel=\"stylesheet\" href=\"http://example.invalid/remote.css\">\n"
                      "</head><body><p class=\"alpha\">x</p></body></html>\n");
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(WaitForClasses(pPage, {L"alpha"}));
    // Read and parsed for the finder, its classes keyed by the page, with no window of its own.
    EXPECT_EQ(OpenDocumentOf(L"a.css"), nullptr) << "a linked sheet was opened in the program";
    EXPECT_EQ(EntriesOf(File(L"page.html"), File(L"a.css")), 1);
    for (const wchar_t* szName : {L"b.CSS", L"x.css.bak.css", L".css"})
        EXPECT_EQ(EntriesOf(File(L"page.html"), File(szName)), 0) << Win::ToUtf8(szName);
    EXPECT_EQ(DocTest::Manager().GetOpenDocumentCount(), 1);
    EXPECT_EQ(Finder().GetLinkCount(), 1u);
}

TEST_F(ClassFinderHost, ScansReplaceTheirEntryAndTheListsGiveClassesOfStyleBlocksAndLinkedSheets)
{
    Write(L"css/site.css", ".alpha { color: red }\ndiv.note { margin: 0 }\n.alpha:hover { color: blue }\n");
    QM::SDK::IDocument* pPage = OpenPage(
        L"page.html", "<!DOCTYPE html>\n<html><head>\n<link rel=\"stylesheet\" href=\"css/site.css\">\n"
                      "<style>\n.own { color: red }\n.note { margin: 0 }\n</style>\n"
                      "</head><body><p class=\"own\">x</p></body></html>\n");
    ASSERT_NE(pPage, nullptr);
    // A leading "." removed, each selector's class listed (duplicates too).
    ASSERT_TRUE(WaitForClasses(pPage, {L"alpha", L"note", L"alpha", L"own", L"note"}));
    // One result per document the classes come from.
    std::vector<std::string> aResults = Results();
    std::sort(aResults.begin(), aResults.end());
    EXPECT_EQ(aResults, (std::vector<std::string>{"page.html:4", "site.css:0"}));
    EXPECT_EQ(Finder().GetClassName(Finder().GetClassNameCount()), L"");
    EXPECT_EQ(Finder().GetClassName(-1), L"");
    EXPECT_EQ(Finder().GetResult(Finder().GetResultCount(), nullptr), L"");

    // Scanning again keeps one entry per (page, document) and replaces its items.
    auto pParsed = ParserDocument(pPage);
    ASSERT_NE(pParsed, nullptr);
    const std::size_t nEntries = Finder().GetEntries().size();
    Finder().ScanDocument(pParsed.get());
    Finder().ScanDocument(pParsed.get());
    EXPECT_EQ(Finder().GetEntries().size(), nEntries);
    EXPECT_EQ(EntriesOf(File(L"page.html"), File(L"page.html")), 1);
    EXPECT_EQ(EntriesOf(File(L"page.html"), File(L"css/site.css")), 1);
    EXPECT_EQ(Classes(pPage).size(), 5u);

    // A document never scanned (a plain text file) gives nothing.
    auto* pNotes = dynamic_cast<QM::SDK::IDocument*>(Open(L"notes.txt", "alpha note\n"));
    ASSERT_NE(pNotes, nullptr);
    EXPECT_TRUE(Classes(pNotes).empty());
    EXPECT_EQ(Finder().GetResultCount(), 0);
}

TEST_F(ClassFinderHost, TagsAndClassNamesFindTheSelectorsThatStyleThem)
{
    Write(L"site.css", ".menu { margin: 0 }\nul.menu { padding: 0 }\n.menu li { color: red }\n"
                       "div.note { margin: 0 }\n.note { color: red }\np.note { color: blue }\n"
                       ".a.MENU { x: y }\n:not(.menu) { x: y }\n");
    QM::SDK::IDocument* pPage = OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n"
                                                       "<link rel=\"stylesheet\" href=\"site.css\">\n"
                                                       "</head><body><div class=\"note\">x</div></body></html>\n");
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Classes(pPage).size() == 8; }, 15000))
        << "awaited the sheet's eight class selectors, have " << Joined(Classes(pPage));

    Finder().FindClassesForTag(pPage, L"div");
    EXPECT_EQ(Results(), (std::vector<std::string>{"site.css:0", "site.css:3", "site.css:4", "site.css:6",
                                                   "site.css:6"}));
    Finder().FindClassesForTag(pPage, L"P");
    EXPECT_EQ(Results(), (std::vector<std::string>{"site.css:0", "site.css:4", "site.css:5", "site.css:6",
                                                   "site.css:6"}));

    // Where a class is defined: its selector's last part ends with it.
    Finder().Find(pPage, L"menu");
    EXPECT_EQ(Results(), (std::vector<std::string>{"site.css:0", "site.css:1", "site.css:6"}));
    Finder().Find(pPage, L"note");
    EXPECT_EQ(Results(), (std::vector<std::string>{"site.css:3", "site.css:4", "site.css:5"}));
    Finder().Find(pPage, L"li");
    EXPECT_TRUE(Results().empty());
}

TEST_F(ClassFinderHost, ASheetChangedIsParsedAgainAndAClosedPageIsSkipped)
{
    QM::SDK::IDocument* pPage = nullptr;
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_TRUE(OpenPageAndThenItsSheet(pPage, pSheet));
    auto* pStandart = dynamic_cast<QM::SDK::IStandartDocument*>(pSheet);
    ASSERT_NE(pStandart, nullptr);
    QM::Editor::IDocBuffer* pBuffer = pStandart->GetController()->GetDocBuffer();
    QM::Editor::CTextIterator end = pBuffer->End();
    pBuffer->InsertText(end, L".added { margin: 0 }\n");
    // At once, without waiting for the parser's delay.
    Finder().OnDocumentChanged(pSheet);
    EXPECT_EQ(Sorted(Classes(pPage)), (TNames{L"added", L"first"}));

    // The page closes: the sheet's next scan keys its classes by the sheet itself.
    auto pSheetParsed = ParserDocument(pSheet);
    ASSERT_NE(pSheetParsed, nullptr);
    pPage->Close();
    DocTest::Pump();
    EXPECT_NO_THROW(Finder().ScanDocument(pSheetParsed.get()));
    EXPECT_EQ(Finder().GetLinkCount(), 0u);
    EXPECT_EQ(EntriesOf(File(L"site.css"), File(L"site.css")), 1);
    // A sheet no page links any more is not parsed for the finder's sake.
    EXPECT_NO_THROW(Finder().OnDocumentChanged(pSheet));
}

// A background consumer of a parser document that holds the worker's pass once it comes to it,
// for a second at most (the stop of a pass is looked at between consumers): what the other
// consumers read in that pass is stored only at its end.
class CHoldingConsumer : public QM::SyntaxParser::IStateRegionHandler
{
public:
    explicit CHoldingConsumer(std::shared_ptr<QM::SyntaxParser::IParser> pParser) : m_pParser(std::move(pParser))
    {
        m_pParser->AddBackgroundConsumer(this);
    }
    ~CHoldingConsumer() override { m_pParser->RemoveBackgroundConsumer(this); }
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        if (m_bHold.exchange(false))
        {
            m_bHeld = true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return false;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion&) override { return true; }
    std::wstring GetHandlerName() override { return L"CHoldingConsumer"; }
    // The next pass is held.
    void HoldNext() { m_bHold = true; }
    bool Held() const { return m_bHeld; }

private:
    std::shared_ptr<QM::SyntaxParser::IParser> m_pParser;
    std::atomic<bool> m_bHold = false;
    std::atomic<bool> m_bHeld = false;
};

// The sheet changed again while the worker's pass of its last edit runs: the finder's whole
// parse asked at once reads the text as it is. It used to be folded into a run after the one
// under way, and the rescan its parsed signal made read the rules from before both edits (none
// at all while a sheet opened by the user had its first pass on the worker).
TEST_F(ClassFinderHost, ASheetChangedWhileAPassOfItRunsIsParsedAgainAtOnce)
{
    QM::SDK::IDocument* pPage = nullptr;
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_TRUE(OpenPageAndThenItsSheet(pPage, pSheet));
    auto pSheetParsed = ParserDocument(pSheet);
    ASSERT_NE(pSheetParsed, nullptr);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pSheetParsed->GetComponent(L"IParser"));
    ASSERT_NE(pParser, nullptr);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !pParser->IsBackgroundPending(); }, 15000));
    ASSERT_TRUE(WaitForClasses(pPage, {L"first"}));
    CHoldingConsumer holder(pParser);
    QM::Editor::IDocBuffer* pBuffer =
        dynamic_cast<QM::SDK::IStandartDocument*>(pSheet)->GetController()->GetDocBuffer();
    holder.HoldNext();
    QM::Editor::CTextIterator end = pBuffer->End();
    pBuffer->InsertText(end, L".added { margin: 0 }\n");
    ASSERT_TRUE(DocTest::PumpUntil([&] { return holder.Held(); }, 15000)) << "no pass of the edit came";
    end = pBuffer->End();
    pBuffer->InsertText(end, L".more { margin: 0 }\n");
    Finder().OnDocumentChanged(pSheet);
    EXPECT_EQ(Sorted(Classes(pPage)), (TNames{L"added", L"first", L"more"}));
    // The passes that follow leave it so.
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !pParser->IsBackgroundPending(); }, 15000));
    EXPECT_EQ(Sorted(Classes(pPage)), (TNames{L"added", L"first", L"more"}));
}

TEST_F(ClassFinderHost, AFinderWithoutTheComponentsUIManagerDoesNothing)
{
    Write(L"site.css", ".first { color: red }\n");
    QM::SDK::IDocument* pPage = OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n"
                                                       "<link rel=\"stylesheet\" href=\"site.css\">\n"
                                                       "<style>.own { x: y }</style></head><body></body></html>\n");
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(WaitForClasses(pPage, {L"first", L"own"}));
    CClassFinder finder(&DocTest::Host(), Parsers());
    auto pParsed = ParserDocument(pPage);
    ASSERT_NE(pParsed, nullptr);
    finder.ScanDocument(pParsed.get());
    EXPECT_TRUE(finder.GetEntries().empty());
    finder.CollectClasses(pPage);
    EXPECT_EQ(finder.GetClassNameCount(), 0);
    finder.Find(pPage, L"own");
    EXPECT_EQ(finder.GetResultCount(), 0);
    // The component's own finder answers for the same page.
    Finder().Find(pPage, L"own");
    EXPECT_EQ(Finder().GetResultCount(), 1);
}

// Two files whose names differ only in case are two files, and a sheet open before the page
// links it gives the page its classes too.
TEST_F(ClassFinderHost, PathsCompareWithTheirCaseAndAnOpenSheetCountsAtOnce)
{
    Write(L"site.css", ".lower { x: y }\n");
    Write(L"SITE.css", ".upper { x: y }\n");
    auto* pOpen = dynamic_cast<QM::SDK::IDocument*>(Open(L"SITE.css", ".upper { x: y }\n"));
    ASSERT_NE(pOpen, nullptr);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return EntriesOf(File(L"SITE.css"), File(L"SITE.css")) == 1; }))
        << "the open sheet was not scanned";
    QM::SDK::IDocument* pPage = OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n"
                                                       "<link rel=\"stylesheet\" href=\"site.css\">\n"
                                                       "<link rel=\"stylesheet\" href=\"SITE.css\">\n"
                                                       "</head><body></body></html>\n");
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(WaitForClasses(pPage, {L"lower", L"upper"}));
    Finder().Find(pPage, L"upper");
    EXPECT_EQ(Results(), (std::vector<std::string>{"SITE.css:0"}));
}

// A sheet the page links and nobody opened is read once for the finder: the page's own passes that
// follow (elements and letters typed, a whole parse) keep its classes for the page, one entry and
// one link; under another name the page has them under that name; opened and edited by the user,
// the sheet's edit reaches the page.
TEST_F(ClassFinderHost, AnUnopenedSheetsClassesLastThroughThePagesParsesAndFollowItsNewName)
{
    Write(L"site.css", ".first { color: red }\n.second { margin: 0 }\n");
    QM::SDK::IDocument* pPage = OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n"
                                                       "<link rel=\"stylesheet\" href=\"site.css\">\n"
                                                       "</head><body><p>x</p></body></html>\n");
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(WaitForClasses(pPage, {L"first", L"second"}));
    auto pParsed = ParserDocument(pPage);
    ASSERT_NE(pParsed, nullptr);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pParsed->GetComponent(L"IParser"));
    ASSERT_NE(pParser, nullptr);
    QM::Editor::IDocBuffer* pBuffer =
        dynamic_cast<QM::SDK::IStandartDocument*>(pPage)->GetController()->GetDocBuffer();
    const auto TypeIntoText = [&](const std::wstring& sTyped)
    {
        const std::wstring sText = DocTest::TextOf(DocTest::Doc(pPage));
        const std::size_t nAt = sText.find(L"<p>") + 3;
        QM::Editor::CTextIterator at = pBuffer->Begin();
        at.SetPos(int(nAt - sText.rfind(L'\n', nAt) - 1),
                  int(std::count(sText.begin(), sText.begin() + std::ptrdiff_t(nAt), L'\n')));
        pBuffer->InsertText(at, sTyped);
    };
    for (const wchar_t* pszTyped : {L"<b>y</b>", L"z", L"<i>w</i>"})
    {
        TypeIntoText(pszTyped);
        ASSERT_TRUE(DocTest::PumpUntil([&] { return !pParser->IsBackgroundPending(); }, 15000));
        EXPECT_EQ(Sorted(Classes(pPage)), (TNames{L"first", L"second"})) << Win::ToUtf8(pszTyped);
    }
    pParsed->Parse(true);
    EXPECT_EQ(Sorted(Classes(pPage)), (TNames{L"first", L"second"}));
    EXPECT_EQ(EntriesOf(File(L"page.html"), File(L"site.css")), 1);
    EXPECT_EQ(Finder().GetLinkCount(), 1u);
    EXPECT_EQ(OpenDocumentOf(L"site.css"), nullptr);

    // Renamed, the page's next parse gives its new name the sheet's classes.
    ASSERT_TRUE(pPage->Rename(File(L"renamed.html")));
    TypeIntoText(L"<b>v</b>");
    ASSERT_TRUE(WaitForClasses(pPage, {L"first", L"second"}));
    EXPECT_EQ(EntriesOf(File(L"renamed.html"), File(L"site.css")), 1);

    // The user opens the sheet and adds a rule: the page has its class at once.
    auto* pSheet = dynamic_cast<QM::SDK::IDocument*>(
        Open(L"site.css", ".first { color: red }\n.second { margin: 0 }\n"));
    ASSERT_NE(pSheet, nullptr);
    Activate(pPage);
    QM::Editor::IDocBuffer* pSheetBuffer =
        dynamic_cast<QM::SDK::IStandartDocument*>(pSheet)->GetController()->GetDocBuffer();
    QM::Editor::CTextIterator end = pSheetBuffer->End();
    pSheetBuffer->InsertText(end, L".third { margin: 0 }\n");
    Finder().OnDocumentChanged(pSheet);
    EXPECT_EQ(Sorted(Classes(pPage)), (TNames{L"first", L"second", L"third"}));
}

// ---------------------------------------------------------------------------
// The finder's users: the completion list, the CSS tooltip and Ctrl+click

TEST_F(ClassFinderHost, AClassAttributeTypedAfterOpeningOffersTheSheetsClassesEachOnce)
{
    Write(L"site.css", ".nav-item { color: red }\n.card { margin: 0 }\nli.card { padding: 0 }\n");
    std::string sPage = "<!DOCTYPE html>\n<html><head>\n<link rel=\"stylesheet\" href=\"site.css\">\n"
                        "<style>.hero { x: y }</style>\n</head><body>\n";
    for (int i = 0; i < 200; ++i)
        sPage += "<p>Paragraph " + std::to_string(i) + " of the page.</p>\n";
    sPage += "<div >x</div>\n</body></html>\n";
    QM::SDK::IDocument* pPage = OpenPage(L"page.html", sPage);
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(WaitForClasses(pPage, {L"nav-item", L"card", L"card", L"hero"}));
    CQuillmereView* pView = DocTest::ViewOf(DocTest::Doc(pPage));
    ASSERT_NE(pView, nullptr);
    const int nLine = 205;
    DocTest::PutCaret(pPage, 5, nLine);
    DocTest::Type(pView, "class=\"");
    const QM::Base::CTextPoint caret = DocTest::CaretOf(pPage);
    ASSERT_EQ(caret, QM::Base::CTextPoint(12, nLine));
    auto pParsed = ParserDocument(pPage);
    ASSERT_NE(pParsed, nullptr);
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pParsed->GetComponent(L"IACManager"));
    ASSERT_NE(pManager, nullptr);
    TNames aOffered;
    const bool bListed = DocTest::PumpUntil(
        [&]
        {
            aOffered.clear();
            for (const auto& pItem : pManager->GetItems(caret))
                aOffered.push_back(pItem->GetText());
            return std::find(aOffered.begin(), aOffered.end(), L"nav-item") != aOffered.end();
        },
        15000);
    EXPECT_TRUE(bListed) << "awaited nav-item in the list, have " << Joined(aOffered);
    EXPECT_EQ(Sorted(aOffered), (TNames{L"card", L"hero", L"nav-item"}));
}

TEST_F(ClassFinderHost, TheTooltipAndACtrlClickOverAClassNameReachItsRule)
{
    Write(L"css/site.css", "body { margin: 0 }\n\n.nav-bar {\n  color: red;\n}\n");
    QM::SDK::IDocument* pPage = OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n"
                                                       "<link rel=\"stylesheet\" href=\"css/site.css\">\n"
                                                       "</head><body>\n<div class=\"nav-bar\">x</div>\n"
                                                       "</body></html>\n");
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(WaitForClasses(pPage, {L"nav-bar"}));
    CQuillmereView* pView = DocTest::ViewOf(DocTest::Doc(pPage));
    ASSERT_NE(pView, nullptr);
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    DocTest::Pump(100);

    const Win::POINT pt = DocTest::CellPoint(pEdit, 15, 4);
    // Ctrl+click on the name opens the sheet at the rule: the pointer comes over the name with
    // Ctrl held, then the button goes down and up.
    QWidget* pViewWidget = pView->GetWidget();
    ASSERT_NE(pViewWidget, nullptr);
    QWidget* pTarget = pViewWidget->childAt(QPoint(pt.x, pt.y));
    if (!pTarget)
        pTarget = pViewWidget;
    const QPoint at = pTarget->mapFrom(pViewWidget, QPoint(pt.x, pt.y));
    QMouseEvent move(QEvent::MouseMove, at, pTarget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(pTarget, &move);
    QTest::mouseClick(pTarget, Qt::LeftButton, Qt::ControlModifier, at);
    // Ctrl let go and the pointer moved on: the later tests meet a keyboard without it.
    QTest::keyRelease(pTarget, Qt::Key_Control);
    QTest::mouseMove(pTarget, at + QPoint(1, 0));
    QM::SDK::IDocument* pSheet = OpenDocumentOf(L"css/site.css");
    ASSERT_NE(pSheet, nullptr);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return DocTest::Manager().GetActiveDocument() == pSheet; }))
        << "the sheet did not come up";
    EXPECT_EQ(DocTest::CaretOf(pSheet).y, 2);
    // Back on the page, the tooltip shows the rule from the sheet, now open.
    Activate(pPage);
    DocTest::Pump(100);
    auto* pTips = dynamic_cast<CToolTipManager*>(DocTest::Host().GetMainFrame()->GetToolTipManager());
    ASSERT_NE(pTips, nullptr);
    QM::SDK::CCSSTTHandler* pHandler = pTips->GetCSSHandler();
    ASSERT_TRUE(pHandler->CheckPosition(pt.x, pt.y));
    EXPECT_EQ(pHandler->GetClassWord(), L"nav-bar");
    EXPECT_EQ(pHandler->GetText(), L"<b>" + File(L"css/site.css") + L", 2:</b><br>.nav-bar {<br>  color: red;<br>}<br>");
}

} // namespace ClassFinderTest
