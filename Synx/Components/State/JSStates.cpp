#include "Synx/Components/State/JSStates.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/CSSFamilySystem.h"

namespace QM::SyntaxParser
{

using namespace std::string_view_literals;

namespace
{

// The rule tables' comparers are shared by every JavaScript machine (SharedComparer).
CTokenComparer* Punct(const wchar_t* sz)
{
    return SharedComparer<CTokenComparer>(TokenPunct, sz);
}
CTokenComparer* PunctNoSpace(const wchar_t* sz)
{
    return SharedComparer<CTokenComparerNoSpace>(TokenPunct, sz);
}
CTokenComparer* Any()
{
    return SharedComparer<CAllTokenComparer>(-1, L"");
}
CTokenComparer* AnyIdent()
{
    return SharedComparer<CIdentComparer>(TokenIdent, L"");
}
CTokenComparer* AnyWord()
{
    return SharedComparer<CTokenComparer>(TokenWord, L"");
}
CTokenComparer* GluedLineBreak()
{
    return SharedComparer<CTokenComparerNoSpace>(TokenLineBreak, L"");
}

// A word of the language, read as an identifier or as a plain word.
void AddWordEntry(CState* pState, const wchar_t* sz)
{
    pState->AddEnterToken(SharedComparer<CTokenComparer>(TokenIdent, sz));
    pState->AddEnterToken(SharedComparer<CTokenComparer>(TokenWord, sz));
}

void AddQuoteEntries(CState* pState)
{
    pState->AddEnterToken(Punct(L"'"));
    pState->AddEnterToken(Punct(L"\""));
}

} // namespace

void CJSState::OnActivate()
{
    if (m_bIdentHook)
        m_pSys->ArmIdent();
}

CState* CJSState::FindNextState(const CToken& token)
{
    CJSStatesSystem& sys = *m_pSys;
    const bool bOutermost = sys.m_nProcessing == 0;
    if (bOutermost && sys.m_pLastTarget != this)
        // Entered from outside this system (a script element, an attribute
        // value, a re-parse): what came before is no JavaScript operand.
        sys.ForgetOperand();
    struct SNesting
    {
        int& n;
        explicit SNesting(int& nCount) : n(nCount) { ++n; }
        ~SNesting() { --n; }
    } nesting(sys.m_nProcessing);
    const CJSStatesSystem::SOperand operand = bOutermost ? sys.Classify(token) : CJSStatesSystem::SOperand();
    CState* pNext = Process(token);
    if (bOutermost)
        sys.NoteToken(this, operand, pNext);
    return pNext;
}

CState* CJSState::Process(const CToken& token)
{
    return CState::FindNextState(token);
}

CRuleList CJSState::Rules()
{
    return CRuleList(this, m_pSys->GetRegionMaker());
}

void CJSState::CloseWithToken(const CToken& token, ISynRegion* pPending, ISynRegion* pToken,
                              std::uint32_t nContext)
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    pMaker->CloseRegions(pPending, nullptr, nContext);
    pMaker->ExtendFirstRegion(token);
    pMaker->CloseRegions(pToken, nullptr, nContext);
}

// ---- one-token states ------------------------------------------------------------------------

void CJSNewState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddWordEntry(this, L"new");
    Rules().PhpOut(Any(), L.m_pNew);
}

void CJSEqualState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"="));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pRegexpStart, L.m_pAssign);
    r.PhpOut(new CSpaceTokenComparer, L.m_pAssign);
    r.PhpOut(AnyIdent(), L.m_pAssign);
    r.PhpOut(new CTokenComparer(TokenDigit, L""), L.m_pAssign);
    r.PhpOut(AnyWord(), L.m_pAssign);
    r.PhpOut(new CTokenComparer(TokenLineBreak, L""), L.m_pAssign);
    r.PhpOut(Any(), L.m_pAssign);
}

void CJSPunctState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(m_szPunct));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pRegexpStart, m_pRegion);
    r.PhpOut(Any(), m_pRegion);
}

// ---- strings ---------------------------------------------------------------------------------

