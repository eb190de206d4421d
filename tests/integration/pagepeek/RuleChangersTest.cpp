// The CSS rule changers in the running host: the code changer rewriting a rule of a real style
// sheet document and an element's style attribute in the page's own document (each one undo
// step of their editor), and the DOM changer writing into the inspector's page in the real
// engine offscreen, its edit put back by the page builder's rebuild.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSRuleChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PageBuilderHost.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace RuleChangersTest
{

using namespace PagePeekTest;
using namespace QM::PagePeek;
using InspectorTest::Narrow;
using PageBuilderTest::PageBuilderHost;

std::wstring TextOf(CQuillmereDoc* pDoc)
{
    return InspectorTest::BufferOf(pDoc)->GetText(L"\n");
}

QM::Editor::IViewEdit* EditOf(QM::SDK::IDocument* pDocument)
{
    QM::SDK::IStandartView* pView = pDocument ? pDocument->GetActiveView() : nullptr;
    return pView ? pView->GetViewEdit() : nullptr;
}

class RuleChangersHost : public PageBuilderHost
{
protected:
    // A style sheet opened as the user opens it, parsed, and its rules' wraps made as the CSS
    // document opener has them made.
    std::vector<std::shared_ptr<CCodeStyleSheetRuleWrap>> OpenSheet(const std::wstring& sName,
                                                                    const std::string& sText)
    {
        m_pSheetDoc = Open(sName, sText);
        m_pSheet = dynamic_cast<QM::SDK::IDocument*>(m_pSheetDoc);
        m_pSheetEdit = EditOf(m_pSheet);
        InspectorTest::HostTree* pTree = InspectorTest::ParseNow(m_pSheet, L"CSS");
        if (!pTree || !m_pSheetEdit)
            return {};
        m_sheet = std::make_unique<CStaticCSSCodeContent>();
        m_sheet->SetDocBuffer(InspectorTest::BufferOf(m_pSheetDoc));
        m_sheet->SetHRef(File(sName));
        m_sheet->Init();
        m_sheet->SetCodeTree(pTree);
        m_pSheetFiller = std::make_unique<CStaticCSSCodeFiller>(&m_binds, m_sheet.get(), m_pSheetEdit);
        m_pSheetFiller->Refill();
        return m_sheet->GetStyleSheet()->GetCodeRules();
    }

    CQuillmereDoc* m_pSheetDoc = nullptr;
    QM::SDK::IDocument* m_pSheet = nullptr;
    QM::Editor::IViewEdit* m_pSheetEdit = nullptr;
    std::unique_ptr<CStaticCSSCodeContent> m_sheet;
    std::unique_ptr<CStaticCSSCodeFiller> m_pSheetFiller;
};

// Ten lines before the rule, whose body starts at column 5 of line 10.
const std::string kTenLines = "/*0*/\n/*1*/\n/*2*/\n/*3*/\n/*4*/\n/*5*/\n/*6*/\n/*7*/\n/*8*/\n/*9*/\n";

TEST_F(RuleChangersHost, ARuleWrittenIntoItsSheetIsOneUndoStepAndItsBodyEndsWhereTheTextDoes)
{
    const struct
    {
        const char* szWhat;
        std::wstring sWritten;
        std::wstring sLine10; // the sheet's line 10 and what follows, after the write
        QM::Base::CTextPoint end;
    } aCases[] = {
        {"two line feeds, the last at the end: column 0 of line 12",
         L"{ color: blue;\n  margin: 0 }\n",
         L"abcde{ color: blue;\n  margin: 0 }\n\np { x: y }\n",
         {0, 12}},
        {"13 characters without a line feed: column 18 of line 10", L"{ color: 0 }x", L"abcde{ color: 0 }x\np { x: y }\n",
         {18, 10}},
        {"quotes stay as written",
         L"{ font-family: \"Open Sans\"; content: \"\u2192\"; background: url('a b.png') }",
         L"abcde{ font-family: \"Open Sans\"; content: \"\u2192\"; background: url('a b.png') }\np { x: y }\n",
         {75, 10}},
        {"the pane's overridden markers alone write an empty body", L"; /*overriden*/\r\n; /*overriden*/\r\n",
         L"abcde\np { x: y }\n", {5, 10}},
    };
    ASSERT_TRUE(OpenInspected(L"page.html", "<p>x</p>\n"));
    QM::Editor::IViewEdit* pSource = EditOf(m_pDocument);
    ASSERT_NE(pSource, nullptr);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        const std::vector<std::shared_ptr<CCodeStyleSheetRuleWrap>> aRules =
            OpenSheet(L"sheet.css", kTenLines + "abcde{ color: red }\np { x: y }\n");
        ASSERT_EQ(aRules.size(), 2u);
        CCSSCodeStyleRuleWrap* pRule = dynamic_cast<CCSSCodeStyleRuleWrap*>(aRules[0]->GetStyle());
        ASSERT_NE(pRule, nullptr);
        ASSERT_EQ(pRule->GetBodyRange().m_nStartColumn, 5);
        ASSERT_EQ(pRule->GetBodyRange().m_nStartLine, 10);
        const std::wstring sBefore = TextOf(m_pSheetDoc);
        ASSERT_FALSE(m_pSheetEdit->GetUndoRedo()->CanUndo());
        CCSSRuleCodeChanger changer(nullptr, pSource);
        changer.ChangeRule(pRule, c.sWritten);
        const std::wstring sAfter = TextOf(m_pSheetDoc);
        EXPECT_EQ(sAfter.substr(sAfter.find(L"abcde")), c.sLine10) << Narrow(sAfter);
        EXPECT_EQ(pRule->GetBody()->data.m_ptEnd, c.end);
        EXPECT_EQ(pRule->GetBodyRange().m_nEndColumn, c.end.x);
        EXPECT_EQ(pRule->GetBodyRange().m_nEndLine, c.end.y);
        // One step: undone, the sheet is as it was and nothing is left to undo.
        m_pSheetEdit->GetUndoRedo()->Undo(m_pSheetEdit);
        EXPECT_EQ(TextOf(m_pSheetDoc), sBefore);
        EXPECT_FALSE(m_pSheetEdit->GetUndoRedo()->CanUndo());
        ASSERT_TRUE(m_pSheetDoc->Close());
        DocTest::Pump();
    }
}

