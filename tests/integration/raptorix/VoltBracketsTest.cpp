// The Volt code areas in the structures keeper, the Volt bracket pairs and their highlighting, in
// documents of the running program.

#include "tests/integration/raptorix/VoltDocsFixture.h"

#include <random>
#include <set>
#include <tuple>

using namespace VoltTest;

namespace
{

class VoltBrackets : public VoltDocFixture
{
};

// What the document's parts should make of a full pass, worked out from every Volt region in
// text order: the code areas (an open area runs to the end of each region that follows) and the
// bracket pairs (a closer takes the innermost opener of its own character, passing over others,
// never past an open "{"), as (opener start, closer start) with (-1,-1) for a missing side.
class CPartsModel : public IStateRegionHandler
{
public:
    explicit CPartsModel(const SVoltRegionSet& regions) : m_regions(regions) {}

    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override
    {
        if (range.m_nMode != SChangedRange::Full)
            return false;
        m_pReader = std::move(pReader);
        m_aAreas.clear();
        m_setPairs.clear();
        m_aOpen.clear();
        m_bAreaOpen = false;
        return true;
    }
    void OnParseEnd() override
    {
        for (const auto& [ch, pt] : m_aOpen)
            m_setPairs.insert({pt, CTextPoint(-1, -1)});
        m_aOpen.clear();
    }
    void OnParseDone() override { m_pReader.reset(); }
    bool ReadsRegion(const ISynRegion* pRegion) override
    {
        const auto& aOwn = m_regions.GetAll();
        return std::find(aOwn.begin(), aOwn.end(), pRegion) != aOwn.end();
    }
    bool OnRegion(const SStateRegion& region) override
    {
        const SVoltRegions& r = m_regions.m_regions;
        if (m_bAreaOpen)
            m_aAreas.back().end = region.m_ptEnd;
        if (region.m_pRegion == r.m_pStart)
        {
            m_aAreas.push_back(SAreaRange{region.m_ptEnd, region.m_ptEnd});
            m_bAreaOpen = true;
        }
        else if (region.m_pRegion == r.m_pEnd && m_bAreaOpen)
        {
            m_aAreas.back().end = CTextPoint(std::max(region.m_ptEnd.x - 2, 0), region.m_ptEnd.y);
            m_bAreaOpen = false;
        }
        else if (region.m_pRegion == r.m_pOpenBracket || region.m_pRegion == r.m_pCloseBracket)
        {
            const wchar_t ch = m_pReader->GetTextRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x,
                                                       region.m_ptEnd.y)
                                   .back();
            // The bracket is the region's last character (blanks before it join its region).
            const CTextPoint pt(region.m_ptEnd.x - 1, region.m_ptEnd.y);
            if (region.m_pRegion == r.m_pOpenBracket)
                m_aOpen.emplace_back(ch, pt);
            else
                Close(ch == L'}' ? L'{' : ch == L']' ? L'[' : L'(', pt);
        }
        return false;
    }
    std::wstring GetHandlerName() override { return L"CPartsModel"; }
    CTextPoint GetNeededStart() override { return CTextPoint(0, 0); }

    std::vector<SAreaRange> m_aAreas;
    std::set<std::pair<CTextPoint, CTextPoint>> m_setPairs;

private:
    void Close(wchar_t chOpener, const CTextPoint& pt)
    {
        for (std::size_t n = m_aOpen.size(); n-- > 0;)
        {
            if (m_aOpen[n].first == chOpener)
            {
                m_setPairs.insert({m_aOpen[n].second, pt});
                for (std::size_t k = n + 1; k < m_aOpen.size(); ++k)
                    m_setPairs.insert({m_aOpen[k].second, CTextPoint(-1, -1)});
                m_aOpen.resize(n);
                return;
            }
            if (m_aOpen[n].first == L'{')
                break;
        }
        m_setPairs.insert({CTextPoint(-1, -1), pt});
    }

