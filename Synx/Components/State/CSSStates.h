#pragma once
// The states of the CSS lexer. Each state's BuildRules lists its rules in the
// order they are asked (the first that answers wins) and sets its parent, the
// state its out rules lead to. CCSSStatesSystem creates them all before any
// BuildRules, so rules may point at any state.

#include "Synx/Components/State/CSSStatesSystem.h"
#include "Synx/Components/State/StyleState.h"

namespace QM::SyntaxParser
{

// A CSS state, with the style-sheet states' identifier hook.
class CCSSStateBase : public TStyleState<CCSSStatesSystem>
{
public:
    using TStyleState::TStyleState;

protected:
    // The shared quote pairing of a style attribute: puts the two string-in-value
    // states' entry quotes back, or lets them open on one quote only.
    void SetValueStringQuotes(const wchar_t* szOnly);
};

// ---- selectors ------------------------------------------------------------------------------

// Outside declaration blocks: selectors, and the dispatch to every other construct.
class CCSSBaseState : public CCSSStateBase
{
public:
    explicit CCSSBaseState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
    // "(", ")" and "]" are coloured as brackets on their own, before any rule.
    CState* FindNextState(const CToken& token) override;
};

class CCSSSelectorDotState : public CCSSStateBase
{
public:
    explicit CCSSSelectorDotState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
};

class CCSSSelectorNumberState : public CCSSStateBase
{
public:
    explicit CCSSSelectorNumberState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
};

class CCSSSelectorIDState : public CCSSStateBase
{
public:
    explicit CCSSSelectorIDState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
};

class CCSSSelectorPseudoClassState : public CCSSStateBase
{
public:
    explicit CCSSSelectorPseudoClassState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
};

class CCSSSelectorPseudoElementState : public CCSSStateBase
{
public:
    explicit CCSSSelectorPseudoElementState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
};

class CSSSelectorAttributeState : public CCSSStateBase
{
public:
    explicit CSSSelectorAttributeState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
};

// The first character of a two-character attribute operator ("~=", "|=" ...).
class CSSSelectorAttrEqState : public CCSSStateBase
{
public:
    explicit CSSSelectorAttrEqState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
    CState* FindNextState(const CToken& token) override;
};

class CSSSelectorValueState : public CCSSStateBase
{
public:
    explicit CSSSelectorValueState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
};

// ---- declarations ---------------------------------------------------------------------------

class CCSSBodyState : public CCSSBaseState
{
public:
    explicit CCSSBodyState(CCSSStatesSystem* pSystem) : CCSSBaseState(pSystem) {}
    void BuildRules() override;
};

// A property name, coloured when the next token arrives.
class CCSSBodyParamState : public CCSSStateBase
{
public:
    explicit CCSSBodyParamState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
};

// A property value: everything up to ";" or "}" is one region.
class CCSSBodyParamValueState : public CCSSStateBase
{
public:
    explicit CCSSBodyParamValueState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
};

// A string inside a value; it ends at the quote it began with.
class CCSSStringInValueState : public CCSSStateBase
{
public:
    explicit CCSSStringInValueState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;
    // Also gives the state back both entry quotes.
    void ResetRules() override;
    // Both quotes open a string, or only the one given.
    void SetQuotes(const wchar_t* szOnly);

protected:
    CState* ValueState() const;
};

class CCSSStringInValueBackSlashState : public CCSSStateBase
{
public:
    explicit CCSSStringInValueBackSlashState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
    // Makes the string the state returns to its parent.
    virtual void BindStringState();
};

// ---- CSS in a style attribute ---------------------------------------------------------------

// The opening quote of the attribute; pairs the quotes for what follows.
class CSSInlineStartState : public CCSSStateBase
{
public:
    explicit CSSInlineStartState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;
};

// Never current: it processes the attribute's closing quote for the state that met it.
class CSSInlineEndState : public CCSSStateBase
{
public:
    explicit CSSInlineEndState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;
    // Keeps the comparer as its only entry: the quote that opened the attribute.
    void ReleaseComparer(CTokenComparer* pComparer) override;
};

class CCSSInlineBodyState : public CCSSBodyState
{
public:
    explicit CCSSInlineBodyState(CCSSStatesSystem* pSystem) : CCSSBodyState(pSystem) {}
    void BuildRules() override;
};

class CCSSInlineBodyParamState : public CCSSBodyParamState
{
public:
    explicit CCSSInlineBodyParamState(CCSSStatesSystem* pSystem) : CCSSBodyParamState(pSystem) {}
    void BuildRules() override;
};

class CCSSInlineBodyParamValueState : public CCSSBodyParamValueState
{
public:
    explicit CCSSInlineBodyParamValueState(CCSSStatesSystem* pSystem) : CCSSBodyParamValueState(pSystem) {}
    void BuildRules() override;
};

class CCSSInlineStringInValueState : public CCSSStringInValueState
{
public:
    explicit CCSSInlineStringInValueState(CCSSStatesSystem* pSystem) : CCSSStringInValueState(pSystem) {}
    void BuildRules() override;
};

class CCSSInlineStringInValueBackSlashState : public CCSSStringInValueBackSlashState
{
public:
    explicit CCSSInlineStringInValueBackSlashState(CCSSStatesSystem* pSystem)
        : CCSSStringInValueBackSlashState(pSystem)
    {
    }
    void BuildRules() override;
    void BindStringState() override;
};

// ---- comments -------------------------------------------------------------------------------

// After "/": a "*" glued to it begins a comment, anything else goes back.
class CCSSCommentBeginState : public CCSSStateBase
{
public:
    explicit CCSSCommentBeginState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;

protected:
    // The content state it enters and the state it returns to.
    virtual CState* Content() const;
    virtual CState* Parent() const;
};

class CCSSCommentContentState : public CCSSStateBase
{
public:
    explicit CCSSCommentContentState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;

protected:
    virtual CState* Parent() const;
};

class CCSSBodyCommentBeginState : public CCSSCommentBeginState
{
public:
    using CCSSCommentBeginState::CCSSCommentBeginState;

protected:
    CState* Content() const override;
    CState* Parent() const override;
};

class CCSSBodyCommentContentState : public CCSSCommentContentState
{
public:
    using CCSSCommentContentState::CCSSCommentContentState;

protected:
    CState* Parent() const override;
};

class CCSSParamValueCommentBeginState : public CCSSCommentBeginState
{
public:
    using CCSSCommentBeginState::CCSSCommentBeginState;

protected:
    CState* Content() const override;
    CState* Parent() const override;
};

class CCSSParamValueCommentContentState : public CCSSCommentContentState
{
public:
    using CCSSCommentContentState::CCSSCommentContentState;

protected:
    CState* Parent() const override;
};

class CCSSAtRuleCommentBeginState : public CCSSCommentBeginState
{
public:
    using CCSSCommentBeginState::CCSSCommentBeginState;

protected:
    CState* Content() const override;
    CState* Parent() const override;
};

class CCSSAtRuleCommentContentState : public CCSSCommentContentState
{
public:
    using CCSSCommentContentState::CCSSCommentContentState;

protected:
    CState* Parent() const override;
};

// ---- at-rules -------------------------------------------------------------------------------

class CCSSAtState : public CCSSStateBase
{
public:
    explicit CCSSAtState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, true) {}
    void BuildRules() override;
};

