#pragma once
// The transition rules of lexer states. A rule answers a token with the next
// state (or null: "not mine", the state asks its next rule) and, on its way,
// tells the region maker which pending text becomes which region.
//
// Terms: S is the rule's state, R0 and R1 its first and second region names
// (null when not given), ctx(X) the context of state X, and "X processes t"
// means X->FindNextState(t). Every rule keeps its comparer and its region
// names; applying a rule allocates nothing.

#include "Lib/buffer/TextPoint.h"

#include <cstdint>
#include <vector>

namespace QM::SyntaxParser
{

class CRegionMaker;
class CState;
class CToken;
class CTokenComparer;
class ISynRegion;

// The entry context of enter rules that stands for the context of their state.
inline constexpr std::int64_t kOwnerContext = -1;

class CStateRuleBase
{
public:
    CStateRuleBase(CState* pState, CRegionMaker* pRegionMaker);
    CStateRuleBase(const CStateRuleBase&) = delete;
    CStateRuleBase& operator=(const CStateRuleBase&) = delete;

    // Deletes the rule's comparer(s).
    virtual ~CStateRuleBase();
    // The next state, or null when the rule does not answer.
    virtual CState* Apply(const CToken& token) = 0;
    virtual void Reset() {}
    // The token an entered state accepted (entry listeners); sequence rules apply themselves.
    virtual void Feed(const CToken& token) {}
    // CloseRegions(R0, R1, ctx(S)).
    virtual void Flush();

    // The first call names R0, the second R1 (later ones name nothing); returns
    // the rule so calls chain.
    CStateRuleBase* AddRegion(ISynRegion* pRegion);
    ISynRegion* GetRegion(std::size_t i) const { return i < 2 ? m_aRegNames[i] : nullptr; }
    CState* GetState() const { return m_pState; }

    int m_nValid = 10;

protected:
    ISynRegion* R0() const { return m_aRegNames[0]; }
    ISynRegion* R1() const { return m_aRegNames[1]; }
    std::uint32_t OwnContext() const;
    // An entry context: the given one, or S's for kOwnerContext.
    std::uint32_t ResolveContext(std::int64_t nEnterContext) const;
    // The parent of S; a missing parent is a fault in how the system was built.
    CState* ParentOf(CState* pState) const;

    CState* m_pState;
    CRegionMaker* m_pRegionMaker;
    // R0 and R1 (null until named): read by every rule applied, so in place.
    ISynRegion* m_aRegNames[2] = {};
    std::size_t m_nRegNames = 0;
};

// Stays in S: the pending text plus the token become R0 (and R1 closes the
// second record); without names the pending region just grows.
class CSimpleRule : public CStateRuleBase
{
public:
    CSimpleRule(CTokenComparer* pComparer, CState* pState, CRegionMaker* pRegionMaker);
    ~CSimpleRule() override;
    CState* Apply(const CToken& token) override;

    const CTokenComparer* GetComparer() const { return m_pComparer; }

protected:
    bool Matches(const CToken& token) const;
    // The pending text as R0, the token alone as R1.
    void SplitBeforeToken(const CToken& token);

