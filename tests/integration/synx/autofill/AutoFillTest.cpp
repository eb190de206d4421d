// Semantic auto-fill in the running program: what typing into each kind of document adds around
// the typed character, through the view window of a real-size file, with the handlers the
// document factories gave the document; one undo step per change; nothing in a read-only range;
// nothing at all with "Auto fill" off; and a seeded run of random typing against a model of the
// bracket and quote rules.
#include "tests/integration/synx/autofill/AutoFillKit.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SyntaxParser/ISemanticAFManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace AutoFillTest
{

using namespace AutoFillKit;
using QM::SyntaxParser::ISemanticAFHandler;
using QM::SyntaxParser::ISemanticAFManager;

// A text with its caret marked by "|", what is typed there ("\n" Return, "\b" Ctrl+Z), and the
// text with the caret after it. bAtStart / bAtEnd put the text at the very start or end of the
// file; bSpaces indents with spaces instead of tabs.
struct SCase
{
    const char* szWhat;
    const wchar_t* szFile;
    const wchar_t* szText;
    const wchar_t* szTyped;
    const wchar_t* szResult;
    bool bAtStart = false;
    bool bAtEnd = false;
    bool bSpaces = false;
};

std::vector<SCase> Cases()
{
    return {
        // Closing tags.
        {"an opening tag gets its closing tag behind the caret", L"page.html", L"<div class=\"x\"|", L">",
         L"<div class=\"x\">|</div>"},
        {"a tag in capitals keeps its letters", L"page.html", L"<DIV Class=\"a\"|", L">", L"<DIV Class=\"a\">|</DIV>"},
        {"a void element gets none", L"page.html", L"<br|", L">", L"<br>|"},
        {"a void element in any case gets none", L"page.html", L"<IMG src=\"a.png\"|", L">", L"<IMG src=\"a.png\">|"},
        {"option is among the void elements", L"page.html", L"<select><option|", L">", L"<select><option>|"},
        {"a tag ending in a slash gets none", L"page.html", L"<span /|", L">", L"<span />|"},
        {"a namespace prefix stays in the name", L"page.html", L"<svg:rect|", L">", L"<svg:rect>|</svg:rect>"},
        {"an end tag gets none", L"page.html", L"<p><b>x</b|", L">", L"<p><b>x</b>|"},
        {"a comment gets none", L"page.html", L"<!-- note --|", L">", L"<!-- note -->|"},
        {"the innermost open tag is closed", L"page.html", L"<ul><li><a href=\"#\">x</a><em|", L">",
         L"<ul><li><a href=\"#\">x</a><em>|</em>"},
        {"text without a \"<\" gets none", L"page.html", L"a -|", L">", L"a ->|"},
        {"a tag opened five lines above is found", L"page.html", L"<div\n\n\n\n\nid=\"a\"|", L">",
         L"<div\n\n\n\n\nid=\"a\">|</div>"},
        {"a tag opened six lines above is not", L"page.html", L"<div\n\n\n\n\n\nid=\"a\"|", L">",
         L"<div\n\n\n\n\n\nid=\"a\">|"},
        {"in XML every element is closed", L"data.xml", L"<br|", L">", L"<br>|</br>"},
        {"an XML name keeps its prefix", L"data.xml", L"<x:item id=\"1\"|", L">", L"<x:item id=\"1\">|</x:item>"},
        {"the HTML of a PHP page is closed", L"page.php", L"?>\n<div class=\"x\"|\n<?php", L">",
         L"?>\n<div class=\"x\">|</div>\n<?php"},
        {"PHP code is not", L"page.php", L"$a = $b-|;", L">", L"$a = $b->|;"},
        {"typing a whole tag leaves the closing tag after the caret", L"page.html", L"|", L"<div class=\"x\">",
         L"<div class=\"x\">|</div>"},

        // Bracket pairs.
        {"before a line end", L"app.js", L"f|", L"(", L"f(|)"},
        {"before a space", L"app.js", L"f| x", L"(", L"f(|) x"},
        {"before a tab", L"app.js", L"f|\tx", L"(", L"f(|)\tx"},
        {"before a closing square bracket", L"app.js", L"a[f|]", L"(", L"a[f(|)]"},
        {"before a closing bracket", L"app.js", L"g(f|)", L"(", L"g(f(|))"},
        {"before a closing brace", L"app.js", L"{ f|}", L"(", L"{ f(|)}"},
        {"before a letter nothing is added", L"app.js", L"|x", L"(", L"(|x"},
        {"square brackets", L"app.js", L"a = |", L"[", L"a = [|]"},
        {"a closing bracket types over the same one", L"app.js", L"f(|)", L")", L"f()|"},
        {"before anything else it is typed", L"app.js", L"f(|x", L")", L"f()|x"},
        {"a pair typed whole stays one pair", L"app.js", L"f|", L"()", L"f()|"},
        {"at the end of the file the line end follows", L"app.js", L"f|", L"(", L"f(|)", false, true},
        {"at the end of the file there is nothing to type over", L"app.js", L"(|", L")", L"()|", false, true},
        {"braces pair in a page", L"page.html", L"<p>|", L"{", L"<p>{|}"},
        {"a PHP call", L"page.php", L"echo strlen|;", L"(", L"echo strlen(|;"},

        // Quotes.
        {"a quote at a line end opens a string", L"app.js", L"s = |", L"'", L"s = '|'"},
        {"the closing quote only moves past the other", L"app.js", L"s = |", L"''", L"s = ''|"},
        {"a double quote before a space", L"app.js", L"s = | + t", L"\"", L"s = \"|\" + t"},
        {"a quote that closes a string is not paired", L"app.js", L"s = 'a|", L"'", L"s = 'a'|"},
        {"a quote before a letter is not paired", L"app.js", L"s = |x", L"'", L"s = '|x"},
        {"an apostrophe inside a double-quoted string counts", L"app.js", L"s = \"it's\"; t = |", L"'",
         L"s = \"it's\"; t = '|"},
        {"a double quote on the first line at column 0", L"app.js", L"|", L"\"", L"\"|\"", true},
        {"a PHP string before a semicolon is not paired", L"page.php", L"echo |;", L"'", L"echo '|;"},

        // Code blocks.
        {"a brace at a line end opens a block", L"app.js", L"\tif (a) |", L"{", L"\tif (a) {\n\t\t|\n\t}"},
        {"with spaces the block is indented with spaces", L"app.js", L"\tif (a) |", L"{",
         L"\tif (a) {\n        |\n    }", false, false, true},
        {"blanks after the caret stay after the block", L"app.js", L"if (a) |  ", L"{", L"if (a) {\n\t|\n}  "},
        {"a brace before code opens none", L"app.js", L"if (a) | x", L"{", L"if (a) {| x"},
        {"a style rule", L"site.css", L"a.b |", L"{", L"a.b {\n\t|\n}"},
        {"a PHP function body", L"page.php", L"function f() |", L"{", L"function f() {\n\t|\n}"},

        // Documentation comments.
        {"a function gets its parameters and return", L"page.php", L"/*|\nfunction f($a, $b) {\n}", L"*",
         L"/**\n* |\n* @param undefined $a\n* @param undefined $b\n* \n* @return\n*/\nfunction f($a, $b) {\n}"},
        {"an indented method gets the indentation", L"page.php",
         L"class K {\n\t/*|\n\tpublic function m(array $list) {\n\t}\n}", L"*",
         L"class K {\n\t/**\n\t* |\n\t* @param undefined $list\n\t* \n\t* @return\n\t*/\n"
         L"\tpublic function m(array $list) {\n\t}\n}"},
        {"a variable gets @var", L"page.php", L"/*|\n$count = 0;", L"*", L"/**\n* \n* @var |\n* \n*/\n$count = 0;"},
        {"anything else gets an empty block", L"page.php", L"/*|\nclass A {\n}", L"*",
         L"/**\n* |\n*/\nclass A {\n}"},
        {"a comment already there gets nothing", L"page.php", L"/*|\n * kept\n */\n$a = 1;", L"*",
         L"/**|\n * kept\n */\n$a = 1;"},
        {"Return inside a doc comment starts the line", L"page.php", L"/**\n * text|\n */\n$a = 1;", L"\n",
         L"/**\n * text\n * |\n */\n$a = 1;"},
        {"Return outside one adds nothing", L"page.php", L"$a = 1;|", L"\n", L"$a = 1;\n|"},
        {"typed whole above a function", L"page.php", L"|\nfunction f($a, $b) {\n}", L"/**",
         L"/**\n* |\n* @param undefined $a\n* @param undefined $b\n* \n* @return\n*/\nfunction f($a, $b) {\n}"},
    };
}

class AutoFillTest : public DocTest::CDocFixture
{
protected:
    // Opens a real-size file of the case's kind with the case's text in it.
    std::unique_ptr<CCaseDocument> OpenCase(const wchar_t* szFile, const std::wstring& sText, bool bAtStart = false,
                                            bool bAtEnd = false)
    {
        const SBulk bulk = BulkFor(szFile, bAtStart, bAtEnd);
        const SMarked marked = Unmark(sText);
        // A name of its own: a file open already would be found instead.
        CQuillmereDoc* pHost = Open(std::to_wstring(++m_nOpened) + L"-" + szFile, CCaseDocument::Bytes(bulk, marked));
        if (!pHost)
            return nullptr;
        return std::make_unique<CCaseDocument>(pHost, bulk, marked);
    }

    // Closes every document without questions.
    static void CloseAll()
    {
        for (Win::POSITION pos = DocTest::Host().GetFirstDocTemplatePosition(); pos;)
            if (QM::SDK::IDocTemplate* pTemplate = DocTest::Host().GetNextDocTemplate(pos))
                pTemplate->CloseAllDocuments(false);
        DocTest::Pump(10);
    }

    static std::shared_ptr<ISemanticAFManager> ManagerOf(const CCaseDocument& document)
    {
        return std::dynamic_pointer_cast<ISemanticAFManager>(document.Document()->GetComponent(L"ISemanticAFManager"));
    }

    int m_nOpened = 0;
};

TEST_F(AutoFillTest, TypingInEachKindOfDocumentFillsInWhatItsHandlersAdd)
{
    for (const SCase& c : Cases())
    {
        SCOPED_TRACE(c.szWhat);
        const CPrefScope spaces(L"editor_indentwithspaces", c.bSpaces ? 1 : 0);
        auto pDocument = OpenCase(c.szFile, c.szText, c.bAtStart, c.bAtEnd);
        ASSERT_NE(pDocument, nullptr);
        pDocument->Type(c.szTyped);
        EXPECT_EQ(Win::ToUtf8(pDocument->CaseText()), Win::ToUtf8(c.szResult));
        pDocument.reset();
        CloseAll();
    }
}

// Each fill is one undo step after the typed character's: the first undo takes the fill back
// and leaves the character with the caret behind it.
TEST_F(AutoFillTest, EachFillIsOneUndoStepOfItsOwn)
{
    // The result here is the text after the first undo.
    const SCase aCases[] = {
        {"closing tag", L"page.html", L"<div|", L">", L"<div>|"},
        {"bracket pair", L"app.js", L"f|", L"(", L"f(|"},
        {"type-over", L"app.js", L"f(|)", L")", L"f()|)"},
        {"quote pair", L"app.js", L"s = |", L"\"", L"s = \"|"},
        {"code block", L"app.js", L"if (a) |", L"{", L"if (a) {|"},
        {"doc block", L"page.php", L"/*|\n$a = 1;", L"*", L"/**|\n$a = 1;"},
        {"doc line", L"page.php", L"/**\n * a|\n */", L"\n", L"/**\n * a\n |\n */"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        auto pDocument = OpenCase(c.szFile, c.szText);
        ASSERT_NE(pDocument, nullptr);
        pDocument->Type(c.szTyped);
        EXPECT_NE(Unmark(pDocument->CaseText()).sText, Unmark(c.szResult).sText);
        pDocument->Type(L"\b");
        EXPECT_EQ(Win::ToUtf8(pDocument->CaseText()), Win::ToUtf8(c.szResult));
        pDocument->Type(L"\b");
        EXPECT_EQ(Win::ToUtf8(Unmark(pDocument->CaseText()).sText), Win::ToUtf8(Unmark(c.szText).sText));
        EXPECT_TRUE(pDocument->BulkIntact());
        pDocument.reset();
        CloseAll();
    }
}

TEST_F(AutoFillTest, NothingChangesInAReadOnlyRange)
{
    auto pDocument = OpenCase(L"app.js", L"f(|)");
    ASSERT_NE(pDocument, nullptr);
    QM::Editor::IViewEdit* pEdit = pDocument->View()->GetViewEdit();
    QM::Editor::CTextIterator from = pEdit->GetDocBuffer()->Begin();
    from.SetPos(0, pDocument->FirstLine());
    QM::Editor::CTextIterator to = from;
    to.SetPos(3, pDocument->FirstLine());
    pEdit->GetReadOnlyManager()->AddRange(QM::Editor::SDocRange(from, to));
    for (const wchar_t* szTyped : {L"(", L")", L"'", L"{"})
    {
        pDocument->Type(szTyped);
        EXPECT_EQ(Win::ToUtf8(pDocument->CaseText()), "f(|)");
    }
    EXPECT_TRUE(pDocument->BulkIntact());
}

// Notes what it is asked and answers as told.
class CSpyHandler : public ISemanticAFHandler
{
public:
    explicit CSpyHandler(bool bAnswer) : m_bAnswer(bAnswer) {}
    bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator&) override
    {
        m_sSeen += ch;
        return m_bAnswer;
    }
    bool m_bAnswer;
    std::wstring m_sSeen;
};

TEST_F(AutoFillTest, WithAutoFillOffNoHandlerIsAsked)
{
    auto pDocument = OpenCase(L"page.php", L"$a = |");
    ASSERT_NE(pDocument, nullptr);
    auto pSpy = std::make_shared<CSpyHandler>(false);
    ManagerOf(*pDocument)->AddHandler(pSpy);
    {
        const CPrefScope off(L"editor_autofill", 0);
        pDocument->Type(L"f('x");
        EXPECT_EQ(Win::ToUtf8(pDocument->CaseText()), "$a = f('x|");
        EXPECT_EQ(pSpy->m_sSeen, L"");
    }
    pDocument->Type(L")");
    EXPECT_EQ(pSpy->m_sSeen, L")");
    ManagerOf(*pDocument)->RemoveHandler(pSpy);
}

// The first handler that takes a character ends the round: a handler registered after the
// document's own is asked only when none of them took the character, and the closing-tag handler
// takes every ">" of markup, whether or not it closed a tag.
TEST_F(AutoFillTest, TheFirstHandlerThatTakesTheCharacterEndsTheRound)
{
    auto pDocument = OpenCase(L"page.php", L"$a = $b|\n?>\n<p>text\n<?php");
    ASSERT_NE(pDocument, nullptr);
    auto pFirst = std::make_shared<CSpyHandler>(true);
    auto pSecond = std::make_shared<CSpyHandler>(false);
    ManagerOf(*pDocument)->AddHandler(pFirst);
    ManagerOf(*pDocument)->AddHandler(pSecond);
    // Nobody of the document's takes these; the first spy does.
    pDocument->Type(L"-x>");
    EXPECT_EQ(pFirst->m_sSeen, L"-x>");
    EXPECT_EQ(pSecond->m_sSeen, L"");
    // A bracket pair is taken by the document's own handler.
    pDocument->Type(L"(");
    EXPECT_EQ(pFirst->m_sSeen, L"-x>");
    // In the page's text a ">" is the closing-tag handler's even with no tag to close.
    DocTest::PutCaret(pDocument->Host(), 7, pDocument->FirstLine() + 2);
    pDocument->Type(L" -->");
    EXPECT_EQ(pFirst->m_sSeen, L"-x> --");
    ManagerOf(*pDocument)->RemoveHandler(pFirst);
    ManagerOf(*pDocument)->RemoveHandler(pSecond);
    pFirst.reset();
    EXPECT_EQ(Win::ToUtf8(pDocument->CaseText()), "$a = $b-x>()\n?>\n<p>text -->|\n<?php");
}

// Fails on every character.
class CFailingHandler : public ISemanticAFHandler
{
public:
    bool OnChar(wchar_t, const QM::Editor::CViewTextIterator&) override
    {
        throw QM::Base::CCriticalError(L"broken handler", __LINE__, __FILE__);
    }
};

// The manager's list: a handler added twice is asked twice and removed from both places at once;
// a handler that fails ends the round (the typing hook lets the failure go) and the character
// stays typed.
TEST_F(AutoFillTest, TheManagersListAndAFailingHandler)
{
    auto pDocument = OpenCase(L"app.js", L"x = |");
    ASSERT_NE(pDocument, nullptr);
    auto pManager = ManagerOf(*pDocument);
    auto pSpy = std::make_shared<CSpyHandler>(false);
    pManager->AddHandler(pSpy);
    pManager->AddHandler(pSpy);
    pDocument->Type(L"-");
    EXPECT_EQ(pSpy->m_sSeen, L"--");
    pManager->RemoveHandler(pSpy);
    pDocument->Type(L"-");
    EXPECT_EQ(pSpy->m_sSeen, L"--");

    auto pFailing = std::make_shared<CFailingHandler>();
    pManager->AddHandler(pFailing);
    pManager->AddHandler(pSpy);
    pDocument->Type(L"-");
    EXPECT_EQ(pSpy->m_sSeen, L"--");
    EXPECT_EQ(Win::ToUtf8(pDocument->CaseText()), "x = ---|");
    // The document's own handlers come first and still work.
    pDocument->Type(L"(");
    EXPECT_EQ(Win::ToUtf8(pDocument->CaseText()), "x = ---(|)");
    pManager->RemoveHandler(pFailing);
    pManager->RemoveHandler(pSpy);
}

// A model of the pair rules on one line: what the bracket and quote handlers of a script make of
// each typed character, and what one undo right after a fill gives back.
struct SLineModel
{
    std::wstring sLine;
    int nCaret = 0;

    static bool Follows(wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L']' || ch == L')' || ch == L'}'; }
    wchar_t After() const { return nCaret < static_cast<int>(sLine.size()) ? sLine[nCaret] : L'\n'; }

    // Types ch; true when a handler changed the text after it.
    bool Type(wchar_t ch)
    {
        sLine.insert(sLine.begin() + nCaret, ch);
        ++nCaret;
        const bool bFollower = Follows(After()) || After() == L'\n';
        if (ch == L'(' || ch == L'[')
        {
            if (!bFollower)
                return false;
            sLine.insert(sLine.begin() + nCaret, ch == L'(' ? L')' : L']');
            return true;
        }
        if (ch == L')' || ch == L']' || ch == L'\'' || ch == L'"')
            if (After() == ch)
            {
                sLine.erase(sLine.begin() + nCaret);
                return true;
            }
        if ((ch == L'\'' || ch == L'"') && bFollower &&
            std::count(sLine.begin(), sLine.begin() + nCaret, ch) % 2 == 1)
        {
            sLine.insert(sLine.begin() + nCaret, ch);
            return true;
        }
        return false;
    }
};

TEST_F(AutoFillTest, SeededRandomTypingFollowsThePairRules)
{
    const unsigned nSeed = std::getenv("QM_AUTOFILL_SEED") ? unsigned(std::atoi(std::getenv("QM_AUTOFILL_SEED"))) : 9107u;
    SCOPED_TRACE("seed " + std::to_string(nSeed));
    std::mt19937 random(nSeed);
    auto pDocument = OpenCase(L"app.js", L"|");
    ASSERT_NE(pDocument, nullptr);
    QWidget* pWidget = pDocument->View()->GetWidget();
    // No letters: a completion list they might open would take the keys after them.
    const std::wstring kKeys = L"()[]'\" -";
    SLineModel model;
    SLineModel beforeFill;
    bool bFilled = false;
    // An arrow key at a place where the line wraps only moves the caret across the row's end:
    // the next press moves it in the text, as a user would press again.
    auto Arrow = [&](Qt::Key key)
    {
        const std::wstring sBefore = pDocument->CaseText();
        QTest::keyClick(pWidget, key);
        if (pDocument->CaseText() == sBefore)
            QTest::keyClick(pWidget, key);
    };
    for (int nStep = 0; nStep < 400; ++nStep)
    {
        const int nWhat = int(random() % 10);
        std::string sStep;
        if (nWhat == 0 && model.nCaret > 0)
        {
            Arrow(Qt::Key_Left);
            --model.nCaret;
            sStep = "left";
            bFilled = false;
        }
        else if (nWhat == 1 && model.nCaret < static_cast<int>(model.sLine.size()))
        {
            Arrow(Qt::Key_Right);
            ++model.nCaret;
            sStep = "right";
            bFilled = false;
        }
        else if (nWhat == 2 && bFilled)
        {
            pDocument->Type(L"\b");
            model = beforeFill;
            sStep = "undo";
            bFilled = false;
        }
        else
        {
            const wchar_t ch = kKeys[random() % kKeys.size()];
            SLineModel typed = model;
            typed.sLine.insert(typed.sLine.begin() + typed.nCaret, ch);
            ++typed.nCaret;
            bFilled = model.Type(ch);
            beforeFill = typed;
            pDocument->Type(std::wstring(1, ch));
            sStep = "type " + Win::ToUtf8(std::wstring(1, ch));
        }
        ASSERT_EQ(Win::ToUtf8(pDocument->CaseText()),
                  Win::ToUtf8(Mark(model.sLine, QM::Base::CTextPoint(model.nCaret, 0))))
            << "step " << nStep << ": " << sStep;
    }
}

// What the user sees: the block written after "/**" above a function, the caret after its
// first "* ".
TEST_F(AutoFillTest, TheDocBlockAboveAFunctionOnScreen)
{
    auto pDocument = OpenCase(L"page.php", L"|\nfunction f($a, $b) {\n}");
    ASSERT_NE(pDocument, nullptr);
    pDocument->Type(L"/**");
    const QM::Base::CTextPoint caret = pDocument->Caret();
    EXPECT_EQ(caret, QM::Base::CTextPoint(2, pDocument->FirstLine() + 1));
    QWidget* pView = pDocument->View()->GetWidget();
    pView->repaint();
    if (const char* szDir = std::getenv("QM_SCREENSHOT_DIR"))
    {
        EXPECT_TRUE(pView->grab().toImage().save(QString::fromStdString(std::string(szDir) + "/autofill-docblock.png")));
    }
}

} // namespace AutoFillTest
