#include "Inspecta/PhpChecker/PhpFunctionParsers.h"

namespace QM::Inspecta
{

namespace
{

enum EHeadState : int
{
    kHeadName = 0,
    kHeadParametersOpen = 1,
    kHeadParameters = 2,
    kHeadAfterParameters = 3,
    kHeadUseOpen = 4,
    kHeadUseList = 5,
    kHeadAfterUseList = 6,
    // PHP 7 and 8: the return type after ":".
    kHeadReturnType = 7,
};

} // namespace

bool CFunctionStatementParser::IsReferenceMark(const SStateRegion& region)
{
    // After the keyword the lexer tags punctuation with the function group's own base kinds.
    const TKind kind = region.m_pRegion;
    return (kind == m_k.pBase || kind == m_k.pFunctionBase1 || kind == m_k.pFunctionFiller) &&
           m_text.LastChar(region) == L'&';
}

int CFunctionStatementParser::IsStart(const SStateRegion& region)
{
    if (region.m_pRegion != m_k.pFunctionKeyword)
        return 0;
    m_nState = kHeadName;
    return 1;
}

int CFunctionStatementParser::Process(const SStateRegion& region)
{
    switch (m_nState)
    {
    case kHeadName:
        NameStep(region);
        break;
    case kHeadParametersOpen:
        if (IsOpen(region, L'('))
        {
            m_nDepth = 1;
            m_nState = kHeadParameters;
        }
        else if (!IsIgnorable(region))
            Report(202, region);
        break;
    case kHeadParameters:
        ListStep(region, kHeadAfterParameters);
        break;
    case kHeadAfterParameters:
        AfterParameters(region);
        break;
    case kHeadUseOpen:
        if (IsOpen(region, L'('))
        {
            m_nDepth = 1;
            m_nState = kHeadUseList;
        }
        else if (!IsIgnorable(region))
            Report(202, region);
        break;
    case kHeadUseList:
        ListStep(region, kHeadAfterUseList);
        break;
    case kHeadAfterUseList:
        AfterUseList(region);
        break;
    case kHeadReturnType:
        ReturnTypeStep(region);
        break;
    default:
        break;
    }
    return 0;
}

void CFunctionStatementParser::NameStep(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    if (kind == m_k.pFunctionName || kind == m_k.pKeyword || kind == m_k.pWord || kind == m_k.pFunctionCall)
        m_nState = kHeadParametersOpen;
    else if (kind == m_k.pFunctionFiller || IsReferenceMark(region))
    {
        // Between the keyword and the name, or the "&" of a function returning a reference.
    }
    else if (!IsIgnorable(region))
        Report(201, region);
}

void CFunctionStatementParser::ListStep(const SStateRegion& region, int nNext)
{
    if (IsOpen(region, L'('))
        ++m_nDepth;
    else if (IsClose(region, L')'))
    {
        if (--m_nDepth == 0)
            m_nState = nNext;
    }
    // Without skipping: the ';' may begin the next statement.
    else if (region.m_pRegion == m_k.pSemicolon)
        m_pParent->ReportError(202, region, 0);
}

void CFunctionStatementParser::AfterParameters(const SStateRegion& region)
{
    if (IsOpen(region, L'{'))
        OnBodyBrace(region);
    else if (IsKeyword(region, L"use"))
        m_nState = kHeadUseOpen;
    else if (region.m_pRegion == m_k.pSemicolon)
        Finish(region);
    else if (IsBaseText(region, L":"))
        m_nState = kHeadReturnType;
    else if (!IsIgnorable(region))
        Report(204, region);
}

void CFunctionStatementParser::AfterUseList(const SStateRegion& region)
{
    if (IsOpen(region, L'{'))
        OnBodyBrace(region);
    else if (region.m_pRegion == m_k.pSemicolon)
        Finish(region);
    else if (!IsIgnorable(region))
        Report(204, region);
}

void CFunctionStatementParser::ReturnTypeStep(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    if (IsOpen(region, L'{'))
        OnBodyBrace(region);
    else if (kind == m_k.pSemicolon)
        Finish(region);
    // A name, a built-in type, "static", a nullable "?", a union "|", an intersection "&", a
    // namespace "\", and the brackets of a disjunctive normal form.
    else if (kind == m_k.pWord || kind == m_k.pKeyword || kind == m_k.pStatic || kind == m_k.pFunctionCall ||
             kind == m_k.pClassName || kind == m_k.pInterfaceName || IsOpen(region, L'(') || IsClose(region, L')') ||
             IsBaseText(region, L"?") || IsBaseText(region, L"|") || IsBaseText(region, L"&") ||
             IsBaseText(region, L"\\"))
    {
    }
    else if (!IsIgnorable(region))
        Report(204, region);
}

int CAnonymousFunctionParser::Process(const SStateRegion& region)
{
    if (m_nState == kBodyEnded)
    {
        // The region after the body belongs to the expression again.
        FinishAndHandBack(region);
        return 0;
    }
    return CFunctionStatementParser::Process(region);
}

void CAnonymousFunctionParser::NameStep(const SStateRegion& region)
{
    if (IsOpen(region, L'('))
    {
        m_nDepth = 1;
        m_nState = kHeadParameters;
    }
    else if (region.m_pRegion == m_k.pFunctionFiller || IsReferenceMark(region))
    {
        // A closure returning a reference.
    }
    else if (!IsIgnorable(region))
        Report(202, region);
}

void CAnonymousFunctionParser::AfterUseList(const SStateRegion& region)
{
    if (IsOpen(region, L'{'))
        Body(region);
    else if (IsBaseText(region, L":"))
        m_nState = kHeadReturnType;
    else if (!IsIgnorable(region))
        Report(204, region);
}

int CCompoundStatementParser::Process(const SStateRegion& region)
{
    if (IsClose(region, L'}'))
        Finish(region);
    else if (!IsIgnorable(region) && region.m_pRegion != m_k.pEnd)
        Body(region);
    return 0;
}

} // namespace QM::Inspecta