    CTokenComparer* m_pComparer;
};

// Stays in S: the pending text ends before the token (R0), the token is R1.
class CSimpleRule1 : public CSimpleRule
{
public:
    using CSimpleRule::CSimpleRule;
    CState* Apply(const CToken& token) override;
};

// CSimpleRule1 built with a keyword comparer.
class CKeywordSimpleRule : public CSimpleRule1
{
public:
    using CSimpleRule1::CSimpleRule1;
};

// Stays in S: the token goes to the second pending record.
class CSimpleNoTokenRule : public CSimpleRule
{
public:
    using CSimpleRule::CSimpleRule;
    CState* Apply(const CToken& token) override;
};

// What the out rules share: leaving S for a target (S's parent unless a rule names another)
// with the closing token placed by AddOutToken (its own record, R1, unless a rule puts it
// elsewhere). bPassContext: the target takes S's context.
template <bool bPassContext> class TOutRuleBase : public CSimpleRule
{
public:
    using CSimpleRule::CSimpleRule;
    virtual void AddOutToken(const CToken& token);
    virtual CState* GetTargetState(const CToken& token);

protected:
    // The target; the closing token placed, the content R0 and the token R1 closed.
    CState* Leave(const CToken& token);
    // The closing token joins the content region R0.
    void AddOutTokenToContent(const CToken& token);
};
extern template class TOutRuleBase<true>;
extern template class TOutRuleBase<false>;

// Leaves S for its parent: the content is R0, the closing token R1; the target
// takes S's context.
class COutRule : public TOutRuleBase<true>
{
public:
    using TOutRuleBase::TOutRuleBase;
    CState* Apply(const CToken& token) override;
};

// As COutRule, but the closing token joins the content region R0.
class COneRegionOutRule : public COutRule
{
public:
    using COutRule::COutRule;
    void AddOutToken(const CToken& token) override;
};

// Leaves for the parent and closes nothing: both pending records stay open.
class COutRuleNoRegion : public COneRegionOutRule
{
public:
    using COneRegionOutRule::COneRegionOutRule;
    CState* Apply(const CToken& token) override;
};

// As COneRegionOutRule; the target is the parent of the system's start state.
class COutToBaseRule : public COneRegionOutRule
{
public:
    using COneRegionOutRule::COneRegionOutRule;
    CState* GetTargetState(const CToken& token) override;
};

// As COutRule; the target is a given state.
class COutToStateRule : public COutRule
{
public:
    COutToStateRule(CTokenComparer* pComparer, CState* pTarget, CState* pState, CRegionMaker* pRegionMaker);
    CState* GetTargetState(const CToken& token) override;

protected:
    CState* m_pTargetState;
};

// As COutRule, then the parent processes the same token.
class CPhpOutRule : public COutRule
{
public:
    using COutRule::COutRule;
    CState* Apply(const CToken& token) override;
};

// The content becomes R0 (with ctx) and, as a copy, R1 (context 0); the token
// joins no region and the parent processes it.
class CPhpOutRule1 : public COutRule
{
public:
    using COutRule::COutRule;
    CState* Apply(const CToken& token) override;
};

// As CPhpOutRule1, but another given state processes the token.
class CPhpOutToStateRule : public COutRule
{
public:
    CPhpOutToStateRule(CTokenComparer* pComparer, CState* pOther, CState* pState, CRegionMaker* pRegionMaker);
    CState* Apply(const CToken& token) override;

protected:
    // The content as R0 with its copy as R1; the other state, told of the token first when
    // bTellEntry, processes it.
    CState* HandOver(const CToken& token, bool bTellEntry);

    CState* m_pOtherState;
};

// As CPhpOutToStateRule; the other state is told of the token first (OnEnter).
class CPhpOutToStateRuleWithEnter : public CPhpOutToStateRule
{
public:
    using CPhpOutToStateRule::CPhpOutToStateRule;
    CState* Apply(const CToken& token) override;
};

// Out rules that leave the target's context alone.
class CNoContextOutRule : public TOutRuleBase<false>
{
public:
    using TOutRuleBase::TOutRuleBase;
    void AddOutToken(const CToken& token) override = 0;
};

// The closing token joins R0; to the parent.
class CNoContextOneRegionOutRule : public CNoContextOutRule
{
public:
    using CNoContextOutRule::CNoContextOutRule;
    CState* Apply(const CToken& token) override;
    void AddOutToken(const CToken& token) override;
};

// The closing token goes to the second record; then the parent processes it.
class CNoContextExecuteOutRule : public CNoContextOutRule
{
public:
    using CNoContextOutRule::CNoContextOutRule;
    CState* Apply(const CToken& token) override;
    void AddOutToken(const CToken& token) override;
};

// Leaves pFromState (its S) when pFromState would accept the token as an entry:
// the state processes the token, and the machine goes to its parent.
class CNoContextOutFromState : public CStateRuleBase
{
public:
    CNoContextOutFromState(CState* pFromState, CRegionMaker* pRegionMaker);
    CState* Apply(const CToken& token) override;
};

// Enters the target when its OnEnter accepts the token: S's pending text closes,
// the token opens the target's first region (or is R1 alone); the target returns
// to S and takes the entry context.
class CEnterRule : public CStateRuleBase
{
public:
    CEnterRule(CState* pTarget, CState* pState, CRegionMaker* pRegionMaker,
               std::int64_t nContext = kOwnerContext);
    CState* Apply(const CToken& token) override;
    // The state the rule enters (it answers only a token that state's entry test takes).
    CState* GetEnteredState() const { return m_pTargetState; }

protected:
    // The entry: the token goes to the first pending record, or to the second.
    CState* Enter(const CToken& token, bool bTokenToSecond);
    std::uint32_t EnterContext() const;
    virtual CState* ReturnStateFor() const { return m_pState; }

