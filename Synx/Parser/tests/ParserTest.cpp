// The parser front over the toy language: full parses, range re-parses that
// give exactly what a fresh full parse gives, the three consumer lists, edit
// brackets, and the re-parse worker.

#include "Interface/SyntaxParser/IRegionRunConsumer.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Synx/Parser/ParserImplPool.h"
#include "Synx/Parser/tests/ParserKit.h"
#include "Lib/testing/ThreadChecker.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

// Runs the first of the turns a start scheduler queued, as the program's loop would; false when
// none waits.
bool RunFirstTurn(std::deque<std::function<void()>>& turns)
{
    if (turns.empty())
        return false;
    auto fn = std::move(turns.front());
    turns.pop_front();
    fn();
    return true;
}

} // namespace
using QM::Base::CTextPoint;
using Log = std::vector<std::wstring>;

TEST(ParserTest, FullParseLexesTheWholeTextAndDeliversToEveryList)
{
    SToyDocument doc(L"if x(#c\n{'a'}");
    CLogConsumer live, end, background;
    doc.parser.AddLiveConsumer(&live);
    doc.parser.AddEndConsumer(&end);
    doc.parser.AddBackgroundConsumer(&background);
    doc.parser.Parse(true);

    const std::vector<SSeen> expected{
        {L"T:Keyword", 0, 0, 2, 0, 0},     {L"T:Text", 2, 0, 4, 0, 0},      {L"T:Brace", 4, 0, 5, 0, 0},
        {L"T:Comment", 5, 0, 0, 1, 0x101}, {L"T:Brace", 0, 1, 1, 1, 0x104}, {L"T:String", 1, 1, 3, 1, 0x104},
        {L"T:Quote", 3, 1, 4, 1, 0x104},   {L"T:Text", 4, 1, 5, 1, 0x104},
    };
    EXPECT_EQ(doc.Stored(), expected);
    for (CLogConsumer* p : {&live, &end, &background})
        EXPECT_EQ(p->Seen(), expected) << std::string(p->m_sName.begin(), p->m_sName.end());
    // Live consumers get the run's bracket; only the stored deliveries end with "done".
    EXPECT_EQ(live.TakeLog(), (Log{L"begin", L"end"}));
    EXPECT_EQ(end.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(background.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(end.m_nLastMode, SChangedRange::Full);

    // Parse(false) lexes nothing: the stored regions are delivered again.
    doc.SetText(L"while");
    doc.parser.Parse(false);
    EXPECT_EQ(end.Seen(), expected);
    EXPECT_TRUE(live.TakeLog().empty());
}

TEST(ParserTest, TokenizerFoldsWhitespaceIntoTheNextTokensLead)
{
    struct SCase
    {
        const wchar_t* sText;
        std::vector<SSeen> expected;
    };
    const SCase cases[] = {
        // An empty text: no region, but the consumers still get their delivery.
        {L"", {}},
        // Blanks alone reach the states as one token at the end.
        {L"   ", {{L"T:Text", 0, 0, 3, 0, 0}}},
        // "b" starts at column 3, its region at the blanks' start.
        {L"a  b(", {{L"T:Text", 0, 0, 4, 0, 0}, {L"T:Brace", 4, 0, 5, 0, 0}}},
        // After a line break and blanks the word's region begins at column 0 of its line.
        {L"if\n  while",
         {{L"T:Keyword", 0, 0, 2, 0, 0}, {L"T:Text", 2, 0, 0, 1, 0}, {L"T:Keyword", 0, 1, 7, 1, 0}}},
    };
    for (const SCase& c : cases)
    {
        SToyDocument doc(c.sText);
        CLogConsumer end;
        doc.parser.AddEndConsumer(&end);
        doc.parser.Parse(true);
        EXPECT_EQ(doc.Stored(), c.expected) << "text: " << std::string(c.sText, c.sText + wcslen(c.sText));
        EXPECT_EQ(end.TakeLog(), (Log{L"begin", L"end", L"done"}));
    }
}

TEST(ParserTest, AnErrorInsideARunEndsTheLiveRunAndTheNextEditParsesFully)
{
    // The front catches nothing: its callers are responsible. Yet the live
    // consumers that began the run get their end (even when one of them fails
    // again there), and the store, which may hold part of the run, is not
    // trusted by the next edit.
    enum EWhere
    {
        Full,
        Range,
        Bracketed
    };
    for (EWhere where : {Full, Range, Bracketed})
    {
        SToyDocument doc(L"if x\nwhile y\n(z 'q'");
        doc.parser.Parse(true);
        CLogConsumer failing(true, L"failing"), failingAgain(true, L"again"), plain(true, L"plain");
        failing.m_fnOnRegion = []
        { throw QM::Base::CCriticalError(std::string("consumer"), __LINE__, __FILE__); };
        failingAgain.m_fnOnEnd = [] { throw std::runtime_error("end"); };
        for (CLogConsumer* p : {&failing, &failingAgain, &plain})
            doc.parser.AddLiveConsumer(p);

        if (where == Bracketed)
            doc.parser.BeginChange();
        if (where == Full)
            EXPECT_THROW(doc.parser.Parse(true), QM::Base::CCriticalError);
        else
            EXPECT_THROW(doc.Insert(6, L"{a;"), QM::Base::CCriticalError);
        Log expected{L"begin", L"end"};
        if (where == Bracketed)
        {
            // Inside a bracket the end comes with EndChange, once.
            for (CLogConsumer* p : {&failing, &failingAgain, &plain})
                EXPECT_EQ(p->TakeLog(), (Log{L"begin"})) << where;
            failingAgain.m_fnOnEnd = nullptr;
            doc.parser.EndChange();
            expected = {L"end"};
        }
        for (CLogConsumer* p : {&failing, &failingAgain, &plain})
            EXPECT_EQ(p->TakeLog(), expected)
                << where << ' ' << std::string(p->m_sName.begin(), p->m_sName.end());

        for (CLogConsumer* p : {&failing, &failingAgain, &plain})
            doc.parser.RemoveLiveConsumer(p);
        doc.Insert(2, L" w");
        EXPECT_EQ(doc.pImpl->GetCache().GetChangedRange().m_nMode, SChangedRange::Full) << where;
        SToyDocument fresh(doc.Text());
        fresh.parser.Parse(true);
        EXPECT_EQ(doc.Stored(), fresh.Stored()) << where;
        // ...and only that one.
        doc.Insert(2, L"v");
        EXPECT_EQ(doc.pImpl->GetCache().GetChangedRange().m_nMode, SChangedRange::Inserted) << where;
    }
}

// Random edits, each re-parsed by range, must leave exactly the regions of a
// fresh full parse of the edited text.
TEST(ParserTest, RangeReparseGivesTheRegionsOfAFullParse)
{
    // The whole toy language: words, keywords, brackets, both comments (the "<"
    // comment's closer is a sequence), strings, blocks with their ";" error, tags
    // with their copied regions, and templates, handed over after the marks
    // inside them and so stored before records that came first.
    const wchar_t* pieces[] = {L"a",    L"foo", L"if", L"IF",   L"1",  L"0x1f", L" ",  L"\n",
                               L"(",    L"#",   L"<",  L"-",    L">",  L"_",    L"\t", L"while",
                               L"-->",  L"{",   L"}",  L"'",    L"\"", L";",    L"@",  L"@x",
                               L"\n\n", L"x y", L"é",  L"\x01", L"`",  L"$",    L"$ `"};
    std::mt19937 random(23);
    std::uniform_int_distribution<int> pick(0, std::size(pieces) - 1);
    auto randomText = [&](int nPieces)
    {
        std::wstring s;
        for (int n = 0; n < nPieces; ++n)
            s += pieces[pick(random)];
        return s;
    };
    int nRestarts = 0;
    for (int nRun = 0; nRun < 300; ++nRun)
    {
        SToyDocument doc(randomText(std::uniform_int_distribution<int>(0, 60)(random)));
        doc.parser.Parse(true);
        for (int nEdit = 0; nEdit < 25; ++nEdit)
        {
            const std::size_t nSize = doc.Text().size();
            const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, nSize)(random);
            const bool bInsert = nSize == 0 || random() % 2 == 0;
            const bool bBracket = random() % 8 == 0;
            if (bBracket)
                doc.parser.BeginChange();
            if (bInsert)
                doc.Insert(nAt, randomText(std::uniform_int_distribution<int>(1, 3)(random)));
            else
                doc.Erase(nAt, std::uniform_int_distribution<std::size_t>(
                                   0, std::min<std::size_t>(8, nSize - nAt))(random));
            if (bBracket)
                doc.parser.EndChange();
            if (doc.pImpl->GetCache().GetChangedRange().m_nMode != SChangedRange::Full)
                ++nRestarts;

            SToyDocument fresh(doc.Text());
            fresh.parser.Parse(true);
            ASSERT_EQ(doc.Stored(), fresh.Stored())
                << "run " << nRun << " edit " << nEdit
                << " text: " << std::string(doc.Text().begin(), doc.Text().end());
        }
    }
    EXPECT_GT(nRestarts, 1000);
}

TEST(ParserTest, TypingInsideALongTextRelexesOnlyAroundTheEdit)
{
    std::wstring sText;
    for (int n = 0; n < 200; ++n)
        sText += L"if x(y) while z\n";
    SToyDocument doc(sText);
    doc.parser.Parse(true);
    CLogConsumer live;
    doc.parser.AddLiveConsumer(&live);
    doc.Insert(100 * 16 + 3, L"q"); // before "x" on line 100
    const std::vector<SSeen> relexed = live.Seen();
    ASSERT_FALSE(relexed.empty());
    EXPECT_LT(relexed.size(), 10u);
    for (const SSeen& s : relexed)
        EXPECT_TRUE(s.y1 >= 99 && s.y1 <= 101) << s;
    SToyDocument fresh(doc.Text());
    fresh.parser.Parse(true);
    EXPECT_EQ(doc.Stored(), fresh.Stored());
    // The change record of the run is an insertion.
    EXPECT_EQ(live.m_nLastMode, SChangedRange::Inserted);
}

TEST(ParserTest, EditBracketDefersDeliveryAndTwoBeginsForceAFullParse)
{
    auto pDocument = std::make_shared<CTestDocument>();
    SToyDocument doc(L"if a\nwhile b");
    doc.parser.SetDocument(pDocument);
    doc.parser.Parse(true);
    CLogConsumer live, end, background;
    doc.parser.AddLiveConsumer(&live);
    doc.parser.AddEndConsumer(&end);
    doc.parser.AddBackgroundConsumer(&background);

    // Outside a bracket: a live begin/end around the run, then both stored deliveries.
    doc.Insert(0, L"x ");
    EXPECT_EQ(live.TakeLog(), (Log{L"begin", L"end"}));
    EXPECT_EQ(end.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(background.TakeLog(), (Log{L"begin", L"end", L"done"}));

    // Inside: nothing is delivered until EndChange, then end and background at once.
    doc.parser.BeginChange();
    doc.Insert(0, L"y");
    doc.Erase(0, 1);
    EXPECT_EQ(live.TakeLog(), (Log{L"begin"}));
    EXPECT_TRUE(end.TakeLog().empty());
    doc.parser.EndChange();
    EXPECT_EQ(live.TakeLog(), (Log{L"end"}));
    EXPECT_EQ(end.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(background.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(end.m_nLastMode, SChangedRange::Deleted);

    // The keeper heard of every single edit, bracketed or not.
    ASSERT_EQ(pDocument->m_aChanges.size(), 3u);
    EXPECT_EQ(pDocument->m_aChanges[0].m_sText, L"x ");
    EXPECT_EQ(pDocument->m_aChanges[1].m_nMode, SChangedRange::Inserted);
    EXPECT_EQ(pDocument->m_aChanges[2].m_nMode, SChangedRange::Deleted);

    // A second BeginChange while changing: the next range re-parse is a full parse.
    doc.parser.BeginChange();
    doc.parser.BeginChange();
    doc.Insert(2, L"z");
    doc.parser.EndChange();
    EXPECT_EQ(end.m_nLastMode, SChangedRange::Full);
    EXPECT_EQ(pDocument->m_aChanges.size(), 3u);
    // ...and only once.
    doc.Insert(2, L"z");
    EXPECT_EQ(end.m_nLastMode, SChangedRange::Inserted);

    // EndChange without BeginChange is an error.
    try
    {
        doc.parser.EndChange();
        FAIL() << "no error";
    }
    catch (const CCriticalError& e)
    {
        EXPECT_NE(e.GetText().find(L"m_bStartChanging"), std::wstring::npos);
    }
}

TEST(ParserTest, ConsumersThatDeclineAPassGetNeitherRegionsNorDone)
{
    for (bool bEndList : {true, false})
    {
        SToyDocument doc(L"if a\nwhile b\n(c");
        CLogConsumer yes(true, L"yes"), no(false, L"no");
        if (bEndList)
        {
            doc.parser.AddEndConsumer(&no);
            doc.parser.AddEndConsumer(&yes);
        }
        else
        {
            doc.parser.AddBackgroundConsumer(&no);
            doc.parser.AddBackgroundConsumer(&yes);
        }
        doc.parser.Parse(true);
        EXPECT_EQ(no.TakeLog(), (Log{L"begin"}));
        EXPECT_TRUE(no.Seen().empty());
        // "done" comes after every consumer of the list has had its delivery.
        EXPECT_EQ(yes.TakeLog(), (Log{L"begin", L"end", L"done"}));
        EXPECT_EQ(yes.Seen(), doc.Stored());
    }
}

TEST(ParserTest, StopAnswersAndNeededStartLimitWhatIsDelivered)
{
    SToyDocument doc(L"if a\nwhile b\n(c");
    doc.parser.Parse(true);
    CLogConsumer stopper;
    stopper.m_bStopAtRegion = true;
    // End delivery: a stop skips the rest of that line only.
    doc.parser.AddEndConsumer(&stopper);
    doc.parser.Parse(false);
    std::set<int> lines;
    for (const SSeen& seen : doc.Stored())
        lines.insert(seen.y1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(stopper.Seen().size(), 3u);
    doc.parser.RemoveEndConsumer(&stopper);

    // Synchronous background delivery: a stop ends the delivery, which starts at the needed line.
    doc.parser.AddBackgroundConsumer(&stopper);
    stopper.m_ptNeeded = CTextPoint(0, 1);
    doc.parser.BeginChange();
    doc.parser.EndChange();
    ASSERT_EQ(stopper.Seen().size(), 1u);
    EXPECT_EQ(stopper.Seen()[0].y1, 1);
    // Beyond the stored lines: nothing, but still begin, end and done.
    stopper.TakeLog();
    stopper.m_ptNeeded = CTextPoint(12, 5);
    doc.parser.BeginChange();
    doc.parser.EndChange();
    EXPECT_TRUE(stopper.Seen().empty());
    EXPECT_EQ(stopper.TakeLog(), (Log{L"begin", L"end", L"done"}));
}

TEST(ParserTest, ListsAddTwiceAndRemoveOneEntry)
{
    SToyDocument doc(L"if");
    CLogConsumer end;
    doc.parser.AddEndConsumer(&end);
    doc.parser.AddEndConsumer(&end);
    doc.parser.Parse(true);
    EXPECT_EQ(end.TakeLog(), (Log{L"begin", L"end", L"begin", L"end", L"done", L"done"}));
    doc.parser.RemoveEndConsumer(&end);
    doc.parser.Parse(false);
    EXPECT_EQ(end.TakeLog(), (Log{L"begin", L"end", L"done"}));
    CLogConsumer other;
    doc.parser.RemoveEndConsumer(&other); // not registered: nothing
    doc.parser.RemoveLiveConsumer(&other);
    doc.parser.RemoveBackgroundConsumer(&other);
}

// A states system added to a parser is the parser's from then on, whether or not it has a main
// system to attach it to: it goes when the parser goes.
TEST(ParserTest, AnAddedStatesSystemGoesWithTheParserWithOrWithoutAMainOne)
{
    class CCountedSystem : public CToySystem
    {
    public:
        CCountedSystem(CRegionMaker* pMaker, int& nGone) : CToySystem(pMaker), m_nGone(nGone) {}
        ~CCountedSystem() override { ++m_nGone; }

    private:
        int& m_nGone;
    };
    int nGone = 0;
    {
        CParserImpl bare(false);
        bare.AddStatesSystem(new CCountedSystem(bare.GetRegionMaker(), nGone));
        CToyParser hosted(false);
        hosted.AddStatesSystem(new CCountedSystem(hosted.GetRegionMaker(), nGone));
        EXPECT_EQ(nGone, 0);
    }
    EXPECT_EQ(nGone, 2);
}

// A full parse of a long text hands its stored regions to the end consumers a slice of lines a
// turn. Seeded random runs of edits, parses and turns between the slices: at each "done" a
// consumer holds exactly what the store holds then, whether it takes full parses only (as the
// string areas do) or every change; each delivery ends; a consumer that leaves midway hears
// nothing more.
TEST(ParserTest, AFullParsesRegionsReachTheEndConsumersASliceATurnAndMatchTheStoreAtEachDone)
{
    class CChecked : public CLogConsumer
    {
    public:
        CChecked(SToyDocument& doc, bool bFullOnly, const wchar_t* szName)
            : CLogConsumer(true, szName), m_doc(doc), m_bFullOnly(bFullOnly)
        {
        }
        bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override
        {
            const bool bAccept = CLogConsumer::OnParseBegin(range, std::move(pReader));
            return m_bFullOnly ? range.m_nMode == SChangedRange::Full : bAccept;
        }
        void OnParseDone() override
        {
            CLogConsumer::OnParseDone();
            ++m_nDone;
            if (Seen() != m_doc.Stored())
                ++m_nWrong;
        }
        SToyDocument& m_doc;
        bool m_bFullOnly;
        int m_nDone = 0;
        int m_nWrong = 0;
    };

    for (const unsigned nSeed : {62u, 63u, 64u})
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::wstring sText;
        for (int i = 0; i < 300; ++i)
            sText += L"if a while 'b'\n(c #x\n";
        SToyDocument doc(sText);
        std::deque<std::function<void()>> turns;
        doc.parser.SetStartScheduler(
            [&](std::function<void()> fn)
            {
                turns.push_back(std::move(fn));
                return true;
            });
        CCacher& cache = doc.pImpl->GetCache();
        cache.SetDeliverySlices(100, 40);
        const auto Turn = [&] { return RunFirstTurn(turns); };
        CChecked fullOnly(doc, true, L"full"), every(doc, false, L"every");
        CLogConsumer leaving(true, L"leaving");
        doc.parser.AddEndConsumer(&fullOnly);
        doc.parser.AddEndConsumer(&every);
        doc.parser.AddEndConsumer(&leaving);

        // The first parse: begun, nothing handed over yet; a turn hands over a slice.
        doc.parser.Parse(true);
        EXPECT_TRUE(cache.IsDeliveringInSlices());
        EXPECT_EQ(fullOnly.TakeLog(), (Log{L"begin"}));
        EXPECT_TRUE(fullOnly.Seen().empty());
        ASSERT_TRUE(Turn());
        EXPECT_FALSE(fullOnly.Seen().empty());
        EXPECT_LT(fullOnly.Seen().size(), doc.Stored().size());
        doc.parser.RemoveEndConsumer(&leaving);
        const size_t nLeft = leaving.Seen().size();

        std::mt19937 random(nSeed);
        const auto pick = [&](int nMax) { return std::uniform_int_distribution<int>(0, nMax)(random); };
        const wchar_t* const aInserts[] = {L"x", L"\n", L"'", L"while (d)\n", L"#", L"\n\nif "};
        for (int nStep = 0; nStep < 80; ++nStep)
        {
            const int nSize = int(doc.Text().size());
            switch (pick(5))
            {
            case 0:
            case 1:
                doc.Insert(size_t(pick(nSize)), aInserts[pick(5)]);
                break;
            case 2:
            {
                const int nAt = pick(nSize);
                doc.Erase(size_t(nAt), size_t(std::min(pick(30), nSize - nAt)));
                break;
            }
            case 3:
                doc.parser.Parse(pick(1) == 0);
                break;
            default:
                for (int n = pick(4); n > 0 && Turn(); --n)
                {
                }
            }
        }
        while (Turn())
        {
        }
        EXPECT_FALSE(cache.IsDeliveringInSlices());
        for (CChecked* p : {&fullOnly, &every})
        {
            SCOPED_TRACE(std::string(p->m_sName.begin(), p->m_sName.end()));
            EXPECT_GT(p->m_nDone, 0);
            EXPECT_EQ(p->m_nWrong, 0) << "of " << p->m_nDone << " deliveries";
            const Log log = p->TakeLog();
            ASSERT_GE(log.size(), 2u);
            EXPECT_EQ(Log(log.end() - 2, log.end()), (Log{L"end", L"done"}));
        }
        // The last parse's delivery is whole: the full consumer has the store as it is now
        // when no edit came after it.
        doc.parser.Parse(true);
        while (Turn())
        {
        }
        EXPECT_EQ(fullOnly.Seen(), doc.Stored());
        EXPECT_EQ(leaving.Seen().size(), nLeft);
        EXPECT_EQ(leaving.TakeLog(), (Log{L"begin"}));
    }
}

namespace
{
// What a parser over the text holds after a full parse.
std::vector<SSeen> StoredBy(CParserBase& parser)
{
    CRecordingConsumer consumer;
    parser.ReplayCache(&consumer);
    return consumer.m_aSeen;
}
} // namespace

// A language parser given back to its pool lexes the next text as a new parser would, tells
// the last text's consumers nothing more, and is kept only when it can: not with a worker, not
// inside an edit bracket, not past the pool's room.
TEST(ParserTest, APooledLanguageParserServesTheNextTextAsANewOne)
{
    int nMade = 0;
    bool bBackground = false;
    auto pPool = std::make_shared<CParserImplPool>(
        [&]
        {
            ++nMade;
            return new CToyParser(bBackground);
        });
    // Texts that end inside a comment, a string, braces, a template and a tag, then plain ones.
    const std::vector<std::wstring> aTexts = {L"if x(#c\n{'a'", L"{ while 'open", L"<a <b -", L"`t $ u",
                                              L"@x {",          L"if x\nwhile y\n(z 'q')", L"x"};
    CLogConsumer earlier;
    for (const std::wstring& sText : aTexts)
    {
        auto pReader = std::make_shared<CSimpleReader>();
        pReader->SetText(sText);
        CParserBase parser(pReader, pPool);
        CLogConsumer consumer;
        parser.AddEndConsumer(&consumer);
        parser.Parse(true);
        SToyDocument fresh(sText);
        fresh.parser.Parse(true);
        EXPECT_EQ(StoredBy(parser), fresh.Stored()) << std::string(sText.begin(), sText.end());
        EXPECT_EQ(consumer.Seen(), fresh.Stored());
        EXPECT_TRUE(earlier.TakeLog().empty());
        if (&sText == &aTexts[0])
            parser.AddEndConsumer(&earlier);
    }
    EXPECT_EQ(nMade, 1);
    EXPECT_EQ(pPool->GetKeptCount(), 1u);

    // Let go of early: the regions go, and the parser answers as one without a language parser.
    {
        auto pReader = std::make_shared<CSimpleReader>();
        pReader->SetText(L"if x");
        CParserBase parser(pReader, pPool);
        parser.Parse(true);
        EXPECT_EQ(pPool->GetKeptCount(), 0u);
        parser.ReleaseImpl();
        EXPECT_EQ(pPool->GetKeptCount(), 1u);
        EXPECT_EQ(parser.GetImpl(), nullptr);
        EXPECT_EQ(parser.GetRegionMaker(), nullptr);
        EXPECT_EQ(parser.GetTokenHandler(), nullptr);
        EXPECT_TRUE(StoredBy(parser).empty());
        EXPECT_FALSE(parser.IsChanging());
        parser.Parse(true);
        parser.ParseRange(L"y", CTextPoint(0, 0), CTextPoint(1, 0), true);
        parser.BeginChange();
        parser.EndChange();
    }
    EXPECT_EQ(pPool->GetKeptCount(), 1u);

    // Inside an edit bracket the parser is deleted, not kept.
    {
        auto pReader = std::make_shared<CSimpleReader>();
        CParserBase parser(pReader, pPool);
        parser.BeginChange();
    }
    EXPECT_EQ(pPool->GetKeptCount(), 0u);

    // A full pool deletes what comes back past its room.
    {
        std::vector<std::unique_ptr<CParserBase>> aParsers;
        for (std::size_t i = 0; i < CParserImplPool::kMostKept + 3; ++i)
            aParsers.push_back(std::make_unique<CParserBase>(std::make_shared<CSimpleReader>(), pPool));
    }
    EXPECT_EQ(pPool->GetKeptCount(), CParserImplPool::kMostKept);

    // Parsers with a worker are never kept.
    bBackground = true;
    auto pWorkers = std::make_shared<CParserImplPool>([&] { return new CToyParser(bBackground); });
    {
        CParserBase parser(std::make_shared<CSimpleReader>(), pWorkers);
    }
    EXPECT_EQ(pWorkers->GetKeptCount(), 0u);
}

// A pooled parser keeps the room of its region store for the next text, but not the room a large
// text took: the pool outlives the documents, and a large file closed must not leave megabytes of
// records' memory behind in it.
TEST(ParserTest, APooledLanguageParserLetsGoOfTheRoomALargeTextTook)
{
    auto pPool = std::make_shared<CParserImplPool>([] { return new CToyParser(false); });
    const auto HeldAfter = [&](const std::wstring& sText)
    {
        {
            auto pReader = std::make_shared<CSimpleReader>();
            pReader->SetText(sText);
            CParserBase parser(pReader, pPool);
            parser.Parse(true);
            EXPECT_GT(parser.GetImpl()->GetCache().GetStore().GetCount(), 0u);
        }
        EXPECT_EQ(pPool->GetKeptCount(), 1u);
        std::unique_ptr<CParserImpl> pImpl = pPool->Take();
        const std::size_t nHeld = pImpl->GetCache().GetStore().GetHeldBytes();
        pPool->Give(std::move(pImpl));
        return nHeld;
    };
    std::wstring sLarge;
    for (int i = 0; i < 100000; ++i)
        sLarge += L"if x(#c\n{'a' while y}\n";
    const std::size_t nSmall = HeldAfter(L"if x\nwhile y\n(z 'q')");
    EXPECT_GT(nSmall, 0u) << "a small text's room is kept for the next one";
    EXPECT_LT(HeldAfter(sLarge), sLarge.size()) << "the large text's records' room is kept";
    // And the parser still serves the next text as a new one.
    auto pReader = std::make_shared<CSimpleReader>();
    pReader->SetText(L"if x(#c\n{'a'");
    CParserBase parser(pReader, pPool);
    parser.Parse(true);
    SToyDocument fresh(L"if x(#c\n{'a'");
    fresh.parser.Parse(true);
    EXPECT_EQ(StoredBy(parser), fresh.Stored());
}

// A short text's store takes room as its records need it: most documents of a project are a few
// dozen lines, and each open one held a whole chunk of records' memory (a quarter of a megabyte)
// for a few hundred records. A long text then goes on in chunks as large as before.
TEST(ParserTest, AShortTextsStoreHoldsRoomForItsRecordsNotAWholeChunk)
{
    std::wstring sShort;
    for (int i = 0; i < 20; ++i)
        sShort += L"if x(#c\n{'a' while y}\n";
    SToyDocument doc(sShort);
    doc.parser.Parse(true);
    const CVectorSenders& store = doc.pImpl->GetCache().GetStore();
    ASSERT_GT(store.GetCount(), 100u);
    EXPECT_LT(store.GetHeldBytes(), std::size_t(32) << 10);

    // A fifth as long under the thread checker: still many of the store's chunks.
    std::wstring sLong;
    for (int i = 0; i < 100000 / QM::Testing::kThreadCheckerShare; ++i)
        sLong += L"if x(#c\n{'a' while y}\n";
    doc.SetText(sLong);
    doc.parser.Parse(true);
    SToyDocument fresh(sLong);
    fresh.parser.Parse(true);
    EXPECT_EQ(doc.Stored(), fresh.Stored());
    EXPECT_LT(store.GetHeldBytes(), 2 * fresh.pImpl->GetCache().GetStore().GetHeldBytes());
}

// A document parsed again over a text of far fewer lines lets go of the room the last text's
// records and line views took (the code check empties its private document so after each check,
// which kept a large file's store and views otherwise), while a full parse of a text as long keeps
// it for its records.
TEST(ParserTest, AFullParseOfAFarShorterTextLetsGoOfTheRoomTheLongOneTook)
{
    // A share of it under the thread checker: the rule is by the lines' ratio, and a fifth is still
    // far more room than the store keeps for a shorter text.
    const int nRepeats = 100000 / QM::Testing::kThreadCheckerShare;
    std::wstring sLarge;
    for (int i = 0; i < nRepeats; ++i)
        sLarge += L"if x(#c\n{'a' while y}\n";
    SToyDocument doc(sLarge);
    CVectorSenders& store = doc.pImpl->GetCache().GetStore();
    doc.parser.Parse(true);
    const std::size_t nLarge = store.GetHeldBytes();
    ASSERT_GT(nLarge, sLarge.size()) << "the large text's records";
    ASSERT_GE(doc.pReader->GetLines().capacity(), std::size_t(2 * nRepeats));

    doc.parser.Parse(true);
    EXPECT_EQ(store.GetHeldBytes(), nLarge) << "a parse of the same text keeps the room and uses it";

    for (const std::wstring& sShort : {std::wstring(), std::wstring(L"if x\nwhile y\n(z 'q')")})
    {
        doc.SetText(sShort);
        doc.parser.Parse(true);
        EXPECT_LT(store.GetHeldBytes(), nLarge / 8) << "records' room after a text of " << sShort.size();
        EXPECT_LE(doc.pReader->GetLines().capacity(), 4096u) << "line views' room";
        SToyDocument fresh(sShort);
        fresh.parser.Parse(true);
        EXPECT_EQ(doc.Stored(), fresh.Stored());
        doc.SetText(sLarge);
        doc.parser.Parse(true);
        SToyDocument freshLarge(sLarge);
        freshLarge.parser.Parse(true);
        EXPECT_EQ(doc.Stored(), freshLarge.Stored()) << "the long text parsed again after the short one";
    }
    // A project's file of a few thousand lines, emptied so, keeps no more than a chunk's room either.
    std::wstring sFile;
    for (int i = 0; i < 3000; ++i)
        sFile += L"if x(#c\n{'a' while y}\n";
    SToyDocument file(sFile);
    file.parser.Parse(true);
    ASSERT_GT(file.pImpl->GetCache().GetStore().GetHeldBytes(), std::size_t(1) << 17);
    file.SetText(std::wstring());
    file.parser.Parse(true);
    EXPECT_LE(file.pImpl->GetCache().GetStore().GetHeldBytes(), std::size_t(1) << 16);
}

// A store that held a longer text, parsed whole over a shorter one: edits after it (at the end of
// the text too, where the last line's records lie last in the store's memory) and the full parses
// between them store what a whole parse of the text stores.
TEST(ParserTest, EditsAfterAFullParseOfAShorterTextStoreAsAWholeParse)
{
    const int nRepeats = 40000 / QM::Testing::kThreadCheckerShare;
    const auto Repeat = [](int n)
    {
        std::wstring s;
        for (int i = 0; i < n; ++i)
            s += L"if x(#c\n{'a' while y}\n";
        return s;
    };
    SToyDocument doc(Repeat(nRepeats));
    doc.parser.Parse(true);
    const wchar_t* pieces[] = {L"a", L"if", L"(", L"#", L"<", L"-->", L"{", L"}", L"'", L";", L"\n", L"x y", L"`"};
    std::mt19937 random(47);
    doc.SetText(Repeat(nRepeats / 3));
    doc.parser.Parse(true);
    for (int nEdit = 0; nEdit < 120; ++nEdit)
    {
        const std::size_t nSize = doc.Text().size();
        // A third of the edits at the end, where the store's last records lie.
        const std::size_t nAt = random() % 3 == 0 ? nSize - std::min<std::size_t>(nSize, random() % 30)
                                                  : std::uniform_int_distribution<std::size_t>(0, nSize)(random);
        if (nSize == 0 || random() % 3 != 0)
        {
            std::wstring sPiece;
            for (int n = 1 + random() % 6; n > 0; --n)
                sPiece += pieces[random() % std::size(pieces)];
            doc.Insert(nAt, sPiece);
        }
        else
            doc.Erase(nAt, std::min<std::size_t>(nSize - nAt, random() % 12));
        if (nEdit % 40 == 39)
            doc.parser.Parse(true);
        if (nEdit % 10 == 9)
        {
            SToyDocument fresh(doc.Text());
            fresh.parser.Parse(true);
            ASSERT_EQ(doc.Stored(), fresh.Stored()) << "edit " << nEdit;
        }
    }
}

namespace
{

// A consumer of the kind TConsumer that takes a parse made once a run of regions at a time (each
// as OnRegion has it), and counts the runs.
template <class TConsumer> class TRunsOf final : public TConsumer, public IRegionRunConsumer
{
public:
    using TConsumer::TConsumer;
    void OnRegionRun(const SStateRegion* pFirst, std::size_t nCount) override
    {
        ++m_nRuns;
        for (std::size_t i = 0; i < nCount; ++i)
            TConsumer::OnRegion(pFirst[i]);
    }
    int m_nRuns = 0;
};
using CRunLogConsumer = TRunsOf<CLogConsumer>;

} // namespace

// A parse made once keeps no store: its consumers hear from its plain list what they hear from
// the store of a parse that keeps one, in the store's order (the "$" marks of a template, handed
// over before the template around them, after it), a stop skipping the rest of that line, a
// background consumer's needed start honoured, a consumer that takes runs of regions given the
// same (a long text in several runs); an edit then parses in full and keeps a store again.
TEST(ParserTest, AParseMadeOnceGivesItsConsumersWhatTheStoreGives)
{
    std::wstring sLong;
    for (int i = 0; i < 3000; ++i)
        sLong += L"if x(#c\n{'a'} `t $ u $\nv` w ";
    const std::vector<std::wstring> aTexts = {
        L"if x(#c\n{'a'}", L"`t $ u $\nv` w\n`$`$", L"a `b\n$\nc $ d` e\nif y", L"<a <b -\n-->x",
        L"@x {\n'q' ; } while\n\n(z", L"", sLong,
    };
    struct SConsumers
    {
        CLogConsumer live{true, L"live"}, end{true, L"end"}, background{true, L"background"};
        CLogConsumer stopper{true, L"stopper"}, needing{true, L"needing"};
        CRunLogConsumer runs{true, L"runs"}, runsNeeding{true, L"runs needing"};
        void AddTo(CParserBase& parser)
        {
            parser.AddLiveConsumer(&live);
            parser.AddEndConsumer(&end);
            parser.AddBackgroundConsumer(&background);
            stopper.m_bStopAtRegion = true;
            parser.AddEndConsumer(&stopper);
            needing.m_ptNeeded = CTextPoint(0, 1);
            needing.m_bStopAtRegion = true;
            parser.AddBackgroundConsumer(&needing);
            parser.AddBackgroundConsumer(&runs);
            runsNeeding.m_ptNeeded = CTextPoint(0, 2);
            parser.AddBackgroundConsumer(&runsNeeding);
        }
        std::vector<std::vector<SSeen>> Seen()
        {
            return {live.Seen(), end.Seen(), background.Seen(), stopper.Seen(), needing.Seen(), runs.Seen(), runsNeeding.Seen()};
        }
    };
    for (const std::wstring& sText : aTexts)
    {
        SCOPED_TRACE(std::string(sText.begin(), sText.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(sText.size(), 40))));
        SToyDocument stored(sText), once(sText);
        SConsumers storedSide, onceSide;
        storedSide.AddTo(stored.parser);
        onceSide.AddTo(once.parser);
        ASSERT_TRUE(once.parser.ParseOnce());
        stored.parser.Parse(true);
        once.parser.Parse(true);
        EXPECT_EQ(once.Stored(), stored.Stored());
        EXPECT_EQ(onceSide.Seen(), storedSide.Seen());
        EXPECT_EQ(once.pImpl->GetCache().GetStore().GetCount(), 0u);
        // Runs from the parse made once only, the long text in more than one.
        EXPECT_EQ(storedSide.runs.m_nRuns, 0);
        EXPECT_EQ(onceSide.runs.m_nRuns > 0, !onceSide.runs.Seen().empty());
        if (sText.size() > 10000)
        {
            EXPECT_GT(onceSide.runs.m_nRuns, 1);
        }
        // An edit bracket hands the background consumers the regions again, from their needed start.
        for (SToyDocument* pDoc : {&stored, &once})
        {
            pDoc->parser.BeginChange();
            pDoc->parser.EndChange();
        }
        EXPECT_EQ(onceSide.Seen(), storedSide.Seen());
        // An edit: a full parse, which keeps its store, giving what the stored text's re-parse gives.
        stored.Insert(0, L"if ");
        once.Insert(0, L"if ");
        EXPECT_EQ(once.Stored(), stored.Stored());
        EXPECT_EQ(onceSide.end.Seen(), storedSide.end.Seen());
        EXPECT_NE(once.pImpl->GetCache().GetStore().GetCount(), 0u);
    }
    // A parser with a worker keeps its store.
    SToyDocument worker(L"if x", true);
    EXPECT_FALSE(worker.parser.ParseOnce());
}

namespace
{

// A consumer made from a seeded draw: it may decline the pass, fail at its n-th region or at its
// end, and answer true to every k-th region (which skips the rest of that region's line), unless
// it takes a parse made once in runs, which never answers true. Each call is written to its own
// log and to the log of the whole pass (which consumer, what).
class CDrawnConsumer : public IStateRegionHandler
{
public:
    struct SDraw
    {
        bool bAccept = true;
        // The region (counted among those it is offered) it fails at; -1: none.
        int nFailAt = -1;
        bool bFailAtEnd = false;
        // Answers true to every k-th region it is offered; 0: never.
        int nSkipEvery = 0;
    };
    using TPassLog = std::vector<std::pair<int, wchar_t>>;
    CDrawnConsumer(int nId, const SDraw& draw, TPassLog& pass) : m_nId(nId), m_draw(draw), m_pass(pass) {}
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override
    {
        m_nOffered = 0;
        Note(L"begin", L'b');
        return m_draw.bAccept;
    }
    bool OnRegion(const SStateRegion& region) override
    {
        if (m_nOffered++ == m_draw.nFailAt)
            throw std::runtime_error("a drawn failure at a region");
        Note(Written(region), L'r');
        return m_draw.nSkipEvery > 0 && m_nOffered % m_draw.nSkipEvery == 0;
    }
    void OnParseEnd() override
    {
        if (m_draw.bFailAtEnd)
            throw std::runtime_error("a drawn failure at the end");
        Note(L"end", L'e');
    }
    void OnParseDone() override { Note(L"done", L'd'); }
    std::wstring GetHandlerName() override { return L"drawn " + std::to_wstring(m_nId); }

    static std::wstring Written(const SStateRegion& region)
    {
        return region.m_pRegion->GetKey() + L" " + std::to_wstring(region.m_ptStart.x) + L"," +
               std::to_wstring(region.m_ptStart.y) + L"-" + std::to_wstring(region.m_ptEnd.x) + L"," +
               std::to_wstring(region.m_ptEnd.y);
    }
    // What it is to hear of a pass over the regions (in the store's order) by its draw: its begin,
    // then, when it accepts, each region it is offered up to a failure, the rest of a line left
    // after a true answer, its end and its done unless it failed.
    static std::vector<std::wstring> Expected(const SDraw& draw, const std::vector<SStateRegion>& aRegions)
    {
        std::vector<std::wstring> aLog{L"begin"};
        if (!draw.bAccept)
            return aLog;
        int nOffered = 0;
        for (std::size_t i = 0; i < aRegions.size(); ++i)
        {
            if (nOffered++ == draw.nFailAt)
                return aLog;
            aLog.push_back(Written(aRegions[i]));
            if (draw.nSkipEvery > 0 && nOffered % draw.nSkipEvery == 0)
                while (i + 1 < aRegions.size() && aRegions[i + 1].m_ptStart.y == aRegions[i].m_ptStart.y)
                    ++i;
        }
        if (draw.bFailAtEnd)
            return aLog;
        aLog.insert(aLog.end(), {L"end", L"done"});
        return aLog;
    }

    std::vector<std::wstring> m_aLog;

private:
    void Note(std::wstring s, wchar_t chWhat)
    {
        m_aLog.push_back(std::move(s));
        m_pass.emplace_back(m_nId, chWhat);
    }
    const int m_nId;
    const SDraw m_draw;
    TPassLog& m_pass;
    int m_nOffered = 0;
};

using CDrawnRunConsumer = TRunsOf<CDrawnConsumer>;

// Every region the store of a parse of the text holds, in its order.
std::vector<SStateRegion> StoredRegions(CParserBase& parser)
{
    struct CKeeper : CRecordingConsumer
    {
        bool OnRegion(const SStateRegion& region) override
        {
            aRegions.push_back(region);
            return false;
        }
        std::vector<SStateRegion> aRegions;
    } keeper;
    parser.ReplayCache(&keeper);
    return keeper.aRegions;
}

} // namespace

// Seeded draws of texts (some long enough for many runs) and of end and background consumers
// that take regions one by one or in runs, decline, fail at a region or at their end, or skip
// the rest of a line: a parse made once and a parse that keeps its store give each consumer
// exactly what a model of one pass over the stored regions says, and each list's dones come after
// every end of that list (and only to those that heard their pass whole).
TEST(ParserTest, DrawnConsumersOfAParseMadeOnceHearWhatAPassOverTheStoreGivesEach)
{
    const wchar_t* pieces[] = {L"a", L"if", L"(", L"#c", L"<", L"-->", L"{", L"}", L"'", L";", L"\n", L"x y", L"`", L"$", L"\n\n"};
    std::mt19937 random(2027);
    const int nRounds = 60 / QM::Testing::kThreadCheckerShare;
    for (int nRound = 0; nRound < nRounds; ++nRound)
    {
        // Mostly a few hundred pieces; one round in five tens of thousands (several runs of regions).
        const int nPieces = random() % 5 == 0 ? 20000 + static_cast<int>(random() % 20000) : static_cast<int>(random() % 600);
        std::wstring sText;
        for (int i = 0; i < nPieces; ++i)
            sText += pieces[random() % std::size(pieces)];
        struct SPlace
        {
            bool bEnd;
            bool bRuns;
            CDrawnConsumer::SDraw draw;
        };
        std::vector<SPlace> aPlaces(1 + random() % 6);
        for (SPlace& place : aPlaces)
        {
            place.bEnd = random() % 4 == 0;
            place.bRuns = random() % 3 != 0;
            place.draw.bAccept = random() % 6 != 0;
            if (random() % 4 == 0)
                place.draw.nFailAt = static_cast<int>(random() % (sText.size() / 2 + 2));
            place.draw.bFailAtEnd = random() % 8 == 0;
            if (!place.bRuns && random() % 2 == 0)
                place.draw.nSkipEvery = 1 + static_cast<int>(random() % 5);
        }
        SCOPED_TRACE("round " + std::to_string(nRound) + ", " + std::to_string(nPieces) + " pieces, " +
                     std::to_string(aPlaces.size()) + " consumers");
        for (const bool bOnce : {true, false})
        {
            SCOPED_TRACE(bOnce ? "made once" : "stored");
            SToyDocument doc(sText);
            CDrawnConsumer::TPassLog pass;
            std::vector<std::unique_ptr<CDrawnConsumer>> aConsumers;
            for (std::size_t i = 0; i < aPlaces.size(); ++i)
            {
                const SPlace& place = aPlaces[i];
                const int nId = static_cast<int>(i);
                aConsumers.push_back(place.bRuns ? std::make_unique<CDrawnRunConsumer>(nId, place.draw, pass)
                                                 : std::make_unique<CDrawnConsumer>(nId, place.draw, pass));
                if (place.bEnd)
                    doc.parser.AddEndConsumer(aConsumers.back().get());
                else
                    doc.parser.AddBackgroundConsumer(aConsumers.back().get());
            }
            if (bOnce)
            {
                ASSERT_TRUE(doc.parser.ParseOnce());
            }
            doc.parser.Parse(true);
            // (The store of a parse made once is empty: the regions are those of the same text parsed
            // and kept.)
            SToyDocument kept(sText);
            kept.parser.Parse(true);
            const std::vector<SStateRegion> aRegions = StoredRegions(kept.parser);
            for (std::size_t i = 0; i < aConsumers.size(); ++i)
                EXPECT_EQ(aConsumers[i]->m_aLog, CDrawnConsumer::Expected(aPlaces[i].draw, aRegions))
                    << "consumer " << i << (aPlaces[i].bEnd ? " (end)" : " (background)")
                    << (aPlaces[i].bRuns ? ", in runs" : "");
            // A done of a list only once every consumer of that list has had its end or failed.
            for (const bool bEndList : {true, false})
            {
                std::size_t nLastBefore = 0, nFirstDone = pass.size();
                for (std::size_t k = 0; k < pass.size(); ++k)
                {
                    if (aPlaces[static_cast<std::size_t>(pass[k].first)].bEnd != bEndList)
                        continue;
                    if (pass[k].second == L'e' || pass[k].second == L'r' || pass[k].second == L'b')
                        nLastBefore = k;
                    else if (pass[k].second == L'd')
                        nFirstDone = std::min(nFirstDone, k);
                }
                if (nFirstDone < pass.size())
                {
                    EXPECT_LT(nLastBefore, nFirstDone) << (bEndList ? "end list" : "background list");
                }
            }
            // A long text parsed once reaches a consumer that takes runs in more than one.
            for (std::size_t i = 0; i < aConsumers.size(); ++i)
                if (auto* pRuns = dynamic_cast<CDrawnRunConsumer*>(aConsumers[i].get()))
                {
                    if (!bOnce || aPlaces[i].bEnd || aRegions.size() <= 10000 || !aPlaces[i].draw.bAccept ||
                        aPlaces[i].draw.nFailAt >= 0)
                        continue;
                    EXPECT_GT(pRuns->m_nRuns, 1) << "consumer " << i;
                }
        }
    }
}

namespace
{

// A live consumer that reads only comments and strings, and says so when asked (or not).
class CFewKindsConsumer : public CLogConsumer
{
public:
    CFewKindsConsumer(CToySystem& toy, bool bTells) : m_toy(toy), m_bTells(bTells) {}
    int ReadsOnlyKinds(const ISynRegion* (&aKinds)[kFewKinds]) override
    {
        ++m_nAsked;
        if (!m_bTells)
            return -1;
        aKinds[0] = &m_toy.m_comment;
        aKinds[1] = &m_toy.m_str;
        return 2;
    }
    // What it read of what it was told.
    std::vector<SSeen> Read()
    {
        std::vector<SSeen> aRead = Seen();
        std::erase_if(aRead, [](const SSeen& seen) { return seen.sKey != L"T:Comment" && seen.sKey != L"T:String"; });
        return aRead;
    }
    CToySystem& m_toy;
    bool m_bTells;
    int m_nAsked = 0;
};

} // namespace

TEST(ParserTest, ALiveConsumerThatReadsFewKindsIsToldOnlyOfThoseAndReadsWhatItWouldHaveRead)
{
    // The same texts and edits to a consumer that tells its kinds and to one that does not: the
    // first is told of nothing else and reads exactly what the second reads, through full parses,
    // parses made once, range re-parses and edit brackets of several edits.
    const std::vector<std::wstring> aTexts = {L"if x(#c\n{'a'}", L"a `b\n$\nc $ d` e\nif y #q\n'r' s",
                                              L"<a <b -\n-->x 'u'", L""};
    for (const bool bOnce : {false, true})
        for (const std::wstring& sText : aTexts)
        {
            SCOPED_TRACE(std::string(sText.begin(), sText.end()) + (bOnce ? " once" : ""));
            SToyDocument telling(sText), silent(sText);
            CFewKindsConsumer few(*telling.pImpl->m_pToy, true), all(*silent.pImpl->m_pToy, false);
            telling.parser.AddLiveConsumer(&few);
            silent.parser.AddLiveConsumer(&all);
            const auto Compare = [&]
            {
                EXPECT_EQ(few.Read(), all.Read());
                for (const SSeen& seen : few.Seen())
                    EXPECT_TRUE(seen.sKey == L"T:Comment" || seen.sKey == L"T:String")
                        << std::string(seen.sKey.begin(), seen.sKey.end());
                EXPECT_EQ(few.TakeLog(), all.TakeLog());
            };
            if (bOnce)
            {
                ASSERT_TRUE(telling.parser.ParseOnce());
                ASSERT_TRUE(silent.parser.ParseOnce());
            }
            telling.parser.Parse(true);
            silent.parser.Parse(true);
            Compare();
            for (SToyDocument* pDoc : {&telling, &silent})
                pDoc->Insert(0, L"'v' #w\n");
            Compare();
            for (SToyDocument* pDoc : {&telling, &silent})
            {
                pDoc->parser.BeginChange();
                pDoc->Insert(pDoc->Text().size(), L" 'x");
                pDoc->Insert(0, L"z ");
                pDoc->Erase(0, 1);
                pDoc->parser.EndChange();
            }
            Compare();
            // The stored regions replayed: again only its kinds (a parse made once keeps no store
            // of kinds and hands every region).
            telling.parser.ReplayCache(&few);
            silent.parser.ReplayCache(&all);
            if (bOnce)
                EXPECT_EQ(few.Read(), all.Read());
            else
                Compare();
            EXPECT_GT(few.m_nAsked, 0);
        }

    // With a second live consumer the first is told of every region again.
    SToyDocument doc(L"if x #c\n'a' y");
    CFewKindsConsumer few(*doc.pImpl->m_pToy, true);
    CLogConsumer other;
    doc.parser.AddLiveConsumer(&few);
    doc.parser.Parse(true);
    const std::size_t nAlone = few.Seen().size();
    doc.parser.AddLiveConsumer(&other);
    doc.parser.Parse(true);
    EXPECT_EQ(few.Seen(), other.Seen());
    EXPECT_GT(few.Seen().size(), nAlone);
    // Alone again, it is asked again: the kinds it told before the other came are not kept.
    doc.parser.RemoveLiveConsumer(&other);
    doc.parser.Parse(true);
    EXPECT_EQ(few.Seen().size(), nAlone);
}

// The live consumers of a parse made once change while it lexes: one joins and leaves from
// inside another's call, one leaves from inside its own. A seeded run of such changes at random
// places of random texts, each told to a parse made once and to one that keeps a store: every
// consumer hears the same regions from both (the one that reads few kinds only those while it is
// alone), and both keep the same regions. A consumer that throws leaves the next parse whole.
TEST(ParserTest, LiveConsumersThatComeAndGoDuringAParseMadeOnceHearWhatAStoredParseTellsThem)
{
    std::mt19937 random(178);
    const std::vector<std::wstring> aPieces = {L"if ", L"x", L"(", L"#c\n", L"{", L"'a'", L"}", L" `t $ u $\nv` ",
                                               L"w ", L"while ", L"\n", L"<a <b -\n-->", L"@x {\n'q' ; } ", L"(z"};
    for (int nRound = 0; nRound < 150; ++nRound)
    {
        std::wstring sText;
        for (int i = 0, nPieces = 1 + int(random() % 60); i < nPieces; ++i)
            sText += aPieces[random() % aPieces.size()];
        // At which of the driver's regions each other consumer joins and leaves, and at which of
        // its own the plain one leaves.
        int aJoin[2], aLeave[2];
        for (int k = 0; k < 2; ++k)
        {
            aJoin[k] = int(random() % 12);
            aLeave[k] = aJoin[k] + 1 + int(random() % 12);
        }
        const int nSelfLeave = 1 + int(random() % 20);
        SCOPED_TRACE(std::string(sText.begin(), sText.end()) + " round " + std::to_string(nRound));
        struct SSide
        {
            explicit SSide(const std::wstring& sText) : doc(sText), driver(*doc.pImpl->m_pToy, true), few(*doc.pImpl->m_pToy, true) {}
            SToyDocument doc;
            CFewKindsConsumer driver, few;
            CLogConsumer plain;
        };
        SSide stored(sText), once(sText);
        ASSERT_TRUE(once.doc.parser.ParseOnce());
        for (SSide* pSide : {&stored, &once})
        {
            SSide& side = *pSide;
            IStateRegionHandler* aOthers[2] = {&side.plain, &side.few};
            side.driver.m_fnOnRegion = [&side, aOthers, aJoin, aLeave, n = 0]() mutable
            {
                for (int k = 0; k < 2; ++k)
                {
                    if (n == aJoin[k])
                        side.doc.parser.AddLiveConsumer(aOthers[k]);
                    if (n == aLeave[k])
                        side.doc.parser.RemoveLiveConsumer(aOthers[k]);
                }
                ++n;
            };
            side.plain.m_fnOnRegion = [&side, nSelfLeave, n = 0]() mutable
            {
                if (++n == nSelfLeave)
                    side.doc.parser.RemoveLiveConsumer(&side.plain);
            };
            side.doc.parser.AddLiveConsumer(&side.driver);
            side.doc.parser.Parse(true);
        }
        EXPECT_EQ(once.driver.Seen(), stored.driver.Seen());
        EXPECT_EQ(once.plain.Seen(), stored.plain.Seen());
        EXPECT_EQ(once.few.Seen(), stored.few.Seen());
        EXPECT_EQ(once.doc.Stored(), stored.doc.Stored());
        EXPECT_EQ(once.doc.pImpl->GetCache().GetStore().GetCount(), 0u);
    }

    // A live consumer throws halfway through a parse made once: the run is left, and the next
    // parse keeps every region (none of the left run's among them) and tells them again.
    const std::wstring sText = L"if x(#c\n{'a'} `t $ u $\nv` w while (z 'q' #d\n";
    SToyDocument once(sText), stored(sText);
    ASSERT_TRUE(once.parser.ParseOnce());
    CLogConsumer failing, live, storedLive;
    stored.parser.AddLiveConsumer(&storedLive);
    stored.parser.Parse(true);
    failing.m_fnOnRegion = [n = 0]() mutable
    {
        if (++n == 5)
            throw std::runtime_error("consumer");
    };
    once.parser.AddLiveConsumer(&live);
    once.parser.AddLiveConsumer(&failing);
    EXPECT_THROW(once.parser.Parse(true), std::runtime_error);
    once.parser.RemoveLiveConsumer(&failing);
    once.parser.Parse(true);
    EXPECT_EQ(once.Stored(), stored.Stored());
    EXPECT_EQ(live.Seen(), storedLive.Seen());
}

TEST(ParserTest, FrontNeedsALiveLanguageParser)
{
    EXPECT_THROW(CParserBase(std::make_shared<CSimpleReader>(), nullptr), QM::Base::CAccessViolation);
    SToyDocument doc(L"x");
    EXPECT_EQ(doc.parser.GetComponentName(), L"IParser");
    EXPECT_EQ(doc.parser.GetReader(), doc.pReader);
    EXPECT_NE(doc.parser.GetRegionMaker(), nullptr);
}

// The worker: background consumers served on their own thread, completion posted.
class WorkerTest : public ::testing::Test
{
protected:
    CPostedCalls m_posted;
    std::shared_ptr<CTestDocument> m_pDocument = std::make_shared<CTestDocument>();
    std::vector<ISynxDocument*> m_aParsed;

    std::unique_ptr<SToyDocument> Make(const std::wstring& sText)
    {
        // Wired as the parser document wires its parser, after construction.
        auto pDoc = std::make_unique<SToyDocument>(sText, true);
        pDoc->parser.SetDocument(m_pDocument);
        pDoc->parser.SetPoster(m_posted.Poster());
        pDoc->parser.SetOnParsed([this](ISynxDocument* p) { m_aParsed.push_back(p); });
        return pDoc;
    }
    // Starts wait in the same queue as completions, in their order, as on the user-interface thread.
    void QueueStarts(SToyDocument& doc)
    {
        doc.parser.SetStartScheduler(
            [this](std::function<void()> fn)
            {
                m_posted.Poster()(std::move(fn));
                return true;
            });
    }
    // Lets the worker finish and handles its posted completion, as the UI thread would.
    void Settle(SToyDocument& doc)
    {
        while (doc.pImpl->GetCache().IsWorkerBusy() || m_posted.Pump() > 0)
            Win::Sleep(1);
    }
    // A text whose starts are queued, parsed whole and settled with the consumer among its
    // background consumers.
    std::unique_ptr<SToyDocument> ParsedWith(const std::wstring& sText, CLogConsumer& consumer)
    {
        auto pDoc = Make(sText);
        QueueStarts(*pDoc);
        pDoc->parser.AddBackgroundConsumer(&consumer);
        pDoc->parser.Parse(true);
        Settle(*pDoc);
        return pDoc;
    }
};

TEST_F(WorkerTest, BackgroundConsumersRunOnTheWorkerAndTheDocumentIsTold)
{
    auto pDoc = Make(L"if a\nwhile b");
    CLogConsumer a(true, L"a"), b(false, L"b");
    std::thread::id worker;
    a.m_fnOnBegin = [&] { worker = std::this_thread::get_id(); };
    pDoc->parser.AddBackgroundConsumer(&a);
    pDoc->parser.AddBackgroundConsumer(&b);
    pDoc->parser.Parse(true);
    Settle(*pDoc);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(a.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(b.TakeLog(), (Log{L"begin"}));
    EXPECT_EQ(a.Seen(), pDoc->Stored());
    // The worker reads its own copy of the text.
    ASSERT_TRUE(a.m_pReader);
    EXPECT_NE(a.m_pReader, pDoc->pReader);
    EXPECT_EQ(a.m_pReader->GetText(), L"if a\nwhile b");
    EXPECT_EQ(m_aParsed, (std::vector<ISynxDocument*>{m_pDocument.get()}));

    // Switched off (the document's synchronous parse), the list is served on this thread.
    pDoc->parser.SetBackgroundDelivery(false);
    pDoc->Insert(0, L"x");
    EXPECT_EQ(worker, std::this_thread::get_id());
    EXPECT_EQ(a.TakeLog(), (Log{L"begin", L"end", L"done"}));
    pDoc->parser.SetBackgroundDelivery(true);

    // A closed document gets no worker at all.
    m_pDocument.reset();
    pDoc->Insert(0, L"y");
    EXPECT_FALSE(pDoc->pImpl->GetCache().IsWorkerBusy());
    EXPECT_TRUE(a.TakeLog().empty());
}

TEST_F(WorkerTest, WithAStartSchedulerEditsStartTheWorkerOnTheNextTurnAndNoneIsLost)
{
    auto pDoc = Make(L"if a");
    CPostedCalls starts;
    bool bQueues = true;
    pDoc->parser.SetStartScheduler(
        [&](std::function<void()> fn)
        {
            if (bQueues)
                starts.Poster()(std::move(fn));
            return bQueues;
        });
    const auto SettleAll = [&]
    {
        while (pDoc->pImpl->GetCache().IsWorkerBusy() || m_posted.Pump() > 0 || starts.Pump() > 0)
            Win::Sleep(1);
    };
    CLogConsumer consumer;
    pDoc->parser.AddBackgroundConsumer(&consumer);

    // A typed character and the auto-fill's change after it, in one turn: neither starts a
    // worker (nor copies the text) inside the edit.
    pDoc->Insert(4, L")");
    pDoc->Erase(4, 1);
    EXPECT_FALSE(pDoc->pImpl->GetCache().IsWorkerBusy());
    EXPECT_TRUE(consumer.TakeLog().empty());
    // The next turn runs over the text as it is then, and the edit made meanwhile runs after it.
    SettleAll();
    EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done", L"begin", L"end", L"done"}));
    ASSERT_TRUE(consumer.m_pReader);
    EXPECT_EQ(consumer.m_pReader->GetText(), L"if a");
    EXPECT_EQ(consumer.m_nLastMode, SChangedRange::Deleted);
    EXPECT_EQ(consumer.Seen(), pDoc->Stored());
    EXPECT_EQ(m_aParsed.size(), 2u);

    // A start the stop calls off (the document closing) never runs.
    pDoc->Insert(0, L"x");
    pDoc->pImpl->GetCache().StopWorker();
    SettleAll();
    EXPECT_TRUE(consumer.TakeLog().empty());

    // A scheduler that cannot queue (the program ending): the worker starts at once.
    bQueues = false;
    pDoc->Insert(0, L"y");
    EXPECT_EQ(starts.Pump(), 0);
    SettleAll();
    EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(consumer.m_pReader->GetText(), L"yxif a");
}

// A stop (a whole parse asked for at once, the document closing) while a start waits for its turn
// calls it off with the edits made behind it: the pass is no longer pending, nothing runs for those
// edits, and the next edit runs as any does. The edits of one turn before the stop, the start's
// turn run or not.
TEST_F(WorkerTest, AStopCallsOffAScheduledStartWithTheEditsBehindItAndNoPassStaysPending)
{
    struct SCase
    {
        int nEdits;
        bool bTurnFirst;
    };
    for (const SCase c : {SCase{1, false}, SCase{2, false}, SCase{3, false}, SCase{2, true}})
    {
        SCOPED_TRACE(std::to_string(c.nEdits) + " edits" + (c.bTurnFirst ? ", the start's turn first" : ""));
        auto pDoc = Make(L"if a");
        CPostedCalls starts;
        pDoc->parser.SetStartScheduler(
            [&](std::function<void()> fn)
            {
                starts.Poster()(std::move(fn));
                return true;
            });
        CCacher& cache = pDoc->pImpl->GetCache();
        const auto SettleAll = [&]
        {
            while (cache.IsWorkerBusy() || m_posted.Pump() > 0 || starts.Pump() > 0)
                Win::Sleep(1);
        };
        CLogConsumer consumer;
        pDoc->parser.AddBackgroundConsumer(&consumer);

        pDoc->Insert(0, L"x");
        if (c.bTurnFirst)
        {
            // The start runs its worker, which ends before the next edit.
            starts.Pump();
            while (cache.IsWorkerBusy())
                Win::Sleep(1);
        }
        for (int i = 1; i < c.nEdits; ++i)
            pDoc->Insert(0, L"y");
        EXPECT_TRUE(cache.IsPassPending());
        cache.StopWorker();
        SettleAll();
        EXPECT_FALSE(cache.IsPassPending());
        if (c.bTurnFirst)
            // The worker that ran is told; the start the edit after it scheduled is called off.
            EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done"}));
        else
            EXPECT_TRUE(consumer.TakeLog().empty());

        pDoc->Insert(0, L"z");
        EXPECT_TRUE(cache.IsPassPending());
        SettleAll();
        EXPECT_FALSE(cache.IsPassPending());
        EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done"}));
        ASSERT_TRUE(consumer.m_pReader);
        EXPECT_EQ(consumer.m_pReader->GetText(), pDoc->pReader->GetText());
        EXPECT_EQ(consumer.Seen(), pDoc->Stored());
        pDoc->parser.RemoveBackgroundConsumer(&consumer);
    }
}

// A large file's regions are copied a step a turn, so that keys pressed meanwhile wait for one
// step at most: the worker gets the whole copy; an edit between two steps has the copy begin
// again over the text as it is then, whole in that turn (the run never sees regions of two
// texts, and typing that never pauses still has its runs), and the edit's own run follows; a
// stop between two steps calls the start off.
TEST_F(WorkerTest, AScheduledStartCopiesTheRegionsAStepATurnAndBeginsAgainAfterAnEdit)
{
    std::wstring sText;
    for (int i = 0; i < 40; ++i)
        sText += L"if a while b\n";
    auto pDoc = Make(sText);
    std::deque<std::function<void()>> turns;
    pDoc->parser.SetStartScheduler(
        [&](std::function<void()> fn)
        {
            turns.push_back(std::move(fn));
            return true;
        });
    pDoc->pImpl->GetCache().SetCopyStep(16);
    CLogConsumer consumer;
    // What each run saw, with the text it read.
    std::vector<std::pair<std::wstring, std::vector<SSeen>>> aRuns;
    consumer.m_fnOnEnd = [&] { aRuns.emplace_back(consumer.m_pReader->GetText(), consumer.Seen()); };
    pDoc->parser.AddBackgroundConsumer(&consumer);
    const auto Turn = [&] { return RunFirstTurn(turns); };
    const auto SettleAll = [&]
    {
        for (;;)
        {
            while (pDoc->pImpl->GetCache().IsWorkerBusy())
                Win::Sleep(1);
            if (m_posted.Pump() == 0 && !Turn())
                return;
        }
    };

    pDoc->Insert(0, L"x");
    int nTurns = 0;
    while (Turn())
        ++nTurns;
    EXPECT_GT(nTurns, 4) << "the copy in steps";
    SettleAll();
    ASSERT_EQ(aRuns.size(), 1u);
    EXPECT_EQ(aRuns[0].first, L"x" + sText);
    EXPECT_EQ(aRuns[0].second, pDoc->Stored());
    EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done"}));

    aRuns.clear();
    pDoc->Insert(0, L"y");
    ASSERT_TRUE(Turn() && Turn());
    pDoc->Insert(sText.size() / 2, L"while ");
    ASSERT_TRUE(Turn());
    EXPECT_TRUE(turns.empty()) << "the copy begun again is made whole";
    SettleAll();
    ASSERT_EQ(aRuns.size(), 2u);
    for (const auto& [sRead, aSeen] : aRuns)
    {
        EXPECT_EQ(sRead, pDoc->pReader->GetText());
        EXPECT_EQ(aSeen, pDoc->Stored());
    }
    EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done", L"begin", L"end", L"done"}));

    pDoc->Insert(0, L"z");
    ASSERT_TRUE(Turn());
    pDoc->pImpl->GetCache().StopWorker();
    aRuns.clear();
    SettleAll();
    EXPECT_TRUE(aRuns.empty());
    EXPECT_TRUE(turns.empty());
}

TEST_F(WorkerTest, AnEditBetweenTheWorkersEndAndItsCompletionStillRuns)
{
    // Starts and completions wait in one queue, in their order, as they do on the program's
    // user-interface thread.
    auto pDoc = Make(L"if a");
    QueueStarts(*pDoc);
    CLogConsumer consumer;
    pDoc->parser.AddBackgroundConsumer(&consumer);
    pDoc->Insert(4, L"b");
    // One call only: the worker may end and post its completion while the start is still running.
    ASSERT_TRUE(m_posted.PumpOne()) << "the start";
    while (pDoc->pImpl->GetCache().IsWorkerBusy())
        Win::Sleep(1);
    // The worker has ended; its completion waits in the queue when the next edit comes, and the
    // edit's start goes behind it: collecting the ended worker must not call that start off.
    pDoc->Insert(0, L"x");
    Settle(*pDoc);
    EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done", L"begin", L"end", L"done"}));
    ASSERT_TRUE(consumer.m_pReader);
    EXPECT_EQ(consumer.m_pReader->GetText(), L"xif ab");
    EXPECT_EQ(consumer.Seen(), pDoc->Stored());
    EXPECT_EQ(m_aParsed.size(), 2u);
}

// A background consumer that reads the text another way from now on (the HTML parser set to
// keep attributes) hears the store again alone, as a full pass on this thread; between passes
// only: a pass under way or still to start, or an edit bracket, would hand it regions of another
// text than the store's or race the worker, and that pass tells it instead.
TEST_F(WorkerTest, TheStoreGoesAgainToOneBackgroundConsumerAloneAndOnlyBetweenPasses)
{
    auto pDoc = Make(L"if a\nwhile b");
    QueueStarts(*pDoc);
    CLogConsumer again(true, L"again"), other(true, L"other"), end(true, L"end");
    // The worker is held in its begin while bHold is set.
    std::atomic<bool> bHold{false}, bHeld{false};
    const std::thread::id window = std::this_thread::get_id();
    std::thread::id heardOn;
    again.m_fnOnBegin = [&]
    {
        heardOn = std::this_thread::get_id();
        if (heardOn == window)
            return;
        bHeld = bHold.load();
        while (bHold)
            Win::Sleep(1);
    };
    pDoc->parser.AddBackgroundConsumer(&again);
    pDoc->parser.AddBackgroundConsumer(&other);
    pDoc->parser.AddEndConsumer(&end);
    pDoc->parser.Parse(true);
    Settle(*pDoc);
    again.TakeLog();
    other.TakeLog();
    end.TakeLog();
    const std::size_t nParsed = m_aParsed.size();

    ASSERT_TRUE(pDoc->parser.DeliverCachedTo(again));
    EXPECT_EQ(heardOn, window);
    EXPECT_EQ(again.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(again.m_nLastMode, SChangedRange::Full);
    EXPECT_EQ(again.Seen(), pDoc->Stored());
    EXPECT_TRUE(other.TakeLog().empty());
    EXPECT_TRUE(end.TakeLog().empty());
    EXPECT_FALSE(pDoc->parser.IsBackgroundPending());
    Settle(*pDoc);
    EXPECT_EQ(m_aParsed.size(), nParsed) << "no pass was made, so none is told";

    // A consumer of another list is no background consumer.
    EXPECT_FALSE(pDoc->parser.DeliverCachedTo(end));
    EXPECT_TRUE(end.TakeLog().empty());

    const auto ExpectRefusedThenToldByThePass = [&](const char* szWhen, const std::wstring& sText)
    {
        SCOPED_TRACE(szWhen);
        EXPECT_FALSE(pDoc->parser.DeliverCachedTo(again));
        EXPECT_TRUE(again.TakeLog().empty());
        bHold = false;
        Settle(*pDoc);
        EXPECT_EQ(again.TakeLog(), (Log{L"begin", L"end", L"done"}));
        ASSERT_TRUE(again.m_pReader);
        EXPECT_EQ(again.m_pReader->GetText(), sText);
        EXPECT_EQ(again.Seen(), pDoc->Stored());
    };
    // An edit's pass waiting for its start.
    pDoc->Insert(0, L"x");
    ExpectRefusedThenToldByThePass("a start waits", L"xif a\nwhile b");
    // The worker under way, held in the consumer's begin.
    bHold = true;
    pDoc->Insert(0, L"y");
    ASSERT_TRUE(m_posted.PumpOne()) << "the start";
    while (!bHeld)
        Win::Sleep(1);
    ExpectRefusedThenToldByThePass("the worker runs", L"yxif a\nwhile b");
    EXPECT_FALSE(bHold);
    // Inside an edit bracket (an undo step), whose end makes the pass.
    pDoc->parser.BeginChange();
    pDoc->Insert(0, L"z");
    EXPECT_FALSE(pDoc->parser.DeliverCachedTo(again));
    pDoc->parser.EndChange();
    ExpectRefusedThenToldByThePass("after the bracket, its pass to start", L"zyxif a\nwhile b");
    ASSERT_TRUE(pDoc->parser.DeliverCachedTo(again));
    EXPECT_EQ(again.TakeLog(), (Log{L"begin", L"end", L"done"}));
}

// A fake clock and the calls queued to run after a while on it, as the program's timers run
// them on the user-interface thread.
class CPauseClock
{
public:
    using TTime = std::chrono::steady_clock::time_point;
    CCacher::FNow Now()
    {
        return [this] { return m_tNow; };
    }
    CCacher::FScheduleIn ScheduleIn()
    {
        return [this](unsigned nMs, std::function<void()> fn)
        {
            m_aDue.emplace_back(m_tNow + std::chrono::milliseconds(nMs), std::move(fn));
            return true;
        };
    }
    void Advance(int nMs) { m_tNow += std::chrono::milliseconds(nMs); }
    // Runs the calls that are due, in the order they fall due; the number run.
    int FireDue()
    {
        int n = 0;
        for (;;)
        {
            auto it = std::min_element(m_aDue.begin(), m_aDue.end(),
                                       [](const auto& a, const auto& b) { return a.first < b.first; });
            if (it == m_aDue.end() || it->first > m_tNow)
                return n;
            auto fn = std::move(it->second);
            m_aDue.erase(it);
            fn();
            ++n;
        }
    }
    std::size_t Waiting() const { return m_aDue.size(); }

private:
    TTime m_tNow{std::chrono::hours(1)};
    std::vector<std::pair<TTime, std::function<void()>>> m_aDue;
};

// A long text's rerun (edits made while a pass ran) waits until no edit has come for the quiet
// time; an edit during the wait makes it longer; the rerun is told of every edit it waited for;
// the first edit after a pause starts its pass at once; a text under the length reruns at once
// as before; a stop calls the wait off; a delivery on this thread meanwhile takes the edits.
TEST_F(WorkerTest, ALongTextsRerunWaitsForAPauseInTheEditsAndIsToldOfThemAll)
{
    constexpr unsigned kQuietMs = 100;
    std::wstring sLong;
    for (int i = 0; i < 40; ++i)
        sLong += L"if a while b\n";
    for (const bool bLong : {true, false})
    {
        SCOPED_TRACE(bLong ? "a long text" : "a short text");
        m_aParsed.clear();
        CPauseClock clock;
        auto pDoc = Make(bLong ? sLong : std::wstring(L"if a\n"));
        QueueStarts(*pDoc);
        pDoc->pImpl->GetCache().SetRerunPause(20, kQuietMs, clock.ScheduleIn(), clock.Now());
        CLogConsumer consumer;
        // The first pass is held on the worker while the keys come.
        std::atomic<bool> bHold{true};
        consumer.m_fnOnBegin = [&]
        {
            while (bHold.load())
                Win::Sleep(1);
        };
        pDoc->parser.AddBackgroundConsumer(&consumer);
        pDoc->Insert(0, L"x");
        ASSERT_TRUE(m_posted.PumpOne()) << "the first edit's start";
        EXPECT_TRUE(pDoc->pImpl->GetCache().IsWorkerBusy()) << "the first edit after a pause runs at once";
        for (const wchar_t* s : {L"y", L"z", L"w"})
        {
            clock.Advance(30);
            pDoc->Insert(0, s);
        }
        bHold = false;
        // Only once the worker is done: it may still be inside the hook.
        Settle(*pDoc);
        consumer.m_fnOnBegin = {};
        EXPECT_EQ(consumer.TakeLog(), (bLong ? Log{L"begin", L"end", L"done"}
                                             : Log{L"begin", L"end", L"done", L"begin", L"end", L"done"}));
        if (!bLong)
        {
            EXPECT_EQ(clock.Waiting(), 0u);
            EXPECT_EQ(consumer.m_pReader->GetText(), pDoc->Text());
            continue;
        }
        EXPECT_TRUE(pDoc->parser.IsBackgroundPending()) << "the rerun waits";
        // Early, and with another key meanwhile: it waits on.
        clock.Advance(60);
        pDoc->Insert(0, L"v");
        clock.Advance(50);
        clock.FireDue();
        Settle(*pDoc);
        EXPECT_TRUE(consumer.TakeLog().empty()) << "no pass while the keys still come";
        clock.Advance(int(kQuietMs));
        EXPECT_GT(clock.FireDue(), 0);
        Settle(*pDoc);
        EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done"}));
        EXPECT_EQ(consumer.m_pReader->GetText(), pDoc->Text());
        EXPECT_EQ(consumer.Seen(), pDoc->Stored());
        EXPECT_EQ(consumer.m_aBegunWith.back().m_sText, L"yzwv") << "every edit it waited for";
        EXPECT_FALSE(pDoc->parser.IsBackgroundPending());
        EXPECT_EQ(m_aParsed.size(), 2u);

        // A stop calls a waiting rerun off, as it does a scheduled start.
        const auto WaitingRerun = [&]
        {
            bHold = true;
            consumer.m_fnOnBegin = [&]
            {
                while (bHold.load())
                    Win::Sleep(1);
            };
            pDoc->Insert(0, L"a");
            ASSERT_TRUE(m_posted.PumpOne());
            pDoc->Insert(0, L"b");
            bHold = false;
            Settle(*pDoc);
            consumer.m_fnOnBegin = {};
            consumer.TakeLog();
            ASSERT_TRUE(pDoc->parser.IsBackgroundPending());
        };
        WaitingRerun();
        pDoc->pImpl->GetCache().StopWorker();
        EXPECT_FALSE(pDoc->parser.IsBackgroundPending());
        clock.Advance(int(kQuietMs));
        clock.FireDue();
        Settle(*pDoc);
        EXPECT_TRUE(consumer.TakeLog().empty());

        // An edit bracket (an undo step) ending while the rerun waits joins it: no pass on this
        // thread, and the rerun is told of the step's edits too.
        WaitingRerun();
        pDoc->parser.BeginChange();
        pDoc->Insert(0, L"u");
        pDoc->parser.EndChange();
        EXPECT_TRUE(consumer.TakeLog().empty()) << "no pass inside the step";
        clock.Advance(int(kQuietMs));
        clock.FireDue();
        Settle(*pDoc);
        EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done"}));
        EXPECT_EQ(consumer.m_pReader->GetText(), pDoc->Text());
        EXPECT_EQ(consumer.Seen(), pDoc->Stored());
        EXPECT_FALSE(pDoc->parser.IsBackgroundPending());

        // A delivery on this thread (the document's synchronous parse) is told of the edits the
        // rerun waited for, and none follows.
        WaitingRerun();
        pDoc->parser.SetBackgroundDelivery(false);
        pDoc->Insert(0, L"c");
        pDoc->parser.SetBackgroundDelivery(true);
        EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done"}));
        EXPECT_EQ(consumer.m_aBegunWith.back().m_sText, L"bc");
        EXPECT_EQ(consumer.Seen(), pDoc->Stored());
        clock.Advance(int(kQuietMs));
        clock.FireDue();
        Settle(*pDoc);
        EXPECT_TRUE(consumer.TakeLog().empty());
        EXPECT_FALSE(pDoc->parser.IsBackgroundPending());
    }
}

// Seeded random typing into a long text, with the clock, the queued starts, the timers and the
// worker's end in random order: a pass starts inside an edit's turn only when none was pending,
// any other start only once no edit has come for the quiet time; at most one pass at a time; and
// once the typing pauses the last pass has read the text as it is and nothing is left pending.
TEST_F(WorkerTest, RandomTypingIntoALongTextStartsPassesOnlyAtPausesAndLosesNone)
{
    constexpr unsigned kQuietMs = 80;
    std::wstring sLong;
    for (int i = 0; i < 30; ++i)
        sLong += L"if a (while b)\n";
    for (const unsigned nSeed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        std::mt19937 random(nSeed);
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        CPauseClock clock;
        CPauseClock::TTime tLastEdit{};
        auto pDoc = Make(sLong);
        std::deque<std::function<void()>> turns;
        // What each queued start was asked in: "edit" when an edit asked for it with nothing pending.
        const char* szDoing = "";
        bool bPendingBeforeEdit = false;
        CPauseClock::TTime tNow{};
        pDoc->parser.SetStartScheduler(
            [&](std::function<void()> fn)
            {
                tNow = clock.Now()();
                if (std::string(szDoing) == "edit")
                {
                    EXPECT_FALSE(bPendingBeforeEdit) << "a start inside an edit's turn while a pass was pending";
                }
                else if (std::string(szDoing) != "turn")
                {
                    EXPECT_GE(tNow - tLastEdit, std::chrono::milliseconds(kQuietMs))
                        << "a rerun started while keys came (" << szDoing << ")";
                }
                turns.push_back(std::move(fn));
                return true;
            });
        pDoc->pImpl->GetCache().SetRerunPause(10, kQuietMs, clock.ScheduleIn(), clock.Now());
        CLogConsumer consumer;
        std::atomic<int> nRunning{0};
        std::atomic<bool> bOverlap{false};
        consumer.m_fnOnBegin = [&]
        {
            if (nRunning.fetch_add(1) > 0)
                bOverlap = true;
        };
        consumer.m_fnOnEnd = [&] { nRunning.fetch_sub(1); };
        pDoc->parser.AddBackgroundConsumer(&consumer);
        const auto SettleAfterPause = [&]
        {
            clock.Advance(int(kQuietMs) + 1);
            for (int nRound = 0; nRound < 1000; ++nRound)
            {
                while (pDoc->pImpl->GetCache().IsWorkerBusy())
                    Win::Sleep(1);
                szDoing = "completion";
                int n = m_posted.Pump();
                szDoing = "timer";
                n += clock.FireDue();
                szDoing = "turn";
                while (RunFirstTurn(turns))
                    ++n;
                if (n == 0 && !pDoc->pImpl->GetCache().IsWorkerBusy())
                    break;
            }
            ASSERT_FALSE(pDoc->parser.IsBackgroundPending());
            ASSERT_TRUE(consumer.m_pReader);
            EXPECT_EQ(consumer.m_pReader->GetText(), pDoc->Text());
            EXPECT_EQ(consumer.Seen(), pDoc->Stored());
        };
        for (int nStep = 0; nStep < 300; ++nStep)
        {
            switch (pick(8))
            {
            case 0:
            case 1:
            {
                bPendingBeforeEdit = pDoc->parser.IsBackgroundPending();
                szDoing = "edit";
                tLastEdit = clock.Now()();
                const std::size_t nAt = std::size_t(pick(int(pDoc->Text().size())));
                if (pick(2) == 0 || pDoc->Text().size() < 10)
                    pDoc->Insert(nAt, pick(3) == 0 ? L"\n" : L"w");
                else
                    pDoc->Erase(std::min(nAt, pDoc->Text().size() - 1), 1);
                break;
            }
            case 2:
                clock.Advance(pick(2 * int(kQuietMs)));
                break;
            case 3:
                szDoing = "turn";
                RunFirstTurn(turns);
                break;
            case 4:
                szDoing = "timer";
                clock.FireDue();
                break;
            case 5:
                // The worker ends; its completion still waits in the queue.
                while (pDoc->pImpl->GetCache().IsWorkerBusy())
                    Win::Sleep(1);
                break;
            case 6:
                // An undo step: its edits inside an edit bracket.
                bPendingBeforeEdit = pDoc->parser.IsBackgroundPending();
                szDoing = "edit";
                tLastEdit = clock.Now()();
                pDoc->parser.BeginChange();
                pDoc->Insert(std::size_t(pick(int(pDoc->Text().size()))), L"u");
                pDoc->parser.EndChange();
                break;
            default:
                while (pDoc->pImpl->GetCache().IsWorkerBusy())
                    Win::Sleep(1);
                szDoing = "completion";
                m_posted.Pump();
                break;
            }
            if (pick(60) == 0)
                SettleAfterPause();
        }
        SettleAfterPause();
        EXPECT_FALSE(bOverlap.load());
    }
}

// Whether the document is still to hear of a pass, turn by turn as the user-interface thread
// runs the queue: a key and the auto-fill's change after it, in one turn, make two passes, and
// the first one told is not the last (a wait that ended there took the second's end, later, for
// the next edit's); an edit every consumer declines is told on a turn of its own.
TEST_F(WorkerTest, APassIsPendingUntilTheLastOneTheEditsMadeIsTold)
{
    struct SCase
    {
        const char* szWhat;
        bool bDeclined;
        std::vector<bool> aPendingWhenTold;
    } aCases[] = {
        {"a key and the auto-fill's change", false, {true, false}},
        {"a key no consumer takes", true, {false}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        m_aParsed.clear();
        auto pDoc = Make(L"if a");
        QueueStarts(*pDoc);
        CLogConsumer consumer;
        consumer.m_fnMayAccept = [&](const SChangedRange&) { return !c.bDeclined; };
        pDoc->parser.AddBackgroundConsumer(&consumer);
        EXPECT_FALSE(pDoc->parser.IsBackgroundPending());
        pDoc->Insert(4, L")");
        if (!c.bDeclined)
            pDoc->Erase(4, 1);
        EXPECT_TRUE(pDoc->parser.IsBackgroundPending()) << "inside the turn of the edits";
        std::vector<bool> aPendingWhenTold;
        for (;;)
        {
            while (pDoc->pImpl->GetCache().IsWorkerBusy())
                Win::Sleep(1);
            const std::size_t nTold = m_aParsed.size();
            const bool bPendingBefore = pDoc->parser.IsBackgroundPending();
            if (!m_posted.PumpOne())
                break;
            EXPECT_TRUE(bPendingBefore) << "a start or a completion waited in the queue";
            if (m_aParsed.size() > nTold)
                aPendingWhenTold.push_back(pDoc->parser.IsBackgroundPending());
        }
        EXPECT_EQ(aPendingWhenTold, c.aPendingWhenTold);
        EXPECT_FALSE(pDoc->parser.IsBackgroundPending());
    }
}

// A start that finds no run to make (the document has no background consumer, as an SQL file's
// has none, or it was closed while the start waited) lets go of the edit that came while it
// waited too: that edit had no run to follow, and the pass stayed pending until some worker ran,
// which for such a document is never.
TEST_F(WorkerTest, AnEditWhileAStartWaitsThatFindsNoRunToMakeLeavesNoPassPending)
{
    for (const bool bClosed : {false, true})
    {
        SCOPED_TRACE(bClosed ? "the document closed while the start waited" : "no background consumer");
        m_aParsed.clear();
        m_pDocument = std::make_shared<CTestDocument>();
        auto pDoc = Make(L"if a\nwhile b");
        QueueStarts(*pDoc);
        CLogConsumer consumer;
        if (bClosed)
            pDoc->parser.AddBackgroundConsumer(&consumer);
        // A whole parse's start and a key in the same turn.
        pDoc->parser.Parse(true);
        pDoc->Insert(2, L"x");
        EXPECT_TRUE(pDoc->parser.IsBackgroundPending());
        if (bClosed)
            m_pDocument.reset();
        Settle(*pDoc);
        EXPECT_FALSE(pDoc->parser.IsBackgroundPending());
        EXPECT_TRUE(consumer.TakeLog().empty());
        // The key's pass, not made, is told as a pass no consumer takes is told; a closed document
        // hears nothing.
        EXPECT_EQ(m_aParsed.size(), bClosed ? 0u : 1u);
        // The next key's pass goes as any other.
        pDoc->Insert(0, L"y");
        Settle(*pDoc);
        EXPECT_FALSE(pDoc->parser.IsBackgroundPending());
        EXPECT_EQ(m_aParsed.size(), bClosed ? 0u : 2u);
    }
}

// A whole parse on this thread (the document's synchronous parse, background delivery off) whose
// listeners run a wait that runs posted calls: a worker start posted before it comes inside that
// wait and is dropped, the parse delivering the text itself. The edit that waited behind the start
// goes with it (the parse read the text it made); left waiting, with no worker to end and run it,
// it kept the pass pending until some later edit's worker ended.
TEST_F(WorkerTest, AStartDroppedInsideAWholeParseOnThisThreadLeavesNoPassPending)
{
    CLogConsumer consumer;
    auto pDoc = ParsedWith(L"if a\nwhile b", consumer);
    consumer.TakeLog();
    // A key's start queued, and a second key waiting behind it.
    pDoc->Insert(2, L"x");
    pDoc->Insert(3, L"y");
    EXPECT_TRUE(pDoc->parser.IsBackgroundPending());
    pDoc->parser.SetBackgroundDelivery(false);
    pDoc->parser.Parse(true);
    // The parse's listeners wait, and the queued start runs inside the wait.
    m_posted.Pump();
    pDoc->parser.SetBackgroundDelivery(true);
    Settle(*pDoc);
    EXPECT_FALSE(pDoc->parser.IsBackgroundPending());
    EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done"}));
    ASSERT_TRUE(consumer.m_pReader);
    EXPECT_EQ(consumer.m_pReader->GetText(), L"ifxy a\nwhile b");
    EXPECT_EQ(consumer.Seen(), pDoc->Stored());
}

TEST_F(WorkerTest, ARunRefusedWhileBusyRunsAgainWhenTheWorkerIsDone)
{
    auto pDoc = Make(L"if a");
    CLogConsumer slow;
    Win::CEvent entered(true), release(true);
    slow.m_fnOnBegin = [&]
    {
        entered.Set();
        release.Wait();
    };
    pDoc->parser.AddBackgroundConsumer(&slow);
    pDoc->parser.Parse(true);
    ASSERT_TRUE(entered.Wait(10000));
    // Typing while the worker is busy: the run is refused, not lost.
    pDoc->Insert(4, L" while");
    EXPECT_TRUE(pDoc->pImpl->GetCache().IsWorkerBusy());
    release.Set();
    Settle(*pDoc);
    EXPECT_EQ(slow.TakeLog(), (Log{L"begin", L"end", L"done", L"begin", L"end", L"done"}));
    EXPECT_EQ(slow.Seen(), pDoc->Stored());
    EXPECT_EQ(m_aParsed.size(), 2u);
}

// The consumers judge a pass by the change it is told of. Edits that come before a scheduled start
// or while the worker is busy (a burst of keys before the event loop turns, a busy machine) are
// told to the pass that reads them as one change: from the first place changed, with every
// edit's text, so that "$t = f();" typed in one turn is not judged by its "$" and its ";" alone.
// A full change among them, or more text than is worth judging, makes it a full one.
TEST_F(WorkerTest, EditsMadeBeforeAPassRunsAreToldToItAsOneChange)
{
    CLogConsumer consumer;
    auto pDoc = ParsedWith(L"if a\nwhile b", consumer);
    consumer.m_aBegunWith.clear();
    const auto Texts = [&]
    {
        std::vector<std::wstring> a;
        for (const SChangedRange& r : std::exchange(consumer.m_aBegunWith, {}))
            a.push_back(r.m_nMode == SChangedRange::Full ? L"<full>" : r.m_sText);
        return a;
    };

    // Three keys in one turn: the scheduled pass hears of all three, and so does the rerun the
    // last two ask for, from the first key's place on.
    pDoc->Insert(4, L"$");
    pDoc->Insert(5, L"(");
    pDoc->Insert(6, L"x");
    Settle(*pDoc);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"$(x", L"(x"}));
    EXPECT_EQ(consumer.Seen(), pDoc->Stored());

    // A full pass held on the worker until released: the edits made meanwhile wait for it.
    Win::CEvent entered(true), release(true);
    std::atomic<bool> bHold{false};
    consumer.m_fnOnBegin = [&]
    {
        if (!bHold.exchange(false))
            return;
        entered.Set();
        release.Wait();
    };
    const auto HoldAFullPass = [&]
    {
        entered.Reset();
        release.Reset();
        bHold = true;
        pDoc->parser.Parse(true);
        // The scheduled start, and the worker's begin after it.
        bool bEntered = false;
        for (int i = 0; i < 10000 && !bEntered; ++i)
        {
            m_posted.Pump();
            bEntered = entered.Wait(1);
        }
        return bEntered;
    };

    // Busy with a pass: the edits made meanwhile, one earlier in the text than the other.
    ASSERT_TRUE(HoldAFullPass());
    pDoc->Insert(8, L";");
    pDoc->Erase(1, 1);
    pDoc->Insert(3, L"y");
    release.Set();
    Settle(*pDoc);
    const std::vector<SChangedRange> aBegun = consumer.m_aBegunWith;
    ASSERT_EQ(aBegun.size(), 2u);
    EXPECT_EQ(aBegun[0].m_nMode, SChangedRange::Full);
    EXPECT_EQ(aBegun[1].m_sText, L";fy");
    EXPECT_EQ(aBegun[1].m_ptFrom, QM::Base::CTextPoint(1, 0));
    EXPECT_EQ(consumer.Seen(), pDoc->Stored());
    consumer.m_aBegunWith.clear();

    // A full parse among the edits, or a paste of more text than is worth judging.
    for (const bool bPaste : {false, true})
    {
        SCOPED_TRACE(bPaste ? "a large paste" : "a full parse");
        ASSERT_TRUE(HoldAFullPass());
        pDoc->Insert(0, L"(");
        if (bPaste)
            pDoc->Insert(0, std::wstring(70000, L'z'));
        else
            pDoc->parser.Parse(true);
        pDoc->Insert(0, L"x");
        release.Set();
        Settle(*pDoc);
        EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"<full>", L"<full>"}));
        EXPECT_EQ(consumer.Seen(), pDoc->Stored());
    }
}

