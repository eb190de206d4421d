// States and the 24 rule classes: one table over every rule class (what it hands
// to the region maker, which state it answers, what it writes into the states),
// then the behaviours the table cannot show (first rule wins, strings, sequences,
// errors).

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/StatesSystem.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/tests/LexTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

// Counts the tokens an entered state feeds its entry listeners.
class CCountingListener : public CStateRuleBase
{
public:
    using CStateRuleBase::CStateRuleBase;
    CState* Apply(const CToken&) override { return nullptr; }
    void Feed(const CToken&) override { ++m_nFed; }
    int m_nFed = 0;
};

class COpenSystem : public CStatesSystem
{
public:
    using CStatesSystem::CStatesSystem;
    CState* Make() { return AddState(new CState(this)); }
    using CStatesSystem::SetStartState;
};

// S is the state under test (context 5) with parent P; T is an enter target, O
// another state; the start state's parent is SP. P, O and T take any token into a
// region of their own. The pending text "ab" (0..2) is open when the token "go"
// (start 3, one blank before, end 5) arrives.
struct RulesFixture
{
    CTestRegion r0{L"T:R0"}, r1{L"T:R1"}, regP{L"T:P"}, regO{L"T:O"}, regT{L"T:T"};
    CRecordingConsumer consumer;
    CRegionMaker maker{&consumer};
    COpenSystem system{nullptr, &maker};
    CState* S = system.Make();
    CState* P = system.Make();
    CState* T = system.Make();
    CState* O = system.Make();
    CState* Start = system.Make();
    CState* SP = system.Make();
    CKeywordTable keywords;
    CCountingListener* pListener = new CCountingListener(O, &maker);
    CWordToken ab = MakeToken<CWordToken>(L"ab", 0, 0);
    CWordToken go = MakeToken<CWordToken>(L"go", 3, 0, 1);

    RulesFixture()
    {
        system.SetStartState(Start);
        S->SetParentState(P);
        S->SetContext(5);
        S->AddEnterToken(new CTokenComparer(TokenWord, L"go"));
        O->SetParentState(P);
        O->AddEnterToken(new CTokenComparer(TokenWord, L"go"));
        O->AddListener(pListener);
        O->AddRule((new CSimpleRule(new CAllTokenComparer, O, &maker))->AddRegion(&regO));
        P->SetContext(77);
        P->AddRule((new CSimpleRule(new CAllTokenComparer, P, &maker))->AddRegion(&regP));
        T->SetContext(33);
        T->AddEnterToken(new CTokenComparer(TokenWord, L"go"));
        T->AddRule((new CSimpleRule(new CAllTokenComparer, T, &maker))->AddRegion(&regT));
        Start->SetParentState(SP);
        keywords.AddKeyword(L"go", 1);
        maker.ExtendFirstRegion(ab);
    }
    ~RulesFixture() { delete pListener; }

    CTokenComparer* Go() { return new CTokenComparer(TokenWord, L"go"); }
    CStateRuleBase* Named(CStateRuleBase* pRule) { return pRule->AddRegion(&r0)->AddRegion(&r1); }
};

struct SRuleCase
{
    const char* sName;
    std::function<CStateRuleBase*(RulesFixture&)> make;
    // Which state answers: 'S', 'P', 'T', 'O', 'B' (start state), 'X' (its parent).
    char cAnswer;
    std::vector<SSeen> regions;
    // After the rule: contexts of P and T, return state of T ('S', 'O', '-' none), pending records.
    std::uint32_t nContextP, nContextT;
    char cReturnT;
    bool bFirstOpen, bSecondOpen;
    int nFed = 0;
};

CState* StateOf(RulesFixture& f, char c)
{
    switch (c)
    {
    case 'S':
        return f.S;
    case 'P':
        return f.P;
    case 'T':
        return f.T;
    case 'O':
        return f.O;
    case 'B':
        return f.Start;
    case 'X':
        return f.SP;
    default:
        return nullptr;
    }
}

const SSeen R0(int x1, int x2, std::uint32_t c)
{
    return {L"T:R0", x1, 0, x2, 0, c};
}
const SSeen R1(int x1, int x2, std::uint32_t c)
{
    return {L"T:R1", x1, 0, x2, 0, c};
}

} // namespace

