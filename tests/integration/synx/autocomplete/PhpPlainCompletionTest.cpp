// Completion in plain PHP code, in the running program: a PHP file of a few hundred lines open in
// a real offscreen view, parsed by the program's own parsers, its members taken into the
// program's code model as a pause in typing takes them, and the definition tables of the Data
// folder loaded. The three plain-code handlers are made as the PHP completion handler makes
// them, over the document's reader and a completion context of that document, and asked in the
// order and with the scope path the PHP completion handler uses. The doc-comment handler is the
// one the PHP factory registered with the document's completion manager.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/AutoComplete/SemanticACHandler.h"
#include "Synx/Components/AutoComplete/php/PhpACHandlerImpl.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// A namespace of its own: the test programs compile their sources in batches.
namespace PlainCompletion
{

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;
using TNames = std::vector<std::wstring>;

// The fixture's text with its places: each "<@name>" marks a caret and is not part of the text.
struct SFixture
{
    std::wstring sText;
    std::map<std::wstring, CTextPoint> places;
};

SFixture UnmarkPlaces(const std::wstring& sMarked)
{
    SFixture fixture;
    int x = 0;
    int y = 0;
    for (std::size_t i = 0; i < sMarked.size(); ++i)
    {
        if (sMarked.compare(i, 2, L"<@") == 0)
        {
            const std::size_t nEnd = sMarked.find(L'>', i);
            fixture.places[sMarked.substr(i + 2, nEnd - i - 2)] = CTextPoint(x, y);
            i = nEnd;
            continue;
        }
        fixture.sText += sMarked[i];
        if (sMarked[i] == L'\n')
        {
            x = 0;
            ++y;
        }
        else
            ++x;
    }
    return fixture;
}

// A page of the usual kind: a global function, an interface, a class with a method, top-level
// code with strings, then a few hundred lines of ordinary functions, and at the very end a line
// that ends with "$".
std::wstring FixtureText()
{
    std::wstring s = LR"(<?php
/**
 * Counts the <@docStart>widgets of a page.
 * @param int $nCount how many
 <@docEnd>*/
function fixture_helper($nCount)
{
    $nHelperLocal = $nCount + 1;
    echo $<@globalFuncDollar>;
    j<@globalFuncInitial>;
    return $nHelperLocal;
}

function join_widgets($aWidgets)
{
    return implode(',', $aWidgets);
}

interface FixtureShape
{
    public function area();
}

class FixtureWidget implements FixtureShape
{
    private $sTitle;

    public function area()
    {
        $nWidth = 2;
        $nHeight = 3;
        echo $<@methodDollar>;
        j<@methodInitial>;
        return $nWidth * $nHeight;
    }
}

$gCounter = 0;
$gLabel = "x";
<@topLevel>
echo $<@topDollar>;
j<@topInitial>;
echo "total: $<@stringDollar>";
echo "total <@stringPlain>";
)";
    for (int i = 0; i < 300; ++i)
        s += L"function filler_" + std::to_wstring(i) + L"($a)\n{\n    return $a + " + std::to_wstring(i) + L";\n}\n";
    s += L"$gTotal = $gCounter + $\n<@column0>json_encode($gLabel);\n";
    return s;
}

IParserComponent& Parser()
{
    auto* pComponent = dynamic_cast<IParserComponent*>(DocTest::Host().GetComponent(L"IParserComponent").get());
    if (!pComponent)
        throw QM::Base::CCriticalError(L"the program runs without its parser library", __LINE__, __FILE__);
    return *pComponent;
}

TNames Texts(const CACItemList& aItems)
{
    TNames aTexts;
    for (const auto& pItem : aItems)
        aTexts.push_back(pItem->GetText());
    return aTexts;
}

