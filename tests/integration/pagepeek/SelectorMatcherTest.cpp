// The CSS selector matcher over a page the inspector built in its own browser offscreen: the
// elements are the page builder's, bound to their tags and carrying their source attributes, and
// what the matcher does not know it asks the page. The oracle for whether a selector applies is
// the engine's own element.matches().

#include "Lib/testing/WordPressKit.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/Utils/CSSSelectorMatcher.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PageBuilderHost.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace PagePeekTest;
using namespace QM::PagePeek;
using InspectorTest::Narrow;
using PageBuilderTest::PageBuilderHost;

const char* const kPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>m</title>\n"
    "<link rel=\"stylesheet\" href=\"blocks.css\"><style>p { margin: 0 }</style></head>\n"
    "<body class=\"home blog\">\n"
    "<div id=\"main\" class=\"site\">\n"
    "<nav class=\"nav\"><ul class=\"menu\" id=\"top\">\n"
    "<li class=\"first\"><a href=\"#\" title=\"t\">one</a></li>\n"
    "<li><a href=\"#\">two</a></li></ul></nav>\n"
    "<p class=\"pre\">before</p><h1>Title</h1><p class=\"a b\">after</p>\n"
    "<p class=\"note\">note</p><div class=\"note\">div note</div><div class=\"navbar\">bar</div>\n"
    "<form action=\"go\"><input type=\"text\" name=\"q\"><input type=\"checkbox\"></form>\n"
    "<table><tr><td id=\"cell\">c</td></tr></table>\n"
    "</div>\n"
    "<div class=\"wp-block-columns are-vertically-aligned-top\"><div class=\"wp-block-column\"><p>col</p></div>"
    "<div class=\"wp-block-column is-vertically-aligned-center\"><p class=\"has-text-align-left\">two</p></div></div>\n"
    "<figure class=\"wp-block-image size-large aligncenter\"><img alt=\"\" width=\"10\" height=\"1\">"
    "<figcaption>cap</figcaption></figure>\n"
    "<ul class=\"wp-block-list\"><li>x</li><li>y</li></ul>\n"
    "<div class=\"wp-block-buttons\"><div class=\"wp-block-button is-style-outline\">"
    "<a class=\"wp-block-button__link\" href=\"#\">b</a></div></div>\n"
    "<blockquote class=\"wp-block-quote\"><p>q</p><cite>c</cite></blockquote>\n"
    "<div class=\"wp-block-group has-background\" data-align=\"wide\"><h2 class=\"wp-block-heading\">h</h2>"
    "<hr class=\"wp-block-separator has-alpha-channel-opacity\"></div>\n"
    "<table class=\"wp-block-table\"><thead><tr><th>h</th></tr></thead><tr><td>d</td></tr></table>\n"
    "</body></html>\n";

class SelectorMatcherHost : public PageBuilderHost
{
protected:
    // The fixture page with its sheet (Debian's block-library sheet when there is one), built and
    // its sheets loaded.
    bool BuildPage(const std::string& sSheet)
    {
        {
            std::ofstream css(Win::ToOsPath(File(L"blocks.css")), std::ios::binary);
            css << sSheet;
        }
        if (!OpenInspected(L"match.html", kPage) || !Build())
            return false;
        m_pBrowser->GetPageBridge().SettleSheets();
        return true;
    }
    // The built elements in document order, as the DOM content holds them.
    std::vector<std::shared_ptr<CHtmlElementWraped>> Elements()
    {
        std::vector<std::shared_ptr<CHtmlElementWraped>> a;
        for (auto n = m_dom->GetContentNodeTree()->begin(); n; n = CHTMLDOMContent::NodeTree::next(n))
            if (!n->data->IsRoot())
                a.push_back(n->data->GetElement());
        return a;
    }
    // The nth element (from 0) of the tag, or the one of the id ("#main").
    std::shared_ptr<CHtmlElementWraped> Find(const std::wstring& sWhich, int n = 0)
    {
        for (const std::shared_ptr<CHtmlElementWraped>& p : Elements())
            if (sWhich[0] == L'#' ? p->GetAttribute(L"id") == sWhich.substr(1) : p->GetTagName() == sWhich)
                if (n-- == 0)
                    return p;
        return nullptr;
    }

    CCSSSelectorMatcher m_matcher;
};

