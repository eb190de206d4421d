// The comment commands of the running program: taken from its command storage (as its "&Edit"
// menu and its hot keys reach them) and run on the active view of real documents, each change one
// undo step; a seeded run of them against a model of the lines they comment.
#include "tests/integration/synx/comments/CommentsKit.h"

#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Quillmere/Menus/tests/MenusTestSupport.h"

#include <optional>
#include <random>

using namespace CommentsKit;

namespace
{

const wchar_t* NameOf(EOp eOp)
{
    switch (eOp)
    {
    case EOp::Comment:
        return L"CCommentLinesCommand";
    case EOp::Uncomment:
        return L"CUnCommentLinesCommand";
    case EOp::ByLine:
        return L"CByLineCommentLinesCommand";
    }
    return L"";
}

QM::SDK::ICommand* CommandOf(EOp eOp)
{
    for (QM::SDK::ICommand* p : DocTest::Host().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (p->GetCommandName() == NameOf(eOp))
            return p;
    return nullptr;
}

class CommentCommands : public CCommentsFixture
{
protected:
    void Run(EOp eOp)
    {
        QM::SDK::ICommand* pCmd = CommandOf(eOp);
        ASSERT_NE(pCmd, nullptr) << Utf8(NameOf(eOp));
        pCmd->Execute(0);
        DocTest::Pump(5);
    }
};

const wchar_t* const kEightLines = L"<?php\n$a = 1;\n$b = 2;\n$c = 3;\n$d = 4;\n$e = 5;\n$f = 6;\n$g = 7;\n";

// The cases the commands are known by, then those of the texts that only look like comments.
const SEditCase kCases[] = {
    {"a caret on a PHP line gets // at column 0 and stays on its character", L"caret.php", L"<?php\n  $a = 1;\n",
     {4, 1}, {4, 1}, EOp::Comment, L"<?php\n//  $a = 1;\n", CTextRange{{6, 1}, {6, 1}}},
    {"a caret in CSS wraps its line", L"caret.css", L"a {\n  color: red;\n}\n", {3, 1}, {3, 1}, EOp::Comment,
     L"a {\n/*  color: red;*/\n}\n", CTextRange{{5, 1}, {5, 1}}},
    {"a caret on an HTML line changes nothing", L"caret.html", L"<p>x</p>\n", {2, 0}, {2, 0}, EOp::Comment,
     L"<p>x</p>\n", std::nullopt},
    {"a caret on a PHP file's opening tag is on markup: nothing changes", L"tag.php", L"<?php\n$a = 1;\n", {0, 0},
     {0, 0}, EOp::Comment, L"<?php\n$a = 1;\n", std::nullopt},
    {"by line from the middle of line 3 to the start of line 6 leaves line 6 alone", L"bylines.php", kEightLines,
     {2, 3}, {0, 6}, EOp::ByLine, L"<?php\n$a = 1;\n$b = 2;\n//$c = 3;\n//$d = 4;\n//$e = 5;\n$f = 6;\n$g = 7;\n",
     CTextRange{{4, 3}, {0, 6}}},
    {"by line comments blank lines too", L"blank.php", L"<?php\n$a;\n\n$b;\n", {0, 1}, {3, 3}, EOp::ByLine,
     L"<?php\n//$a;\n//\n//$b;\n", std::nullopt},
    {"by line in CSS is one block comment", L"bylines.css", L"a { b: c; }\nd { e: f; }\n", {0, 0}, {11, 1},
     EOp::ByLine, L"/*a { b: c; }\nd { e: f; }*/\n", std::nullopt},
    {"by line in HTML is one block comment", L"bylines.html", L"<p>x</p>\n<b>y</b>\n", {0, 0}, {8, 1},
     EOp::ByLine, L"<!--<p>x</p>\n<b>y</b>-->\n", std::nullopt},
    {"by line in XML is one block comment", L"bylines.xml", L"<a>\n<b/>\n</a>\n", {0, 1}, {4, 1}, EOp::ByLine,
     L"<a>\n<!--<b/>-->\n</a>\n", std::nullopt},
    {"a selection starting in a style block gets a style comment", L"style.html",
     L"<style>\np { }\n</style>\n<p>x</p>\n", {0, 1}, {8, 3}, EOp::Comment,
     L"<style>\n/*p { }\n</style>\n<p>x</p>*/\n", CTextRange{{0, 1}, {8, 3}}},
    {"a selection at the start of a page gets an HTML comment", L"start.html", L"<p>x</p>\n<b>y</b>\n", {0, 0},
     {8, 0}, EOp::Comment, L"<!--<p>x</p>-->\n<b>y</b>\n", std::nullopt},
    {"a selection starting in the markup gets an HTML comment", L"markup.html",
     L"<p>x</p>\n<style>\np { }\n</style>\n", {0, 0}, {3, 2}, EOp::Comment,
     L"<!--<p>x</p>\n<style>\np {--> }\n</style>\n", std::nullopt},
    {"a caret inside a block comment over several lines removes both tokens", L"block.php",
     L"<?php\n/* one\n   two\n   three */\n$a;\n", {4, 2}, {4, 2}, EOp::Uncomment,
     L"<?php\n one\n   two\n   three \n$a;\n", std::nullopt},
    {"a caret on a block comment's line removes its tokens", L"online.php", L"<?php\n$a; /* b */ $c;\n", {8, 1},
     {8, 1}, EOp::Uncomment, L"<?php\n$a;  b  $c;\n", CTextRange{{6, 1}, {6, 1}}},
    {"a caret on a line comment's line removes its //", L"linecomment.php", L"<?php\n$a; // b\n", {6, 1}, {6, 1},
     EOp::Uncomment, L"<?php\n$a;  b\n", CTextRange{{4, 1}, {4, 1}}},
    {"the address in a string keeps its //, the trailing comment loses it", L"address.php",
     L"<?php\n$u = 'http://x'; // note\n", {0, 1}, {0, 1}, EOp::Uncomment, L"<?php\n$u = 'http://x';  note\n",
     std::nullopt},
    {"a selection that is one block comment loses its tokens", L"whole.php", L"<?php\n/* a\nb */\n$c;\n", {0, 1},
     {4, 2}, EOp::Uncomment, L"<?php\n a\nb \n$c;\n", CTextRange{{0, 1}, {2, 2}}},
    {"other selections lose the // that opens each line", L"lines.php", L"<?php\n  // a\n$b; // c\n//d\n",
     {0, 1}, {3, 3}, EOp::Uncomment, L"<?php\n   a\n$b; // c\nd\n", std::nullopt},
    {"a one-line selection loses just the two tokens and keeps its blanks", L"blanks.php",
     L"<?php\na /* b */ c\n", {0, 1}, {11, 1}, EOp::Uncomment, L"<?php\na  b  c\n", CTextRange{{2, 1}, {7, 1}}},
    {"a selection over two block comments on a line is not joined into one", L"twoblocks.php",
     L"<?php\n/* a */ $b; /* c */\n", {0, 1}, {19, 1}, EOp::Uncomment, L"<?php\n a  $b; /* c */\n", std::nullopt},
    {"a glob pattern and a string holding */ two lines below stay", L"glob.php",
     L"<?php\n$files = glob($dir . '/*');\n$n = count($files);\n$end = '*/';\n", {27, 1}, {27, 1}, EOp::Uncomment,
     L"<?php\n$files = glob($dir . '/*');\n$n = count($files);\n$end = '*/';\n", std::nullopt},
    {"a PHP selection holding */ is commented line by line", L"closer.php", L"<?php\n$end = '*/';\n$b = 2;\n",
     {0, 1}, {7, 2}, EOp::Comment, L"<?php\n//$end = '*/';\n//$b = 2;\n", std::nullopt},
    {"a CSS selection holding */ stays as it is", L"closer.css", L"a { content: '*/'; }\n", {0, 0}, {20, 0},
     EOp::Comment, L"a { content: '*/'; }\n", std::nullopt},
    {"a CSS line holding */ stays as it is", L"closerline.css", L"a { content: '*/'; }\n", {3, 0}, {3, 0},
     EOp::Comment, L"a { content: '*/'; }\n", std::nullopt},
    {"an XML selection holding --> stays as it is", L"closer.xml", L"<a title=\"-->\"/>\n", {0, 0}, {16, 0},
     EOp::Comment, L"<a title=\"-->\"/>\n", std::nullopt},
};

TEST_F(CommentCommands, EachCaseGivesItsTextAsOneUndoStep)
{
    for (const SEditCase& c : kCases)
        Check(c, [this](CQuillmereDoc*, EOp eOp) { Run(eOp); });
}

TEST_F(CommentCommands, WithoutAnActiveViewNothingHappens)
{
    CloseAll();
    for (EOp eOp : {EOp::Comment, EOp::Uncomment, EOp::ByLine})
    {
        QM::SDK::ICommand* pCmd = CommandOf(eOp);
        ASSERT_NE(pCmd, nullptr);
        EXPECT_NO_THROW(pCmd->Execute(0));
    }
    EXPECT_EQ(DocTest::Manager().GetOpenDocumentCount(), 0);
}

// Each command stands in the storage with its caption, category and icon, on its default hot key,
// and the key typed in a view runs it.
TEST_F(CommentCommands, AltCUAndXReachTheCommands)
{
    struct SKey
    {
        EOp eOp;
        const wchar_t* szCaption;
        char chKey;
        Qt::Key key;
        bool bIcon;
    };
    const SKey aKeys[] = {
        {EOp::Comment, L"&Comment Lines", 'C', Qt::Key_C, true},
        {EOp::Uncomment, L"&Uncomment Lines", 'U', Qt::Key_U, true},
        {EOp::ByLine, L"Comment &Lines by the Line", 'X', Qt::Key_X, false},
    };
    QM::SDK::IMainFrame* pFrame = DocTest::Host().GetMainFrame();
    for (const SKey& k : aKeys)
    {
        SCOPED_TRACE(Utf8(k.szCaption));
        QM::SDK::ICommand* pCmd = CommandOf(k.eOp);
        ASSERT_NE(pCmd, nullptr);
        EXPECT_EQ(pCmd->GetCaption(), k.szCaption);
        EXPECT_EQ(pCmd->GetCategory(), L"Edit");
        EXPECT_EQ(pCmd->GetImageResourceId() != nullptr, k.bIcon);
        EXPECT_EQ(pCmd->GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{k.chKey, QM::SDK::kHotKeyAlt}}));
        EXPECT_EQ(pFrame->GetHotKeyManager()->FindCommand(k.chKey, QM::SDK::kHotKeyAlt), pCmd);
    }
    CQuillmereDoc* pHost = OpenParsed(L"keys.php", L"<?php\n$a = 1;\n$b = 2;\n$c = 3;\n");
    ASSERT_NE(pHost, nullptr);
    // The key reaches the command through the frame's accelerators, which a loaded machine may
    // serve a moment later.
    const auto typed = [&](Qt::Key key, const std::wstring& sAfter)
    {
        Key(pHost, key, Qt::AltModifier);
        DocTest::PumpUntil([&] { return DocTest::TextOf(pHost) == sAfter; }, 3000);
        EXPECT_EQ(Utf8(DocTest::TextOf(pHost)), Utf8(sAfter));
    };
    Select(pHost, {0, 1}, {0, 4});
    typed(Qt::Key_X, L"<?php\n//$a = 1;\n//$b = 2;\n//$c = 3;\n");
    typed(Qt::Key_U, L"<?php\n$a = 1;\n$b = 2;\n$c = 3;\n");
    DocTest::PutCaret(pHost, 2, 2);
    typed(Qt::Key_C, L"<?php\n$a = 1;\n//$b = 2;\n$c = 3;\n");
}