// Every node's place in a tree, in its walk's order: "(x,y)-(x,y)" each.
std::string PlacesOf(const InspectorTest::HostTree& tree)
{
    std::string sPlaces;
    for (InspectorTest::TreePosition n = tree.begin(); n; n = InspectorTest::HostTree::next(n))
        sPlaces += "(" + std::to_string(n->data.m_ptStart.x) + "," + std::to_string(n->data.m_ptStart.y) + ")-(" +
                   std::to_string(n->data.m_ptEnd.x) + "," + std::to_string(n->data.m_ptEnd.y) + ") ";
    return sPlaces;
}

// The CSS pane's section keeps its rules until the next selection, past the parse they were made
// from: the sheet's next parse gives its content a new tree, copied into the old tree's nodes
// (those left over freed), before the pane's next key is written through the kept rule. The rule
// goes into the file, and the content's tree stays as that parse made it: the old body node,
// another node of the new tree now (or freed memory), is not written to.
TEST_F(RuleChangersHost, ARuleKeptFromTheSheetsLastParseIsWrittenWithoutTouchingTheTreeOfItsNextParse)
{
    ASSERT_TRUE(OpenInspected(L"page.html", "<p>x</p>\n"));
    const std::vector<std::shared_ptr<CCodeStyleSheetRuleWrap>> aRules = OpenSheet(L"sheet.css", "a { color: red }\n");
    ASSERT_EQ(aRules.size(), 1u);
    CCSSCodeStyleRuleWrap* pRule = dynamic_cast<CCSSCodeStyleRuleWrap*>(aRules[0]->GetStyle());
    ASSERT_NE(pRule, nullptr);
    ASSERT_NE(pRule->GetBody(), nullptr);
    // Rules typed after it and parsed: a larger tree, which takes over every node of the old one.
    CCSSRuleCodeChanger::ReplaceRange(m_pSheetEdit, {0, 1}, {0, 1}, L"b { margin: 0 }\np { x: y; z: w }\n");
    InspectorTest::HostTree* pTree =
        InspectorTest::ParseCaughtUp(m_pSheet, InspectorTest::BufferOf(m_pSheetDoc), L"CSS");
    ASSERT_NE(pTree, nullptr);
    m_sheet->SetCodeTree(pTree);
    const std::string sParsed = PlacesOf(*m_sheet->GetCodeTree());
    EXPECT_EQ(pRule->GetBody(), nullptr) << "a body of the last tree";

    CCSSRuleCodeChanger changer(nullptr, EditOf(m_pDocument));
    changer.ChangeRule(pRule, L"{ color: blue; margin: 1px }");
    EXPECT_EQ(TextOf(m_pSheetDoc), L"a { color: blue; margin: 1px }\nb { margin: 0 }\np { x: y; z: w }\n");
    EXPECT_EQ(pRule->GetBodyRange().m_nEndColumn, 30);
    EXPECT_EQ(PlacesOf(*m_sheet->GetCodeTree()), sParsed);
}

