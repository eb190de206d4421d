// The "File" bar in the running program's main frame, worked as a user works it: outlines of
// real documents in real offscreen views, tab switches, edits typed into the documents, clicks
// and the context menu on its entries.
#include "tests/integration/synx/filebrowser/FileBrowserTestSupport.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxStructures/NodeOrder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Lib/testing/WordPressKit.h"
#include "Win/Gui/Messages.h"

#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

namespace
{

using namespace FileBrowserTest;
using QM::Base::CTextPoint;
using VS = std::vector<std::wstring>;

// A page of PHP with a class, functions, an include, a constant and a variable, then markup with
// a style sheet's link and a script. The lines are counted in the tests.
const char* const kShop = "<?php\n"                        // 0
                          "include 'inc/config.php';\n"     // 1
                          "class Shop {\n"                  // 2
                          "  public $name;\n"               // 3
                          "  function pay($sum) {\n"        // 4
                          "    $x = 1;\n"                   // 5
                          "    return $x;\n"                // 6
                          "  }\n"                           // 7
                          "}\n"                             // 8
                          "function alpha() {\n"            // 9
                          "  $y = 2;\n"                     // 10
                          "  return $y;\n"                  // 11
                          "}\n"                             // 12
                          "function beta() { }\n"           // 13
                          "define('LIMIT', 3);\n"           // 14
                          "$top = 1;\n"                     // 15
                          "?>\n"                            // 16
                          "<html><head><link rel=\"stylesheet\" href=\"css/site.css\"></head>"
                          "<body><script>function js1() { var q = 1; }</script></body></html>\n";

const VS kShopOutline = {L"PHP",
                         L"  Variables",
                         L"    top",
                         L"  Functions",
                         L"    alpha",
                         L"      y",
                         L"    beta",
                         L"  Classes",
                         L"    Shop",
                         L"      pay",
                         L"        sum",
                         L"        x",
                         L"      name",
                         L"  Interfaces",
                         L"  Includes",
                         L"    inc/config.php",
                         L"  Constants",
                         L"    LIMIT",
                         L"Html",
                         L"  Includes",
                         L"    css/site.css",
                         L"JavaScript",
                         L"  Variables",
                         L"  Functions",
                         L"    js1",
                         L"      q",
                         L"  Classes",
                         L"CSS",
                         L"  Selectors",
                         L"  Includes"};

// The nth of a run of made-up names: letters first, in an order that differs from the order of
// making, then the number, so that no two are alike.
std::string MixedName(int nNth)
{
    std::string s;
    for (int n = nNth * 7919 % 4096; s.size() < 3 || n; n /= 26)
        s += char('a' + n % 26);
    return s + std::to_string(nNth);
}

class FileBrowser : public CFileBrowserFixture
{
protected:
    // The site: a page two folders below the site's root, the files it names one folder up.
    QM::SDK::IDocument* OpenShop()
    {
        Write(L"site/inc/config.php", "<?php\n$config = 1;\n");
        Write(L"site/css/site.css", ".banner { color: red; }\n");
        return OpenParsed(Write(L"site/pages/shop.php", kShop));
    }
    // Every entry, each as its handle and its record's handle (never given twice): the same
    // handles after an edit are the same entries, not new ones in the same place.
    static std::vector<std::pair<TTreeItem, std::uint64_t>> Handles()
    {
        std::vector<std::pair<TTreeItem, std::uint64_t>> a;
        MakeEveryEntry();
        for (TItems::iterator it = Bar().Items().begin(); it.node; ++it)
            a.emplace_back(CFileBrowserCtrl::HandleOf(it), it->nRecord);
        return a;
    }
    // The outline as the bar shows it is what a rebuild from the same records shows.
    static void ExpectSameAsRebuilt()
    {
        const VS aShown = OutlineWithImages();
        Bar().Rebuild();
        EXPECT_EQ(OutlineWithImages(), aShown);
    }
    static std::pair<CTextPoint, CTextPoint> Selection(QM::SDK::IDocument* pDocument)
    {
        auto* pStd = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
        const QM::Editor::SViewRange range =
            pStd->GetActiveView()->GetViewEdit()->GetTextProcessor()->GetSelection()->GetSel();
        return {range.begin.GetDocPos().GetPos(), range.end.GetDocPos().GetPos()};
    }
    static std::wstring ActivePath()
    {
        QM::SDK::IDocument* pDocument = Documents().GetActiveDocument();
        return pDocument ? pDocument->GetPathName() : std::wstring();
    }
};

TEST_F(FileBrowser, APhpPageShowsFourHeadingsTheLastHandlersFirstWithEachLanguagesEntries)
{
    OpenShop();
    // A PHP document carries the handlers of its CSS, JavaScript, HTML and PHP parts, in that
    // order: the PHP heading comes first, the page's link goes under "Html".
    EXPECT_EQ(Outline(), kShopOutline);
    // Each entry shows its region's picture, the headings and "Includes" theirs.
    for (TItems::iterator it = Bar().Items().begin(); it.node; ++it)
        EXPECT_NE(Bar().GetImage(it->nImage), nullptr) << Win::ToUtf8(it->sText);
    // Headings open, groups closed.
    EXPECT_TRUE(IsOpen(Find({L"PHP"})));
    EXPECT_TRUE(IsOpen(Find({L"Html"})));
    EXPECT_FALSE(IsOpen(Find({L"PHP", L"Functions"})));

    // A page of its own has the HTML, JavaScript and CSS parts.
    OpenParsed(Write(L"site/page.html", "<html><head><link rel=\"stylesheet\" href=\"css/site.css\"></head>"
                                        "<style>.wide { width: 100%; }</style></html>\n"));
    EXPECT_EQ(Outline(), (VS{L"Html", L"  Includes", L"    css/site.css", L"JavaScript", L"  Variables",
                             L"  Functions", L"  Classes", L"CSS", L"  Selectors", L"    .wide", L"  Includes"}));

    // A style sheet: a selector written over two lines shows on one; an edit in a rule's body
    // (whose record reaches to its end) keeps the entries of the other rules.
    QM::SDK::IDocument* pSheet = OpenParsed(
        Write(L"site/css/print.css", "@import url(\"base.css\");\n.note,\n.tip { color: red; }\n#top { margin: 0; }\n"));
    EXPECT_EQ(Outline(), (VS{L"CSS", L"  Selectors", L"    #top", L"    .note, .tip", L"  Includes", L"    base.css"}));
    const TTreeItem hNote = Find({L"CSS", L"Selectors", L".note, .tip"});
    const TTreeItem hImport = Find({L"CSS", L"Includes", L"base.css"});
    const std::uint64_t nNote = It(hNote)->nRecord;
    const std::uint64_t nImport = It(hImport)->nRecord;
    Type(pSheet, 16, 3, L" top: 1px;");
    EXPECT_EQ(Outline(), (VS{L"CSS", L"  Selectors", L"    #top", L"    .note, .tip", L"  Includes", L"    base.css"}));
    EXPECT_EQ(Find({L"CSS", L"Selectors", L".note, .tip"}), hNote);
    EXPECT_EQ(It(hNote)->nRecord, nNote);
    EXPECT_EQ(Find({L"CSS", L"Includes", L"base.css"}), hImport);
    EXPECT_EQ(It(hImport)->nRecord, nImport);
    ExpectSameAsRebuilt();
}

TEST_F(FileBrowser, ATabSwitchRebuildsAndSwitchingBackRestoresTheOpenEntries)
{
    QM::SDK::IDocument* pShop = OpenShop();
    QM::SDK::IDocument* pCart =
        OpenParsed(Write(L"cart.php", "<?php\nfunction gamma() { }\nclass Cart {\n  function add() { }\n}\n"));
    EXPECT_EQ(Children(Find({L"PHP", L"Classes"})), VS{L"Cart"});

    Show(pShop);
    EXPECT_EQ(Outline(), kShopOutline);
    Bar().Control().Expand(It(Find({L"PHP", L"Classes"})), 2);
    Bar().Control().Expand(It(Find({L"PHP", L"Classes", L"Shop"})), 2);
    Bar().Control().Expand(It(Find({L"Html", L"Includes"})), 2);

    Show(pCart);
    EXPECT_EQ(Children(Find({L"PHP", L"Functions"})), VS{L"gamma"});
    EXPECT_FALSE(IsOpen(Find({L"PHP", L"Classes"})));
    Bar().Control().Expand(It(Find({L"PHP", L"Functions"})), 2);

    Show(pShop);
    EXPECT_TRUE(IsOpen(Find({L"PHP", L"Classes"})));
    EXPECT_TRUE(IsOpen(Find({L"PHP", L"Classes", L"Shop"})));
    EXPECT_TRUE(IsOpen(Find({L"Html", L"Includes"})));
    EXPECT_FALSE(IsOpen(Find({L"PHP", L"Classes", L"Shop", L"pay"})));
    EXPECT_FALSE(IsOpen(Find({L"PHP", L"Functions"})));
    // "Includes" of another heading is another group.
    EXPECT_FALSE(IsOpen(Find({L"PHP", L"Includes"})));

    Show(pCart);
    EXPECT_TRUE(IsOpen(Find({L"PHP", L"Functions"})));
    EXPECT_FALSE(IsOpen(Find({L"PHP", L"Classes"})));
}

TEST_F(FileBrowser, EditsInsideFunctionBodiesKeepEveryEntryAndItsState)
{
    QM::SDK::IDocument* pShop = OpenShop();
    Bar().Control().Expand(It(Find({L"PHP", L"Functions"})), 2);
    Bar().Control().Expand(It(Find({L"PHP", L"Functions", L"alpha"})), 2);
    const auto aBefore = Handles();
    // After "$y = 2;" in alpha's body, and in the method's body; a line that alpha's body gains
    // moves what follows it, but not alpha, its variable or what comes before.
    Type(pShop, 9, 10, L" // more");
    Type(pShop, 10, 5, L" // and here");
    EXPECT_EQ(Handles(), aBefore);
    EXPECT_EQ(Outline(), kShopOutline);
    EXPECT_TRUE(IsOpen(Find({L"PHP", L"Functions", L"alpha"})));
    ExpectSameAsRebuilt();
}

TEST_F(FileBrowser, ARenamedFunctionLeavesItsEntryAndGetsANewOneInSortedPlace)
{
    QM::SDK::IDocument* pShop = OpenShop();
    const TTreeItem hAlpha = Find({L"PHP", L"Functions", L"alpha"});
    const TTreeItem hBeta = Find({L"PHP", L"Functions", L"beta"});
    ASSERT_NE(Bar().RecordOf(hBeta), nullptr);
    // "beta" becomes "aardvark": typed in front, then the old name taken away.
    Type(pShop, 9, 13, L"aardvark");
    EXPECT_EQ(Children(Find({L"PHP", L"Functions"})), (VS{L"aardvarkbeta", L"alpha"}));
    Erase(pShop, 17, 13, 21, 13);
    EXPECT_EQ(Children(Find({L"PHP", L"Functions"})), (VS{L"aardvark", L"alpha"}));
    EXPECT_EQ(Find({L"PHP", L"Functions", L"alpha"}), hAlpha);
    // The old entry is gone. Its handle may name nothing or, where the new entry took its freed
    // place, the new entry's record: never beta's.
    EXPECT_EQ(Find({L"PHP", L"Functions", L"beta"}), 0u);
    if (const auto* pRecord = Bar().RecordOf(hBeta))
    {
        EXPECT_EQ(pRecord->m_sName, L"aardvark");
    }
    ExpectSameAsRebuilt();
}

TEST_F(FileBrowser, AMomentOfUnparsableTextKeepsTheOutline)
{
    QM::SDK::IDocument* pShop = OpenShop();
    const auto aBefore = Handles();
    // An opened comment swallows every record of every language; the outline stays as it was
    // and is still the same once the comment goes again.
    Type(pShop, 0, 1, L"/*");
    EXPECT_EQ(Outline(), kShopOutline);
    EXPECT_EQ(Handles(), aBefore);
    Erase(pShop, 0, 1, 2, 1);
    EXPECT_EQ(Outline(), kShopOutline);
    EXPECT_EQ(Handles(), aBefore);
}

TEST_F(FileBrowser, ANoticeOfParsingBeforeTheEditedTextIsParsedKeepsEveryEntry)
{
    QM::SDK::IDocument* pShop = OpenShop();
    const auto aBefore = Handles();
    // An included file read in the background reports its parse on the page; the page's own
    // records have then only been moved along by an edit not parsed yet.
    QM::Editor::IDocBuffer* pBuffer = Buffer(pShop);
    ASSERT_NE(pBuffer, nullptr);
    QM::Editor::CTextIterator at = pBuffer->Begin();
    at.SetPos(0, 1);
    pBuffer->InsertText(at, L"/*");
    auto pSynx = SynxOf(pShop);
    pSynx->sigParsed(pSynx.get());
    EXPECT_EQ(Outline(), kShopOutline);
    EXPECT_EQ(Handles(), aBefore);
    // The page's parse comes: the comment swallows everything, and the outline stays.
    AndParsed(pShop, [&] { pSynx->Parse(true); });
    EXPECT_EQ(Outline(), kShopOutline);
    EXPECT_EQ(Handles(), aBefore);
}

TEST_F(FileBrowser, TheContextMenuComesOnlyOnIncludeEntriesAndOpensTheirFiles)
{
    OpenShop();
    const std::wstring sShop = ActivePath();
    struct SCase
    {
        VS path;
        // The file "Goto Include" opens; empty: no menu.
        const wchar_t* szOpens;
    };
    const SCase aCases[] = {
        {{L"PHP", L"Functions", L"alpha"}, L""},
        {{L"PHP", L"Classes", L"Shop", L"pay"}, L""},
        {{L"PHP", L"Functions"}, L""},
        {{L"PHP"}, L""},
        // Found one folder above the page's, where the site's root is.
        {{L"PHP", L"Includes", L"inc/config.php"}, L"site/inc/config.php"},
        {{L"Html", L"Includes", L"css/site.css"}, L"site/css/site.css"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.path.back()));
        Show(Documents().FindDocument(sShop));
        for (std::size_t n = 1; n < c.path.size(); ++n)
            Bar().Control().Expand(It(Find(VS(c.path.begin(), c.path.begin() + std::ptrdiff_t(n)))), 2);
        const TTreeItem h = Find(c.path);
        ASSERT_NE(h, 0u);
        const Win::POINT pt = CellCentre(h);
        Bar().Control().OnRButtonDown(pt.x, pt.y);
        EXPECT_EQ(Bar().GetSelectedItem(), h);
        if (!*c.szOpens)
        {
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            continue;
        }
        EXPECT_EQ(PopupEntries(L"Goto Include"), VS{L"Goto Include"});
        ASSERT_TRUE(PumpUntil([&] { return Win::PathsEqual(ActivePath(), m_sFolder + L"/" + c.szOpens); }));
    }
}