TEST(RulesTest, EveryRuleClassAnswersAndEmitsAsSpecified)
{
    using F = RulesFixture;
    const SRuleCase cases[] = {
        {"CSimpleRule", [](F& f) { return f.Named(new CSimpleRule(f.Go(), f.S, &f.maker)); }, 'S', {R0(0, 5, 5)},
         77, 33, '-', false, false},
        {"CSimpleRule1", [](F& f) { return f.Named(new CSimpleRule1(f.Go(), f.S, &f.maker)); }, 'S',
         {R0(0, 2, 5), R1(2, 5, 5)}, 77, 33, '-', false, false},
        {"CKeywordSimpleRule",
         [](F& f) { return f.Named(new CKeywordSimpleRule(new CKeywordComparer(&f.keywords), f.S, &f.maker)); }, 'S',
         {R0(0, 2, 5), R1(2, 5, 5)}, 77, 33, '-', false, false},
        {"CSimpleNoTokenRule", [](F& f) { return f.Named(new CSimpleNoTokenRule(f.Go(), f.S, &f.maker)); }, 'S',
         {R0(0, 2, 5), R1(2, 5, 5)}, 77, 33, '-', false, false},
        {"COutRule", [](F& f) { return f.Named(new COutRule(f.Go(), f.S, &f.maker)); }, 'P',
         {R0(0, 2, 5), R1(2, 5, 5)}, 5, 33, '-', false, false},
        {"COneRegionOutRule", [](F& f) { return f.Named(new COneRegionOutRule(f.Go(), f.S, &f.maker)); }, 'P',
         {R0(0, 5, 5)}, 5, 33, '-', false, false},
        {"COutRuleNoRegion", [](F& f) { return f.Named(new COutRuleNoRegion(f.Go(), f.S, &f.maker)); }, 'P', {}, 5,
         33, '-', true, false},
        {"COutToBaseRule", [](F& f) { return f.Named(new COutToBaseRule(f.Go(), f.S, &f.maker)); }, 'X',
         {R0(0, 5, 5)}, 77, 33, '-', false, false},
        {"COutToStateRule", [](F& f) { return f.Named(new COutToStateRule(f.Go(), f.T, f.S, &f.maker)); }, 'T',
         {R0(0, 2, 5), R1(2, 5, 5)}, 77, 5, '-', false, false},
        {"CPhpOutRule", [](F& f) { return f.Named(new CPhpOutRule(f.Go(), f.S, &f.maker)); }, 'P',
         {R0(0, 2, 5), R1(2, 5, 5), {L"T:P", 2, 0, 5, 0, 5}}, 5, 33, '-', false, false},
        {"CPhpOutRule1", [](F& f) { return f.Named(new CPhpOutRule1(f.Go(), f.S, &f.maker)); }, 'P',
         {R0(0, 2, 5), R1(0, 2, 0), {L"T:P", 2, 0, 5, 0, 5}}, 5, 33, '-', false, false},
        {"CPhpOutToStateRule", [](F& f) { return f.Named(new CPhpOutToStateRule(f.Go(), f.O, f.S, &f.maker)); },
         'O', {R0(0, 2, 5), R1(0, 2, 0), {L"T:O", 2, 0, 5, 0, 0}}, 77, 33, '-', false, false},
        {"CPhpOutToStateRuleWithEnter",
         [](F& f) { return f.Named(new CPhpOutToStateRuleWithEnter(f.Go(), f.O, f.S, &f.maker)); }, 'O',
         {R0(0, 2, 5), R1(0, 2, 0), {L"T:O", 2, 0, 5, 0, 0}}, 77, 33, '-', false, false, 1},
        {"CNoContextOneRegionOutRule",
         [](F& f) { return f.Named(new CNoContextOneRegionOutRule(f.Go(), f.S, &f.maker)); }, 'P', {R0(0, 5, 5)},
         77, 33, '-', false, false},
        {"CNoContextExecuteOutRule",
         [](F& f) { return f.Named(new CNoContextExecuteOutRule(f.Go(), f.S, &f.maker)); }, 'P',
         {R0(0, 2, 5), R1(2, 5, 5), {L"T:P", 2, 0, 5, 0, 77}}, 77, 33, '-', false, false},
        // Its state is the state it leaves (O, context 0), which processes the token.
        {"CNoContextOutFromState", [](F& f) { return f.Named(new CNoContextOutFromState(f.O, &f.maker)); }, 'P',
         {R0(0, 2, 0), R1(2, 5, 0), {L"T:O", 2, 0, 5, 0, 0}}, 77, 33, '-', false, false, 1},
        {"CEnterRule", [](F& f) { return f.Named(new CEnterRule(f.T, f.S, &f.maker, 9)); }, 'T',
         {R0(0, 2, 9), R1(2, 5, 9)}, 77, 9, 'S', false, false},
        {"CEnterRule, own context", [](F& f) { return f.Named(new CEnterRule(f.T, f.S, &f.maker)); }, 'T',
         {R0(0, 2, 5), R1(2, 5, 5)}, 77, 5, 'S', false, false},
        {"CEnterRule, no R1: the token opens the target's region",
         [](F& f) { return (new CEnterRule(f.T, f.S, &f.maker, 9))->AddRegion(&f.r0); }, 'T', {R0(0, 2, 9)}, 77, 9,
         'S', true, false},
        {"CEnterAddSecondTokenRule", [](F& f) { return f.Named(new CEnterAddSecondTokenRule(f.T, f.S, &f.maker, 9)); },
         'T', {R0(0, 2, 9)}, 77, 9, 'S', false, true},
        {"CEnterOneRegionRule", [](F& f) { return f.Named(new CEnterOneRegionRule(f.T, f.S, &f.maker, 9)); }, 'T',
         {R0(0, 5, 9)}, 77, 33, '-', false, false},
        {"CDefParentEnterRule", [](F& f) { return f.Named(new CDefParentEnterRule(f.T, f.S, f.O, &f.maker, 9)); },
         'T', {R0(0, 2, 9), R1(2, 5, 9)}, 77, 9, 'O', false, false},
        {"CEnterErrorRule", [](F& f) { return f.Named(new CEnterErrorRule(f.T, f.S, &f.maker, 9)); }, 'T',
         {R0(0, 2, 9)}, 77, 9, 'S', true, false},
        {"COutErrorRule", [](F& f) { return f.Named(new COutErrorRule(f.Go(), f.S, &f.maker, false)); }, 'P',
         {R0(0, 2, 5), R1(2, 5, 5)}, 77, 33, '-', false, false},
        {"COutErrorRule to start", [](F& f) { return f.Named(new COutErrorRule(f.Go(), f.S, &f.maker, true)); },
         'B', {R0(0, 2, 5), R1(2, 5, 5)}, 77, 33, '-', false, false},
        {"CComposeRuleOut",
         [](F& f) { return (new CComposeRuleOut(f.S, &f.maker))->AddRegion(&f.r0)->AddRegion(&f.r1)->AddComparer(f.Go()); },
         'P', {R0(0, 2, 5), R1(2, 5, 5)}, 77, 33, '-', false, false},
        {"CComposeRuleOutToFixedState",
         [](F& f) {
             return (new CComposeRuleOutToFixedState(f.T, f.S, &f.maker))
                 ->AddRegion(&f.r0)
                 ->AddRegion(&f.r1)
                 ->AddComparer(f.Go());
         },
         'T', {R0(0, 2, 5), R1(2, 5, 5)}, 77, 33, '-', false, false},
    };
    for (const SRuleCase& c : cases)
    {
        SCOPED_TRACE(c.sName);
        {
            // A token the rule does not take: no answer, nothing touched.
            RulesFixture f;
            CStateRuleBase* pRule = c.make(f);
            f.S->AddRule(pRule);
            const auto other = MakeToken<CWordToken>(L"no", 3, 0, 1);
            EXPECT_EQ(pRule->Apply(other), nullptr);
            EXPECT_TRUE(f.consumer.m_aSeen.empty());
            EXPECT_TRUE(f.maker.HasFirstRegion());
            EXPECT_EQ(f.T->GetContext(), 33u);
        }
        RulesFixture f;
        CStateRuleBase* pRule = c.make(f);
        f.S->AddRule(pRule);
        EXPECT_EQ(pRule->Apply(f.go), StateOf(f, c.cAnswer));
        EXPECT_EQ(f.consumer.m_aSeen, c.regions);
        EXPECT_EQ(f.P->GetContext(), c.nContextP);
        EXPECT_EQ(f.T->GetContext(), c.nContextT);
        EXPECT_EQ(f.T->GetReturnState(), StateOf(f, c.cReturnT));
        EXPECT_EQ(f.maker.HasFirstRegion(), c.bFirstOpen);
        EXPECT_EQ(f.maker.HasSecondRegion(), c.bSecondOpen);
        EXPECT_EQ(f.pListener->m_nFed, c.nFed);
    }
}

