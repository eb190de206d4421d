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

#include <random>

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
    SBracketKeeper pair(openFrom, openTo, closeFrom, closeTo, openTo);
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
                aLines.back().push_back(SCell{static_cast<int>((*it).nFlags), (*it).crBack, (*it).crText});
            }
        }
        return aLines;
    }

    // The cells now, where those painted in the colour show as "*", those as they were before
    // as "." and the others (changed, or beyond the text as it was) as "?".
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
                    aLines.back() += y < m_before.size() && x < m_before[y].size() && c == m_before[y][x] ? '.' : '?';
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

    // An edit puts the own colours of the characters on its line back first; the mark on the
    // line it leaves alone stays painted.
    DocTest::Type(DocTest::ViewOf(m_pHost), "z");
    ASSERT_EQ(pValidator->GetMarks().GetMarks().size(), 1u);
    EXPECT_EQ(pValidator->GetMarks().GetMarks().front().from, CTextPoint(0, 1));
    std::vector<std::vector<SCell>> after = Cells();
    after[0].erase(after[0].begin()); // the typed character
    EXPECT_EQ(after[0], m_before[0]);
    EXPECT_EQ(Painted(InvalidColour()->GetColor())[1], "**....");
    // Putting every mark back leaves every character its own colours.
    pValidator->RestoreMarks();
    after = Cells();
    after[0].erase(after[0].begin());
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

// A pass that began before an edit may end after it, its results of the text before the edit,
// while the edit's own pass is still to come: the XML marks wait for that pass too, and show the
// unpaired tags it finds (a tag broken by the edit, its partner then unpaired).
TEST_F(ValidatorsTest, XmlValidatorMarksAgainAfterThePassOfTheLastEditWhenAnOlderPassEndsFirst)
{
    auto pValidator = OpenValidated<CXmlCodeValidator>("f(([x\n{{ab}}\n", {kRecords[0]}, nullptr);
    ASSERT_NE(pValidator, nullptr);
    ISynxStructuresKeeper* pKeeper = m_pDoc->GetStructuresKeeper();
    m_pDoc->sigHostViewAttached(DocTest::ViewOf(m_pHost));
    m_pDoc->sigParsed(m_pDoc.get());
    ASSERT_EQ(Painted(InvalidColour()->GetColor()), (std::vector<std::string>{".**..", "......", ""}));

    // An edit on the last line; the pass under way when it came ends with the records it had.
    DocTest::PutCaret(m_pHost, 0, 2);
    DocTest::Type(DocTest::ViewOf(m_pHost), "z");
    ASSERT_TRUE(pKeeper->GetStructures(L"PHP").AwaitsPass());
    m_pDoc->sigParsed(m_pDoc.get());
    // The edit's pass: a pair on the second line now unpaired.
    CBracketTree tree;
    tree.AddChild(tree.begin(), kRecords[0]);
    tree.AddChild(tree.begin(), kRecords[1]);
    const TTextVersion nNow = pKeeper->GetTextVersion();
    pKeeper->SetSemanticTree(L"PHP", CSemanticTree(), nNow);
    pKeeper->SetBracketTree(L"PHP", tree, nNow);
    ASSERT_FALSE(pKeeper->GetStructures(L"PHP").AwaitsPass());
    m_pDoc->sigParsed(m_pDoc.get());
    // (The typed line has no colours of its own to compare with.)
    m_before[2].resize(1);
    EXPECT_EQ(Painted(InvalidColour()->GetColor()), (std::vector<std::string>{".**..", "**..**", "?"}));
    // Once a pass of the text as it is has been shown, another of the same text repaints nothing.
    const std::size_t nMarks = pValidator->GetMarks().GetMarks().size();
    pKeeper->SetBracketTree(L"PHP", CBracketTree(), nNow);
    m_pDoc->sigParsed(m_pDoc.get());
    EXPECT_EQ(pValidator->GetMarks().GetMarks().size(), nMarks);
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

    // The keystroke puts back only the marks of its own line; the others keep their colour and
    // are not redrawn.
    aRedrawn.clear();
    DocTest::Type(DocTest::ViewOf(m_pHost), "z");
    EXPECT_EQ(pValidator->GetMarks().GetMarks().size(), 3u);
    EXPECT_EQ(aRedrawn, (std::vector<std::pair<int, int>>{{0, 1}})) << "lines redrawn for the marks put back";

    // The parse after it paints the mark of the edited line again and leaves the others be.
    aRedrawn.clear();
    m_pDoc->sigParsed(m_pDoc.get());
    EXPECT_EQ(pValidator->GetMarks().GetMarks().size(), 4u);
    EXPECT_EQ(aRedrawn, (std::vector<std::pair<int, int>>{{0, 1}}))
        << "lines redrawn for the marks made again";
}

