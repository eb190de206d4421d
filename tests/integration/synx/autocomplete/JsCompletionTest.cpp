// JavaScript completion and function help in the running program: snippets inside a real-size
// script of a real view, the document's completion manager asked as the completion command asks
// it, its list judged by the entries that must and must not be in it, and the document's
// function-help manager asked at positions in calls. The built-in browser and Node.js objects
// come from the committed tables; the snippets' own functions reach the code model as any open
// document's do.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Lib/SynxBase/Reader.h"
#include "Quillmere/Components/ToolTip/QMToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/AutoComplete/js/JSFunctionDataHandler.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace DocTest;

namespace JsCompletionTests
{

using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;
using TNames = std::vector<std::wstring>;
using ProgramParser::Parser;
using ProgramParser::RunUntil;

CTree& JsTree()
{
    return *Parser().GetCodeStructure()->GetJsTree();
}

bool JsModelHolds(const std::wstring& sName)
{
    std::lock_guard lock(JsTree().m_cs);
    for (CTree::node* n = JsTree().GetRoot(); n; n = CTree::next(n))
        if (n->data.m_sName == sName)
            return true;
    return false;
}

// Ordinary functions around the snippet, so that it sits inside a script of a few hundred lines.
std::string Filler(const std::string& sPrefix, int nCount)
{
    std::string s;
    for (int i = 0; i < nCount; ++i)
    {
        const std::string n = std::to_string(i);
        s += "function " + sPrefix + "Total" + n + "(order, tax) {\n";
        s += "    var sum = 0;\n";
        s += "    for (var i = 0; i < order.length; i++) { sum += order[i].price * " + n + "; }\n";
        s += "    return sum + sum * tax / 100;\n";
        s += "}\n\n";
    }
    return s;
}

QM::Base::CTextPoint PointAt(const std::string& s, std::size_t nOffset)
{
    const std::string sBefore = s.substr(0, nOffset);
    const int y = int(std::count(sBefore.begin(), sBefore.end(), '\n'));
    const std::size_t nLineStart = sBefore.rfind('\n');
    const int x = int(nLineStart == std::string::npos ? nOffset : nOffset - nLineStart - 1);
    return {x, y};
}

struct SSnippetFile
{
    std::string sText;
    QM::Base::CTextPoint caret;
};

// The snippet between fillers, its "|" taken out as the caret.
SSnippetFile SnippetFile(const std::string& sSnippet)
{
    std::string s = Filler("head", 30) + sSnippet + "\n\n" + Filler("tail", 20);
    const std::size_t nCaret = s.find('|');
    s.erase(nCaret, 1);
    return {s, PointAt(s, nCaret)};
}

std::string Joined(const TNames& aNames)
{
    std::string s;
    for (const std::wstring& sName : aNames)
        s += (s.empty() ? "" : " ") + Win::ToUtf8(sName);
    return s;
}

bool Holds(const TNames& aTexts, const std::wstring& s)
{
    return std::find(aTexts.begin(), aTexts.end(), s) != aTexts.end();
}

class JsCompletion : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        // The program reads its tables at the idle moment after a document opened.
        ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
        ASSERT_TRUE(RunUntil([] { return JsModelHolds(L"getElementById") && JsModelHolds(L"CSSStyleDeclaration"); }));
    }

    std::shared_ptr<QM::SyntaxParser::ISynxDocument> ParserDocument(CQuillmereDoc* pDoc)
    {
        return Parser().GetSynxDocManager()->GetDocument(pDoc);
    }

    static TNames Texts(QM::SyntaxParser::IACManager& manager, wchar_t ch, const QM::Base::CTextPoint& caret)
    {
        return ProgramParser::ListTexts(manager, ch, caret);
    }

    // The list at the snippet's caret, once the document's parse and the code model have settled
    // (aWaitFor in the list, or a moment when nothing is awaited).
    TNames ListFor(const std::string& sSnippet, wchar_t ch, const TNames& aWaitFor)
    {
        const SSnippetFile file = SnippetFile(sSnippet);
        CQuillmereDoc* pDoc = Open(L"snippet.js", file.sText);
        if (!pDoc)
            return {L"(the file did not open)"};
        auto pDocument = ParserDocument(pDoc);
        auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
        PutCaret(pDoc, file.caret.x, file.caret.y);
        RunUntil([&] {
            return pDocument->GetStructuresKeeper()->GetLanguageAt(file.caret.x, file.caret.y) == L"JS";
        });
        const auto hasAll = [&] {
            const TNames aTexts = Texts(*pManager, ch, file.caret);
            return std::all_of(aWaitFor.begin(), aWaitFor.end(), [&](const std::wstring& s) { return Holds(aTexts, s); });
        };
        if (aWaitFor.empty())
            RunUntil([] { return false; }, 700);
        else
            RunUntil(hasAll, 5000);
        const TNames aTexts = Texts(*pManager, ch, file.caret);
        pDoc->Close();
        return aTexts;
    }
};

