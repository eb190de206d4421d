// Go To Definition and Go To Corresponding File in the running program: the command the
// program's frame holds under "Go To Definition", run from the caret of real views over files
// whose members the program's code model took in; F12 typed into the view and Ctrl+click on a
// name reach the same command. The candidates are read where plug-ins read them, through the
// parser component's sigCollectSymbols; a test slot that empties the list keeps the
// resolve-ambiguity dialog from jumping between the cases of a table.

#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Lib/testing/WordPressKit.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace DocTest;
using ProgramParser::CTree;
using QM::Base::CTextPoint;

// The command the program's frame runs for F12 and Ctrl+click.
QM::SDK::ICommand* ProgramCommand()
{
    return Host().GetMainFrame()->GetCommandsStorage()->FindCommand(L"Go To Definition");
}

// Whether the tree holds a member of the name declared in the file.
bool Holds(CTree& tree, const std::wstring& sName, const std::wstring& sFile)
{
    std::lock_guard lock(tree.m_cs);
    for (auto* n = tree.GetRoot(); n; n = CTree::next(n))
        if (n->data.m_sName == sName && n->data.HasLocationIn(sFile))
            return true;
    return false;
}

// What one run of the command asked and found: the word the plug-ins were asked about and the
// candidates, each as "qualified name@file name".
struct SRun
{
    std::vector<std::wstring> aAsked;
    std::vector<std::wstring> aCandidates;
    bool bCollected = false;
};

// A plug-in that records what the command hands the signals. It answers sigGoToDefinition with
// nAnswer, and empties the candidates when bKeepDialogAway is set.
class CRecordingPlugin
{
public:
    explicit CRecordingPlugin(int nAnswer = 0, bool bKeepDialogAway = true)
    {
        QM::SyntaxParser::IParserComponent& parser = ProgramParser::Parser();
        m_asked = parser.sigGoToDefinition.connect(
            [this, nAnswer](const std::wstring& sWord)
            {
                m_run.aAsked.push_back(sWord);
                return nAnswer;
            });
        m_collected = parser.sigCollectSymbols.connect(
            [this, bKeepDialogAway](const std::wstring&, std::vector<QM::SyntaxParser::SSymbolData>& aFound)
            {
                m_run.bCollected = true;
                for (const QM::SyntaxParser::SSymbolData& s : aFound)
                    m_run.aCandidates.push_back(s.qualifiedName + L"@" + Win::Path::FileName(s.file));
                if (bKeepDialogAway)
                    aFound.clear();
            });
    }

    // Runs the program's command from the caret (or selection) and answers what it asked.
    SRun Run()
    {
        m_run = SRun();
        QM::SDK::ICommand* pCommand = ProgramCommand();
        EXPECT_NE(pCommand, nullptr);
        if (pCommand)
            pCommand->Execute(0);
        return m_run;
    }

private:
    SRun m_run;
    boost::signals2::scoped_connection m_asked;
    boost::signals2::scoped_connection m_collected;
};

void Select(QM::SDK::IDocument* pDocument, CTextPoint from, CTextPoint to)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    QM::Editor::CTextIterator begin = pEdit->GetDocBuffer()->Begin();
    begin.SetPos(from);
    QM::Editor::CTextIterator end = begin;
    end.SetPos(to);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(begin, end)), true);
}

std::pair<CTextPoint, CTextPoint> Selection(QM::SDK::IDocument* pDocument)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    const QM::Editor::SDocRange range = pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
    return {range.begin.GetPos(), range.end.GetPos()};
}

QM::SDK::IDocument* Active()
{
    return Manager().GetActiveDocument();
}

// The records the document's parser stored around the position, outermost first.
std::vector<QM::SyntaxParser::SSemanticTreeNode> RecordsAt(CQuillmereDoc* pDocument, CTextPoint pt)
{
    const auto pSynx = ProgramParser::Parser().GetSynxDocManager()->GetDocument(pDocument);
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pSynx ? pSynx->GetStructuresKeeper() : nullptr;
    return pKeeper ? pKeeper->GetSemanticPath(pKeeper->GetLanguageAt(pt.x, pt.y), pt)
                   : std::vector<QM::SyntaxParser::SSemanticTreeNode>();
}

// A click of the left button with Ctrl held, the pointer brought over the point first, as the
// toolkit delivers it.
void CtrlClick(QWidget* pWidget, QPoint pt)
{
    QTest::keyPress(pWidget, Qt::Key_Control, Qt::ControlModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(pt), QPointF(pWidget->mapToGlobal(pt)), Qt::NoButton, Qt::NoButton,
                     Qt::ControlModifier);
    QApplication::sendEvent(pWidget, &move);
    QTest::mouseClick(pWidget, Qt::LeftButton, Qt::ControlModifier, pt);
    QTest::keyRelease(pWidget, Qt::Key_Control, Qt::NoModifier);
}