TEST(RulesTest, TheFirstAnsweringRuleWinsAndTheAnswerIsActivated)
{
    struct CActivated : CState
    {
        using CState::CState;
        void OnActivate() override { ++m_nActivated; }
        int m_nActivated = 0;
    };
    RulesFixture f;
    CActivated next(&f.system);
    f.S->AddRule(new COutToStateRule(f.Go(), &next, f.S, &f.maker));
    EXPECT_EQ(f.S->FindNextState(f.go), &next);
    EXPECT_EQ(next.m_nActivated, 1);

    // A rule put in front that answers every token: the out rule is not asked.
    f.S->AddRule((new CSimpleRule(new CAllTokenComparer, f.S, &f.maker))->AddRegion(&f.r0), 0);
    EXPECT_EQ(f.S->FindNextState(f.go), f.S);
    EXPECT_EQ(next.m_nActivated, 1);

    // No rule answers: the states error.
    RulesFixture g;
    g.S->AddRule(new COutToStateRule(g.Go(), &next, g.S, &g.maker));
    try
    {
        g.S->FindNextState(g.ab);
        FAIL() << "no error";
    }
    catch (const QM::Base::CWorkError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Internal exception: Parser States Error!!!");
    }
}

TEST(RulesTest, AddRulePositions)
{
    RulesFixture f;
    auto* a = new CSimpleRule(new CAllTokenComparer, f.S, &f.maker);
    auto* b = new CSimpleRule(new CAllTokenComparer, f.S, &f.maker);
    auto* c = new CSimpleRule(new CAllTokenComparer, f.S, &f.maker);
    f.S->AddRule(a);
    f.S->AddRule(b, 0);
    EXPECT_EQ(f.S->GetRules(), (std::vector<CStateRuleBase*>{b, a}));
    EXPECT_THROW(f.S->AddRule(c, 2), QM::Base::CCriticalError);
    EXPECT_THROW(f.S->AddRule(c, -2), QM::Base::CCriticalError);
    EXPECT_EQ(f.S->GetRules().size(), 2u);
    f.S->AddRule(c, 1);
    EXPECT_EQ(f.S->GetRules(), (std::vector<CStateRuleBase*>{b, c, a}));
}

