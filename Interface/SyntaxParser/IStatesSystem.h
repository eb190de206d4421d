#pragma once
// A states system: the lexer state machine of one language (or of several
// joined). The language parser drives it token by token from its start state;
// plug-ins hand their own systems to a parser through IParser::AddStatesSystem
// or the base parser constructor.

#include <cstdint>

namespace QM::SyntaxParser
{

class CRegionMaker;
class CState;
class CToken;
class CTokenizer;
struct SStateRegion;

class CStatesSystemBase
{
public:
    CStatesSystemBase() = default;
    CStatesSystemBase(const CStatesSystemBase&) = delete;
    CStatesSystemBase& operator=(const CStatesSystemBase&) = delete;

    // Deletes every state the system made.
    virtual ~CStatesSystemBase() { m_nValid = 100; }
    virtual CState* GetStartState() = 0;
    // The tokenizer of the parser that drives the system (its "active object").
    virtual void SetActiveObject(CTokenizer* pTokenizer) = 0;
    // For systems made before their parser (plug-in lexers); the library's own
    // systems get their region maker at construction and ignore this.
    virtual void SetRegionMaker(CRegionMaker* pRegionMaker) = 0;
    // A parse (re)starts in pState at the region record pRegion, or from the
    // beginning (both null).
    virtual void OnRegionChange(CState* pState, const SStateRegion* pRegion) = 0;
    // Attaches an extra system (a plug-in lexer) to this one.
    virtual void AddStatesSystem(CStatesSystemBase* pSystem) = 0;
    // Asked of an attached system: the state to enter from the host's start state.
    virtual CState* GetEntryState(CState* pHostStart) = 0;
    // The state whose context value a region record carries; null when the
    // system has none for it.
    virtual CState* GetStateForRegion(std::uint32_t nContext) = 0;
    // Whether the parser asks InterceptToken before the current state, for every
    // token (read once, as the parser takes the system).
    virtual bool InterceptsTokens() const { return false; }
    // The state the system moves to when it takes the token itself, before pState
    // sees it; null lets pState decide. For what no single state can: a PHP block
    // may begin inside any state of the languages a PHP page holds.
    virtual CState* InterceptToken(CState* pState, const CToken& token) { return nullptr; }
    // The tokens InterceptToken may act on, read with InterceptsTokens: unless every token, it
    // answers null and changes nothing for a token whose state's context has none of
    // nContextBits and that is not the one punctuation character chPunct. The parser asks it
    // of those tokens only, without a call for the others (nearly all of them).
    struct SInterceptFilter
    {
        bool bEveryToken = true;
        std::uint32_t nContextBits = 0;
        wchar_t chPunct = 0;
    };
    virtual SInterceptFilter GetInterceptFilter() const { return {}; }

    int m_nValid = 10;
};

} // namespace QM::SyntaxParser
