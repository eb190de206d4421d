// An accepted call in the running program: a PHP function taken from the completion list writes
// its parentheses with the caret between them, and a "(" typed right after that steps over the
// one the entry wrote instead of doubling it, while every other "(" stays a typed character.
// Real views of real PHP documents, the program's own completion handlers over its committed
// tables and the code model, keys sent as the keyboard sends them.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/autocomplete/ListTyping.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IViewEdit.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace AcceptedCallTests
{

using QM::Base::CTextPoint;

using ListTyping::VisiblePopups;

bool ModelHolds(const std::wstring& sName)
{
    ProgramParser::CTree& tree = ProgramParser::PhpTree();
    std::lock_guard lock(tree.m_cs);
    for (auto* n = tree.GetRoot(); n; n = ProgramParser::CTree::next(n))
        if (n->data.m_sName == sName)
            return true;
    return false;
}

class AcceptedCall : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        // The program reads its tables at the idle moment after a document opened.
        ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
        ASSERT_TRUE(ProgramParser::RunUntil([] { return ModelHolds(L"json_encode"); }));
        m_pHost = Open(L"calls.php", "<?php\nfunction wp_insert_post($postarr) {}\n\n");
        ASSERT_NE(m_pHost, nullptr);
        m_pView = DocTest::ViewOf(m_pHost);
        ASSERT_TRUE(ProgramParser::RunUntil([] { return ModelHolds(L"wp_insert_post"); }));
        auto pDocument = ProgramParser::Parser().GetSynxDocManager()->GetDocument(m_pHost);
        DocTest::PutCaret(m_pHost, 0, 2);
        ASSERT_TRUE(ProgramParser::RunUntil(
            [&] { return pDocument->GetStructuresKeeper()->GetLanguageAt(0, 2) == L"PHP"; }));
        DocTest::Pump(50);
        m_aOtherPopups = VisiblePopups();
    }
    void TearDown() override
    {
        Key(Qt::Key_Escape);
        CDocFixture::TearDown();
    }

    bool ListShown()
    {
        for (QWidget* pWidget : VisiblePopups())
            if (std::find(m_aOtherPopups.begin(), m_aOtherPopups.end(), pWidget) == m_aOtherPopups.end())
                return true;
        return false;
    }
    void Type(const std::string& sKeys)
    {
        DocTest::Type(m_pView, sKeys);
        DocTest::Pump(60);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ListTyping::Key(m_pView, key, mods, 60);
    }
    // Types the start of the name, asks for the list and accepts its selected entry.
    void Accept(const std::string& sStart)
    {
        Type(sStart);
        Key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(DocTest::PumpUntil([this] { return ListShown(); }, 3000)) << "no list for " << sStart;
        Key(Qt::Key_Return);
    }
    std::wstring Line(int y) { return ListTyping::Line(m_pHost, y); }

    CQuillmereDoc* m_pHost = nullptr;
    CQuillmereView* m_pView = nullptr;
    std::vector<QWidget*> m_aOtherPopups;
};


TEST_F(AcceptedCall, AParenthesisTypedRightAfterTheAcceptedOnesStepsOverIt)
{
    // A function of the document and one of the tables, each at a line of its own.
    struct SCase
    {
        const char* szStart;
        const wchar_t* szCall;
    };
    const SCase aCases[] = {{"wp_insert_po", L"wp_insert_post"}, {"json_enco", L"json_encode"}};
    int y = 2;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szStart);
        DocTest::PutCaret(m_pHost, 0, y);
        Accept(c.szStart);
        const int nInside = int(std::wstring(c.szCall).size()) + 1;
        ASSERT_EQ(Line(y), std::wstring(c.szCall) + L"()");
        ASSERT_EQ(DocTest::CaretOf(m_pHost), CTextPoint(nInside, y));
        Type("(");
        EXPECT_EQ(Line(y), std::wstring(c.szCall) + L"()");
        EXPECT_EQ(DocTest::CaretOf(m_pHost), CTextPoint(nInside, y));
        // Typing on fills the call; the ")" types over the one the entry wrote.
        Type("$a)");
        EXPECT_EQ(Line(y), std::wstring(c.szCall) + L"($a)");
        EXPECT_EQ(DocTest::CaretOf(m_pHost), CTextPoint(nInside + 3, y));
        Key(Qt::Key_End);
        Key(Qt::Key_Return);
        ++y;
    }
}

