#pragma once
// The states of the JavaScript lexer. Most stay current for one token: they
// look at the next token, close what is pending and let the base state process
// that token. Strings, comments and regular expressions take every token until
// their end.

#include "Lib/SynxBase/States.h"
#include "Synx/Components/State/JSStatesSystem.h"

namespace QM::SyntaxParser
{

class CRuleList;
class CTokenComparer;

class CJSState : public CState
{
public:
    // With the identifier hook, each time a rule answers with the state the next
    // token is read as one identifier when it can be.
    CJSState(CJSStatesSystem* pSystem, bool bIdentHook)
        : CState(pSystem), m_pSys(pSystem), L(pSystem->L), m_bIdentHook(bIdentHook)
    {
    }
    void OnActivate() override;
    // Processes the token (Process) and, when no other JavaScript state is
    // processing it already, tells the system which token was read, so a "/"
    // that follows can be told apart as a regular expression or a division.
    CState* FindNextState(const CToken& token) final;

protected:
    // The step of the state; by default the first answering rule.
    virtual CState* Process(const CToken& token);
    CRuleList Rules();
    // Closes what is pending as pPending and the token alone as pToken.
    void CloseWithToken(const CToken& token, ISynRegion* pPending, ISynRegion* pToken,
                        std::uint32_t nContext);

    CJSStatesSystem* m_pSys;
    const SJsLabels& L;
    bool m_bIdentHook;
};

#define QM_JS_STATE(Name, Hook)                                                                              \
    class Name : public CJSState                                                                             \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Name(CJSStatesSystem* pSystem) : CJSState(pSystem, Hook) {}                                 \
        void BuildRules() override;                                                                          \
    };

QM_JS_STATE(CJSNewState, true)
QM_JS_STATE(CJSEqualState, true)
QM_JS_STATE(CJSVarDeclState, true)
QM_JS_STATE(CJSVarNameState, false)
QM_JS_STATE(CJSRegexpState, false)
QM_JS_STATE(CJSRegexpClassState, false)
QM_JS_STATE(CJSRegexpEndState, false)
QM_JS_STATE(CJSFuncNameState, false)
QM_JS_STATE(CJSFuncStartParamState, false)
QM_JS_STATE(CJSFuncParamState, false)
QM_JS_STATE(CJSFuncState, true)
QM_JS_STATE(CJSVarNameInFuncState, false)
QM_JS_STATE(CJSVarEqualInFuncState, true)
QM_JS_STATE(CJSCloseBracketState, false)
QM_JS_STATE(CJSCloseTagState, false)
QM_JS_STATE(CJSCloseScriptState, false)

#undef QM_JS_STATE

