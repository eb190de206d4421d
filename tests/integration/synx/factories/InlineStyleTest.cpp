// The inline style areas of a page shown in a real view: typing in a style attribute moves the
// stored areas with the text at once, whether or not a pass follows, and the passes that follow
// leave them where the text has them.
#include "tests/integration/synx/factories/FactoryKit.h"

#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/Semantic/CssInlineSemanticParser.h"
#include "Synx/Components/Semantic/TreeDump.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace FactoryKit;

namespace
{

using CInline = QM::SyntaxParser::CCSSInlineSemanticParser;

std::wstring Areas(CInline& parser)
{
    std::wstring s;
    for (const CInline::SArea& area : parser.GetAreas())
    {
        s += DumpPoint(area.start) + L"-" + DumpPoint(area.end);
        for (const CInline::SProperty& p : area.aProperties)
            s += L" " + p.sName + L"=" + DumpPoint(p.valueStart) + L"-" + DumpPoint(p.valueEnd);
        s += L"\n";
    }
    return s;
}

using InlineStyleTest = CFactoryFixture;

TEST_F(InlineStyleTest, TypingInAStyleAttributeMovesItsAreasWithTheText)
{
    CQuillmereDoc* pHost = Open(L"page.html", "<p style=\"color: red\">x</p>\n<b style=\"margin: 0\">y</b>\n");
    ASSERT_NE(pHost, nullptr);
    std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
    ASSERT_NE(pDocument, nullptr);
    auto pInline = std::dynamic_pointer_cast<CInline>(pDocument->GetComponent(L"CCSSInlineSemanticParser"));
    ASSERT_NE(pInline, nullptr);
    pDocument->Parse(true);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return pInline->GetAreas().size() == 2; }));
    const std::wstring sBefore = L"0:10-0:21 color=0:15-0:21\n1:10-1:20 margin=1:16-1:20\n";
    ASSERT_EQ(Areas(*pInline), sBefore);

    // Two letters typed into "color": single letters start no pass, yet the areas move at once.
    DocTest::PutCaret(pHost, 12, 0);
    DocTest::Type(DocTest::ViewOf(pHost), "xy");
    const std::wstring sTyped = L"0:10-0:23 color=0:17-0:23\n1:10-1:20 margin=1:16-1:20\n";
    EXPECT_EQ(Areas(*pInline), sTyped);
    DocTest::Pump(700);
    EXPECT_EQ(Areas(*pInline), sTyped);

    // A line typed in front of the first paragraph moves both areas down.
    DocTest::PutCaret(pHost, 0, 0);
    DocTest::Type(DocTest::ViewOf(pHost), "<i>");
    QTest::keyClick(DocTest::ViewOf(pHost)->GetWidget(), Qt::Key_Return);
    DocTest::Pump(700);
    EXPECT_EQ(Areas(*pInline), L"1:10-1:23 color=1:17-1:23\n2:10-2:20 margin=2:16-2:20\n");
}

} // namespace
