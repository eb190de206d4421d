// The format command in the running program: Ctrl+Alt+F in a real view over a real document
// and its parser document, the text written back as one undo step that keeps the marks of the
// lines it leaves alone.

#include "Interface/Editor/IBookmarkManager.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ICodeFormater.h"
#include "Interface/SyntaxParser/ISemanticCodeFormater.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/Cf/CFStandardsStore.h"

#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

using QM::Base::CTextPoint;

class FormatView : public DocTest::CDocFixture
{
protected:
    QM::Editor::IViewEdit* Edit() { return DocTest::ViewOf(m_pDoc)->GetViewEdit(); }
    void OpenText(const std::wstring& sName, const std::string& sText)
    {
        m_pDoc = Open(sName, sText);
        ASSERT_NE(m_pDoc, nullptr);
        // The formatter reads the parser's regions: on a busy machine the first parse takes longer
        // than any fixed pause.
        ASSERT_TRUE(DocTest::WaitUntilColoured(m_pDoc, 100));
    }
    void Select(const CTextPoint& a, const CTextPoint& b)
    {
        QM::Editor::IDocBuffer* pBuffer = Edit()->GetDocBuffer();
        QM::Editor::CTextIterator itA = pBuffer->Begin();
        itA.SetPos(a.x, a.y);
        QM::Editor::CTextIterator itB = pBuffer->Begin();
        itB.SetPos(b.x, b.y);
        Edit()->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*Edit()->GetViewBuffer(), QM::Editor::SDocRange(itA, itB)), true);
    }
    // Ctrl+Alt+F as the keyboard gives it.
    void PressFormat()
    {
        QTest::keyClick(DocTest::ViewOf(m_pDoc)->GetWidget(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        DocTest::Pump(20);
    }
    // Lets the command's repeat guard run out.
    void WaitOutRepeat() { DocTest::Pump(650); }
    std::wstring Text() { return DocTest::TextOf(m_pDoc); }
    QM::Editor::IUndoRedo* Undo() { return Edit()->GetUndoRedo(); }

    CQuillmereDoc* m_pDoc = nullptr;
};

// Format options of the running program set for one test, and back when it ends.
class COptionsSet
{
public:
    explicit COptionsSet(const std::vector<std::pair<std::wstring, int>>& values)
    {
        for (const auto& [sKey, nValue] : values)
            if (QM::SDK::IPreferenceVariable* pVariable = DocTest::Host().GetASManager()->GetVariable(sKey))
            {
                m_aOld.emplace_back(pVariable, pVariable->GetInt());
                pVariable->SetInt(nValue);
            }
    }
    ~COptionsSet()
    {
        for (const auto& [pVariable, nOld] : m_aOld)
            pVariable->SetInt(nOld);
    }
    COptionsSet(const COptionsSet&) = delete;
    COptionsSet& operator=(const COptionsSet&) = delete;

private:
    std::vector<std::pair<QM::SDK::IPreferenceVariable*, int>> m_aOld;
};

QM::Editor::IEditor* Editor()
{
    return std::dynamic_pointer_cast<QM::Editor::IEditor>(DocTest::Host().GetComponent(L"IEditor")).get();
}

} // namespace

TEST_F(FormatView, CtrlAltFWithNothingSelectedFormatsTheWholeDocumentAndOneUndoBringsItBack)
{
    const COptionsSet spaced({{L"cf_space_after_kw", 1}, {L"cf_before_left_br", 1}});
    const std::string sRagged = "<?php\nfunction f($a) {\n        if ($a) {\n  return 1;\n      }\n   return 2;\n}\n";
    OpenText(L"ragged.php", sRagged);
    DocTest::PutCaret(m_pDoc, 3, 3);
    WaitOutRepeat();
    PressFormat();
    EXPECT_EQ(Win::ToUtf8(Text()), "<?php\nfunction f($a) {\n\tif ($a) {\n\t\treturn 1;\n\t}\n\treturn 2;\n}\n");
    EXPECT_EQ(DocTest::CaretOf(m_pDoc), CTextPoint(3, 3));
    Undo()->Undo(Edit());
    DocTest::Pump(20);
    EXPECT_EQ(Win::ToUtf8(Text()), sRagged);
}