TEST_F(SelectorMatcherHost, SelectorsOfTheSubsetMatchAndWeighAsCSSCountsThem)
{
    ASSERT_TRUE(BuildPage(".x { color: red }\n"));
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szSelector;
        const wchar_t* szElement;
        int nIndex;
        bool bMatches;
        int nSpecificity;
    } aCases[] = {
        {"a type", L"div", L"#main", 0, true, 1},
        {"an id", L"#main", L"#main", 0, true, 10000},
        {"an id in another case", L"#MAIN", L"#main", 0, true, 10000},
        {"a class", L".nav", L"NAV", 0, true, 100},
        {"a descendant", L"ul li", L"LI", 0, true, 2},
        {"the body ends the walk but matches", L"body li", L"LI", 0, true, 2},
        {"nothing above the body", L"html li", L"LI", 0, false, 0},
        {"a child", L"ul > li", L"LI", 0, true, 2},
        {"not a grandchild", L"nav > li", L"LI", 0, false, 0},
        {"an adjacent sibling", L"h1 + p", L"P", 1, true, 2},
        {"not a sibling before", L"h1 + p", L"P", 0, false, 0},
        {"not the one after that", L"h1 + p", L"P", 2, false, 0},
        {"the first child", L"li:first-child", L"LI", 0, true, 101},
        {"not the second", L"li:first-child", L"LI", 1, false, 0},
        {"a state applies", L"a:hover", L"A", 1, true, 101},
        {"an attribute value", L"input[type=text]", L"INPUT", 0, true, 101},
        {"in apostrophes", L"input[type='text']", L"INPUT", 0, true, 101},
        {"not another value", L"input[type=text]", L"INPUT", 1, false, 0},
        {"an attribute there", L"a[title]", L"A", 0, true, 101},
        {"an attribute not there", L"a[title]", L"A", 1, false, 0},
        {"a word of an attribute", L"p[class~=b]", L"P", 1, true, 101},
        {"an operator outside the subset", L"p[class^=a]", L"P", 1, false, 0},
        // Each simple selector of a compound must hold.
        {"a type and a class", L"p.note", L"P", 2, true, 101},
        {"the class on another type", L"p.note", L"DIV", 1, false, 0},
        {"two classes", L".a.b", L"P", 1, true, 200},
        {"two classes, one missing", L".a.c", L"P", 1, false, 0},
        {"a class is a word, not a prefix", L".nav", L"DIV", 2, false, 0},
        {"the second word", L".b", L"P", 1, true, 100},
        // Every combinator of the selector, a failed descendant step trying the next ancestor.
        {"a child, then a descendant", L"ul > li a", L"A", 0, true, 3},
        {"a chain", L".home .menu > li:first-child a[title]", L"A", 0, true, 402},
        {"a descendant found higher up", L"div li a", L"A", 1, true, 3},
        {"the most specific member of a list", L"h2, #top li, ul li", L"LI", 1, true, 10001},
        {"no member", L"h2, h3", L"LI", 1, false, 0},
        {"a general sibling is outside the subset", L"h1 ~ p", L"P", 1, false, 0},
        {"the universal selector", L"*", L"TD", 0, true, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        const std::shared_ptr<CHtmlElementWraped> pElement = Find(c.szElement, c.nIndex);
        ASSERT_NE(pElement, nullptr) << Narrow(c.szElement);
        int nSpecificity = -5;
        EXPECT_EQ(m_matcher.MatchElement(pElement, c.szSelector, nSpecificity), c.bMatches) << Narrow(c.szSelector);
        if (c.bMatches)
        {
            EXPECT_EQ(nSpecificity, c.nSpecificity) << Narrow(c.szSelector);
        }
        // The engine agrees where the subset and CSS agree.
        const std::wstring sSelector = c.szSelector;
        if (sSelector.find(L':') == std::wstring::npos && sSelector.find(L"html") != 0 &&
            sSelector.find(L'^') == std::wstring::npos && sSelector.find(L'~') == std::wstring::npos &&
            sSelector.find(L"MAIN") == std::wstring::npos)
        {
            const std::wstring sEngine =
                Agent(m_pBrowser, L"String(document.getElementsByTagName('*')[" +
                                      std::to_wstring(pElement->GetSourceIndex()) + L"].matches(" +
                                      L"\"" + sSelector + L"\"))");
            EXPECT_EQ(sEngine, c.bMatches ? L"true" : L"false") << Narrow(c.szSelector);
        }
    }

    // An id the page holds, read for an element that carries no source attributes.
    auto pBare = std::make_shared<CHtmlElementIE>(
        std::dynamic_pointer_cast<CHtmlElementIE>(Find(L"#main"))->GetLink());
    int nSpecificity = 0;
    EXPECT_TRUE(m_matcher.MatchElement(pBare, L"#main", nSpecificity));
    EXPECT_EQ(nSpecificity, 10000);
    EXPECT_TRUE(m_matcher.MatchElement(pBare, L"div.site", nSpecificity));
    EXPECT_FALSE(m_matcher.MatchElement(pBare, L"div[title]", nSpecificity));
}