// A class of the code model whose parents lead back to it, as a broken cache or a table could
// have it: its members list once, and a member it lacks ends the lookup.
class CCircleOfParents
{
public:
    CCircleOfParents()
    {
        QM::SyntaxParser::CDefRegions& regions = *Parser().GetDefRegions();
        const auto* pClass = regions.m_pJs->m_pFunction->m_pName2;
        const auto* pVar = regions.m_pJs->m_pVar->m_pName;
        m_pA = Add(JsTree().GetRoot(), L"CircleA", pClass, L"", {L"CircleB"});
        m_pB = Add(JsTree().GetRoot(), L"CircleB", pClass, L"", {L"CircleA"});
        Add(m_pA, L"ownOfA", pVar, L"String", {});
        Add(m_pB, L"ownOfB", pVar, L"CircleA", {});
    }
    ~CCircleOfParents()
    {
        JsTree().Erase(m_pA);
        JsTree().Erase(m_pB);
    }

private:
    static CTree::node* Add(CTree::node* pParent, const wchar_t* szName, const QM::SyntaxParser::ISynRegion* pRegion,
                            const wchar_t* szType, std::vector<std::wstring> aBases)
    {
        QM::SyntaxParser::CPhpMember member(szName, pRegion);
        QM::SyntaxParser::SPhpMemberInfo info;
        info.m_sType = szType;
        info.m_aBases = std::move(aBases);
        member.m_Info = info;
        return JsTree().InsertMember(pParent, std::move(member));
    }

    CTree::node* m_pA = nullptr;
    CTree::node* m_pB = nullptr;
};

