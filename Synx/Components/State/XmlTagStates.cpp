#include "Synx/Components/State/XmlTagStates.h"

#include "Lib/SynxBase/RegionMaker.h"
#include "Synx/Components/State/XmlTokens.h"

namespace QM::SyntaxParser
{

using namespace XmlTokens;

namespace
{

// The end of the rules of an open tag: a line break closes the name, anything
// else is a stray token after it.
void OpenTagEnd(CRuleList& r, const SXmlLabels& L)
{
    r.SimpleNoToken(LineBreak(), L.m_pTagName, L.m_pText);
    r.OutError(Any(), L.m_pTagName, L.m_pText, true);
}

// The end of the rules of an attribute name: ">" closes the tag (unless pContent
// starts content there), a line break joins the name, anything else is a stray
// token back in the tag.
void AttrNameEnd(CRuleList& r, const SXmlLabels& L, bool bCloseTag)
{
    if (bCloseTag)
        r.OutError(Punct(L">"), L.m_pAttrName, L.m_pTag2, true);
    r.Simple(LineBreak());
    r.OutError(Any(), L.m_pAttrName, L.m_pText, false);
}

// An end tag whose "</name" another machine met: the name and ">".
void CloseTagRules(CRuleList& r, const SXmlLabels& L)
{
    r.Out(Punct(L">"), L.m_pCloseName, L.m_pClose2);
    r.OutError(Any(), L.m_pCloseName, L.m_pText, true);
}

} // namespace

void CXmlState::BuildAttrEqRules(CState* pParent, CState* pContent, CState* pQuoted, CState* pUnquoted)
{
    SetParentState(pParent);
    CRuleList r = Rules();
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrEq);
    if (pContent)
        r.EnterError(pContent, L.m_pAttrEq);
    else
        r.OutError(Punct(L">"), L.m_pAttrEq, L.m_pTag2, true);
    r.Enter(pQuoted, L.m_pAttrEq, L.m_pVal1);
    r.Enter(pUnquoted, L.m_pAttrEq);
    AddEnterToken(Punct(L"="));
}

// ---- script ----------------------------------------------------------------------------------

void CScriptOpenTagState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pOpenTagSlash, L.m_pTagName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pTagName);
    r.EnterError(m_pSys->m_pScriptOpenTagBr, L.m_pTagName);
    r.Enter(m_pSys->m_pScriptAttrSrc, L.m_pTagName);
    r.Enter(m_pSys->m_pScriptAttrName, L.m_pTagName);
    OpenTagEnd(r, L);
    AddNameEntry(this, L"script");
}

void CScriptAttrSrcState::BuildRules()
{
    SetParentState(m_pSys->m_pScriptOpenTag);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pScriptAttrSrcEq, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagSlash, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrName);
    r.EnterError(m_pSys->m_pScriptOpenTagBr, L.m_pAttrName);
    r.EnterError(this, L.m_pAttrName);
    r.EnterError(m_pSys->m_pScriptAttrName, L.m_pAttrName);
    AttrNameEnd(r, L, false);
    AddNameEntry(this, L"src");
}

void CScriptAttrNameState::BuildRules()
{
    SetParentState(m_pSys->m_pScriptOpenTag);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pScriptAttrEq, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagSlash, L.m_pAttrName);
    r.EnterError(m_pSys->m_pScriptOpenTagBr, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrName);
    r.EnterError(this, L.m_pAttrName);
    AttrNameEnd(r, L, false);
    AddNameEntries(this);
}

void CScriptAttrSrcEqState::BuildRules()
{
    BuildAttrEqRules(m_pSys->m_pScriptOpenTag, m_pSys->m_pScriptOpenTagBr, m_pSys->m_pScriptComAttrSrcValue,
                     m_pSys->m_pScriptAttrSrcValue);
}

void CScriptAttrEqState::BuildRules()
{
    BuildAttrEqRules(m_pSys->m_pScriptOpenTag, m_pSys->m_pScriptOpenTagBr, m_pSys->m_pScriptComAttrValue,
                     m_pSys->m_pScriptAttrValue);
}

void CScriptOpenTagBrState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    Rules().PhpOut1(Any(), L.m_pTag2, L.m_pScript1);
    AddEnterToken(Punct(L">"));
}