TEST_F(FileBrowser, ADoubleClickOrEnterOnARecordSelectsItsTextAndOnAGroupOpensOrClosesIt)
{
    QM::SDK::IDocument* pShop = OpenShop();
    const TTreeItem hFunctions = Find({L"PHP", L"Functions"});
    Pump(20);
    Win::POINT pt = CellCentre(hFunctions);
    Bar().Control().OnLButtonDown(pt.x, pt.y);
    Bar().Control().OnLButtonDblClk(pt.x, pt.y);
    EXPECT_TRUE(IsOpen(hFunctions));
    Bar().Control().OnLButtonDblClk(pt.x, pt.y);
    EXPECT_FALSE(IsOpen(hFunctions));
    Bar().Control().OnKeyDown(Win::VK_RETURN);
    EXPECT_TRUE(IsOpen(hFunctions));

    // A record: its name selected; the entry keeps its state.
    Bar().Control().Expand(It(Find({L"PHP", L"Classes"})), 2);
    const TTreeItem hShop = Find({L"PHP", L"Classes", L"Shop"});
    pt = CellCentre(hShop);
    Bar().Control().OnLButtonDown(pt.x, pt.y);
    Bar().Control().OnLButtonDblClk(pt.x, pt.y);
    Pump(20);
    EXPECT_EQ(Selection(pShop), std::make_pair(CTextPoint(6, 2), CTextPoint(10, 2)));
    EXPECT_FALSE(IsOpen(hShop));
    Bar().Control().SelectNode(It(Find({L"PHP", L"Functions", L"beta"})));
    Bar().Control().OnKeyDown(Win::VK_RETURN);
    Pump(20);
    EXPECT_EQ(Selection(pShop), std::make_pair(CTextPoint(9, 13), CTextPoint(13, 13)));
}

