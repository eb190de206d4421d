#include "Inspecta/PhpChecker/PhpForeachParser.h"

namespace QM::Inspecta
{

int CForeachParser::IsStart(const SStateRegion& region)
{
    if (region.m_pRegion != m_k.pKeyword)
        return 0;
    const std::wstring_view s = Text(region);
    if (EqualsLower(s, L"foreach"))
    {
        m_nVariableX = m_nVariableY = 0;
        m_nState = 0;
        return 1;
    }
    if (EqualsLower(s, L"endforeach"))
    {
        // The loop of the ":" form ends; its head finished at the ":" and its statements ran at
        // the outer level, so nothing runs here to be finished.
        while (m_aStack.size() > 1 && m_aStack.back().nAlternative == 0)
            PopLoop();
        if (m_aStack.size() > 1)
            PopLoop();
    }
    return 0;
}

int CForeachParser::Process(const SStateRegion& region)
{
    switch (m_nState)
    {
    case 0:
    case 1:
    case 2:
        HeadStep(m_array, region, 301);
        break;
    case 3:
    case 5:
        if (IsIgnorable(region))
            break;
        if (m_variable.IsStart(region))
        {
            m_nVariableX = region.m_ptStart.x;
            m_nVariableY = region.m_ptStart.y;
            m_nState = m_nState == 3 ? 10 : 11;
        }
        else
            Report(301, region);
        break;
    case 10:
    case 11:
        m_variable.Process(region);
        break;
    case 7:
        if (IsIgnorable(region))
            break;
        if (region.m_pRegion == m_k.pSemicolon)
        {
            Note(m_aDeferred, 901, region);
            m_nCurrent = m_aLoops[std::size_t(m_nCurrent)].nParent;
            Finish(region);
        }
        // "foreach (...):" ... "endforeach;": the statements follow at the outer level.
        else if (IsColon(region))
        {
            m_aStack.push_back(SEntry{m_nCurrent, 1});
            Finish(region);
        }
        else
        {
            m_aStack.push_back(SEntry{m_nCurrent, 0});
            Body(region);
        }
        break;
    case 8:
        if (IsIgnorable(region))
            break;
        if (m_aStack.size() == 1)
            FinishAndHandBack(region);
        else if (m_aStack.back().nAlternative == 0)
        {
            PopLoop();
            FinishAndHandBack(region);
        }
        else if (region.m_pRegion == m_k.pKeyword && Text(region) == L"endforeach")
        {
            PopLoop();
            Finish(region);
        }
        else
            Body(region);
        break;
    default:
        break;
    }
    return 0;
}

void CForeachParser::OnChildFinished(const SStateRegion& region, int)
{
    const TKind kind = region.m_pRegion;
    if (kind == m_k.pKeyword)
    {
        if (EqualsLower(Text(region), L"as"))
            m_nState = 3;
    }
    else if (kind == m_k.pEqualMore)
    {
        m_key = SSpan{m_nVariableX, m_nVariableY, region.m_ptStart.x, region.m_ptStart.y};
        m_nState = 5;
    }
    else if (IsClose(region, L')'))
    {
        m_value = SSpan{m_nVariableX, m_nVariableY, region.m_ptStart.x, region.m_ptStart.y};
        m_nVariableX = m_nVariableY = 0;
        CheckVariables();
        m_nState = 7;
    }
    else if (!IsIgnorable(region))
        m_pParent->ReportError(301, region, 1);
}

bool CForeachParser::SameName(const SSpan& a, const SSpan& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    m_sName = m_text.TrimmedRange(a.x1, a.y1, a.x2, a.y2);
    return !m_sName.empty() && m_sName == m_text.TrimmedRange(b.x1, b.y1, b.x2, b.y2);
}

bool CForeachParser::IsNoted(const SSpan& span) const
{
    for (const SCAError& e : m_aDeferred)
        if (e.nStartColumn == span.x1 && e.nStartLine == span.y1 && e.nEndColumn == span.x2 && e.nEndLine == span.y2)
            return true;
    return false;
}

void CForeachParser::NoteRepeat(int nCode, const SSpan& outer, const SSpan& inner)
{
    if (!IsNoted(outer))
        Note(m_aDeferred, nCode, outer.x1, outer.y1, outer.x2, outer.y2);
    Note(m_aDeferred, nCode, inner.x1, inner.y1, inner.x2, inner.y2);
}

void CForeachParser::CheckVariables()
{
    bool bKey = false;
    bool bValue = false;
    for (int n = m_nCurrent; n > 0; n = m_aLoops[std::size_t(n)].nParent)
    {
        const SLoop& loop = m_aLoops[std::size_t(n)];
        if (!bKey && SameName(loop.key, m_key))
        {
            NoteRepeat(302, loop.key, m_key);
            bKey = true;
        }
        if (!bValue && SameName(loop.value, m_value))
        {
            NoteRepeat(303, loop.value, m_value);
            bValue = true;
        }
    }
    m_aLoops.push_back(SLoop{m_nCurrent, m_key, m_value});
    m_nCurrent = int(m_aLoops.size()) - 1;
    m_key = m_value = SSpan{};
}

void CForeachParser::OnParseBegin(int nMode)
{
    CHeadParser::OnParseBegin(nMode);
    m_nState = 0;
    m_variable.OnParseBegin(nMode);
    m_array.OnParseBegin(nMode);
    m_aLoops.assign(1, SLoop{});
    m_nCurrent = 0;
    m_aStack.assign(1, SEntry{});
    m_key = m_value = SSpan{};
}

void CForeachParser::Reset()
{
    CHeadParser::Reset();
    m_aStack.assign(1, SEntry{});
    m_nCurrent = 0;
}

} // namespace QM::Inspecta