TEST_F(FormatView, ASelectionInsideAPhpIslandIsFormattedAsPhpAtTheIslandsIndentation)
{
    const COptionsSet spaced({{L"cf_space_after_kw", 1}, {L"cf_before_left_br", 1}});
    const std::string sPage = "<html>\n<body>\n<?php\nif ($a) {\nfoo();\n}\n?>\n</body>\n</html>\n";
    OpenText(L"island.php", sPage);
    Select(CTextPoint(0, 3), CTextPoint(1, 5));
    WaitOutRepeat();
    PressFormat();
    // No "<?php" written in: the wrapper the fragment was lexed with is taken off again.
    EXPECT_EQ(Win::ToUtf8(Text()), "<html>\n<body>\n<?php\n\tif ($a) {\n\t\tfoo();\n\t}\n?>\n</body>\n</html>\n");
}

TEST_F(FormatView, ASelectionFromTheFirstLineIsFormattedFromTheTextStart)
{
    OpenText(L"first.js", "if (a) {\nb();\n}\nif (c) {\nd();\n}\n");
    Select(CTextPoint(0, 0), CTextPoint(1, 2));
    WaitOutRepeat();
    PressFormat();
    EXPECT_EQ(Win::ToUtf8(Text()), "if (a) {\n\tb();\n}\nif (c) {\nd();\n}\n");
}

TEST_F(FormatView, ABookmarkOnALineTheFormatLeavesAloneStaysOnIt)
{
    ASSERT_NE(Editor(), nullptr);
    QM::Editor::IBookmarkManager* pMarks = Editor()->GetBookmarkManager();
    OpenText(L"marks.js", "function f() {\nvar a = 1;\n}\n// kept\nfunction g() {\nvar b = 2;\n}\n");
    pMarks->ToggleBookmark(m_pDoc, 3);
    pMarks->ToggleBookmark(m_pDoc, 6);
    WaitOutRepeat();
    PressFormat();
    EXPECT_EQ(Win::ToUtf8(Text()), "function f() {\n\tvar a = 1;\n}\n// kept\nfunction g() {\n\tvar b = 2;\n}\n");
    EXPECT_TRUE(pMarks->HasBookmark(m_pDoc, 3));
    EXPECT_TRUE(pMarks->HasBookmark(m_pDoc, 6));
}

TEST_F(FormatView, AFormatThatChangesNothingLeavesTheDocumentUnmodifiedAndTheUndoHistoryAlone)
{
    OpenText(L"tidy.js", "if (a) {\n\tb();\n}\n");
    ASSERT_FALSE(m_pDoc->IsModified());
    WaitOutRepeat();
    PressFormat();
    EXPECT_FALSE(m_pDoc->IsModified());
    EXPECT_FALSE(Undo()->CanUndo());
}

TEST_F(FormatView, CtrlAltFTwiceWithinHalfASecondFormatsOnce)
{
    auto* pParser = dynamic_cast<QM::SyntaxParser::IParserComponent*>(
        DocTest::Host().GetComponent(L"IParserComponent").get());
    ASSERT_NE(pParser, nullptr);
    int nFormats = 0;
    boost::signals2::scoped_connection counting =
        pParser->GetSemanticCodeFormater()->sigBeforeFormat.connect([&](auto*) { ++nFormats; });
    OpenText(L"twice.js", "if (a) {\nb();\n}\n");
    WaitOutRepeat();
    PressFormat();
    // The second press undoes nothing and formats the changed text no more.
    Select(CTextPoint(0, 0), CTextPoint(0, 0));
    PressFormat();
    EXPECT_EQ(nFormats, 1);
    EXPECT_EQ(Win::ToUtf8(Text()), "if (a) {\n\tb();\n}\n");
    // Once the half second is over the command acts again.
    Undo()->Undo(Edit());
    WaitOutRepeat();
    PressFormat();
    EXPECT_EQ(nFormats, 2);
}

TEST(FormatMenu, CodeFormatSitsFirstInToolsWithFormatOnCtrlAltFAndSettings)
{
    QM::SDK::IMainFrame* pFrame = DocTest::Host().GetMainFrame();
    QM::SDK::ICommand* pFormat = nullptr;
    QM::SDK::ICommand* pSettings = nullptr;
    for (QM::SDK::ICommand* p : pFrame->GetCommandsStorage()->GetCommands())
    {
        if (p->GetCommandName() == L"CFormatCmd")
            pFormat = p;
        if (p->GetCommandName() == L"CFormatSettingsCmd")
            pSettings = p;
    }
    ASSERT_NE(pFormat, nullptr);
    ASSERT_NE(pSettings, nullptr);
    EXPECT_EQ(pFormat->GetCaption(), L"Format");
    EXPECT_EQ(pFormat->GetCategory(), L"Edit");
    EXPECT_EQ(pFormat->GetDefaultHotKeys(),
              (std::vector<QM::SDK::SHotKey>{{0x46, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyAlt}}));
    EXPECT_EQ(pSettings->GetCaption(), L"Settings");
}

