#include "Plugins/Strata/Parsers/StrataAppSynx.h"

#include "Lib/buffer/CharTypes.h"

#include <algorithm>

using QM::SyntaxParser::SStateRegion;

bool CStrataApplicationStore::IsSingleWord(const std::wstring& sName)
{
    // An empty name is no name: a PHP file under web/ without the call would otherwise put an
    // empty application and environment first in the task dialog's sorted lists.
    return !sName.empty() && std::none_of(sName.begin(), sName.end(),
                                          [](wchar_t ch)
                                          { return ch == 1 || QM::Base::CCommonCharTypesService::IsDelimiter(ch); });
}

void CStrataApplicationStore::AddApplication(const std::wstring& sApplication, const std::wstring& sEnvironment)
{
    std::lock_guard lock(m_lock);
    if (IsSingleWord(sApplication))
        m_applications.insert(sApplication);
    if (IsSingleWord(sEnvironment))
        m_environments.insert(sEnvironment);
}

void CStrataApplicationStore::GetApplications(std::list<std::wstring>& aOut) const
{
    std::lock_guard lock(m_lock);
    aOut.insert(aOut.end(), m_applications.begin(), m_applications.end());
}

void CStrataApplicationStore::GetEnvironments(std::list<std::wstring>& aOut) const
{
    std::lock_guard lock(m_lock);
    aOut.insert(aOut.end(), m_environments.begin(), m_environments.end());
}

void CStrataApplicationStore::Clear()
{
    std::lock_guard lock(m_lock);
    m_applications.clear();
    m_environments.clear();
}

CStrataAppSynx::CStrataAppSynx(const QM::SyntaxParser::CDefRegions* pRegions, CStrataApplicationStore* pStore)
    : CStrataRegionParser(pRegions), m_pStore(pStore)
{
}

CStrataAppSynx::~CStrataAppSynx() = default;

bool CStrataAppSynx::OnParseBegin(const QM::SyntaxParser::SChangedRange& range,
                                  std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (!BeginFull(range, std::move(pReader)))
        return false;
    m_nState = 0;
    m_nEnvironmentFlag = 0;
    m_sApplication.clear();
    m_sEnvironment.clear();
    return true;
}

void CStrataAppSynx::OnParseEnd()
{
    if (m_pStore)
        m_pStore->AddApplication(m_sApplication, m_sEnvironment);
}

bool CStrataAppSynx::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    // No other kind moves it, in either state.
    return pRegion && (pRegion == m_kinds.pCall || pRegion == m_kinds.pString || pRegion == m_kinds.pSemicolon);
}

bool CStrataAppSynx::OnRegion(const SStateRegion& region)
{
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    if (m_nState == 0)
    {
        if (pKind == m_kinds.pCall && TextIs(region, L"getApplicationConfiguration"))
            m_nState = 1;
    }
    else if (pKind == m_kinds.pString)
    {
        if (!m_nEnvironmentFlag)
        {
            m_sApplication = Text(region);
            m_nEnvironmentFlag = 1;
        }
        else
        {
            m_sEnvironment = Text(region);
            m_nEnvironmentFlag = 0;
            m_nState = 0;
        }
    }
    else if (pKind == m_kinds.pSemicolon)
        m_nState = 0;
    return false;
}
