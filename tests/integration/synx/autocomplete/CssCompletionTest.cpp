// Style-sheet completion in the running program: CSS, LESS and SCSS snippets inside style sheets
// of a realistic size open in real views, and a style attribute of a page. Each case asks the
// document's completion manager as the completion command does (its sorted list must hold some
// entries and not others) and the language's own handler as the manager holds it (its list keeps
// the order the context gave: the values first, the pickers last). Element names, properties,
// values and pseudo-classes come from the committed CSS tables; mixins, classes, variables and
// functions of the snippets from the code model, which follows the open file.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace DocTest;

namespace CssCompletionTests
{

using TNames = std::vector<std::wstring>;
using ProgramParser::Parser;
using ProgramParser::PhpTree;
using ProgramParser::RunUntil;

bool ModelHolds(const std::wstring& sName)
{
    std::lock_guard lock(PhpTree().m_cs);
    for (auto* n = PhpTree().GetRoot(); n; n = ProgramParser::CTree::next(n))
        if (n->data.m_sName == sName)
            return true;
    return false;
}

// Rules of an ordinary style sheet around the snippet, so that it sits in a file of some hundred
// lines of the language.
std::string Filler(const std::string& sPrefix, int nCount)
{
    std::string s;
    for (int i = 0; i < nCount; ++i)
    {
        const std::string n = std::to_string(i);
        s += "." + sPrefix + "-box-" + n + " > p,\n." + sPrefix + "-box-" + n + " li:first-child {\n";
        s += "    margin: 0 " + n + "px;\n    border: 1px solid #ccc;\n    font: 12px/1.5 sans-serif;\n}\n\n";
    }
    return s;
}

QM::Base::CTextPoint PointAt(const std::string& s, std::size_t nOffset)
{
    const std::string sBefore = s.substr(0, nOffset);
    const int y = int(std::count(sBefore.begin(), sBefore.end(), '\n'));
    const std::size_t nLineStart = sBefore.rfind('\n');
    return {int(nLineStart == std::string::npos ? nOffset : nOffset - nLineStart - 1), y};
}

std::string Joined(const TNames& aNames)
{
    std::string s;
    for (const std::wstring& sName : aNames)
        s += (s.empty() ? "" : " ") + Win::ToUtf8(sName);
    return s;
}

bool Holds(const TNames& aNames, const std::wstring& s)
{
    return std::find(aNames.begin(), aNames.end(), s) != aNames.end();
}

struct SLists
{
    // The manager's sorted list, and the language handler's own.
    TNames aManager;
    TNames aHandler;
};

class CssCompletion : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        // The program reads its tables at the idle moment after a document opened.
        ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
        ASSERT_TRUE(RunUntil([] { return ModelHolds(L"json_encode"); }));
    }

    static TNames Texts(const QM::SyntaxParser::TACItems& aItems)
    {
        TNames aTexts;
        for (const auto& pItem : aItems)
            aTexts.push_back(pItem->GetText());
        return aTexts;
    }

    // The lists at the snippet's caret ("|") in a file of that name, between fillers (a page is
    // taken as it is), once the document's parse has given the language at the caret and the
    // code model has what aWaitFor names (or a moment when nothing is awaited).
    SLists ListsFor(const std::wstring& sFile, const std::string& sSnippet, wchar_t ch, const TNames& aWaitFor,
                    const std::wstring& sLanguage, const wchar_t* szHandler)
    {
        const bool bPage = sFile.ends_with(L".php") || sFile.ends_with(L".html");
        std::string s = bPage ? sSnippet : Filler("head", 40) + sSnippet + "\n\n" + Filler("tail", 20);
        const std::size_t nCaret = s.find('|');
        s.erase(nCaret, 1);
        const QM::Base::CTextPoint caret = PointAt(s, nCaret);
        CQuillmereDoc* pDoc = Open(sFile, s);
        if (!pDoc)
            return {{L"(the file did not open)"}, {}};
        auto pDocument = Parser().GetSynxDocManager()->GetDocument(pDoc);
        auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
        PutCaret(pDoc, caret.x, caret.y);
        RunUntil([&] {
            QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper();
            return bPage || pKeeper->GetLanguageAt(caret.x, caret.y) == sLanguage;
        });
        const auto ask = [&] {
            wchar_t chTyped = ch;
            return Texts(ch ? pManager->GetItemsOnChar(chTyped, caret) : pManager->GetItems(caret));
        };
        if (aWaitFor.empty())
            RunUntil([] { return false; }, 700);
        else
            RunUntil([&] {
                const TNames aTexts = ask();
                return std::all_of(aWaitFor.begin(), aWaitFor.end(), [&](const std::wstring& n) { return Holds(aTexts, n); });
            }, 5000);
        SLists lists;
        lists.aManager = ask();
        if (auto pHandler = pManager->FindHandler(szHandler))
        {
            QM::SyntaxParser::TACItems aOut;
            if (pHandler->IsInContext(caret.x, caret.y))
                pHandler->CollectItems(aOut, caret.x, caret.y);
            lists.aHandler = Texts(aOut);
        }
        else
            lists.aHandler = {L"(no handler)"};
        pDoc->Close();
        return lists;
    }
};