TEST_F(FileBrowser, ClosingTheShownDocumentEmptiesTheBarAndItsOpenEntriesComeBackWithIt)
{
    QM::SDK::IDocument* pShop = OpenShop();
    const std::wstring sShop = pShop->GetPathName();
    Bar().Control().Expand(It(Find({L"PHP", L"Classes"})), 2);
    Documents().CloseDocument(sShop)->Close();
    Pump();
    EXPECT_TRUE(Outline().empty());
    EXPECT_EQ(Bar().GetDocumentPath(), L"");
    EXPECT_EQ(Bar().GetRecordCount(), 0u);

    OpenParsed(sShop);
    EXPECT_EQ(Outline(), kShopOutline);
    EXPECT_TRUE(IsOpen(Find({L"PHP", L"Classes"})));
}

TEST_F(FileBrowser, AHiddenBarKeepsNoOutlineAndMakesItWhenItShows)
{
    Bar().ShowWindow(Win::SW_HIDE);
    Pump();
    QM::SDK::IDocument* pShop = Documents().OpenDocument(
        Write(L"site/pages/shop.php", kShop), nullptr, true);
    ASSERT_NE(pShop, nullptr);
    AndParsed(pShop, [&] { SynxOf(pShop)->Parse(true); });
    EXPECT_TRUE(Outline().empty());
    EXPECT_EQ(Bar().GetRecordCount(), 0u);
    Bar().ShowWindow(Win::SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return !Outline().empty(); }));
    EXPECT_EQ(Outline(), kShopOutline);
}

