#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Synx/Components/State/PhpStates.h"
#include "Synx/Components/State/PhpTokens.h"

namespace QM::SyntaxParser
{

using namespace std::string_view_literals;

using namespace PhpTokens;

namespace
{

// "*" then a "/" glued to it: what is pending becomes pText, "*/" pCloser.
CComposeRuleOut* BlockCloser(CState* pState, CState* pTarget, CRegionMaker* pMaker, ISynRegion* pText,
                             ISynRegion* pCloser)
{
    CComposeRuleOut* pRule = pTarget ? new CComposeRuleOutToFixedState(pTarget, pState, pMaker)
                                     : new CComposeRuleOut(pState, pMaker);
    return pRule->AddRegion(pText)
        ->AddComparer(Punct(L"*"))
        ->AddComparer(PunctNoSpace(L"/"))
        ->AddRegion(pCloser);
}

// "/**" and a blank on the same line opens a doc comment, as PHP reads one ("/** @var Foo $x */",
// "/** */"): the second "*" closes as R0 and the doc state, taking S's context and returning to S
// as a line break's entry makes it, reads the token itself (an "@" begins a command there, a "*"
// the closer).
class CDocOnItsLineRule : public CSimpleRule
{
public:
    CDocOnItsLineRule(CState* pDoc, CState* pState, CRegionMaker* pMaker)
        : CSimpleRule(new CSpaceTokenComparer, pState, pMaker), m_pDoc(pDoc)
    {
    }

    CState* Apply(const CToken& token) override
    {
        if (!Matches(token))
            return nullptr;
        const std::uint32_t nContext = OwnContext();
        m_pRegionMaker->CloseRegions(R0(), nullptr, nContext);
        m_pDoc->SetReturnState(m_pState);
        m_pDoc->SetContext(nContext);
        return m_pDoc->FindNextState(token);
    }

private:
    CState* m_pDoc;
};

} // namespace

// ---- line comments -------------------------------------------------------------------------------

void CPhpCommentBeginState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"/"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pLineComment, L.m_pComment1);
    r.Enter(m_pSys->m_pBeginStarComment);
    // A division.
    r.PhpOut(Any(), L.m_pBase);
    NoteBuilt();
}

CState* CPhpCommentBeginState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]
                 {
                     return IsGlued(token, L'/')   ? EnterAs(m_pSys->m_pLineComment, token, L.m_pComment1)
                            : IsGlued(token, L'*') ? EnterAs(m_pSys->m_pBeginStarComment, token, nullptr)
                                                   : PassOn(token, L.m_pBase);
                 });
}

void CPhpLineCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pLineCommentContent);
    AddEnterToken(PunctNoSpace(L"/"));
    BuildPassOn(nullptr);
}

void CPhpGrateCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pLineCommentContent);
    AddEnterToken(Punct(L"#"));
    CRuleList r = Rules();
    // "#[" opens an attribute: code up to its "]", as PHP 8 reads it.
    r.OutToState(PunctNoSpace(L"["), m_pSys->m_pBase, L.m_pOpenBracket, L.m_pOpenBracket);
    r.PhpOut(Any(), L.m_pComment1);
    NoteBuilt();
}

CState* CPhpGrateCommentState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     CState* pNext;
                     if (IsGlued(token, L'['))
                     {
                         // The "#" and the "[" each close as an open bracket; the base reads on.
                         CRegionMaker* pMaker = m_pSys->GetRegionMaker();
                         pMaker->ExtendSecondRegion(token);
                         pMaker->CloseRegions(L.m_pOpenBracket, L.m_pOpenBracket, GetContext());
                         m_pSys->m_pBase->SetContext(GetContext());
                         pNext = m_pSys->m_pBase;
                     }
                     else
                         pNext = PassOn(token, L.m_pComment1);
                     return pNext;
                 });
}

void CPhpGrateCommentState::FlushRegion()
{
    m_pSys->GetRegionMaker()->CloseRegions(L.m_pComment1, nullptr, GetContext());
}

