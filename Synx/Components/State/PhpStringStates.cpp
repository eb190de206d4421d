#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Synx/Components/State/PhpStates.h"
#include "Synx/Components/State/PhpTokens.h"

namespace QM::SyntaxParser
{

using namespace std::string_view_literals;

using namespace PhpTokens;

// ---- double-quoted strings -----------------------------------------------------------------------

void CPhpStringState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"\""));
    CRuleList r = Rules();
    r.Out(Punct(L"\""), L.m_pString, L.m_pStringEnd);
    r.Enter(m_pSys->m_pVarDollarInString, L.m_pString);
    r.Enter(m_pSys->m_pStringBackSlash);
    r.Enter(m_pSys->m_pFigBrInString);
    r.Simple(Any());
    SetTextKinds(1u << TokenPunct);
    NoteBuilt();
}

// The closing quote, a variable, an escape, "{$"; anything else is the string's text.
CState* CPhpStringState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     CState* pNext;
                     if (IsChar(token, L'"'))
                         pNext = LeaveAs(token, L.m_pString, L.m_pStringEnd);
                     else if (IsChar(token, L'$'))
                         pNext = EnterAs(m_pSys->m_pVarDollarInString, token, L.m_pString);
                     else if (IsChar(token, L'\\'))
                         pNext = EnterAs(m_pSys->m_pStringBackSlash, token, nullptr);
                     else if (IsChar(token, L'{'))
                         pNext = EnterAs(m_pSys->m_pFigBrInString, token, nullptr);
                     else
                     {
                         m_pSys->GetRegionMaker()->ExtendFirstRegion(token);
                         pNext = this;
                     }
                     return pNext;
                 });
}

void CPhpStringBackSlashState::SetStringParent()
{
    SetParentState(m_pSys->m_pString);
}

void CPhpStringBackSlashState::BuildRules()
{
    SetStringParent();
    AddEnterToken(Punct(L"\\"));
    CRuleList r = Rules();
    // An escaped character joins the string's text and the string goes on.
    for (const wchar_t* sz : {L"\\", L"\"", L"'", L"$"})
        r.SimpleTo(m_pSys->m_pString, PunctNoSpace(sz));
    r.PhpOut(Any());
}

void CPhpVarDollarInStringState::BuildRules()
{
    CPhpVarDollarState::BuildRules();
    SetParentState(m_pSys->m_pString);
    // "$this" is no different from any other variable in a string.
    delete m_aRules[0];
    m_aRules[0] = (new CEnterRule(m_pSys->m_pVarNameInString, this, m_pSys->GetRegionMaker()))
                      ->AddRegion(L.m_pVarDollar);
    m_pNameState = m_pSys->m_pVarNameInString;
    m_bNameWords = true;
}

void CPhpVarNameInStringState::BuildRules()
{
    SetParentState(m_pSys->m_pString);
    AddEnterToken(AnyWord());
    AddEnterToken(AnyIdent());
    Rules().PhpOut(Any(), L.m_pVarName);
}

void CPhpFigBrInStringState::BuildRules()
{
    SetParentState(m_pSys->m_pString);
    AddEnterToken(Punct(L"{"));
    AddRule(new CPhpOutToStateRuleWithEnter(PunctNoSpace(L"$"), m_pSys->m_pComplexSyntaxInString, this,
                                            m_pSys->GetRegionMaker()));
    Rules().PhpOut(Any());
    m_pContextHeir = m_pSys->m_pComplexSyntaxInString;
}

void CPhpComplexSyntaxInStringState::BuildRules()
{
    SetParentState(m_pSys->m_pString);
    AddEnterToken(PunctNoSpace(L"$"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pVarDollarInComplexSyntax, L.m_pString);
    r.PhpOut(Punct(L"}"));
    r.Simple(Any());
}

bool CPhpComplexSyntaxInStringState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    m_nDepth = 1;
    return true;
}

CState* CPhpComplexSyntaxInStringState::FindNextState(const CToken& token)
{
    if (m_nDepth > 0 && token.GetType() == TokenPunct)
    {
        if (token.GetText() == L"{"sv)
            ++m_nDepth;
        else if (token.GetText() == L"}"sv && --m_nDepth > 0)
            // An inner brace: the expression goes on.
            return this;
    }
    return CState::FindNextState(token);
}