// Random edits, colourings and parses against a model of every character's own colour: after
// each parse the characters of the unpaired ranges show the invalid-code colour and every
// other one its own; putting all marks back at the end leaves each its own colour. The marks
// an edit does not reach stay painted through it and move with their lines.
TEST_F(ValidatorsTest, MarksFollowRandomEditsAndParsesAndAlwaysPutBackTheOwnColours)
{
    ASSERT_NE(InvalidColour(), nullptr);
    std::string sText;
    for (int i = 0; i < 30; ++i)
        sText += "a{b(c)d}e[f]\n";
    auto pValidator = OpenValidated<CScriptCodeValidator>(sText, {});
    ASSERT_NE(pValidator, nullptr);
    m_pDoc->sigHostViewAttached(DocTest::ViewOf(m_pHost));
    QM::Editor::IDocBuffer* pBuffer = m_pHost->GetController()->GetDocBuffer();
    QM::Editor::IFontColorBuffer* pColors = m_pHost->GetController()->GetTextBuffer();
    const QM::SDK::SPrefColor color = InvalidColour()->GetColor();
    const SCell painted{static_cast<int>(color.m_dwFlags), color.m_crBack, color.m_crFore};
    // A new character's colours, as the buffer makes it.
    const QM::Editor::SDocCharData fresh;
    const SCell blank{static_cast<int>(fresh.nFlags), fresh.crBack, fresh.crText};
    std::vector<std::vector<SCell>> own = m_before;

    // The places where the cells differ from those expected, for a readable failure.
    auto Differences = [&](const std::vector<std::vector<SCell>>& expected)
    {
        const std::vector<std::vector<SCell>> now = Cells();
        std::string sDiff;
        for (std::size_t y = 0; y < std::max(now.size(), expected.size()); ++y)
        {
            const std::size_t nNow = y < now.size() ? now[y].size() : 0;
            const std::size_t nExpected = y < expected.size() ? expected[y].size() : 0;
            if (nNow != nExpected)
                sDiff += " line " + std::to_string(y) + " length " + std::to_string(nNow) + " not " +
                         std::to_string(nExpected);
            else
                for (std::size_t x = 0; x < nNow; ++x)
                    if (!(now[y][x] == expected[y][x]))
                        sDiff += " (" + std::to_string(x) + "," + std::to_string(y) + ")" +
                                 (now[y][x] == painted ? " painted" : "") +
                                 (expected[y][x] == painted ? " unpainted" : "");
        }
        return sDiff;
    };
    std::mt19937 random(6203);
    // The last parse's records, and whether an edit came since: a parse of an unchanged text
    // finds the same unpaired brackets, which must stay painted without being made again.
    CBracketTree lastTree;
    std::vector<std::pair<CTextPoint, CTextPoint>> aLastRanges;
    bool bEdited = true;
    auto Pick = [&](int nBelow) { return nBelow <= 0 ? 0 : static_cast<int>(random() % unsigned(nBelow)); };
    auto RandomPoint = [&]
    {
        const int y = Pick(int(own.size()));
        return CTextPoint(Pick(int(own[y].size()) + 1), y);
    };
    for (int nStep = 0; nStep < 400; ++nStep)
    {
        const int nWhat = Pick(10);
        bEdited = bEdited || nWhat < 6;
        if (nWhat < 3)
        {
            // An insertion, with a line break now and then.
            const CTextPoint at = RandomPoint();
            const bool bBreak = Pick(3) == 0;
            const std::wstring sInsert = bBreak ? L"x\ny" : std::wstring(std::size_t(1 + Pick(3)), L'q');
            QM::Editor::CTextIterator it = pBuffer->Begin();
            it.SetPos(at.x, at.y);
            pBuffer->InsertText(it, sInsert);
            std::vector<SCell>& line = own[at.y];
            if (bBreak)
            {
                std::vector<SCell> tail(line.begin() + at.x, line.end());
                line.resize(std::size_t(at.x));
                line.push_back(blank);
                tail.insert(tail.begin(), blank);
                own.insert(own.begin() + at.y + 1, tail);
            }
            else
                line.insert(line.begin() + at.x, sInsert.size(), blank);
        }
        else if (nWhat < 6)
        {
            // A deletion, across lines now and then.
            CTextPoint from = RandomPoint();
            CTextPoint to = Pick(4) == 0
                                ? RandomPoint()
                                : CTextPoint(std::min(int(own[from.y].size()), from.x + 1 + Pick(2)), from.y);
            if (to < from)
                std::swap(from, to);
            if (!(from < to))
                continue;
            QM::Editor::CTextIterator b = pBuffer->Begin();
            b.SetPos(from.x, from.y);
            QM::Editor::CTextIterator e = pBuffer->Begin();
            e.SetPos(to.x, to.y);
            pBuffer->DeleteText(b, e);
            std::vector<SCell> joined(own[from.y].begin(), own[from.y].begin() + from.x);
            joined.insert(joined.end(), own[to.y].begin() + to.x, own[to.y].end());
            own.erase(own.begin() + from.y + 1, own.begin() + to.y + 1);
            own[from.y] = joined;
        }
        else if (nWhat < 7)
        {
            // The colorizer colours a few characters anew, marked or not.
            const CTextPoint at = !bEdited && !aLastRanges.empty() && Pick(2) == 0
                                      ? aLastRanges[std::size_t(Pick(int(aLastRanges.size())))].first
                                      : RandomPoint();
            const int nEnd = std::min(int(own[at.y].size()), at.x + 1 + Pick(3));
            const auto crText = static_cast<Win::COLORREF>(0x300000 + nStep);
            if (at.x < nEnd)
                pColors->SetFontColor(at.x, at.y, nEnd, at.y, 0, 0xFFFFFF, crText);
            for (int x = at.x; x < nEnd; ++x)
                own[at.y][x] = SCell{0, 0xFFFFFF, crText};
        }
        else
        {
            // A parse: a few unpaired records, some over each other, some kept from before.
            std::vector<std::pair<CTextPoint, CTextPoint>> aRanges;
            CBracketTree tree;
            const int nRecords = !bEdited && Pick(3) != 0 ? 0 : Pick(6);
            if (nRecords == 0 && !bEdited)
            {
                tree = lastTree;
                aRanges = aLastRanges;
            }
            for (int i = 0; i < nRecords; ++i)
            {
                // An opening (the one painted), or now and then a closing alone.
                const CTextPoint a = RandomPoint();
                const CTextPoint b =
                    Pick(3) == 0 ? a : CTextPoint(std::min(int(own[a.y].size()), a.x + 1 + Pick(2)), a.y);
                const CTextPoint c = RandomPoint();
                const CTextPoint d(std::min(int(own[c.y].size()), c.x + 1), c.y);
                tree.AddChild(tree.begin(), Unpaired(a, b, c, d));
                if (a != b)
                    aRanges.emplace_back(a, b);
                else if (c != d)
                    aRanges.emplace_back(c, d);
            }
            lastTree = tree;
            aLastRanges = aRanges;
            bEdited = false;
            // Made from the text as it is now: the keeper has no edit of its own to apply to it.
            m_pDoc->GetStructuresKeeper()->SetBracketTree(L"PHP", tree,
                                                          m_pDoc->GetStructuresKeeper()->GetTextVersion());
            m_pDoc->sigParsed(m_pDoc.get());
            std::vector<std::vector<SCell>> expected = own;
            for (const auto& [from, to] : aRanges)
                for (int x = from.x; x < to.x; ++x)
                    expected[from.y][x] = painted;
            ASSERT_EQ(Differences(expected), "") << "after the parse of step " << nStep;
        }
        ASSERT_EQ(pBuffer->GetLinesCount(), int(own.size())) << "step " << nStep;
    }
    pValidator->RestoreMarks();
    EXPECT_EQ(Differences(own), "") << "every character's own colours once the marks are put back";
}

} // namespace
