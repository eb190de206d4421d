// Snippets in the running program: where the completion lists offer them, what a chosen entry
// and "Expand snippet" replace, the indentation, the marks, the one undo step, read-only text,
// and the placeholders as the user walks them with Tab, Enter and Escape and types into them,
// with the red frames the view draws; and a seeded random sequence of typing, Tab and undo
// against a simple model of the placeholders.

#include "tests/integration/snipster/SnipsterHost.h"

#include "Lib/testing/PumpUntil.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>

namespace SnipsterTest
{

namespace
{

// The snippet entries of the document's completion list at a position, as "name/type".
VS SnippetEntries(QM::SDK::IDocument* pDocument, int x, int y)
{
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(
        ParserDocuments().GetDocument(pDocument)->GetComponent(L"IACManager"));
    VS out;
    for (const auto& pItem : pManager->GetItems(QM::Base::CTextPoint(x, y)))
        if (auto* pSnippet = dynamic_cast<CSMACItem*>(pItem.get()))
            out.push_back(pSnippet->GetSnippet().name + L"/" + pSnippet->GetSnippet().type);
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<QM::Editor::IACItem> SnippetEntry(QM::SDK::IDocument* pDocument, int x, int y, const std::wstring& sName)
{
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(
        ParserDocuments().GetDocument(pDocument)->GetComponent(L"IACManager"));
    for (const auto& pItem : pManager->GetItems(QM::Base::CTextPoint(x, y)))
        if (dynamic_cast<CSMACItem*>(pItem.get()) && pItem->GetText() == sName)
            return pItem;
    return nullptr;
}

// Pure red pixels of the view as it draws itself now.
int RedPixels(QWidget* pWidget)
{
    const QImage image = pWidget->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0))
                ++n;
    return n;
}

const TSnippets kLanguages = {
    {L"tphp", L"p", L"PHP", 0}, {L"tsql", L"q", L"SQL", 0},        {L"tall", L"a", L"All", 0},
    {L"tjs", L"j", L"Javascript", 0}, {L"tcss", L"c", L"CSS", 0}, {L"thtml", L"h", L"XML/HTML", 0},
};

} // namespace