// The place nInto characters into the first occurrence of sFind in the text.
CTextPoint PointOf(const std::string& sText, const std::string& sFind, int nInto)
{
    const std::size_t n = sText.find(sFind);
    const std::string sBefore = sText.substr(0, n);
    const std::size_t nLine = sBefore.rfind('\n');
    return CTextPoint(int(n - (nLine == std::string::npos ? 0 : nLine + 1)) + nInto,
                      int(std::count(sBefore.begin(), sBefore.end(), '\n')));
}

// F12 at a place of a page: the file that opens there (empty: nothing opens) and whether the word
// was looked up instead.
struct SLinkCase
{
    const char* szWhat;
    CTextPoint at;
    std::wstring sOpened;
    bool bWordLookedUp;
};

// F12 at a place and the candidates it finds, each as "qualified name@file name".
struct SOwnerCase
{
    const char* szWhat;
    CTextPoint at;
    std::vector<std::wstring> aExpected;
};

class GoToDefinitionTest : public CDocFixture
{
protected:
    template <std::size_t N>
    void ExpectLinks(CQuillmereDoc* pPage, const SLinkCase (&aCases)[N], CRecordingPlugin& plugin)
    {
        for (const SLinkCase& c : aCases)
        {
            SCOPED_TRACE(c.szWhat);
            pPage->Activate();
            PutCaret(pPage, c.at.x, c.at.y);
            const SRun run = plugin.Run();
            EXPECT_EQ(run.aAsked.size(), c.bWordLookedUp ? 1u : 0u);
            QM::SDK::IDocument* pNow = Active();
            ASSERT_NE(pNow, nullptr);
            if (c.sOpened.empty())
            {
                EXPECT_EQ(pNow, pPage);
            }
            else
            {
                EXPECT_TRUE(Win::PathsEqual(pNow->GetPathName(), c.sOpened)) << Win::ToUtf8(pNow->GetPathName());
            }
        }
    }
    // The command run at each case's place finds the case's candidates, and no dialog shows.
    template <std::size_t N> void ExpectCandidates(CQuillmereDoc* pDocument, const SOwnerCase (&aCases)[N])
    {
        CRecordingPlugin plugin;
        for (const SOwnerCase& c : aCases)
        {
            SCOPED_TRACE(c.szWhat);
            PutCaret(pDocument, c.at.x, c.at.y);
            const SRun run = plugin.Run();
            ASSERT_EQ(run.aAsked.size(), 1u);
            EXPECT_TRUE(run.bCollected);
            EXPECT_EQ(run.aCandidates, c.aExpected);
        }
        EXPECT_TRUE(m_responder.GetRequests().empty());
    }
    // F12 at the call opens no choice and selects the name declared at "declared", nLength long.
    void ExpectStraightTo(CQuillmereDoc* pDocument, const CTextPoint& call, const CTextPoint& declared, int nLength)
    {
        pDocument->Activate();
        PutCaret(pDocument, call.x, call.y);
        ProgramCommand()->Execute(0);
        Pump();
        EXPECT_TRUE(m_responder.GetRequests().empty()) << "a choice was offered";
        EXPECT_EQ(Active(), pDocument);
        EXPECT_EQ(Selection(pDocument), std::make_pair(declared, CTextPoint(declared.x + nLength, declared.y)));
    }
    // Opens the file and waits until the code model holds the member of the name it declares.
    CQuillmereDoc* OpenParsed(const std::wstring& sName, const std::string& text, const std::wstring& sMember,
                              bool bJs = false)
    {
        std::filesystem::create_directories(std::filesystem::path(Win::ToUtf8(File(sName))).parent_path());
        CQuillmereDoc* pDocument = Open(sName, text);
        if (!pDocument)
            return nullptr;
        CTree& tree = bJs ? *ProgramParser::Parser().GetCodeStructure()->GetJsTree() : ProgramParser::PhpTree();
        EXPECT_TRUE(ProgramParser::RunUntil([&] { return Holds(tree, sMember, File(sName)); }))
            << Win::ToUtf8(sMember) << " of " << Win::ToUtf8(sName) << " never reached the code model";
        return pDocument;
    }
};

// ---------------------------------------------------------------------------
// The word the command looks up

