// The inspector's page built from the document in the editor: a page opened in the running host,
// its text parsed by its own HTML parser in the inspector's XML mode, the HTML code content
// filled from that tree, and the page builder writing the locked inspector browser offscreen
// through the page bridge. What the page then holds is read back from the engine itself.

#include "Interface/SyntaxParser/IObjectInterpreter.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/HTMLCodeFillers.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "PagePeek/components/Ui/WebBrowserView.h"
#include "Web/PageBridge.h"
#include "Win/File.h"
#include "tests/integration/inspector/InspectorTextHost.h"
#include "tests/integration/pagepeek/PageBuilderHost.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace PagePeekTest;
using namespace QM::PagePeek;
using PageBuilderTest::PageBuilderHost;
using InspectorTest::Brief;
using InspectorTest::HostTree;
using InspectorTest::Narrow;

TEST_F(PageBuilderHost, TheSourcesElementsAndTextsBecomeThePage)
{
    ASSERT_TRUE(OpenInspected(L"cases.html", "<p>first</p>\n"));
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szSource;
        const wchar_t* szBody;
    } aCases[] = {
        {"a table without tbody gets one", L"<table><tr><td>a</td></tr></table>",
         L"BODY(TABLE(TBODY(TR(TD(\"a\")))))"},
        {"a written tbody is the same", L"<table><tbody><tr><td>a</td></tr></tbody></table>",
         L"BODY(TABLE(TBODY(TR(TD(\"a\")))))"},
        {"in capitals too", L"<TABLE><TBODY><TR><TD>a</TD></TR></TBODY></TABLE>", L"BODY(TABLE(TBODY(TR(TD(\"a\")))))"},
        {"a head row group stays in its table",
         L"<table><thead><tr><th>h</th></tr></thead><tr><td>a</td></tr></table>",
         L"BODY(TABLE(TBODY(TR(TD(\"a\")))THEAD(TR(TH(\"h\")))))"},
        {"a caption stays too", L"<table><caption>c</caption><tr><td>a</td></tr></table>",
         L"BODY(TABLE(TBODY(TR(TD(\"a\")))CAPTION(\"c\")))"},
        {"a div written inside a table sits after it", L"<table><tr><td>a</td></tr><div>d</div></table>",
         L"BODY(TABLE(TBODY(TR(TD(\"a\"))))DIV(\"d\"))"},
        {"text directly in a row goes to the nearest element outside the table",
         L"<div><table><tr>loose<td>a</td></tr></table></div>",
         L"BODY(DIV(TABLE(TBODY(TR(TD(\"a\"))))\"loose\"))"},
        {"a form gives its input to the form's parent", L"<div><form action=\"go\"><input name=\"q\"></form></div>",
         L"BODY(DIV(INPUT))"},
        {"scripts, frames and objects in any case are left out",
         L"<p>a<script>var x = 1;</script><SCRIPT>y()</SCRIPT><noscript>n</noscript><IFrame src=\"f.html\">"
         L"</IFrame><embed src=\"e.swf\" /><object data=\"o\"><p>in</p></object>b</p>",
         L"BODY(P(\"a\"\"b\"))"},
        {"references are replaced, the blanks round them folded first",
         L"<p>Fish  &amp;   chips, it&#8217;s &#x2019;&bogus; &lt;b&gt;</p>",
         L"BODY(P(\"Fish & chips, it’s ’&bogus; <b>\"))"},
        {"a line break shows as one blank", L"<p>Hello\nworld, \n  again</p>", L"BODY(P(\"Hello world, again\"))"},
        {"comments and closing tags of the text are dropped", L"<p>a<!-- note -->b</p>", L"BODY(P(\"ab\"))"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        SetText(std::wstring(L"<html><head></head><body>") + c.szSource + L"</body></html>\n");
        ASSERT_TRUE(Build());
        EXPECT_EQ(Body(), c.szBody) << Brief(m_pTree) << "text: " << Narrow(m_code->GetAllText()) << "\nbuffer: "
                                    << Narrow(InspectorTest::BufferOf(m_pDoc)->GetText(L"\n"));
        // One, for a new document as where the case before built the same elements.
        EXPECT_EQ(m_pBuilder->GetLastRoundTrips(), 1u);
    }
}