struct SCase
{
    const char* pName;
    const char* pSnippet;
    // The character typed just before the caret; 0 when the list is asked for.
    wchar_t ch;
    TNames must;
    TNames mustNot;
    // The handler's own list ends with these, in this order (empty: not checked).
    TNames tail = {};
    // The handler offers nothing at all.
    bool bEmpty = false;
};

void Check(const SCase& c, const SLists& lists)
{
    for (const std::wstring& s : c.must)
        EXPECT_TRUE(Holds(lists.aManager, s)) << Win::ToUtf8(s) << " missing from: " << Joined(lists.aManager);
    for (const std::wstring& s : c.mustNot)
        EXPECT_FALSE(Holds(lists.aManager, s)) << Win::ToUtf8(s) << " offered in: " << Joined(lists.aManager);
    if (!c.tail.empty())
    {
        ASSERT_GE(lists.aHandler.size(), c.tail.size()) << Joined(lists.aHandler);
        EXPECT_EQ(TNames(lists.aHandler.end() - std::ptrdiff_t(c.tail.size()), lists.aHandler.end()), c.tail)
            << Joined(lists.aHandler);
    }
    if (c.bEmpty)
    {
        EXPECT_TRUE(lists.aHandler.empty()) << Joined(lists.aHandler);
    }
}