void CJSStringState::BuildStringRules(CState* pParent, CState* pBackSlash)
{
    SetParentState(pParent);
    AddQuoteEntries(this);
    CRuleList r = Rules();
    r.Out(Punct(L"\""), L.m_pString, L.m_pStringClose);
    r.Enter(pBackSlash, L.m_pString);
    r.Simple(Any());
}

void CJSStringState::BuildRules()
{
    BuildStringRules(m_pSys->m_pBase, m_pSys->m_pStringBackSlash);
}

void CJSStringInFuncState::BuildRules()
{
    BuildStringRules(m_pSys->m_pFuncParam, m_pSys->m_pStringBackSlashInFunc);
}

bool CJSStringState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    if (m_aRules.empty())
        throw QM::Base::CCriticalError(std::string("m_aRules.size()"), __LINE__, __FILE__);
    delete m_aRules[0];
    m_aRules[0] = (new COutRule(new CTokenComparer(token), this, m_pSys->GetRegionMaker()))
                      ->AddRegion(L.m_pString)
                      ->AddRegion(L.m_pStringClose);
    return true;
}

void CJSStringBackSlashState::SetStringParent()
{
    m_pString = m_pSys->m_pString;
}

void CJSStringBackSlashInFuncState::SetStringParent()
{
    m_pString = m_pSys->m_pStringInFunc;
}

void CJSStringBackSlashState::BuildRules()
{
    SetStringParent();
    SetParentState(m_pString);
    AddEnterToken(Punct(L"\\"));
    CRuleList r = Rules();
    r.EscapeInString(m_pString);
    r.OneRegionOut(Any(), L.m_pString);
}

// ---- comments and regular expressions ----------------------------------------------------------

void CJSCommentBeginState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"/"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCommentContent, L.m_pCommentOpen);
    r.PhpOut(Any(), L.m_pBase);
}

void CJSCommentBeginState::FlushRegion()
{
    m_pSys->GetRegionMaker()->CloseRegions(L.m_pBase, nullptr, GetContext());
}

void CJSCommentContentState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    // Glued to the "/" before: "/ *" and "/ /" are no comment.
    AddEnterToken(PunctNoSpace(L"/"));
    AddEnterToken(PunctNoSpace(L"*"));
    CRuleList r = Rules();
    r.BlockCommentEnd(L.m_pComment, L.m_pCommentClose);
    r.Simple(Any());
}

bool CJSCommentContentState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    if (m_aRules.size() < 2)
        throw QM::Base::CCriticalError(std::string("m_aRules.size()"), __LINE__, __FILE__);
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    delete m_aRules[0];
    m_aRules[0] = MakeCommentCloser(this, pMaker, token, L.m_pComment, L.m_pCommentClose, L.m_pBase);
    delete m_aRules[1];
    m_aRules[1] = new CSimpleRule(Any(), this, pMaker);
    return true;
}

void CJSRegexpStartState::BuildRules()
{
    SetParentState(m_pSys->m_pRegexp);
    AddEnterToken(Punct(L"/"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCommentContent, L.m_pCommentOpen);
    r.PhpOut(Any());
}

bool CJSRegexpStartState::OnEnter(const CToken& token)
{
    return m_pSys->IsRegexpAllowed() && CJSState::OnEnter(token);
}

void CJSRegexpState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Any());
    CRuleList r = Rules();
    r.Out(GluedLineBreak(), L.m_pRegexp, L.m_pBase);
    r.Enter(m_pSys->m_pRegexpBackSlash);
    r.Enter(m_pSys->m_pRegexpClass);
    r.Enter(m_pSys->m_pRegexpEnd);
    r.Simple(Any());
}

void CJSRegexpClassState::BuildRules()
{
    // Inside "[...]" a "/" is a character like any other.
    SetParentState(m_pSys->m_pRegexp);
    AddEnterToken(Punct(L"["));
    CRuleList r = Rules();
    r.OutToState(GluedLineBreak(), m_pSys->m_pBase, L.m_pRegexp, L.m_pBase);
    r.Enter(m_pSys->m_pRegexpClassBackSlash);
    r.Out(Punct(L"]"));
    r.Simple(Any());
}