// A new page is sent one command per element (with its attributes and style) and per text: a
// large page's first build runs in the page in a third of the commands a create, each attribute
// and an adopt apiece took.
TEST_F(PageBuilderHost, ANewPageTakesOneCommandPerElementAndPerText)
{
    std::wstring sBody, sExpected = L"BODY(";
    for (int i = 0; i < 100; ++i)
    {
        sBody += L"<p class=\"c\" title=\"t" + std::to_wstring(i) + L"\" style=\"margin: 1px\">text <b>bold</b></p>";
        sExpected += L"P(\"text \"B(\"bold\"))";
    }
    sExpected += L")";
    ASSERT_TRUE(OpenInspected(L"many.html", ""));
    SetText(L"<html><head></head><body>" + sBody + L"</body></html>\n");
    const std::uint64_t nBefore = m_pBrowser->GetPageBridge().GetCommandsSent();
    ASSERT_TRUE(Build());
    const std::uint64_t nCommands = m_pBrowser->GetPageBridge().GetCommandsSent() - nBefore;
    EXPECT_EQ(Body(), sExpected);
    // 400 nodes; the write, the hold, the roots, the BASE and the build's question besides.
    EXPECT_GE(nCommands, 400u);
    EXPECT_LE(nCommands, 410u);
    EXPECT_EQ(m_pBuilder->GetLastRoundTrips(), 1u);
}