TEST_F(GoToDefinitionTest, TheWordAroundTheCaretOrTheSelection)
{
    CQuillmereDoc* pDoc = Open(L"words.php",
                               "<?php\n"
                               "$total = price_of($item) + 2;\n"
                               "  echo  $x->name;\n"
                               "helper();");
    ASSERT_NE(pDoc, nullptr);
    struct SCase
    {
        const char* szWhat;
        CTextPoint from;
        CTextPoint to; // equal to from: the caret alone
        const wchar_t* szWord;
    };
    const SCase aCases[] = {
        {"inside a name", {12, 1}, {12, 1}, L"price_of"},
        {"on a name's first character after a blank", {9, 1}, {9, 1}, L"price_of"},
        {"after a dollar, on the variable's name", {19, 1}, {19, 1}, L"item"},
        {"right after a name: the delimiters that follow", {17, 1}, {17, 1}, L"($"},
        {"right after a name: the run of blanks that follows", {6, 2}, {6, 2}, L"  "},
        {"at a line's end: the line break", {29, 1}, {29, 1}, L"\n"},
        {"at column 0 before a name", {0, 3}, {0, 3}, L"helper"},
        {"at the end of the text: nothing", {9, 3}, {9, 3}, L""},
        {"after the arrow, on the member", {13, 2}, {13, 2}, L"name"},
        {"a selection is taken as it is", {9, 1}, {14, 1}, L"price"},
        {"a selection over lines joins them with a line feed", {27, 1}, {6, 2}, L"2;\n  echo"},
    };
    // Answering 1, the plug-in has handled the request: no candidates are collected.
    CRecordingPlugin plugin(1);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        Select(pDoc, c.from, c.to);
        const SRun run = plugin.Run();
        ASSERT_EQ(run.aAsked.size(), 1u);
        EXPECT_EQ(run.aAsked[0], c.szWord);
        EXPECT_FALSE(run.bCollected);
    }
    EXPECT_EQ(Active(), pDoc);
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

// ---------------------------------------------------------------------------
// The owner of the word and the class hierarchy

const char* const kModel = "<?php\n"
                           "class Base\n"
                           "{\n"
                           "    public $count;\n"
                           "    function run() {}\n"
                           "}\n"
                           "class Child extends Base\n"
                           "{\n"
                           "    function go()\n"
                           "    {\n"
                           "        self::run();\n"
                           "        static::run();\n"
                           "        parent::run();\n"
                           "        $this->run();\n"
                           "        self::$count;\n"
                           "    }\n"
                           "}\n"
                           "class Other\n"
                           "{\n"
                           "    function run() {}\n"
                           "    function count() {}\n"
                           "}\n"
                           "$x = new Child;\n"
                           "$x->run();\n"
                           "$y->run();\n"
                           "Child::run();\n"
                           "Nope::run();\n"
                           "$count = 1;\n"
                           "Other::count();\n"
                           "count();\n"
                           "Child::$count;\n";

TEST_F(GoToDefinitionTest, TheOwnerBeforeTheWordChoosesTheClassesSearched)
{
    CQuillmereDoc* pJs = OpenParsed(L"ui.js", "function run() {}\nvar count = 1;\n", L"run", true);
    CQuillmereDoc* pModel = OpenParsed(L"model.php", kModel, L"x");
    ASSERT_TRUE(pJs && pModel);
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return Holds(ProgramParser::PhpTree(), L"count", File(L"model.php")); }));
    pModel->Activate();
    const std::wstring B = L"Base::run@model.php";
    const std::wstring O = L"Other::run@model.php";
    const std::wstring J = L"run@ui.js";
    const SOwnerCase aCases[] = {
        {"Class:: with the method declared only in the class it extends", {8, 25}, {B, J}},
        {"self:: inside the class, through the enclosing class, and nothing of the other trees", {15, 10}, {B}},
        {"static:: as self::", {17, 11}, {B}},
        {"parent:: searches the whole tree", {17, 12}, {B, O, J}},
        {"$this-> as self::", {16, 13}, {B}},
        {"a variable typed by new searches its class", {5, 23}, {B, J}},
        {"a variable the code model does not know searches the whole tree", {5, 24}, {B, O, J}},
        {"a class the code model does not know searches the whole tree", {7, 26}, {B, O, J}},
        {"self::$ takes only the hierarchy's variables", {16, 14}, {L"Base::count@model.php"}},
        {"Class::$ as self::$", {9, 30}, {L"Base::count@model.php", L"count@ui.js"}},
        {"a $ word without an owner takes the PHP tree's variables",
         {2, 27},
         {L"Base::count@model.php", L"Child::go::count@model.php", L"count@model.php", L"count@ui.js"}},
        {"Class:: finds a function that shares a variable's name", {8, 28}, {L"Other::count@model.php", L"count@ui.js"}},
        {"a name alone: every kind (self::$count in go() is a variable of go), and no library member", {2, 29},
         {L"Base::count@model.php", L"Child::go::count@model.php", L"Other::count@model.php", L"count@model.php",
          L"count@ui.js"}},
    };
    ExpectCandidates(pModel, aCases);
}