void CPhpLineCommentContentState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Any());
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pQuestMarkInComment, L.m_pComment3);
    r.Out(LineBreak(), L.m_pComment3, L.m_pBase);
    r.Simple(Any());
    SetTextKinds(1u << TokenPunct | 1u << TokenLineBreak);
    NoteBuilt();
}

// A "?" may end the block; the line break ends the comment; anything else is its text.
CState* CPhpLineCommentContentState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     CState* pNext;
                     if (IsChar(token, L'?'))
                         pNext = EnterAs(m_pSys->m_pQuestMarkInComment, token, L.m_pComment3);
                     else if (token.GetType() == TokenLineBreak)
                         pNext = LeaveAs(token, L.m_pComment3, L.m_pBase);
                     else
                     {
                         m_pSys->GetRegionMaker()->ExtendFirstRegion(token);
                         pNext = this;
                     }
                     return pNext;
                 });
}

void CPhpQuestMarkInCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pLineCommentContent);
    AddEnterToken(Punct(L"?"));
    // "?>" ends PHP even inside a line comment.
    AddRule((new COutToBaseRule(PunctNoSpace(L">"), this, m_pSys->GetRegionMaker()))->AddRegion(L.m_pEnd));
    Rules().PhpOut(Any());
    NoteBuilt();
}

CState* CPhpQuestMarkInCommentState::FindNextState(const CToken& token)
{
    return Coded(token, [&] { return IsGlued(token, L'>') ? EndBlock(token) : PassOn(token, nullptr); });
}

// ---- block comments ------------------------------------------------------------------------------

void CPhpBeginStarCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pStarCommentContent);
    AddEnterToken(PunctNoSpace(L"*"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDoubleStarComment, L.m_pComment1);
    r.PhpOut(Any(), L.m_pComment1);
    NoteBuilt();
}

CState* CPhpBeginStarCommentState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]
                 {
                     return IsGlued(token, L'*') ? EnterAs(m_pSys->m_pDoubleStarComment, token, L.m_pComment1)
                                                 : PassOn(token, L.m_pComment1);
                 });
}

void CPhpDoubleStarCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(PunctNoSpace(L"*"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDoc, L.m_pComment4);
    r.OneRegionOut(PunctNoSpace(L"/"), L.m_pComment2);
    AddRule((new CDocOnItsLineRule(m_pSys->m_pDoc, this, m_pSys->GetRegionMaker()))->AddRegion(L.m_pComment4));
    // "/**x": the comment's text begins with the second "*"; the text state reads
    // the token, so the "*" of "/***/" can begin the closer.
    r.PhpOutToState(Any(), m_pSys->m_pStarCommentContent);
    m_pContextHeir = m_pSys->m_pStarCommentContent;
    NoteBuilt();
}

// After "/**": a line break opens the doc comment, "/" closes "/**/", a blank opens a doc comment
// on the same line; anything else is an ordinary comment's text.
CState* CPhpDoubleStarCommentState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     m_pContextHeir->SetContext(GetContext());
                     CPhpDocState* pDoc = m_pSys->m_pDoc;
                     CState* pNext;
                     if (token.GetType() == TokenLineBreak)
                         pNext = EnterAs(pDoc, token, L.m_pComment4);
                     else if (IsGlued(token, L'/'))
                         pNext = LeaveWithToken(token, L.m_pComment2);
                     else if (token.HasSpaceBefore() || token.GetType() == TokenSpace)
                     {
                         m_pSys->GetRegionMaker()->CloseRegions(L.m_pComment4, nullptr, GetContext());
                         pDoc->SetReturnState(this);
                         pDoc->SetContext(GetContext());
                         pNext = pDoc->FindNextState(token);
                     }
                     else
                         pNext = m_pContextHeir->FindNextState(token);
                     return pNext;
                 });
}

void CPhpStarCommentContentState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Any());
    CComposeRuleOut* pCloser =
        BlockCloser(this, nullptr, m_pSys->GetRegionMaker(), L.m_pComment3, L.m_pComment2);
    AddRule(pCloser);
    Rules().Simple(Any());
    SetTextKinds(1u << TokenPunct, pCloser);
    NoteBuilt();
}

