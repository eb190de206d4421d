// The comment areas of the running program's parser documents: what each language's handler
// records, the strict inside test, the areas kept in step with typing, deleting and undoing in a
// real offscreen view, and the editing operations of the comment manager.
#include "tests/integration/synx/comments/CommentsKit.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SyntaxParser/ICommentManager.h"

#include <QTest>

#include <random>

using namespace CommentsKit;

namespace
{

class CommentAreas : public CCommentsFixture
{
protected:
    std::wstring Areas(CQuillmereDoc* pHost) { return Describe(*SynxOf(pHost)); }
    bool InComment(CQuillmereDoc* pHost, int x, int y)
    {
        const CTextPoint pt{x, y};
        return CommentsOf(*SynxOf(pHost)).IsInComment(&pt);
    }
    // Ctrl+Z, or Ctrl+Y, in the view; what was done, for a failure's message.
    std::string UndoOrRedo(CQuillmereDoc* pHost, bool bUndo)
    {
        Key(pHost, bUndo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
        return bUndo ? "undo" : "redo";
    }
};

struct SSnippet
{
    const wchar_t* szFile;
    const wchar_t* szLanguage;
    const wchar_t* szText;
    const wchar_t* szAreas;
};

// Each language's comments, their areas from the first character of the opening token to the
// end of the closing one; a line comment ends with its line. Strings that look like comments
// are none.
const SSnippet kSnippets[] = {
    {L"code.php", L"PHP",
     L"<?php\n// a\n  /* b */ $x;\n/** d\n * @param int $x\n */\n# h\n$s = '/* no */';\n",
     L"CCSSVectorRegion:  | CJSVectorRegion:  | CHtmlVectorRegion:  | "
     L"CPhpVectorRegion: 1:0-1:4 2:2-2:9c 3:0-5:3c 6:0-6:3"},
    {L"code.js", L"JS", L"x(); // l\n /* b */ y('/* no */');\n", L"CJSVectorRegion: 0:5-0:9 1:1-1:8c"},
    {L"sheet.css", L"CSS", L"a { /* c */ color: red; }\n", L"CCSSVectorRegion: 0:4-0:11c"},
    {L"sheet.scss", L"SCSS", L"// l\na { /* c */ }\n", L"CCSSVectorRegion: 0:0-0:4 1:4-1:11c"},
    {L"data.xml", L"XML", L"<a>\n  <!-- c -->\n<!---->\n</a>\n", L"CXmlVectorRegion: 1:2-1:12c 2:0-2:7c"},
    {L"page.html", L"HTML",
     L"<p><!-- h --></p>\n<script>/* j */ var a; // k\n</script>\n<style>p { /* s */ }</style>\n",
     L"CCSSVectorRegion: 3:11-3:18c | CJSVectorRegion: 1:8-1:15c 1:23-1:27 | CHtmlVectorRegion: 0:3-0:13c"},
    {L"page.php", L"PHP", L"<!-- top -->\n<?php /* p */ ?>\n<script>// s\n</script>\n",
     L"CCSSVectorRegion:  | CJSVectorRegion: 2:8-2:12 | CHtmlVectorRegion: 0:0-0:12c | "
     L"CPhpVectorRegion: 1:6-1:13c"},
};

TEST_F(CommentAreas, EachLanguageRecordsItsOwnComments)
{
    for (const SSnippet& s : kSnippets)
    {
        SCOPED_TRACE(Utf8(s.szFile));
        CQuillmereDoc* pHost = OpenParsed(s.szFile, s.szText);
        ASSERT_NE(pHost, nullptr);
        EXPECT_EQ(Utf8(Areas(pHost)), Utf8(s.szAreas));
        // A document of the text that no view shows records the same.
        EXPECT_EQ(Utf8(ModelAreas(s.szLanguage, s.szText)), Utf8(s.szAreas));
    }
}

// A position at an area's recorded start or end is not inside it; one column further in is.
TEST_F(CommentAreas, TheEndsOfAnAreaAreOutsideIt)
{
    struct SCase
    {
        const wchar_t* szFile;
        const wchar_t* szText;
        CTextPoint start;
        CTextPoint end;
    };
    const SCase aCases[] = {
        {L"ends.php", L"<?php\n  /* b */ $x;\n", {2, 1}, {9, 1}},
        {L"line.php", L"<?php\n$x; // b\n", {4, 1}, {8, 1}},
        {L"ends.js", L"x(); /* b */\n", {5, 0}, {12, 0}},
        {L"ends.css", L"a { /* c */ }\n", {4, 0}, {11, 0}},
        {L"ends.xml", L"<a><!-- c --></a>\n", {3, 0}, {13, 0}},
        {L"ends.html", L"<p>\n<!-- a\nb --></p>\n", {0, 1}, {5, 2}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Utf8(c.szFile));
        CQuillmereDoc* pHost = OpenParsed(c.szFile, c.szText);
        ASSERT_NE(pHost, nullptr);
        EXPECT_FALSE(InComment(pHost, c.start.x, c.start.y));
        EXPECT_TRUE(InComment(pHost, c.start.x + 1, c.start.y));
        EXPECT_TRUE(InComment(pHost, c.end.x - 1, c.end.y));
        EXPECT_FALSE(InComment(pHost, c.end.x, c.end.y));
    }
}

// Edits in the view move the areas, and a comment the edit changed is recorded again: always
// what a first parse of the new text records.
TEST_F(CommentAreas, AreasFollowTheEditsOfTheView)
{
    const std::wstring sText = L"<?php\n$a = 1;\n$c = 3; /* block\n   comment */\n$b = 2;\n";
    struct SCase
    {
        const char* szName;
        CTextPoint from;
        CTextPoint to; // a deletion when it differs from from
        const char* szTyped;
        const wchar_t* szPhpAreas;
    };
    const SCase aCases[] = {
        {"a line typed above moves it down", {0, 1}, {0, 1}, "$z = 0;\n", L"3:8-4:13c"},
        {"typing before it on its first line moves its start", {8, 2}, {8, 2}, "$q; ", L"2:12-3:13c"},
        {"a deletion from its first line", {0, 2}, {8, 2}, "", L"2:0-3:13c"},
        {"typing inside it moves its end", {3, 3}, {3, 3}, "more\n", L"2:8-4:10c"},
        {"deleting its closing token leaves it open to the end", {11, 3}, {13, 3}, "", L"2:8-5:0"},
        {"a second one typed after it", {7, 4}, {7, 4}, " // two", L"2:8-3:13c 4:8-4:14"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        CQuillmereDoc* pHost = OpenParsed(L"edits.php", sText);
        ASSERT_NE(pHost, nullptr);
        ASSERT_EQ(Utf8(Areas(pHost)), "CCSSVectorRegion:  | CJSVectorRegion:  | CHtmlVectorRegion:  | "
                                      "CPhpVectorRegion: 2:8-3:13c");
        Select(pHost, c.from, c.to);
        if (c.from != c.to)
            Key(pHost, Qt::Key_Delete);
        for (const char* p = c.szTyped; *p; ++p)
        {
            if (*p == '\n')
            {
                Key(pHost, Qt::Key_Escape);
                Key(pHost, Qt::Key_Return);
            }
            else
                Type(pHost, std::string(1, *p));
        }
        Key(pHost, Qt::Key_Escape);
        const std::wstring sNow = DocTest::TextOf(pHost);
        EXPECT_EQ(Utf8(Areas(pHost)),
                  "CCSSVectorRegion:  | CJSVectorRegion:  | CHtmlVectorRegion:  | CPhpVectorRegion: " +
                      Utf8(c.szPhpAreas))
            << Utf8(sNow);
        EXPECT_EQ(Utf8(Areas(pHost)), Utf8(ModelAreas(L"PHP", sNow)));
        CloseAll();
    }
}

// A comment typed once the document is open is known at once: completion stops offering inside
// it. Undoing the typing takes it away again, redoing brings it back.
TEST_F(CommentAreas, ACommentTypedAfterOpeningIsKnownUntilItIsUndone)
{
    CQuillmereDoc* pHost = OpenParsed(L"typed.php", L"<?php\n$a = 1;\n\n$b = 2;\n");
    ASSERT_NE(pHost, nullptr);
    EXPECT_FALSE(InComment(pHost, 5, 2));
    DocTest::PutCaret(pHost, 0, 2);
    Type(pHost, "/* later */");
    Key(pHost, Qt::Key_Escape);
    ASSERT_EQ(Utf8(DocTest::TextOf(pHost)), "<?php\n$a = 1;\n/* later */\n$b = 2;\n");
    EXPECT_TRUE(InComment(pHost, 5, 2));
    EXPECT_FALSE(InComment(pHost, 1, 3));
    for (int i = 0; i < 11 && QM::Base::IsAlive(pHost); ++i)
        Key(pHost, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Utf8(DocTest::TextOf(pHost)), "<?php\n$a = 1;\n\n$b = 2;\n");
    EXPECT_FALSE(InComment(pHost, 0, 2));
    EXPECT_EQ(Utf8(Areas(pHost)), Utf8(ModelAreas(L"PHP", DocTest::TextOf(pHost))));
    for (int i = 0; i < 11; ++i)
        Key(pHost, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(InComment(pHost, 5, 2));
    EXPECT_EQ(Utf8(Areas(pHost)), Utf8(ModelAreas(L"PHP", DocTest::TextOf(pHost))));
}

// The comment manager's editing operations, as the document's handlers answer them in their
// order.
TEST_F(CommentAreas, TheCommentManagerEditsThroughItsHandlers)
{
    const SEditCase aCases[] = {
        {"a selection touching a block comment is commented line by line", L"touch.php",
         L"<?php\n$a = 1; /* one */\n$b = 2;\n", {0, 1}, {0, 3}, EOp::Comment,
         L"<?php\n//$a = 1; /* one */\n//$b = 2;\n", CTextRange{{0, 1}, {0, 3}}},
        {"a selection holding a closing token in a string is commented line by line", L"closer.php",
         L"<?php\n$end = '*/';\n$b = 2;\n", {0, 1}, {7, 2}, EOp::Comment, L"<?php\n//$end = '*/';\n//$b = 2;\n", std::nullopt},
        {"any other selection gets a block comment", L"block.php", L"<?php\n$a = 1;\n$b = 2;\n", {0, 1}, {7, 2},
         EOp::Comment, L"<?php\n/*$a = 1;\n$b = 2;*/\n", CTextRange{{0, 1}, {9, 2}}},
        {"uncommenting a selection touching two comments strips both", L"two.php",
         L"<?php\n/* a */ $x = 1; /* b */\n", {3, 1}, {20, 1}, EOp::Uncomment, L"<?php\n a  $x = 1;  b \n", std::nullopt},
        {"two identical comments are each stripped at their own place", L"same.php",
         L"<?php\n$s = '/* x */'; /* x */ $t = 1; /* x */\n", {0, 1}, {39, 1}, EOp::Uncomment,
         L"<?php\n$s = '/* x */';  x  $t = 1;  x \n", std::nullopt},
        {"line comments lose their slashes", L"lines.php", L"<?php\n// a\n  // b\n$c; // d\n", {0, 1}, {8, 3},
         EOp::Uncomment, L"<?php\n a\n   b\n$c;  d\n", std::nullopt},
        {"a selection inside a page's script is taken by the script handler", L"script.html",
         L"<p>x</p>\n<script>\nvar a = 1;\n</script>\n", {0, 2}, {10, 2}, EOp::Comment,
         L"<p>x</p>\n<script>\n/*var a = 1;*/\n</script>\n", std::nullopt},
        {"markup gets an HTML comment", L"markup.html", L"<p>x</p>\n<b>y</b>\n", {0, 0}, {8, 0}, EOp::Comment,
         L"<!--<p>x</p>-->\n<b>y</b>\n", std::nullopt},
        {"by line in plain CSS is not taken", L"plain.css", L"a { color: red; }\nb { }\n", {0, 0}, {0, 2},
         EOp::ByLine, L"a { color: red; }\nb { }\n", std::nullopt},
        {"a CSS selection touching a comment stays as it is", L"touch.css", L"a { color: red; }\n/* c */\n",
         {0, 0}, {7, 1}, EOp::Comment, L"a { color: red; }\n/* c */\n", std::nullopt},
        {"by line in SCSS writes line comments", L"lines.scss", L"a { b: c; }\n$d: 1;\n", {0, 0}, {0, 2},
         EOp::ByLine, L"//a { b: c; }\n//$d: 1;\n", std::nullopt},
        {"XML by line is one block comment", L"lines.xml", L"<a>\n<b/>\n</a>\n", {0, 1}, {4, 1}, EOp::ByLine,
         L"<a>\n<!--<b/>-->\n</a>\n", std::nullopt},
        {"XML comments are stripped", L"strip.xml", L"<a><!-- <b/> --></a>\n", {5, 0}, {5, 0}, EOp::Uncomment,
         L"<a> <b/> </a>\n", std::nullopt},
    };
    for (const SEditCase& c : aCases)
        Check(c,
              [](CQuillmereDoc* pHost, EOp eOp)
              {
                  ICommentManager& comments = CommentsOf(*SynxOf(pHost));
                  QM::Editor::IViewEdit* pEdit = EditOf(pHost);
                  if (eOp == EOp::Comment)
                      comments.CommentLines(pEdit);
                  else if (eOp == EOp::ByLine)
                      comments.CommentLinesByLine(pEdit);
                  else
                      comments.UncommentLines(pEdit);
              });
}

// A page of real size with comments of its four languages.
std::wstring RealSizePage(int nBlocks)
{
    std::wstring s = L"<?php\n/**\n * A page of the shop.\n */\nrequire 'lib.php';\n?>\n<!DOCTYPE html>\n<html>\n";
    for (int i = 0; i < nBlocks; ++i)
    {
        const std::wstring n = std::to_wstring(i);
        s += L"<!-- block " + n + L" -->\n<div class=\"row\">\n<?php\n// the rows of part " + n + L"\n";
        s += L"foreach ($rows" + n + L" as $row) { /* one row */\n    echo $row['name'], ' # ';\n}\n";
        s += L"$url = 'http://example.com/" + n + L"'; # the address\n?>\n</div>\n";
        s += L"<script>\n/* count " + n + L" */ var c" + n + L" = 0; // start\n</script>\n";
        s += L"<style>\n.row" + n + L" { /* wide */ width: 100%; }\n</style>\n";
    }
    return s + L"</html>\n";
}

// The document's refresh when typing pauses leaves the parser naming a full run: the undo and
// redo steps that follow must still move the areas, not start them afresh from what the step
// re-lexes.
TEST_F(CommentAreas, UndoAndRedoAfterThePauseKeepEveryArea)
{
    CQuillmereDoc* pHost = OpenParsed(L"pause.php", RealSizePage(40));
    ASSERT_NE(pHost, nullptr);
    DocTest::PutCaret(pHost, 0, 300);
    Type(pHost, "/* late */ ");
    Key(pHost, Qt::Key_Escape);
    ASSERT_EQ(Utf8(Areas(pHost)), Utf8(ModelAreas(L"PHP", DocTest::TextOf(pHost))));
    const std::wstring sTyped = DocTest::TextOf(pHost);
    for (const int nKey : {int(Qt::Key_Z), int(Qt::Key_Y)})
    {
        SCOPED_TRACE(nKey == Qt::Key_Z ? "undo" : "redo");
        // What the parse timer does once the typing has paused.
        SynxOf(pHost)->Parse(false);
        DocTest::Pump(10);
        Key(pHost, Qt::Key(nKey), Qt::ControlModifier);
        const std::wstring sNow = DocTest::TextOf(pHost);
        EXPECT_EQ(nKey == Qt::Key_Z, sNow != sTyped);
        EXPECT_EQ(Utf8(Areas(pHost)), Utf8(ModelAreas(L"PHP", sNow)));
    }
}

// A seeded run of typing, deleting, undoing and redoing in a real-size page: after each step the
// areas are what a first parse of the text records.
TEST_F(CommentAreas, ARandomRunOfEditsKeepsTheAreasOfAFirstParse)
{
    CQuillmereDoc* pHost = OpenParsed(L"random.php", RealSizePage(40));
    ASSERT_NE(pHost, nullptr);
    ASSERT_EQ(Utf8(Areas(pHost)), Utf8(ModelAreas(L"PHP", DocTest::TextOf(pHost))));
    std::mt19937 random(7331);
    const std::vector<std::string> aTyped = {"/*", "*/", "//", "#", "x", " ", "<!--", "-->", "\n", "*", "/", "?>",
                                             "<?php ", "'", "-"};
    QM::Editor::IViewEdit* pEdit = EditOf(pHost);
    for (int nStep = 0; nStep < 120; ++nStep)
    {
        const std::wstring sText = DocTest::TextOf(pHost);
        const int nLines = pEdit->GetDocBuffer()->GetLinesCount();
        const int y = int(random() % unsigned(nLines));
        const int nLength = pEdit->GetDocBuffer()->Begin().GetLineLength(y);
        const int x = nLength ? int(random() % unsigned(nLength + 1)) : 0;
        const unsigned nOp = random() % 10;
        std::string sDone;
        if (nOp < 5)
        {
            const std::string& sKeys = aTyped[random() % aTyped.size()];
            DocTest::PutCaret(pHost, x, y);
            if (sKeys == "\n")
            {
                Key(pHost, Qt::Key_Escape);
                Key(pHost, Qt::Key_Return);
            }
            else
                Type(pHost, sKeys);
            Key(pHost, Qt::Key_Escape);
            sDone = "typed '" + sKeys + "' at " + std::to_string(y) + ":" + std::to_string(x);
        }
        else if (nOp < 8)
        {
            const int nSpan = 1 + int(random() % 12);
            const int x2 = std::min(nLength, x + nSpan);
            const CTextPoint to = x2 > x ? CTextPoint{x2, y} : CTextPoint{0, std::min(nLines - 1, y + 1)};
            Select(pHost, {x, y}, to);
            Key(pHost, Qt::Key_Delete);
            sDone = "deleted at " + std::to_string(y) + ":" + std::to_string(x);
        }
        else
            sDone = UndoOrRedo(pHost, nOp == 8);
        const std::wstring sNow = DocTest::TextOf(pHost);
        ASSERT_EQ(Utf8(Areas(pHost)), Utf8(ModelAreas(L"PHP", sNow))) << "step " << nStep << ": " << sDone;
    }
}

// An undo or redo step of many edits (Tab and Shift+Tab over several lines, commenting by line)
// moves the areas edit by edit, each of its re-lexed stretches in its place: a seeded run of
// such steps, their undoing and redoing, and comment tokens typed between them, in a real-size
// page. After each step the areas are what a first parse of the text records.
TEST_F(CommentAreas, StepsOfManyEditsUndoneAndRedoneKeepTheAreasOfAFirstParse)
{
    CQuillmereDoc* pHost = OpenParsed(L"steps.php", RealSizePage(30));
    ASSERT_NE(pHost, nullptr);
    ASSERT_EQ(Utf8(Areas(pHost)), Utf8(ModelAreas(L"PHP", DocTest::TextOf(pHost))));
    std::mt19937 random(4242);
    const std::vector<std::string> aTyped = {"/*", "*/", "//", "<!--", "-->", "?>", "<?php "};
    QM::Editor::IViewEdit* pEdit = EditOf(pHost);
    ICommentManager& comments = CommentsOf(*SynxOf(pHost));
    for (int nStep = 0; nStep < 100; ++nStep)
    {
        const int nLines = pEdit->GetDocBuffer()->GetLinesCount();
        const int y = int(random() % unsigned(nLines));
        const int y2 = std::min(nLines - 1, y + 2 + int(random() % 5));
        const unsigned nOp = random() % 8;
        std::string sDone;
        if (nOp < 2)
        {
            Select(pHost, {0, y}, {0, y2});
            if (nOp == 0)
                Key(pHost, Qt::Key_Tab);
            else
                Key(pHost, Qt::Key_Backtab, Qt::ShiftModifier);
            sDone = nOp == 0 ? "indented" : "unindented";
        }
        else if (nOp == 2)
        {
            Select(pHost, {0, y}, {0, y2});
            comments.CommentLinesByLine(pEdit);
            sDone = "commented by line";
        }
        else if (nOp == 3)
        {
            const std::string& sKeys = aTyped[random() % aTyped.size()];
            DocTest::PutCaret(pHost, 0, y);
            Type(pHost, sKeys);
            Key(pHost, Qt::Key_Escape);
            sDone = "typed '" + sKeys + "'";
        }
        else
            sDone = UndoOrRedo(pHost, nOp < 6);
        const std::wstring sNow = DocTest::TextOf(pHost);
        ASSERT_EQ(Utf8(Areas(pHost)), Utf8(ModelAreas(L"PHP", sNow)))
            << "step " << nStep << ": " << sDone << " at lines " << y << "-" << y2;
    }
}

} // namespace