TEST_F(GoToDefinitionTest, ClassesThatExtendEachOtherAreSearchedOnceEach)
{
    CQuillmereDoc* pDoc = OpenParsed(L"loops.php",
                                     "<?php\n"
                                     "class LoopA extends LoopB { function inA() {} }\n"
                                     "class LoopB extends LoopA { function inB() {} }\n"
                                     "class Itself extends Itself implements Itself { function own() {} }\n"
                                     "LoopA::inB();\n"
                                     "LoopB::inA();\n"
                                     "Itself::own();\n"
                                     "LoopA::nowhere();\n",
                                     L"own");
    ASSERT_NE(pDoc, nullptr);
    struct SCase
    {
        CTextPoint at;
        std::vector<std::wstring> aExpected;
    };
    const SCase aCases[] = {
        {{8, 4}, {L"LoopB::inB@loops.php"}},
        {{8, 5}, {L"LoopA::inA@loops.php"}},
        {{9, 6}, {L"Itself::own@loops.php"}},
        {{9, 7}, {}},
    };
    CRecordingPlugin plugin;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.at.y);
        PutCaret(pDoc, c.at.x, c.at.y);
        EXPECT_EQ(plugin.Run().aCandidates, c.aExpected);
    }
}

// A name called with nothing before it is a function in PHP: the methods of its name are no
// candidates unless no function of the name is declared in a file.
const char* const kCalls = "<?php\n"
                           "function fetch_post($id) { return $id; }\n"
                           "function Fetcher() {}\n"
                           "class Fetcher\n"
                           "{\n"
                           "    public function fetch_post($id) { return fetch_post($id); }\n"
                           "    public static function only_method() {}\n"
                           "}\n"
                           "class Other_Fetcher\n"
                           "{\n"
                           "    function fetch_post() {}\n"
                           "}\n"
                           "fetch_post( 1 );\n"        // 12
                           "$f = new Fetcher();\n"     // 13
                           "$f->fetch_post(2);\n"      // 14
                           "Fetcher::fetch_post(3);\n" // 15
                           "$q->fetch_post(4);\n"      // 16
                           "only_method();\n"          // 17
                           "\\fetch_post(5);\n"        // 18
                           "echo fetch_post (6);\n"    // 19
                           "$g = 'fetch_post';\n"      // 20
                           "$q\n"
                           "    ->fetch_post(7);\n"    // 22
                           "Fetcher();\n"              // 23
                           "$r = &fetch_post(8);\n";   // 24

TEST_F(GoToDefinitionTest, APlainCallNamesAFunctionAndAMemberCallAMethod)
{
    CQuillmereDoc* pCalls = OpenParsed(L"calls.php", kCalls, L"Other_Fetcher");
    ASSERT_NE(pCalls, nullptr);
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return Holds(ProgramParser::PhpTree(), L"q", File(L"calls.php")); }));
    const std::wstring F = L"fetch_post@calls.php";
    const std::wstring M = L"Fetcher::fetch_post@calls.php";
    const std::wstring O = L"Other_Fetcher::fetch_post@calls.php";
    const std::wstring C = L"Fetcher@calls.php"; // the class and the function alike
    const SOwnerCase aCases[] = {
        {"a plain call at the top level", {2, 12}, {F}},
        {"a plain call inside a method of a class that declares the name", {47, 5}, {F}},
        {"a namespace-qualified call", {3, 18}, {F}},
        {"a blank between the name and its bracket", {7, 19}, {F}},
        {"a call whose result is taken by reference", {8, 24}, {F}},
        {"the function named as a class", {2, 23}, {C}},
        {"no function of the name: its methods", {2, 17}, {L"Fetcher::only_method@calls.php"}},
        {"a member call on a variable of a known class", {6, 14}, {M}},
        {"a static call", {11, 15}, {M}},
        {"a member call on an unknown variable: the whole tree", {6, 16}, {M, O, F}},
        {"a member call whose arrow stands on the next line", {8, 22}, {M, O, F}},
        {"a method's declaration is no call", {22, 5}, {M, O, F}},
        {"a name in a string is no call", {8, 20}, {M, O, F}},
        {"new names the class, not the function", {11, 13}, {C, C}},
    };
    ExpectCandidates(pCalls, aCases);
}