TEST_F(JsCompletion, TheManagersListOffersWhatTheChainOrTheCodeAtTheCaretCalls)
{
    const CCircleOfParents circle;
    struct SCase
    {
        const char* pName;
        const char* pSnippet;
        wchar_t ch;
        TNames must;
        TNames mustNot;
        bool bEmpty = false;
    };
    const SCase aCases[] = {
        {"this. in a constructor offers the members of its class",
         "function Car(n) {\n    this.wheels = n;\n    this.|\n}\nCar.prototype.drive = function (to) {};", L'.',
         {L"wheels", L"drive"}, {L"getElementById", L"function"}},
        {"this. outside every function offers nothing at all", "var q = 1;\nthis.|", L'.', {}, {L"q"}, true},
        {"document. offers the document's members", "document.|", L'.', {L"getElementById", L"createElement"},
         {L"getContext", L"function"}},
        {"a call of getElementById on document offers an element's members", "document.getElementById('x').|", L'.',
         {L"getAttribute", L"setAttribute"}, {L"createElement", L"function"}},
        {"style of a typed element offers the style properties",
         "var el = document.getElementById('x');\nel.style.|", L'.', {L"color", L"backgroundColor"},
         {L"getAttribute"}},
        {"an index of getElementsByTagName offers an element's members", "document.getElementsByTagName('a')[0].|",
         L'.', {L"getAttribute"}, {L"item", L"createElement"}},
        {"console. offers the console's methods", "console.|", L'.', {L"log", L"error"}, {L"getAttribute"}},
        {"process. offers the process's members", "process.|", L'.', {L"cwd", L"exit"}, {L"log"}},
        {"plain words inside a string offer nothing", "var s = 'abc |';", 0, {}, {L"function", L"s"}, true},
        {"a dotted chain inside a string is still typed, without globals or keywords", "var s = 'document.|';",
         L'.', {L"getElementById"}, {L"function", L"window"}},
        {"plain code offers the names in scope, the globals and the keywords", "var total = 1;\n|", 0,
         {L"total", L"headTotal3", L"function", L"var", L"document"}, {L"getAttribute"}},
        {"a class whose parents lead back to it lists each member once", "var c = new CircleA();\nc.|", L'.',
         {L"ownOfA", L"ownOfB"}, {L"getAttribute"}},
        {"and a member none of the circle has ends the lookup", "var c = new CircleA();\nc.nowhere.|", L'.', {},
         {L"ownOfA", L"ownOfB"}},
        {"a comment offers nothing", "var seen = 1;\n// see document.|", L'.', {}, {L"getElementById"}, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        const TNames aTexts = ListFor(c.pSnippet, c.ch, c.must);
        for (const std::wstring& s : c.must)
            EXPECT_TRUE(Holds(aTexts, s)) << Win::ToUtf8(s) << " missing from: " << Joined(aTexts);
        for (const std::wstring& s : c.mustNot)
            EXPECT_FALSE(Holds(aTexts, s)) << Win::ToUtf8(s) << " offered in: " << Joined(aTexts);
        if (c.bEmpty)
        {
            EXPECT_TRUE(aTexts.empty()) << Joined(aTexts);
        }
        if (std::string(c.pName).find("once") != std::string::npos)
        {
            EXPECT_EQ(std::count(aTexts.begin(), aTexts.end(), L"ownOfA"), 1) << Joined(aTexts);
        }
    }
}

TEST_F(JsCompletion, TheScriptsOfPagesCompleteAsScriptsDo)
{
    struct SCase
    {
        const wchar_t* szFile;
        const char* pText;
        const char* pNeedle;
    };
    const SCase aCases[] = {
        {L"page.html", "<html><body>\n<script>\nvar el = document.getElementById('x');\nel.|\n</script>\n</body></html>\n",
         "el."},
        {L"page.php",
         "<?php $title = 'x'; ?>\n<html><body>\n<script>\ndocument.getElementById('x').|\n</script>\n</body></html>\n",
         "')."},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szFile));
        std::string sText = c.pText;
        const std::size_t nCaret = sText.find('|');
        sText.erase(nCaret, 1);
        const QM::Base::CTextPoint caret = PointAt(sText, nCaret);
        CQuillmereDoc* pDoc = Open(c.szFile, sText);
        ASSERT_NE(pDoc, nullptr);
        auto pDocument = ParserDocument(pDoc);
        auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
        PutCaret(pDoc, caret.x, caret.y);
        TNames aTexts;
        RunUntil([&] {
            aTexts = Texts(*pManager, L'.', caret);
            return Holds(aTexts, L"getAttribute");
        });
        EXPECT_TRUE(Holds(aTexts, L"getAttribute")) << Joined(aTexts);
        EXPECT_FALSE(Holds(aTexts, L"createElement")) << Joined(aTexts);
        pDoc->Close();
    }
}

class JsFunctionHelp : public JsCompletion
{
protected:
    QM::SyntaxParser::IFunctionHelpTTManager* HelpOf(CQuillmereDoc* pDoc)
    {
        return dynamic_cast<QM::SyntaxParser::IFunctionHelpTTManager*>(
            ParserDocument(pDoc)->GetComponent(L"IFunctionHelpTTManager").get());
    }
};