TEST_F(SnipsterHost, SnippetsAreOfferedAfterWordsBlanksAndSemicolonsOutsideComments)
{
    UseSnippets(kLanguages);
    // Line 1 .. 6 of the PHP script; the positions are those the completion manager asks about.
    QM::SDK::IDocument* pDoc = Open(L"context.php", "<?php\n"
                                                    "$value = strlen($x);\n"
                                                    "\tfoo\n"
                                                    "// a comment here\n"
                                                    "echo 1; \n"
                                                    "?>\n");
    ASSERT_NE(pDoc, nullptr);
    const VS php{L"tall/All", L"tphp/PHP", L"tsql/SQL"};
    const struct
    {
        int x, y;
        VS expected;
        const char* szWhere;
    } cases[] = {
        {6, 1, php, "after a word"},
        {7, 1, php, "after a space"},
        {1, 2, php, "after a tab"},
        {7, 4, php, "after a semicolon"},
        {16, 1, {}, "after an opening parenthesis"},
        {0, 2, {}, "at the start of a line other than the first"},
        {9, 3, {}, "inside a PHP comment"},
        // Before "<?php" the document is markup.
        {0, 0, {L"tall/All", L"thtml/XML/HTML"}, "at the start of the document"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnippetEntries(pDoc, c.x, c.y), c.expected) << c.szWhere;
}

TEST_F(SnipsterHost, TheJavaScriptOfAPageIsOfferedJavaScriptSnippets)
{
    UseSnippets(kLanguages);
    QM::SDK::IDocument* pDoc = Open(L"page.html", "<html><body>\n<script>\nvar a = 1;\n</script>\nHello world\n</body></html>\n");
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(SnippetEntries(pDoc, 3, 2), (VS{L"tall/All", L"tjs/Javascript"}));
    // The page's own text is markup.
    EXPECT_EQ(SnippetEntries(pDoc, 5, 4), (VS{L"tall/All", L"thtml/XML/HTML"}));
}

TEST_F(SnipsterHost, AnEntryReplacesTheWordAroundTheCaretAndExpandTheNameBeforeIt)
{
    UseSnippets({{L"tw", L"<@>", L"PHP", 0}, {L"twor", L"[W]", L"PHP", 0}, {L"ab", L"{AB}", L"PHP", 0}});
    QM::SDK::IDocument* pDoc = Open(L"words.php", "<?php\n$a = twor + 1;\n$b = tworld;\n$c = x ab y;\n");
    ASSERT_NE(pDoc, nullptr);
    // The entry chosen with the caret inside "twor": the whole word goes.
    CaretAt(pDoc, 7, 1);
    auto pEntry = SnippetEntry(pDoc, 7, 1, L"twor");
    ASSERT_NE(pEntry, nullptr);
    pEntry->Apply();
    Pump(5);
    EXPECT_EQ(Text(pDoc), L"<?php\n$a = [W] + 1;\n$b = tworld;\n$c = x ab y;\n");
    EXPECT_EQ(Caret(pDoc), (QM::Base::CTextPoint{8, 1}));
    // "Expand snippet" inside "tworld": only "twor" before the caret is the name.
    CaretAt(pDoc, 9, 2);
    Expand();
    EXPECT_EQ(Text(pDoc), L"<?php\n$a = [W] + 1;\n$b = [W]ld;\n$c = x ab y;\n");
    // A selection is the name, and goes.
    Select(pDoc, 7, 3, 9, 3);
    Expand();
    EXPECT_EQ(Text(pDoc), L"<?php\n$a = [W] + 1;\n$b = [W]ld;\n$c = x {AB} y;\n");
    // A name that no snippet has, or one of another case, changes nothing.
    CaretAt(pDoc, 5, 1);
    Expand();
    Select(pDoc, 0, 1, 2, 1);
    Expand();
    EXPECT_EQ(Text(pDoc), L"<?php\n$a = [W] + 1;\n$b = [W]ld;\n$c = x {AB} y;\n");
    // One undo each brings the replaced names back.
    Undo(pDoc);
    EXPECT_EQ(Text(pDoc), L"<?php\n$a = [W] + 1;\n$b = [W]ld;\n$c = x ab y;\n");
    Undo(pDoc);
    Undo(pDoc);
    EXPECT_EQ(Text(pDoc), L"<?php\n$a = twor + 1;\n$b = tworld;\n$c = x ab y;\n");
}

TEST_F(SnipsterHost, ContinuationLinesLineUpWithTheInsertionPoint)
{
    UseSnippets({{L"tif", L"if (@cond) {\n\t@\n}", L"PHP", 0}, {L"tif", L"if (@cond) {\n\t@\n}", L"Javascript", 0}});
    const struct
    {
        bool bSpaces;
        const char* szFile;
        const char* szText;
        int x, y;
        const wchar_t* szExpected;
        TPlaceholders placeholders;
    } cases[] = {
        {false, "a.php", "<?php\n    tif\n", 7, 1, L"<?php\n    if () {\n\t\t\n\t}\n",
         {{8, 1, 8, 1, L"cond"}, {2, 2, 2, 2, L""}}},
        {true, "b.php", "<?php\n    tif\n", 7, 1, L"<?php\n    if () {\n        \n    }\n",
         {{8, 1, 8, 1, L"cond"}, {8, 2, 8, 2, L""}}},
        // A leading tab on the document's first line counts.
        {false, "c.js", "\ttif\n", 4, 0, L"\tif () {\n\t\t\n\t}\n", {{5, 0, 5, 0, L"cond"}, {2, 1, 2, 1, L""}}},
    };
    for (const auto& c : cases)
    {
        const CPrefScope tab(L"editor_tabsize", 4);
        const CPrefScope spaces(L"editor_indentwithspaces", c.bSpaces ? 1 : 0);
        QM::SDK::IDocument* pDoc = Open(Win::FromUtf8(c.szFile), c.szText);
        ASSERT_NE(pDoc, nullptr);
        CaretAt(pDoc, c.x, c.y);
        Expand();
        EXPECT_EQ(Text(pDoc), c.szExpected) << c.szFile;
        ASSERT_NE(Tracker(pDoc), nullptr);
        EXPECT_EQ(Tracker(pDoc)->GetPlaceholders(), c.placeholders) << c.szFile;
        EXPECT_EQ(Tracker(pDoc)->GetCurrent(), 0);
        EXPECT_EQ(Caret(pDoc), (QM::Base::CTextPoint{c.placeholders[0].x1, c.placeholders[0].y1})) << c.szFile;
        Unsaved([&] { pDoc->Close(); });
    }
}

TEST_F(SnipsterHost, MarksDecideWhereTheCaretEnds)
{
    UseSnippets({{L"tat", L"a@@b", L"All", 0}, {L"tnone", L"plain\ntext", L"All", 0}, {L"tone", L"x(@)y", L"All", 0}});
    QM::SDK::IDocument* pDoc = Open(L"marks.txt", "tat\ntnone\ntone\n");
    ASSERT_NE(pDoc, nullptr);
    const auto insert = [&](int y, const wchar_t* szName)
    {
        CaretAt(pDoc, 0, y);
        for (const SSnippet& s : Component()->Store().GetAll())
            if (s.name == szName)
                Component()->PlaceholderManager().InsertSnippet(s);
        Pump(5);
    };
    insert(0, L"tat");
    EXPECT_EQ(Text(pDoc), L"a@b\ntnone\ntone\n");
    EXPECT_EQ(Caret(pDoc), (QM::Base::CTextPoint{3, 0}));
    EXPECT_EQ(Tracker(pDoc)->GetCurrent(), -1);
    insert(1, L"tnone");
    EXPECT_EQ(Text(pDoc), L"a@b\nplain\ntext\ntone\n");
    EXPECT_EQ(Caret(pDoc), (QM::Base::CTextPoint{4, 2}));
    // One placeholder: the caret goes there and nothing stays tracked.
    insert(3, L"tone");
    EXPECT_EQ(Text(pDoc), L"a@b\nplain\ntext\nx()y\n");
    EXPECT_EQ(Caret(pDoc), (QM::Base::CTextPoint{2, 3}));
    EXPECT_EQ(Tracker(pDoc)->GetCurrent(), -1);
    EXPECT_TRUE(Tracker(pDoc)->GetPlaceholders().empty());
}

TEST_F(SnipsterHost, ReadOnlyTextIsLeftAlone)
{
    UseSnippets({{L"tro", L"X", L"All", 0}});
    QM::SDK::IDocument* pDoc = Open(L"ro.txt", "keep tro here\n");
    ASSERT_NE(pDoc, nullptr);
    QM::Editor::IViewEdit* pEdit = Edit(pDoc);
    QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
    a.SetPos(5, 0);
    QM::Editor::CTextIterator b = pEdit->GetDocBuffer()->Begin();
    b.SetPos(7, 0);
    pEdit->GetReadOnlyManager()->AddRange(QM::Editor::SDocRange(a, b));
    CaretAt(pDoc, 8, 0);
    Component()->PlaceholderManager().InsertSnippet(Component()->Store().GetAll().front());
    EXPECT_EQ(Text(pDoc), L"keep tro here\n");
    EXPECT_FALSE(pEdit->GetUndoRedo()->CanUndo());
}

TEST_F(SnipsterHost, TabAndEnterWalkThePlaceholdersAndEscapeEndsTheWalk)
{
    UseSnippets({{L"tw", L"<@a|@b|@>", L"All", 0}});
    const SSnippet snippet = Component()->Store().GetAll().front();
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return})
    {
        QM::SDK::IDocument* pDoc = Open(key == Qt::Key_Tab ? L"walk-tab.txt" : L"walk-enter.txt", "tw\n");
        ASSERT_NE(pDoc, nullptr);
        CaretAt(pDoc, 2, 0);
        Component()->PlaceholderManager().InsertSnippet(snippet);
        EXPECT_EQ(Text(pDoc), L"<||>\n");
        EXPECT_EQ(Caret(pDoc), (QM::Base::CTextPoint{1, 0}));
        Key(pDoc, key);
        EXPECT_EQ(Caret(pDoc), (QM::Base::CTextPoint{2, 0}));
        EXPECT_EQ(Tracker(pDoc)->GetCurrent(), 1);
        // Onto the last placeholder: the walk is over.
        Key(pDoc, key);
        EXPECT_EQ(Caret(pDoc), (QM::Base::CTextPoint{3, 0}));
        EXPECT_EQ(Tracker(pDoc)->GetCurrent(), -1);
        EXPECT_EQ(Text(pDoc), L"<||>\n");
        // Now the key is the editor's again.
        Key(pDoc, key);
        EXPECT_EQ(Text(pDoc), key == Qt::Key_Tab ? L"<||\t>\n" : L"<||\n>\n");
    }
    QM::SDK::IDocument* pDoc = Open(L"walk-escape.txt", "tw\n");
    ASSERT_NE(pDoc, nullptr);
    CaretAt(pDoc, 2, 0);
    Component()->PlaceholderManager().InsertSnippet(snippet);
    Key(pDoc, Qt::Key_Escape);
    EXPECT_EQ(Tracker(pDoc)->GetCurrent(), -1);
    EXPECT_EQ(Caret(pDoc), (QM::Base::CTextPoint{1, 0}));
    Key(pDoc, Qt::Key_Tab);
    EXPECT_EQ(Text(pDoc), L"<\t||>\n");
}

