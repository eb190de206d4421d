// The CSS pass through the format command of the running program: Ctrl+Alt+F in a real view
// over a LESS and an SCSS document, formatted through a temporary document of their dialect.

#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/QuillmereView.h"

#include <QTest>

#include <gtest/gtest.h>

namespace
{

class CssFormatView : public DocTest::CDocFixture
{
protected:
    // Opens the text, presses Ctrl+Alt+F and gives the document's new text.
    std::string Formatted(const std::wstring& sName, const std::string& sText)
    {
        m_pDoc = Open(sName, sText);
        EXPECT_NE(m_pDoc, nullptr);
        if (!m_pDoc)
            return {};
        // Past the command's repeat guard.
        DocTest::Pump(650);
        QTest::keyClick(DocTest::ViewOf(m_pDoc)->GetWidget(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        DocTest::Pump(20);
        return Win::ToUtf8(DocTest::TextOf(m_pDoc));
    }

    CQuillmereDoc* m_pDoc = nullptr;
};

} // namespace

TEST_F(CssFormatView, ALessDocumentGetsOneDeclarationALineAndKeepsItsNestedRule)
{
    const std::string sLess = "@w: 10px;\n.box{width:@w;height : 2px}\n.nav {\ncolor:red;\n&:hover { color: blue }\n}\n";
    const std::string sOut = Formatted(L"style.less", sLess);
    EXPECT_NE(sOut.find(".box{\n\twidth: @w;\n\theight: 2px}\n"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("\tcolor: red;\n\t&:hover { color: blue }\n"), std::string::npos) << sOut;
    // One undo step brings the text back.
    DocTest::ViewOf(m_pDoc)->GetViewEdit()->GetUndoRedo()->Undo(DocTest::ViewOf(m_pDoc)->GetViewEdit());
    DocTest::Pump(20);
    EXPECT_EQ(Win::ToUtf8(DocTest::TextOf(m_pDoc)), sLess);
}

TEST_F(CssFormatView, AnScssDocumentGetsOneDeclarationALineAndKeepsItsNestedRules)
{
    const std::string sScss = "$c: red;\nul{margin:0;padding : 0}\nul {\n\tli:hover { color: $c }\n}\n";
    const std::string sOut = Formatted(L"style.scss", sScss);
    EXPECT_NE(sOut.find("ul{\n\tmargin: 0;\n\tpadding: 0}\n"), std::string::npos) << sOut;
    // Not the nested-property form "li: hover".
    EXPECT_NE(sOut.find("\tli:hover { color: $c }\n"), std::string::npos) << sOut;
}

// Rules nested two deep, a selector list with two pseudo-classes, mixins and a function call
// written on one line: each level one tab in, and no "@include" or "6px" cut.
TEST_F(CssFormatView, NestedScssRulesKeepTheirDepthAndTheirStatementsWhole)
{
    const std::string sScss = ".card{color:$main;\n"
                              "  &:hover{color:darken($main,10%);}\n"
                              "  .a:focus:before,\n"
                              "  .b{@include round(6px);font-weight:bold}\n"
                              "  .c{\n"
                              "  .d{top:0}\n"
                              "  }\n"
                              "}\n";
    const std::string sOut = Formatted(L"style.scss", sScss);
    EXPECT_EQ(sOut, ".card{\n"
                    "\tcolor: $main;\n"
                    "\t&:hover{color:darken($main,10%);}\n"
                    "\t.a:focus:before,\n"
                    "\t.b{@include round(6px);\n"
                    "\t\tfont-weight: bold}\n"
                    "\t.c{\n"
                    "\t\t.d{\n"
                    "\t\t\ttop: 0}\n"
                    "\t}\n"
                    "}\n");
}