TEST_F(CssCompletion, CssOffersWhatTheContextAtTheCaretCalls)
{
    const SCase aCases[] = {
        {"color: offers its values, then the colour picker", "p.note {\n    color: |\n}", 0,
         {L"red", L"inherit", L"!important", L"Pick color..."}, {L"Browse...", L"background-color", L"div"},
         {L"!important", L"Pick color..."}},
        {"background: offers the colour picker and the file browser", "p.note {\n    background: |\n}", 0,
         {L"no-repeat", L"Pick color...", L"Browse..."}, {L"color"}, {L"Pick color...", L"Browse..."}},
        {"border-image: offers only the file browser", "p.note {\n    border-image: |\n}", 0, {L"Browse..."},
         {L"Pick color..."}, {L"!important", L"Browse..."}},
        {"border-color: takes a colour", "p.note {\n    border-color: |\n}", 0, {L"Pick color..."}, {L"Browse..."},
         {L"!important", L"Pick color..."}},
        {"Color: finds the values but, compared exactly, no picker", "p.note {\n    Color: |\n}", 0,
         {L"red", L"!important"}, {L"Pick color..."}, {L"!important"}},
        {"a property written just before the closing brace", "p.note { colo|}", L'o', {L"color", L"background"},
         {L"red", L"div"}},
        {"a property on a line of its own", "p.note {\n    margin: 0;\n    pad|\n}", L'd', {L"padding", L"color"},
         {L"div", L"hover"}},
        {"a: offers the pseudo-classes", "a:|", L':', {L"hover", L"first-child", L"before"}, {L"div", L"color"}},
        {"a selector offers the element names", "ul li, |", 0, {L"div", L"span", L"table"}, {L"hover", L"color"}},
        {"a comment offers nothing", "/* a: | */", 0, {}, {L"hover", L"div", L"color"}, {}, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Check(c, ListsFor(L"site.css", c.pSnippet, c.ch, c.must, L"CSS", L"CCSSSemanticACHandler"));
    }
}

TEST_F(CssCompletion, AStyleAttributeOfAPageOffersPropertiesAndValues)
{
    const std::string sPage = "<!DOCTYPE html>\n<html>\n<body>\n<p>Orders</p>\n";
    const SCase aCases[] = {
        {"style=\"col| offers the properties", "<div style=\"col|\">x</div>", L'l', {L"color", L"column-count"},
         {L"red"}},
        {"style=\"color: | offers the values", "<div style=\"color: |\">x</div>", 0, {L"red", L"Pick color..."},
         {L"column-count"}, {L"!important", L"Pick color..."}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Check(c, ListsFor(L"page.html", sPage + c.pSnippet + "\n</body>\n</html>\n", c.ch, c.must, L"CSS",
                          L"CCSSSemanticACHandler"));
    }
}

TEST_F(CssCompletion, LessOffersWhatTheContextAtTheCaretCalls)
{
    const std::string sModel = "@gap: 4px;\n#ns {\n    #sub {\n        .inner { color: red; }\n    }\n}\n";
    const SCase aCases[] = {
        {"@ anywhere on a line offers the variables", ".m {\n    width: 2px + @|;\n}", L'@', {L"gap"}, {L"div"}},
        {": after a selector outside blocks offers the pseudo-classes", "a:|", L':', {L"hover"}, {L"div"}},
        {"border-color: offers its values and the colour picker", ".m {\n    border-color: |\n}", 0,
         {L"red", L"Pick color..."}, {L"div"}},
        {"a namespace path offers its mixins alone", ".m {\n    #ns > #sub > .|\n}", L'.', {L".inner"},
         {L"padding", L"div"}},
        {"a block offers properties, elements and mixins", ".m {\n    |\n}", 0, {L"color", L"div"}, {L"hover"}},
        {"a comment offers nothing", "/* @| */", L'@', {}, {L"gap"}, {}, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Check(c, ListsFor(L"site.less", sModel + c.pSnippet, c.ch, c.must, L"LESS", L"CLESSSemanticACHandler"));
    }
}

TEST_F(CssCompletion, ScssOffersWhatTheContextAtTheCaretCalls)
{
    const std::string sModel = "$gap: 4px;\n@mixin rounded { border-radius: 3px; }\n.note { color: red; }\n"
                               "@function double($n) { @return $n * 2; }\n";
    const SCase aCases[] = {
        {"@include offers the mixins", ".m {\n    @include |\n}", 0, {L"rounded"}, {L"color", L"note"}},
        {"@extend offers the classes", ".m {\n    @extend |\n}", 0, {L".note"}, {L"rounded", L"color"}},
        {"@includes is no include", ".m {\n    @includes |\n}", 0, {L"color"}, {L"rounded"}},
        {"a: offers the pseudo-classes", "a:|", L':', {L"hover"}, {L"div"}},
        {"a, offers the element names", "a,|", 0, {L"div"}, {L"hover"}},
        {"a> offers nothing", "a>|", 0, {}, {L"div", L"hover"}, {}, true},
        {"$ offers the variables", ".m {\n    margin: $|\n}", L'$', {L"gap"}, {L"div"}},
        {"a function body offers the functions alone", "@function half($n) {\n    @return |\n}", 0,
         {L"double", L"abs"}, {L"padding", L"div", L"inherit"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Check(c, ListsFor(L"site.scss", sModel + c.pSnippet, c.ch, c.must, L"SCSS", L"CSCSSSemanticACHandler"));
    }
}

} // namespace CssCompletionTests