void CScriptCloseTagState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    CloseTagRules(r, L);
    AddNameEntry(this, L"script");
}

void CScriptAttrValueState::BuildRules()
{
    BuildValueRules(m_pSys->m_pScriptOpenTag, L.m_pVal3);
}

void CScriptAttrSrcValueState::BuildRules()
{
    BuildValueRules(m_pSys->m_pScriptOpenTag, L.m_pVal4);
}

void CScriptComAttrValueState::BuildRules()
{
    BuildTagValueRules(m_pSys->m_pScriptOpenTag, L.m_pVal3, m_pSys->Context(11));
}

void CScriptComAttrSrcValueState::BuildRules()
{
    BuildTagValueRules(m_pSys->m_pScriptOpenTag, L.m_pVal4, m_pSys->Context(13));
}

void CScriptOpenTagSlashState::BuildRules()
{
    CHtmlOpenTagSlashState::BuildRules();
    SetParentState(m_pSys->m_pScriptAttrValue);
}

// ---- style -----------------------------------------------------------------------------------

void CStyleOpenTagState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pOpenTagSlash, L.m_pTagName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pTagName);
    r.EnterError(m_pSys->m_pStyleOpenTagBr, L.m_pTagName);
    r.Enter(m_pSys->m_pStyleAttrName, L.m_pTagName);
    OpenTagEnd(r, L);
    AddNameEntry(this, L"style");
}

void CStyleAttrNameState::BuildRules()
{
    SetParentState(m_pSys->m_pStyleOpenTag);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pStyleAttrEq, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagSlash, L.m_pAttrName);
    r.EnterError(m_pSys->m_pStyleOpenTagBr, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrName);
    r.EnterError(this, L.m_pAttrName);
    AttrNameEnd(r, L, false);
    AddNameEntries(this);
}

void CStyleAttrEqState::BuildRules()
{
    BuildAttrEqRules(m_pSys->m_pStyleOpenTag, m_pSys->m_pStyleOpenTagBr, m_pSys->m_pStyleComAttrValue,
                     m_pSys->m_pStyleAttrValue);
}

void CStyleOpenTagBrState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    Rules().PhpOut1(Any(), L.m_pTag2, L.m_pStyle1);
    AddEnterToken(Punct(L">"));
}

void CStyleCloseTagState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    CloseTagRules(r, L);
    AddNameEntry(this, L"style");
}

void CStyleAttrValueState::BuildRules()
{
    BuildValueRules(m_pSys->m_pStyleOpenTag, L.m_pVal3);
}

void CStyleComAttrValueState::BuildRules()
{
    BuildTagValueRules(m_pSys->m_pStyleOpenTag, L.m_pVal3, m_pSys->Context(16));
}

// ---- link ------------------------------------------------------------------------------------

void CLinkOpenTagState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pOpenTagSlash, L.m_pTagName);
    r.Out(Punct(L">"), L.m_pTagName, L.m_pTag2);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pTagName, m_pSys->Context(17));
    r.Enter(m_pSys->m_pHtmlAttrHref, L.m_pTagName);
    r.Enter(m_pSys->m_pLinkAttrName, L.m_pTagName);
    OpenTagEnd(r, L);
    AddNameEntry(this, L"link");
}

void CHtmlAttrHrefState::BuildRules()
{
    SetParentState(m_pSys->m_pLinkOpenTag);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pHtmlAttrHrefEq, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagSlash, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrName);
    r.EnterError(this, L.m_pAttrName);
    r.EnterError(m_pSys->m_pHtmlAttStyle, L.m_pAttrName);
    r.EnterError(m_pSys->m_pLinkAttrName, L.m_pAttrName);
    AttrNameEnd(r, L, true);
    AddNameEntry(this, L"href");
}

void CLinkAttrNameState::BuildRules()
{
    SetParentState(m_pSys->m_pLinkOpenTag);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pLinkAttrEq, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagSlash, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrName);
    r.EnterError(this, L.m_pAttrName);
    AttrNameEnd(r, L, true);
    AddNameEntries(this);
}

void CHtmlAttrHrefEqState::BuildRules()
{
    BuildAttrEqRules(m_pSys->m_pLinkOpenTag, nullptr, m_pSys->m_pHtmlComAttrHrefValue,
                     m_pSys->m_pHtmlAttrHrefValue);
}