void CPhpVarDollarInComplexSyntaxState::BuildRules()
{
    CPhpVarDollarState::BuildRules();
    SetParentState(m_pSys->m_pComplexSyntaxInString);
    delete m_aRules[0];
    m_aRules[0] = (new CEnterRule(m_pSys->m_pVarNameInComplexSyntax, this, m_pSys->GetRegionMaker()))
                      ->AddRegion(L.m_pVarDollar);
    m_pNameState = m_pSys->m_pVarNameInComplexSyntax;
    m_bNameWords = true;
}

void CPhpVarNameInComplexSyntaxState::BuildRules()
{
    SetParentState(m_pSys->m_pComplexSyntaxInString);
    AddEnterToken(AnyWord());
    AddEnterToken(AnyIdent());
    Rules().PhpOut(Any(), L.m_pVarName);
}

// ---- single-quoted strings -----------------------------------------------------------------------

void CPhpSimpleStringState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"'"));
    CRuleList r = Rules();
    r.Out(Punct(L"'"), L.m_pString, L.m_pStringEnd);
    r.Enter(m_pSys->m_pSimpleStringBackSlash);
    r.Simple(Any());
    SetTextKinds(1u << TokenPunct);
    NoteBuilt();
}

// The closing quote or an escape; anything else is the string's text.
CState* CPhpSimpleStringState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     CState* pNext;
                     if (IsChar(token, L'\''))
                         pNext = LeaveAs(token, L.m_pString, L.m_pStringEnd);
                     else if (IsChar(token, L'\\'))
                         pNext = EnterAs(m_pSys->m_pSimpleStringBackSlash, token, nullptr);
                     else
                     {
                         m_pSys->GetRegionMaker()->ExtendFirstRegion(token);
                         pNext = this;
                     }
                     return pNext;
                 });
}

void CPhpSimpleStringBackSlashState::BuildRules()
{
    SetParentState(m_pSys->m_pSimpleString);
    AddEnterToken(Punct(L"\\"));
    CRuleList r = Rules();
    r.SimpleTo(m_pSys->m_pSimpleString, PunctNoSpace(L"\\"));
    r.SimpleTo(m_pSys->m_pSimpleString, PunctNoSpace(L"'"));
    r.PhpOut(Any());
}

// ---- heredoc and nowdoc --------------------------------------------------------------------------

void CPhpShLState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(PunctNoSpace(L"<"));
    CRuleList r = Rules();
    r.EnterOneRegion(m_pSys->m_pStreamBolckStart, L.m_pBase);
    r.PhpOut(Any(), L.m_pBase);
    m_pContextHeir = m_pSys->m_pStreamBolckStart;
}

void CPhpStreamBolckStartState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(PunctNoSpace(L"<"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pStreamBolck);
    // The quotes of a quoted label belong to the block.
    r.Simple(Any());
}

void CPhpStreamBolckState::BuildRules()
{
    SetParentState(m_pSys->m_pStreamBolckEnd);
    AddEnterToken(AnyWord());
    AddEnterToken(AnyIdent());
    CRuleList r = Rules();
    // Never answers: it names the region a block still open at the end of the text gets.
    r.Simple(new CKeywordComparer(&m_keywords), L.m_pStream);
    r.OneRegionOut(LineBreak(), nullptr);
    r.Simple(Any());
}

bool CPhpStreamBolckState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    m_pSys->m_pStreamBolckEnd->ReleaseComparer(new CTokenComparer(TokenWord, std::wstring(token.GetText())));
    return true;
}

void CPhpStreamBolckEndState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Any());
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    // Placeholders for the end label; each block start replaces them.
    AddRule(new COneRegionOutRule(new CTokenComparer(TokenWord, L""), this, pMaker));
    AddRule(new COneRegionOutRule(new CTokenComparer(TokenIdent, L""), this, pMaker));
    AddRule(new CPhpOutToStateRule(Any(), m_pSys->m_pStreamBolck, this, pMaker));
}

void CPhpStreamBolckEndState::ReleaseComparer(CTokenComparer* pComparer)
{
    if (!pComparer)
        return;
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    const std::wstring sLabel = pComparer->GetText();
    delete pComparer;
    delete m_aRules[0];
    m_aRules[0] =
        (new COneRegionOutRule(new CTokenComparer(TokenWord, sLabel), this, pMaker))->AddRegion(L.m_pStream);
    delete m_aRules[1];
    m_aRules[1] =
        (new COneRegionOutRule(new CTokenComparer(TokenIdent, sLabel), this, pMaker))->AddRegion(L.m_pStream);
}

} // namespace QM::SyntaxParser
