#pragma once
// The states of the SCSS lexer. Each BuildRules lists the state's rules in the
// order they are asked and sets its parent; CSCSSStatesSystem makes every state
// before the first BuildRules, so rules may name any state.

#include "Synx/Components/State/SCSSStatesSystem.h"
#include "Synx/Components/State/StyleState.h"

namespace QM::SyntaxParser
{

using CSCSSState = TStyleState<CSCSSStatesSystem>;

// A state that returns to the body or the start state, whichever encloses it now.
class CSCSSSpecOutState : public CSCSSState
{
public:
    using CSCSSState::CSCSSState;
    CState* GetParentState() override { return m_pSys->GetBodyOrStart(); }
};

// A pseudo-class or pseudo-element: inside a body it goes on in the selector, so that a
// second one (".a:focus:before", "&:hover::after") is no property's ":" there; at the top
// level the start state reads selectors anyway.
class CSCSSPseudoState : public CSCSSState
{
public:
    using CSCSSState::CSCSSState;
    CState* GetParentState() override;
};

class CSCSSBaseState : public CSCSSState
{
public:
    explicit CSCSSBaseState(CSCSSStatesSystem* pSystem) : CSCSSState(pSystem, true) {}
    void BuildRules() override;
    // Parentheses and square brackets, then the rules.
    CState* FindNextState(const CToken& token) override;
};

// Inside braces; counts them, so that nested sets and property blocks return to it.
class CSCSSBodyState : public TBraceCountingState<CSCSSBaseState>
{
public:
    explicit CSCSSBodyState(CSCSSStatesSystem* pSystem) : TBraceCountingState(pSystem) {}
    void BuildRules() override;
};

#define QM_SCSS_STATE(Name, Base, bIdent)                                                                    \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Name(CSCSSStatesSystem* pSystem) : Base(pSystem, bIdent) {}                                 \
        void BuildRules() override;                                                                          \
    };

QM_SCSS_STATE(CSCSSSelectorState, CSCSSSpecOutState, true)
QM_SCSS_STATE(CSCSSSelectorDotState, CSCSSState, true)
QM_SCSS_STATE(CSCSSSelectorIDState, CSCSSState, true)
QM_SCSS_STATE(CSCSSSelectorPseudoClassState, CSCSSPseudoState, true)
QM_SCSS_STATE(CSCSSSelectorPseudoElementState, CSCSSPseudoState, true)
QM_SCSS_STATE(CSCSSBodyParamOrSelectorState, CSCSSState, true)
QM_SCSS_STATE(CSCSSBodyParamValueStartState, CSCSSState, true)
QM_SCSS_STATE(CSCSSBodyParamValueState, CSCSSState, true)
QM_SCSS_STATE(CSCSSBodyParentState, CSCSSState, false)
QM_SCSS_STATE(CSCSSCommentBeginState, CSCSSSpecOutState, true)
QM_SCSS_STATE(CSCSSParamValueCommentBeginState, CSCSSState, false)
QM_SCSS_STATE(CSCSSAtState, CSCSSSpecOutState, true)
QM_SCSS_STATE(SCSSSelectorAttributeState, CSCSSState, true)
QM_SCSS_STATE(SCSSSelectorValueState, CSCSSState, true)
QM_SCSS_STATE(CSCSSVarDollarState, CSCSSSpecOutState, true)
QM_SCSS_STATE(CSCSSVarNameState, CSCSSSpecOutState, false)
QM_SCSS_STATE(CSCSSVarValueState, CSCSSSpecOutState, false)
QM_SCSS_STATE(CSCSSInterpolationBodyState, CSCSSSpecOutState, false)
QM_SCSS_STATE(CSCSSInterpolationVariableState, CSCSSState, false)

#undef QM_SCSS_STATE

// The first character of a two-character attribute operator ("~=", "|=" ...).
class SCSSSelectorAttrEqState : public CSCSSState
{
public:
    explicit SCSSSelectorAttrEqState(CSCSSStatesSystem* pSystem) : CSCSSState(pSystem, true) {}
    void BuildRules() override;
    CState* FindNextState(const CToken& token) override;
};

class CSCSSBodyInValueState : public TBracesInValueState<CSCSSStatesSystem>
{
public:
    using TBracesInValueState::TBracesInValueState;
};

class CSCSSStringInValueState : public TStringInValueState<CSCSSStatesSystem>
{
public:
    using TStringInValueState::TStringInValueState;
};

class CSCSSStringInValueBackSlashState : public CSCSSState
{
public:
    explicit CSCSSStringInValueBackSlashState(CSCSSStatesSystem* pSystem) : CSCSSState(pSystem, false) {}
    void BuildRules() override;
    // Makes the string state the one the escape returns to.
    virtual void BindStringState();
};

class CSCSSCommentContentState : public TCommentContentState<CSCSSSpecOutState>
{
public:
    explicit CSCSSCommentContentState(CSCSSStatesSystem* pSystem) : TCommentContentState(pSystem, true) {}
};

class CSCSSParamValueCommentContentState : public TCommentContentState<CSCSSState>
{
public:
    explicit CSCSSParamValueCommentContentState(CSCSSStatesSystem* pSystem)
        : TCommentContentState(pSystem, false)
    {
    }
    void BuildRules() override;
};

} // namespace QM::SyntaxParser