// No selector applies to these, not even the universal one; the specificity is left alone.
TEST_F(SelectorMatcherHost, TheExcludedTagsMatchNothing)
{
    ASSERT_TRUE(BuildPage(".x { color: red }\n"));
    std::vector<std::shared_ptr<CHtmlElementWraped>> aExcluded;
    for (const wchar_t* pszTag : {L"HTML", L"HEAD", L"LINK", L"META", L"STYLE"})
    {
        aExcluded.push_back(Find(pszTag));
        ASSERT_NE(aExcluded.back(), nullptr) << Narrow(pszTag);
    }
    // The builder makes no SCRIPT, FORM or TITLE element: the page makes them.
    Web::CPageBridge& bridge = m_pBrowser->GetPageBridge();
    const CPageLink document = std::dynamic_pointer_cast<CHtmlElementIE>(Find(L"BODY"))->GetLink();
    for (const wchar_t* pszTag : {L"script", L"form", L"title"})
        aExcluded.push_back(std::make_shared<CHtmlElementIE>(document.With(bridge.Create(pszTag))));
    for (const std::shared_ptr<CHtmlElementWraped>& p : aExcluded)
    {
        int nSpecificity = 7;
        EXPECT_FALSE(m_matcher.MatchElement(p, L"*", nSpecificity)) << Narrow(p->GetTagName());
        EXPECT_FALSE(m_matcher.MatchElement(p, p->GetTagName(), nSpecificity)) << Narrow(p->GetTagName());
        EXPECT_EQ(nSpecificity, 7);
    }
    EXPECT_EQ(m_matcher.GetExcludedTags().size(), 8u);
}