    const SVoltRegionSet& m_regions;
    std::shared_ptr<IReader> m_pReader;
    bool m_bAreaOpen = false;
    std::vector<std::pair<wchar_t, CTextPoint>> m_aOpen;
};

std::string FormatPairs(const std::set<std::pair<CTextPoint, CTextPoint>>& setPairs)
{
    std::string s;
    for (const auto& [open, close] : setPairs)
        s += "(" + std::to_string(open.x) + "," + std::to_string(open.y) + ")-(" + std::to_string(close.x) + "," +
             std::to_string(close.y) + ") ";
    return s;
}

std::set<std::pair<CTextPoint, CTextPoint>> StoredPairs(ISynxStructuresKeeper& keeper)
{
    CBracketTree tree;
    keeper.GetBracketTree(L"Volt", tree);
    std::set<std::pair<CTextPoint, CTextPoint>> setPairs;
    const CTextPoint none(-1, -1);
    for (CBracketTree::iterator n = tree.begin(); n; n = CBracketTree::next(n))
    {
        const SBracketKeeper& pair = n->data;
        if (pair.m_bClosed)
            setPairs.insert({pair.m_ptOpenStart, pair.m_ptCloseStart});
        else if (pair.HasClosing())
            // A closer alone (one stopped at an open "{" is kept as both of its own sides).
            setPairs.insert({none, pair.m_ptCloseStart});
        else if (pair.HasOpening())
            setPairs.insert({pair.m_ptOpenStart, none});
    }
    return setPairs;
}

TEST_F(VoltBrackets, CodeAreasRunFromAnOpenersEndToItsClosersStartAndFollowFullPasses)
{
    ASSERT_NE(Raptorix(), nullptr);
    struct SCase
    {
        std::string sText;
        std::string sAreas;
        std::vector<std::pair<CTextPoint, bool>> aInside;
    };
    const SCase aCases[] = {
        // Opener in columns 2 and 3, a name in 5, the closer in 7 and 8; both ends count.
        {"  {{ a }}\n", "(4,0)-(7,0) ", {{{4, 0}, true}, {{7, 0}, true}, {{5, 0}, true}, {{3, 0}, false}, {{8, 0}, false}}},
        {"{{ a }} {% if b %}\n", "(2,0)-(5,0) (10,0)-(16,0) ", {{{6, 0}, false}, {{12, 0}, true}}},
        // No closer: to the end of the pass's last region.
        {"<p>{{ a.b\nc</p>\n", "(5,0)-(0,2) ", {{{0, 1}, true}}},
        {"<p>{# note #}</p>\n", "", {{{5, 0}, false}}},
    };
    int nFile = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.sText);
        CQuillmereDoc* pHost = OpenVolt(L"area" + std::to_wstring(nFile++) + L".volt", c.sText);
        ASSERT_NE(pHost, nullptr);
        EXPECT_EQ(Format(VoltAreas(pHost)), c.sAreas);
        ISynxStructuresKeeper* pKeeper = SynxOf(pHost)->GetStructuresKeeper();
        for (const auto& [pt, bInside] : c.aInside)
            EXPECT_EQ(pKeeper->GetLanguageAt(pt.x, pt.y) == L"Volt", bInside) << pt.x << "," << pt.y;
    }

    // A deletion, and the full pass after the pause: only the areas of the new text.
    CQuillmereDoc* pHost = OpenVolt(L"deleted.volt", "{{ a }} {{ b }}\n");
    ASSERT_NE(pHost, nullptr);
    ASSERT_EQ(Format(VoltAreas(pHost)), "(2,0)-(5,0) (10,0)-(13,0) ");
    QM::Editor::IDocBuffer* pBuffer = pHost->GetController()->GetDocBuffer();
    QM::Editor::CTextIterator from = pBuffer->Begin(), to = pBuffer->Begin();
    from.SetPos(7, 0);
    to.SetPos(15, 0);
    pBuffer->DeleteText(from, to);
    EXPECT_TRUE(Settle(pHost));
    EXPECT_EQ(Format(VoltAreas(pHost)), "(2,0)-(5,0) ");
}