TEST_F(FileBrowser, APagesLinkReachesTheCssCodeModel)
{
    using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;
    const std::wstring sSheet = Write(L"web/css/theme.css", ".banner { color: red; }\n#masthead { top: 0; }\n");
    CTree* pCss = Parser().GetCodeStructure()->GetCssTree();
    const auto Selectors = [&]
    {
        std::set<std::wstring> names;
        std::lock_guard lock(pCss->m_cs);
        const QM::SyntaxParser::CSharedPath file(sSheet);
        std::function<void(CTree::node*)> fnWalk = [&](CTree::node* pParent)
        {
            for (CTree::node* c = pParent->first_child; c; c = c->next_sibling)
            {
                if (c->data.HasLocationIn(file))
                    names.insert(c->data.m_sName);
                fnWalk(c);
            }
        };
        fnWalk(pCss->GetRoot());
        return names;
    };
    EXPECT_TRUE(Selectors().empty());
    OpenParsed(Write(L"web/pages/index.html",
                     "<html><head><link rel=\"stylesheet\" href=\"../css/theme.css\"></head><body></body></html>\n"));
    EXPECT_EQ(Children(Find({L"Html", L"Includes"})), VS{L"../css/theme.css"});
    ASSERT_TRUE(PumpUntil([&] { return !Selectors().empty(); }));
    EXPECT_EQ(Selectors(), (std::set<std::wstring>{L"banner", L"masthead"}));
}

// A page's links under "Includes", in sorted order, as the text names them after each edit: a
// letter typed into a link or taken from it (which no other markup reads), a link added, a
// link's element erased with its line or within one, the last links erased from a page that
// still has tags. After each step the bar shows what a rebuild from the same records shows.
TEST_F(FileBrowser, APagesIncludesFollowItsLinksAsTheyAreRenamedAddedAndErased)
{
    QM::SDK::IDocument* pPage = OpenParsed(Write(L"site/links.html", "<html><head>\n"                              // 0
                                                                      "<link rel=\"stylesheet\" href=\"b.css\">\n" // 1
                                                                      "<script src=\"a.js\"></script>\n"            // 2
                                                                      "</head><body><p>text</p></body></html>\n"));  // 3
    const std::wstring sScript = L"<script src=\"c.js\"></script>";
    struct SStep
    {
        const char* szWhat;
        std::function<void()> fnEdit;
        VS links;
    };
    const std::vector<SStep> aSteps = {
        {"opened", [] {}, {L"a.js", L"b.css"}},
        {"a letter typed at a link's end", [&] { Type(pPage, 34, 1, L"z"); }, {L"a.js", L"b.cssz"}},
        {"a letter typed at a link's start", [&] { Type(pPage, 13, 2, L"x"); }, {L"b.cssz", L"xa.js"}},
        {"a letter taken from a link", [&] { Erase(pPage, 34, 1, 35, 1); }, {L"b.css", L"xa.js"}},
        {"a letter typed into the text", [&] { Type(pPage, 18, 3, L"s"); }, {L"b.css", L"xa.js"}},
        {"a link added", [&] { Type(pPage, 13, 3, sScript); }, {L"b.css", L"c.js", L"xa.js"}},
        {"a link's line erased", [&] { Erase(pPage, 0, 2, 0, 3); }, {L"b.css", L"c.js"}},
        {"a link erased within its line", [&] { Erase(pPage, 13, 2, 13 + int(sScript.size()), 2); }, {L"b.css"}},
        {"the last link erased", [&] { Erase(pPage, 0, 1, 0, 2); }, {}},
        {"a link added again", [&] { Type(pPage, 6, 0, L"<link href=\"d.css\">"); }, {L"d.css"}},
    };
    for (const SStep& step : aSteps)
    {
        SCOPED_TRACE(step.szWhat);
        step.fnEdit();
        EXPECT_EQ(Children(Find({L"Html", L"Includes"})), step.links);
        ExpectSameAsRebuilt();
    }

    // A page of void tags has no close tag: its last link's entry goes all the same.
    QM::SDK::IDocument* pMeta =
        OpenParsed(Write(L"site/meta.html", "<meta charset=\"utf-8\">\n<link rel=\"stylesheet\" href=\"m.css\">\n"));
    EXPECT_EQ(Children(Find({L"Html", L"Includes"})), VS{L"m.css"});
    Erase(pMeta, 0, 1, 0, 2);
    EXPECT_EQ(Children(Find({L"Html", L"Includes"})), VS{});
    ExpectSameAsRebuilt();

    // A style element erased with its line takes its stretch of style code away, and the style
    // parser reads no pass for that: its selector goes with the text all the same.
    QM::SDK::IDocument* pStyled = OpenParsed(Write(L"site/styled.html", "<html><head>\n"
                                                                          "<style>.wide { width: 1px; }</style>\n"
                                                                          "<style>.tall { height: 1px; }</style>\n"
                                                                          "</head><body></body></html>\n"));
    EXPECT_EQ(Children(Find({L"CSS", L"Selectors"})), (VS{L".tall", L".wide"}));
    Erase(pStyled, 0, 1, 0, 2);
    EXPECT_EQ(Children(Find({L"CSS", L"Selectors"})), VS{L".tall"});
    ExpectSameAsRebuilt();
    // The page's last style element erased: its selector goes too, though no style code is left
    // for a pass to read (an opened comment that swallows the records keeps them, as above).
    Erase(pStyled, 0, 1, 0, 2);
    EXPECT_EQ(Children(Find({L"CSS", L"Selectors"})), VS{});
    ExpectSameAsRebuilt();
}