TEST_F(RuleChangersHost, AnEmptyRangeIsAnInsertionAndARuleOfThePageIsRefused)
{
    ASSERT_TRUE(OpenInspected(L"page.html", "<p>x</p>\n"));
    OpenSheet(L"sheet.css", "a{}\n");
    const std::wstring sBefore = TextOf(m_pSheetDoc);
    const auto range = CCSSRuleCodeChanger::ReplaceRange(m_pSheetEdit, {2, 0}, {2, 0}, L"b:c");
    EXPECT_EQ(TextOf(m_pSheetDoc), L"a{b:c}\n");
    EXPECT_EQ(range.second, QM::Base::CTextPoint(5, 0));
    EXPECT_EQ(m_pSheetEdit->GetUndoRedo()->ToXml().find(L"Delete"), std::wstring::npos)
        << Narrow(m_pSheetEdit->GetUndoRedo()->ToXml());
    m_pSheetEdit->GetUndoRedo()->Undo(m_pSheetEdit);
    EXPECT_EQ(TextOf(m_pSheetDoc), sBefore);

    // A rule of the page's live sheets is no file's: nothing is written.
    CCSSStyleRuleWrap* pPageRule = nullptr;
    CCSSRuleCodeChanger changer(nullptr, EditOf(m_pDocument));
    EXPECT_THROW(changer.ChangeRule(pPageRule, L"{}"), CContentFillerException);
    EXPECT_EQ(TextOf(m_pSheetDoc), sBefore);
}

// The page with an inline style, built with the source's edit view as the inspector builds it.
class InlineStyleHost : public RuleChangersHost
{
protected:
    bool OpenStyled(const std::string& sPage)
    {
        if (!OpenInspected(L"styled.html", sPage))
            return false;
        m_pSource = EditOf(m_pDocument);
        m_pBuilder = std::make_unique<CHTMLCodeToHTMLDOMContentFiller>(&m_binds, m_code.get(), m_pSource, m_dom.get(),
                                                                       Folder(), &DocTest::Host());
        m_pBuilder->SetChangeList(m_domChanger.GetChangeList());
        return m_pSource && Build();
    }
    std::shared_ptr<CHtmlElementWraped> Element(const std::wstring& sId)
    {
        for (auto p = m_dom->GetContentNodeTree()->begin(); p; p = CHTMLDOMContent::NodeTree::next(p))
            if (!p->data->IsRoot() && p->data->GetElement()->GetAttribute(L"id") == sId)
                return p->data->GetElement();
        return nullptr;
    }
    std::wstring Computed(const std::wstring& sId, const std::wstring& sProperty)
    {
        m_pBrowser->GetPageBridge().Flush();
        return Agent(m_pBrowser,
                     L"getComputedStyle(document.getElementById('" + sId + L"'))." + sProperty);
    }