// The closer first (only a "*" begins it, and it answers on while it has begun); anything else is
// the comment's text.
CState* CPhpStarCommentContentState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     CState* pNext = AskBlockCloser(token, L.m_pComment3, L.m_pComment2);
                     if (!pNext)
                     {
                         m_pSys->GetRegionMaker()->ExtendFirstRegion(token);
                         pNext = this;
                     }
                     return pNext;
                 });
}

// ---- PHPDoc --------------------------------------------------------------------------------------

void CPhpDocState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(LineBreak());
    CComposeRuleOut* pCloser =
        BlockCloser(this, nullptr, m_pSys->GetRegionMaker(), L.m_pDocContent, L.m_pComment2);
    AddRule(pCloser);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDocCommand, L.m_pDocContent);
    r.Simple(LineBreak(), L.m_pDocContent);
    r.Simple(Any());
    SetTextKinds(1u << TokenPunct | 1u << TokenLineBreak, pCloser);
    NoteBuilt();
}

// The closer first (only a "*" begins it, and it answers on while it has begun), then "@" a
// command; a line break closes the line's text; anything else is text.
CState* CPhpDocState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     CState* pNext = AskBlockCloser(token, L.m_pDocContent, L.m_pComment2);
                     if (!pNext)
                     {
                         if (IsChar(token, L'@'))
                             pNext = EnterAs(m_pSys->m_pDocCommand, token, L.m_pDocContent);
                         else
                         {
                             CRegionMaker* pMaker = m_pSys->GetRegionMaker();
                             pMaker->ExtendFirstRegion(token);
                             if (token.GetType() == TokenLineBreak)
                                 pMaker->CloseRegions(L.m_pDocContent, nullptr, GetContext());
                             pNext = this;
                         }
                     }
                     return pNext;
                 });
}

void CPhpDocCommandState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddEnterToken(Punct(L"@"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDocParam);
    r.Enter(m_pSys->m_pDocReturn);
    r.Enter(m_pSys->m_pDocVar);
    r.Enter(m_pSys->m_pDocProperty);
    r.PhpOut(AnyIdent(), L.m_pDocCommand);
    r.PhpOut(AnyWord(), L.m_pDocCommand);
    r.PhpOut(Any());
    NoteBuilt();
}

// The tags with states of their own, any other name a plain command; anything else goes back to
// the comment's text.
CState* CPhpDocCommandState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     const int nType = token.GetType();
                     CState* pNext;
                     if (nType == TokenIdent || nType == TokenWord)
                     {
                         const std::wstring_view sText = token.GetText();
                         CState* pTag = sText == L"param"sv    ? static_cast<CState*>(m_pSys->m_pDocParam)
                                        : sText == L"return"sv ? static_cast<CState*>(m_pSys->m_pDocReturn)
                                        : sText == L"var"sv    ? static_cast<CState*>(m_pSys->m_pDocVar)
                                        : sText == L"property"sv ? static_cast<CState*>(m_pSys->m_pDocProperty)
                                                               : nullptr;
                         pNext = pTag ? EnterAs(pTag, token, nullptr) : PassOn(token, L.m_pDocCommand);
                     }
                     else
                         pNext = PassOn(token, nullptr);
                     return pNext;
                 });
}

void CPhpDocParamState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddWordEntry(this, L"param");
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDocParamType, L.m_pDocCommand);
    r.Enter(m_pSys->m_pDocParamName, L.m_pDocCommand);
    r.PhpOut(Any(), L.m_pDocCommand);
    NoteBuilt();
}

// A type (a name, or "\" of a qualified one), else the name, else back to the text.
CState* CPhpDocParamState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     const int nType = token.GetType();
                     CState* pNext = nType == TokenIdent || nType == TokenWord || IsChar(token, L'\\')
                                         ? EnterAs(m_pSys->m_pDocParamType, token, L.m_pDocCommand)
                                     : IsChar(token, L'$')
                                         ? EnterAs(m_pSys->m_pDocParamName, token, L.m_pDocCommand)
                                         : PassOn(token, L.m_pDocCommand);
                     return pNext;
                 });
}