// Tags typed after the opening, a character at a time as the keys give them, on a line of their
// own and inside the markup of a line that has one already: once the parse is over the keeper
// has their areas: completion then knows the caret is in Volt code there.
TEST_F(VoltBrackets, TagsTypedAfterTheOpeningGetTheirAreas)
{
    ASSERT_NE(Raptorix(), nullptr);
    CQuillmereDoc* pHost = OpenVolt(L"typed.volt", "<p>{{ a }}</p>\n<ul>\n</ul>\n");
    ASSERT_NE(pHost, nullptr);
    ASSERT_EQ(Format(VoltAreas(pHost)), "(5,0)-(8,0) ");
    QM::Editor::IDocBuffer* pBuffer = pHost->GetController()->GetDocBuffer();
    const auto Type = [&](int x, int y, const std::wstring& sText)
    {
        for (wchar_t ch : sText)
        {
            QM::Editor::CTextIterator at = pBuffer->Begin();
            at.SetPos(x++, y);
            pBuffer->InsertText(at, std::wstring(1, ch));
            DocTest::Pump(5);
        }
    };
    Type(0, 2, L"{% for i in items %}");
    Type(14, 0, L"<b>{{ b| }}</b>");
    // "<p>{{ a }}</p><b>{{ b| }}</b>" and "{% for i in items %}</ul>".
    const std::string sWanted = "(5,0)-(8,0) (19,0)-(23,0) (2,2)-(18,2) ";
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Format(VoltAreas(pHost)) == sWanted; }, 30000));
    EXPECT_EQ(Format(VoltAreas(pHost)), sWanted);
    ISynxStructuresKeeper* pKeeper = SynxOf(pHost)->GetStructuresKeeper();
    EXPECT_EQ(pKeeper->GetLanguageAt(22, 0), L"Volt");
    EXPECT_EQ(pKeeper->GetLanguageAt(9, 2), L"Volt");
    EXPECT_NE(pKeeper->GetLanguageAt(2, 1), L"Volt");
}

// Pages made of random pieces of markup and Volt, unclosed tags and brackets among them: the
// areas and the pairs the document's parts publish are the model's, worked out from all of the
// pass's Volt regions.
TEST_F(VoltBrackets, ARandomRunOfPagesGivesTheAreasAndPairsOfAModelOfAllVoltRegionsSeed212)
{
    ASSERT_NE(Raptorix(), nullptr);
    const char* const aPieces[] = {"{{ a.b }}", "{% if x %}", "{% endif %}", "{{ f(1, [2], {'k': 3}) }}", "{{ (a[1) }}",
                                   "{{ {a: (1} }}", "{#c#}", "{# open", "<p>", "</p>", "<script>", "</script>",
                                   "<style>", "</style>", "x = 1;", "\n", "  ", "\t", "'s'", "\"q", "{{", "{%", "}}",
                                   "%}", "(", ")", "[", "]", "{", "}", "<!--", "-->", "{{ 'str", "{{ a |", "<a href=\"{{ u }}\">"};
    std::mt19937 random(212);
    CPartsModel model(Raptorix()->GetVoltRegions());
    for (int nPage = 0; nPage < 40; ++nPage)
    {
        std::string sText;
        const int nPieces = std::uniform_int_distribution<int>(1, 30)(random);
        for (int n = 0; n < nPieces; ++n)
            sText += aPieces[std::uniform_int_distribution<std::size_t>(0, std::size(aPieces) - 1)(random)];
        if (random() % 2)
            sText += "\n";
        SCOPED_TRACE(sText);
        CQuillmereDoc* pHost = OpenVolt(L"random" + std::to_wstring(nPage) + L".volt", "\n");
        ASSERT_NE(pHost, nullptr);
        const std::shared_ptr<ISynxDocument> pDoc = SynxOf(pHost);
        auto pParser = std::dynamic_pointer_cast<IParser>(pDoc->GetComponent(L"IParser"));
        pParser->AddBackgroundConsumer(&model);
        QM::Editor::IDocBuffer* pBuffer = pHost->GetController()->GetDocBuffer();
        pBuffer->InsertText(pBuffer->Begin(), Win::FromUtf8(sText));
        // A full parse serves its background consumers at once.
        pDoc->Parse(true);
        EXPECT_EQ(Format(VoltAreas(pHost)), Format(model.m_aAreas));
        const auto setStored = StoredPairs(*pDoc->GetStructuresKeeper());
        EXPECT_TRUE(setStored == model.m_setPairs) << FormatPairs(setStored) << "\nmodel: " << FormatPairs(model.m_setPairs);
        pParser->RemoveBackgroundConsumer(&model);
    }
}