// A "/" where an expression may begin: a regular expression, or a comment when
// "/" or "*" follows glued. It accepts the "/" only where the last significant
// token lets an expression begin.
class CJSRegexpStartState : public CJSState
{
public:
    explicit CJSRegexpStartState(CJSStatesSystem* pSystem) : CJSState(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;
};

// After a backslash in a regular expression or in one of its "[...]" classes:
// the token glued to it is escaped ("\/" and "\]" end nothing) and the
// expression (or class) goes on.
class CJSRegexpBackSlashState : public CJSState
{
public:
    CJSRegexpBackSlashState(CJSStatesSystem* pSystem, bool bInClass)
        : CJSState(pSystem, false), m_bInClass(bInClass)
    {
    }
    void BuildRules() override;

private:
    bool m_bInClass;
};

// A template literal: text up to the closing backquote, escapes, and "${" that
// opens code, which runs to its matching "}" and may hold templates again.
class CJSTemplateState : public CJSState
{
public:
    explicit CJSTemplateState(CJSStatesSystem* pSystem) : CJSState(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;
    void ResetRules() override;
    void FlushRegion() override;

protected:
    CState* Process(const CToken& token) override;

private:
    bool m_bEscape = false;
    bool m_bDollar = false;
};

// The code of a "${...}" in a template literal: plain code with its brackets
// counted and its strings skipped, up to the "}" that closes it.
class CJSTemplateCodeState : public CJSState
{
public:
    explicit CJSTemplateCodeState(CJSStatesSystem* pSystem) : CJSState(pSystem, false) {}
    void ResetRules() override;
    void FlushRegion() override;

protected:
    CState* Process(const CToken& token) override;

private:
    wchar_t m_chQuote = 0;
    bool m_bEscape = false;
};

// A name: a call when "(" follows. A name that ends the text is no call.
class CJSVarOrFunCallState : public CJSState
{
public:
    explicit CJSVarOrFunCallState(CJSStatesSystem* pSystem) : CJSState(pSystem, false) {}
    void BuildRules() override;
    void FlushRegion() override;
};

// After "/" outside an expression: a comment when "/" or "*" follows, else a
// division. A "/" that ends the text is a division.
class CJSCommentBeginState : public CJSState
{
public:
    explicit CJSCommentBeginState(CJSStatesSystem* pSystem) : CJSState(pSystem, false) {}
    void BuildRules() override;
    void FlushRegion() override;
};

// "(", "," and ":": after them a "/" begins a regular expression.
class CJSPunctState : public CJSState
{
public:
    CJSPunctState(CJSStatesSystem* pSystem, const wchar_t* szPunct, ISynRegion* pRegion)
        : CJSState(pSystem, true), m_szPunct(szPunct), m_pRegion(pRegion)
    {
    }
    void BuildRules() override;

private:
    const wchar_t* m_szPunct;
    ISynRegion* m_pRegion;
};

class CJSRoundBrState : public CJSPunctState
{
public:
    explicit CJSRoundBrState(CJSStatesSystem* p) : CJSPunctState(p, L"(", p->L.m_pOpenBracket) {}
};
class CJSCommaState : public CJSPunctState
{
public:
    explicit CJSCommaState(CJSStatesSystem* p) : CJSPunctState(p, L",", p->L.m_pComma) {}
};
class CJSColonState : public CJSPunctState
{
public:
    explicit CJSColonState(CJSStatesSystem* p) : CJSPunctState(p, L":", p->L.m_pColon) {}
};

// A string ends only at the quote that opened it.
class CJSStringState : public CJSState
{
public:
    explicit CJSStringState(CJSStatesSystem* pSystem) : CJSState(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;

protected:
    void BuildStringRules(CState* pParent, CState* pBackSlash);
};

class CJSStringInFuncState : public CJSStringState
{
public:
    using CJSStringState::CJSStringState;
    void BuildRules() override;
};

// After a backslash in a string: an escaped backslash or quote stays in it.
class CJSStringBackSlashState : public CJSState
{
public:
    explicit CJSStringBackSlashState(CJSStatesSystem* pSystem) : CJSState(pSystem, false) {}
    void BuildRules() override;
    // The string state this escape belongs to.
    virtual void SetStringParent();

protected:
    CState* m_pString = nullptr;
};

class CJSStringBackSlashInFuncState : public CJSStringBackSlashState
{
public:
    using CJSStringBackSlashState::CJSStringBackSlashState;
    void SetStringParent() override;
};

// A comment's text: a line comment after "//", a block comment after "/*".
class CJSCommentContentState : public CJSState
{
public:
    explicit CJSCommentContentState(CJSStatesSystem* pSystem) : CJSState(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;
};

// A default value of a parameter; one level of parentheses in it is tracked, so
// "," and ")" inside belong to the value.
class CJSVarDefaultInFuncState : public CJSState
{
public:
    explicit CJSVarDefaultInFuncState(CJSStatesSystem* pSystem) : CJSState(pSystem, false) {}
    void BuildRules() override;
    void ResetRules() override;

protected:
    CState* Process(const CToken& token) override;

private:
    int m_nParenthesis = 0;
};

// The opening quote of JavaScript in an attribute value, handed over by the
// embedder; processing the token after "javascript:" passes it to the end state.
class CJSInlineStartState : public CJSState
{
public:
    explicit CJSInlineStartState(CJSStatesSystem* pSystem) : CJSState(pSystem, false) {}
    ~CJSInlineStartState() override;
    void BuildRules() override;
    void ReleaseComparer(CTokenComparer* pComparer) override;

protected:
    CState* Process(const CToken& token) override;

private:
    CTokenComparer* m_pQuote = nullptr;
};

// The closing quote of inline JavaScript: it accepts only that quote, and
// nothing outside an attribute value.
class CJSInlineEndState : public CJSState
{
public:
    explicit CJSInlineEndState(CJSStatesSystem* pSystem);
    ~CJSInlineEndState() override;
    void BuildRules() override;
    void ReleaseComparer(CTokenComparer* pComparer) override;

protected:
    CState* Process(const CToken& token) override;

private:
    CTokenComparer* m_pApostrophe;
    CTokenComparer* m_pQuote;
};

class CJSBaseState : public CJSState
{
public:
    explicit CJSBaseState(CJSStatesSystem* pSystem);
    ~CJSBaseState() override;
    void BuildRules() override;
    // Entered by an embedder on a keyword, the keyword is closed as one when the
    // next token arrives.
    bool OnEnter(const CToken& token) override;
    void ResetRules() override;
    // A re-parse may resume here only at a ";" or a bracket: the token that
    // begins such a record is read alike whatever came before it, while a "/"
    // elsewhere depends on the token before the record.
    bool CanRestartAt(const SStateRegion& region) const override;

protected:
    CState* Process(const CToken& token) override;

private:
    CState* Step(const CToken& token);

    CTokenComparer* m_pKeywordNoCase;
    int m_nKeyword = 0;
};

} // namespace QM::SyntaxParser