    CState* m_pTargetState;
    std::int64_t m_nEnterContext;
};

// As CEnterRule, but the token goes to the second pending record and stays open.
class CEnterAddSecondTokenRule : public CEnterRule
{
public:
    using CEnterRule::CEnterRule;
    CState* Apply(const CToken& token) override;
};

// Enters with the token in R0; the target's return state and context stay.
class CEnterOneRegionRule : public CEnterRule
{
public:
    using CEnterRule::CEnterRule;
    CState* Apply(const CToken& token) override;
};

// As CEnterRule; the target returns to a given state.
class CDefParentEnterRule : public CEnterRule
{
public:
    CDefParentEnterRule(CState* pTarget, CState* pState, CState* pDefReturnState, CRegionMaker* pRegionMaker,
                        std::int64_t nContext = kOwnerContext);

protected:
    CState* ReturnStateFor() const override { return m_pDefReturnState; }

    CState* m_pDefReturnState;
};

// Enters the target and leaves the token pending, for the target to decide its region.
class CEnterErrorRule : public CStateRuleBase
{
public:
    CEnterErrorRule(CState* pTarget, CState* pState, CRegionMaker* pRegionMaker,
                    std::int64_t nContext = kOwnerContext);
    CState* Apply(const CToken& token) override;

protected:
    CState* m_pTargetState;
    std::int64_t m_nEnterContext;
};

// Ends a broken construct: the content as R0, the token alone as R1 (required);
// to the start state or to the parent.
class COutErrorRule : public CStateRuleBase
{
public:
    COutErrorRule(CTokenComparer* pComparer, CState* pState, CRegionMaker* pRegionMaker, bool bToStartState);
    ~COutErrorRule() override;
    CState* Apply(const CToken& token) override;

protected:
    CTokenComparer* m_pComparer;
    bool m_bToStartState;
};

// A sequence of comparers that must match consecutive tokens (a closing
// delimiter of several characters). A completed sequence leaves to the target.
class CComposeRuleOut : public CStateRuleBase
{
public:
    CComposeRuleOut(CState* pState, CRegionMaker* pRegionMaker);
    ~CComposeRuleOut() override;

    CState* Apply(const CToken& token) override;
    void Reset() override;
    void Feed(const CToken& token) override;
    virtual CState* GetTargetState();

    // Appends a step and rewinds.
    CComposeRuleOut* AddComparer(CTokenComparer* pComparer);
    // Before any step: R0, then R1; after a step: that step's region.
    CComposeRuleOut* AddRegion(ISynRegion* pRegion);

    std::size_t GetCurrentStep() const { return m_nCurrentStep; }
    // The first step's comparer (null when there is no step): before any step has matched,
    // only a token it matches is answered.
    const CTokenComparer* GetFirstComparer() const { return m_aSteps.empty() ? nullptr : m_aSteps.front().m_pComparer; }

protected:
    struct SStep
    {
        CTokenComparer* m_pComparer = nullptr;
        ISynRegion* m_pRegion = nullptr;
    };

    std::vector<SStep> m_aSteps;
    std::size_t m_nCurrentStep = 0;
    // Where each matched step's token began, whitespace included: when the
    // sequence slides one token on, the second record starts at the next one.
    std::vector<QM::Base::CTextPoint> m_aLeads;
};

// As CComposeRuleOut; the completed sequence answers a given state.
class CComposeRuleOutToFixedState : public CComposeRuleOut
{
public:
    CComposeRuleOutToFixedState(CState* pTarget, CState* pState, CRegionMaker* pRegionMaker);
    CState* GetTargetState() override;

protected:
    CState* m_pTargetState;
};

} // namespace QM::SyntaxParser
