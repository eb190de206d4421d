#include "PagePeek/components/Inspector/DOMElements/PageLink.h"

#include "Interface/Base/Exception.h"
#include "Lib/helpers/LeadingNumber.h"


namespace QM::PagePeek
{

CPageLink::CPageLink(std::weak_ptr<Web::CPageBridge> pBridge, Handle h) : m_pBridge(std::move(pBridge)), m_h(h)
{
    if (const auto p = m_pBridge.lock())
        m_nGeneration = p->GetGeneration();
}

Web::CPageBridge* CPageLink::Live() const
{
    const auto p = m_pBridge.lock();
    return p && p->IsCurrent(m_nGeneration) ? p.get() : nullptr;
}

void CPageLink::Queue(const std::wstring& sCommand, Args args) const
{
    if (Web::CPageBridge* pBridge = Live())
        pBridge->Queue(sCommand, std::move(args));
}

Web::SPageValue CPageLink::Read(const char* pszSource, int nLine, const std::wstring& sCommand, Args args) const
{
    return ReadEach(pszSource, nLine, {Web::CPageBridge::SRead{sCommand, std::move(args)}}).front();
}

std::vector<Web::SPageValue> CPageLink::ReadEach(const char* pszSource, int nLine,
                                                 const std::vector<Web::CPageBridge::SRead>& reads) const
{
    Web::CPageBridge* pBridge = Live();
    if (!pBridge)
        return std::vector<Web::SPageValue>(reads.size());
    try
    {
        return pBridge->ReadEach(reads);
    }
    catch (const Web::CPageBridgeError&)
    {
        throw QM::Base::CCriticalError(std::string("SUCCEEDED(hr)"), nLine, pszSource);
    }
}

void CPageLink::SettleSheets(const char* pszSource, int nLine) const
{
    Web::CPageBridge* pBridge = Live();
    if (!pBridge)
        return;
    try
    {
        // A sheet still loading at the time-out is left out, as a page that has it not.
        pBridge->SettleSheets();
    }
    catch (const Web::CPageBridgeError&)
    {
        throw QM::Base::CCriticalError(std::string("SUCCEEDED(hr)"), nLine, pszSource);
    }
}

Web::SPageValue CPageLink::Get(const char* pszSource, int nLine, const std::wstring& sProperty) const
{
    return Read(pszSource, nLine, L"get", {m_h, sProperty});
}

int LeadingInt(const std::wstring& sText)
{
    return QM::Helpers::LeadingInt(sText);
}

} // namespace QM::PagePeek