class PhpPlainCompletionTest : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_fixture = UnmarkPlaces(FixtureText());
        m_pCodeStructure = dynamic_cast<CPhpCodeStructure*>(Parser().GetCodeStructure());
        ASSERT_NE(m_pCodeStructure, nullptr);
        // The program reads its tables at the first idle moment; the test needs them now.
        m_pCodeStructure->LoadDefinitionTables();
        ASSERT_TRUE(m_pCodeStructure->GetMembersGetter()->AreTablesLoaded());
        m_pHost = Open(L"widgets.php", Win::ToUtf8(m_fixture.sText));
        ASSERT_NE(m_pHost, nullptr);
        m_pDocument = Parser().GetSynxDocManager()->GetDocument(m_pHost);
        ASSERT_NE(m_pDocument, nullptr);
        m_pReader = std::dynamic_pointer_cast<IReader>(m_pDocument->GetComponent(L"IReader"));
        ASSERT_NE(m_pReader, nullptr);
        // The parse has stored the method, and the pause after it has taken the page's members
        // into the code model.
        ASSERT_TRUE(DocTest::PumpUntil([this] { return Path(Place(L"methodDollar")).size() == 2; }))
            << "the page was not parsed";
        // On a busy window's thread that copy goes in turns: the first of the page's names to come
        // is not yet all of them, so the wait is for each name the cases read from the model, the
        // page's last function and the end of the file's update.
        ASSERT_TRUE(DocTest::PumpUntil(
            [this]
            {
                return ModelHolds(L"FixtureWidget") && ModelHolds(L"fixture_helper") && ModelHolds(L"join_widgets") &&
                       ModelHolds(L"filler_299") &&
                       !m_pCodeStructure->GetPhpTree()->PendingUpdate(m_pDocument->GetPathName());
            }))
            << "the page's members did not reach the code model";
        CDefRegions* pRegions = Parser().GetDefRegions();
        m_context.InitContext(m_pDocument.get(), pRegions, Parser().GetACItemFactory());
        m_pInGlobalFunc.reset(new CPhpACEmptyCodePartInGlobalFunc(m_pCodeStructure, pRegions, m_pReader,
                                                                  &DocTest::Host(), &m_context));
        m_pInClassFunc.reset(new CPhpACEmptyCodePartInClassFunc(m_pCodeStructure, pRegions, m_pReader,
                                                                Parser().GetACItemFactory(), &DocTest::Host(),
                                                                &m_context));
        m_pAnywhere.reset(
            new CPhpACEmptyCodePartBase(m_pCodeStructure, pRegions, m_pReader, &DocTest::Host(), &m_context));
    }
    void TearDown() override
    {
        m_pInGlobalFunc.reset();
        m_pInClassFunc.reset();
        m_pAnywhere.reset();
        CDocFixture::TearDown();
    }

    CTextPoint Place(const std::wstring& sName) const { return m_fixture.places.at(sName); }
    CScopePath Path(const CTextPoint& pt)
    {
        return m_pDocument->GetStructuresKeeper()->GetSemanticPath(L"PHP", pt);
    }
    bool ModelHolds(const std::wstring& sName)
    {
        CCodeStructureTree<CPhpMember>& tree = *m_pCodeStructure->GetPhpTree();
        std::lock_guard lock(tree.m_cs);
        for (auto* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
            if (c->data.m_sName == sName)
                return true;
        return false;
    }

    // Asks the plain-code handlers at the place as the PHP completion handler does: the context
    // first, then the handlers in their order until the first in context has filled (each is
    // exclusive). ch 0 is a request without a typed character. sFilled names the handler.
    TNames Collect(const std::wstring& sPlace, wchar_t ch, std::wstring* pFilled = nullptr)
    {
        const CTextPoint pt = Place(sPlace);
        const CScopePath aPath = Path(pt);
        m_context.PrepareContext(L"PHP", pt.x, pt.y);
        const std::pair<const wchar_t*, ISemanticACHandler*> aHandlers[] = {
            {L"in a global function", m_pInGlobalFunc.get()},
            {L"in a method", m_pInClassFunc.get()},
            {L"anywhere", m_pAnywhere.get()}};
        CACItemList aItems;
        for (const auto& [szName, pHandler] : aHandlers)
        {
            if (!pHandler->IsInContext(aPath, pt.x, pt.y))
                continue;
            if (ch)
                pHandler->CollectItemsOnChar(aItems, aPath, ch);
            else
                pHandler->CollectItems(aItems, aPath);
            if (pFilled)
                *pFilled = szName;
            EXPECT_TRUE(pHandler->IsExclusive());
            break;
        }
        return Texts(aItems);
    }

    SFixture m_fixture;
    CPhpCodeStructure* m_pCodeStructure = nullptr;
    CQuillmereDoc* m_pHost = nullptr;
    std::shared_ptr<ISynxDocument> m_pDocument;
    std::shared_ptr<IReader> m_pReader;
    CSemanticACHandler m_context{&DocTest::Host()};
    TSemanticACHandlerPtr m_pInGlobalFunc;
    TSemanticACHandlerPtr m_pInClassFunc;
    TSemanticACHandlerPtr m_pAnywhere;
};