TEST_F(SnipsterHost, TypingIntoAPlaceholderFillsItsLaterNamesakesInOneUndoStep)
{
    UseSnippets({{L"tfor", L"for ($@i = 0; $@i < @n; $@i++)", L"All", 0}});
    QM::SDK::IDocument* pDoc = Open(L"for.txt", "tfor\n");
    ASSERT_NE(pDoc, nullptr);
    CaretAt(pDoc, 4, 0);
    Component()->PlaceholderManager().InsertSnippet(Component()->Store().GetAll().front());
    ASSERT_EQ(Text(pDoc), L"for ($ = 0; $ < ; $++)\n");
    QWidget* pView = Widget(pDoc);
    const QString sTyped = QStringLiteral("count");
    for (int i = 0; i < sTyped.size(); ++i)
    {
        QTest::keyClick(pView, sTyped[i].toLatin1());
        Pump(5);
        const std::wstring sWord = sTyped.left(i + 1).toStdWString();
        EXPECT_EQ(Text(pDoc), L"for ($" + sWord + L" = 0; $" + sWord + L" < ; $" + sWord + L"++)\n");
    }
    EXPECT_EQ(Tracker(pDoc)->GetPlaceholders(),
              (TPlaceholders{{6, 0, 11, 0, L"i"}, {18, 0, 23, 0, L"i"}, {26, 0, 26, 0, L"n"}, {29, 0, 34, 0, L"i"}}));
    // One undo takes the last key with its copies.
    Undo(pDoc);
    EXPECT_EQ(Text(pDoc), L"for ($coun = 0; $coun < ; $coun++)\n");
    // A character deleted inside the placeholder moves those to its right one column.
    Key(pDoc, Qt::Key_Backspace);
    EXPECT_EQ(Text(pDoc), L"for ($cou = 0; $cou < ; $cou++)\n");
    EXPECT_EQ(Tracker(pDoc)->GetPlaceholders(),
              (TPlaceholders{{6, 0, 9, 0, L"i"}, {16, 0, 19, 0, L"i"}, {22, 0, 22, 0, L"n"}, {25, 0, 28, 0, L"i"}}));
    // The frames are drawn while the walk lasts, and go once it ends.
    EXPECT_GT(RedPixels(pView), 0);
    // Typing outside every placeholder ends it.
    CaretAt(pDoc, 1, 0);
    QTest::keyClick(pView, 'x');
    Pump(5);
    EXPECT_EQ(Tracker(pDoc)->GetCurrent(), -1);
    EXPECT_EQ(RedPixels(pView), 0);
}