// The parser document's own formatter, with the handler its factory registered.
TEST_F(FormatView, TheDocumentsOwnFormatterSplitsXmlTagsAndReindentsTheSelectedPhpLines)
{
    auto pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(DocTest::Host().GetComponent(L"IParserComponent"));
    ASSERT_NE(pParser, nullptr);
    OpenText(L"tree.xml", "<a><b>x</b></a>\n");
    pParser->GetSynxDocManager()->GetDocument(m_pDoc)->GetCodeFormater()->Format(0);
    EXPECT_EQ(Win::ToUtf8(Text()), "<a>\n\t<b>\n\t\tx\n\t</b>\n</a>\n");
    Undo()->Undo(Edit());
    EXPECT_EQ(Win::ToUtf8(Text()), "<a><b>x</b></a>\n");

    OpenText(L"range.php", "<?php\nif ($a) {\n\tif ($b) {\n        foo();\n\t}\n}\n");
    Select(CTextPoint(2, 3), CTextPoint(4, 3));
    pParser->GetSynxDocManager()->GetDocument(m_pDoc)->GetCodeFormater()->FormatRange(2, 3, 4, 3, 0);
    // The lines take the tabs of the line above them.
    EXPECT_EQ(Win::ToUtf8(Text()), "<?php\nif ($a) {\n\tif ($b) {\n\tfoo();\n\t}\n}\n");
}

TEST_F(FormatView, ASelectionThatStartsInsideAMultiLineStringTakesTheWholeString)
{
    OpenText(L"string.php", "<?php\nif ($a) {\n$s = \"one\n    two\";\nfoo();\n}\n");
    // From the string's second line: lexed alone, its text would read as code.
    Select(CTextPoint(0, 3), CTextPoint(2, 4));
    WaitOutRepeat();
    PressFormat();
    const std::wstring sText = Text();
    EXPECT_NE(sText.find(L"\t$s = \"one\n    two\";\n\tfoo();\n"), std::wstring::npos) << Win::ToUtf8(sText);
}

TEST_F(FormatView, TheCaretOfAWholeDocumentFormatIsKeptWithinTheShorterText)
{
    QM::SDK::IPreferenceVariable* pTrim = DocTest::Host().GetASManager()->GetVariable(L"cf_trim_trailing_spaces");
    ASSERT_NE(pTrim, nullptr);
    pTrim->SetInt(1);
    OpenText(L"caret.js", "a();      \nb();\n");
    DocTest::PutCaret(m_pDoc, 9, 0);
    WaitOutRepeat();
    PressFormat();
    pTrim->SetInt(0);
    EXPECT_EQ(Win::ToUtf8(Text()), "a();\nb();\n");
    EXPECT_EQ(DocTest::CaretOf(m_pDoc), CTextPoint(4, 0));
}

TEST_F(FormatView, WithThePsr12StandardCtrlAltFSpacesAPhpHeaderAndLeavesThePagesStyleBlockAsItStands)
{
    // The standard as the settings page offers it: the program's own built-in list.
    QM::SyntaxParser::CCFStandardsStore store;
    store.Init(&DocTest::Host());
    const QM::SyntaxParser::CFValues psr12 = store.FindStandard(L"PSR-12");
    ASSERT_FALSE(psr12.empty());
    std::vector<std::pair<std::wstring, int>> aValues;
    for (const auto& [sKey, sValue] : psr12)
        aValues.emplace_back(sKey, std::stoi(sValue));
    const COptionsSet standard(aValues);
    OpenText(L"psr.php", "<?php\nif($a){\nfoo();\n}\n?>\n<style>\nb { color:red; margin : 0 }\n</style>\n");
    WaitOutRepeat();
    PressFormat();
    const std::string sText = Win::ToUtf8(Text());
    EXPECT_NE(sText.find("<?php\nif ($a) {\n    foo();\n}\n"), std::string::npos) << sText;
    // The page outputs its style block byte for byte: a PHP page's format leaves it.
    EXPECT_NE(sText.find("?>\n<style>\nb { color:red; margin : 0 }\n</style>\n"), std::string::npos) << sText;
}
