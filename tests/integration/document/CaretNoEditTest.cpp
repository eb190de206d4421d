// Moving the caret never changes the text: in the running program's real view, with the default
// settings, Ctrl+G to each blank line of a real-size PHP 8 file (between the methods of a class,
// inside a function's body, in the HTML after the code and in its script and style elements) and
// then End, Home, the arrows and Shift+End there leave the text and the modified flag as they
// were, and the file on disk as it was read. End on such a line shows the caret under the text of
// the line above; what is typed there then lands at that column.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/Components/FindReplComponent/GoToLineDlg.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/Gui/Dialog.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace DocTest;

namespace
{

// A file as WordPress writes its classes (tabs, doc comments, blank lines between methods),
// in PHP 8, with a template part after the code.
std::string ClassFile()
{
    std::string s = "<?php\n/**\n * WordPress Error API.\n *\n * @package WordPress\n */\n\n"
                    "#[AllowDynamicProperties]\nfinal class WP_Report_Error {\n\n"
                    "\tpublic array $errors = array();\n\n\tpublic array $error_data = array();\n\n";
    for (int i = 0; i < 60; ++i)
    {
        const std::string n = std::to_string(i);
        s += "\t/**\n\t * Retrieves error message " + n + ".\n\t *\n\t * @since 2.1.0\n\t *\n"
             "\t * @param string|int $code Optional. Error code.\n\t * @return string[] Error strings.\n\t */\n";
        s += "\tpublic function get_error_messages_" + n + "( string|int $code = '' ): array {\n";
        s += "\t\tif ( empty( $code ) ) {\n\t\t\t$all_messages = array();\n\n"
             "\t\t\tforeach ( (array) $this->errors as $code => $messages ) {\n"
             "\t\t\t\t$all_messages = array_merge( $all_messages, $messages );\n\t\t\t}\n\n"
             "\t\t\treturn $all_messages;\n\t\t}\n\n";
        s += "\t\treturn match ( true ) {\n\t\t\tisset( $this->errors[ $code ] ) => $this->errors[ $code ],\n"
             "\t\t\tdefault => array(),\n\t\t};\n\t}\n\n";
    }
    s += "}\n?>\n<div class=\"wrap\">\n\t<h1><?php echo esc_html( $title ); ?></h1>\n\n"
         "\t<table class=\"form-table\">\n\t\t<tr>\n\n\t\t\t<td style=\"width: 10em\">x</td>\n\t\t</tr>\n\t</table>\n"
         "\t<script>\n\t\tvar a = 1;\n\n\t\tfunction f() {\n\t\t\treturn a;\n\n\t\t}\n\t</script>\n"
         "\t<style>\n\t\t.wrap {\n\t\t\tcolor: red;\n\n\t\t}\n\t</style>\n</div>\n";
    return s;
}

class CaretNoEdit : public CDocFixture
{
protected:
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(m_pView->GetWidget(), key, mods);
        Pump(2);
    }
    // Ctrl+G as the window system delivers it, the dialog answered with the line's number.
    void GoToLine(int nLine)
    {
        bool bAsked = false;
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                if (!request.pDialog)
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                bAsked = true;
                request.pDialog->SetDlgItemText(QM::Find::CGoToLineDlg::kLineEdit, std::to_wstring(nLine + 1));
                request.pDialog->ClickButton(Win::IDOK);
                return Win::SDialogAnswer{Win::IDOK, {}};
            });
        QWindow* pWindow = QGuiApplication::focusWindow();
        if (!pWindow)
            pWindow = m_pView->GetWidget()->window()->windowHandle();
        ASSERT_NE(pWindow, nullptr);
        QTest::keyClick(pWindow, Qt::Key_G, Qt::ControlModifier);
        Pump(5);
        ASSERT_TRUE(bAsked) << "Ctrl+G asked for no line";
    }
    QM::Base::CTextPoint Caret()
    {
        return m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
    }
    // The caret's place in view columns (past the end of its line in virtual space).
    int CaretViewColumn() { return m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetPos().x; }

    CQuillmereDoc* m_pDoc = nullptr;
    CQuillmereView* m_pView = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
};

} // namespace