// Each place of the page with what the list must and must not hold there, and which of the
// three handlers fills it. "$" cases are the typed "$"; a letter is typed; 0 is Ctrl+Space.
TEST_F(PhpPlainCompletionTest, EachPlaceOffersWhatStandsThereFromTheModelAndTheTables)
{
    struct SCase
    {
        const wchar_t* szPlace;
        wchar_t ch;
        const wchar_t* szHandler;
        TNames must;
        TNames mustNot;
    };
    const SCase aCases[] = {
        // Plain code at the top level: keywords, table and model constants, functions, classes
        // and interfaces, but no variables.
        {L"topLevel", 0, L"anywhere",
         {L"foreach", L"JSON_PRETTY_PRINT", L"json_encode", L"array_map", L"fixture_helper", L"join_widgets",
          L"FixtureWidget", L"FixtureShape", L"DateTime"},
         {L"gCounter", L"this", L"nWidth", L"_SERVER"}},
        // A typed letter keeps only the functions that start with it, from the tables and the model;
        // keywords, constants, classes and interfaces come whole.
        {L"topInitial", L'j', L"anywhere",
         {L"json_encode", L"json_decode", L"join_widgets", L"foreach", L"JSON_PRETTY_PRINT", L"FixtureWidget",
          L"FixtureShape", L"DateTime"},
         {L"array_map", L"fixture_helper", L"implode"}},
        // After "$" at the top level: the table's variables and the page's, but no "this".
        {L"topDollar", L'$', L"anywhere", {L"_SERVER", L"GLOBALS", L"gCounter", L"gLabel"},
         {L"this", L"json_encode", L"foreach", L"nWidth", L"nHelperLocal"}},
        // The "$" test comes before the string test: a "$" in a string still offers variables.
        {L"stringDollar", L'$', L"anywhere", {L"_SERVER", L"gCounter"}, {L"json_encode", L"foreach"}},
        // At column 0 the line before ending with "$" does not count.
        {L"column0", 0, L"anywhere", {L"foreach", L"json_encode"}, {L"gCounter", L"_SERVER"}},
        // In a method after "$": its own variables, the table's and "this", not the page's.
        {L"methodDollar", L'$', L"in a method", {L"nWidth", L"nHeight", L"_SERVER", L"this"},
         {L"gCounter", L"json_encode", L"nHelperLocal"}},
        {L"methodInitial", L'j', L"in a method", {L"json_encode", L"foreach", L"FixtureWidget"},
         {L"array_map", L"this", L"nWidth"}},
        // In a global function after "$": its parameter and variables, no "this".
        {L"globalFuncDollar", L'$', L"in a global function", {L"nHelperLocal", L"nCount", L"_SERVER"},
         {L"this", L"gCounter", L"nWidth"}},
        {L"globalFuncInitial", L'j', L"in a global function", {L"json_encode", L"join_widgets", L"foreach"},
         {L"array_map", L"fixture_helper", L"nHelperLocal"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szPlace));
        std::wstring sFilled;
        const TNames aTexts = Collect(c.szPlace, c.ch, &sFilled);
        EXPECT_EQ(sFilled, c.szHandler);
        const std::set<std::wstring> got(aTexts.begin(), aTexts.end());
        for (const std::wstring& sName : c.must)
            EXPECT_TRUE(got.count(sName)) << "missing " << Win::ToUtf8(sName);
        for (const std::wstring& sName : c.mustNot)
            EXPECT_FALSE(got.count(sName)) << "offered " << Win::ToUtf8(sName);
    }
}