    QM::Editor::IViewEdit* m_pSource = nullptr;
    CCSSRuleDOMChanger m_domChanger;
};

TEST_F(InlineStyleHost, AnInlineStyleIsWrittenOnOneLineWithinItsQuotesAndOneUndoBringsTheOldValue)
{
    ASSERT_TRUE(OpenStyled("<!DOCTYPE html>\n<html><body>\n<p id=\"s\" style=\"color: red;\n margin: 0\">x</p>\n"
                           "<i id=\"after\">y</i>\n</body></html>\n"));
    const std::shared_ptr<CHtmlElementWraped> pP = Element(L"s");
    ASSERT_TRUE(pP && pP->GetStylePosition());
    const QM::Base::CTextPoint start = pP->GetStylePosition()->data.m_ptStart;
    const std::wstring sBefore = TextOf(m_pDoc);
    CCSSRuleCodeChanger changer(nullptr, m_pSource);
    changer.ChangeElementStyle(pP.get(), L"{ color:\tblue;\r\n font-family: \"Open Sans\", 'Noto Sans' }");
    const std::wstring sWritten = L"=\" color: blue;  font-family: &quot;Open Sans&quot;, 'Noto Sans' \"";
    const std::wstring sText = TextOf(m_pDoc);
    EXPECT_NE(sText.find(L"<p id=\"s\" style" + sWritten + L">x</p>\n<i id=\"after\">"), std::wstring::npos)
        << Narrow(sText);
    // The value is one line now, ending on its start line.
    EXPECT_EQ(pP->GetStylePosition()->data.m_ptEnd, QM::Base::CTextPoint(start.x + int(sWritten.size()), start.y));
    // The element's record holds the value between its quotes, as the builder records a value.
    EXPECT_EQ(pP->GetStyleText(), sWritten.substr(2, sWritten.size() - 3));
    // The page parses the written value back into the same declarations.
    ASSERT_TRUE(Build());
    EXPECT_EQ(Computed(L"s", L"fontFamily"), L"\"Open Sans\", \"Noto Sans\"");
    EXPECT_EQ(Computed(L"s", L"color"), L"rgb(0, 0, 255)");
    m_pSource->GetUndoRedo()->Undo(m_pSource);
    EXPECT_EQ(TextOf(m_pDoc), sBefore);
}