// A seeded random sequence of edits of a page's links, one link to a line (style sheets and
// scripts): lines added and erased, letters typed at a link's start or end and taken from its
// end. After each step "Includes" holds what a model of the names says, sorted, and what a
// rebuild shows.
TEST_F(FileBrowser, RandomEditsOfAPagesLinksShowTheModelsLinksAndWhatARebuildShows)
{
    struct SLink
    {
        bool bScript;
        std::wstring sName;
        // Where the name starts on its line.
        int Start() const { return bScript ? 13 : 29; }
        std::wstring Text() const
        {
            return bScript ? L"<script src=\"" + sName + L"\"></script>" : L"<link rel=\"stylesheet\" href=\"" + sName + L"\">";
        }
    };
    std::mt19937 random(20261221);
    int nNames = 0;
    const auto NewLink = [&]
    {
        const bool bScript = random() % 2 != 0;
        return SLink{bScript, Win::FromUtf8(MixedName(++nNames)) + (bScript ? L".js" : L".css")};
    };
    std::vector<SLink> aLinks;
    for (int i = 0; i < 4; ++i)
        aLinks.push_back(NewLink());
    std::wstring sText = L"<html><head>\n";
    for (const SLink& link : aLinks)
        sText += link.Text() + L"\n";
    sText += L"</head><body><p>text</p></body></html>\n";
    QM::SDK::IDocument* pPage = OpenParsed(Write(L"site/random.html", Win::ToUtf8(sText)));
    ASSERT_NE(pPage, nullptr);
    const auto Expected = [&]
    {
        VS a;
        for (const SLink& link : aLinks)
            a.push_back(link.sName);
        std::sort(a.begin(), a.end(), [](const std::wstring& x, const std::wstring& y)
                  { return QM::SyntaxParser::CompareNodeNames(x, y) < 0; });
        return a;
    };
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        SCOPED_TRACE(nStep);
        int nOp = aLinks.empty() ? 0 : static_cast<int>(random() % 5);
        const std::size_t i = aLinks.empty() ? 0 : random() % aLinks.size();
        // A name keeps a few letters.
        if (nOp == 4 && aLinks[i].sName.size() < 3)
            nOp = 2;
        const int y = static_cast<int>(i) + 1;
        const wchar_t cLetter = wchar_t(L'a' + random() % 26);
        if (nOp == 0)
        {
            aLinks.insert(aLinks.begin() + std::ptrdiff_t(i), NewLink());
            Type(pPage, 0, y, aLinks[i].Text() + L"\n");
        }
        else if (nOp == 1)
        {
            Erase(pPage, 0, y, 0, y + 1);
            aLinks.erase(aLinks.begin() + std::ptrdiff_t(i));
        }
        else if (nOp == 2)
        {
            Type(pPage, aLinks[i].Start() + int(aLinks[i].sName.size()), y, std::wstring(1, cLetter));
            aLinks[i].sName += cLetter;
        }
        else if (nOp == 3)
        {
            Type(pPage, aLinks[i].Start(), y, std::wstring(1, cLetter));
            aLinks[i].sName.insert(aLinks[i].sName.begin(), cLetter);
        }
        else
        {
            const int nEnd = aLinks[i].Start() + int(aLinks[i].sName.size());
            Erase(pPage, nEnd - 1, y, nEnd, y);
            aLinks[i].sName.pop_back();
        }
        ASSERT_EQ(Children(Find({L"Html", L"Includes"})), Expected());
        ExpectSameAsRebuilt();
    }
}

// A file of thousands of classes: the bar makes entries only below what is open, so that its
// cost follows what the user opens and not the size of the file.
TEST_F(FileBrowser, AClosedEntryMakesNoEntriesBelowItUntilItOpens)
{
    constexpr std::size_t kClasses = 3000;
    std::string sText = "<?php\n";
    for (std::size_t i = 0; i < kClasses; ++i)
        sText += "class C" + std::to_string(i) + " { public $v; function m($a) { $b = 1; } }\n";
    sText += "function lone() { }\n";
    QM::SDK::IDocument* pDocument = OpenParsed(Write(L"many.php", sText));
    ASSERT_NE(pDocument, nullptr);
    // Read as they are: Find and Outline would make every entry.
    const auto Made = [](TItems::iterator parent, const std::wstring& sText)
    {
        for (TItems::iterator it = parent.node ? TItems::first_child(parent) : Bar().Items().begin(); it.node;
             it = TItems::next_sibling(it))
            if (it->sText == sText)
                return it;
        return TItems::iterator();
    };
    const auto ChildCount = [](TItems::iterator parent)
    {
        std::size_t n = 0;
        for (TItems::iterator it = TItems::first_child(parent); it.node; it = TItems::next_sibling(it))
            ++n;
        return n;
    };
    const TItems::iterator php = Made({}, L"PHP");
    ASSERT_NE(php.node, nullptr);
    const TItems::iterator classes = Made(php, L"Classes");
    ASSERT_NE(classes.node, nullptr);

    // The headings and groups only, each closed group with records holding one stand-in (so that
    // it shows it opens), an empty one none.
    EXPECT_LE(Bar().GetEntryCount(), 40u);
    EXPECT_EQ(Bar().GetRecordCount(), 0u);
    struct SGroup
    {
        const wchar_t* szGroup;
        std::size_t nChildren;
    };
    for (const SGroup& group : {SGroup{L"Classes", 1}, SGroup{L"Functions", 1}, SGroup{L"Interfaces", 0},
                                SGroup{L"Includes", 0}})
    {
        SCOPED_TRACE(Win::ToUtf8(group.szGroup));
        const TItems::iterator it = Made(php, group.szGroup);
        ASSERT_NE(it.node, nullptr);
        EXPECT_EQ(ChildCount(it), group.nChildren);
        if (group.nChildren)
        {
            EXPECT_TRUE(CFileBrowserCtrl::IsStandIn(*TItems::first_child(it)));
        }
    }

    // Opening "Classes" makes the classes' entries, each closed with its stand-in; opening one
    // class makes its two members.
    Bar().Control().Expand(classes, 2);
    EXPECT_EQ(ChildCount(classes), kClasses);
    EXPECT_EQ(Bar().GetRecordCount(), kClasses);
    EXPECT_LE(Bar().GetEntryCount(), 40u + 2 * kClasses);
    const TItems::iterator first = TItems::first_child(classes);
    ASSERT_NE(first.node, nullptr);
    Bar().Control().Expand(first, 2);
    VS aMembers;
    for (TItems::iterator it = TItems::first_child(first); it.node; it = TItems::next_sibling(it))
        aMembers.push_back(it->sText);
    EXPECT_EQ(aMembers, (VS{L"m", L"v"}));
    const std::size_t nRecords = kClasses + 2;
    EXPECT_EQ(Bar().GetRecordCount(), nRecords);

    // An edit below a closed entry makes nothing; an edit that empties a closed group takes its
    // stand-in away.
    const int y = int(kClasses) + 1;
    Type(pDocument, 17, y, L" $z = 1; ");
    EXPECT_EQ(Bar().GetRecordCount(), nRecords);
    EXPECT_EQ(ChildCount(Made(php, L"Functions")), 1u);
    Erase(pDocument, 0, y, int(std::string("function lone() {  $z = 1; }").size()), y);
    // A file this long parses its languages one after another: the PHP part's may end later.
    EXPECT_TRUE(PumpUntil([&] { return ChildCount(Made(php, L"Functions")) == 0; }, 10000));
    EXPECT_EQ(Bar().GetRecordCount(), nRecords);
}

