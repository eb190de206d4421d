#include "Plugins/Strata/Parsers/StrataTasksSynx.h"

#include "Lib/helpers/Trim.h"

using QM::SyntaxParser::SStateRegion;

namespace
{

// One quote character (' or ") off each end, then the blanks.
std::wstring Unquoted(const std::wstring& sText)
{
    std::wstring s = sText;
    if (!s.empty() && (s.front() == L'\'' || s.front() == L'"'))
        s.erase(0, 1);
    if (!s.empty() && (s.back() == L'\'' || s.back() == L'"'))
        s.pop_back();
    return QM::Base::TrimSpaces(s);
}

bool EndsWith(const std::wstring& s, std::wstring_view sEnd)
{
    return s.size() >= sEnd.size() && s.compare(s.size() - sEnd.size(), sEnd.size(), sEnd) == 0;
}

// The text a heredoc or nowdoc gives, from its region (the opening marker's line, the body and
// the closing marker): without the two marker lines, and without the closing marker's
// indentation on each body line, as PHP reads it since 7.3. A text of any other shape is kept.
std::wstring HeredocBody(const std::wstring& sRaw)
{
    const std::size_t nFirstEnd = sRaw.find(L'\n');
    const std::size_t nLastStart = sRaw.rfind(L'\n');
    if (nFirstEnd == std::wstring::npos)
        return sRaw;
    std::wstring sMarker = sRaw.substr(0, nFirstEnd);
    if (!sMarker.empty() && sMarker.back() == L'\r')
        sMarker.pop_back();
    if (sMarker.rfind(L"<<<", 0) == 0)
        sMarker.erase(0, 3);
    sMarker = Unquoted(sMarker);
    std::wstring sLast = sRaw.substr(nLastStart + 1);
    const std::size_t nIndent = sLast.find_first_not_of(L" \t");
    if (sMarker.empty() || nIndent == std::wstring::npos || sLast.compare(nIndent, std::wstring::npos, sMarker) != 0)
        return sRaw;
    const std::wstring sIndent = sLast.substr(0, nIndent);
    // The body: what lies between the two marker lines, the break before the closing marker
    // not part of it.
    std::wstring sBody;
    if (nLastStart > nFirstEnd)
        sBody = sRaw.substr(nFirstEnd + 1, nLastStart - nFirstEnd - 1);
    if (!sBody.empty() && sBody.back() == L'\r')
        sBody.pop_back();
    if (sIndent.empty())
        return sBody;
    std::wstring sOut;
    std::size_t nAt = 0;
    while (nAt <= sBody.size())
    {
        const std::size_t nEnd = std::min(sBody.find(L'\n', nAt), sBody.size());
        std::wstring_view line(sBody.data() + nAt, nEnd - nAt);
        if (line.substr(0, sIndent.size()) == sIndent)
            line.remove_prefix(sIndent.size());
        sOut.append(line);
        if (nEnd == sBody.size())
            break;
        sOut += L'\n';
        nAt = nEnd + 1;
    }
    return sOut;
}

} // namespace

void CStrataTaskStore::SetFileTasks(const std::wstring& sPath, const std::vector<SStConsoleTask>& aTasks)
{
    std::lock_guard lock(m_lock);
    m_tasks[sPath] = aTasks;
}

void CStrataTaskStore::GetAllTasks(std::vector<SStConsoleTask>& aOut) const
{
    std::lock_guard lock(m_lock);
    for (const auto& [sPath, aTasks] : m_tasks)
        aOut.insert(aOut.end(), aTasks.begin(), aTasks.end());
}

void CStrataTaskStore::Clear()
{
    std::lock_guard lock(m_lock);
    m_tasks.clear();
}

CStrataTasksSynx::CStrataTasksSynx(const QM::SyntaxParser::CDefRegions* pRegions, CStrataTaskStore* pStore)
    : CStrataRegionParser(pRegions), m_pStore(pStore)
{
}

CStrataTasksSynx::~CStrataTasksSynx() = default;

bool CStrataTasksSynx::OnParseBegin(const QM::SyntaxParser::SChangedRange& range,
                                    std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (!BeginFull(range, std::move(pReader)))
        return false;
    m_nState = 0;
    m_nNamespaceFlag = 0;
    m_nBriefFlag = 0;
    m_aCollected.clear();
    return true;
}

void CStrataTasksSynx::OnParseEnd()
{
    if (m_pStore)
        m_pStore->SetFileTasks(GetFilePath(), m_aCollected);
}

bool CStrataTasksSynx::OnRegion(const SStateRegion& region)
{
    OnRegionIn(m_nState, region);
    return false;
}