void CJSRegexpBackSlashState::BuildRules()
{
    SetParentState(m_bInClass ? static_cast<CState*>(m_pSys->m_pRegexpClass) : m_pSys->m_pRegexp);
    AddEnterToken(Punct(L"\\"));
    CRuleList r = Rules();
    for (int nKind : {TokenPunct, TokenWord, TokenIdent, TokenDigit})
        r.Out(new CTokenComparerNoSpace(nKind, L""));
    r.PhpOut(Any());
}

void CJSRegexpEndState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"/"));
    CRuleList r = Rules();
    r.Out(GluedLineBreak(), L.m_pRegexp, L.m_pBase);
    r.OneRegionOut(new CTokenComparerNoSpace(TokenIdent, L""), L.m_pRegexp);
    r.OneRegionOut(new CTokenComparerNoSpace(TokenWord, L""), L.m_pRegexp);
    r.PhpOut(Any(), L.m_pRegexp);
}

// ---- template literals -----------------------------------------------------------------------

void CJSTemplateState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"`"));
}

bool CJSTemplateState::OnEnter(const CToken& token)
{
    if (!CJSState::OnEnter(token))
        return false;
    m_bEscape = m_bDollar = false;
    return true;
}

void CJSTemplateState::ResetRules()
{
    m_bEscape = m_bDollar = false;
    CJSState::ResetRules();
}

CState* CJSTemplateState::Process(const CToken& token)
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    const bool bPunct = token.GetType() == TokenPunct;
    const std::wstring_view s = token.GetText();
    if (m_bDollar)
    {
        // "$" is held in the second record until the next token tells whether it opens code.
        m_bDollar = false;
        if (bPunct && s == L"{"sv && !token.HasSpaceBefore())
        {
            pMaker->ExtendSecondRegion(token);
            pMaker->CloseRegions(L.m_pString, L.m_pOpenBracket, GetContext());
            m_pSys->m_aTemplateCode.push_back(0);
            return m_pSys->m_pTemplateCode;
        }
        if (pMaker->HasSecondRegion())
            pMaker->MergeSecondRegion(0);
    }
    if (m_bEscape)
    {
        m_bEscape = false;
        pMaker->ExtendFirstRegion(token);
        return this;
    }
    if (bPunct && s == L"`"sv)
    {
        CloseWithToken(token, L.m_pString, L.m_pStringClose, GetContext());
        return m_pSys->m_aTemplateCode.empty() ? GetParentState() : m_pSys->m_pTemplateCode;
    }
    if (bPunct && s == L"$"sv)
    {
        pMaker->ExtendSecondRegion(token);
        m_bDollar = true;
        return this;
    }
    m_bEscape = bPunct && s == L"\\"sv;
    pMaker->ExtendFirstRegion(token);
    return this;
}

void CJSTemplateState::FlushRegion()
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    if (pMaker->HasSecondRegion())
        pMaker->MergeSecondRegion(0);
    pMaker->CloseRegions(L.m_pString, nullptr, GetContext());
}

void CJSTemplateCodeState::FlushRegion()
{
    m_pSys->GetRegionMaker()->CloseRegions(m_chQuote ? L.m_pString : L.m_pBase, nullptr, GetContext());
}

void CJSTemplateCodeState::ResetRules()
{
    m_chQuote = 0;
    m_bEscape = false;
    CJSState::ResetRules();
}