// Edits of a seeded random sequence: functions renamed, added and removed, bodies given
// variables, classes given methods, includes added. After each parse the outline holds what a
// model of the text says, and equals the outline a rebuild from the same records makes: the
// merge never goes another way than a fresh build.
TEST_F(FileBrowser, RandomEditsGiveTheModelsOutlineAndNeverDivergeFromARebuild)
{
    struct SLine
    {
        char cKind; // 'f' function, 'v' function with a variable, 'c' class with a method, 'i' include
        std::string sName;
        std::string Text() const
        {
            switch (cKind)
            {
            case 'f':
                return "function " + sName + "() { }";
            case 'v':
                return "function " + sName + "() { $v" + sName + " = 1; }";
            case 'c':
                return "class " + sName + " { function m" + sName + "() { } }";
            default:
                return "include '" + sName + ".php';";
            }
        }
    };
    std::mt19937 random(20261221);
    int nNames = 0;
    const auto NewName = [&] { return MixedName(++nNames); };
    std::vector<SLine> aLines;
    for (char c : std::string("ffvcif"))
        aLines.push_back({c, NewName()});
    std::string sText = "<?php\n";
    for (const SLine& line : aLines)
        sText += line.Text() + "\n";
    QM::SDK::IDocument* pDocument = OpenParsed(Write(L"random.php", sText));
    ASSERT_NE(pDocument, nullptr);

    const auto Expected = [&](const char* szKinds)
    {
        VS a;
        for (const SLine& line : aLines)
            if (std::string(szKinds).find(line.cKind) != std::string::npos)
                a.push_back(Win::FromUtf8(line.cKind == 'i' ? line.sName + ".php" : line.sName));
        std::sort(a.begin(), a.end());
        return a;
    };
    const auto LineText = [&](std::size_t i) { return Win::FromUtf8(aLines[i].Text()); };
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        SCOPED_TRACE(nStep);
        const int nOp = static_cast<int>(random() % 4);
        const std::size_t i = aLines.empty() ? 0 : random() % aLines.size();
        const int y = static_cast<int>(i) + 1;
        if (nOp == 0 || aLines.size() < 3)
        {
            // A new line of any kind.
            const SLine line{"fvci"[random() % 4], NewName()};
            aLines.insert(aLines.begin() + std::ptrdiff_t(i), line);
            Type(pDocument, 0, y, LineText(i) + L"\n");
        }
        else if (nOp == 1)
        {
            Erase(pDocument, 0, y, 0, y + 1);
            aLines.erase(aLines.begin() + std::ptrdiff_t(i));
        }
        else
        {
            // The line rewritten: renamed (op 2) or changed to another kind (op 3).
            const std::wstring sOld = LineText(i);
            aLines[i] = {nOp == 3 ? "fvci"[random() % 4] : aLines[i].cKind, NewName()};
            Type(pDocument, 0, y, LineText(i));
            Erase(pDocument, int(LineText(i).size()), y, int(LineText(i).size() + sOld.size()), y);
        }
        EXPECT_EQ(Children(Find({L"PHP", L"Functions"})), Expected("fv"));
        EXPECT_EQ(Children(Find({L"PHP", L"Classes"})), Expected("c"));
        EXPECT_EQ(Children(Find({L"PHP", L"Includes"})), Expected("i"));
        ExpectSameAsRebuilt();
    }
}

// What the bar shows of one heading, read without making any entry: each shown entry on a line,
// indented two blanks a level, marked "+" when it can open and "-" when it is open.
VS ShownRows(const std::wstring& sHeading)
{
    VS a;
    const std::function<void(TItems::iterator, int)> fnRows = [&](TItems::iterator first, int nDepth)
    {
        for (TItems::iterator it = first; it.node; it = TItems::next_sibling(it))
        {
            const bool bOpen = Bar().Control().IsExpanded(it);
            const bool bChildren = TItems::first_child(it).node != nullptr;
            a.push_back(std::wstring(std::size_t(nDepth) * 2, L' ') + it->sText +
                        (bChildren ? (bOpen ? L" -" : L" +") : L""));
            if (bOpen)
                fnRows(TItems::first_child(it), nDepth + 1);
        }
    };
    for (TItems::iterator it = Bar().Items().begin(); it.node; it = TItems::next_sibling(it))
        if (it->sText == sHeading)
        {
            a.push_back(it->sText);
            fnRows(TItems::first_child(it), 1);
        }
    return a;
}

