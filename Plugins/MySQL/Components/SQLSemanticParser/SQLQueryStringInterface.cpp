#include "Plugins/MySQL/Components/SQLSemanticParser/SQLQueryStringInterface.h"

#include "Win/CharType.h"

#include <algorithm>

namespace DbDesk
{

namespace
{

// Where the word before a table's full stop begins: after the last blank (a statement of an SQL
// file runs over lines, so a line break or a tab ends the word before it as a space does).
bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r';
}

} // namespace

CSQLQueryStringInterface::CSQLQueryStringInterface(std::wstring sKeyword, std::vector<std::shared_ptr<SSQLParam>> aParams,
                                                   QM::DbDesk::ISQLTablesDataGetterManager* pTables)
    : m_keyword(std::move(sKeyword)), m_aParams(std::move(aParams)), m_pTablesGetter(pTables)
{
    std::stable_sort(m_aParams.begin(), m_aParams.end(),
                     [](const std::shared_ptr<SSQLParam>& a, const std::shared_ptr<SSQLParam>& b)
                     { return a->GetPriority() < b->GetPriority(); });
    for (const auto& p : m_aParams)
        m_nMaxPriority = std::max(m_nMaxPriority, p->GetPriority());
}

void CSQLQueryStringInterface::AddKeywordCandidate(TSQLItems* pOut) const
{
    pOut->emplace_back(m_keyword, SSQLACItemData::kWord, true, 0);
}

void CSQLQueryStringInterface::TrimLeadingSpaces(std::wstring& sText)
{
    sText.erase(0, std::min(sText.find_first_not_of(L' '), sText.size()));
}

void CSQLQueryStringInterface::CutAtNextKeyword(std::wstring& sText)
{
    std::size_t nLimit = sText.size();
    for (const auto& pParam : m_aParams)
    {
        const std::wstring sName = pParam->GetName();
        const std::size_t nAt = sText.find(sName);
        if (nAt == std::wstring::npos || nAt == 0 || sText[nAt - 1] != L' ')
            continue;
        const std::size_t nAfter = nAt + sName.size();
        if (nAfter < sText.size() && sText[nAfter] == L' ' && nAt < nLimit)
            nLimit = nAt;
    }
    sText.resize(nLimit);
}

bool CSQLQueryStringInterface::CollectTableFields(std::wstring& sText, TSQLItems* pOut)
{
    if (sText.empty())
        return false;
    // Back over the start of a field name to the full stop; the first character is never read.
    std::size_t i = sText.size() - 1;
    for (; i > 0 && sText[i] != L'.'; --i)
        if (!IsSQLWordChar(sText[i]) && sText[i] != L'`')
            return false;
    if (i == 0)
        return false;
    const std::wstring sBefore = sText.substr(0, i);
    std::size_t nStart = sBefore.size();
    while (nStart > 0 && !IsBlank(sBefore[nStart - 1]))
        --nStart;
    const std::wstring sTable = TrimSQLQuotes(sBefore.substr(nStart));
    if (m_pTablesGetter)
        for (auto& [sName, nImage] : m_pTablesGetter->GetFieldNames(sTable))
            pOut->emplace_back(std::move(sName), SSQLACItemData::kField, false, nImage);
    return true;
}

bool CSQLQueryStringInterface::Begin(std::wstring& sText, TSQLItems* pOut)
{
    m_nLevel = 0;
    m_nGroup = 0;
    m_bStop = false;
    sText = Win::ToUpperCase(sText);
    TrimLeadingSpaces(sText);
    const std::size_t n = m_keyword.size();
    if (sText.size() < n || sText.compare(0, n, m_keyword) != 0)
        return false;
    // SELECT is no head of "SELECTED": the keyword ends where a word does.
    if (n > 0 && n < sText.size() && IsSQLWordChar(sText[n]))
        return false;
    sText.erase(0, n);
    return !CollectTableFields(sText, pOut);
}

bool CSQLQueryStringInterface::TryParameter(std::wstring& sText, SSQLParam* pParam, TSQLItems* pOut)
{
    TrimLeadingSpaces(sText);
    const std::wstring sKept = sText;
    // A list of tables ends where the statement's next word begins; its parse eats the text it
    // reads, which is why the text comes back after it.
    if (pParam->GetTypeName() == L"SSQLTableListParam")
        CutAtNextKeyword(sText);
    const bool bFound = pParam->Parse(sText);
    sText = sKept;
    m_bStop = !pParam->IsComplete();
    if (!bFound && !pParam->IsAutoInsert())
    {
        pParam->CollectItems(*pOut);
        if (pParam->HasChild() && pParam->GetChild()->IsAutoInsert())
            pParam->GetChild()->CollectItems(*pOut);
        m_nGroup = pParam->GetAbsolutly();
    }
    return bFound;
}

void CSQLQueryStringInterface::CollectCandidates(std::wstring sText, TSQLItems* pOut)
{
    if (!Begin(sText, pOut) || m_nMaxPriority <= 0)
        return;
    while (m_nLevel < m_nMaxPriority)
    {
        int nAttempts = 0;
        int nFailures = 0;
        for (const auto& pParam : m_aParams)
        {
            if (m_bStop)
                return;
            SSQLParam* p = pParam.get();
            if (p->GetPriority() <= m_nLevel || (m_nGroup != 0 && p->GetAbsolutly() != m_nGroup))
                continue;
            ++nAttempts;
            if (ParseParameter(sText, p, pOut))
                break;
            ++nFailures;
        }
        if (nFailures == nAttempts)
            return;
        ++m_nLevel;
    }
}

bool CSQLQueryStringInterface::ParseParameter(std::wstring& sText, SSQLParam* pParam, TSQLItems* pOut)
{
    if (!TryParameter(sText, pParam, pOut))
        return false;
    // What the parameter matched goes from the text, the statement's own spelling: the text is
    // upper case, a table's name from the getter may not be. Where it cannot be found the walk
    // ends rather than read the same text again.
    const std::wstring sMatched = Win::ToUpperCase(pParam->GetText());
    const std::size_t nAt = sText.find(sMatched);
    if (nAt == std::wstring::npos)
    {
        m_bStop = true;
        return true;
    }
    sText.erase(0, nAt + sMatched.size());
    pOut->clear();
    if (!pParam->GetParent())
        m_nLevel = pParam->GetPriority() - 1;
    m_nGroup = 0;
    if (pParam->HasChild())
        return ParseParameter(sText, pParam->GetChild(), pOut);
    return true;
}

void CSQLDocQueryStringInterface::CollectCandidates(std::wstring sText, TSQLItems* pOut)
{
    if (!Begin(sText, pOut))
        return;
    TSQLItems aDefaults;
    TSQLItems aFound;
    for (const auto& pParam : m_aParams)
    {
        if (!pParam->GetParent())
            pParam->CollectItems(aDefaults);
        else
            ParseParameter(sText, pParam.get(), &aFound);
    }
    if (aFound.empty())
        pOut->insert(pOut->end(), aDefaults.begin(), aDefaults.end());
    else
        *pOut = std::move(aFound);
}

bool CSQLDocQueryStringInterface::ParseParameter(std::wstring& sText, SSQLParam* pParam, TSQLItems* pOut)
{
    std::wstring sOwn = sText;
    TryParameter(sOwn, pParam, pOut);
    return false;
}

} // namespace DbDesk