TEST_F(GoToDefinitionTest, F12OnWordPressesGetPostCallGoesStraightToTheFunction)
{
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (wordpress.empty())
        GTEST_SKIP() << "Debian's wordpress package is not unpacked (tools/common.sh does it)";
    const auto read = [&](const std::filesystem::path& file)
    {
        std::ifstream in(wordpress / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The two REST controllers that declare a method get_post, and the function's own file.
    const std::filesystem::path endpoints = std::filesystem::path("wp-includes") / "rest-api" / "endpoints";
    ASSERT_TRUE(OpenParsed(L"class-wp-rest-posts-controller.php",
                           read(endpoints / "class-wp-rest-posts-controller.php"), L"WP_REST_Posts_Controller"));
    ASSERT_TRUE(OpenParsed(L"class-wp-rest-global-styles-controller.php",
                           read(endpoints / "class-wp-rest-global-styles-controller.php"),
                           L"WP_REST_Global_Styles_Controller"));
    const std::string sPost = read(std::filesystem::path("wp-includes") / "post.php");
    CQuillmereDoc* pPost = OpenParsed(L"post.php", sPost, L"get_post");
    ASSERT_NE(pPost, nullptr);
    const CTextPoint call = PointOf(sPost, "$post = get_post( $post );", 10);
    const CTextPoint declared = PointOf(sPost, "function get_post(", 9);
    ASSERT_GT(call.y, declared.y);
    ExpectStraightTo(pPost, call, declared, 8);
}

// ---------------------------------------------------------------------------
// Quoted file names

TEST_F(GoToDefinitionTest, AQuotedIncludeOpensTheFileFoundUpTheFoldersOrAtItsAbsolutePath)
{
    QM::Testing::CTempFolder elsewhere("qm_gotodef_abs");
    const std::wstring sAbsolute = elsewhere.W() + L"/abs.php";
    Win::WriteFileAtomic(sAbsolute, "<?php\n");
    std::filesystem::create_directories(std::filesystem::path(Win::ToUtf8(File(L"lib"))));
    Win::WriteFileAtomic(File(L"lib/util.php"), "<?php\nfunction util() {}\n");
    std::filesystem::create_directories(std::filesystem::path(Win::ToUtf8(File(L"site/pages/lib"))));
    const std::string sPage = "<?php\n"
                              "include \"lib/util.php\";\n"
                              "require '" + Win::ToUtf8(sAbsolute) + "';\n"
                              "include 'missing.php';\n"
                              "include \"lib\";\n"
                              "$s = \"lib/util.php\";\n"
                              "include 'lib\\util.php';\n";
    CQuillmereDoc* pPage = OpenParsed(L"site/pages/page.php", sPage, L"s");
    ASSERT_NE(pPage, nullptr);
    const SLinkCase aCases[] = {
        {"a relative include found two folders up", {14, 1}, File(L"lib/util.php"), false},
        {"right after the opening quote", {9, 1}, File(L"lib/util.php"), false},
        {"an absolute path", {12, 2}, sAbsolute, false},
        {"a file that exists nowhere opens nothing, and no word is looked up", {12, 3}, L"", false},
        {"a folder is not opened", {10, 4}, L"", false},
        {"an ordinary string looks the word up instead", {8, 5}, L"", true},
        {"a backslash written on Windows separates folders", {13, 6}, File(L"lib/util.php"), false},
    };
    CRecordingPlugin plugin(1);
    ExpectLinks(pPage, aCases, plugin);
}

TEST_F(GoToDefinitionTest, OnlyALinkValueOfAPageOpensItsFile)
{
    Win::WriteFileAtomic(File(L"site.css"), "p { color: red; }\n");
    Win::WriteFileAtomic(File(L"app.js"), "var a = 1;\n");
    CQuillmereDoc* pPage = Open(L"index.html",
                                "<html><head>\n"
                                "<link rel=\"stylesheet\" href=\"site.css\">\n"
                                "<script src=\"app.js\"></script>\n"
                                "<p title=\"site.css\">x</p>\n"
                                "<link rel=\"stylesheet\" href=\"https://example.org/site.css\">\n"
                                "</head></html>\n");
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return !RecordsAt(pPage, CTextPoint(14, 3)).empty(); }));
    const SLinkCase aCases[] = {
        {"a style sheet's link", {33, 1}, File(L"site.css"), false},
        {"a script's source", {15, 2}, File(L"app.js"), false},
        {"another attribute's value is a word", {14, 3}, L"", true},
        {"an address never leaves the program from here", {40, 4}, L"", false},
    };
    CRecordingPlugin plugin(1);
    ExpectLinks(pPage, aCases, plugin);

    // A style sheet's import.
    CQuillmereDoc* pSheet = Open(L"main.css", "@import \"site.css\";\nbody { margin: 0; }\n");
    ASSERT_NE(pSheet, nullptr);
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return !RecordsAt(pSheet, CTextPoint(11, 0)).empty(); }));
    PutCaret(pSheet, 11, 0);
    EXPECT_TRUE(plugin.Run().aAsked.empty());
    EXPECT_TRUE(Win::PathsEqual(Active()->GetPathName(), File(L"site.css"))) << Win::ToUtf8(Active()->GetPathName());
}