// The CSS pane's section keeps its element until the next selection, past the page source's
// next parse: its tree is copied into the old tree's nodes (those left over freed) before the
// pane's next key is written through the kept element. The value goes where the element's build
// found it, a second key where the first left it, and the content's tree stays as that parse
// made it: the old value node, another node of the new tree now (or freed memory), is not read
// or written.
TEST_F(InlineStyleHost, AnInlineStyleKeptFromThePagesLastParseIsWrittenWithoutTouchingTheTreeOfItsNextParse)
{
    ASSERT_TRUE(OpenStyled("<!DOCTYPE html>\n<html><body>\n<p id=\"s\" style=\"color: red\">x</p>\n</body></html>\n"));
    const std::shared_ptr<CHtmlElementWraped> pP = Element(L"s");
    ASSERT_TRUE(pP && pP->GetStylePosition());
    // Elements typed before and after it and parsed: a larger tree, which takes over every node of
    // the old one, the paragraph's value node now another node.
    CCSSRuleCodeChanger::ReplaceRange(m_pSource, {0, 3}, {0, 3},
                                      L"<ul id=\"u\" class=\"a\"><li title=\"t\">1</li><li>2</li></ul>\n<b>z</b>\n");
    CCSSRuleCodeChanger::ReplaceRange(m_pSource, {12, 1}, {12, 1}, L"<i id=\"pre\" style=\"margin: 0\">w</i>");
    InspectorTest::HostTree* pTree =
        InspectorTest::ParseCaughtUp(m_pDocument, InspectorTest::BufferOf(m_pDoc), L"HTML", true);
    ASSERT_NE(pTree, nullptr);
    m_code->SetCodeTree(pTree);
    const std::string sParsed = PlacesOf(*m_code->GetCodeTree());
    EXPECT_EQ(pP->GetStylePosition(), nullptr) << "a node of the last tree";

    const std::wstring sBefore = L"<!DOCTYPE html>\n<html><body><i id=\"pre\" style=\"margin: 0\">w</i>\n<p id=\"s\" style";
    const std::wstring sAfter =
        L">x</p>\n<ul id=\"u\" class=\"a\"><li title=\"t\">1</li><li>2</li></ul>\n<b>z</b>\n</body></html>\n";
    CCSSRuleCodeChanger changer(nullptr, m_pSource);
    changer.ChangeElementStyle(pP.get(), L"{ color: blue }");
    EXPECT_EQ(TextOf(m_pDoc), sBefore + L"=\" color: blue \"" + sAfter);
    changer.ChangeElementStyle(pP.get(), L"{ color: blue; margin: 1px }");
    EXPECT_EQ(TextOf(m_pDoc), sBefore + L"=\" color: blue; margin: 1px \"" + sAfter);
    EXPECT_EQ(PlacesOf(*m_code->GetCodeTree()), sParsed);
}

// Each build makes its own wrapper of an element, and the CSS pane keeps the one it was shown
// until the next selection: values are written through wrappers of several builds, the latest
// build's tree not parsed again since the last write (as while the source's parse of the pane's
// last key is still to come), values of other lengths than the last one. Seeded: every write
// through any of them replaces the value as the source has it at that moment, and nothing else,
// against a model of the source's text.
TEST_F(InlineStyleHost, InlineStylesWrittenThroughTheWrappersOfSeveralBuildsEachReplaceTheValueAsTheSourceHasIt)
{
    const std::wstring sBefore = L"<!DOCTYPE html>\n<html><body>\n<h1 id=\"h\">t</h1>\n<p id=\"s\" style";
    const std::wstring sAfter = L">x</p><i id=\"after\" style=\"margin: 0\">y</i>\n</body></html>\n";
    ASSERT_TRUE(OpenStyled(Narrow(sBefore + L"=\"color: red;\n margin: 0\"" + sAfter)));
    std::vector<std::shared_ptr<CHtmlElementWraped>> aWrappers = {Element(L"s")};
    ASSERT_TRUE(aWrappers.back() && aWrappers.back()->GetStylePosition());
    CCSSRuleCodeChanger changer(nullptr, m_pSource);
    std::mt19937 random(4091);
    std::string sLog;
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        // Now and then the source is parsed and the page built again: a new wrapper, whose tree
        // then holds the value as it is.
        if (random() % 4 == 0)
        {
            ASSERT_TRUE(Build());
            aWrappers.push_back(Element(L"s"));
            ASSERT_TRUE(aWrappers.back() && aWrappers.back()->GetStylePosition());
            sLog += "build; ";
        }
        const std::size_t nWrapper = random() % aWrappers.size();
        std::wstring sValue = L"padding : " + std::to_wstring(random() % (random() % 2 ? 10 : 1000)) + L"px;";
        if (random() % 3 == 0)
            sValue += L" color : rgb(1, " + std::to_wstring(random() % 100) + L", 3);";
        changer.ChangeElementStyle(aWrappers[nWrapper].get(), L"{ " + sValue + L" }");
        sLog += "wrapper " + std::to_string(nWrapper) + " writes " + Narrow(sValue) + "; ";
        SCOPED_TRACE(sLog);
        ASSERT_EQ(TextOf(m_pDoc), sBefore + L"=\" " + sValue + L" \"" + sAfter);
    }
}