TEST_F(SnipsterHost, APastedLineBreakEndsTheWalk)
{
    UseSnippets({{L"tp", L"(@a, @b)", L"All", 0}});
    QM::SDK::IDocument* pDoc = Open(L"paste.txt", "tp\n");
    ASSERT_NE(pDoc, nullptr);
    CaretAt(pDoc, 2, 0);
    Component()->PlaceholderManager().InsertSnippet(Component()->Store().GetAll().front());
    ASSERT_EQ(Tracker(pDoc)->GetCurrent(), 0);
    QApplication::clipboard()->setText(QStringLiteral("one\ntwo"));
    Key(pDoc, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(pDoc), L"(one\ntwo, )\n");
    EXPECT_EQ(Tracker(pDoc)->GetCurrent(), -1);
    // Tab is the editor's again.
    Key(pDoc, Qt::Key_Tab);
    EXPECT_EQ(Text(pDoc), L"(one\ntwo\t, )\n");
}

// Typing letters, Tab and undo in a random order against a model of the three placeholders of
// "Q@x-@y-@x." (x twice): letters go into the current placeholder and, in the first, are copied
// into the third; Tab moves on and, onto the last, ends the walk, after which letters and tabs
// go where the caret is. Undo takes back the last keystroke of the current placeholder.
TEST_F(SnipsterHost, RandomTypingTabsAndUndoFollowTheModel)
{
    UseSnippets({{L"tm", L"Q@x-@y-@x.", L"All", 0}});
    const char* szSeed = std::getenv("QM_FUZZ_SEED");
    const unsigned nFirstSeed = szSeed ? static_cast<unsigned>(std::strtoul(szSeed, nullptr, 10)) : 20261231u;
    QM::SDK::IDocument* pDoc = Open(L"model.txt", "tm\n");
    ASSERT_NE(pDoc, nullptr);
    for (unsigned nSeed = nFirstSeed; nSeed < nFirstSeed + 6; ++nSeed)
    {
        std::mt19937 random(nSeed);
        Key(pDoc, Qt::Key_A, Qt::ControlModifier);
        Key(pDoc, Qt::Key_Delete);
        ASSERT_EQ(Text(pDoc), L"");
        Component()->PlaceholderManager().InsertSnippet(Component()->Store().GetAll().front());
        ASSERT_EQ(Text(pDoc), L"Q--.") << "seed " << nSeed;
        std::wstring v[3];
        int nCurrent = 0;
        // The values before each keystroke since the last Tab: what undo brings back.
        std::vector<std::array<std::wstring, 3>> undo;
        std::string sSteps;
        for (int nStep = 0; nStep < 40; ++nStep)
        {
            const int nKind = static_cast<int>(random() % 10);
            if (nKind < 6)
            {
                const char ch = static_cast<char>('a' + random() % 26);
                undo.push_back({v[0], v[1], v[2]});
                if (nCurrent == 0)
                    v[2] = v[0] += static_cast<wchar_t>(ch);
                else if (nCurrent == 1)
                    v[1] += static_cast<wchar_t>(ch);
                else
                    v[2] += static_cast<wchar_t>(ch);
                QTest::keyClick(Widget(pDoc), ch);
                sSteps += ch;
            }
            else if (nKind < 8)
            {
                if (nCurrent < 2)
                {
                    ++nCurrent;
                    undo.clear();
                }
                else
                {
                    undo.push_back({v[0], v[1], v[2]});
                    v[2] += L'\t';
                }
                QTest::keyClick(Widget(pDoc), Qt::Key_Tab);
                sSteps += "T";
            }
            else
            {
                if (undo.empty())
                    continue;
                v[0] = undo.back()[0];
                v[1] = undo.back()[1];
                v[2] = undo.back()[2];
                undo.pop_back();
                Undo(pDoc);
                sSteps += "U";
            }
            Pump(2);
            ASSERT_EQ(Text(pDoc), L"Q" + v[0] + L"-" + v[1] + L"-" + v[2] + L".")
                << "seed " << nSeed << " after " << sSteps;
            ASSERT_EQ(Tracker(pDoc)->GetCurrent(), nCurrent < 2 ? nCurrent : -1) << "seed " << nSeed << " after " << sSteps;
        }
    }
}

} // namespace SnipsterTest
