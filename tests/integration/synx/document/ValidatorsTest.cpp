// The code validators over a real host document: the unpaired brackets of the keeper's bracket
// tree painted in the invalid-code colour, and every character's own colours put back before
// the text changes.
#include "Synx/Components/SynxDocument/CodeValidators.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "tests/integration/synx/document/LanguageParserStandIn.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/QuillmereView.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;
using QM::SyntaxParser::Testing::CLanguageParser;

namespace
{

using SCell = CCodeMarks::SCellColor;

SBracketKeeper Unpaired(CTextPoint openFrom, CTextPoint openTo, CTextPoint closeFrom, CTextPoint closeTo,
                        bool bClosed = false)
{
    SBracketKeeper pair(openFrom, openTo, closeFrom, closeTo, openTo, closeFrom);
    pair.m_bClosed = bClosed ? 1 : 0;
    return pair;
}

class ValidatorsTest : public DocTest::CDocFixture
{
protected:
    // The text with every character in a colour of its own, a parser document over it with
    // the validator, and the bracket records of the language in its keeper.
    template <class TValidator, class... TArgs>
    std::shared_ptr<TValidator> OpenValidated(const std::string& sText,
                                              const std::vector<SBracketKeeper>& aRecords, TArgs&&... args)
    {
        // A name no factory of the running program takes: only the parser document below
        // colours the text, so the characters keep the colours given to them here.
        m_pHost = Open(L"marks.txt", sText);
        if (!m_pHost)
            return nullptr;
        QM::Editor::IFontColorBuffer* pColors = m_pHost->GetController()->GetTextBuffer();
        QM::Editor::IDocBuffer* pBuffer = m_pHost->GetController()->GetDocBuffer();
        for (int y = 0; y < pBuffer->GetLinesCount(); ++y)
            for (int x = 0; x < pBuffer->Begin().GetLineLength(y); ++x)
                pColors->SetFontColor(x, y, x + 1, y, 2, 0xFFFFFF,
                                      static_cast<Win::COLORREF>(0x010000 * y + x));
        m_before = Cells();

        m_pDoc = std::make_shared<CSynxDocument>(&DocTest::Host());
        auto pValidator =
            std::make_shared<TValidator>(&DocTest::Host(), m_pParser, std::forward<TArgs>(args)...);
        m_pDoc->AddComponent(m_pParser);
        m_pDoc->AddComponent(pValidator);
        m_pDoc->Attach(m_pHost);
        m_pDoc->InitComponents();
        CBracketTree tree;
        for (const SBracketKeeper& record : aRecords)
            tree.AddChild(tree.begin(), record);
        m_pDoc->GetStructuresKeeper()->AddLanguage(L"PHP");
        m_pDoc->GetStructuresKeeper()->SetBracketTree(L"PHP", tree);
        return pValidator;
    }

    std::vector<std::vector<SCell>> Cells()
    {
        std::vector<std::vector<SCell>> aLines;
        QM::Editor::IDocBuffer* pBuffer = m_pHost->GetController()->GetDocBuffer();
        QM::Editor::CTextIterator it = pBuffer->Begin();
        for (int y = 0; y < pBuffer->GetLinesCount(); ++y)
        {
            aLines.emplace_back();
            for (int x = 0; x < it.GetLineLength(y); ++x)
            {
                it.SetPos(x, y);
                aLines.back().push_back(SCell{(*it).nFlags, (*it).crBack, (*it).crText});
            }
        }
        return aLines;
    }

    // The cells now, where those painted in the colour show as "*".
    std::vector<std::string> Painted(const QM::SDK::SPrefColor& color)
    {
        std::vector<std::string> aLines;
        const std::vector<std::vector<SCell>> now = Cells();
        for (std::size_t y = 0; y < now.size(); ++y)
        {
            aLines.emplace_back();
            for (std::size_t x = 0; x < now[y].size(); ++x)
            {
                const SCell& c = now[y][x];
                if (c == SCell{static_cast<int>(color.m_dwFlags), color.m_crBack, color.m_crFore})
                    aLines.back() += '*';
                else
                    aLines.back() += c == m_before[y][x] ? '.' : '?';
            }
        }
        return aLines;
    }

    // The parser component registers it in the running program.
    QM::SDK::IPreferenceVariable* InvalidColour()
    {
        return DocTest::Host().GetASManager()->AddColorVariable(L"Invalid code", L"Editor",
                                                                QM::SDK::SPrefColor{2, 0xA0A0A4, 0xFF}, 3);
    }