// The value replaced is the one in the source, however it is quoted: in single quotes (a double
// quote inside), over two lines, or with blanks around its "=", each followed by an attribute
// whose own quotes stay.
TEST_F(InlineStyleHost, AnInlineStyleInSingleQuotesOrOverLinesIsReplacedWholeAndTheNextAttributeKept)
{
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szValue; // the attribute from its "=" on
    } aCases[] = {
        {"single quotes", L"='font-family: \"A B\"'"},
        {"over two lines", L"=\"color: red;\n margin: 0\""},
        {"blanks before the quote", L"= \"color: red\""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        const std::wstring sBefore = L"<!DOCTYPE html>\n<html><body>\n<p id=\"s\" style";
        const std::wstring sAfter = L" title=\"t\">x</p>\n</body></html>\n";
        ASSERT_TRUE(OpenStyled(Narrow(sBefore + c.szValue + sAfter)));
        const std::shared_ptr<CHtmlElementWraped> pP = Element(L"s");
        ASSERT_TRUE(pP && pP->HasStylePlace());
        CCSSRuleCodeChanger changer(nullptr, m_pSource);
        changer.ChangeElementStyle(pP.get(), L"{ color: blue }");
        EXPECT_EQ(TextOf(m_pDoc), sBefore + L"=\" color: blue \"" + sAfter);
        changer.ChangeElementStyle(pP.get(), L"{ color: green; margin: 10px }");
        EXPECT_EQ(TextOf(m_pDoc), sBefore + L"=\" color: green; margin: 10px \"" + sAfter);
        DocTest::CloseAllDocuments();
    }
}

// The CSS pane's section of an element built again after the pane wrote its inline style (the
// next selection of the same element before the page is built anew): its inline rule holds the
// declarations written, as a section built from the source holds the source's.
TEST_F(InlineStyleHost, AnElementsSectionBuiltAfterItsInlineStyleWasWrittenHoldsTheWrittenDeclarations)
{
    ASSERT_TRUE(OpenStyled("<!DOCTYPE html>\n<html><body>\n<p id=\"s\" style=\"color: red\">x</p>\n</body></html>\n"));
    const std::shared_ptr<CHtmlElementWraped> pP = Element(L"s");
    ASSERT_TRUE(pP && pP->GetStylePosition());
    CBufferCSSContent buffer;
    buffer.Init();
    CHTMLDOMToBufferCSSDOMContentFiller filler(&m_binds, m_dom.get(), &buffer, L"styled.html");
    filler.Refill();
    const auto InlineRule = [&]
    {
        std::shared_ptr<CHTMLDOMContentNode> pNode;
        for (auto p = m_dom->GetContentNodeTree()->begin(); p && !pNode; p = CHTMLDOMContent::NodeTree::next(p))
            if (!p->data->IsRoot() && p->data->GetElement() == pP)
                pNode = p->data;
        const std::shared_ptr<CBufferCSSSectionNode> pSection =
            pNode ? filler.CreateSection(m_binds.FindBind(pNode.get(), m_dom.get())) : nullptr;
        std::wstring s;
        if (pSection && !pSection->GetRules().empty() && pSection->GetRules()[0]->GetSelector() == L"ELEMENT.STYLE")
            for (const CBufferCSSProperty* pProperty : pSection->GetRules()[0]->GetProperties())
                s += pProperty->GetName()->GetText() + L":" + pProperty->GetValue()->GetText() + L";";
        // Blanks around the parts as written; the parts are what counts.
        std::erase(s, L' ');
        return s;
    };
    EXPECT_EQ(InlineRule(), L"color:red;");
    CCSSRuleCodeChanger changer(nullptr, m_pSource);
    changer.ChangeElementStyle(pP.get(), L"{ color: blue;\r\n margin: 0 }");
    EXPECT_EQ(InlineRule(), L"color:blue;margin:0;");
}