// ---------------------------------------------------------------------------
// The plug-ins' answer, the jump and the dialog

TEST_F(GoToDefinitionTest, APluginAnsweringOneHandlesTheRequestAndTwoLetsTheJumpHappen)
{
    CQuillmereDoc* pLib = OpenParsed(L"lib.php", "<?php\n\nfunction pay_bill($x)\n{\n}\n", L"pay_bill");
    CQuillmereDoc* pMain = Open(L"main.php", "<?php\npay_bill(1);\n");
    ASSERT_TRUE(pLib && pMain);
    struct SCase
    {
        int nAnswer;
        bool bJumps;
    };
    for (const SCase& c : {SCase{1, false}, SCase{2, true}, SCase{0, true}})
    {
        SCOPED_TRACE(c.nAnswer);
        pMain->Activate();
        PutCaret(pMain, 3, 1);
        CRecordingPlugin plugin(c.nAnswer, false);
        const SRun run = plugin.Run();
        EXPECT_EQ(run.bCollected, c.bJumps);
        ASSERT_EQ(Active(), c.bJumps ? static_cast<QM::SDK::IDocument*>(pLib) : pMain);
        if (c.bJumps)
        {
            EXPECT_EQ(Selection(pLib), std::make_pair(CTextPoint(9, 2), CTextPoint(17, 2)));
        }
    }
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

TEST_F(GoToDefinitionTest, SeveralDefinitionsAreOfferedInTheDialog)
{
    CQuillmereDoc* pA = OpenParsed(L"a.php", "<?php\nfunction twice() {}\n", L"twice");
    CQuillmereDoc* pB = OpenParsed(L"b.php", "<?php\nfunction twice() {}\ntwice();\n", L"twice");
    ASSERT_TRUE(pA && pB);
    pB->Activate();
    PutCaret(pB, 2, 2);
    m_responder.Push(Win::IDCANCEL);
    QM::SDK::ICommand* pCommand = ProgramCommand();
    ASSERT_NE(pCommand, nullptr);
    pCommand->Execute(0);
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(Active(), pB);
    EXPECT_EQ(CaretOf(pB), CTextPoint(2, 2));
}

// ---------------------------------------------------------------------------
// The commands as the program makes them, and how the user reaches them

TEST_F(GoToDefinitionTest, TheCommandsAsTheProgramMakesThem)
{
    QM::SyntaxParser::IParserComponent& parser = ProgramParser::Parser();
    QM::SDK::ICommand* pFind = ProgramCommand();
    ASSERT_NE(pFind, nullptr) << "the frame's command storage has no Go To Definition";
    std::unique_ptr<QM::SDK::ICommand, void (*)(QM::SDK::ICommand*)> pCorresponding(
        parser.CreateGoToCorrespondingFileCmd(), [](QM::SDK::ICommand* p) { p->Release(); });
    ASSERT_NE(pCorresponding, nullptr);
    struct SCase
    {
        QM::SDK::ICommand* pCommand;
        const wchar_t* szCaption;
        const wchar_t* szName;
        const wchar_t* szCategory;
        QM::SDK::SHotKey key;
    };
    for (const SCase& c : {SCase{pFind, L"Go To Definition", L"CFindWordCmd", L"Edit", {123, 0}},
                           SCase{pCorresponding.get(), L"Go To Corresponding File", L"CGoToCorrespondingFile", L"-",
                                 {79, QM::SDK::kHotKeyAlt}}})
    {
        SCOPED_TRACE(Win::ToUtf8(c.szCaption));
        EXPECT_EQ(c.pCommand->GetCaption(), c.szCaption);
        EXPECT_EQ(c.pCommand->GetCommandName(), c.szName);
        EXPECT_EQ(c.pCommand->GetCategory(), c.szCategory);
        EXPECT_EQ(c.pCommand->GetDefaultHotKeys(), std::vector<QM::SDK::SHotKey>{c.key});
    }
    // With no document open neither command does anything, nor throws.
    CloseAllDocuments();
    EXPECT_NO_THROW(pFind->Execute(0));
    EXPECT_NO_THROW(pCorresponding->Execute(0));
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

TEST_F(GoToDefinitionTest, AltOAsksThePluginsOnceAndDoesNothingWithoutThem)
{
    CQuillmereDoc* pDoc = Open(L"view.php", "<?php\necho 1;\n");
    ASSERT_NE(pDoc, nullptr);
    PutCaret(pDoc, 2, 1);
    QM::SyntaxParser::IParserComponent& parser = ProgramParser::Parser();
    std::unique_ptr<QM::SDK::ICommand, void (*)(QM::SDK::ICommand*)> pCommand(
        parser.CreateGoToCorrespondingFileCmd(), [](QM::SDK::ICommand* p) { p->Release(); });
    // The framework plug-ins of the program's folder (the MVC navigator) may have joined already:
    // outside their projects they answer nothing, so the command leaves the document as it is.
    pCommand->Execute(0);
    EXPECT_EQ(Active(), pDoc);
    EXPECT_EQ(CaretOf(pDoc), CTextPoint(2, 1));
    int nAsked = 0;
    boost::signals2::scoped_connection plugin = parser.sigGoToCorrespondingFile.connect(
        [&]
        {
            ++nAsked;
            return 1;
        });
    pCommand->Execute(0);
    EXPECT_EQ(nAsked, 1);
}

TEST_F(GoToDefinitionTest, F12AndCtrlClickOnACallOpenTheOtherFileWithTheNameSelected)
{
    CQuillmereDoc* pLib = OpenParsed(L"shop.php", "<?php\n\nfunction checkout($cart)\n{\n}\n", L"checkout");
    CQuillmereDoc* pMain = OpenParsed(L"index.php", "<?php\n$c = 1;\ncheckout($c);\n", L"c");
    ASSERT_TRUE(pLib && pMain);
    const std::pair<CTextPoint, CTextPoint> checkout{CTextPoint(9, 2), CTextPoint(17, 2)};

    // F12 typed into the view.
    pMain->Activate();
    PutCaret(pMain, 4, 2);
    QWidget* pWidget = ViewOf(pMain)->GetWidget();
    pWidget->setFocus();
    QTest::keyClick(pWidget, Qt::Key_F12);
    ASSERT_TRUE(PumpUntil([&] { return Active() == pLib; }, 3000)) << "F12 did not reach the command";
    EXPECT_EQ(Selection(pLib), checkout);

    // Ctrl+click on the call, with the caret elsewhere.
    PutCaret(pLib, 0, 0);
    pMain->Activate();
    PutCaret(pMain, 0, 1);
    pWidget = ViewOf(pMain)->GetWidget();
    const Win::POINT pt = CellPoint(pMain->GetActiveView()->GetViewEdit(), 3, 2);
    CtrlClick(pWidget, QPoint(pt.x, pt.y));
    ASSERT_TRUE(PumpUntil([&] { return Active() == pLib; }, 3000)) << "Ctrl+click did not reach the command";
    EXPECT_EQ(Selection(pLib), checkout);
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

// ---------------------------------------------------------------------------
// The class around the word as the owner of $this->, self:: and static::

class GoToOwnMember : public GoToDefinitionTest
{
};

const char* const kOwnModel = "<?php\n"
                              "class Root\n"
                              "{\n"
                              "    public $label;\n"
                              "    function add_data() {}\n"
                              "    function shared() {}\n"
                              "}\n"
                              "class Middle extends Root\n"
                              "{\n"
                              "    function add_data() {}\n"
                              "    function go()\n"
                              "    {\n"
                              "        $this->add_data();\n"
                              "        self::add_data();\n"
                              "        static::add_data();\n"
                              "        $this->shared();\n"
                              "        $this->label;\n"
                              "        $this->nowhere();\n"
                              "        parent::add_data();\n"
                              "    }\n"
                              "}\n"
                              "class Leaf extends Middle\n"
                              "{\n"
                              "    function run() { $this->add_data(); }\n"
                              "}\n"
                              "class Other\n"
                              "{\n"
                              "    function add_data() {}\n"
                              "    function nowhere() {}\n"
                              "}\n";

TEST_F(GoToOwnMember, TheClassAroundTheWordAndItsParentsComeFirst)
{
    CQuillmereDoc* pJs = OpenParsed(L"own.js", "function add_data() {}\nfunction shared() {}\n", L"shared", true);
    CQuillmereDoc* pModel = OpenParsed(L"own.php", kOwnModel, L"nowhere");
    ASSERT_TRUE(pJs && pModel);
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return Holds(ProgramParser::PhpTree(), L"run", File(L"own.php")); }));
    pModel->Activate();
    const std::wstring M = L"Middle::add_data@own.php";
    const SOwnerCase aCases[] = {
        {"$this-> reaches the class's own member, not its parent's or another class's", {16, 12}, {M}},
        {"self:: as $this->", {14, 13}, {M}},
        {"static:: as $this->", {16, 14}, {M}},
        {"an inherited method", {16, 15}, {L"Root::shared@own.php"}},
        {"an inherited property", {16, 16}, {L"Root::label@own.php"}},
        {"a member of no class of the hierarchy: the whole tree", {16, 17}, {L"Other::nowhere@own.php"}},
        {"parent:: still searches the whole tree", {16, 18},
         {M, L"Other::add_data@own.php", L"Root::add_data@own.php", L"add_data@own.js"}},
        {"a class that only inherits the member reaches its parent's", {30, 23}, {M}},
    };
    ExpectCandidates(pModel, aCases);
}