void CPhpDocParamTypeState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddEnterToken(AnyIdent());
    AddEnterToken(AnyWord());
    AddEnterToken(Punct(L"\\"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDocParamName, L.m_pDocParamType1);
    r.PhpOut(new CSpaceTokenComparer, L.m_pDocParamType1);
    r.PhpOut(LineBreak(), L.m_pDocParamType1);
    r.Simple(Any());
    NoteBuilt();
}

// The type goes on up to the name, a blank or the line's end.
CState* CPhpDocParamTypeState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     CState* pNext;
                     if (IsChar(token, L'$'))
                         pNext = EnterAs(m_pSys->m_pDocParamName, token, L.m_pDocParamType1);
                     else if (token.HasSpaceBefore() || token.GetType() == TokenSpace ||
                              token.GetType() == TokenLineBreak)
                         pNext = PassOn(token, L.m_pDocParamType1);
                     else
                     {
                         m_pSys->GetRegionMaker()->ExtendFirstRegion(token);
                         pNext = this;
                     }
                     return pNext;
                 });
}

void CPhpDocParamNameState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddEnterToken(Punct(L"$"));
    CRuleList r = Rules();
    r.OneRegionOut(AnyIdent(), L.m_pDocParamName1);
    r.PhpOut(Any());
    NoteBuilt();
}

CState* CPhpDocParamNameState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]
                 {
                     return token.GetType() == TokenIdent ? LeaveWithToken(token, L.m_pDocParamName1)
                                                          : PassOn(token, nullptr);
                 });
}

void CPhpDocReturnState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddWordEntry(this, L"return");
    CRuleList r = Rules();
    r.Out(AnyIdent(), L.m_pDocCommand, L.m_pDocReturnType);
    r.Out(AnyWord(), L.m_pDocCommand, L.m_pDocReturnType);
    r.PhpOut(Any(), L.m_pDocCommand);
    NoteBuilt();
}

CState* CPhpDocReturnState::FindNextState(const CToken& token)
{
    return Coded(token, [&] { return AnswerTagType(token, L.m_pDocReturnType); });
}

void CPhpDocVarState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddWordEntry(this, L"var");
    CRuleList r = Rules();
    r.Out(AnyIdent(), L.m_pDocCommand, L.m_pDocVarType);
    r.Out(AnyWord(), L.m_pDocCommand, L.m_pDocVarType);
    r.PhpOut(Any(), L.m_pDocCommand);
    NoteBuilt();
}

CState* CPhpDocVarState::FindNextState(const CToken& token)
{
    return Coded(token, [&] { return AnswerTagType(token, L.m_pDocVarType); });
}

void CPhpDocPropertyState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddWordEntry(this, L"property");
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDocPropertyType, L.m_pDocCommand);
    r.PhpOut(Any(), L.m_pDocCommand);
    NoteBuilt();
}

CState* CPhpDocPropertyState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     const int nType = token.GetType();
                     CState* pNext = nType == TokenIdent || nType == TokenWord
                                         ? EnterAs(m_pSys->m_pDocPropertyType, token, L.m_pDocCommand)
                                         : PassOn(token, L.m_pDocCommand);
                     return pNext;
                 });
}

void CPhpDocPropertyTypeState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddEnterToken(AnyIdent());
    AddEnterToken(AnyWord());
    // A "*/" after the type ends the comment: "@property Type */" on the comment's
    // last line must not take the code after it into the comment. First, so that
    // it sees every token.
    AddRule(BlockCloser(this, m_pSys->m_pBase, m_pSys->GetRegionMaker(), L.m_pDocParamType2, L.m_pComment2));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDocPropertyName, L.m_pDocParamType2);
    r.OneRegionOut(LineBreak(), L.m_pDocContent);
    r.Simple(Any());
}

void CPhpDocPropertyNameState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddEnterToken(Punct(L"$"));
    CRuleList r = Rules();
    r.OneRegionOut(AnyIdent(), L.m_pDocParamName2);
    r.OneRegionOut(AnyWord(), L.m_pDocParamName2);
    r.PhpOut(Any());
}

} // namespace QM::SyntaxParser