// A parse that changes nothing the bar shows paints nothing of it; one that adds an entry paints
// from that entry's row down, through the event loop, never the rows above it.
TEST_F(FileBrowser, AParseThatChangesNothingShownPaintsNothingAndANewEntryOnlyFromItsRowDown)
{
    QM::SDK::IDocument* pShop = OpenShop();
    Bar().Control().Expand(It(Find({L"PHP", L"Functions"})), 2);
    QWidget* pWidget = Bar().Control().GetWnd().GetWidget();
    ASSERT_NE(pWidget, nullptr);
    ASSERT_TRUE(pWidget->isVisible());
    Pump(50);
    struct CPaints : QObject
    {
        std::vector<QRect> a;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::Paint)
                a.push_back(static_cast<QPaintEvent*>(pEvent)->region().boundingRect());
            return false;
        }
    } paints;
    pWidget->installEventFilter(&paints);
    // In alpha's body: every record stays as it was, moved or not.
    Type(pShop, 9, 10, L" // more");
    Type(pShop, 0, 11, L"  $y = 3;\n");
    EXPECT_TRUE(paints.a.empty()) << paints.a.size() << " paints, the first at " << paints.a[0].top();
    // A function after beta: beta's line now goes on down to it; alpha's row and those above
    // stay.
    paints.a.clear();
    Type(pShop, 0, 15, L"function gamma() { }\n");
    ASSERT_EQ(Children(Find({L"PHP", L"Functions"})), (VS{L"alpha", L"beta", L"gamma"}));
    const Win::RECT rcBeta = Bar().Control().GetCellRect(It(Find({L"PHP", L"Functions", L"beta"})), 0);
    const Win::RECT rcGamma = Bar().Control().GetCellRect(It(Find({L"PHP", L"Functions", L"gamma"})), 0);
    ASSERT_FALSE(paints.a.empty());
    for (const QRect& rc : paints.a)
    {
        EXPECT_GE(rc.top(), rcBeta.top - 2);
        EXPECT_GE(rc.bottom(), rcGamma.bottom - 1);
    }
    pWidget->removeEventFilter(&paints);
}

// A seeded random sequence of edits (functions with and without variables, classes whose method
// has a variable, includes at the top and inside functions, top-level variables, each added,
// removed, renamed or changed to another kind) and of openings and closings of groups and
// records. After each step the rows the bar shows are what a model of the text and of the open
// entries says, each closed entry showing whether it opens; and now and then what a rebuild of
// the whole outline with the same entries open shows.
TEST_F(FileBrowser, RandomEditsAndOpeningsShowTheModelsRowsAndWhatARebuildShows)
{
    struct SLine
    {
        // 'f' function, 'v' function with a variable, 'c' class whose method has a variable,
        // 'i' include, 'n' function with an include, 't' top-level variable.
        char cKind;
        std::string sName;
        std::string Text() const
        {
            switch (cKind)
            {
            case 'f':
                return "function " + sName + "() { }";
            case 'v':
                return "function " + sName + "() { $v" + sName + " = 1; }";
            case 'c':
                return "class " + sName + " { function m" + sName + "() { $w" + sName + " = 1; } }";
            case 'i':
                return "include '" + sName + ".php';";
            case 'n':
                return "function " + sName + "() { include 'n" + sName + ".php'; }";
            default:
                return "$" + sName + " = 1;";
            }
        }
    };
    std::mt19937 random(20261222);
    int nNames = 0;
    const auto NewName = [&] { return MixedName(++nNames); };
    std::vector<SLine> aLines;
    for (char c : std::string("fvcintf"))
        aLines.push_back({c, NewName()});
    std::string sText = "<?php\n";
    for (const SLine& line : aLines)
        sText += line.Text() + "\n";
    QM::SDK::IDocument* pDocument = OpenParsed(Write(L"random.php", sText));
    ASSERT_NE(pDocument, nullptr);
    // The open entries, each as its path of texts joined by "/".
    std::set<std::wstring> open;
    const auto W = [](const std::string& s) { return Win::FromUtf8(s); };
    const auto Expected = [&]
    {
        struct SEntry
        {
            std::wstring sText;
            std::vector<SEntry> aChildren;
        };
        std::map<std::wstring, std::vector<SEntry>> groups;
        for (const SLine& line : aLines)
        {
            const std::wstring n = W(line.sName);
            switch (line.cKind)
            {
            case 'f':
                groups[L"Functions"].push_back({n, {}});
                break;
            case 'v':
                groups[L"Functions"].push_back({n, {{L"v" + n, {}}}});
                break;
            case 'c':
                groups[L"Classes"].push_back({n, {{L"m" + n, {{L"w" + n, {}}}}}});
                break;
            case 'i':
                groups[L"Includes"].push_back({n + L".php", {}});
                break;
            case 'n':
                groups[L"Functions"].push_back({n, {}});
                groups[L"Includes"].push_back({L"n" + n + L".php", {}});
                break;
            default:
                groups[L"Variables"].push_back({n, {}});
                break;
            }
        }
        VS a{L"PHP"};
        const std::function<void(const std::vector<SEntry>&, const std::wstring&, int)> fnRows =
            [&](const std::vector<SEntry>& aEntries, const std::wstring& sPath, int nDepth)
        {
            std::vector<const SEntry*> aSorted;
            for (const SEntry& e : aEntries)
                aSorted.push_back(&e);
            std::sort(aSorted.begin(), aSorted.end(),
                      [](const SEntry* x, const SEntry* y)
                      { return QM::SyntaxParser::CompareNodeNames(x->sText, y->sText) < 0; });
            for (const SEntry* e : aSorted)
            {
                const std::wstring sMine = sPath + L"/" + e->sText;
                const bool bOpen = open.count(sMine) != 0;
                a.push_back(std::wstring(std::size_t(nDepth) * 2, L' ') + e->sText +
                            (e->aChildren.empty() ? L"" : (bOpen ? L" -" : L" +")));
                if (bOpen)
                    fnRows(e->aChildren, sMine, nDepth + 1);
            }
        };
        for (const wchar_t* szGroup :
             {L"Variables", L"Functions", L"Classes", L"Interfaces", L"Includes", L"Constants"})
        {
            const std::vector<SEntry>& aEntries = groups[szGroup];
            const bool bOpen = open.count(szGroup) != 0;
            a.push_back(std::wstring(L"  ") + szGroup + (aEntries.empty() ? L"" : (bOpen ? L" -" : L" +")));
            if (bOpen)
                fnRows(aEntries, szGroup, 2);
        }
        return a;
    };
    // The shown entry at a path, without making any.
    const auto Shown = [&](const std::wstring& sPath)
    {
        TItems::iterator level;
        for (TItems::iterator it = Bar().Items().begin(); it.node; it = TItems::next_sibling(it))
            if (it->sText == L"PHP")
                level = it;
        std::wstringstream parts(sPath);
        for (std::wstring sPart; level.node && std::getline(parts, sPart, L'/');)
        {
            TItems::iterator found;
            for (TItems::iterator it = TItems::first_child(level); it.node; it = TItems::next_sibling(it))
                if (it->sText == sPart)
                    found = it;
            level = found;
        }
        return level;
    };
    const auto LineText = [&](std::size_t i) { return W(aLines[i].Text()); };
    const auto Forget = [&](const std::string& sName)
    {
        // The entries of a line that went: the record's and those below it.
        std::erase_if(open, [&](const std::wstring& s) { return s.find(W(sName)) != std::wstring::npos; });
    };
    for (int nStep = 0; nStep < 60; ++nStep)
    {
        SCOPED_TRACE(nStep);
        const int nOp = static_cast<int>(random() % 6);
        const std::size_t i = aLines.empty() ? 0 : random() % aLines.size();
        const int y = static_cast<int>(i) + 1;
        if (nOp >= 4)
        {
            // An entry opened or closed: a group, or a record entry the bar shows.
            std::vector<std::wstring> aPaths{L"Variables", L"Functions", L"Classes", L"Includes"};
            for (const SLine& line : aLines)
            {
                const std::wstring n = W(line.sName);
                for (const std::wstring& sPath :
                     {L"Functions/" + n, L"Classes/" + n, L"Classes/" + n + L"/m" + n})
                    if (Shown(sPath).node && Bar().Control().IsVisible(Shown(sPath)))
                        aPaths.push_back(sPath);
            }
            const std::wstring sPath = aPaths[random() % aPaths.size()];
            Bar().Control().Expand(Shown(sPath), 0);
            if (!open.erase(sPath))
                open.insert(sPath);
        }
        else if (nOp == 0 || aLines.size() < 3)
        {
            const SLine line{"fvcint"[random() % 6], NewName()};
            aLines.insert(aLines.begin() + std::ptrdiff_t(i), line);
            Type(pDocument, 0, y, LineText(i) + L"\n");
        }
        else if (nOp == 1)
        {
            Erase(pDocument, 0, y, 0, y + 1);
            Forget(aLines[i].sName);
            aLines.erase(aLines.begin() + std::ptrdiff_t(i));
        }
        else
        {
            // Renamed (op 2) or changed to another kind (op 3).
            const std::wstring sOld = LineText(i);
            Forget(aLines[i].sName);
            aLines[i] = {nOp == 3 ? "fvcint"[random() % 6] : aLines[i].cKind, NewName()};
            Type(pDocument, 0, y, LineText(i));
            Erase(pDocument, int(LineText(i).size()), y, int(LineText(i).size() + sOld.size()), y);
        }
        ASSERT_EQ(ShownRows(L"PHP"), Expected());
        if (nStep % 6 == 5)
        {
            Bar().Rebuild();
            ASSERT_EQ(ShownRows(L"PHP"), Expected()) << "rebuilt";
        }
    }
}