void CStrataTasksSynx::OnRegionIn(int nState, const SStateRegion& region)
{
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    const Strata::SStrataRegionKinds& k = m_kinds;
    switch (nState)
    {
    case 0:
        if (pKind == k.pClassName && EndsWith(Text(region), L"Task"))
        {
            m_nState = 1;
            m_nClassDepth = 0;
            m_task = SStConsoleTask{};
        }
        break;
    case 1:
        if (k.IsFunctionName(pKind) && TextIs(region, L"configure"))
        {
            m_nConfigureDepth = 0;
            m_nState = 2;
        }
        else if (pKind == k.pOpenBracket && LastChar(region) == L'{')
            ++m_nClassDepth;
        else if (pKind == k.pCloseBracket && LastChar(region) == L'}' && m_nClassDepth-- == 1)
            m_nState = 0;
        break;
    case 2:
        if (k.IsVarName(pKind) && TextIs(region, L"this"))
            m_nState = 3;
        else if (pKind == k.pOpenBracket && LastChar(region) == L'{')
            ++m_nConfigureDepth;
        else if (pKind == k.pCloseBracket && LastChar(region) == L'}' && --m_nConfigureDepth < 1)
        {
            m_nState = 0;
            if (!m_task.sName.empty() && !m_task.sNamespace.empty())
                m_aCollected.push_back(m_task);
        }
        break;
    case 3:
        if (pKind == k.pArrow)
            m_nState = 4;
        else
        {
            m_nNamespaceFlag = 0;
            m_nBriefFlag = 0;
            m_nState = 2;
            OnRegionIn(2, region);
        }
        break;
    case 4:
        if (k.IsPropertyWord(pKind))
        {
            const std::wstring sWord = Text(region);
            m_nState = 5;
            if (sWord == L"name")
                m_nNamespaceFlag = 0;
            else if (sWord == L"namespace")
                m_nNamespaceFlag = 1;
            else if (sWord == L"briefDescription")
                m_nBriefFlag = 1;
            else if (sWord == L"detailedDescription")
                m_nState = 6;
            else
                m_nState = 2;
        }
        else if (pKind == k.pCall)
        {
            const std::wstring sCall = Text(region);
            if (sCall == L"addArguments" || sCall == L"addOptions")
            {
                m_nCallDepth = 0;
                m_nState = 7;
            }
            else
                m_nState = 2;
        }
        break;
    case 5:
        if (pKind == k.pString)
        {
            const std::wstring sText = Text(region);
            if (m_nNamespaceFlag)
            {
                m_task.sNamespace = sText;
                m_nNamespaceFlag = 0;
            }
            else if (m_nBriefFlag)
            {
                m_task.sBriefDescription = sText;
                m_nBriefFlag = 0;
            }
            else
                m_task.sName = sText;
            m_nState = 2;
        }
        else if (pKind != k.pStringBegin && pKind != k.pAssign)
        {
            m_nState = 2;
            OnRegionIn(2, region);
        }
        break;
    case 6:
        if (pKind == k.pString || pKind == k.pStream)
        {
            m_task.sDetailedDescription = pKind == k.pStream ? HeredocBody(RawText(region)) : RawText(region);
            m_nState = 2;
        }
        else if (pKind == k.pSemicolon)
            m_nState = 2;
        break;
    case 7:
        if (pKind == k.pOpenBracket)
            ++m_nCallDepth;
        else if (pKind == k.pCloseBracket)
        {
            if (m_nCallDepth-- == 1)
                m_nState = 2;
        }
        else if (pKind == k.pNew)
            m_nNewFlag = 1;
        else if (pKind == k.pCall && m_nNewFlag)
        {
            const std::wstring sCall = Text(region);
            if (sCall == L"stCommandOption")
                m_nState = 9;
            else if (sCall == L"stCommandArgument")
                m_nState = 8;
            m_nParameter = 0;
            m_nNewFlag = 0;
        }
        break;
    case 8:
    case 9:
        OnParameterRegion(region);
        break;
    default:
        m_nState = 0;
        break;
    }
}

bool CStrataTasksSynx::IsTextParameter() const
{
    return m_nState == 8 ? (m_nParameter == 0 || m_nParameter == 2) : (m_nParameter == 0 || m_nParameter == 3);
}

void CStrataTasksSynx::OnParameterRegion(const SStateRegion& region)
{
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    if (pKind == m_kinds.pComma)
    {
        CloseParameter();
        ++m_nParameter;
        m_sPending.clear();
    }
    else if (pKind == m_kinds.pCloseBracket)
    {
        CloseParameter();
        if (m_nState == 8)
        {
            if (!m_argument.sName.empty())
                m_task.aArguments.push_back(m_argument);
            m_argument = SStTaskArgument{};
        }
        else
        {
            if (!m_option.sName.empty())
                m_task.aOptions.push_back(m_option);
            m_option = SStTaskOption{};
        }
        m_nParameter = 0;
        m_sPending.clear();
        m_nState = 7;
    }
    else if (IsTextParameter())
    {
        if (pKind == m_kinds.pString)
        {
            // The last string of the parameter wins.
            const std::wstring sText = Text(region);
            if (m_nState == 8)
                (m_nParameter == 0 ? m_argument.sName : m_argument.sHelp) = sText;
            else
                (m_nParameter == 0 ? m_option.sName : m_option.sHelp) = sText;
        }
    }
    else
        m_sPending += RawText(region);
}

void CStrataTasksSynx::CloseParameter()
{
    const std::wstring sPending = QM::Base::TrimSpaces(m_sPending);
    if (m_nState == 8)
    {
        if (m_nParameter == 1 && sPending.find(L"REQUIRED") != std::wstring::npos)
            m_argument.sMode = L"REQUIRED";
        else if (m_nParameter == 3)
            m_argument.sDefault = Unquoted(sPending);
    }
    else
    {
        if (m_nParameter == 1)
            m_option.sShortcut = Unquoted(sPending);
        else if (m_nParameter == 2)
        {
            if (sPending.find(L"PARAMETER_REQUIRED") != std::wstring::npos)
                m_option.sMode = L"REQUIRED";
            else if (sPending.find(L"PARAMETER_OPTIONAL") != std::wstring::npos)
                m_option.sMode = L"OPTIONAL";
        }
        else if (m_nParameter == 4)
            m_option.sDefault = Unquoted(sPending);
    }
}