TEST_F(AcceptedCall, OnlyTheFirstCharacterAfterTheEntryAndOnlyWhereTheEntryLeftTheCaretStepsOver)
{
    // Each case accepts json_encode on a fresh line, does what it says, then types "(": the
    // parenthesis is a typed one, closed by auto-fill as always.
    struct SCase
    {
        const char* szWhat;
        std::vector<Qt::Key> aKeys;
        std::string sTyped;
        const wchar_t* szLine;
    };
    const SCase aCases[] = {
        {"a character typed first", {}, "x", L"json_encode(x())"},
        {"the caret moved away and back", {Qt::Key_Left, Qt::Key_Right}, "", L"json_encode(())"},
        {"the caret moved to the line's end", {Qt::Key_End}, "", L"json_encode()()"},
        {"a deleted closing parenthesis", {Qt::Key_Delete}, "", L"json_encode(()"},
        {"a second parenthesis", {}, "(", L"json_encode(())"},
    };
    int y = 2;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        DocTest::PutCaret(m_pHost, 0, y);
        Accept("json_enco");
        ASSERT_EQ(Line(y), L"json_encode()");
        for (Qt::Key key : c.aKeys)
            Key(key);
        if (!c.sTyped.empty())
            Type(c.sTyped);
        Type("(");
        Key(Qt::Key_Escape);
        EXPECT_EQ(Line(y), c.szLine);
        Key(Qt::Key_End);
        Key(Qt::Key_Return);
        ++y;
    }
    // A "(" after a name the user typed in full, no list involved, is closed by auto-fill.
    DocTest::PutCaret(m_pHost, 0, y);
    Type("strlen");
    Key(Qt::Key_Escape);
    Type("(");
    EXPECT_EQ(Line(y), L"strlen()");
    EXPECT_EQ(DocTest::CaretOf(m_pHost), CTextPoint(7, y));
}

TEST_F(AcceptedCall, UndoBringsTheSteppedOverParenthesisBackAsTyped)
{
    Accept("json_enco");
    Type("(");
    ASSERT_EQ(Line(2), L"json_encode()");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Line(2), L"json_encode(()");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Line(2), L"json_encode()");
}

// Seeded runs of keys after an accepted call against a model of what they do: the first key a
// "(" steps over the entry's "(", every other "(" is typed and closed before a blank, a closing
// bracket or the line's end, a ")" before a ")" types over it, a digit goes in, and the arrows
// and End move the caret.
TEST_F(AcceptedCall, SeededKeysAfterTheEntryAgreeWithAModel)
{
    std::mt19937 random(20261230);
    const char aKeys[] = {'(', ')', '1', 'L', 'R', 'E'};
    for (int y = 2; y < 14; ++y)
    {
        DocTest::PutCaret(m_pHost, 0, y);
        Accept("json_enco");
        std::wstring sModel = L"json_encode()";
        std::size_t nCaret = 12;
        std::string sKeys;
        for (int i = 0; i < 5; ++i)
        {
            // Every other line starts with the "(" the step over is for.
            const char key = i == 0 && y % 2 == 0 ? '(' : aKeys[random() % std::size(aKeys)];
            sKeys += key;
            const wchar_t chNext = nCaret < sModel.size() ? sModel[nCaret] : L'\n';
            switch (key)
            {
            case '(':
                if (i > 0)
                {
                    const bool bClosed = chNext == L' ' || chNext == L')' || chNext == L']' || chNext == L'}' ||
                                         chNext == L'\n';
                    sModel.insert(nCaret, bClosed ? L"()" : L"(");
                    ++nCaret;
                }
                Type("(");
                break;
            case ')':
                if (chNext == L')')
                    ++nCaret;
                else
                    sModel.insert(nCaret++, 1, L')');
                Type(")");
                break;
            case '1':
                sModel.insert(nCaret++, 1, L'1');
                Type("1");
                break;
            case 'L':
                if (nCaret > 0)
                {
                    --nCaret;
                    Key(Qt::Key_Left);
                }
                break;
            case 'R':
                if (nCaret < sModel.size())
                {
                    ++nCaret;
                    Key(Qt::Key_Right);
                }
                break;
            default:
                nCaret = sModel.size();
                Key(Qt::Key_End);
                break;
            }
            ASSERT_EQ(Line(y), sModel) << "keys " << sKeys;
            ASSERT_EQ(DocTest::CaretOf(m_pHost), CTextPoint(int(nCaret), y)) << "keys " << sKeys;
        }
        Key(Qt::Key_Escape);
        Key(Qt::Key_End);
        Key(Qt::Key_Return);
    }
}

} // namespace AcceptedCallTests
