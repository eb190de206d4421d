// A parse told to stop (IParser::SetStopFlag), as a check's parse is at the program's end: it
// looks at the flag between tokens and between the regions it hands to its consumers, ends with
// CParseStopped wherever the flag was set, leaves the consumers it cut short without their end
// and every consumer of the cut list without "done", and parses in full again once the flag is
// down.

#include "Interface/SyntaxParser/SynxErrors.h"
#include "Synx/Parser/tests/ParserKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;
using Log = std::vector<std::wstring>;

namespace
{

// Lines of a few tokens each: many more tokens than the lexer reads between two looks.
std::wstring LongText(int nLines)
{
    std::wstring s;
    for (int i = 0; i < nLines; ++i)
        s += L"if x" + std::to_wstring(i) + L"('a')\n";
    return s;
}

TEST(ParserStop, AParseStopsWhereItsFlagIsSetAndParsesInFullOnceItIsDown)
{
    enum EWhere
    {
        BeforeTheParse,
        WhileLexing,
        InTheFirstEndConsumer,
        InTheBackgroundConsumer,
    };
    struct SCase
    {
        EWhere where;
        const char* pszName;
        Log live, end, second, background;
    };
    const Log kBracket{L"begin", L"end"};
    const Log kWhole{L"begin", L"end", L"done"};
    const SCase cases[] = {
        // Found at the lexer's first look: nothing is stored, no stored delivery begins.
        {BeforeTheParse, "before the parse", kBracket, {}, {}, {}},
        {WhileLexing, "while lexing", kBracket, {}, {}, {}},
        // The consumer that set it hears no more of its line's successors, nor its end; the next
        // consumer of the list never begins, and nobody is told the pass is done.
        {InTheFirstEndConsumer, "in the first end consumer", kBracket, {L"begin"}, {}, {}},
        // The end consumers had their whole delivery before the background ones began.
        {InTheBackgroundConsumer, "in the background consumer", kBracket, kWhole, kWhole, {L"begin"}},
    };
    const int kLines = 400;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        SToyDocument doc(LongText(kLines));
        SToyDocument fresh(doc.Text());
        fresh.parser.Parse(true);
        const std::size_t nAll = fresh.Stored().size();

        std::atomic<bool> bStop{c.where == BeforeTheParse};
        doc.parser.SetStopFlag(&bStop);
        CLogConsumer live(true, L"live"), end(true, L"end"), second(true, L"second"), background(true, L"bg");
        doc.parser.AddLiveConsumer(&live);
        doc.parser.AddEndConsumer(&end);
        doc.parser.AddEndConsumer(&second);
        doc.parser.AddBackgroundConsumer(&background);
        // Set at the tenth region the consumer sees.
        int nSeen = 0;
        const auto SetAtTenth = [&]
        {
            if (++nSeen == 10)
                bStop = true;
        };
        if (c.where == WhileLexing)
            live.m_fnOnRegion = SetAtTenth;
        if (c.where == InTheFirstEndConsumer)
            end.m_fnOnRegion = SetAtTenth;
        if (c.where == InTheBackgroundConsumer)
            background.m_fnOnRegion = SetAtTenth;

        EXPECT_THROW(doc.parser.Parse(true), CParseStopped);
        EXPECT_EQ(live.TakeLog(), c.live);
        EXPECT_EQ(end.TakeLog(), c.end);
        EXPECT_EQ(second.TakeLog(), c.second);
        EXPECT_EQ(background.TakeLog(), c.background);
        // The lexer stops within a few hundred tokens of the flag; a replay within the line.
        const std::size_t nLexed = live.Seen().size();
        if (c.where == BeforeTheParse || c.where == WhileLexing)
        {
            EXPECT_LT(nLexed, std::size_t(300));
        }
        else
        {
            EXPECT_EQ(nLexed, nAll);
        }
        if (c.where == InTheFirstEndConsumer)
        {
            EXPECT_LT(end.Seen().size(), std::size_t(20));
        }
        if (c.where == InTheBackgroundConsumer)
        {
            EXPECT_LT(background.Seen().size(), std::size_t(20));
        }

        // Down again, the next parse is a whole one for every list.
        bStop = false;
        live.m_fnOnRegion = end.m_fnOnRegion = background.m_fnOnRegion = nullptr;
        doc.parser.Parse(true);
        EXPECT_EQ(live.TakeLog(), kBracket);
        for (CLogConsumer* p : {&end, &second, &background})
        {
            EXPECT_EQ(p->TakeLog(), kWhole) << std::string(p->m_sName.begin(), p->m_sName.end());
            EXPECT_EQ(p->Seen(), fresh.Stored());
        }
        EXPECT_EQ(doc.Stored(), fresh.Stored());
        doc.parser.SetStopFlag(nullptr);
    }
}

TEST(ParserStop, AFlagThatStaysDownChangesNothingAConsumerHears)
{
    // The same regions to every list, in the same order, as a parse without a flag: consumers
    // that need the whole text and one that needs it from line 20 on.
    struct SHeard
    {
        std::vector<SSeen> end, fromLine20;
        Log endLog, fromLine20Log;
    };
    const auto Parse = [](const std::atomic<bool>* pStop)
    {
        SToyDocument doc(LongText(50));
        doc.parser.SetStopFlag(pStop);
        CLogConsumer end(true, L"end"), fromLine20(true, L"from20");
        fromLine20.m_ptNeeded = QM::Base::CTextPoint(0, 20);
        doc.parser.AddEndConsumer(&end);
        doc.parser.AddBackgroundConsumer(&fromLine20);
        doc.parser.Parse(true);
        doc.Insert(30, L"while ");
        return SHeard{end.Seen(), fromLine20.Seen(), end.TakeLog(), fromLine20.TakeLog()};
    };
    const std::atomic<bool> bDown{false};
    const SHeard without = Parse(nullptr);
    const SHeard with = Parse(&bDown);
    EXPECT_EQ(with.end, without.end);
    EXPECT_EQ(with.fromLine20, without.fromLine20);
    EXPECT_EQ(with.endLog, without.endLog);
    EXPECT_EQ(with.fromLine20Log, without.fromLine20Log);
    EXPECT_EQ(with.endLog, (Log{L"begin", L"end", L"done", L"begin", L"end", L"done"}));
}

} // namespace
