// The Volt validator in documents of the running program: what it paints, what every character
// shows again after an edit, a scheme change and a reload, and a document no view shows.

#include "tests/integration/raptorix/VoltDocsFixture.h"

#include "Synx/Components/SynxDocument/SynxDocument.h"

using namespace VoltTest;

namespace
{

class VoltValidator : public VoltDocFixture
{
};

TEST_F(VoltValidator, AnUnmatchedParenthesisIsPaintedAndEveryCellGetsItsColoursBackAtAnEdit)
{
    ASSERT_NE(Raptorix(), nullptr);
    CQuillmereDoc* pHost = OpenVolt(L"paint.volt", "<p>{{ f(a ~ 'x' }}</p>\n<b>{{ ok(1) }}</b>\n");
    ASSERT_NE(pHost, nullptr);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return PaintedCount(pHost) == 1; })) << PaintedCount(pHost);
    EXPECT_EQ(PaintedColumns(pHost), std::vector<int>{7});
    CGuestBracketValidator* pValidator = ValidatorOf(pHost);
    ASSERT_NE(pValidator, nullptr);
    ASSERT_EQ(pValidator->GetMarks().GetMarks().size(), 1u);
    // The colours the character had from the colorizer, saved once and not taken again from
    // the paint by later parses.
    const auto earlier = pValidator->GetMarks().GetMarks()[0].aOriginal;
    ASSERT_EQ(earlier.size(), 1u);
    const QM::SyntaxParser::CCodeMarks::SCellColor invalid{static_cast<int>(InvalidCode().m_dwFlags),
                                                           InvalidCode().m_crBack, InvalidCode().m_crFore};
    EXPECT_FALSE(earlier[0] == invalid);
    auto aBefore = Cells(pHost);
    aBefore[0][7] = SCell{earlier[0].nFlags, earlier[0].crBack, earlier[0].crText};
    // Three parses of the same text: each validates.
    for (int i = 0; i < 3; ++i)
    {
        SynxOf(pHost)->Parse(true);
        DocTest::Pump(20);
    }
    EXPECT_EQ(PaintedColumns(pHost), std::vector<int>{7});

    // A character typed on the other line: every cell shows its earlier colours at once.
    DocTest::PutCaret(pHost, 0, 1);
    DocTest::Type(DocTest::ViewOf(pHost), " ");
    auto aAfter = Cells(pHost);
    ASSERT_EQ(aAfter.size(), aBefore.size());
    EXPECT_EQ(aAfter[0], aBefore[0]);
    EXPECT_EQ(PaintedCount(pHost), 0);
    // The next parse paints it again: it is still unmatched.
    EXPECT_TRUE(DocTest::PumpUntil([&] { return PaintedColumns(pHost) == std::vector<int>{7}; }));
}

TEST_F(VoltValidator, ASchemeChangeRepaintsTheMarksAtOnceAndAReloadDropsThem)
{
    ASSERT_NE(Raptorix(), nullptr);
    CQuillmereDoc* pHost = OpenVolt(L"scheme.volt", "{{ a) }}\n");
    ASSERT_NE(pHost, nullptr);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return PaintedColumns(pHost) == std::vector<int>{4}; }));
    const QM::SDK::SPrefColor before = InvalidCode();
    QM::SDK::SPrefColor other = before;
    other.m_crFore = 0x00C0C0;
    other.m_dwFlags = 0;
    other.m_crBack = 0x302010;
    ApplyColor(L"Editor:Invalid code", other);
    // No parse in between.
    EXPECT_EQ(Cells(pHost)[0][4], Painted(other));
    EXPECT_EQ(PaintedColumns(pHost), std::vector<int>{4});
    ApplyColor(L"Editor:Invalid code", before);
    EXPECT_EQ(Cells(pHost)[0][4], Painted(before));

    // The whole text replaced: the marks go without painting the new text.
    CGuestBracketValidator* pValidator = ValidatorOf(pHost);
    ASSERT_NE(pValidator, nullptr);
    ASSERT_EQ(pValidator->GetMarks().GetMarks().size(), 1u);
    pHost->GetController()->SetText(L"{{ b }} xy\n");
    EXPECT_TRUE(pValidator->GetMarks().GetMarks().empty());
    EXPECT_TRUE(Settle(pHost));
    EXPECT_EQ(PaintedCount(pHost), 0);
}

TEST_F(VoltValidator, ADocumentNoViewShowedIsNeverValidated)
{
    ASSERT_NE(Raptorix(), nullptr);
    // A Volt document over a host's text that hears of no view of it.
    CQuillmereDoc* pHost = Open(L"hidden.txt", "{{ f( }}\n");
    ASSERT_NE(pHost, nullptr);
    auto pDoc = std::make_shared<CSynxDocument>(&DocTest::Host());
    ASSERT_TRUE(Parser().GetSynxDocManager()->FindFactory(L"Volt")->SetupDocument(pDoc, pHost, true));
    pDoc->InitComponents();
    auto* pValidator = dynamic_cast<CGuestBracketValidator*>(pDoc->GetComponent(L"CVoltCodeValidator").get());
    ASSERT_NE(pValidator, nullptr);
    pDoc->Parse(true);
    // The keeper has the unpaired bracket all the same.
    EXPECT_EQ(pDoc->GetStructuresKeeper()->GetUnclosedBrackets(L"Volt").size(), 1u);
    EXPECT_FALSE(pValidator->IsValidating());
    pValidator->OnColorsChanged();
    EXPECT_TRUE(pValidator->GetMarks().GetMarks().empty());
    EXPECT_EQ(PaintedCount(pHost), 0);
}

} // namespace