// The DOM changer's text shows in the page. A linked sheet's rule edit is recorded and survives a
// new document, which reads the sheet's file again; the style block's is not: the page's build
// takes the block from the source, and its record was put back over the source's text.
TEST_F(InlineStyleHost, TheDOMChangersTextShowsInThePageAndALinkedSheetsRuleEditSurvivesARebuild)
{
    {
        std::ofstream css(Win::ToOsPath(File(L"linked.css")), std::ios::binary);
        css << "b { margin-left: 1px }\ni { margin-left: 2px }\n";
    }
    ASSERT_TRUE(OpenStyled("<!DOCTYPE html>\n<html><head><style>p { color: red }</style>\n"
                           "<link rel=\"stylesheet\" href=\"linked.css\"></head><body>\n"
                           "<p id=\"p\">x</p>\n<b id=\"b\">y</b>\n<i id=\"i\">z</i>\n</body></html>\n"));
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Computed(L"b", L"marginLeft") == L"1px"; }))
        << Narrow(Computed(L"b", L"marginLeft"));
    int nChanged = 0;
    boost::signals2::scoped_connection c = m_domChanger.sigChanged.connect([&] { ++nChanged; });
    // An element's own style: in the page, not recorded.
    m_domChanger.ChangeElementStyle(Element(L"b").get(), L"color: rgb(0, 128, 0)");
    EXPECT_EQ(Computed(L"b", L"color"), L"rgb(0, 128, 0)");
    EXPECT_TRUE(m_domChanger.GetChangeList()->GetRecords().empty());
    // A rule of each sheet: in the page; the linked sheet's alone recorded.
    std::unique_ptr<CHtmlDomDocumentWrap> pPage(m_pBrowser->GetDomDocument());
    std::shared_ptr<CHtmlStyleSheetRuleWrap> pLinkedB;
    const std::map<std::wstring, std::wstring> texts{
        {L"p", L"color: rgb(0, 0, 255)"}, {L"b", L"margin-left: 7px"}, {L"i", L"margin-left: 3px"}};
    for (const std::shared_ptr<CHtmlStyleSheetWrap>& pSheet : pPage->GetStyleSheets())
        for (const std::shared_ptr<CHtmlStyleSheetRuleWrap>& pRule : pSheet->GetRules())
        {
            ASSERT_NE(pRule->GetStyle(), nullptr);
            m_domChanger.ChangeRule(pRule->GetStyle(), texts.at(pRule->GetSelectorText()));
            if (pRule->GetSelectorText() == L"b")
                pLinkedB = pRule;
        }
    EXPECT_EQ(Computed(L"p", L"color"), L"rgb(0, 0, 255)");
    EXPECT_EQ(Computed(L"b", L"marginLeft"), L"7px");
    ASSERT_NE(pLinkedB, nullptr);
    // A value typed key by key into one rule: one record for the rule, with its last text.
    for (const wchar_t* szText : {L"margin-left: 7", L"margin-left: 71px", L"margin-left: 9px"})
        m_domChanger.ChangeRule(pLinkedB->GetStyle(), szText);
    const std::vector<SCSSChangeRecord>& aRecords = m_domChanger.GetChangeList()->GetRecords();
    ASSERT_EQ(aRecords.size(), 2u);
    EXPECT_EQ(aRecords[0].sSelectorText, L"b");
    EXPECT_EQ(aRecords[0].sStyleText, L"margin-left: 9px");
    EXPECT_EQ(aRecords[1].sSelectorText, L"i");
    EXPECT_EQ(aRecords[1].sStyleText, L"margin-left: 3px");
    EXPECT_EQ(nChanged, 7);
    // A new document for the page: the linked sheet's edits are put back, the block is as its
    // source has it.
    SetText(TextOf(m_pDoc) + L"<em>new</em>\n");
    ASSERT_TRUE(Build());
    EXPECT_EQ(Computed(L"b", L"marginLeft"), L"9px");
    EXPECT_EQ(Computed(L"i", L"marginLeft"), L"3px");
    EXPECT_EQ(Computed(L"p", L"color"), L"rgb(255, 0, 0)");
}

