#pragma once
// The states of the LESS lexer. Each BuildRules lists the state's rules in the
// order they are asked and sets its parent; CLESSStatesSystem makes every state
// before the first BuildRules, so rules may name any state.

#include "Synx/Components/State/LESSStatesSystem.h"
#include "Synx/Components/State/StyleState.h"

namespace QM::SyntaxParser
{

using CLESSState = TStyleState<CLESSStatesSystem>;

// A state that returns to the body or base state, whichever encloses it now.
class CLESSSpecOutState : public CLESSState
{
public:
    using CLESSState::CLESSState;
    CState* GetParentState() override { return m_pSys->GetBodyOrBase(); }
};

// ---- top level, selectors and rule sets ---------------------------------------------------

class CLESSBaseState : public CLESSState
{
public:
    explicit CLESSBaseState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, true) {}
    void BuildRules() override;
    // Brackets outside declarations, then the rules.
    CState* FindNextState(const CToken& token) override;
};

// Inside a rule set's braces; counts them, so that nested sets return to it.
class CLESSBodyState : public TBraceCountingState<CLESSBaseState>
{
public:
    explicit CLESSBodyState(CLESSStatesSystem* pSystem) : TBraceCountingState(pSystem) {}
    void BuildRules() override;
};

// The rest of a selector after a simple selector.
class CLESSSelectorState : public CLESSSpecOutState
{
public:
    explicit CLESSSelectorState(CLESSStatesSystem* pSystem) : CLESSSpecOutState(pSystem, true) {}
    void BuildRules() override;
};

class CLESSSelectorDotState : public CLESSState
{
public:
    explicit CLESSSelectorDotState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, true) {}
    void BuildRules() override;
};

class CLESSSelectorIDState : public CLESSState
{
public:
    explicit CLESSSelectorIDState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, true) {}
    void BuildRules() override;
};

// A pseudo-class or pseudo-element: inside a body it goes on in the selector, so that a
// second one (".a:focus:before", "&:hover::after") is no property's ":" there; at the top
// level the base state reads selectors anyway.
class CLESSPseudoState : public CLESSState
{
public:
    using CLESSState::CLESSState;
    CState* GetParentState() override;
};

class CLESSSelectorPseudoClassState : public CLESSPseudoState
{
public:
    explicit CLESSSelectorPseudoClassState(CLESSStatesSystem* pSystem) : CLESSPseudoState(pSystem, true) {}
    void BuildRules() override;
};

class CLESSSelectorPseudoElementState : public CLESSPseudoState
{
public:
    explicit CLESSSelectorPseudoElementState(CLESSStatesSystem* pSystem) : CLESSPseudoState(pSystem, true) {}
    void BuildRules() override;
};

// An identifier inside a body, held until the next token tells a property from a selector.
class CLESSBodyParamOrSelectorState : public CLESSState
{
public:
    explicit CLESSBodyParamOrSelectorState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, true) {}
    void BuildRules() override;
};

// After "&", the parent selector.
class CLESSBodyParentState : public CLESSState
{
public:
    explicit CLESSBodyParentState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, false) {}
    void BuildRules() override;
};

class LESSSelectorAttributeState : public CLESSState
{
public:
    explicit LESSSelectorAttributeState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, true) {}
    void BuildRules() override;
};

class LESSSelectorAttrEqState : public CLESSState
{
public:
    explicit LESSSelectorAttrEqState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, true) {}
    void BuildRules() override;
    CState* FindNextState(const CToken& token) override;
};

class LESSSelectorValueState : public CLESSState
{
public:
    explicit LESSSelectorValueState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, true) {}
    void BuildRules() override;
};

// ---- declarations, variables, interpolation and comments ----------------------------------

// Right after the colon of a declaration: "{" opens a nested body, anything else a value.
class CLESSBodyParamValueStartState : public CLESSState
{
public:
    explicit CLESSBodyParamValueStartState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, true) {}
    void BuildRules() override;
};

class CLESSBodyParamValueState : public CLESSState
{
public:
    explicit CLESSBodyParamValueState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, true) {}
    void BuildRules() override;
};

// Braces inside a value, counted up to the one that closes the first.
class CLESSBodyInValueState : public TBracesInValueState<CLESSStatesSystem>
{
public:
    using TBracesInValueState::TBracesInValueState;
};

class CLESSStringInValueState : public TStringInValueState<CLESSStatesSystem>
{
public:
    using TStringInValueState::TStringInValueState;
};

class CLESSStringInValueBackSlashState : public CLESSState
{
public:
    explicit CLESSStringInValueBackSlashState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, false) {}
    void BuildRules() override;
};

class CLESSCommentBeginState : public CLESSSpecOutState
{
public:
    explicit CLESSCommentBeginState(CLESSStatesSystem* pSystem) : CLESSSpecOutState(pSystem, true) {}
    void BuildRules() override;
};

class CLESSCommentContentState : public TCommentContentState<CLESSSpecOutState>
{
public:
    explicit CLESSCommentContentState(CLESSStatesSystem* pSystem) : TCommentContentState(pSystem, true) {}
};

class CLESSParamValueCommentBeginState : public CLESSState
{
public:
    explicit CLESSParamValueCommentBeginState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, false) {}
    void BuildRules() override;
};

class CLESSParamValueCommentContentState : public TCommentContentState<CLESSState>
{
public:
    explicit CLESSParamValueCommentContentState(CLESSStatesSystem* pSystem)
        : TCommentContentState(pSystem, false)
    {
    }
    void BuildRules() override;
};

class CLESSAtState : public CLESSSpecOutState
{
public:
    explicit CLESSAtState(CLESSStatesSystem* pSystem) : CLESSSpecOutState(pSystem, true) {}
    void BuildRules() override;
};

class CLESSVarNameState : public CLESSSpecOutState
{
public:
    explicit CLESSVarNameState(CLESSStatesSystem* pSystem) : CLESSSpecOutState(pSystem, false) {}
    void BuildRules() override;
};

class CLESSVarValueState : public CLESSSpecOutState
{
public:
    explicit CLESSVarValueState(CLESSStatesSystem* pSystem) : CLESSSpecOutState(pSystem, false) {}
    void BuildRules() override;
};

class CLESSInterpolationBodyState : public CLESSSpecOutState
{
public:
    explicit CLESSInterpolationBodyState(CLESSStatesSystem* pSystem) : CLESSSpecOutState(pSystem, false) {}
    void BuildRules() override;
};

class CLESSInterpolationVariableState : public CLESSState
{
public:
    explicit CLESSInterpolationVariableState(CLESSStatesSystem* pSystem) : CLESSState(pSystem, false) {}
    void BuildRules() override;
};

} // namespace QM::SyntaxParser