// WordPress's largest PHP file, in a view: the outline of its hundreds of functions, and an
// edit inside one of them that keeps every entry.
TEST_F(FileBrowser, AnEditInsideAFunctionOfWordPressesLargestFileKeepsEveryEntry)
{
    const auto folder = QM::SyntaxParser::Testing::WordPressFolder();
    if (folder.empty())
        GTEST_SKIP() << "Debian's wordpress package is not installed";
    const std::wstring sPath = Win::FromUtf8((folder / "wp-includes/formatting.php").string());
    std::ifstream in(Win::ToUtf8(sPath));
    std::vector<std::string> aLines;
    for (std::string s; std::getline(in, s);)
        aLines.push_back(s);
    std::size_t nFunctions = 0;
    for (const std::string& s : aLines)
        if (s.rfind("function ", 0) == 0)
            ++nFunctions;
    ASSERT_GT(nFunctions, 100u);

    QM::SDK::IDocument* pDocument = OpenParsed(sPath);
    ASSERT_NE(pDocument, nullptr);
    const VS aFunctions = Children(Find({L"PHP", L"Functions"}));
    EXPECT_GE(aFunctions.size(), nFunctions);
    EXPECT_TRUE(std::is_sorted(aFunctions.begin(), aFunctions.end(), [](const std::wstring& a, const std::wstring& b)
                               { return QM::SyntaxParser::CompareNodeNames(a, b) < 0; }));
    EXPECT_NE(std::find(aFunctions.begin(), aFunctions.end(), L"wptexturize"), aFunctions.end());

    // A comment at the end of the first line of wptexturize's body.
    const auto declaration = std::find_if(aLines.begin(), aLines.end(),
                                          [](const std::string& s) { return s.rfind("function wptexturize(", 0) == 0; });
    ASSERT_NE(declaration, aLines.end());
    const int y = int(declaration - aLines.begin()) + 1;
    const auto aBefore = Handles();
    const VS aOutline = OutlineWithImages();
    Type(pDocument, int(Win::FromUtf8(aLines[std::size_t(y)]).size()), y, L" // typed");
    EXPECT_EQ(Handles(), aBefore);
    EXPECT_EQ(OutlineWithImages(), aOutline);
    ExpectSameAsRebuilt();
}

} // namespace