CState* CJSTemplateCodeState::Process(const CToken& token)
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    const bool bPunct = token.GetType() == TokenPunct;
    const std::wstring_view s = token.GetText();
    if (m_chQuote)
    {
        // A string inside the code: its "}" and "`" close nothing.
        pMaker->ExtendFirstRegion(token);
        if (m_bEscape)
            m_bEscape = false;
        else if (bPunct && s == L"\\"sv)
            m_bEscape = true;
        else if (bPunct && s.size() == 1 && s[0] == m_chQuote)
        {
            m_chQuote = 0;
            pMaker->CloseRegions(L.m_pString, nullptr, GetContext());
        }
        return this;
    }
    std::vector<int>& aOpen = m_pSys->m_aTemplateCode;
    if (bPunct && (s == L"'"sv || s == L"\""sv))
    {
        m_chQuote = s[0];
        pMaker->CloseRegions(L.m_pBase, nullptr, GetContext());
    }
    else if (bPunct && s == L"{"sv && !aOpen.empty())
        ++aOpen.back();
    else if (bPunct && s == L"}"sv && !aOpen.empty() && aOpen.back() > 0)
        --aOpen.back();
    else if (bPunct && s == L"}"sv)
    {
        // The end of the code: back to the template around it.
        if (!aOpen.empty())
            aOpen.pop_back();
        CloseWithToken(token, L.m_pBase, L.m_pCloseBracket, GetContext());
        m_pSys->m_pTemplate->ResetRules();
        return m_pSys->m_pTemplate;
    }
    else if (bPunct && s == L"`"sv)
    {
        // A template inside the code.
        CloseWithToken(token, L.m_pBase, L.m_pStringOpen, GetContext());
        m_pSys->m_pTemplate->ResetRules();
        return m_pSys->m_pTemplate;
    }
    pMaker->ExtendFirstRegion(token);
    return this;
}

// ---- functions and variables -----------------------------------------------------------------

void CJSFuncState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddWordEntry(this, L"function");
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pFuncName, L.m_pFuncKeyword);
    r.Simple(new CTokenComparer(TokenLineBreak, L""));
    r.PhpOut(Any(), L.m_pFuncKeyword);
}

void CJSFuncNameState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(new CIdentComparer(m_pSys->m_pKeywords.get()));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pFuncStartParam, L.m_pFuncName);
    r.PhpOut(Any(), L.m_pFuncName);
}

void CJSFuncStartParamState::BuildRules()
{
    SetParentState(m_pSys->m_pFuncParam);
    AddEnterToken(Punct(L"("));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseBracket, L.m_pBase);
    r.NoContextOutFrom(m_pSys->m_pInlineEnd, L.m_pBase);
    r.PhpOut(Any(), L.m_pFuncOpenBracket);
}

void CJSFuncParamState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Any());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseBracket, L.m_pBase);
    r.NoContextOutFrom(m_pSys->m_pInlineEnd, L.m_pBase);
    r.Enter(m_pSys->m_pCommentBegin);
    r.Enter(m_pSys->m_pVarNameInFunc);
    r.Enter(m_pSys->m_pStringInFunc, L.m_pStringOpen);
    r.OneRegionOut(Punct(L")"), L.m_pFuncCloseBracket);
    r.Simple(Punct(L","), L.m_pComma);
    r.Simple(Any(), L.m_pBase);
}

void CJSVarNameInFuncState::BuildRules()
{
    SetParentState(m_pSys->m_pFuncParam);
    AddEnterToken(AnyIdent());
    AddEnterToken(AnyWord());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pVarEqualInFunc, L.m_pVarName);
    r.PhpOut(Any(), L.m_pVarName);
}

void CJSVarEqualInFuncState::BuildRules()
{
    SetParentState(m_pSys->m_pFuncParam);
    AddEnterToken(Punct(L"="));
    CRuleList r = Rules();
    r.PhpOut(Punct(L")"), L.m_pAssign);
    r.Out(Punct(L","), L.m_pAssign, L.m_pComma);
    r.Enter(m_pSys->m_pStringInFunc, L.m_pAssign, L.m_pStringOpen);
    r.Enter(m_pSys->m_pVarName, L.m_pAssign);
    r.Enter(m_pSys->m_pVarDefaultInFunc, L.m_pAssign);
}

void CJSVarDefaultInFuncState::BuildRules()
{
    SetParentState(m_pSys->m_pFuncParam);
    AddEnterToken(Any());
    CRuleList r = Rules();
    r.PhpOut(Punct(L")"), L.m_pBase);
    r.Out(Punct(L","), L.m_pBase, L.m_pComma);
    r.Enter(this, L.m_pBase);
}

