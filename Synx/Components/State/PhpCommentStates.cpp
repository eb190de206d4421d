#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Synx/Components/State/PhpStates.h"
#include "Synx/Components/State/PhpTokens.h"

namespace QM::SyntaxParser
{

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
}

void CPhpLineCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pLineCommentContent);
    AddEnterToken(PunctNoSpace(L"/"));
    Rules().PhpOut(Any());
}

void CPhpGrateCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pLineCommentContent);
    AddEnterToken(Punct(L"#"));
    CRuleList r = Rules();
    // "#[" opens an attribute: code up to its "]", as PHP 8 reads it.
    r.OutToState(PunctNoSpace(L"["), m_pSys->m_pBase, L.m_pOpenBracket, L.m_pOpenBracket);
    r.PhpOut(Any(), L.m_pComment1);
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
}

void CPhpQuestMarkInCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pLineCommentContent);
    AddEnterToken(Punct(L"?"));
    // "?>" ends PHP even inside a line comment.
    AddRule((new COutToBaseRule(PunctNoSpace(L">"), this, m_pSys->GetRegionMaker()))->AddRegion(L.m_pEnd));
    Rules().PhpOut(Any());
}

// ---- block comments ------------------------------------------------------------------------------

void CPhpBeginStarCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pStarCommentContent);
    AddEnterToken(PunctNoSpace(L"*"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDoubleStarComment, L.m_pComment1);
    r.PhpOut(Any(), L.m_pComment1);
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
}

void CPhpDocParamState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddWordEntry(this, L"param");
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDocParamType, L.m_pDocCommand);
    r.Enter(m_pSys->m_pDocParamName, L.m_pDocCommand);
    r.PhpOut(Any(), L.m_pDocCommand);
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
}

void CPhpDocParamNameState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddEnterToken(Punct(L"$"));
    CRuleList r = Rules();
    r.OneRegionOut(AnyIdent(), L.m_pDocParamName1);
    r.PhpOut(Any());
}

void CPhpDocReturnState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddWordEntry(this, L"return");
    CRuleList r = Rules();
    r.Out(AnyIdent(), L.m_pDocCommand, L.m_pDocReturnType);
    r.Out(AnyWord(), L.m_pDocCommand, L.m_pDocReturnType);
    r.PhpOut(Any(), L.m_pDocCommand);
}

void CPhpDocVarState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddWordEntry(this, L"var");
    CRuleList r = Rules();
    r.Out(AnyIdent(), L.m_pDocCommand, L.m_pDocVarType);
    r.Out(AnyWord(), L.m_pDocCommand, L.m_pDocVarType);
    r.PhpOut(Any(), L.m_pDocCommand);
}

void CPhpDocPropertyState::BuildRules()
{
    SetParentState(m_pSys->m_pDoc);
    AddWordEntry(this, L"property");
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pDocPropertyType, L.m_pDocCommand);
    r.PhpOut(Any(), L.m_pDocCommand);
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