// The "&Edit" menu begins with the three commands and a separator.
TEST_F(CommentCommands, TheEditMenuListsTheCommandsFirst)
{
    const auto pItem = DocTest::Host().GetMainFrame()->GetDefaultMenu()->GetItem({L"&Edit"});
    auto* pMenu = dynamic_cast<CMenuItem*>(pItem.get());
    ASSERT_NE(pMenu, nullptr);
    std::vector<std::wstring> aEntries = MenusTest::Entries(pMenu->GetHandle(), true);
    aEntries.resize(std::min<std::size_t>(aEntries.size(), 4));
    EXPECT_EQ(aEntries, (std::vector<std::wstring>{L"&Comment Lines", L"&Uncomment Lines",
                                                   L"Comment &Lines by the Line", L"-"}));
}

// The lines of a PHP file as the commands leave them: each line's "//" openers before its text,
// and whether that text ends with a comment of its own.
struct SModelLine
{
    int nOpeners = 0;
    std::wstring sCode;
    std::wstring sComment; // " note 3" when the line ends with "// note 3"

    std::wstring Render() const
    {
        std::wstring s;
        for (int i = 0; i < nOpeners; ++i)
            s += L"//";
        s += sCode;
        if (!sComment.empty())
            s += L"//" + sComment;
        return s;
    }
    friend bool operator==(const SModelLine&, const SModelLine&) = default;
};