// An edit that loads or makes no sheet (a text, an attribute's value, an inline style, elements
// typed or taken out) changes the page the last build made in place, in one round trip, keeping
// the elements that stay; an element whose attributes are others is made anew; what would load
// or make another sheet writes a new document. Either way the page is what a build from nothing
// makes of the source.
TEST_F(PageBuilderHost, AnEditOfTextsOrValuesChangesThePageInPlace)
{
    {
        std::ofstream css(Win::ToOsPath(File(L"place.css")), std::ios::binary);
        css << ".on { color: rgb(0, 0, 255) }\n";
    }
    {
        std::ofstream css(Win::ToOsPath(File(L"other.css")), std::ios::binary);
        css << "p { color: rgb(0, 128, 0) }\n";
    }
    const std::wstring sHead = L"<!DOCTYPE html>\n<html><head><link rel=\"stylesheet\" href=\"place.css\">"
                               L"<style>p { margin: 1px }</style></head><body>\n";
    const std::wstring sStart = L"<p id=\"p\" class=\"off\" title=\"a\" title=\"b\" style=\"padding: 1px\">one"
                                L"</p>\n<div>two &amp; three</div>\n";
    ASSERT_TRUE(OpenInspected(L"place.html", ""));
    // Each edit has a line more before the end: the parse has caught up once its tree ends on
    // the text's last line (the breaks fold into the blank that is there anyway).
    std::wstring sEnd = L"</body></html>\n";
    const auto setBody = [&](const std::wstring& sFrom, const std::wstring& sBody)
    {
        sEnd.insert(0, L"\n");
        SetText(sFrom + sBody + sEnd);
    };
    setBody(sHead, sStart);
    ASSERT_TRUE(Build());
    // A new document: the write, its commands and the build's question in one batch.
    EXPECT_EQ(m_pBuilder->GetLastRoundTrips(), 1u);
    const auto firstP = [&]
    {
        for (auto n = m_dom->GetContentNodeTree()->begin(); n; n = CHTMLDOMContent::NodeTree::next(n))
            if (!n->data->IsRoot() && n->data->GetElement()->GetTagName() == L"P")
                return n->data->GetElement();
        return std::shared_ptr<CHtmlElementWraped>();
    };
    // The page's markup, mode and a colour from its linked sheet, once the sheet is there.
    const auto whole = [&]
    {
        m_pBrowser->GetPageBridge().SettleSheets();
        return Agent(m_pBrowser, L"document.documentElement.outerHTML + ' ' + document.compatMode + ' ' + "
                                 L"getComputedStyle(document.getElementById('p')).color");
    };

    struct SCase
    {
        const char* szWhat;
        const wchar_t* szBody;
        bool bInPlace;
    } aCases[] = {
        {"a character typed into a text", L"<p id=\"p\" class=\"off\" title=\"a\" title=\"b\" "
                                          L"style=\"padding: 1px\">onex</p>\n<div>two &amp; three</div>\n", true},
        {"a text's reference", L"<p id=\"p\" class=\"off\" title=\"a\" title=\"b\" style=\"padding: 1px\">onex</p>"
                               L"\n<div>two &lt; three</div>\n", true},
        {"a class a rule of the linked sheet matches",
         L"<p id=\"p\" class=\"on\" title=\"a\" title=\"b\" style=\"padding: 1px\">onex</p>\n<div>two &lt; three</div>\n",
         true},
        // The first of two attributes of one name changed: the second still wins, as in a new page.
        {"the first of two titles", L"<p id=\"p\" class=\"on\" title=\"c\" title=\"b\" style=\"padding: 1px\">onex"
                                    L"</p>\n<div>two &lt; three</div>\n", true},
        {"an inline style", L"<p id=\"p\" class=\"on\" title=\"c\" title=\"b\" style=\"padding: 3px\">onex</p>\n"
                            L"<div>two &lt; three</div>\n", true},
        {"the same source again", L"<p id=\"p\" class=\"on\" title=\"c\" title=\"b\" style=\"padding: 3px\">onex"
                                  L"</p>\n<div>two &lt; three</div>\n", true},
        {"an element typed", L"<p id=\"p\" class=\"on\" title=\"c\" title=\"b\" style=\"padding: 3px\">one<b>x</b>"
                             L"</p>\n<div>two &lt; three</div>\n", true},
        {"an attribute added", L"<p id=\"p\" class=\"on\" title=\"c\" title=\"b\" lang=\"en\" style=\"padding: 3px\">"
                               L"one<b>x</b></p>\n<div>two &lt; three</div>\n", false},
        {"a text where there was none", L"<p id=\"p\" class=\"on\" title=\"c\" title=\"b\" lang=\"en\" "
                                        L"style=\"padding: 3px\">one<b>x</b>y</p>\n<div>two &lt; three</div>\n", true},
        {"elements before the first and between two, a nested one",
         L"<i>0</i><p id=\"p\" class=\"on\" title=\"c\" title=\"b\" lang=\"en\" style=\"padding: 3px\">one<b>x</b>"
         L"<em>m<b>n</b></em>y</p>\n<div>two &lt; three</div>\n", true},
        {"an element taken out, another's tag changed",
         L"<i>0</i><p id=\"p\" class=\"on\" title=\"c\" title=\"b\" lang=\"en\" style=\"padding: 3px\">one"
         L"<em>m<i>n</i></em>y</p>\n<div>two &lt; three</div>\n", true},
        {"a table's row and an image added at the end",
         L"<i>0</i><p id=\"p\" class=\"on\" title=\"c\" title=\"b\" lang=\"en\" style=\"padding: 3px\">one"
         L"<em>m<i>n</i></em>y</p>\n<div>two &lt; three</div>\n<table><tr><td>r</td></tr><tr><td>s</td></tr></table>"
         L"<img src=\"none.png\" alt=\"a\">\n", true},
        {"everything but the paragraph taken out",
         L"<p id=\"p\" class=\"on\" title=\"c\" title=\"b\" lang=\"en\" style=\"padding: 3px\">y</p>\n", true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        ASSERT_NE(firstP(), nullptr);
        const CPageLink::Handle hP = firstP()->GetNative();
        setBody(sHead, c.szBody);
        ASSERT_TRUE(Build());
        EXPECT_EQ(m_pBuilder->GetLastRoundTrips(), 1u);
        ASSERT_NE(firstP(), nullptr);
        // In place, the element is the one the last build made.
        EXPECT_EQ(firstP()->GetNative() == hP, c.bInPlace);
        const std::wstring sPage = whole();
        // The DOM nodes keep their indices and binds.
        EXPECT_EQ(firstP()->GetSourceIndex(), m_pBrowser->GetPageBridge().Read(L"sourceIndex", {firstP()->GetNative()}).AsInt());
        // The oracle: a builder that has built nothing yet writes the page anew.
        CHTMLCodeToHTMLDOMContentFiller fresh(&m_binds, m_code.get(), nullptr, m_dom.get(), Folder(), &DocTest::Host());
        fresh.Refill();
        EXPECT_EQ(fresh.GetLastRoundTrips(), 1u);
        EXPECT_EQ(sPage, whole());
        // Back to the builder under test, which builds anew after another's write.
        m_pBuilder->Refill();
        EXPECT_EQ(m_pBuilder->GetLastRoundTrips(), 1u);
        EXPECT_EQ(sPage, whole());
    }
    EXPECT_NE(whole().find(L"rgb(0, 0, 255)"), std::wstring::npos);

    // What would load or make another sheet makes a new document: the style block's text, a
    // linked sheet's address.
    const std::wstring sBody = L"<p id=\"p\">one</p>\n";
    setBody(sHead, sBody);
    ASSERT_TRUE(Build());
    const std::wstring aNewSheets[] = {
        L"<!DOCTYPE html>\n<html><head><link rel=\"stylesheet\" href=\"place.css\"><style>p { margin: 2px }</style>"
        L"</head><body>\n",
        L"<!DOCTYPE html>\n<html><head><link rel=\"stylesheet\" href=\"other.css\"><style>p { margin: 2px }</style>"
        L"</head><body>\n"};
    for (const std::wstring& sNewHead : aNewSheets)
    {
        setBody(sNewHead, sBody);
        ASSERT_TRUE(Build());
        EXPECT_EQ(m_pBuilder->GetLastRoundTrips(), 1u) << Narrow(sNewHead);
    }
    m_pBrowser->GetPageBridge().SettleSheets();
    EXPECT_EQ(Agent(m_pBrowser, L"getComputedStyle(document.getElementById('p')).color + ' ' + "
                                L"getComputedStyle(document.getElementById('p')).marginTop"),
              L"rgb(0, 128, 0) 2px");
}

// Seeded edits of a page's body, as a user makes them: elements typed, taken out, renamed,
// texts and attribute values changed, attributes added. After each build the page is the one a
// builder that has built nothing makes of the same source, and most builds kept the page.
TEST_F(PageBuilderHost, RandomEditsOfTheBodyEndInThePageABuildFromNothingMakes)
{
    struct SNode
    {
        std::wstring sTag; // empty for a text
        std::wstring sText;
        std::vector<std::pair<std::wstring, std::wstring>> aAttributes;
        std::vector<SNode> aChildren;
    };
    const auto text = [](std::wstring s)
    {
        SNode n;
        n.sText = std::move(s);
        return n;
    };
    const auto element = [](std::wstring sTag, std::vector<SNode> aChildren)
    {
        SNode n;
        n.sTag = std::move(sTag);
        n.aChildren = std::move(aChildren);
        return n;
    };
    const auto markup = [](const SNode& root)
    {
        std::wstring s;
        const std::function<void(const SNode&)> put = [&](const SNode& n)
        {
            if (n.sTag.empty())
            {
                s += n.sText;
                return;
            }
            s += L"<" + n.sTag;
            for (const auto& [sName, sValue] : n.aAttributes)
                s += L" " + sName + L"=\"" + sValue + L"\"";
            s += L">";
            for (const SNode& c : n.aChildren)
                put(c);
            s += L"</" + n.sTag + L">";
        };
        for (const SNode& c : root.aChildren)
            put(c);
        return s;
    };
    {
        std::ofstream css(Win::ToOsPath(File(L"random.css")), std::ios::binary);
        css << ".k1 { color: rgb(0, 0, 255) } b { font-weight: 900 }\n";
    }
    const std::wstring sHead = L"<!DOCTYPE html>\n<html><head><link rel=\"stylesheet\" href=\"random.css\">"
                               L"<style>em { color: red }</style></head><body>\n";
    std::wstring sEnd = L"</body></html>\n";
    const auto whole = [&]
    {
        m_pBrowser->GetPageBridge().SettleSheets();
        return Agent(m_pBrowser, L"document.documentElement.outerHTML");
    };
    for (const unsigned nSeed : {1u, 2u, 3u})
    {
        std::mt19937 random(nSeed);
        const auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
        ASSERT_TRUE(OpenInspected(L"random" + std::to_wstring(nSeed) + L".html", ""));
        SNode body;
        body.sTag = L"body";
        body.aChildren = {element(L"p", {text(L"words & more")}),
                          element(L"div", {text(L"two"), element(L"b", {text(L"bold")})})};
        body.aChildren.front().aAttributes = {{L"class", L"k0"}};
        int nKept = 0;
        const int nSteps = 30;
        for (int nStep = 0; nStep < nSteps; ++nStep)
        {
            SCOPED_TRACE("seed " + std::to_string(nSeed) + ", step " + std::to_string(nStep));
            // A random element of the body (the body itself among them).
            std::vector<SNode*> aElements{&body};
            for (std::size_t i = 0; i < aElements.size(); ++i)
                for (SNode& c : aElements[i]->aChildren)
                    if (!c.sTag.empty() && c.sTag != L"table")
                        aElements.push_back(&c);
            SNode& at = *aElements[pick(aElements.size())];
            std::vector<SNode>& aKids = at.aChildren;
            const bool bBlock = at.sTag == L"body" || at.sTag == L"div";
            switch (pick(7))
            {
            case 0: // an element typed, with a text
            {
                const wchar_t* const aInline[] = {L"b", L"em", L"span", L"i"};
                const wchar_t* const aBlock[] = {L"p", L"div", L"b", L"span"};
                SNode n = element(bBlock ? aBlock[pick(4)] : aInline[pick(4)], {text(L"t" + std::to_wstring(nStep))});
                aKids.insert(aKids.begin() + std::ptrdiff_t(pick(aKids.size() + 1)), std::move(n));
                break;
            }
            case 1: // a table, where blocks may go
                if (bBlock)
                    aKids.insert(aKids.begin() + std::ptrdiff_t(pick(aKids.size() + 1)),
                                 element(L"table", {text(L"<tr><td>c</td></tr>")}));
                break;
            case 2: // a child taken out
                if (!aKids.empty())
                    aKids.erase(aKids.begin() + std::ptrdiff_t(pick(aKids.size())));
                break;
            case 3: // a text typed into, or a text typed
                if (!aKids.empty() && aKids.front().sTag.empty())
                    aKids.front().sText += L"x";
                else
                    aKids.insert(aKids.begin(), text(L"new "));
                break;
            case 4: // an attribute's value, or one added
                if (&at != &body)
                {
                    if (!at.aAttributes.empty() && pick(2))
                        at.aAttributes.back().second = L"k" + std::to_wstring(pick(3));
                    else
                        at.aAttributes.emplace_back(pick(2) ? L"title" : L"style",
                                                    pick(2) ? L"a" + std::to_wstring(nStep) : L"margin: 1px");
                }
                break;
            case 5: // an element renamed
                if (&at != &body)
                    at.sTag = bBlock ? (at.sTag == L"div" ? L"p" : L"div") : (at.sTag == L"b" ? L"i" : L"b");
                break;
            default: // a text where the element's children end
                aKids.push_back(text(L" end"));
                break;
            }
            sEnd.insert(0, L"\n");
            SetText(sHead + markup(body) + sEnd);
            Agent(m_pBrowser, L"document.body.__kept = 1, ''");
            ASSERT_TRUE(Build());
            EXPECT_EQ(m_pBuilder->GetLastRoundTrips(), 1u);
            nKept += Agent(m_pBrowser, L"String(document.body.__kept === 1)") == L"true";
            const std::wstring sPage = whole();
            CHTMLCodeToHTMLDOMContentFiller fresh(&m_binds, m_code.get(), nullptr, m_dom.get(), Folder(),
                                                  &DocTest::Host());
            fresh.Refill();
            ASSERT_EQ(sPage, whole()) << Narrow(markup(body));
            // The builder under test builds anew after another's write, for the next step to
            // change its own page.
            m_pBuilder->Refill();
        }
        // The first build after another's write makes a new document; most others keep it (under
        // load, one now and then did not: a new document all the same, and the same page).
        EXPECT_GE(nKept, nSteps / 2) << "seed " << nSeed;
    }
}

TEST_F(PageBuilderHost, TheHeadGetsTheBaseAndAnEmptyTitleAndStylesBecomeSheets)
{
    ASSERT_TRUE(OpenInspected(L"head.html", "<p>first</p>\n"));
    SetText(L"<!DOCTYPE html>\n<html><head><title>Shop</title>\n<style>/* keep */  div\np  { color: red }</style>"
            L"</head><body><div><p class=\"x\" id=\"p1\" style=\"margin: 2px\">t</p></div></body></html>\n");
    ASSERT_TRUE(Build());
    EXPECT_EQ(Page(), L"HTML(HEAD(BASETITLESTYLE(\"/* keep */  div p  { color: red }\"))"
                      L"BODY(DIV(P(\"t\"))))")
        << Brief(m_pTree);
    EXPECT_EQ(Agent(m_pBrowser, L"document.compatMode + ' ' + document.doctype.name"), L"CSS1Compat html");
    EXPECT_EQ(Agent(m_pBrowser, L"document.title"), L"");
    EXPECT_EQ(Agent(m_pBrowser, L"document.styleSheets[0].cssRules[0].selectorText"), L"div p");
    const std::wstring sBase = Agent(m_pBrowser, L"var b = document.querySelector('base'); b.getAttribute('href') + "
                                                 L"' ' + b.className");
    EXPECT_EQ(sBase, Folder() + L" ElementHighLighter");
    EXPECT_EQ(Agent(m_pBrowser, L"var p = document.getElementById('p1'); p.className + ' ' + p.style.margin"),
              L"x 2px");
    // The title has no DOM node; the others follow the code.
    EXPECT_EQ(m_dom->Dump(), L"RootNode\r\n    HTML\r\n        HEAD\r\n            STYLE\r\n        BODY\r\n"
                             L"            DIV\r\n                P\r\n")
        << Narrow(m_dom->Dump());
    EXPECT_EQ(m_dom->GetDocTypeText(), L"html");

    // Without a document type the page is in quirks mode, as the browser shows that file.
    ASSERT_TRUE(OpenInspected(L"quirks.html", "<html><body><p>q</p></body></html>\n"));
    ASSERT_TRUE(Build());
    EXPECT_EQ(Agent(m_pBrowser, L"document.compatMode + ' ' + (document.doctype === null)"), L"BackCompat true");
}

TEST_F(PageBuilderHost, TextWithoutAnyTagIsWrittenAsItIsAndBindsNothing)
{
    ASSERT_TRUE(OpenInspected(L"plain.html", "just words &amp; more\n"));
    ASSERT_TRUE(Build());
    EXPECT_EQ(PageText(m_pBrowser), L"just words & more");
    EXPECT_EQ(m_dom->Dump(), L"RootNode\r\n");
    EXPECT_TRUE(m_binds.GetBindMap(m_dom.get()).empty());
}

// Every element built is bound to its code node and back, keyed by its index in the page,
// which the page itself confirms; the build asked the page twice, however many elements.
TEST_F(PageBuilderHost, EveryBuiltElementIsBoundByItsIndexInThePage)
{
    std::string sPage = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<ul>\n";
    for (int i = 0; i < 400; ++i)
        sPage += "<li class=\"item\"><a href=\"p" + std::to_string(i) + ".html\">Item " + std::to_string(i) +
                 "</a> <br> &middot; <em>n</em></li>\n";
    sPage += "</ul>\n<table><tr><td>x</td></tr></table></body></html>\n";
    ASSERT_TRUE(OpenInspected(L"binds.html", sPage));
    ASSERT_TRUE(Build());
    EXPECT_EQ(m_pBuilder->GetLastRoundTrips(), 1u);

    Web::CPageBridge& bridge = m_pBrowser->GetPageBridge();
    int nNodes = 0;
    using DomTree = CHTMLDOMContent::NodeTree;
    for (DomTree::iterator n = m_dom->GetContentNodeTree()->begin(); n; n = DomTree::next(n))
    {
        if (n->data->IsRoot())
            continue;
        ++nNodes;
        const std::shared_ptr<CHtmlElementWraped> pElement = n->data->GetElement();
        auto pIE = std::dynamic_pointer_cast<CHtmlElementIE>(pElement);
        ASSERT_NE(pIE, nullptr);
        // The kept index is the page's own, read here only to check it.
        const long long nIndex = bridge.Read(L"sourceIndex", {pIE->GetNative()}).AsInt();
        ASSERT_EQ(pElement->GetSourceIndex(), nIndex) << Narrow(pElement->GetTagName());
        CNodeBindStorage::BindPtr pBind = m_binds.FindBind(n->data.get(), m_dom.get());
        std::shared_ptr<IContentNode> pCode = pBind->GetNode(m_code.get());
        auto pCodeNode = std::dynamic_pointer_cast<CHTMLCodeContentNode>(pCode);
        ASSERT_NE(pCodeNode, nullptr);
        std::wstring sTag = pElement->GetTagName();
        for (wchar_t& ch : sTag)
            ch = wchar_t(std::towlower(ch));
        EXPECT_EQ(InspectorTest::NameOf(pCodeNode->GetCodeIterator()), sTag);
        EXPECT_EQ(m_binds.FindBind(pCode.get(), m_code.get()), pBind);
    }
    // html, head, body, ul, 400 x (li, a, br, em), table, tr, td (no node for the title, nor
    // for the table's own tbody).
    EXPECT_EQ(nNodes, 4 + 400 * 4 + 3);
    const std::uint64_t nTrips = bridge.GetRoundTrips();
    for (DomTree::iterator n = m_dom->GetContentNodeTree()->begin(); n; n = DomTree::next(n))
        if (!n->data->IsRoot())
            n->data->GetBindKey();
    EXPECT_EQ(bridge.GetRoundTrips(), nTrips);
}

TEST_F(PageBuilderHost, ARecordedRuleEditSurvivesARebuildWhileItsSheetAndSelectorStay)
{
    {
        std::ofstream css(Win::ToOsPath(File(L"site.css")), std::ios::binary);
        css << "p { color: red }\nem { margin: 1px }\n";
    }
    ASSERT_TRUE(OpenInspected(L"edited.html", "<html><head><link rel=\"stylesheet\" href=\"site.css\"></head>"
                                              "<body><p id=\"p\">one</p></body></html>\n"));
    ASSERT_TRUE(Build());
    std::unique_ptr<CHtmlDomDocumentWrap> pDocument(m_pBrowser->GetDomDocument());
    auto aSheets = pDocument->GetStyleSheets();
    ASSERT_EQ(aSheets.size(), 1u);
    auto aRules = aSheets[0]->GetRules();
    ASSERT_EQ(aRules.size(), 2u);
    CCSSStyleRuleWrap* pStyle = aRules[0]->GetStyle();
    ASSERT_NE(pStyle, nullptr);
    pStyle->SetStyleText(L"color: rgb(0, 128, 0)");
    m_changes.Record(L"color: rgb(0, 128, 0)", *pStyle);
    m_pBrowser->GetPageBridge().Read(L"echo", {0LL});
    const wchar_t* const kColor = L"getComputedStyle(document.getElementById('p')).color";
    EXPECT_EQ(Agent(m_pBrowser, kColor), L"rgb(0, 128, 0)");

    // Text typed into the source: the page is built anew, the edit put back.
    QM::Editor::IDocBuffer* pBuffer = InspectorTest::BufferOf(m_pDoc);
    QM::Editor::CTextIterator at = pBuffer->Begin();
    at.SetPos(int(pBuffer->GetText(L"\n").find(L"</body>")), 0);
    pBuffer->InsertText(at, L"<p>two</p>");
    ASSERT_TRUE(Build());
    EXPECT_EQ(Body(), L"BODY(P(\"one\")P(\"two\"))");
    EXPECT_EQ(Agent(m_pBrowser, kColor), L"rgb(0, 128, 0)");
    EXPECT_EQ(m_pBuilder->GetLastReapplied(), std::vector<bool>{true});
    // The new document's sheet loads after the build's question; the agent puts the edit back
    // as it comes, without a second.
    EXPECT_EQ(m_pBuilder->GetLastRoundTrips(), 1u);

    // A text typed changes the page in place, its sheets and the edit staying.
    at = pBuffer->Begin();
    at.SetPos(int(pBuffer->GetText(L"\n").find(L"two")), 0);
    pBuffer->InsertText(at, L"x");
    ASSERT_TRUE(Build());
    EXPECT_EQ(Body(), L"BODY(P(\"one\")P(\"xtwo\"))");
    EXPECT_EQ(Agent(m_pBrowser, kColor), L"rgb(0, 128, 0)");
    EXPECT_EQ(m_pBuilder->GetLastReapplied(), std::vector<bool>{true});
    EXPECT_EQ(m_pBuilder->GetLastRoundTrips(), 1u);

    // The rule's selector changed in the sheet: the edit is not put back, and stays recorded
    // (the sheet's file changed, so the page is a new document though its source is the same).
    {
        std::ofstream css(Win::ToOsPath(File(L"site.css")), std::ios::binary);
        css << "p#p { color: red }\nem { margin: 1px }\n";
    }
    ASSERT_TRUE(Build());
    EXPECT_EQ(Agent(m_pBrowser, kColor), L"rgb(255, 0, 0)");
    EXPECT_EQ(m_pBuilder->GetLastReapplied(), std::vector<bool>{false});
    ASSERT_EQ(m_changes.GetRecords().size(), 1u);
    EXPECT_EQ(m_changes.GetRecords()[0].sSelectorText, L"p");
}

// The share of the pixels of the common part of two pictures that differ by more than a shade
// in some channel; the right edge, where a shorter view shows its scroll bar, is left out.
double DifferingShare(const QImage& a, const QImage& b)
{
    const int nWidth = std::min(a.width(), b.width()) - 24;
    const int nHeight = std::min(a.height(), b.height());
    if (nWidth <= 0 || nHeight <= 0)
        return 1;
    long long nDiffering = 0;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                std::abs(qBlue(p) - qBlue(q)) > 48)
                ++nDiffering;
        }
    return double(nDiffering) / (double(nWidth) * nHeight);
}