// Plain code inside a string offers nothing at all, on request or typed.
TEST_F(PhpPlainCompletionTest, PlainCodeInsideAStringOffersNothing)
{
    EXPECT_EQ(Collect(L"stringPlain", 0), TNames{});
    EXPECT_EQ(Collect(L"stringPlain", L't'), TNames{});
}

// The entries of the model's names are made once and offered again, request after request: the
// list says what the model holds, a name it gains or loses included.
TEST_F(PhpPlainCompletionTest, TheModelsFunctionsFollowItRequestAfterRequest)
{
    const auto has = [](const TNames& a, const wchar_t* sz) { return std::find(a.begin(), a.end(), sz) != a.end(); };
    const TNames aFirst = Collect(L"topLevel", 0);
    EXPECT_EQ(Collect(L"topLevel", 0), aFirst);
    ASSERT_TRUE(has(aFirst, L"join_widgets"));
    EXPECT_FALSE(has(aFirst, L"gained_widget"));
    // A document that declares one more function joins the model, and the list.
    CQuillmereDoc* pMore = Open(L"more.php", "<?php\nfunction gained_widget() {}\n");
    ASSERT_NE(pMore, nullptr);
    ASSERT_TRUE(ProgramParser::RunUntil([this] { return ModelHolds(L"gained_widget"); }));
    const TNames aGained = Collect(L"topLevel", 0);
    EXPECT_TRUE(has(aGained, L"gained_widget"));
    EXPECT_TRUE(has(aGained, L"join_widgets"));
    EXPECT_EQ(aGained.size(), aFirst.size() + 1);
    // Closed, it leaves both again.
    pMore->Close();
    ASSERT_TRUE(ProgramParser::RunUntil([this] { return !ModelHolds(L"gained_widget"); }));
    EXPECT_EQ(Collect(L"topLevel", 0), aFirst);
}

// Without a typed character the method's variables come from the code model (its scope), so
// the request on Ctrl+Space still lists them, with "this" last.
TEST_F(PhpPlainCompletionTest, AMethodsVariablesComeFromTheModelWithoutATypedCharacter)
{
    const TNames aTexts = Collect(L"methodDollar", 0);
    ASSERT_FALSE(aTexts.empty());
    EXPECT_EQ(aTexts.back(), L"this");
    EXPECT_NE(std::find(aTexts.begin(), aTexts.end(), L"nWidth"), aTexts.end());
    EXPECT_NE(std::find(aTexts.begin(), aTexts.end(), L"_SERVER"), aTexts.end());
}

// The context keeps the variables of the innermost scope around the caret, in the stored order;
// a caret on a variable's own name stands in the scope that holds it.
TEST_F(PhpPlainCompletionTest, PrepareContextKeepsTheInnermostScopesVariables)
{
    const CTextPoint method = Place(L"methodDollar");
    // The stored tree keeps a scope's children by name.
    m_context.PrepareContext(L"PHP", method.x, method.y);
    EXPECT_EQ(m_context.GetScopeVariables(), (TNames{L"nHeight", L"nWidth"}));

    // In the name of $nWidth (two lines above the method's "echo $").
    m_context.PrepareContext(L"PHP", 11, method.y - 2);
    EXPECT_EQ(m_context.GetScopeVariables(), (TNames{L"nHeight", L"nWidth"}));

    const CTextPoint function = Place(L"globalFuncDollar");
    m_context.PrepareContext(L"PHP", function.x, function.y);
    EXPECT_EQ(m_context.GetScopeVariables(), (TNames{L"nCount", L"nHelperLocal"}));

    const CTextPoint top = Place(L"topLevel");
    m_context.PrepareContext(L"PHP", top.x, top.y);
    const TNames aTop = m_context.GetScopeVariables();
    EXPECT_NE(std::find(aTop.begin(), aTop.end(), L"gCounter"), aTop.end());
    EXPECT_NE(std::find(aTop.begin(), aTop.end(), L"gLabel"), aTop.end());
    EXPECT_EQ(std::find(aTop.begin(), aTop.end(), L"nWidth"), aTop.end());

    // The entries are variable entries of those names, in that order.
    m_context.PrepareContext(L"PHP", method.x, method.y);
    CACItemList aItems;
    m_context.AddVariableItems(aItems);
    EXPECT_EQ(Texts(aItems), (TNames{L"nHeight", L"nWidth"}));

    // Another language has no scopes here; a context without its document keeps nothing.
    m_context.PrepareContext(L"JS", method.x, method.y);
    EXPECT_EQ(m_context.GetScopeVariables(), TNames{});
    CSemanticACHandler unbound(&DocTest::Host());
    unbound.PrepareContext(L"PHP", method.x, method.y);
    EXPECT_EQ(unbound.GetScopeVariables(), TNames{});
    unbound.AddVariableItems(aItems);
    EXPECT_EQ(aItems.size(), 2u);
}