using TModel = std::vector<SModelLine>;

std::wstring Render(const TModel& model)
{
    std::wstring s = L"<?php\n";
    for (const SModelLine& line : model)
        s += line.Render() + L"\n";
    return s;
}

TModel RealSizeModel(int nLines)
{
    TModel model;
    for (int i = 0; i < nLines; ++i)
    {
        const std::wstring n = std::to_wstring(i);
        switch (i % 4)
        {
        case 0:
            model.push_back({0, L"$v" + n + L" = " + n + L";", L""});
            break;
        case 1:
            model.push_back({0, L"$u" + n + L" = 'http://example.com/" + n + L"'; ", L" note " + n});
            break;
        case 2:
            model.push_back({0, L"", L""});
            break;
        default:
            model.push_back({0, L"    if ($v" + n + L") { $w = " + n + L"; }", L""});
        }
    }
    return model;
}

// A seeded run of the three commands, undo and redo on a real-size file: after each step the
// text is what the model of its lines says, and the comment areas are those of a first parse.
TEST_F(CommentCommands, ARandomRunFollowsTheModelOfItsLines)
{
    TModel model = RealSizeModel(240);
    CQuillmereDoc* pHost = OpenParsed(L"model.php", Render(model));
    ASSERT_NE(pHost, nullptr);
    std::vector<TModel> aUndo;
    std::vector<TModel> aRedo;
    std::mt19937 random(4242);
    const int nLines = int(model.size());
    for (int nStep = 0; nStep < 160; ++nStep)
    {
        const TModel before = model;
        const unsigned nOp = random() % 7;
        const int a = int(random() % unsigned(nLines));
        const int b = std::min(nLines - 1, a + 1 + int(random() % 6));
        std::string sDone;
        if (nOp == 0)
        {
            // By line over lines a..b-1: the selection ends at the start of line b.
            Select(pHost, {0, a + 1}, {0, b + 1});
            Run(EOp::ByLine);
            // An empty selection (the last line) comments the caret's line.
            for (int y = a; y < std::max(b, a + 1); ++y)
                ++model[y].nOpeners;
            sDone = "by line";
        }
        else if (nOp == 1)
        {
            const int x = int(random() % unsigned(model[a].Render().size() + 1));
            DocTest::PutCaret(pHost, x, a + 1);
            Run(EOp::Comment);
            ++model[a].nOpeners;
            sDone = "comment at the caret";
        }
        else if (nOp == 2)
        {
            DocTest::PutCaret(pHost, 0, a + 1);
            Run(EOp::Uncomment);
            if (model[a].nOpeners > 0)
                --model[a].nOpeners;
            else if (!model[a].sComment.empty())
            {
                model[a].sCode += model[a].sComment;
                model[a].sComment.clear();
            }
            sDone = "uncomment at the caret";
        }
        else if (nOp == 3)
        {
            Select(pHost, {0, a + 1}, {int(model[b].Render().size()), b + 1});
            if (a < b)
            {
                Run(EOp::Uncomment);
                for (int y = a; y <= b; ++y)
                    if (model[y].nOpeners > 0)
                        --model[y].nOpeners;
            }
            sDone = "uncomment a selection";
        }
        else
        {
            // Undo takes the last state off its stack onto the other's, redo the other way.
            const bool bUndo = nOp < 5;
            Key(pHost, bUndo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            std::vector<TModel>& aFrom = bUndo ? aUndo : aRedo;
            std::vector<TModel>& aTo = bUndo ? aRedo : aUndo;
            if (!aFrom.empty())
            {
                aTo.push_back(model);
                model = aFrom.back();
                aFrom.pop_back();
            }
            sDone = bUndo ? "undo" : "redo";
        }
        if (nOp < 4 && !(model == before))
        {
            aUndo.push_back(before);
            aRedo.clear();
        }
        const std::wstring sNow = DocTest::TextOf(pHost);
        ASSERT_EQ(Utf8(sNow), Utf8(Render(model))) << "step " << nStep << ": " << sDone << " at line " << a + 1;
        if (nStep % 20 == 0)
        {
            ASSERT_EQ(Utf8(Describe(*SynxOf(pHost))), Utf8(ModelAreas(L"PHP", sNow))) << "step " << nStep;
        }
    }
}

} // namespace