TEST_F(VoltBrackets, PartialPassesWithoutABoundAndStoppedPassesPublishNoArea)
{
    ASSERT_NE(Raptorix(), nullptr);
    CQuillmereDoc* pHost = OpenVolt(L"passes.volt", "{{ a }}\n");
    ASSERT_NE(pHost, nullptr);
    auto* pAreas = dynamic_cast<QM::PluginKit::CGuestCodeAreaParser*>(
        SynxOf(pHost)->GetComponent(L"CVoltSemanticParser").get());
    ASSERT_NE(pAreas, nullptr);
    ASSERT_EQ(Format(VoltAreas(pHost)), "(2,0)-(5,0) ");
    const SVoltRegions& r = Raptorix()->GetVoltRegions().m_regions;
    SStateRegion start;
    start.m_ptStart = CTextPoint(0, 3);
    start.m_ptEnd = CTextPoint(2, 3);
    start.m_pRegion = r.m_pStart;

    // A partial pass whose edit re-lexed no opener or closer is declined and changes nothing;
    // one that made or took away either is taken.
    SChangedRange inserted;
    inserted.m_nMode = SChangedRange::Inserted;
    inserted.m_aRelexedKinds = {r.m_pVariable};
    for (const ISynRegion* pBound : {r.m_pStart, r.m_pEnd})
    {
        SChangedRange bound = inserted;
        bound.m_aRelexedKinds.push_back(pBound);
        EXPECT_TRUE(pAreas->MayAccept(bound));
    }
    EXPECT_FALSE(pAreas->MayAccept(inserted));
    EXPECT_FALSE(pAreas->OnParseBegin(inserted, nullptr));
    pAreas->OnRegion(start);
    pAreas->OnParseEnd();
    pAreas->OnParseDone();
    EXPECT_EQ(Format(VoltAreas(pHost)), "(2,0)-(5,0) ");

    // A full pass that is stopped hears no done: what it found is never published.
    EXPECT_TRUE(pAreas->OnParseBegin(SChangedRange(), nullptr));
    pAreas->OnRegion(start);
    EXPECT_EQ(Format(VoltAreas(pHost)), "(2,0)-(5,0) ");
    EXPECT_EQ(pAreas->GetArea().m_aRanges.size(), 1u);
    // The next pass that completes publishes its own areas (a full parse serves them at once).
    SynxOf(pHost)->Parse(true);
    EXPECT_EQ(Format(VoltAreas(pHost)), "(2,0)-(5,0) ");
}