    CQuillmereDoc* m_pHost = nullptr;
    std::shared_ptr<CSynxDocument> m_pDoc;
    std::shared_ptr<CLanguageParser> m_pParser = std::make_shared<CLanguageParser>(L"PHP");
    std::vector<std::vector<SCell>> m_before;
};

// Records: an opening alone, both ends unpaired, a paired record missing an end, a record with
// no range at all.
const std::vector<SBracketKeeper> kRecords = {
    Unpaired({1, 0}, {3, 0}, {}, {}),
    Unpaired({0, 1}, {2, 1}, {4, 1}, {6, 1}),
    Unpaired({4, 0}, {5, 0}, {}, {}, true),
    Unpaired({}, {}, {}, {}),
};

TEST_F(ValidatorsTest, ScriptValidatorMarksOpeningsAndPutsEveryCharactersOwnColourBack)
{
    ASSERT_NE(InvalidColour(), nullptr);
    auto pValidator = OpenValidated<CScriptCodeValidator>("f(([x\n{{ab}}\n", kRecords);
    ASSERT_NE(pValidator, nullptr);
    // Nothing is validated before the document reports a view.
    m_pDoc->sigParsed(m_pDoc.get());
    EXPECT_TRUE(pValidator->GetMarks().GetMarks().empty());

    m_pDoc->sigHostViewAttached(DocTest::ViewOf(m_pHost));
    m_pDoc->sigParsed(m_pDoc.get());
    const std::vector<std::string> marked{".**..", "**....", ""};
    EXPECT_EQ(Painted(InvalidColour()->GetColor()), marked);
    // A second parse without an edit marks the same once, over the characters' own colours.
    m_pDoc->sigParsed(m_pDoc.get());
    EXPECT_EQ(pValidator->GetMarks().GetMarks().size(), 2u);
    EXPECT_EQ(Painted(InvalidColour()->GetColor()), marked);

    // A new scheme colour repaints; the old one is never taken for a character's own.
    const QM::SDK::SPrefColor old = InvalidColour()->GetColor();
    InvalidColour()->SetColor(QM::SDK::SPrefColor{0, 0x123456, 0x654321});
    pValidator->OnColorsChanged();
    EXPECT_EQ(Painted(InvalidColour()->GetColor()), marked);

    // An edit puts every character's own colours back first.
    DocTest::Type(DocTest::ViewOf(m_pHost), "z");
    EXPECT_TRUE(pValidator->GetMarks().GetMarks().empty());
    std::vector<std::vector<SCell>> after = Cells();
    after[0].erase(after[0].begin()); // the typed character
    EXPECT_EQ(after, m_before);
    InvalidColour()->SetColor(old);
}

TEST_F(ValidatorsTest, XmlValidatorMarksBothEndsOncePerTextAndForgetsAReplacedText)
{
    auto pValidator = OpenValidated<CXmlCodeValidator>("f(([x\n{{ab}}\n", kRecords, nullptr);
    ASSERT_NE(pValidator, nullptr);
    EXPECT_EQ(pValidator->GetComponentName(), L"CXmlCodeValidator");
    m_pDoc->sigHostViewAttached(DocTest::ViewOf(m_pHost));
    m_pDoc->sigParsed(m_pDoc.get());
    const std::vector<std::string> marked{".**..", "**..**", ""};
    EXPECT_EQ(Painted(InvalidColour()->GetColor()), marked);
    m_pDoc->sigParsed(m_pDoc.get());
    EXPECT_EQ(pValidator->GetMarks().GetMarks().size(), 3u);

    // The invalid-code preference itself repaints the XML marks.
    const QM::SDK::SPrefColor old = InvalidColour()->GetColor();
    InvalidColour()->SetColor(QM::SDK::SPrefColor{0, 0x00FF00, 0x0000FF});
    EXPECT_EQ(Painted(InvalidColour()->GetColor()), marked);
    InvalidColour()->SetColor(old);
    EXPECT_EQ(Painted(old), marked);

    // A replaced text has none of the old characters: nothing is put back onto it.
    m_pHost->GetController()->SetText(L"f(([x\n{{ab}}\n");
    EXPECT_TRUE(pValidator->GetMarks().GetMarks().empty());
    DocTest::Type(DocTest::ViewOf(m_pHost), "z");
    EXPECT_EQ(Painted(old)[1], "??????");
}

TEST_F(ValidatorsTest, MarksFarApartRedrawTheirOwnLinesNotTheTextBetween)
{
    ASSERT_NE(InvalidColour(), nullptr);
    // An unpaired opening at the top, two on neighbouring lines in the middle and one at the end
    // of a longer text: redrawing everything from the first mark to the last would lay out and
    // recolour every line between them at each keystroke.
    std::string sText;
    for (int i = 0; i < 42; ++i)
        sText += "((x\n";
    const std::vector<SBracketKeeper> aRecords = {
        Unpaired({1, 0}, {2, 0}, {}, {}),
        Unpaired({0, 10}, {1, 10}, {}, {}),
        Unpaired({0, 11}, {1, 11}, {}, {}),
        Unpaired({0, 40}, {1, 40}, {}, {}),
    };
    auto pValidator = OpenValidated<CScriptCodeValidator>(sText, aRecords);
    ASSERT_NE(pValidator, nullptr);
    std::vector<std::pair<int, int>> aRedrawn;
    boost::signals2::scoped_connection redraws =
        m_pHost->GetController()->GetTextBuffer()->sigColorsChanged.connect(
            [&](int nFirst, int nEnd) { aRedrawn.emplace_back(nFirst, nEnd); });
    const std::vector<std::pair<int, int>> aOwnLines{{0, 1}, {10, 12}, {40, 41}};

    m_pDoc->sigHostViewAttached(DocTest::ViewOf(m_pHost));
    m_pDoc->sigParsed(m_pDoc.get());
    ASSERT_EQ(pValidator->GetMarks().GetMarks().size(), 4u);
    EXPECT_EQ(aRedrawn, aOwnLines) << "lines redrawn for the marks made";

    // The keystroke puts the colours back first, line by line of the marks.
    aRedrawn.clear();
    DocTest::Type(DocTest::ViewOf(m_pHost), "z");
    EXPECT_TRUE(pValidator->GetMarks().GetMarks().empty());
    EXPECT_EQ(aRedrawn, aOwnLines) << "lines redrawn for the marks put back";
}

} // namespace