TEST_F(CaretNoEdit, CaretKeysOnBlankLinesNeverChangeTheText)
{
    const std::string sBytes = ClassFile();
    m_pDoc = Open(L"class-wp-report-error.php", sBytes);
    ASSERT_NE(m_pDoc, nullptr);
    m_pView = ViewOf(m_pDoc);
    ASSERT_NE(m_pView, nullptr);
    m_pView->SetFocus();
    m_pEdit = m_pView->GetViewEdit();
    Pump(20);
    const std::wstring sText = TextOf(m_pDoc);
    ASSERT_FALSE(m_pDoc->IsModified());
    const int nTab = m_pEdit->GetSettings()->GetTabSize();

    // Every blank line with the blanks that lead the line above it.
    std::vector<std::pair<int, std::wstring>> aBlank;
    {
        std::wistringstream in(sText);
        std::wstring sAbove, sLine;
        for (int nLine = 0; std::getline(in, sLine); ++nLine, sAbove = sLine)
            if (nLine > 0 && sLine.empty() && !in.eof())
                aBlank.emplace_back(nLine, sAbove.substr(0, sAbove.find_first_not_of(L" \t")));
    }
    ASSERT_GT(aBlank.size(), 100u);
    int nIndented = 0;
    for (const auto& [nLine, sAbove] : aBlank)
    {
        SCOPED_TRACE(testing::Message() << "blank line " << nLine + 1);
        GoToLine(nLine);
        EXPECT_EQ(Caret(), QM::Base::CTextPoint(0, nLine));
        Key(Qt::Key_End);
        // Shown under the text above: its tabs to their stops.
        int nColumns = 0;
        for (wchar_t ch : sAbove)
            nColumns = ch == L'\t' ? (nColumns / nTab + 1) * nTab : nColumns + 1;
        EXPECT_EQ(CaretViewColumn(), nColumns);
        EXPECT_EQ(Caret().y, nLine);
        nIndented += nColumns > 0;
        for (const auto& [key, mods] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_Home, Qt::NoModifier},
                 {Qt::Key_End, Qt::NoModifier},
                 {Qt::Key_Left, Qt::NoModifier},
                 {Qt::Key_Right, Qt::NoModifier},
                 {Qt::Key_End, Qt::NoModifier},
                 {Qt::Key_Up, Qt::NoModifier},
                 {Qt::Key_Down, Qt::NoModifier},
                 {Qt::Key_End, Qt::ShiftModifier},
                 {Qt::Key_End, Qt::NoModifier},
                 {Qt::Key_Down, Qt::NoModifier},
                 {Qt::Key_Up, Qt::NoModifier}})
            Key(key, mods);
        if (TextOf(m_pDoc) != sText || m_pDoc->IsModified())
        {
            ADD_FAILURE() << "the caret keys changed the text or the modified flag";
            break;
        }
    }
    EXPECT_GT(nIndented, 50) << "most blank lines stand under indented code";
    EXPECT_FALSE(m_pDoc->IsModified());
    EXPECT_EQ(TextOf(m_pDoc), sText);
    // Saving now writes the bytes that were read.
    QTest::keyClick(m_pView->GetWidget()->window()->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    Pump(20);
    EXPECT_EQ(Read(L"class-wp-report-error.php"), sBytes);

    // Typing at the caret End showed puts the text there: the blanks above, then the letter.
    const auto& [nLine, sAbove] = aBlank[aBlank.size() / 2];
    ASSERT_FALSE(sAbove.empty());
    GoToLine(nLine);
    Key(Qt::Key_End);
    Type(m_pView, "x");
    Pump(5);
    EXPECT_TRUE(m_pDoc->IsModified());
    const QM::Editor::CTextIterator lineStart = [&]
    {
        QM::Editor::CTextIterator it = m_pEdit->GetDocBuffer()->Begin();
        it.SetPos(0, nLine);
        return it;
    }();
    QM::Editor::CTextIterator lineEnd = lineStart;
    lineEnd.SetPos(lineStart.GetLineLength(nLine), nLine);
    EXPECT_EQ(Win::ToUtf8(m_pEdit->GetDocBuffer()->GetText(lineStart, lineEnd, L"\n")), Win::ToUtf8(sAbove + L"x"));
    m_responder.Push(Win::IDNO);
}
