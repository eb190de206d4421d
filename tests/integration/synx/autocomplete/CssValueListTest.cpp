// The values list of a CSS property in the running program, typed as a user types it: the list
// opens after the property's ":" and a blank, as the property list opens in a block, in a style
// sheet, a page's style element and a style attribute typed into; a blank anywhere else opens
// nothing. Real views, the
// program's completion command and handlers over the committed tables, keys as the keyboard
// sends them.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/autocomplete/ListTyping.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace CssValueListTests
{

using QM::Base::CTextPoint;

using ListTyping::VisiblePopups;

class CssValueList : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
        // The program reads its tables at the idle moment after a document opened.
        ASSERT_TRUE(ProgramParser::RunUntil(
            []
            {
                std::lock_guard lock(ProgramParser::PhpTree().m_cs);
                for (auto* n = ProgramParser::PhpTree().GetRoot(); n; n = ProgramParser::CTree::next(n))
                    if (n->data.m_sName == L"json_encode")
                        return true;
                return false;
            }));
        m_aOtherPopups = VisiblePopups();
    }
    void TearDown() override
    {
        if (m_pView)
            Key(Qt::Key_Escape);
        CDocFixture::TearDown();
    }

    // Opens the file with the caret at (x, y) once its parse knows the language there (any
    // language when none is named).
    void OpenAt(const std::wstring& sName, const std::string& sText, CTextPoint caret, const wchar_t* szLanguage)
    {
        m_pHost = Open(sName, sText);
        ASSERT_NE(m_pHost, nullptr);
        m_pView = DocTest::ViewOf(m_pHost);
        m_pDocument = ProgramParser::Parser().GetSynxDocManager()->GetDocument(m_pHost);
        DocTest::PutCaret(m_pHost, caret.x, caret.y);
        ASSERT_TRUE(ProgramParser::RunUntil(
            [&]
            {
                const std::wstring sLanguage = m_pDocument->GetStructuresKeeper()->GetLanguageAt(caret.x, caret.y);
                return szLanguage ? sLanguage == szLanguage : !sLanguage.empty();
            }));
        DocTest::Pump(50);
    }
    bool ListShown()
    {
        for (QWidget* pWidget : VisiblePopups())
            if (std::find(m_aOtherPopups.begin(), m_aOtherPopups.end(), pWidget) == m_aOtherPopups.end())
                return true;
        return false;
    }
    bool ListComes() { return DocTest::PumpUntil([this] { return ListShown(); }, 3000); }
    // At a typist's pace: the document parses between the keys.
    void Type(const std::string& sKeys)
    {
        for (char ch : sKeys)
        {
            DocTest::Type(m_pView, std::string(1, ch));
            DocTest::Pump(40);
        }
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ListTyping::Key(m_pView, key, mods, 60);
    }
    std::wstring Line(int y) { return ListTyping::Line(m_pHost, y); }
    // The list the completion manager gives at the caret on request.
    std::vector<std::wstring> ValuesAt(CTextPoint at)
    {
        auto pManager =
            std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(m_pDocument->GetComponent(L"IACManager"));
        return pManager ? ProgramParser::ListTexts(*pManager, 0, at) : std::vector<std::wstring>();
    }

    CQuillmereDoc* m_pHost = nullptr;
    CQuillmereView* m_pView = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> m_pDocument;
    std::vector<QWidget*> m_aOtherPopups;
};


TEST_F(CssValueList, ABlankAfterThePropertysColonOpensItsValues)
{
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szFile;
        std::string sText;
        CTextPoint caret;
        const wchar_t* szLanguage;
        std::string sTyped;
    };
    const SCase aCases[] = {
        {"a declaration of a style sheet", L"sheet.css", "p.note {\n    \n}\n", {4, 1}, L"CSS", "color: "},
        {"a property with hyphens", L"sheet2.css", "p.note {\n    margin: 0;\n    \n}\n", {4, 2}, L"CSS",
         "border-top-color: "},
        {"an empty style attribute of a page, typed into", L"div.html",
         "<!DOCTYPE html>\n<html>\n<body>\n<div style=\"\">x</div>\n</body>\n</html>\n", {12, 3}, nullptr, "color: "},
        {"a style element of a page", L"page.html",
         "<!DOCTYPE html>\n<html>\n<head>\n<style>\np {\n    \n}\n</style>\n</head>\n</html>\n", {4, 5}, L"CSS",
         "color: "},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        OpenAt(c.szFile, c.sText, c.caret, c.szLanguage);
        Type(c.sTyped);
        const CTextPoint after(c.caret.x + int(c.sTyped.size()), c.caret.y);
        ASSERT_EQ(DocTest::CaretOf(m_pHost), after);
        ASSERT_TRUE(ListComes()) << "no list after \"" << c.sTyped << "\"";
        // The list is the values': the one it narrows to goes in after the blank.
        const std::vector<std::wstring> aValues = ValuesAt(after);
        EXPECT_NE(std::find(aValues.begin(), aValues.end(), L"aliceblue"), aValues.end())
            << aValues.size() << " entries from " << (aValues.empty() ? "" : Win::ToUtf8(aValues.front()));
        const std::wstring sBefore = Line(c.caret.y);
        Type("alicebl");
        ASSERT_TRUE(ListShown());
        Key(Qt::Key_Return);
        EXPECT_EQ(Line(c.caret.y).rfind(sBefore.substr(0, std::size_t(after.x)) + L"aliceblue", 0), 0u)
            << Win::ToUtf8(Line(c.caret.y));
        m_pHost->Save();
        m_pHost->Close();
        m_pView = nullptr;
        DocTest::Pump(50);
    }
}

TEST_F(CssValueList, ABlankElsewhereOpensNothing)
{
    OpenAt(L"quiet.css", "p.note {\n    color: red;\n}\n\n", {0, 3}, L"CSS");
    struct SCase
    {
        const char* szWhat;
        CTextPoint at;
    };
    // After a selector, after a value, after a property's ";", in a comment.
    const SCase aCases[] = {
        {"after a selector", {6, 0}},
        {"after a value", {14, 1}},
        {"after a declaration's ;", {15, 1}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        DocTest::PutCaret(m_pHost, c.at.x, c.at.y);
        DocTest::Pump(50);
        Type(" ");
        DocTest::Pump(300);
        EXPECT_FALSE(ListShown());
        Key(Qt::Key_Escape);
    }
}

} // namespace CssValueListTests