CState* CJSVarDefaultInFuncState::Process(const CToken& token)
{
    if (token.GetType() == TokenPunct)
    {
        const std::wstring_view s = token.GetText();
        if (s == L"("sv)
        {
            CloseWithToken(token, L.m_pBase, L.m_pOpenBracket, 0);
            m_nParenthesis = 1;
            return this;
        }
        if (s == L")"sv && m_nParenthesis == 1)
        {
            CloseWithToken(token, L.m_pBase, L.m_pCloseBracket, 0);
            m_nParenthesis = 0;
            return this;
        }
        if (s == L","sv && m_nParenthesis == 1)
        {
            CloseWithToken(token, L.m_pBase, L.m_pComma, 0);
            return this;
        }
    }
    return CState::FindNextState(token);
}

void CJSVarDefaultInFuncState::ResetRules()
{
    m_nParenthesis = 0;
    CState::ResetRules();
}

void CJSVarDeclState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddWordEntry(this, L"var");
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pVarName, L.m_pVarKeyword);
    r.PhpOut(Any(), L.m_pVarKeyword);
}

void CJSVarNameState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(AnyIdent());
    Rules().PhpOut(Any(), L.m_pVarName);
}

void CJSVarOrFunCallState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(AnyIdent());
    AddEnterToken(AnyWord());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pRoundBr, L.m_pFuncCall);
    r.PhpOut(Any(), L.m_pVarName);
}

void CJSVarOrFunCallState::FlushRegion()
{
    m_pSys->GetRegionMaker()->CloseRegions(L.m_pVarName, nullptr, GetContext());
}

// ---- the closing script tag ------------------------------------------------------------------

void CJSCloseBracketState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"<"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseTag);
    r.PhpOut(Any(), L.m_pBase);
}

void CJSCloseTagState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"/"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseScript, L.m_pXmlTagBracket);
    r.Enter(m_pSys->m_pCommentContent, L.m_pCommentOpen);
    r.PhpOut(Any(), L.m_pBase);
}

void CJSCloseScriptState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(new CTokenComparerNoCase(TokenIdent, L"script"));
    AddEnterToken(new CTokenComparerNoCase(TokenWord, L"script"));
    Rules().NoContextExecuteOut(Any());
}

// ---- JavaScript in an attribute value --------------------------------------------------------

CJSInlineStartState::~CJSInlineStartState()
{
    delete m_pQuote;
}

void CJSInlineStartState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    Rules().PhpOut(Any(), L.m_pXmlInlineOpen);
}

void CJSInlineStartState::ReleaseComparer(CTokenComparer* pComparer)
{
    delete m_pQuote;
    m_pQuote = pComparer;
}

CState* CJSInlineStartState::Process(const CToken& token)
{
    CTokenComparer* pQuote = m_pQuote;
    m_pQuote = nullptr;
    m_pSys->m_pInlineEnd->ReleaseComparer(pQuote);
    return CState::FindNextState(token);
}

CJSInlineEndState::CJSInlineEndState(CJSStatesSystem* pSystem)
    : CJSState(pSystem, false), m_pApostrophe(Punct(L"'")), m_pQuote(Punct(L"\""))
{
}

CJSInlineEndState::~CJSInlineEndState()
{
    delete m_pApostrophe;
    delete m_pQuote;
}

void CJSInlineEndState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    Rules().NoContextOneRegionOut(Any(), L.m_pXmlInlineClose);
}

void CJSInlineEndState::ReleaseComparer(CTokenComparer* pComparer)
{
    ClearEnterTokens();
    if (!pComparer)
        return;
    AddEnterToken(pComparer);
    std::uint32_t nContext = 0;
    if (pComparer->IsEqual(*m_pApostrophe))
        nContext = m_pSys->m_nInlineApostropheId;
    else if (pComparer->IsEqual(*m_pQuote))
        nContext = m_pSys->m_nInlineQuoteId;
    if (nContext)
        for (CState* pState : {static_cast<CState*>(m_pSys->m_pBase),
                               static_cast<CState*>(m_pSys->m_pInlineStart), static_cast<CState*>(this)})
            pState->SetContext(nContext);
}