TEST_F(JsFunctionHelp, TheCallAtAPositionShowsItsSignatureWithTheArgumentThereInBoldAndEscaped)
{
    const std::string sScript = Filler("head", 10) +
                                "var el = document.getElementById('main');\n"
                                "window.addEventListener('load', function () {});\n"
                                "function Shape(w, h) {\n"
                                "    this.resize(w, h);\n"
                                "}\n"
                                "Shape.prototype.resize = function (width, height) {};\n" +
                                Filler("tail", 10);
    CQuillmereDoc* pDoc = Open(L"help.js", sScript);
    ASSERT_NE(pDoc, nullptr);
    auto* pHelp = HelpOf(pDoc);
    ASSERT_NE(pHelp, nullptr);
    const auto Find = [&](const std::string& sNeedle, int nOffset) {
        return PointAt(sScript, sScript.find(sNeedle) + std::size_t(nOffset));
    };
    // The script's functions reach the code model half a second after its parse.
    ASSERT_TRUE(RunUntil([&] { return JsModelHolds(L"Shape"); }));
    // What a constructor's scope holds when its prototype is typed by a class: "this" with a
    // typed "prototype" below the constructor, and the class with its own signature of the
    // method.
    QM::SyntaxParser::CDefRegions& regions = *Parser().GetDefRegions();
    const auto* pVar = regions.m_pJs->m_pVar->m_pName;
    const auto Add = [&](CTree::node* pParent, const wchar_t* szName, const QM::SyntaxParser::ISynRegion* pRegion,
                         QM::SyntaxParser::SPhpMemberInfo info) {
        QM::SyntaxParser::CPhpMember member(szName, pRegion);
        member.m_Info = info;
        return JsTree().InsertMember(pParent, std::move(member));
    };
    CTree::node* pShape = JsTree().FindMember(QM::SyntaxParser::MakeMemberProbe(L"Shape", regions.m_pJs->m_pFunction->m_pName));
    ASSERT_NE(pShape, nullptr);
    QM::SyntaxParser::SPhpMemberInfo typed;
    typed.m_sType = L"HelpOwner";
    CTree::node* pThis = Add(pShape, L"this", pVar, {});
    Add(pThis, L"prototype", pVar, typed);
    CTree::node* pOwner = Add(JsTree().GetRoot(), L"HelpOwner", regions.m_pJs->m_pFunction->m_pName2, {});
    QM::SyntaxParser::SPhpMemberInfo owned;
    owned.m_sReturnType = L"Owned";
    owned.m_aParams = {L"sx", L"sy"};
    Add(pOwner, L"resize", regions.m_pJs->m_pFunction->m_pName, owned);
    // The owner is asked where the call's name starts.
    const QM::Base::CTextPoint ownerAt = Find("resize(w, ", 0);
    const QM::Base::CTextPoint argumentAt = Find("resize(w, ", 10);
    EXPECT_EQ(Win::ToUtf8(pHelp->GetFunctionName(ownerAt.x, ownerAt.y)), "HelpOwner");
    struct SCase
    {
        const char* pWhere;
        const char* pNeedle;
        int nOffset;
        bool bStrict;
        // The start of the text; empty: no help.
        const char* pStart;
        // Must appear in the text / must not.
        const char* pHas;
        const char* pHasNot;
    };
    const SCase aCases[] = {
        {"right after the bracket the first parameter is bold", "getElementById(", 15, true,
         "DOMElement getElementById (<b>elementId: string</b>)<br>", "Definition:", nullptr},
        {"on the name, asked strictly, there is no help", "getElementById(", 3, true, "", nullptr, nullptr},
        {"on the name under the mouse the call is found by its name", "getElementById(", 3, false,
         "DOMElement getElementById (elementId: string)<br>", nullptr, "<b>"},
        {"the second argument of a table method is bold, and the markup of the table is escaped",
         "addEventListener('load', ", 25, true, "", "<b>listener: (this: ", "<K"},
        {"the text of the table's definition keeps its generic as text", "addEventListener('load', ", 25, true, "",
         "&lt;K extends", nullptr},
        {"this. in a constructor finds the method of its prototype's class", "resize(w, ", 10, true,
         "Owned resize (sx, <b>sy</b>)<br>", nullptr, nullptr},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pWhere);
        const QM::Base::CTextPoint pt = Find(c.pNeedle, c.nOffset);
        const std::string sText = Win::ToUtf8(pHelp->GetFunctionHelp(pt.x, pt.y, L"", c.bStrict).m_sText);
        if (std::string(c.pStart).empty() && !c.pHas)
        {
            EXPECT_EQ(sText, "");
            continue;
        }
        if (*c.pStart == ' ')
        {
            EXPECT_NE(sText.find(c.pStart), std::string::npos) << sText;
        }
        else
        {
            EXPECT_EQ(sText.rfind(c.pStart, 0), 0u) << sText;
        }
        if (c.pHas)
        {
            EXPECT_NE(sText.find(c.pHas), std::string::npos) << sText;
        }
        if (c.pHasNot)
        {
            EXPECT_EQ(sText.find(c.pHasNot), std::string::npos) << sText;
        }
    }
    JsTree().Erase(pOwner);
    JsTree().Erase(pThis);
    // Without the owner every member of the name is a candidate: the script's own is the last.
    const std::string sPlain = Win::ToUtf8(pHelp->GetFunctionHelp(argumentAt.x, argumentAt.y, L"", true).m_sText);
    EXPECT_EQ(Win::ToUtf8(pHelp->GetFunctionName(ownerAt.x, ownerAt.y)), "");
    EXPECT_NE(sPlain.find(" resize (width, <b>height</b>)<br>"), std::string::npos) << sPlain;
    pDoc->Close();
}