TEST(RulesTest, ASimpleRuleWithoutNamesLetsThePendingRegionGrowUntilFlushed)
{
    RulesFixture f;
    f.S->AddRule((new CSimpleRule(new CAllTokenComparer, f.S, &f.maker))->AddRegion(&f.r0));
    f.O->AddRule(new CSimpleRule(new CAllTokenComparer, f.O, &f.maker), 0);
    EXPECT_EQ(f.O->FindNextState(f.go), f.O);
    EXPECT_TRUE(f.consumer.m_aSeen.empty());
    f.S->FlushRegion();
    EXPECT_EQ(f.consumer.m_aSeen, (std::vector<SSeen>{R0(0, 5, 5)}));
}

TEST(RulesTest, AStringEndsOnlyAtTheDelimiterThatOpenedIt)
{
    struct CTestString : CStringState
    {
        CTestString(CStatesSystemBase* pSystem, CRegionMaker* pMaker, ISynRegion* pText, ISynRegion* pDelim)
            : CStringState(pSystem, pMaker)
        {
            m_pStringRegion = pText;
            m_pDelimiterRegion = pDelim;
        }
    };
    RulesFixture f;
    f.maker.Reset(nullptr);
    auto* pString = new CTestString(&f.system, &f.maker, &f.r0, &f.r1);
    pString->BuildRules();
    pString->SetParentState(f.P);
    f.S->AddRule(new CEnterRule(pString, f.S, &f.maker));
    std::vector<std::pair<std::wstring, int>> tokens = {{L"'", 0}, {L"\"", 1}, {L"x", 2}, {L"'", 3}};
    CState* pCurrent = f.S;
    std::vector<CState*> visited;
    for (const auto& [sText, x] : tokens)
    {
        auto token = MakeToken<CPunctToken>(sText, x, 0);
        pCurrent = pCurrent->FindNextState(token);
        visited.push_back(pCurrent);
    }
    EXPECT_EQ(visited, (std::vector<CState*>{pString, pString, pString, f.P}));
    EXPECT_EQ(f.consumer.m_aSeen, (std::vector<SSeen>{R0(0, 3, 5), R1(3, 4, 5)}));
    // Entering again with the same delimiter keeps the closing rule.
    const CStateRuleBase* pClose = pString->GetRules().front();
    auto apostrophe = MakeToken<CPunctToken>(L"'", 5, 0);
    EXPECT_TRUE(pString->OnEnter(apostrophe));
    EXPECT_EQ(pString->GetRules().front(), pClose);
    auto quote = MakeToken<CPunctToken>(L"\"", 5, 0);
    EXPECT_TRUE(pString->OnEnter(quote));
    EXPECT_NE(pString->GetRules().front(), pClose);
    delete pString;
}