TEST(SelectorMatcherText, ASelectorNamesAClassWhenItsLastCompoundEndsWithIt)
{
    CCSSSelectorMatcher matcher;
    struct SCase
    {
        const wchar_t* szClass;
        const wchar_t* szSelector;
        bool bNames;
    } aCases[] = {
        {L"menu", L"#top ul.menu", true}, {L"menu", L".menu li", false}, {L"menu", L".menu:hover", false},
        {L"menu", L"ul.MENU", true},      {L"menu", L"ul.xmenu", false}, {L"menu", L"a.b.menu  ", true},
        {L"menu", L"[title=\"a .menu\"]", false},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(matcher.SelectorNamesClass(c.szClass, c.szSelector), c.bNames) << Narrow(c.szSelector);
    EXPECT_TRUE(CCSSSelectorMatcher::HasDot(L"a.b"));
    EXPECT_FALSE(CCSSSelectorMatcher::HasDot(L"#a"));
}

// Inside the subset the matcher says what the engine says, for every element of the page and
// every selector of WordPress's block-library sheet the engine parsed.
TEST_F(SelectorMatcherHost, TheEngineAgreesOnEverySelectorOfTheBlockLibraryInsideTheSubset)
{
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (wordpress.empty())
        GTEST_SKIP() << "Debian's wordpress package is not here";
    std::ifstream in(wordpress / "wp-includes/css/dist/block-library/style.css", std::ios::binary);
    const std::string sSheet((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(sSheet.size(), 10000u);
    ASSERT_TRUE(BuildPage(sSheet));
    // The selectors as the engine gives them back.
    const std::wstring sList =
        Agent(m_pBrowser, L"var out = []; for (const s of document.styleSheets) { if (!s.href || "
                          L"s.href.indexOf('blocks.css') < 0) continue; (function walk(rules) { for (const r of "
                          L"rules) { if (r.selectorText) out.push(r.selectorText); else if (r.cssRules) "
                          L"walk(r.cssRules); } })(s.cssRules); } window.__qmSelectors = out; JSON.stringify(out)");
    const QJsonArray aJson = QJsonDocument::fromJson(QString::fromStdWString(sList).toUtf8()).array();
    ASSERT_GT(aJson.size(), 500);
    // Inside the subset: no pseudo-class or element (a state applies for the matcher, not for the
    // engine), no other attribute operator or combinator, nothing above the body, no escapes.
    std::vector<std::wstring> aSelectors;
    std::vector<bool> aInside;
    for (const QJsonValue& v : aJson)
    {
        const std::wstring s = v.toString().toStdWString();
        bool bInside = s.find_first_of(L":~\\|^$") == std::wstring::npos && s.find(L"*=") == std::wstring::npos;
        for (const wchar_t* pszAbove : {L"html", L"head"})
            bInside = bInside && s.find(pszAbove) == std::wstring::npos;
        aSelectors.push_back(s);
        aInside.push_back(bInside);
    }
    int nCompared = 0, nMatched = 0;
    for (const std::shared_ptr<CHtmlElementWraped>& pElement : Elements())
    {
        const std::wstring sEngine = Agent(
            m_pBrowser, L"var e = document.getElementsByTagName('*')[" + std::to_wstring(pElement->GetSourceIndex()) +
                            L"], o = ''; for (const s of window.__qmSelectors) o += e.matches(s) ? '1' : '0'; o");
        ASSERT_EQ(sEngine.size(), aSelectors.size());
        CCSSSelectorMatcher::CElementFacts facts(pElement);
        const bool bExcluded = facts.Tag() == L"HTML" || facts.Tag() == L"HEAD" || facts.Tag() == L"LINK" ||
                               facts.Tag() == L"META" || facts.Tag() == L"STYLE";
        for (std::size_t i = 0; i < aSelectors.size(); ++i)
        {
            if (!aInside[i] || bExcluded)
                continue;
            int nSpecificity = 0;
            const bool bMatches = m_matcher.MatchElement(facts, aSelectors[i], nSpecificity);
            ++nCompared;
            nMatched += bMatches;
            EXPECT_EQ(bMatches, sEngine[i] == L'1') << Narrow(facts.Tag()) << " " << Narrow(aSelectors[i]);
        }
    }
    // The page is made to meet a fair share of the sheet.
    EXPECT_GT(nCompared, 10000);
    EXPECT_GT(nMatched, 20);
}

} // namespace

namespace
{

// The index leaves out only selectors that do not apply: for every element of the page, the
// selectors it offers and matches are exactly those the matcher matches over the whole list, with
// the same weights; a list whose texts changed is indexed anew. The selectors are WordPress's
// block-library sheet's (when Debian's package is here) and names of every kind in any case.
TEST_F(SelectorMatcherHost, TheRuleIndexOffersEverySelectorThatApplies)
{
    std::vector<std::wstring> aSelectors = {
        L"", L"*", L"P", L"p.NOTE", L"#Main p", L"#cell", L"td#CELL", L".home .nav > .Menu li.first a",
        L"div, .note", L"li + li", L"ul li:first-child", L"[title]", L"a[href=\"#\"]", L".a.b", L".b",
        L"input[type=checkbox]", L"p:hover", L"::selection", L"nav ~ p", L"p!", L"FIGURE IMG", L"*.note",
        L".wp-block-button__link", L"body.blog div.site"};
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    std::string sSheet = "p { color: red }";
    if (!wordpress.empty())
    {
        std::ifstream in(wordpress / "wp-includes/css/dist/block-library/style.css", std::ios::binary);
        sSheet.assign((std::istreambuf_iterator<char>(in)), {});
    }
    ASSERT_TRUE(BuildPage(sSheet));
    if (!wordpress.empty())
    {
        const std::wstring sList = Agent(
            m_pBrowser, L"var out = []; for (const s of document.styleSheets) { if (!s.href || "
                        L"s.href.indexOf('blocks.css') < 0) continue; (function walk(rules) { for (const r of "
                        L"rules) { if (r.selectorText) out.push(r.selectorText); else if (r.cssRules) "
                        L"walk(r.cssRules); } })(s.cssRules); } JSON.stringify(out)");
        for (const QJsonValue& v : QJsonDocument::fromJson(QString::fromStdWString(sList).toUtf8()).array())
            aSelectors.push_back(v.toString().toStdWString());
        ASSERT_GT(aSelectors.size(), 500u);
    }
    CCSSSelectorMatcher::CRuleIndex index;
    const auto compare = [&](const std::vector<std::wstring>& aTexts, const char* pszStep)
    {
        int nMatched = 0;
        for (const std::shared_ptr<CHtmlElementWraped>& pElement : Elements())
        {
            CCSSSelectorMatcher::CElementFacts facts(pElement);
            std::vector<std::size_t> aCandidates;
            index.Candidates(facts, aCandidates);
            ASSERT_TRUE(std::is_sorted(aCandidates.begin(), aCandidates.end()));
            std::vector<std::pair<std::size_t, int>> aIndexed, aWhole;
            for (const std::size_t n : aCandidates)
                if (int nSpecificity = 0; index.Match(m_matcher, facts, n, nSpecificity))
                    aIndexed.emplace_back(n, nSpecificity);
            for (std::size_t n = 0; n < aTexts.size(); ++n)
                if (int nSpecificity = 0;
                    m_matcher.MatchElement(facts, aTexts[n].empty() ? std::wstring(L"*") : aTexts[n], nSpecificity))
                    aWhole.emplace_back(n, nSpecificity);
            nMatched += int(aWhole.size());
            ASSERT_EQ(aIndexed, aWhole) << pszStep << ": " << Narrow(facts.Tag()) << " #" << pElement->GetSourceIndex();
        }
        EXPECT_GT(nMatched, 50) << pszStep;
    };
    index.Update(m_matcher, aSelectors);
    compare(aSelectors, "first index");
    // Texts edited in place: a rule of no element's becomes one of every paragraph's.
    aSelectors[5] = L"P";
    aSelectors[18] = L".NAV";
    index.Update(m_matcher, aSelectors);
    compare(aSelectors, "texts changed");
}

} // namespace