CState* CJSInlineEndState::Process(const CToken& token)
{
    ClearEnterTokens();
    m_pSys->m_pBase->SetContext(m_pSys->m_nBaseId);
    return CState::FindNextState(token);
}

// ---- the base state --------------------------------------------------------------------------

CJSBaseState::CJSBaseState(CJSStatesSystem* pSystem)
    : CJSState(pSystem, true), m_pKeywordNoCase(new CKeywordNoCaseComparer(pSystem->m_pKeywords.get()))
{
}

CJSBaseState::~CJSBaseState()
{
    delete m_pKeywordNoCase;
}

void CJSBaseState::BuildRules()
{
    AddEnterToken(Any());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pCloseBracket, L.m_pBase);
    r.NoContextOutFrom(m_pSys->m_pInlineEnd, L.m_pBase);
    r.Enter(m_pSys->m_pNew, L.m_pBase);
    r.Enter(m_pSys->m_pRoundBr, L.m_pBase);
    r.Enter(m_pSys->m_pComma, L.m_pBase);
    r.Enter(m_pSys->m_pColon, L.m_pBase);
    r.Enter(m_pSys->m_pEqual, L.m_pBase);
    r.Enter(m_pSys->m_pFunc, L.m_pBase);
    r.Enter(m_pSys->m_pVarDecl, L.m_pBase);
    r.Enter(m_pSys->m_pString, L.m_pBase, L.m_pStringOpen);
    r.Enter(m_pSys->m_pTemplate, L.m_pBase, L.m_pStringOpen);
    r.Enter(m_pSys->m_pRegexpStart, L.m_pBase);
    r.Enter(m_pSys->m_pCommentBegin, L.m_pBase);
    r.KeywordSimple(new CKeywordComparer(m_pSys->m_pKeywords.get()), L.m_pBase, L.m_pKeyword);
    r.Enter(m_pSys->m_pVarOrFunCall, L.m_pBase);
    r.Simple(Punct(L"."), L.m_pDot);
    r.KeywordSimple(new CTokenComparer(TokenDigit, L""), L.m_pBase, L.m_pNumber);
    r.Simple(Any());
}

bool CJSBaseState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    if (m_pKeywordNoCase->IsMatch(token))
        m_nKeyword = 1;
    return true;
}

bool CJSBaseState::CanRestartAt(const SStateRegion& region) const
{
    return m_bRestart && (region.m_pRegion == L.m_pSemicolon || region.m_pRegion == L.m_pOpenBracket ||
                          region.m_pRegion == L.m_pCloseBracket);
}

CState* CJSBaseState::Process(const CToken& token)
{
    CState* pNext = Step(token);
    // The identifier class is armed for the next token once this one is used:
    // arming replaces the class object, which may be the one this token belongs
    // to (an embedder's restart arms XML names). The state answered has the last
    // word on the class (the markup tag after inline JavaScript reads XML names).
    OnActivate();
    if (pNext != this)
        pNext->OnActivate();
    return pNext;
}

CState* CJSBaseState::Step(const CToken& token)
{
    if (token.GetType() == TokenPunct)
    {
        // Every token goes through here: the one character is looked at, not compared as text.
        const std::wstring_view s = token.GetText();
        const wchar_t ch = s.size() == 1 ? s[0] : L'\0';
        ISynRegion* pRegion = (ch == L'{' || ch == L'[')                ? L.m_pOpenBracket
                              : (ch == L'}' || ch == L')' || ch == L']') ? L.m_pCloseBracket
                              : ch == L';'                               ? L.m_pSemicolon
                                                                         : nullptr;
        if (pRegion)
        {
            CloseWithToken(token, L.m_pBase, pRegion, GetContext());
            return this;
        }
    }
    if (m_nKeyword)
    {
        m_pSys->GetRegionMaker()->CloseRegions(L.m_pKeyword, nullptr, GetContext());
        m_nKeyword = 0;
    }
    return CState::FindNextState(token);
}

void CJSBaseState::ResetRules()
{
    m_nKeyword = 0;
    CState::ResetRules();
}

} // namespace QM::SyntaxParser