void CLinkAttrEqState::BuildRules()
{
    BuildAttrEqRules(m_pSys->m_pLinkOpenTag, nullptr, m_pSys->m_pLinkComAttrValue, m_pSys->m_pLinkAttrValue);
}

void CLinkAttrValueState::BuildRules()
{
    BuildValueRules(m_pSys->m_pLinkOpenTag, L.m_pVal3);
}

void CHtmlAttrHrefValueState::BuildRules()
{
    BuildValueRules(m_pSys->m_pLinkOpenTag, L.m_pVal4);
}

void CLinkComAttrValueState::BuildRules()
{
    BuildTagValueRules(m_pSys->m_pLinkOpenTag, L.m_pVal3, m_pSys->Context(19));
}

void CHtmlComAttrHrefValueState::BuildRules()
{
    BuildTagValueRules(m_pSys->m_pLinkOpenTag, L.m_pVal4, m_pSys->Context(21));
}

// ---- frame and iframe ------------------------------------------------------------------------

void CFrameOpenTagState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pOpenTagSlash, L.m_pTagName);
    r.Out(Punct(L">"), L.m_pTagName, L.m_pTag2);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pTagName, m_pSys->Context(4));
    r.Enter(m_pSys->m_pFrameAttrSrc, L.m_pTagName);
    r.Enter(m_pSys->m_pFrameAttrName, L.m_pTagName);
    OpenTagEnd(r, L);
    AddNameEntry(this, L"frame");
    AddNameEntry(this, L"iframe");
}

void CFrameAttrSrcState::BuildRules()
{
    SetParentState(m_pSys->m_pFrameOpenTag);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pFrameAttrSrcEq, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagSlash, L.m_pAttrName);
    r.EnterError(this, L.m_pAttrName);
    r.EnterError(m_pSys->m_pFrameAttrName, L.m_pAttrName);
    AttrNameEnd(r, L, true);
    AddNameEntry(this, L"src");
}

void CFrameAttrNameState::BuildRules()
{
    SetParentState(m_pSys->m_pFrameOpenTag);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pFrameAttrEq, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagSlash, L.m_pAttrName);
    r.EnterError(this, L.m_pAttrName);
    AttrNameEnd(r, L, true);
    AddNameEntries(this);
}

void CFrameAttrSrcEqState::BuildRules()
{
    BuildAttrEqRules(m_pSys->m_pFrameOpenTag, nullptr, m_pSys->m_pFrameComAttrSrcValue,
                     m_pSys->m_pFrameAttrSrcValue);
}

void CFrameAttrEqState::BuildRules()
{
    BuildAttrEqRules(m_pSys->m_pFrameOpenTag, nullptr, m_pSys->m_pFrameComAttrValue,
                     m_pSys->m_pFrameAttrValue);
}

void CFrameAttrValueState::BuildRules()
{
    BuildValueRules(m_pSys->m_pFrameOpenTag, L.m_pVal3);
}

void CFrameAttrSrcValueState::BuildRules()
{
    BuildValueRules(m_pSys->m_pFrameOpenTag, L.m_pVal4);
}

void CFrameComAttrValueState::BuildRules()
{
    BuildTagValueRules(m_pSys->m_pFrameOpenTag, L.m_pVal3, m_pSys->Context(6));
}

void CFrameComAttrSrcValueState::BuildRules()
{
    BuildTagValueRules(m_pSys->m_pFrameOpenTag, L.m_pVal4, m_pSys->Context(8));
}

// ---- the style attribute ---------------------------------------------------------------------

void CHtmlAttStyleState::BuildRules()
{
    SetParentState(m_pSys->m_pTagName);
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pHtmlAttrStyleEq, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagSlash, L.m_pAttrName);
    r.EnterError(m_pSys->m_pOpenTagBr, L.m_pAttrName);
    r.EnterError(this, L.m_pAttrName);
    r.EnterError(m_pSys->m_pTagAttrName, L.m_pAttrName);
    AttrNameEnd(r, L, true);
    AddNameEntry(this, L"style");
}

void CHtmlAttrStyleEqState::BuildRules()
{
    BuildAttrEqRules(m_pSys->m_pTagName, nullptr, m_pSys->m_pTagAttrValue, m_pSys->m_pHtmlTagAttrValue);
}

} // namespace QM::SyntaxParser
