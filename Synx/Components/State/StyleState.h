#pragma once
// The base of the states of the style-sheet machines: the CSS identifier hook,
// the rule list of the state, and the closers that strings and comments rebuild
// from the token that opened them.

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/CSSFamilySystem.h"

#include <string>

namespace QM::SyntaxParser
{

template <class TSystem> class TStyleState : public CState
{
public:
    // With the identifier hook, each time a rule answers with the state the next
    // token is read as a CSS identifier when it can be.
    TStyleState(TSystem* pSystem, bool bIdentHook)
        : CState(pSystem), m_pSys(pSystem), L(*pSystem->m_pLabels), m_bIdentHook(bIdentHook)
    {
    }

    void OnActivate() override
    {
        if (m_bIdentHook)
            m_pSys->ArmCSSIdent();
    }

protected:
    CRuleList Rules() { return CRuleList(this, m_pSys->GetRegionMaker()); }

    // Outside declarations "(", ")" and "]" are coloured as brackets on their own,
    // before any rule: what is pending closes as plain text, then the bracket. The
    // records carry the state's context like every other record of the state, so
    // a re-parse resuming at a bracket finds the context a full parse had.
    bool ColourBracket(const CToken& token)
    {
        if (token.GetType() != TokenPunct)
            return false;
        const std::wstring_view sText = token.GetText();
        ISynRegion* pBracket = sText == L"("                      ? L.m_pCOpenBracket
                               : (sText == L")" || sText == L"]") ? L.m_pCCloseBracket
                                                                  : nullptr;
        if (!pBracket)
            return false;
        CRegionMaker* pMaker = m_pSys->GetRegionMaker();
        pMaker->CloseRegions(L.m_aCBase[1], nullptr, GetContext());
        pMaker->ExtendFirstRegion(token);
        pMaker->CloseRegions(pBracket, nullptr, GetContext());
        return true;
    }

    // The step of the states that colour brackets outside declarations: a bracket
    // on its own, else the rules; then the identifier hook for the next token.
    // The hook runs only once the token is used: arming replaces the token-class
    // object, which may be the very one this token is (after an embedder's
    // restart at a markup record the XML-name class is installed). The state
    // answered still has the last word on the class, as when the hook ran first.
    CState* FindNextStateWithBrackets(const CToken& token)
    {
        CState* pNext = ColourBracket(token) ? this : CState::FindNextState(token);
        OnActivate();
        if (pNext != this)
            pNext->OnActivate();
        return pNext;
    }

    // A string ends only at the quote that opened it: the first rule becomes a
    // closer on a copy of that token, which leaves the string's text pending.
    void RebuildStringCloser(const CToken& token, ISynRegion* pValue)
    {
        if (m_aRules.empty())
            throw QM::Base::CCriticalError(std::string("m_aRules.size()"), __LINE__, __FILE__);
        CStateRuleBase* pClose =
            new COutRuleNoRegion(new CTokenComparer(token), this, m_pSys->GetRegionMaker());
        pClose->AddRegion(pValue);
        ReplaceRule(0, pClose);
    }

    // A comment opened by "*" ends at "*" and a glued "/" (the text is pText, the
    // closer pCloser); one opened by a second "/" ends at the line break (pText,
    // and pLineEnd for the break).
    void RebuildCommentRules(const CToken& token, ISynRegion* pText, ISynRegion* pCloser,
                             ISynRegion* pLineEnd)
    {
        if (m_aRules.size() < 2)
            throw QM::Base::CCriticalError(std::string("m_aRules.size()"), __LINE__, __FILE__);
        CRegionMaker* pMaker = m_pSys->GetRegionMaker();
        ReplaceRule(0, MakeCommentCloser(this, pMaker, token, pText, pCloser, pLineEnd));
        ReplaceRule(1, new CSimpleRule(new CAllTokenComparer, this, pMaker));
    }

    TSystem* m_pSys;
    const SCssLabels& L;
    bool m_bIdentHook;

private:
    void ReplaceRule(std::size_t n, CStateRuleBase* pRule)
    {
        delete m_aRules[n];
        m_aRules[n] = pRule;
    }
};

// The brace level of a state that "{" enters: entering adds a level; the level
// is gone with the rules.
template <class TBase> class TBraceDepthState : public TBase
{
public:
    using TBase::TBase;

    bool OnEnter(const CToken& token) override
    {
        if (!CState::OnEnter(token))
            return false;
        ++m_nDepth;
        return true;
    }
    void ResetRules() override
    {
        m_nDepth = 0;
        CState::ResetRules();
    }
    int GetDepth() const { return m_nDepth; }

protected:
    int m_nDepth = 0;
};

// A body that counts its braces (LESS and SCSS rule sets): "}" takes a level
// away before the rules decide, and while levels remain the body is its own
// parent, so nested sets return to it.
template <class TBase> class TBraceCountingState : public TBraceDepthState<TBase>
{
public:
    using TBraceDepthState<TBase>::TBraceDepthState;

    CState* GetParentState() override { return this->m_nDepth > 0 ? this : this->m_pParentState; }
    CState* FindNextState(const CToken& token) override
    {
        if (token.GetType() == TokenPunct && token.GetText() == L"}")
            --this->m_nDepth;
        return TBase::FindNextState(token);
    }
};

// Braces inside a value, counted up to the one that closes the first: inner
// closing braces keep the state without asking any rule.
template <class TSystem> class TBracesInValueState : public TBraceDepthState<TStyleState<TSystem>>
{
public:
    explicit TBracesInValueState(TSystem* pSystem) : TBraceDepthState<TStyleState<TSystem>>(pSystem, false) {}

    void BuildRules() override
    {
        this->SetParentState(this->m_pSys->m_pBodyParamValue);
        this->AddEnterToken(StyleTokens::Punct(L"{"));
        CRuleList r = this->Rules();
        r.Out(StyleTokens::Punct(L"}"));
        r.Simple(StyleTokens::Any());
    }
    CState* FindNextState(const CToken& token) override
    {
        if (token.GetType() == TokenPunct && token.GetText() == L"{")
            ++this->m_nDepth;
        else if (token.GetType() == TokenPunct && token.GetText() == L"}" && --this->m_nDepth > 0)
            return this;
        return CState::FindNextState(token);
    }
};

// "url(" in a value: up to its ")" every character is the value's, "//" and
// ";" included (a data URL holds both). "url" without a glued "(" is a word
// of the value like any other.
template <class TSystem> class TUrlInValueState : public TStyleState<TSystem>
{
public:
    explicit TUrlInValueState(TSystem* pSystem) : TStyleState<TSystem>(pSystem, false) {}

    void BuildRules() override
    {
        this->SetParentState(this->m_pSys->m_pBodyParamValue);
        this->AddEnterToken(new CTokenComparerNoCase(TokenWord, L"url"));
        this->AddEnterToken(new CTokenComparerNoCase(TokenCSSIdent, L"url"));
    }
    bool OnEnter(const CToken& token) override
    {
        if (!CState::OnEnter(token))
            return false;
        m_bOpen = false;
        return true;
    }
    void ResetRules() override { m_bOpen = false; }
    void FlushRegion() override { this->m_pSys->GetRegionMaker()->CloseRegions(this->L.m_pParamValue, nullptr, 0); }
    CState* FindNextState(const CToken& token) override
    {
        const bool bPunct = token.GetType() == TokenPunct;
        if (!m_bOpen)
        {
            if (!bPunct || token.GetText() != L"(" || token.HasSpaceBefore())
                return this->GetParentState()->FindNextState(token);
            m_bOpen = true;
        }
        this->m_pSys->GetRegionMaker()->ExtendFirstRegion(token);
        if (bPunct && token.GetText() == L")")
            return this->GetParentState();
        return this;
    }

private:
    bool m_bOpen = false;
};

// A name in a body followed by a glued ":" and a glued name ("a:hover",
// "color:red"): a selector with a pseudo-class when "{" follows before ";" or
// "}", otherwise a property and its value. The name stays in the first pending
// record and ":" with what follows in the second until the closing token tells.
template <class TSystem> class TSelectorOrPropertyState : public TStyleState<TSystem>
{
public:
    explicit TSelectorOrPropertyState(TSystem* pSystem) : TStyleState<TSystem>(pSystem, false) {}

    void BuildRules() override
    {
        this->SetParentState(this->m_pSys->m_pBodyParamValue);
        this->AddEnterToken(new CTokenComparerNoSpace(TokenPunct, L":"));
    }
    bool OnEnter(const CToken& token) override
    {
        if (!CState::OnEnter(token))
            return false;
        ResetRules();
        return true;
    }
    void ResetRules() override
    {
        m_bFirst = true;
        m_chQuote = 0;
        m_nInterpolation = 0;
        m_bHash = false;
    }
    void FlushRegion() override
    {
        Property();
        this->m_pSys->GetRegionMaker()->CloseRegions(this->L.m_pParamValue, nullptr, this->GetContext());
    }
    // The state that goes on with the token, in the context of this one.
    CState* Hand(CState* pState, const CToken& token)
    {
        pState->SetContext(this->GetContext());
        return pState->FindNextState(token);
    }
    CState* FindNextState(const CToken& token) override
    {
        const bool bPunct = token.GetType() == TokenPunct;
        const std::wstring_view s = token.GetText();
        const wchar_t ch = bPunct && s.size() == 1 ? s[0] : 0;
        CRegionMaker* pMaker = this->m_pSys->GetRegionMaker();
        if (m_bFirst)
        {
            m_bFirst = false;
            // Only a name or a second ":" glued to the ":" can make a pseudo-class.
            const bool bName = token.GetType() == TokenWord || token.GetType() == TokenCSSIdent ||
                               token.GetType() == TokenIdent || ch == L':';
            if (!bName || token.HasSpaceBefore())
            {
                this->CloseName(this->L.m_pParamName);
                pMaker->MergeSecondRegion(0);
                return Hand(this->m_pSys->m_pBodyParamValueStart, token);
            }
        }
        if (m_chQuote)
        {
            if (ch == m_chQuote)
                m_chQuote = 0;
        }
        else if (ch == L'"' || ch == L'\'')
            m_chQuote = ch;
        else if (ch == L'{' && m_bHash && !token.HasSpaceBefore())
            ++m_nInterpolation; // "#{...}" inside the name
        else if (ch == L'}' && m_nInterpolation > 0)
            --m_nInterpolation;
        else if (ch == L'{')
        {
            // A selector: the name, then ":" and the rest as its pseudo-class.
            this->CloseName(this->L.m_pElementName1);
            pMaker->CloseRegions(nullptr, this->L.m_pPseudoClassName1, this->GetContext());
            return Hand(this->m_pSys->m_pSelector, token);
        }
        else if (ch == L';' || ch == L'}')
        {
            Property();
            return Hand(this->m_pSys->m_pBodyParamValue, token);
        }
        m_bHash = ch == L'#';
        pMaker->ExtendSecondRegion(token);
        return this;
    }

private:
    void CloseName(ISynRegion* pRegion)
    {
        this->m_pSys->GetRegionMaker()->CloseRegions(pRegion, nullptr, this->GetContext());
    }
    // A property: its name closes, ":" closes on its own and the rest becomes
    // the pending value of the value state.
    void Property()
    {
        CRegionMaker* pMaker = this->m_pSys->GetRegionMaker();
        CloseName(this->L.m_pParamName);
        if (m_bFirst)
        {
            // Nothing after the ":".
            pMaker->CloseRegions(nullptr, this->L.m_aCBase[4], this->GetContext());
            return;
        }
        pMaker->MergeSecondRegion(1);
        pMaker->CloseRegions(this->L.m_aCBase[4], nullptr, this->GetContext());
        if (pMaker->HasSecondRegion())
            pMaker->MergeSecondRegion(0);
    }

    bool m_bFirst = true;
    wchar_t m_chQuote = 0;
    int m_nInterpolation = 0;
    bool m_bHash = false;
};

// A string inside a value: its quotes and text join the value, and it ends only
// at the quote that opened it.
template <class TSystem> class TStringInValueState : public TStyleState<TSystem>
{
public:
    explicit TStringInValueState(TSystem* pSystem) : TStyleState<TSystem>(pSystem, false) {}

    void BuildRules() override
    {
        this->SetParentState(this->m_pSys->m_pBodyParamValue);
        this->AddEnterToken(StyleTokens::Punct(L"'"));
        this->AddEnterToken(StyleTokens::Punct(L"\""));
        CRuleList r = this->Rules();
        r.OutNoRegion(StyleTokens::Punct(L"\""), this->L.m_pParamValue);
        r.Enter(this->m_pSys->m_pStringInValueBackSlash);
        r.Simple(StyleTokens::Any());
    }
    bool OnEnter(const CToken& token) override
    {
        if (!CState::OnEnter(token))
            return false;
        this->RebuildStringCloser(token, this->L.m_pParamValue);
        return true;
    }
};

// Where a pseudo-class inside a body goes on: a glued "(" gives it its arguments
// (":not(:disabled)", ":nth-child(2n + 1)") up to the ")" that closes it, taken into the
// pseudo-class's region; then, as any other token, the selector goes on.
template <class TSystem> class TAfterPseudoState : public TStyleState<TSystem>
{
public:
    explicit TAfterPseudoState(TSystem* pSystem) : TStyleState<TSystem>(pSystem, false) {}

    void BuildRules() override { this->SetParentState(this->m_pSys->m_pSelector); }
    void ResetRules() override { m_nDepth = 0; }
    void FlushRegion() override
    {
        if (m_nDepth > 0)
            this->m_pSys->GetRegionMaker()->CloseRegions(this->L.m_pPseudoClassName1, nullptr, this->GetContext());
        m_nDepth = 0;
    }
    CState* FindNextState(const CToken& token) override
    {
        CRegionMaker* pMaker = this->m_pSys->GetRegionMaker();
        const std::wstring_view s = token.GetText();
        const bool bPunct = token.GetType() == TokenPunct;
        if (m_nDepth == 0)
        {
            if (!bPunct || s != L"(" || token.HasSpaceBefore())
                return Hand(token);
        }
        else if (s.find(L'\n') != std::wstring_view::npos || (bPunct && (s == L"{" || s == L"}" || s == L";")))
        {
            // Arguments never run over a line or into a block: what came is the pseudo-class's.
            pMaker->CloseRegions(this->L.m_pPseudoClassName1, nullptr, this->GetContext());
            m_nDepth = 0;
            return Hand(token);
        }
        pMaker->ExtendFirstRegion(token);
        if (bPunct && s == L"(")
            ++m_nDepth;
        else if (bPunct && s == L")" && --m_nDepth == 0)
        {
            pMaker->CloseRegions(this->L.m_pPseudoClassName1, nullptr, this->GetContext());
            return this->GetParentState();
        }
        return this;
    }

private:
    CState* Hand(const CToken& token)
    {
        CState* pSelector = this->GetParentState();
        pSelector->SetContext(this->GetContext());
        return pSelector->FindNextState(token);
    }

    int m_nDepth = 0;
};

// A quoted string in a body outside a declaration's value: the arguments of "@warn",
// "@include m(...)", "@if ... == '...'". Up to the quote that opened it ("\\" keeps the next
// character in) or the end of its line, as the text, then the closing quote; back in the body.
// Without it a ":" or brace in the text would start a declaration or a rule there.
template <class TSystem> class TStringInBodyState : public TStyleState<TSystem>
{
public:
    explicit TStringInBodyState(TSystem* pSystem) : TStyleState<TSystem>(pSystem, false) {}

    void BuildRules() override
    {
        this->SetParentState(this->m_pSys->m_pBody);
        this->AddEnterToken(StyleTokens::Punct(L"'"));
        this->AddEnterToken(StyleTokens::Punct(L"\""));
    }
    bool OnEnter(const CToken& token) override
    {
        if (!CState::OnEnter(token))
            return false;
        const std::wstring_view s = token.GetText();
        m_chQuote = s.empty() ? 0 : s.back();
        m_bEscape = false;
        return true;
    }
    void ResetRules() override
    {
        m_chQuote = 0;
        m_bEscape = false;
    }
    void FlushRegion() override
    {
        this->m_pSys->GetRegionMaker()->CloseRegions(this->L.m_pString2, nullptr, this->GetContext());
    }
    CState* FindNextState(const CToken& token) override
    {
        CRegionMaker* pMaker = this->m_pSys->GetRegionMaker();
        const std::wstring_view s = token.GetText();
        const bool bPunct = token.GetType() == TokenPunct;
        if (!m_bEscape && s.find(L'\n') != std::wstring_view::npos)
        {
            // An unclosed string ends with its line.
            pMaker->CloseRegions(this->L.m_pString2, nullptr, this->GetContext());
            return this->GetParentState()->FindNextState(token);
        }
        if (!m_bEscape && bPunct && s.size() == 1 && s[0] == m_chQuote)
        {
            pMaker->CloseRegions(this->L.m_pString2, nullptr, this->GetContext());
            pMaker->ExtendFirstRegion(token);
            pMaker->CloseRegions(this->L.m_pString3, nullptr, this->GetContext());
            return this->GetParentState();
        }
        m_bEscape = !m_bEscape && bPunct && s == L"\\";
        pMaker->ExtendFirstRegion(token);
        return this;
    }

private:
    wchar_t m_chQuote = 0;
    bool m_bEscape = false;
};

// A comment's text, opened by "*" (a block comment) or by a second "/" (a line
// comment); TBase gives the state it returns to.
template <class TBase> class TCommentContentState : public TBase
{
public:
    using TBase::TBase;

    void BuildRules() override
    {
        this->AddEnterToken(StyleTokens::PunctNoSpace(L"/"));
        this->AddEnterToken(StyleTokens::PunctNoSpace(L"*"));
        CRuleList r = this->Rules();
        r.BlockCommentEnd(this->L.m_pComment2, this->L.m_pComment3);
        r.Simple(StyleTokens::Any());
    }
    bool OnEnter(const CToken& token) override
    {
        if (!CState::OnEnter(token))
            return false;
        this->RebuildCommentRules(token, this->L.m_pComment2, this->L.m_pComment3, this->L.m_aCBase[1]);
        return true;
    }
};

} // namespace QM::SyntaxParser