TEST(RulesTest, SequenceRuleFollowsItsStepsAndGivesBackABrokenSequence)
{
    RulesFixture f;
    f.maker.Reset(nullptr);
    auto* pSeq = (new CComposeRuleOut(f.S, &f.maker))
                     ->AddRegion(&f.r0)
                     ->AddRegion(&f.r1)
                     ->AddComparer(new CTokenComparer(TokenPunct, L"-"))
                     ->AddComparer(new CTokenComparer(TokenPunct, L"-"))
                     ->AddComparer(new CTokenComparer(TokenPunct, L">"));
    f.S->AddRule(pSeq);
    f.S->AddRule(new CSimpleRule(new CAllTokenComparer, f.S, &f.maker));
    auto feed = [&](const std::wstring& sText, int x) {
        auto token = MakeToken<CPunctToken>(sText, x, 0);
        return f.S->FindNextState(token);
    };
    // Comment text "c", then "-", "-", "-", ">": the third "-" repeats the step before.
    auto c = MakeToken<CWordToken>(L"c", 0, 0);
    f.S->FindNextState(c);
    EXPECT_EQ(feed(L"-", 1), f.S);
    EXPECT_EQ(feed(L"-", 2), f.S);
    EXPECT_EQ(feed(L"-", 3), f.S);
    EXPECT_EQ(pSeq->GetCurrentStep(), 2u);
    EXPECT_EQ(feed(L">", 4), f.P);
    EXPECT_EQ(f.consumer.m_aSeen, (std::vector<SSeen>{R0(0, 2, 5), R1(2, 5, 5)}));

    // "-", "x": the sequence breaks, "x" goes to the next rule and "-" back into the text.
    f.consumer.m_aSeen.clear();
    EXPECT_EQ(feed(L"-", 6), f.S);
    EXPECT_EQ(feed(L"x", 7), f.S);
    EXPECT_EQ(pSeq->GetCurrentStep(), 0u);
    EXPECT_FALSE(f.maker.HasSecondRegion());
    f.S->FlushRegion();
    EXPECT_EQ(f.consumer.m_aSeen, (std::vector<SSeen>{R0(6, 8, 5)}));

    // A restart rewinds the cursor.
    feed(L"-", 9);
    f.S->ResetRules();
    EXPECT_EQ(pSeq->GetCurrentStep(), 0u);
}

TEST(RulesTest, BrokenBuildsAreErrorsNotCrashes)
{
    RulesFixture f;
    // An error rule needs R1.
    auto* pError = (new COutErrorRule(f.Go(), f.S, &f.maker, false))->AddRegion(&f.r0);
    f.S->AddRule(pError);
    EXPECT_THROW(pError->Apply(f.go), QM::Base::CCriticalError);
    EXPECT_TRUE(f.consumer.m_aSeen.empty());
    // An out rule whose state has no parent.
    auto* pOut = new COutRule(f.Go(), f.T, &f.maker);
    f.T->AddRule(pOut);
    EXPECT_THROW(pOut->Apply(f.go), QM::Base::CCriticalError);
    // A string state without rules cannot be entered.
    struct CBare : CStringState
    {
        using CStringState::CStringState;
        void DropRules()
        {
            for (CStateRuleBase* pRule : m_aRules)
                delete pRule;
            m_aRules.clear();
        }
    } bare(&f.system, &f.maker);
    bare.DropRules();
    auto quote = MakeToken<CPunctToken>(L"'");
    EXPECT_THROW(bare.OnEnter(quote), QM::Base::CCriticalError);
}

TEST(RulesTest, AFakeStateIsNeverEntered)
{
    RulesFixture f;
    CFakeState fake(&f.system);
    fake.AddEnterToken(new CAllTokenComparer);
    f.S->AddRule(new CEnterRule(&fake, f.S, &f.maker));
    EXPECT_FALSE(fake.OnEnter(f.go));
    EXPECT_EQ(f.S->GetRules().front()->Apply(f.go), nullptr);
}