// A pass for an edit is made only when a consumer may take it; one that none would take is not
// made (no copies, no worker, no delivery), and the document is told all the same. A full
// change is never asked about; an edit made while the worker is busy is asked once it is done.
TEST_F(WorkerTest, APassNoConsumerWouldTakeIsNotMadeAndTheDocumentIsToldAllTheSame)
{
    auto pDoc = Make(L"if a\nwhile b");
    CLogConsumer letters(true, L"letters"), full(true, L"full");
    // One takes what is not a letter, the other full changes only.
    letters.m_fnMayAccept = [](const SChangedRange& range) { return range.m_sText != L"x"; };
    full.m_fnMayAccept = [](const SChangedRange& range) { return range.m_nMode == SChangedRange::Full; };
    pDoc->parser.AddBackgroundConsumer(&letters);
    pDoc->parser.AddBackgroundConsumer(&full);
    pDoc->parser.Parse(true);
    Settle(*pDoc);
    EXPECT_EQ(letters.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(full.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(letters.m_nAsked + full.m_nAsked, 0);
    ASSERT_EQ(m_aParsed.size(), 1u);

    struct SCase
    {
        const wchar_t* szTyped;
        bool bPass;
    };
    const SCase aCases[] = {{L"x", false}, {L"(", true}, {L"x", false}};
    int nCase = 0;
    std::size_t nParsed = 1;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE("edit " + std::to_string(nCase++));
        pDoc->Insert(2, c.szTyped);
        Settle(*pDoc);
        EXPECT_EQ(m_aParsed.size(), ++nParsed);
        const Log made{L"begin", L"end", L"done"};
        EXPECT_EQ(letters.TakeLog(), c.bPass ? made : Log{});
        EXPECT_EQ(full.TakeLog(), c.bPass ? made : Log{});
        EXPECT_EQ(std::exchange(letters.m_nAsked, 0), 1);
        EXPECT_EQ(std::exchange(full.m_nAsked, 0), 1);
        if (c.bPass)
        {
            EXPECT_EQ(letters.Seen(), pDoc->Stored());
        }
    }

    // Busy with a full pass: the letter typed meanwhile is asked about when it is done.
    Win::CEvent entered(true), release(true);
    letters.m_fnOnBegin = [&]
    {
        entered.Set();
        release.Wait();
    };
    pDoc->parser.Parse(true);
    ASSERT_TRUE(entered.Wait(10000));
    pDoc->Insert(0, L"x");
    EXPECT_TRUE(pDoc->pImpl->GetCache().IsWorkerBusy());
    release.Set();
    Settle(*pDoc);
    letters.m_fnOnBegin = {};
    EXPECT_EQ(letters.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(full.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_EQ(letters.m_nAsked, 1);
    EXPECT_EQ(full.m_nAsked, 1);
    EXPECT_EQ(m_aParsed.size(), nParsed + 2);
}

// An undo step's edits share one pass, made where an edit's is (on the worker, started after the
// step's turn), not on this thread at the step's end: that pass over a large file held the window
// at each Ctrl+Z. It is told of every edit of the step, from the first place changed, and reads
// the regions as the step left them.
TEST_F(WorkerTest, AnEditBracketsPassRunsOnTheWorkerToldOfEveryEditOfTheStep)
{
    auto pDoc = Make(L"if a\nwhile b\nif c\nwhile d");
    QueueStarts(*pDoc);
    CLogConsumer consumer;
    std::thread::id heardOn;
    consumer.m_fnOnBegin = [&] { heardOn = std::this_thread::get_id(); };
    pDoc->parser.AddBackgroundConsumer(&consumer);
    pDoc->parser.Parse(true);
    Settle(*pDoc);
    consumer.TakeLog();
    consumer.m_aBegunWith.clear();
    m_aParsed.clear();

    pDoc->parser.BeginChange();
    pDoc->Insert(5, L"(");
    pDoc->Insert(pDoc->Text().size(), L" e");
    pDoc->Erase(0, 1);
    pDoc->parser.EndChange();
    EXPECT_TRUE(consumer.TakeLog().empty()) << "the step's pass ran inside the step's turn";
    Settle(*pDoc);
    EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_NE(heardOn, std::this_thread::get_id());
    ASSERT_EQ(consumer.m_aBegunWith.size(), 1u);
    const SChangedRange& step = consumer.m_aBegunWith[0];
    EXPECT_EQ(step.m_nMode, SChangedRange::Deleted);
    EXPECT_EQ(step.m_ptFrom, (QM::Base::CTextPoint{0, 0}));
    EXPECT_EQ(step.m_sText, L"( ei");
    EXPECT_EQ(consumer.Seen(), pDoc->Stored());
    EXPECT_EQ(m_aParsed.size(), 1u);
}

TEST_F(WorkerTest, AnEditStopsTheWorkerBetweenConsumersWithoutDone)
{
    auto pDoc = Make(L"if a");
    CLogConsumer first(true, L"first"), second(true, L"second");
    Win::CEvent entered(true), release(true);
    first.m_fnOnBegin = [&]
    {
        entered.Set();
        release.Wait();
    };
    pDoc->parser.AddBackgroundConsumer(&first);
    pDoc->parser.AddBackgroundConsumer(&second);
    pDoc->parser.Parse(true);
    ASSERT_TRUE(entered.Wait(10000));
    pDoc->parser.BeginChange(); // asks the busy worker to stop
    release.Set();
    // The end of the bracket serves the list at once when the worker is done,
    // or has it run again when it is still busy: either way once, completely.
    pDoc->parser.EndChange();
    Settle(*pDoc);
    EXPECT_EQ(first.TakeLog(), (Log{L"begin", L"end", L"begin", L"end", L"done"}));
    EXPECT_EQ(second.TakeLog(), (Log{L"begin", L"end", L"done"}));
    EXPECT_LE(m_aParsed.size(), 1u);
}

TEST_F(WorkerTest, DestroyingTheParserJoinsABusyWorker)
{
    auto pDoc = Make(L"if a");
    CLogConsumer first(true, L"first"), second(true, L"second");
    Win::CEvent entered(true), release(true);
    std::atomic<bool> bFinished{false};
    first.m_fnOnBegin = [&]
    {
        entered.Set();
        release.Wait();
    };
    pDoc->parser.AddBackgroundConsumer(&first);
    pDoc->parser.AddBackgroundConsumer(&second);
    pDoc->parser.Parse(true);
    ASSERT_TRUE(entered.Wait(10000));
    std::thread releaser(
        [&]
        {
            Win::Sleep(20);
            release.Set();
        });
    pDoc.reset(); // stops the worker after its current consumer and waits for it
    bFinished = true;
    releaser.join();
    // The consumer that was running finished before the parser was gone; the
    // stop came before the next one (unless the release came first).
    const Log log = first.TakeLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ((Log{log[0], log[1]}), (Log{L"begin", L"end"}));
    EXPECT_EQ(second.TakeLog().empty(), log.size() == 2);
    // Its completion finds the cache gone and does nothing.
    m_posted.Pump();
    EXPECT_TRUE(m_aParsed.empty());
    EXPECT_TRUE(bFinished);
}

TEST_F(WorkerTest, RemovingABackgroundConsumerWaitsForTheWorker)
{
    auto pDoc = Make(L"if a");
    auto pConsumer = std::make_unique<CLogConsumer>();
    Win::CEvent entered(true), release(true);
    pConsumer->m_fnOnBegin = [&]
    {
        entered.Set();
        release.Wait();
    };
    pDoc->parser.AddBackgroundConsumer(pConsumer.get());
    pDoc->parser.Parse(true);
    ASSERT_TRUE(entered.Wait(10000));
    std::thread releaser(
        [&]
        {
            Win::Sleep(20);
            release.Set();
        });
    pDoc->parser.RemoveBackgroundConsumer(pConsumer.get());
    EXPECT_FALSE(pDoc->pImpl->GetCache().IsWorkerBusy());
    const Log log = pConsumer->TakeLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ((Log{log[0], log[1]}), (Log{L"begin", L"end"}));
    pConsumer.reset(); // safe: nothing refers to it any more
    releaser.join();
    Settle(*pDoc);
}

namespace
{

// Reads the regions of the kinds it names alone, from the line it needs on.
class CKindsConsumer : public CLogConsumer
{
public:
    explicit CKindsConsumer(std::vector<std::wstring> aKeys) : m_aKeys(std::move(aKeys)) {}
    bool ReadsRegion(const ISynRegion* pRegion) override
    {
        ++m_nAsked;
        return pRegion && std::find(m_aKeys.begin(), m_aKeys.end(), const_cast<ISynRegion*>(pRegion)->GetKey()) !=
                              m_aKeys.end();
    }
    std::vector<std::wstring> m_aKeys;
    std::atomic<int> m_nAsked{0};
};

} // namespace

// What a worker run hands its consumers is the store as it stood at the run's start, whatever
// the edits before it and while it runs: a consumer of every kind sees every stored region, one
// that reads a few kinds from a line on sees those alone. A seeded sequence of edits over a
// text of thousands of lines, the runs started a step a turn with some turns taken in the middle
// of a copy.
TEST_F(WorkerTest, EveryRunSeesTheStoreAsItStoodAtItsStartWithItsConsumersKindsAndLines)
{
    const wchar_t* pieces[] = {L"a ", L"if ", L"(", L")", L"{", L"}", L"#", L"\n", L"'", L"while ", L"@x", L"`", L"<", L"-->"};
    std::mt19937 random(1234);
    const auto Pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::wstring sText;
    for (int y = 0; y < 3000; ++y)
        sText += std::wstring(L"if a (b) while c\n");
    auto pDoc = Make(sText);
    std::deque<std::function<void()>> turns;
    pDoc->parser.SetStartScheduler(
        [&](std::function<void()> fn)
        {
            turns.push_back(std::move(fn));
            return true;
        });
    pDoc->pImpl->GetCache().SetCopyStep(3000);
    CLogConsumer all;
    CKindsConsumer some({L"T:Keyword", L"T:Brace"});
    some.m_ptNeeded = CTextPoint(0, 1200);
    // Each run's view, with what the store held when it started.
    std::vector<SSeen> aAllSeen, aSomeSeen;
    all.m_fnOnEnd = [&] { aAllSeen = all.Seen(); };
    some.m_fnOnEnd = [&] { aSomeSeen = some.Seen(); };
    pDoc->parser.AddBackgroundConsumer(&all);
    pDoc->parser.AddBackgroundConsumer(&some);
    const auto Settle = [&]
    {
        for (;;)
        {
            while (pDoc->pImpl->GetCache().IsWorkerBusy())
                Win::Sleep(1);
            if (m_posted.Pump() > 0)
                continue;
            if (!RunFirstTurn(turns))
                return;
        }
    };
    const auto Filtered = [&](const std::vector<SSeen>& aSeen)
    {
        std::vector<SSeen> a;
        for (const SSeen& s : aSeen)
            if (s.y1 >= 1200 && std::find(some.m_aKeys.begin(), some.m_aKeys.end(), s.sKey) != some.m_aKeys.end())
                a.push_back(s);
        return a;
    };
    int nSomeSeen = 0;
    for (int nEdit = 0; nEdit < 120; ++nEdit)
    {
        SCOPED_TRACE("edit " + std::to_string(nEdit));
        // Near a few places, as typing is, and now and then anywhere.
        const std::size_t nSize = pDoc->Text().size();
        const std::size_t nAt =
            std::min(nSize, Pick(4) == 0 ? Pick(nSize + 1) : std::size_t(nEdit % 3 + 1) * nSize / 4 + Pick(200));
        if (Pick(3) == 0 && nAt < nSize)
            pDoc->Erase(nAt, std::min<std::size_t>(nSize - nAt, 1 + Pick(30)));
        else
            pDoc->Insert(nAt, pieces[Pick(std::size(pieces))]);
        // Sometimes the next key comes in the middle of the copy.
        if (Pick(2) == 0 && RunFirstTurn(turns))
            continue;
        Settle();
        const std::vector<SSeen> stored = pDoc->Stored();
        ASSERT_EQ(aAllSeen, stored);
        ASSERT_EQ(aSomeSeen, Filtered(stored));
        nSomeSeen += aSomeSeen.empty() ? 0 : 1;
    }
    EXPECT_GT(nSomeSeen, 60);
    EXPECT_GT(some.m_nAsked.load(), 0);
}

// Served on this thread (a parser without a worker), a background consumer hears what a worker
// would hand it: the regions of the kinds it reads alone. After a parse or an edit it hears the
// whole store, where an answer of true skips the rest of a line; when an edit bracket closes, it
// hears from the line it needs on, and a true ends the delivery. Over a text of thousands of
// lines, each way in turn.
TEST(ParserTest, OnThisThreadABackgroundConsumerHearsTheKindsItReadsAlone)
{
    std::wstring sText;
    for (int y = 0; y < 3000; ++y)
        sText += y % 7 == 3 ? std::wstring(L"# note (x)\n") : std::wstring(L"if a (b) while c {d}\n");
    SToyDocument doc(sText);
    struct SCase
    {
        std::vector<std::wstring> aKeys; // empty: every kind
        int nNeeded;
        bool bStop;
    };
    const SCase cases[] = {
        {{}, 0, false},
        {{}, 1200, true},
        {{L"T:Keyword", L"T:Brace"}, 0, false},
        {{L"T:Keyword", L"T:Brace"}, 1200, false},
        {{L"T:Brace"}, 1200, true},
        {{L"T:Comment"}, 0, true},
        {{L"T:NoSuchKind"}, 0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.aKeys.size() << " kinds from line " << c.nNeeded << (c.bStop ? ", stop" : ""));
        CKindsConsumer some(c.aKeys);
        CLogConsumer all;
        CLogConsumer& consumer = c.aKeys.empty() ? all : some;
        consumer.m_ptNeeded = CTextPoint(0, c.nNeeded);
        consumer.m_bStopAtRegion = c.bStop;
        doc.parser.AddBackgroundConsumer(&consumer);
        enum { Parse, Edit, Bracket };
        for (const int nWay : {Parse, Edit, Bracket})
        {
            if (nWay == Parse)
                doc.parser.Parse(true);
            else if (nWay == Edit)
                doc.Insert(doc.Text().size() / 2, L"while (e) ");
            else
            {
                doc.parser.BeginChange();
                doc.parser.EndChange();
            }
            const bool bFromLine = nWay == Bracket;
            std::vector<SSeen> expected;
            int nStoppedLine = -1;
            for (const SSeen& s : doc.Stored())
            {
                if (bFromLine && s.y1 < c.nNeeded)
                    continue;
                if (!c.aKeys.empty() && std::find(c.aKeys.begin(), c.aKeys.end(), s.sKey) == c.aKeys.end())
                    continue;
                if (nStoppedLine >= 0 && (bFromLine || s.y1 == nStoppedLine))
                    continue;
                expected.push_back(s);
                if (c.bStop)
                    nStoppedLine = s.y1;
            }
            ASSERT_FALSE(doc.Stored().empty());
            EXPECT_EQ(consumer.Seen(), expected) << "way " << nWay;
            EXPECT_EQ(consumer.TakeLog(), (Log{L"begin", L"end", L"done"})) << "way " << nWay;
        }
        doc.parser.RemoveBackgroundConsumer(&consumer);
    }
}

namespace
{

// A background consumer that reads only some kinds, raises at its nth region (0: never), and
// notes the threads it is told regions on.
class CBesideConsumer final : public CLogConsumer
{
public:
    using CLogConsumer::CLogConsumer;
    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override
    {
        m_nRegions = 0;
        return CLogConsumer::OnParseBegin(range, std::move(pReader));
    }
    bool ReadsRegion(const ISynRegion* pRegion) override { return m_aReads.empty() || m_aReads.count(pRegion); }
    bool OnRegion(const SStateRegion& region) override
    {
        {
            std::lock_guard lock(m_threadsLock);
            m_threads.insert(std::this_thread::get_id());
        }
        if (m_nThrowAt > 0 && ++m_nRegions == m_nThrowAt)
            throw std::runtime_error("consumer fault");
        return CLogConsumer::OnRegion(region);
    }
    std::set<std::thread::id> Threads()
    {
        std::lock_guard lock(m_threadsLock);
        return m_threads;
    }

    std::set<const ISynRegion*> m_aReads;
    int m_nThrowAt = 0;
    int m_nRegions = 0;

private:
    std::mutex m_threadsLock;
    std::set<std::thread::id> m_threads;
};

// The background consumers of one document, made alike for both.
struct SBesideConsumers
{
    CBesideConsumer plain{true, L"plain"}, stopper{true, L"stopper"}, kinds{true, L"kinds"};
    CBesideConsumer thrower{true, L"thrower"}, declining{false, L"declining"};
    CLogConsumer live{true, L"live"}, end{true, L"end"};

    SBesideConsumers(CParserBase& parser, CToySystem& toy, std::mt19937& random)
    {
        stopper.m_bStopAtRegion = true;
        kinds.m_aReads = {&toy.m_str, &toy.m_comment, &toy.m_mark};
        kinds.m_bStopAtRegion = random() % 2 == 0;
        thrower.m_nThrowAt = static_cast<int>(random() % 3000);
        parser.AddLiveConsumer(&live);
        parser.AddEndConsumer(&end);
        for (CBesideConsumer* p : {&plain, &stopper, &kinds, &thrower, &declining})
            parser.AddBackgroundConsumer(p);
    }
    std::vector<CBesideConsumer*> Background() { return {&plain, &stopper, &kinds, &thrower, &declining}; }
};

} // namespace

// A full parse whose background consumers hear it beside the lexer gives each what the store
// gives it afterwards: the same regions in the same order, the rest of a line skipped after a
// true answer, only the kinds it reads, nothing more after it raised, nothing to one that
// declined; then its end and the list's done. A text whose regions come out of the store's order
// (a template's "$" marks are handed over before the template around them) ends the consumers'
// pass and they hear the store, begun afresh. Seeded texts of the toy language, a long one in
// many batches; then edits, which are served from the store as before.
TEST(ParserTest, BackgroundConsumersBesideTheLexerHearWhatTheStoreGivesThem)
{
    const std::vector<std::wstring> aPieces = {L"if ",  L"x",      L"(",    L")",     L"{",     L"}",
                                               L"'a'",  L"#c\n",   L"`t $", L" u $",  L"\nv` ", L"<a ",
                                               L"-->",  L"\n",     L"  ",   L"@x ",   L";",     L"while "};
    int nOutOfOrder = 0, nBeside = 0;
    for (unsigned nSeed = 0; nSeed < 60; ++nSeed)
    {
        std::mt19937 random(nSeed);
        std::wstring sText;
        const std::size_t nPieces = nSeed % 10 == 0 ? 40000 : random() % 400;
        const bool bTemplates = nSeed % 3 == 0;
        while (sText.size() < nPieces * 3)
        {
            const std::wstring& sPiece = aPieces[random() % aPieces.size()];
            if (bTemplates || sPiece.find(L'`') == std::wstring::npos)
                sText += sPiece;
        }
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        SToyDocument stored(sText), beside(sText);
        beside.parser.SetBackgroundBesideLexer(true);
        std::mt19937 r1(nSeed), r2(nSeed);
        SBesideConsumers storedSide(stored.parser, *stored.pImpl->m_pToy, r1);
        SBesideConsumers besideSide(beside.parser, *beside.pImpl->m_pToy, r2);
        stored.parser.Parse(true);
        beside.parser.Parse(true);
        const std::vector<CBesideConsumer*> aStored = storedSide.Background(), aBeside = besideSide.Background();
        // A pass ended early: its begin (and its end, where it accepted and did not raise) come
        // before those of the store's delivery.
        const bool bOutOfOrder = besideSide.plain.TakeLog() != storedSide.plain.TakeLog();
        nOutOfOrder += bOutOfOrder;
        for (std::size_t i = 0; i < aStored.size(); ++i)
        {
            SCOPED_TRACE(std::string(aStored[i]->m_sName.begin(), aStored[i]->m_sName.end()));
            EXPECT_EQ(aBeside[i]->Seen(), aStored[i]->Seen());
            std::vector<std::wstring> aLog = aBeside[i]->TakeLog();
            if (bOutOfOrder && !aLog.empty() && aLog[0] == L"begin")
                aLog.erase(aLog.begin(), aLog.begin() + (aLog.size() > 1 && aLog[1] == L"end" ? 2 : 1));
            EXPECT_EQ(aLog, aStored[i]->TakeLog());
        }
        EXPECT_EQ(besideSide.live.TakeLog(), storedSide.live.TakeLog());
        EXPECT_EQ(besideSide.end.TakeLog(), storedSide.end.TakeLog());
        EXPECT_EQ(beside.Stored(), stored.Stored());
        EXPECT_TRUE(besideSide.declining.Seen().empty());
        // Heard on a thread of their own while the lexer went on.
        if (!bOutOfOrder && !besideSide.plain.Seen().empty())
        {
            ++nBeside;
            EXPECT_EQ(besideSide.plain.Threads().count(std::this_thread::get_id()), 0u);
        }
        // An edit is served from the store, as in a parser without it.
        for (SToyDocument* pDoc : {&stored, &beside})
            pDoc->Insert(0, L"if ");
        for (std::size_t i = 0; i < aStored.size(); ++i)
            EXPECT_EQ(aBeside[i]->Seen(), aStored[i]->Seen());
        // A second full parse, beside the lexer again.
        stored.parser.Parse(true);
        beside.parser.Parse(true);
        for (std::size_t i = 0; i < aStored.size(); ++i)
            EXPECT_EQ(aBeside[i]->Seen(), aStored[i]->Seen());
    }
    // Both ways were taken.
    EXPECT_GT(nOutOfOrder, 0);
    EXPECT_GT(nBeside, 20);
}

// A run stopped while the consumers hear it beside the lexer ends with the stop, leaves them no
// done, and the next full parse gives them the whole text; a lexer that raises ends their pass.
TEST(ParserTest, BackgroundConsumersBesideTheLexerEndWithARunStoppedOrRaising)
{
    std::wstring sText;
    for (int i = 0; i < 5000; ++i)
        sText += L"if x(#c\n{'a'} while y\n";
    SToyDocument beside(sText), stored(sText);
    beside.parser.SetBackgroundBesideLexer(true);
    CLogConsumer background{true, L"background"}, reference{true, L"reference"};
    CLogConsumer live{true, L"live"};
    beside.parser.AddBackgroundConsumer(&background);
    stored.parser.AddBackgroundConsumer(&reference);
    beside.parser.AddLiveConsumer(&live);
    std::atomic<bool> bStop{false};
    beside.parser.SetStopFlag(&bStop);
    int nLive = 0;
    live.m_fnOnRegion = [&]
    {
        if (++nLive == 20000)
            bStop = true;
    };
    EXPECT_THROW(beside.parser.Parse(true), CParseStopped);
    std::vector<std::wstring> aLog = background.TakeLog();
    EXPECT_EQ(std::count(aLog.begin(), aLog.end(), L"done"), 0);
    EXPECT_EQ(aLog.front(), L"begin");
    bStop = false;
    live.m_fnOnRegion = [&]
    {
        if (++nLive == 30000)
            throw std::runtime_error("lexer fault");
    };
    nLive = 0;
    EXPECT_THROW(beside.parser.Parse(true), std::runtime_error);
    aLog = background.TakeLog();
    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"begin", L"end"}));
    live.m_fnOnRegion = {};
    beside.parser.Parse(true);
    stored.parser.Parse(true);
    EXPECT_EQ(background.Seen(), reference.Seen());
    EXPECT_EQ(background.TakeLog(), (std::vector<std::wstring>{L"begin", L"end", L"done"}));
}