TEST_F(JsFunctionHelp, ACallWithNoViewToAnchorItsTooltipInIsNoCallToShow)
{
    // A script parsed from a reader alone: its calls are stored, no view shows it.
    auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
    pReader->SetText(L"plot(1, 2);\n");
    auto pDocument = Parser().GetSynxDocManager()->CreateLanguageDocument(pReader, L"JS");
    ASSERT_NE(pDocument, nullptr);
    pDocument->Parse(true);
    ASSERT_TRUE(RunUntil(
        [&] { return pDocument->GetStructuresKeeper()->GetFunctionCallAt(L"JS", {8, 0}, true).m_sName == L"plot"; }));
    QM::SyntaxParser::CJSFunctionDataHandler handler(nullptr, Parser().GetDefRegions(), Parser().GetCodeStructure(),
                                                     pDocument.get());
    EXPECT_EQ(handler.GetPriority(), 0);
    EXPECT_FALSE(handler.IsInCall(8, 0, true));
    EXPECT_FALSE(handler.IsInCall(2, 0, false));
    EXPECT_EQ(handler.GetToolTip(), L"");
    EXPECT_THROW(handler.GetCallStart(), QM::Base::CCriticalError);
    // Nor does the view of another document anchor it, though a call stands at the same place.
    CQuillmereDoc* pOther = Open(L"other.js", "plot(1, 2);\n");
    ASSERT_NE(pOther, nullptr);
    QM::SyntaxParser::CJSFunctionDataHandler inProgram(&Host(), Parser().GetDefRegions(), Parser().GetCodeStructure(),
                                                       pDocument.get());
    EXPECT_FALSE(inProgram.IsInCall(8, 0, true));
    EXPECT_EQ(inProgram.GetToolTip(), L"");
    pDocument->Close();
}

// Typed as the user types: the signature's tooltip comes with "(" and goes once the caret has
// left the call, also when the character after the call opens the completion list at once.
TEST_F(JsFunctionHelp, TheTypedCallsTooltipGoesOnceTheCaretLeavesTheCallWhetherOrNotAListOpens)
{
    struct SCase
    {
        const char* szWhat;
        std::string sAfterCall;
        bool bListOpens;
    };
    const SCase aCases[] = {
        {"a statement's end", ";", false},
        {"a member chain opening the list", ".getA", true},
        {"a member chain opening the list, nothing typed after it", ".", true},
    };
    auto* pTips = dynamic_cast<CToolTipManager*>(Host().GetMainFrame()->GetToolTipManager());
    ASSERT_NE(pTips, nullptr);
    const auto HelpText = [&]
    {
        CToolTip* pWindow = pTips->GetToolTipSet()->GetCurrentWindow();
        return pTips->IsVisible() && pWindow ? Win::ToUtf8(pWindow->GetHtml()) : std::string();
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        const SSnippetFile file = SnippetFile("|");
        CQuillmereDoc* pDoc = Open(L"typed.js", file.sText);
        ASSERT_NE(pDoc, nullptr);
        pTips->Hide();
        PutCaret(pDoc, file.caret.x, file.caret.y);
        ASSERT_TRUE(RunUntil([&] {
            return ParserDocument(pDoc)->GetStructuresKeeper()->GetLanguageAt(file.caret.x, file.caret.y) == L"JS";
        }));
        // One key at a time with the event loop running between keys, as between a user's
        // keys: the parse and the list's delay may fire in the middle of the typing.
        const auto TypeSlowly = [&](const std::string& sKeys)
        {
            for (char ch : sKeys)
            {
                Type(ViewOf(pDoc), std::string(1, ch));
                Pump(60);
            }
        };
        TypeSlowly("  var e = document.getElementById(");
        EXPECT_TRUE(RunUntil([&] { return HelpText().find("getElementById (") != std::string::npos; }, 5000))
            << HelpText();
        TypeSlowly("'x')" + c.sAfterCall);
        // Past the typing's parse and the list's delay.
        Pump(1500);
        // The completion list is the one window up beside the frame once the tip has gone.
        const auto aTops = QApplication::topLevelWidgets();
        EXPECT_EQ(std::any_of(aTops.begin(), aTops.end(),
                              [](QWidget* w) { return w->isVisible() && !qobject_cast<QMainWindow*>(w); }),
                  c.bListOpens);
        EXPECT_EQ(HelpText().find("getElementById ("), std::string::npos) << HelpText();
        pTips->Hide();
        pDoc->Close();
    }
}

} // namespace JsCompletionTests