class CCSSAtRuleState : public CCSSBaseState
{
public:
    explicit CCSSAtRuleState(CCSSStatesSystem* pSystem) : CCSSBaseState(pSystem) {}
    void BuildRules() override;
};

class CCSSMediaState : public CCSSBaseState
{
public:
    explicit CCSSMediaState(CCSSStatesSystem* pSystem) : CCSSBaseState(pSystem) {}
    void BuildRules() override;
};

class CCSSKeyframesState : public CCSSBaseState
{
public:
    explicit CCSSKeyframesState(CCSSStatesSystem* pSystem) : CCSSBaseState(pSystem) {}
    void BuildRules() override;
};

// A string in an at-rule; it ends at the quote it began with.
class CCSSStringState : public CCSSStateBase
{
public:
    explicit CCSSStringState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;
};

class CCSSStringBackSlashState : public CCSSStateBase
{
public:
    explicit CCSSStringBackSlashState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
    virtual void BindStringState();
};

// ---- leaving CSS ----------------------------------------------------------------------------

// "<": "</style" ends CSS, "<?" may begin PHP.
class CCSSCloseBracketState : public CCSSStateBase
{
public:
    explicit CCSSCloseBracketState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
};

class CCSSCloseTagState : public CCSSStateBase
{
public:
    explicit CCSSCloseTagState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
};

// After "</style": its parent (an embedder's closing-tag state) goes on. The
// CSS is over, also that of a style attribute whose quote never came.
class CCSSCloseStyleState : public CCSSStateBase
{
public:
    explicit CCSSCloseStyleState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;
};

// "<" inside a value: it stays in the value unless PHP begins there.
class CSSOpenTagBr : public CCSSStateBase
{
public:
    explicit CSSOpenTagBr(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
};

// "<?" inside CSS under the XML/PHP system; its parent is the PHP base state.
class CCSSPhpBeginQuestMarkState : public CCSSStateBase
{
public:
    explicit CCSSPhpBeginQuestMarkState(CCSSStatesSystem* pSystem) : CCSSStateBase(pSystem, false) {}
    void BuildRules() override;
    // First makes the PHP block return to the CSS state where "<" began.
    CState* FindNextState(const CToken& token) override;
};

} // namespace QM::SyntaxParser