// The doc-comment handler the factory registered: first of the document's handlers, in context
// from just after "/**" up to the comment's closer, and there it offers the PHPDoc commands after
// "@" through the document's completion manager; outside the comment it offers none.
TEST_F(PhpPlainCompletionTest, AnAtSignInADocCommentOffersTheDocCommandsAndNowhereElse)
{
    auto pManager = std::dynamic_pointer_cast<IACManager>(m_pDocument->GetComponent(L"IACManager"));
    ASSERT_NE(pManager, nullptr);
    ASSERT_FALSE(pManager->GetHandlers().empty());
    std::shared_ptr<IACHandler> pDoc = pManager->GetHandlers().front();
    EXPECT_EQ(pDoc->GetName(), L"CPhpDocSemanticACHandler");
    EXPECT_EQ(pDoc->GetPriority(), 5);
    wchar_t chAt = L'@';
    wchar_t chDollar = L'$';
    EXPECT_TRUE(pDoc->IsTriggerChar(chAt));
    EXPECT_FALSE(pDoc->IsTriggerChar(chDollar));

    const CTextPoint docStart = Place(L"docStart");
    const CTextPoint docEnd = Place(L"docEnd");
    const struct
    {
        CTextPoint pt;
        bool bIn;
    } aPlaces[] = {
        {{3, 1}, true},                       // just after "/**"
        {{2, 1}, false},                      // inside the opener
        {docStart, true},                     // the summary
        {{1, docEnd.y - 1}, true},            // the "@param" line
        {{30, docEnd.y - 1}, true},           // its end
        {{docEnd.x + 2, docEnd.y}, false},    // after "*/"
        {Place(L"topDollar"), false},         // code
        {Place(L"methodDollar"), false},
    };
    for (const auto& place : aPlaces)
    {
        SCOPED_TRACE(std::to_string(place.pt.x) + "," + std::to_string(place.pt.y));
        EXPECT_EQ(pDoc->IsInContext(place.pt.x, place.pt.y), place.bIn);
        wchar_t ch = L'@';
        const TNames aTexts = Texts(pManager->GetItemsOnChar(ch, place.pt));
        const std::set<std::wstring> got(aTexts.begin(), aTexts.end());
        // Commands that are no PHP keywords, which plain code offers too.
        for (const wchar_t* szCommand : {L"param", L"author", L"deprecated", L"throws"})
            EXPECT_EQ(got.count(szCommand), place.bIn ? 1u : 0u) << Win::ToUtf8(szCommand);
    }
    // After an entry the doc-comment handler goes on with nothing.
    CACItemList aAfter;
    pDoc->CollectItemsAfterItem(aAfter, docStart.x, docStart.y, nullptr);
    EXPECT_TRUE(aAfter.empty());
}

// A method's handler needs a live item factory.
TEST_F(PhpPlainCompletionTest, AMethodsHandlerWithoutAnItemFactoryIsAnAccessViolation)
{
    EXPECT_THROW(TSemanticACHandlerPtr(new CPhpACEmptyCodePartInClassFunc(
                     m_pCodeStructure, Parser().GetDefRegions(), m_pReader, nullptr, &DocTest::Host(), &m_context)),
                 QM::Base::CAccessViolation);
}

} // namespace PlainCompletion
