#pragma once
// Lexer states. A state holds an ordered list of rules; the parser hands each
// token to the current state, whose first answering rule decides the next state
// and tells the region maker which text becomes which region. A states system
// creates all its states first, then calls BuildRules on each, so rules may
// point at any state of the system.

#include <cstdint>
#include <vector>

namespace QM::SyntaxParser
{

class CRegionMaker;
class CStateRuleBase;
class CStatesSystemBase;
class CToken;
class CTokenComparer;
class ISynRegion;
struct SStateRegion;
struct STextRun;

class CState
{
public:
    explicit CState(CStatesSystemBase* pStatesSystem);
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;

    // Deletes the rules and the entry comparers.
    virtual ~CState();
    // nPos -1 appends; 0 <= nPos < count inserts before that rule; anything else is a
    // CCriticalError and the rule is not adopted.
    virtual void AddRule(CStateRuleBase* pRule, int nPos = -1);
    // Sets the parent, adds the rules and the entry comparers.
    virtual void BuildRules() {}
    virtual CState* GetParentState() { return m_pParentState; }
    // The entry test: true at the first entry comparer that matches; the entry
    // listeners are fed the token.
    virtual bool OnEnter(const CToken& token);
    // Called on the state a rule has just answered.
    virtual void OnActivate() {}
    // The first answering rule decides; when none answers, CWorkError
    // "Parser States Error!!!".
    virtual CState* FindNextState(const CToken& token);
    // Flushes what the first rule keeps pending (the parser calls it after the last token).
    virtual void FlushRegion();
    // Takes ownership of a comparer; a plain state frees it at once.
    virtual void ReleaseComparer(CTokenComparer* pComparer);
    // Rewinds the rules' per-run parts (lexing restarts).
    virtual void ResetRules();
    // Whether a re-parse may restart at this record the state made: m_bRestart,
    // unless the state needs the record to tell (a PHP block resumes only where
    // its context leads back to the state it returns to).
    virtual bool CanRestartAt(const SStateRegion&) const { return m_bRestart; }
    // What the state takes as plain text now (see STextRun), a token beginning with chNever
    // left out of it; null when it takes none so. Asked only of a state with m_bMayRunText.
    virtual const STextRun* GetTextRun(wchar_t chNever) { return nullptr; }

    void ClearEnterTokens();
    void AddEnterToken(CTokenComparer* pComparer) { m_aEnterTokens.push_back(pComparer); }
    void AddListener(CStateRuleBase* pListener) { m_aListeners.push_back(pListener); }

    void SetParentState(CState* pParent) { m_pParentState = pParent; }
    CState* GetReturnState() const { return m_pReturnState; }
    void SetReturnState(CState* pState) { m_pReturnState = pState; }
    std::uint32_t GetContext() const { return m_nContext; }
    void SetContext(std::uint32_t nContext) { m_nContext = nContext; }
    CStatesSystemBase* GetStatesSystem() const { return m_pStatesSystem; }
    const std::vector<CStateRuleBase*>& GetRules() const { return m_aRules; }
    const std::vector<CTokenComparer*>& GetEnterTokens() const { return m_aEnterTokens; }

    int m_nValid = 10;
    // Whether a re-parse may restart at a region this state made: true unless the
    // state needs more than the region record (its state and context) to resume.
    bool m_bRestart = true;
    // Whether GetTextRun may answer (a state whose text grows by plain tokens): the parser asks
    // no other state.
    bool m_bMayRunText = false;

protected:
    std::vector<CStateRuleBase*> m_aRules;
    // Told of every token OnEnter accepts; not owned.
    std::vector<CStateRuleBase*> m_aListeners;
    std::vector<CTokenComparer*> m_aEnterTokens;
    CStatesSystemBase* m_pStatesSystem;
    CState* m_pParentState = nullptr;
    CState* m_pReturnState = nullptr;
    std::uint32_t m_nContext = 0;
};

// A quoted string that ends at the token that opened it: entered on an
// apostrophe or a quotation mark, it rebuilds its closing rule from that token.
class CStringState : public CState
{
public:
    CStringState(CStatesSystemBase* pStatesSystem, CRegionMaker* pRegionMaker);

    // Appends the rule that lets every other token grow the string; derived
    // states call it last.
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;

protected:
    CRegionMaker* m_pRegionMaker;
    ISynRegion* m_pStringRegion = nullptr;
    ISynRegion* m_pDelimiterRegion = nullptr;
};

// Whether the rule is a plain COutRule that ends at the token's quote (same kind and text)
// with the given regions: a string state entered on that quote may keep it.
bool ClosesAtQuote(const CStateRuleBase* pRule, const CToken& token, const ISynRegion* pBody,
                   const ISynRegion* pClose);

// A state nothing can enter.
class CFakeState : public CState
{
public:
    using CState::CState;
    bool OnEnter(const CToken&) override { return false; }
};

} // namespace QM::SyntaxParser