int CountNear(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb p = image.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
                 std::abs(qBlue(p) - qBlue(colour)) < 40;
        }
    return n;
}

// The page the inspector built beside the engine's own rendering of the same file (the preview
// of the frame): they look alike. QM_SHOT_DIR keeps both side by side as a picture.
TEST_F(PageBuilderHost, TheBuiltPageLooksLikeTheEnginesOwnRenderingOfTheFile)
{
    {
        std::ofstream css(Win::ToOsPath(File(L"look.css")), std::ios::binary);
        css << "body { margin: 8px; background: #ffffff; font: 16px sans-serif }\n"
               "h1 { color: #cc0000; font: bold 28px sans-serif }\n"
               ".box { background: #00aa00; width: 220px; height: 60px }\n"
               "td { border: 2px solid #000080; padding: 4px }\n";
    }
    const std::string sPage = "<!DOCTYPE html>\n<html><head><title>Look</title>\n"
                              "<link rel=\"stylesheet\" href=\"look.css\"></head>\n<body>\n<h1>Heading</h1>\n"
                              "<p>Fish &amp; chips,\n  served   hot</p>\n<div class=\"box\"></div>\n"
                              "<table><tr><td>one</td><td>two</td></tr></table>\n</body></html>\n";
    ASSERT_TRUE(OpenInspected(L"look.html", sPage));
    ASSERT_TRUE(Build());
    Web::CPageBridge& bridge = m_pBrowser->GetPageBridge();
    EXPECT_TRUE(bridge.SettleSheets());
    Agent(m_pBrowser, L"document.body.offsetHeight");
    DocTest::Pump(500);
    const QImage built = m_pBrowser->GetWidget()->grab().toImage();

    CWebBrowserView* pPreview = ShowPreview(m_pStorage, L"look.html");
    ASSERT_NE(pPreview, nullptr);
    Agent(pPreview, L"document.body.offsetHeight");
    DocTest::Pump(500);
    const QImage own = pPreview->GetWidget()->grab().toImage();

    if (const char* pszDir = std::getenv("QM_SHOT_DIR"))
    {
        QImage both(built.width() + own.width() + 10, std::max(built.height(), own.height()), QImage::Format_RGB32);
        both.fill(Qt::gray);
        QPainter painter(&both);
        painter.drawImage(0, 0, built);
        painter.drawImage(built.width() + 10, 0, own);
        painter.end();
        both.save(QString::fromStdString(std::string(pszDir) + "/inspector_page_beside_preview.png"));
    }
    // Not two blank pictures: the heading's red and the box's green are there in both.
    EXPECT_GT(CountNear(built, qRgb(0xcc, 0, 0)), 50);
    EXPECT_GT(CountNear(own, qRgb(0xcc, 0, 0)), 50);
    EXPECT_GT(CountNear(built, qRgb(0, 0xaa, 0)), 220 * 50);
    EXPECT_GT(CountNear(own, qRgb(0, 0xaa, 0)), 220 * 50);
    EXPECT_LT(DifferingShare(built, own), 0.01) << built.width() << "x" << built.height() << " against "
                                                << own.width() << "x" << own.height();
}

TEST(PageBuilderText, ReferencesOfTheInterpretersTableAndNumericOnes)
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        DocTest::Host().GetComponent(L"IParserComponent"));
    ASSERT_NE(pParser, nullptr);
    QM::SyntaxParser::IObjectInterpreter* pInterpreter = pParser->GetInterpreter();
    ASSERT_NE(pInterpreter, nullptr);
    struct SCase
    {
        const wchar_t* szIn;
        const wchar_t* szOut;
    } aCases[] = {
        {L"a &amp; b", L"a & b"},
        {L"&lt;&gt;&quot;&nbsp;", L"<>\"\u00a0"},
        {L"it&#8217;s &#x2019;&#X41;", L"it’s ’A"},
        {L"&AMP; &bogus; & &; &#; &#xZZ; &#0; &#xD800; &#x110000;", L"&AMP; &bogus; & &; &#; &#xZZ; &#0; &#xD800; &#x110000;"},
        {L"&#128512; end&amp", L"\U0001F600 end&amp"},
        {L"no reference", L"no reference"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(pInterpreter->ReplaceEntities(c.szIn), c.szOut);
}

} // namespace