TEST_F(GoToOwnMember, F12OnAMemberOfWordPressesClassGoesStraightToIt)
{
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (wordpress.empty())
        GTEST_SKIP() << "Debian's wordpress package is not unpacked (tools/common.sh does it)";
    // WP_Error and the two other classes of WordPress that declare an add_data.
    const auto read = [&](const char* szFile)
    {
        std::ifstream in(wordpress / "wp-includes" / szFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    CQuillmereDoc* pDependencies =
        OpenParsed(L"class-wp-dependencies.php", read("class-wp-dependencies.php"), L"WP_Dependencies");
    CQuillmereDoc* pDependency =
        OpenParsed(L"class-wp-dependency.php", read("class-wp-dependency.php"), L"_WP_Dependency");
    const std::string sError = read("class-wp-error.php");
    CQuillmereDoc* pError = OpenParsed(L"class-wp-error.php", sError, L"WP_Error");
    ASSERT_TRUE(pDependencies && pDependency && pError);
    ASSERT_TRUE(ProgramParser::RunUntil(
        [&] { return Holds(ProgramParser::PhpTree(), L"add_data", File(L"class-wp-dependency.php")); }));
    // The call "$this->add_data( $data, $code );" and the declaration, found in the file.
    const CTextPoint call = PointOf(sError, "$this->add_data(", 9);
    const CTextPoint declared = PointOf(sError, "function add_data(", 9);
    ASSERT_GT(call.y, 0);
    ASSERT_GT(declared.y, call.y);
    ExpectStraightTo(pError, call, declared, 8);
}

// PHP 8 declarations as go-to finds them in the code model: an enumeration's static method and
// case, methods and a constant named after keywords (the anonymous class a method returns adds
// no second "list" to its class), a function declared in another's body.
class GoToPhp8 : public GoToDefinitionTest
{
};

TEST_F(GoToPhp8, EnumCasesKeywordMembersAndInnerFunctionsAreFound)
{
    CQuillmereDoc* pModel = OpenParsed(L"model8.php",
                                       "<?php\n"
                                       "enum Suit: string\n"
                                       "{\n"
                                       "    case Hearts = 'H';\n"
                                       "    public static function fromChar(string $c): self { return self::from($c); }\n"
                                       "}\n"
                                       "class Collection\n"
                                       "{\n"
                                       "    const PRINT = 'print';\n"
                                       "    public function list() {}\n"
                                       "    public static function new() { return new static(); }\n"
                                       "    public function make(): object\n"
                                       "    {\n"
                                       "        return new class { public function list() {} };\n"
                                       "    }\n"
                                       "}\n"
                                       "function export_wp()\n"
                                       "{\n"
                                       "    function wxr_cdata($s) { return $s; }\n"
                                       "}\n"
                                       "Suit::fromChar('H');\n"       // 20
                                       "Suit::Hearts;\n"              // 21
                                       "Collection::new()->list();\n" // 22
                                       "wxr_cdata('x');\n"            // 23
                                       "$c = new Collection();\n"     // 24
                                       "$c->list();\n"                // 25
                                       "Collection::PRINT;\n",        // 26
                                       L"wxr_cdata");
    ASSERT_NE(pModel, nullptr);
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return Holds(ProgramParser::PhpTree(), L"c", File(L"model8.php")); }));
    const SOwnerCase aCases[] = {
        {"an enumeration's static method", {8, 20}, {L"Suit::fromChar@model8.php"}},
        {"an enumeration's case", {7, 21}, {L"Suit::Hearts@model8.php"}},
        {"a static method named new", {13, 22}, {L"Collection::new@model8.php"}},
        {"a function declared in a function's body", {3, 23}, {L"wxr_cdata@model8.php"}},
        {"a method named list, once: the anonymous class's is none of the class's", {5, 25},
         {L"Collection::list@model8.php"}},
        {"a constant named print", {14, 26}, {L"Collection::PRINT@model8.php"}},
    };
    ExpectCandidates(pModel, aCases);
}

} // namespace
