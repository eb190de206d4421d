#include "Plugins/Strata/Parsers/StrataActionsParser.h"

#include "Win/Path.h"

#include <algorithm>
#include <cwctype>

using QM::SyntaxParser::SStateRegion;

namespace
{

std::wstring Lower(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t ch) { return static_cast<wchar_t>(std::towlower(ch)); });
    return s;
}

// The action a method name names: execute<Name> gives Name, <name>Action gives name (the first
// "Action" of the name must be its end); anything else, and the bare words, none.
bool ActionOf(const std::wstring& sMethod, std::wstring& sAction)
{
    if (sMethod.size() > 7 && sMethod.starts_with(L"execute"))
    {
        sAction = sMethod.substr(7);
        return true;
    }
    if (sMethod.size() > 6 && sMethod.find(L"Action") == sMethod.size() - 6)
    {
        sAction = sMethod.substr(0, sMethod.size() - 6);
        return true;
    }
    return false;
}

} // namespace

CStrataActionStore::TFiles::iterator CStrataActionStore::Find(const std::wstring& sPath)
{
    auto [first, last] = m_files.equal_range(std::wstring(Win::PathMatchKey(sPath)));
    for (auto it = first; it != last; ++it)
        if (Win::PathsEqual(it->second.first, sPath))
            return it;
    return m_files.end();
}

CStrataActionStore::TFiles::const_iterator CStrataActionStore::Find(const std::wstring& sPath) const
{
    return const_cast<CStrataActionStore*>(this)->Find(sPath);
}

void CStrataActionStore::SetFileActions(const std::wstring& sPath, const TStrataActionMap& actions)
{
    std::lock_guard lock(m_lock);
    if (const auto it = Find(sPath); it != m_files.end())
        it->second.second = actions;
    else
        m_files.emplace(std::wstring(Win::PathMatchKey(sPath)), std::pair(sPath, actions));
}

void CStrataActionStore::GetActionVariables(const std::wstring& sPath, const std::wstring& sActionKey,
                                            std::list<std::wstring>& aOut) const
{
    std::lock_guard lock(m_lock);
    const auto it = Find(sPath);
    if (it == m_files.end())
        return;
    if (const auto action = it->second.second.find(sActionKey); action != it->second.second.end())
        aOut.insert(aOut.begin(), action->second.begin(), action->second.end());
}

void CStrataActionStore::Clear()
{
    std::lock_guard lock(m_lock);
    m_files.clear();
}

bool CStrataActionStore::IsEmpty() const
{
    std::lock_guard lock(m_lock);
    return m_files.empty();
}

CStrataActionsParser::CStrataActionsParser(const QM::SyntaxParser::CDefRegions* pRegions, CStrataActionStore* pStore)
    : CStrataRegionParser(pRegions), m_pStore(pStore)
{
}

CStrataActionsParser::~CStrataActionsParser() = default;

bool CStrataActionsParser::OnParseBegin(const QM::SyntaxParser::SChangedRange& range,
                                        std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (!BeginFull(range, std::move(pReader)))
        return false;
    m_nState = 0;
    m_actions.clear();
    m_sAction.clear();
    m_sWord.clear();
    m_aAssigned.clear();
    return true;
}

void CStrataActionsParser::OnParseEnd()
{
    if (m_pStore)
        m_pStore->SetFileActions(GetFilePath(), m_actions);
}

bool CStrataActionsParser::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    const Strata::SStrataRegionKinds& k = m_kinds;
    return k.IsFunctionName(pRegion) || k.IsVarName(pRegion) || k.IsPropertyWord(pRegion) ||
           (pRegion && (pRegion == k.pOpenBracket || pRegion == k.pCloseBracket || pRegion == k.pArrow ||
                        pRegion == k.pCall || pRegion == k.pAssign || pRegion == k.pSemicolon || pRegion == k.pComma ||
                        pRegion == k.pDot || pRegion == k.pEqual || pRegion == k.pIdentical || pRegion == k.pEqualMore));
}

bool CStrataActionsParser::OnRegion(const SStateRegion& region)
{
    OnRegionIn(m_nState, region);
    return false;
}

void CStrataActionsParser::OnRegionIn(int nState, const SStateRegion& region)
{
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    const Strata::SStrataRegionKinds& k = m_kinds;
    switch (nState)
    {
    case 0:
        if (k.IsFunctionName(pKind) && ActionOf(Text(region), m_sAction))
        {
            m_nBodyDepth = 0;
            m_aAssigned.clear();
            m_nState = 1;
        }
        break;
    case 1:
        if (pKind == k.pOpenBracket && LastChar(region) == L'{')
            ++m_nBodyDepth;
        else if (pKind == k.pCloseBracket && LastChar(region) == L'}' && --m_nBodyDepth < 1)
        {
            if (!m_aAssigned.empty())
                m_actions[Lower(m_sAction)] = m_aAssigned;
            m_aAssigned.clear();
            m_nState = 0;
        }
        else if (k.IsVarName(pKind) && TextIs(region, L"this"))
            m_nState = 2;
        break;
    case 2:
        if (pKind == k.pArrow)
            m_nState = 3;
        else
        {
            m_nState = 1;
            OnRegionIn(1, region);
        }
        break;
    case 3:
        if (k.IsPropertyWord(pKind))
        {
            m_sWord = Text(region);
            m_nState = 4;
        }
        else if (pKind == k.pCall)
        {
            m_nState = 1;
            OnRegionIn(1, region);
        }
        break;
    case 4:
        if (pKind == k.pAssign)
            m_aAssigned.push_back(m_sWord);
        m_nState = 1;
        OnRegionIn(1, region);
        break;
    default:
        m_nState = 0;
        break;
    }
}
