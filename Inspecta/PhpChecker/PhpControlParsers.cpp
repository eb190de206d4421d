#include "Inspecta/PhpChecker/PhpControlParsers.h"

#include <algorithm>
#include <set>
#include <utility>

namespace QM::Inspecta
{

void CHeadParser::StartMember(CExpressionStatementParser& member, const SStateRegion& region, int nRunning, int nCode)
{
    if (IsIgnorable(region))
        return;
    if (member.IsStart(region))
        m_nState = nRunning;
    else
        Report(nCode, region);
}

void CHeadParser::HeadStep(CExpressionStatementParser& member, const SStateRegion& region, int nCode)
{
    if (m_nState == 0)
    {
        if (IsOpen(region, L'('))
            m_nState = 1;
        else if (!IsIgnorable(region))
            Report(nCode, region);
    }
    else if (m_nState == 1)
        StartMember(member, region, 2, nCode);
    else
        member.Process(region);
}

void CHeadParser::StartChild(const SStateRegion& region, int nFind)
{
    m_aWaiting.push_back(m_nState);
    m_pParent->StartChild(region, nFind);
}

void CHeadParser::OnResume()
{
    if (m_aWaiting.empty())
    {
        OnBodyEnded();
        return;
    }
    m_nState = m_aWaiting.back();
    m_aWaiting.pop_back();
    if (CExpressionStatementParser* pMember = MemberAt(m_nState))
        pMember->OnResume();
}

// ---- if / elseif / else

int CIfElseParser::IsStart(const SStateRegion& region)
{
    if (region.m_pRegion != m_k.pKeyword)
        return 0;
    const std::wstring_view s = Text(region);
    if (EqualsLower(s, L"if"))
    {
        m_aOpen.push_back(SOpenIf{m_nChains++, 0});
        m_nState = 0;
        return 1;
    }
    if (EqualsLower(s, L"endif"))
    {
        PopOpen();
        return 0;
    }
    const bool bElse = EqualsLower(s, L"else");
    if (bElse || EqualsLower(s, L"elseif"))
    {
        if (m_aOpen.empty())
        {
            Report(252, region);
            return 0;
        }
        m_nState = bElse ? 4 : 0;
        return 1;
    }
    return 0;
}

int CIfElseParser::Process(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    switch (m_nState)
    {
    case 0:
        if (IsOpen(region, L'('))
        {
            m_nConditionX = region.m_ptEnd.x;
            m_nConditionY = region.m_ptEnd.y;
            m_nState = 1;
        }
        else if (!IsIgnorable(region))
            Report(251, region);
        break;
    case 1:
        StartMember(m_condition, region, 2, 251);
        break;
    case 2:
        m_condition.Process(region);
        break;
    case 3:
        if (IsIgnorable(region))
            break;
        if (kind == m_k.pSemicolon)
        {
            Note(m_aDeferred, 901, region);
            m_nState = 5;
        }
        else if (IsColon(region))
        {
            if (!m_aOpen.empty())
                m_aOpen.back().nAlternative = 1;
            Finish(region);
        }
        else
            Body(region);
        break;
    case 4:
        if (IsIgnorable(region))
            break;
        if (IsKeyword(region, L"if"))
        {
            m_nState = 0;
            break;
        }
        if (!m_aOpen.empty() && m_aOpen.back().nAlternative == 0)
            m_aOpen.pop_back();
        if (kind == m_k.pSemicolon)
            Note(m_aDeferred, 901, region);
        else
        {
            m_handed = region;
            m_bHanded = true;
            FinishAndHandBack(region);
        }
        break;
    case 5:
        if (IsIgnorable(region) || (m_bHanded && region.m_ptStart == m_handed.m_ptStart &&
                                    region.m_ptEnd == m_handed.m_ptEnd && region.m_pRegion == m_handed.m_pRegion))
            break;
        if (kind == m_k.pKeyword && EqualsLower(Text(region), L"elseif"))
            m_nState = 0;
        else if (kind == m_k.pKeyword && EqualsLower(Text(region), L"else"))
            m_nState = 4;
        else if (kind == m_k.pKeyword && EqualsLower(Text(region), L"endif"))
        {
            PopOpen();
            FinishAndHandBack(region);
        }
        else if (!m_aOpen.empty() && m_aOpen.back().nAlternative == 1)
            m_pParent->StartChild(region, 0);
        else
        {
            PopOpen();
            FinishAndHandBack(region);
        }
        break;
    default:
        break;
    }
    return 0;
}

void CIfElseParser::OnChildFinished(const SStateRegion& region, int)
{
    if (IsClose(region, L')'))
    {
        if (!m_aOpen.empty())
            m_aRanges.push_back(
                SRange{m_aOpen.back().nChain, m_nConditionX, m_nConditionY, region.m_ptStart.x, region.m_ptStart.y});
        m_nState = 3;
    }
    else
        m_pParent->ReportError(251, region, 1);
}

void CIfElseParser::OnParseBegin(int nMode)
{
    CHeadParser::OnParseBegin(nMode);
    m_nState = 0;
    m_bHanded = false;
    m_aRanges.clear();
    m_nChains = 0;
    m_aOpen.clear();
    m_nConditionX = m_nConditionY = 0;
    m_condition.OnParseBegin(nMode);
}

void CIfElseParser::OnParseEnd()
{
    // Equal conditions in one chain: each range flagged once.
    std::vector<SRange> aRanges = m_aRanges;
    std::stable_sort(aRanges.begin(), aRanges.end(), [](const SRange& a, const SRange& b) { return a.nChain < b.nChain; });
    std::set<std::pair<int, int>> flagged;
    std::wstring sFirst;
    for (std::size_t nFrom = 0; nFrom < aRanges.size();)
    {
        std::size_t nTo = nFrom;
        while (nTo < aRanges.size() && aRanges[nTo].nChain == aRanges[nFrom].nChain)
            ++nTo;
        for (std::size_t i = nFrom; i + 1 < nTo; ++i)
            for (std::size_t j = i + 1; j < nTo; ++j)
            {
                const SRange& a = aRanges[i];
                const SRange& b = aRanges[j];
                sFirst = m_text.TrimmedRange(a.x1, a.y1, a.x2, a.y2);
                if (sFirst != m_text.TrimmedRange(b.x1, b.y1, b.x2, b.y2))
                    continue;
                for (const SRange* p : {&a, &b})
                    if (flagged.insert({p->y1, p->x1}).second)
                        Note(m_aDeferred, 254, p->x1, p->y1, p->x2, p->y2);
            }
        nFrom = nTo;
    }
    CHeadParser::OnParseEnd();
}

// ---- while / do ... while

int CWhileParser::IsStart(const SStateRegion& region)
{
    if (IsKeyword(region, L"while"))
    {
        m_nDo = 0;
        m_nState = 0;
        return 1;
    }
    if (IsKeyword(region, L"do"))
    {
        m_nDo = 1;
        m_nState = 5;
        return 1;
    }
    return 0;
}

int CWhileParser::Process(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    switch (m_nState)
    {
    case 0:
    case 1:
    case 2:
        HeadStep(m_condition, region, 401);
        break;
    case 3:
        if (IsIgnorable(region))
            break;
        if (m_nDo == 0)
        {
            if (kind == m_k.pSemicolon)
            {
                Note(m_aDeferred, 901, region);
                Finish(region);
            }
            // "while (...):" ... "endwhile;": the statements follow at the outer level.
            else if (IsKeyword(region, L"endwhile") || IsColon(region))
                Finish(region);
            else
            {
                m_aDo.push_back(m_nDo);
                Body(region);
            }
        }
        else if (kind == m_k.pSemicolon)
            Finish(region);
        else
            Report(102, region);
        break;
    case 4:
        FinishAndHandBack(region);
        break;
    case 5:
        if (IsIgnorable(region))
            break;
        m_aDo.push_back(1);
        Body(region);
        break;
    case 6:
        if (IsKeyword(region, L"while"))
            m_nState = 0;
        else if (kind == m_k.pKeyword)
        {
        }
        else if (!IsIgnorable(region))
            Report(401, region);
        break;
    default:
        break;
    }
    return 0;
}

void CWhileParser::OnBodyEnded()
{
    m_nDo = 0;
    if (!m_aDo.empty())
    {
        m_nDo = m_aDo.back();
        m_aDo.pop_back();
    }
    m_nState = m_nDo == 1 ? 6 : 4;
}

void CWhileParser::OnChildFinished(const SStateRegion& region, int)
{
    if (IsClose(region, L')'))
        m_nState = 3;
    else
        m_pParent->ReportError(401, region, 1);
}

void CWhileParser::OnParseBegin(int nMode)
{
    CHeadParser::OnParseBegin(nMode);
    m_nState = 0;
    m_condition.OnParseBegin(nMode);
    m_aDo.clear();
    m_nDo = 0;
}

void CWhileParser::OnParseEnd()
{
    m_condition.OnParseEnd();
    CHeadParser::OnParseEnd();
}

// ---- for

int CForParser::IsStart(const SStateRegion& region)
{
    if (!IsKeyword(region, L"for"))
        return 0;
    m_nState = 0;
    return 1;
}

void CForParser::ClauseStart(const SStateRegion& region)
{
    StartMember(m_clauses, region, 4, 451);
}

int CForParser::Process(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    switch (m_nState)
    {
    case 0:
        if (IsOpen(region, L'('))
            m_nState = 1;
        else if (!IsIgnorable(region))
            Report(451, region);
        break;
    case 1:
        m_nSection = 1;
        if (kind == m_k.pSemicolon)
            m_nState = 2;
        else
            ClauseStart(region);
        break;
    case 2:
        m_nSection = 2;
        if (kind == m_k.pSemicolon)
            m_nState = 3;
        else
            ClauseStart(region);
        break;
    case 3:
        m_nSection = 3;
        if (IsClose(region, L')'))
            m_nState = 5;
        else
            ClauseStart(region);
        break;
    case 4:
        m_clauses.Process(region);
        break;
    case 5:
        if (IsIgnorable(region))
            break;
        if (kind == m_k.pSemicolon)
        {
            Note(m_aDeferred, 901, region);
            Finish(region);
        }
        // "for (...):" ... "endfor;": the statements follow at the outer level.
        else if (IsKeyword(region, L"endfor") || IsColon(region))
            Finish(region);
        else
            Body(region);
        break;
    case 6:
        FinishAndHandBack(region);
        break;
    default:
        break;
    }
    return 0;
}

void CForParser::OnChildFinished(const SStateRegion& region, int)
{
    if (region.m_pRegion == m_k.pComma)
        m_nState = m_nSection;
    else if (region.m_pRegion == m_k.pSemicolon && m_nSection < 3)
        m_nState = m_nSection + 1;
    else if (region.m_pRegion == m_k.pClose && m_nSection == 3)
        m_nState = 5;
    else
        m_pParent->ReportError(451, region, 1);
}

void CForParser::OnParseBegin(int nMode)
{
    CHeadParser::OnParseBegin(nMode);
    m_nState = 0;
    m_nSection = 0;
    m_clauses.OnParseBegin(nMode);
}

void CForParser::OnParseEnd()
{
    m_clauses.OnParseEnd();
    CHeadParser::OnParseEnd();
}

// ---- switch / case

int CSwitchParser::IsStart(const SStateRegion& region)
{
    if (region.m_pRegion != m_k.pKeyword && region.m_pRegion != m_k.pWord)
        return 0;
    const std::wstring_view s = Text(region);
    if (EqualsLower(s, L"switch"))
    {
        m_bCase = false;
        m_nState = 0;
        return 1;
    }
    if (EqualsLower(s, L"case"))
    {
        m_bCase = true;
        m_nState = 4;
        return 1;
    }
    return 0;
}

int CSwitchParser::Process(const SStateRegion& region)
{
    switch (m_nState)
    {
    case 0:
    case 1:
    case 2:
        HeadStep(m_subject, region, 351);
        break;
    case 3:
        if (IsOpen(region, L'{'))
            FinishAndHandBack(region);
        else if (IsColon(region))
            Finish(region);
        else if (!IsIgnorable(region))
            Report(351, region);
        break;
    case 4:
        StartMember(m_label, region, 5, 351);
        break;
    case 5:
        m_label.Process(region);
        break;
    default:
        break;
    }
    return 0;
}

void CSwitchParser::OnChildFinished(const SStateRegion& region, int)
{
    if (m_bCase)
    {
        m_bCase = false;
        if (region.m_pRegion == m_k.pSemicolon || (region.m_pRegion == m_k.pBase && m_text.LastChar(region) == L':'))
            Finish(region);
        else
            m_pParent->ReportError(351, region, 1);
        return;
    }
    if (IsClose(region, L')'))
        m_nState = 3;
    else
        m_pParent->ReportError(351, region, 1);
}

void CSwitchParser::OnParseBegin(int nMode)
{
    CHeadParser::OnParseBegin(nMode);
    m_nState = 0;
    m_subject.OnParseBegin(nMode);
    m_label.OnParseBegin(nMode);
    m_bCase = false;
}

// ---- throw / catch

int CTryCatchParser::IsStart(const SStateRegion& region)
{
    if (IsKeyword(region, L"throw"))
    {
        m_nState = 0;
        return 1;
    }
    if (IsKeyword(region, L"catch"))
    {
        m_nState = 1;
        return 1;
    }
    return 0;
}

int CTryCatchParser::Process(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    switch (m_nState)
    {
    case 0:
        if (kind == m_k.pSemicolon)
            Finish(region);
        break;
    case 1:
        if (IsOpen(region, L'('))
            m_nState = 2;
        else if (!IsIgnorable(region))
            Report(501, region);
        break;
    case 2:
        if (kind == m_k.pWord || kind == m_k.pKeyword || kind == m_k.pFunctionCall || kind == m_k.pClassName)
            m_nState = 3;
        else if (IsBaseText(region, L"\\"))
        {
        }
        else if (!IsIgnorable(region))
            Report(501, region);
        break;
    case 3:
        if (kind == m_k.pVarDollar)
        {
        }
        else if (m_k.IsVarName(kind))
            m_nState = 4;
        // "\" inside a name; "|" between the classes of one catch (PHP 7.1).
        else if (IsBaseText(region, L"\\") || IsBaseText(region, L"|"))
            m_nState = 2;
        // A catch without a variable (PHP 8).
        else if (IsClose(region, L')'))
            Finish(region);
        else if (!IsIgnorable(region))
            Report(501, region);
        break;
    case 4:
        if (IsClose(region, L')'))
            Finish(region);
        else if (!IsIgnorable(region))
            Report(501, region);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace QM::Inspecta
