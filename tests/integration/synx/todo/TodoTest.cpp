// Task markers of real documents and the TODO manager over a real project: what a comment's text
// gives, which comments of a PHP, JavaScript or HTML document are read, what the manager keeps
// when documents and the project close, and the project file's "todoblock".

#include "Synx/Components/SynxDocument/TodoHandlers.h"
#include "tests/integration/synx/todo/TodoTestSupport.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IWnd.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/DocView.h"
#include "Win/Gui/Wnd.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <optional>

namespace
{

using namespace TodoTest;
constexpr int CScriptTodoHandlerPause()
{
    return QM::SyntaxParser::CScriptTodoHandler::kPauseMs;
}
using QM::SyntaxParser::FindTodoMark;

std::string ReadAll(const std::wstring& sPath)
{
    std::ifstream in(Win::ToUtf8(sPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- the text of one comment region ---------------------------------------------------------------

TEST(TodoMarkText, CommentTextsGiveTheirMarks)
{
    struct SCase
    {
        const wchar_t* szText;
        std::optional<STodoMark> expected; // the region starts at column 10, line 3
    };
    const SCase aCases[] = {
        // One leading slash goes: the rest begins "/ TODO" and holds no marker.
        {L"// TODO fix", std::nullopt},
        {L"/ TODO fix", STodoMark{L"TODO fix", 12, 3}},
        {L" todo", STodoMark{L"todo", 11, 3}},
        {L"todo", STodoMark{L"todo", 10, 3}},
        {L"tod", std::nullopt},
        {L"todo later", STodoMark{L"todo later", 10, 3}},
        {L"todo: colon", STodoMark{L"todo: colon", 10, 3}},
        {L"todo(x)", STodoMark{L"todo(x)", 10, 3}},
        {L"todos", std::nullopt},
        {L"todo1", std::nullopt},
        {L"todo_x", std::nullopt},
        {L"TODO first\nsecond", STodoMark{L"TODO first", 10, 3}},
        {L"* @ToDo check", STodoMark{L"@ToDo check", 12, 3}},
        {L"see x @todo: y\nz", STodoMark{L"@todo: y", 16, 3}},
        // A marker on a later line of the region is where it stands.
        {L"first\n * @todo later", STodoMark{L"@todo later", 3, 4}},
        {L"nothing here", std::nullopt},
        // Blanks of every kind lead; a marker in capitals, after an "@" that leads nothing.
        {L"\t\x0b todo tab", STodoMark{L"todo tab", 13, 3}},
        {L"TODO", STodoMark{L"TODO", 10, 3}},
        {L"x@ @TODO y@", STodoMark{L"@TODO y@", 13, 3}},
        {L"@todo", STodoMark{L"@todo", 10, 3}},
        {L"a@tod", std::nullopt},
        {L"t\u00f6do", std::nullopt},
        // Control characters XML cannot carry are left out (tab stays).
        {L"todo a\x01"
         L"b\tc\x1f",
         STodoMark{L"todo ab\tc", 10, 3}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szText));
        const std::optional<STodoMark> mark = FindTodoMark(c.szText, 10, 3);
        ASSERT_EQ(mark.has_value(), c.expected.has_value());
        if (mark)
        {
            EXPECT_EQ(Win::ToUtf8(mark->m_strText), Win::ToUtf8(c.expected->m_strText));
            EXPECT_EQ(mark->m_nColumn, c.expected->m_nColumn);
            EXPECT_EQ(mark->m_nLine, c.expected->m_nLine);
        }
    }
}

// ---- real documents -----------------------------------------------------------------------------------

class TodoDocuments : public CTodoFixture
{
};

VT TextsAndLines(const std::vector<STodoMark>& aMarks)
{
    VT a;
    for (const STodoMark& mark : aMarks)
        a.emplace_back(mark.m_strText, mark.m_nLine);
    return a;
}

TEST_F(TodoDocuments, EachLanguageReadsItsOwnComments)
{
    struct SCase
    {
        const wchar_t* szName;
        const char* szText;
        VT expected;
    };
    const SCase aCases[] = {
        {L"page.php",
         "<?php\n"
         "// TODO first\n"
         "/* todo in a block comment */\n"
         "/**\n"
         " * @ToDo check\n"
         " */\n"
         "# todo: hash\n"
         "//todos are no marker\n"
         "$a = 1; // see @todo later\n"
         "?>\n"
         "<!-- todo html comment -->\n"
         "<script>\n"
         "// todo script of the page\n"
         "</script>\n",
         {{L"TODO first", 1}, {L"@ToDo check", 4}, {L"todo: hash", 6}, {L"@todo later", 8}}},
        {L"code.js",
         "// TODO one\n"
         "var x = 1; // todo1 is none\n"
         // A block comment's region begins with its "/*": only "@todo" marks one.
         "/* todo two */\n"
         "/*\n"
         " * @todo three\n"
         " */\n",
         {{L"TODO one", 0}, {L"@todo three", 4}}},
        {L"page.html",
         "<html><body>\n"
         "<!-- todo an html comment -->\n"
         "<script>\n"
         "// todo script\n"
         "</script>\n"
         "</body></html>\n",
         {{L"todo script", 3}}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szName));
        QM::SDK::IDocument* pDocument = OpenParsed(Write(c.szName, c.szText));
        ASSERT_NE(pDocument, nullptr);
        EXPECT_EQ(TextsAndLines(Marks(pDocument)), c.expected);
    }
}

// ---- the manager over a real project -------------------------------------------------------------

class TodoManager : public CTodoFixture
{
protected:
    // Counts what reaches the bar's tree.
    void Watch()
    {
        m_inserted = Tab().Model().sigInserted.connect([this](TModelIt) { ++m_nInserted; });
        m_erasing = Tab().Model().sigErasing.connect([this](TModelIt, int) { ++m_nErasing; });
    }
    using TModelIt = CTodoTab::TModel::iterator;
    static VT TableTasks(const std::wstring& sPath)
    {
        VT a;
        const auto it = Manager().GetTable().find(sPath);
        if (it != Manager().GetTable().end())
            for (const STodoItem& item : it->second)
                a.emplace_back(item.m_strText, item.m_nLine);
        return a;
    }
    static bool Known(const std::wstring& sPath) { return Manager().GetTable().count(sPath) != 0; }
    void Close(QM::SDK::IDocument* pDocument)
    {
        pDocument->Close();
        Pump();
    }

    int m_nInserted = 0;
    int m_nErasing = 0;
    boost::signals2::scoped_connection m_inserted;
    boost::signals2::scoped_connection m_erasing;
};

TEST_F(TodoManager, AFileWithoutMarkersNeverReachesTheBarAndOneWhoseLastTaskGoesLeavesIt)
{
    Watch();
    QM::SDK::IDocument* pPlain = OpenParsed(Write(L"plain.php", "<?php\n// nothing to do\n"));
    Pump(CScriptTodoHandlerPause() + 200);
    EXPECT_EQ(m_nInserted + m_nErasing, 0);
    Close(pPlain);
    EXPECT_EQ(m_nInserted + m_nErasing, 0);

    const std::wstring sPath = Write(L"one.php", "<?php\n// todo the only one\n");
    QM::SDK::IDocument* pOne = OpenParsed(sPath);
    ASSERT_TRUE(PumpUntil([&] { return Known(sPath); }));
    EXPECT_EQ(TableTasks(sPath), (VT{{L"todo the only one", 1}}));
    QM::Editor::IDocBuffer* pBuffer = Buffer(pOne);
    ASSERT_NE(pBuffer, nullptr);
    QM::Editor::CTextIterator from = pBuffer->Begin();
    from.SetPos(0, 1);
    QM::Editor::CTextIterator to = pBuffer->Begin();
    to.SetPos(0, 2);
    pBuffer->DeleteText(from, to);
    ASSERT_TRUE(PumpUntil([&] { return !Known(sPath); }));
    EXPECT_TRUE(BarFiles().empty());
    // Typed again, the task comes back after the pause.
    pBuffer->InsertText(pBuffer->Begin(), L"<?php /* x */ // todo typed again\n");
    ASSERT_TRUE(PumpUntil([&] { return Known(sPath); }));
    EXPECT_EQ(TableTasks(sPath), (VT{{L"todo typed again", 0}}));
    EXPECT_EQ(BarTasks(sPath), (VT{{L"todo typed again", 0}}));
}

// A document can outlive its host for a while (a background pass holds it): a pause armed by
// an edit just before the close must not read the host's buffer once it is gone.
TEST_F(TodoManager, APauseArmedJustBeforeTheCloseReadsNothingOfTheClosedHost)
{
    const std::wstring sPath = Write(L"closing.php", "<?php\n// todo before the close\n");
    QM::SDK::IDocument* pDocument = OpenParsed(sPath);
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pKept = SynxOf(pDocument);
    ASSERT_NE(pKept, nullptr);
    QM::Editor::IDocBuffer* pBuffer = Buffer(pDocument);
    ASSERT_NE(pBuffer, nullptr);
    pBuffer->InsertText(pBuffer->Begin(), L"<?php // todo typed just before\n");
    Close(pDocument);
    Pump(CScriptTodoHandlerPause() + 300);
    for (const auto& p : pKept->GetComponents(L"ITodoHandler"))
        if (auto* pHandler = dynamic_cast<QM::SyntaxParser::CScriptTodoHandler*>(p.get()))
            pHandler->Rebuild();
    SUCCEED();
}

// Keys typed as a user types them, in a file shaped as real PHP files are (PHPDoc blocks, line
// comments, tasks all through it): a key that changes no task reaches neither the manager nor
// the bar, wherever it is typed (in code, in a line comment, in a PHPDoc block, with tasks
// before and after it); a task typed is announced once, after the pause, in its place.
TEST_F(TodoManager, OnlyAKeyThatChangesATaskIsAnnounced)
{
    constexpr int kBlocks = 500;
    std::string sText = "<?php\n";
    int nLine = 1;
    int nMiddle = -1;
    VT tasks;
    for (int n = 0; n < kBlocks; ++n)
    {
        if (n == kBlocks / 2)
            nMiddle = nLine;
        const std::string sN = std::to_string(n);
        sText += "/**\n * Adds " + sN + " to a number.\n *\n * @since 1." + sN + "\n */\nfunction f" + sN +
                 "($a) {\n\t// add it\n\treturn $a + " + sN + "; # plus\n}\n";
        if (n % 50 == 7)
        {
            sText += "// todo t" + sN + "\n";
            tasks.emplace_back(L"todo t" + std::to_wstring(n), nLine + 9);
            ++nLine;
        }
        nLine += 9;
    }
    const std::wstring sPath = Write(L"typed.php", sText);
    QM::SDK::IDocument* pDocument = OpenParsed(sPath);
    ASSERT_TRUE(PumpUntil([&] { return TableTasks(sPath).size() == tasks.size(); }));
    ASSERT_EQ(TableTasks(sPath), tasks);
    auto* pStd = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
    ASSERT_TRUE(pStd && pStd->GetActiveView());
    QM::Editor::IViewEdit* pEdit = pStd->GetActiveView()->GetViewEdit();
    QWidget* pWidget = pEdit->GetWnd()->GetCWnd()->GetWidget();
    ASSERT_NE(pWidget, nullptr);
    QM::SyntaxParser::ITodoHandler* pHandler = nullptr;
    for (const auto& p : SynxOf(pDocument)->GetComponents(L"ITodoHandler"))
        if (auto* pTodo = dynamic_cast<QM::SyntaxParser::ITodoHandler*>(p.get()); pTodo && !pTodo->GetTodoList().empty())
            pHandler = pTodo;
    ASSERT_NE(pHandler, nullptr);
    int nAnnounced = 0;
    boost::signals2::scoped_connection announced =
        pHandler->sigTodoChanged.connect([&](QM::SyntaxParser::ITodoHandler*) { ++nAnnounced; });
    Watch();
    const auto putCaret = [&](int x, int y)
    {
        QM::Editor::CTextIterator at = pEdit->GetDocBuffer()->Begin();
        at.SetPos(x, y);
        QM::Editor::CViewTextIterator viewAt = pEdit->GetViewBuffer()->Begin();
        viewAt.SetDocPos(at);
        pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(viewAt, viewAt, false), true);
    };
    // At a quick typist's pace: each key's parse and repaint run before the next key.
    const auto typeKey = [&](auto key)
    {
        QTest::keyClick(pWidget, key);
        Pump(30);
    };
    struct SPlace
    {
        const char* szWhere;
        int nColumn;
        int nLine;
    };
    // The middle block: its PHPDoc text, its "@since" tag, the line comment, the code before the
    // trailing comment.
    const SPlace aPlaces[] = {
        {"PHPDoc text", 8, nMiddle + 1},
        {"PHPDoc tag", 6, nMiddle + 3},
        {"line comment", 5, nMiddle + 6},
        {"code", 8, nMiddle + 7},
    };
    for (const SPlace& place : aPlaces)
    {
        SCOPED_TRACE(place.szWhere);
        putCaret(place.nColumn, place.nLine);
        for (int n = 0; n < 4; ++n)
            typeKey('x');
        for (int n = 0; n < 4; ++n)
            typeKey(Qt::Key_Backspace);
        EXPECT_EQ(nAnnounced, 0);
        EXPECT_EQ(m_nInserted + m_nErasing, 0);
        // The pause's rebuild from the stored regions finds the same list.
        Pump(CScriptTodoHandlerPause() + 300);
        EXPECT_EQ(nAnnounced, 0);
        EXPECT_EQ(m_nInserted + m_nErasing, 0);
        EXPECT_EQ(TableTasks(sPath), tasks);
    }

    // A task typed on a line of its own: one announcement, once the typing pauses.
    putCaret(0, nMiddle);
    QTest::keyClicks(pWidget, QStringLiteral("// todo typed"));
    Pump(30);
    typeKey(Qt::Key_Return);
    EXPECT_EQ(nAnnounced, 0);
    ASSERT_TRUE(PumpUntil([&] { return nAnnounced > 0; }, CScriptTodoHandlerPause() + 3000));
    Pump(CScriptTodoHandlerPause() + 300);
    EXPECT_EQ(nAnnounced, 1);
    VT expected;
    for (auto [sTask, nTaskLine] : tasks)
        expected.emplace_back(sTask, nTaskLine >= nMiddle ? nTaskLine + 1 : nTaskLine);
    expected.insert(std::find_if(expected.begin(), expected.end(), [&](const auto& t) { return t.second > nMiddle; }),
                    {L"todo typed", nMiddle});
    EXPECT_EQ(TableTasks(sPath), expected);
    EXPECT_EQ(BarTasks(sPath), expected);
    // Closed without asking to save: the tests after this one start with no document open.
    auto* pWinDocument = dynamic_cast<Win::CDocument*>(pDocument);
    ASSERT_NE(pWinDocument, nullptr);
    pWinDocument->SetModifiedFlag(false);
    Close(pDocument);
}

TEST_F(TodoManager, ClosedDocumentsKeepTheirTasksOnlyInsideTheOpenProject)
{
    const std::wstring sProject = WriteProject();
    const std::wstring sInside = Write(L"site/in.php", "<?php\n// todo inside\n");
    const std::wstring sOutside = Write(L"out.php", "<?php\n// todo outside\n");
    // A folder whose name only begins like the project's is outside it.
    const std::wstring sSibling = Write(L"site2/near.php", "<?php\n// todo near\n");
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    QM::SDK::IDocument* pIn = OpenParsed(sInside);
    QM::SDK::IDocument* pOut = OpenParsed(sOutside);
    QM::SDK::IDocument* pNear = OpenParsed(sSibling);
    ASSERT_TRUE(PumpUntil([&] { return Known(sInside) && Known(sOutside) && Known(sSibling); }));
    Close(pIn);
    Close(pOut);
    Close(pNear);
    EXPECT_EQ(TableTasks(sInside), (VT{{L"todo inside", 1}}));
    EXPECT_FALSE(Known(sOutside));
    EXPECT_FALSE(Known(sSibling));
    EXPECT_EQ(BarFiles(), (std::vector<std::wstring>{sInside}));

    // Without a project nothing stays.
    Project().CloseProject(false);
    QM::SDK::IDocument* pAgain = OpenParsed(sOutside);
    ASSERT_TRUE(PumpUntil([&] { return Known(sOutside); }));
    Close(pAgain);
    EXPECT_FALSE(Known(sOutside));
}

TEST_F(TodoManager, TheProjectFileKeepsTheTasksEscapedUntilTheProjectOpensAgain)
{
    const std::wstring sProject = WriteProject();
    const std::wstring sOdd = Write(L"site/a&b<c>'d\"e.php", "<?php\n// todo x & y < z > 'q' \"w\"\n");
    const std::wstring sPlain = Write(L"site/lib/plain.js", "var a;\n/* @todo second line */\n");
    const std::wstring sGone = Write(L"site/gone.php", "<?php\n// todo gone soon\n");
    // A control character in a task's text, and one in a file's name.
    const std::wstring sControl = Write(L"site/ctl.php", "<?php\n// todo a\x01"
                                                         "b\x1f\n");
    const std::wstring sBadName = Write(L"site/bad\x02name.php", "<?php\n// todo lost with its name\n");
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    for (const std::wstring& sPath : {sOdd, sPlain, sGone, sControl, sBadName})
        OpenParsed(sPath);
    ASSERT_TRUE(PumpUntil([&] { return Manager().GetTable().size() == 5; }));
    Documents().CloseAll()->Close();
    Pump();
    ASSERT_EQ(Manager().GetTable().size(), 5u);

    Project().CloseProject(false);
    EXPECT_TRUE(Manager().GetTable().empty());
    EXPECT_TRUE(BarFiles().empty());
    const std::string sFile = ReadAll(sProject);
    EXPECT_NE(sFile.find("<todoblock>"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("a&amp;b&lt;c&gt;"), std::string::npos) << sFile;

    Win::RemoveFile(sGone);
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    EXPECT_EQ(TableTasks(sOdd), (VT{{L"todo x & y < z > 'q' \"w\"", 1}}));
    EXPECT_EQ(TableTasks(sPlain), (VT{{L"@todo second line", 1}}));
    EXPECT_EQ(TableTasks(sControl), (VT{{L"todo ab", 1}}));
    EXPECT_FALSE(Known(sGone));
    EXPECT_FALSE(Known(sBadName));
    EXPECT_EQ(BarFiles(), (std::vector<std::wstring>{sOdd, sControl, sPlain}));
}

TEST_F(TodoManager, TheBlockIsReadAsFarAsItMakesSense)
{
    const std::wstring sA = Write(L"site/a.php", "<?php\n");
    const std::wstring sB = Write(L"site/b.php", "<?php\n");
    const std::string a = Win::ToUtf8(sA);
    const std::string b = Win::ToUtf8(sB);
    struct SCase
    {
        const char* szName;
        std::string block;
        std::vector<std::pair<std::wstring, VT>> expected;
    };
    const std::vector<SCase> aCases = {
        {"a pos without ';' drops its item; 'a;b' is column and line 0",
         "<todoblock><todofile name=\"" + a +
             "\"><todo name=\"no split\" pos=\"3\"/>"
             "<todo name=\"words\" pos=\"a;b\"/><todo name=\"kept\" pos=\"2;7\"/></todofile></todoblock>",
         {{sA, {{L"words", 0}, {L"kept", 7}}}}},
        {"the same path twice keeps the first file element's items",
         "<todoblock><todofile name=\"" + a +
             "\"><todo name=\"first\" pos=\"0;1\"/></todofile>"
             "<todofile name=\"" +
             a + "\"><todo name=\"second\" pos=\"0;2\"/></todofile></todoblock>",
         {{sA, {{L"first", 1}}}}},
        {"other elements are ignored, a file without tasks is none",
         "<todoblock><note/><todofile name=\"" + a +
             "\"><other name=\"x\" pos=\"1;1\"/>"
             "<todo name=\"t\" pos=\"1;4\"/></todofile><todofile name=\"" +
             b + "\"></todofile></todoblock>",
         {{sA, {{L"t", 4}}}}},
        {"a file that no longer exists is dropped",
         "<todoblock><todofile name=\"" + a +
             "/missing.php\"><todo name=\"t\" pos=\"1;4\"/></todofile>"
             "<todofile name=\"" +
             b + "\"><todo name=\"u\" pos=\"0;0\"/></todofile></todoblock>",
         {{sB, {{L"u", 0}}}}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const std::wstring sProject = WriteProject(c.block);
        Project().OpenProject(sProject);
        ASSERT_TRUE(Project().IsOpened());
        std::vector<std::pair<std::wstring, VT>> actual;
        for (const auto& [sPath, aItems] : Manager().GetTable())
            actual.emplace_back(sPath, TableTasks(sPath));
        EXPECT_EQ(actual, c.expected);
        EXPECT_EQ(BarFiles().size(), c.expected.size());
        Project().CloseProject(false);
    }

    // The project hands over its elements as it parsed them, so a block that does not parse comes
    // only from elsewhere: what was read before the fault is still shown.
    Project().OpenProject(WriteProject());
    ASSERT_TRUE(Project().IsOpened());
    Manager().ReadBlock(L"<todoblock><todofile name=\"" + sA +
                            L"\"><todo name=\"before\" pos=\"0;3\"/></todofile>"
                            L"<todofile name=\"" +
                            sB + L"\"><todo name=\"after\" pos=\"0;3\"/></todofile><todofile",
                        &Project());
    EXPECT_EQ(TableTasks(sA), (VT{{L"before", 3}}));
    EXPECT_EQ(TableTasks(sB), (VT{{L"after", 3}}));
    EXPECT_EQ(BarFiles(), (std::vector<std::wstring>{sA, sB}));
    Manager().ReadBlock(L"<todoblock><todofile name=\"" + sB + L"\"><todo name=\"cut\" pos=\"0;3\"/><x",
                        &Project());
    EXPECT_EQ(TableTasks(sB), (VT{{L"after", 3}})) << "a file element that never ended adds nothing";
}

} // namespace