// The CSS pane's parse notice runs inside the page builder's waits for the page: a linked sheet's
// rule edited there goes to the rule of the document the build is replacing, after the build has
// put the recorded edits back. The new document shows the edit all the same, whether the build had
// records to put back or none.
TEST_F(InlineStyleHost, ALinkedSheetsRuleEditedWhileANewDocumentIsBuiltShowsInIt)
{
    {
        std::ofstream css(Win::ToOsPath(File(L"late.css")), std::ios::binary);
        css << "b { margin-left: 1px }\n";
    }
    ASSERT_TRUE(OpenStyled("<!DOCTYPE html>\n<html><head><link rel=\"stylesheet\" href=\"late.css\"></head>\n"
                           "<body>\n<b id=\"b\">y</b>\n</body></html>\n"));
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Computed(L"b", L"marginLeft") == L"1px"; }));
    Web::CPageBridge& bridge = m_pBrowser->GetPageBridge();
    struct SCase
    {
        const wchar_t* szBefore; // recorded before the build (none: nullptr)
        const wchar_t* szDuring; // typed while the build waits for its answer
        const wchar_t* szShown;
    };
    const SCase aCases[] = {{nullptr, L"margin-left: 5px", L"5px"},
                            {L"margin-left: 6px", L"margin-left: 8px", L"8px"}};
    int nRound = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Narrow(c.szDuring));
        // The rule as the pane holds it from its last fill: of the page as it is now.
        std::unique_ptr<CHtmlDomDocumentWrap> pPage(m_pBrowser->GetDomDocument());
        std::shared_ptr<CHtmlStyleSheetRuleWrap> pRule;
        for (const std::shared_ptr<CHtmlStyleSheetWrap>& pSheet : pPage->GetStyleSheets())
            for (const std::shared_ptr<CHtmlStyleSheetRuleWrap>& pEach : pSheet->GetRules())
                if (pEach->GetSelectorText() == L"b")
                    pRule = pEach;
        ASSERT_NE(pRule, nullptr);
        CCSSStyleRuleWrap* pStyle = pRule->GetStyle();
        ASSERT_NE(pStyle, nullptr);
        if (c.szBefore)
            m_domChanger.ChangeRule(pStyle, c.szBefore);
        const std::uint64_t nTrips = bridge.GetRoundTrips();
        bool bTyped = false;
        // A new document's build asks one question, sent with the write and its commands. The
        // answer of this small page is held back as a large page's build would take (the hold
        // goes with the build's batch), so that the edit comes while it is awaited.
        bridge.Queue(L"hold", {50LL});
        QTimer notice;
        notice.setInterval(0);
        QObject::connect(&notice, &QTimer::timeout,
                         [&]
                         {
                             if (!bridge.IsWaiting())
                                 return;
                             if (!bTyped && bridge.GetRoundTrips() == nTrips + 1)
                             {
                                 m_domChanger.ChangeRule(pStyle, c.szDuring);
                                 bTyped = true;
                             }
                         });
        notice.start();
        // A style block more: the page gets a new document.
        std::wstring sText = TextOf(m_pDoc);
        sText.insert(sText.find(L"</body>"), L"<style>/* " + std::to_wstring(++nRound) + L" */</style>\n");
        SetText(sText);
        ASSERT_TRUE(Build());
        notice.stop();
        ASSERT_TRUE(bTyped);
        EXPECT_EQ(Computed(L"b", L"marginLeft"), c.szShown);
        ASSERT_EQ(m_domChanger.GetChangeList()->GetRecords().size(), 1u);
        EXPECT_EQ(m_pBuilder->GetLastReapplied(), std::vector<bool>{true});
    }
}

} // namespace RuleChangersTest