// The unpaired brackets of each tag as the validator paints them (the columns of the painted
// characters), and the pairs the keeper gives at a bracket.
TEST_F(VoltBrackets, BracketsPairByKindAndTheUnpairedArePaintedAlone)
{
    ASSERT_NE(Raptorix(), nullptr);
    struct SCase
    {
        std::string sText;
        std::vector<int> aPainted;
        // An opening bracket and its partner (-1: no complete pair around the caret after it).
        std::vector<std::pair<int, int>> aPairs;
    };
    const SCase aCases[] = {
        {"{{ f(a) ~ [b] ~ {'c': d} }}\n", {}, {{4, 6}, {10, 12}, {16, 23}}},
        {"{{ ( [ ) }}\n", {5}, {{3, 7}}},
        {"{{ ( { ) }}\n", {3, 5, 7}, {{3, -1}}},
        {"{% set a = { b: ( } %}\n", {16}, {{11, 18}}},
        {"{{ a) }}\n", {4}, {}},
        {"<p>(</p>{{ x }}\n", {}, {}},
    };
    int nFile = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.sText);
        CQuillmereDoc* pHost = OpenVolt(L"brackets" + std::to_wstring(nFile++) + L".volt", c.sText);
        ASSERT_NE(pHost, nullptr);
        EXPECT_TRUE(DocTest::PumpUntil([&] { return PaintedColumns(pHost) == c.aPainted; }, 5000))
            << "painted now: " << ::testing::PrintToString(PaintedColumns(pHost));
        QM::PluginKit::CGuestHighlightHandler pairs(SynxOf(pHost).get(), &DocTest::Host(), L"Volt");
        for (const auto& [nBracket, nPartner] : c.aPairs)
        {
            // The caret right after the opening bracket.
            const std::vector<SHighlightRange> aRanges = pairs.GetPairs(CTextPoint(nBracket + 1, 0));
            if (nPartner < 0)
            {
                EXPECT_TRUE(aRanges.empty()) << nBracket;
                continue;
            }
            EXPECT_EQ(aRanges, (std::vector<SHighlightRange>{{nBracket, 0, nBracket + 1, 0}, {nPartner, 0, nPartner + 1, 0}}))
                << nBracket;
        }
        DocTest::CloseAllDocuments();
    }
}

TEST_F(VoltBrackets, PairHighlightingAnswersThePairAndReadsThePreferencesAtEachCall)
{
    ASSERT_NE(Raptorix(), nullptr);
    CQuillmereDoc* pHost = OpenVolt(L"pairs.volt", "<i>{{ f(a, g(b)) }}</i>\n");
    ASSERT_NE(pHost, nullptr);
    QM::PluginKit::CGuestHighlightHandler pairs(SynxOf(pHost).get(), &DocTest::Host(), L"Volt");
    EXPECT_TRUE(pairs.GetPairs(CTextPoint(1, 0)).empty()) << "in the markup";
    EXPECT_TRUE(pairs.GetPairs(CTextPoint(5, 0)).empty()) << "before the call";
    // In the inner call: its own pair, opening first; in the outer, the outer pair.
    EXPECT_EQ(pairs.GetPairs(CTextPoint(13, 0)), (std::vector<SHighlightRange>{{12, 0, 13, 0}, {14, 0, 15, 0}}));
    EXPECT_EQ(pairs.GetPairs(CTextPoint(9, 0)), (std::vector<SHighlightRange>{{7, 0, 8, 0}, {15, 0, 16, 0}}));

    QM::SDK::IPreferenceVariable* pColor = Prefs().GetVariable(L"Editor:Pair highlight");
    QM::SDK::IPreferenceVariable* pFont = Prefs().GetVariable(L"Editor:Pair highlight_fnt");
    ASSERT_NE(pColor, nullptr);
    ASSERT_NE(pFont, nullptr);
    const QM::SDK::SPrefColor before = pColor->GetColor();
    const int nFontBefore = pFont->GetInt();
    EXPECT_EQ(pairs.GetHighlightColors(), before);
    QM::SDK::SPrefColor other = before;
    other.m_crBack = 0x123456;
    pColor->SetColor(other);
    pFont->SetInt(nFontBefore + 1);
    EXPECT_EQ(pairs.GetHighlightColors(), other);
    EXPECT_EQ(pairs.GetHighlightFont(), nFontBefore + 1);
    pColor->SetColor(before);
    pFont->SetInt(nFontBefore);

    // The view's pair highlight at a caret beside the parenthesis shows the Volt pair.
    DocTest::PutCaret(pHost, 8, 0);
    EXPECT_TRUE(DocTest::PumpUntil(
        [&] { return pHost->GetActiveView()->GetViewEdit()->GetPairHighlight()->GetPairs().size() == 2; }))
        << "the caret's pair is highlighted";
}

} // namespace
