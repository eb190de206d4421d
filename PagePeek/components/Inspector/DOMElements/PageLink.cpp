#include "PagePeek/components/Inspector/DOMElements/PageLink.h"

#include "Interface/Base/Exception.h"

#include <cwctype>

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
    Web::CPageBridge* pBridge = Live();
    if (!pBridge)
        return {};
    try
    {
        return pBridge->Read(sCommand, std::move(args));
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
    std::size_t i = 0;
    while (i < sText.size() && std::iswspace(sText[i]))
        ++i;
    bool bNegative = false;
    if (i < sText.size() && (sText[i] == L'-' || sText[i] == L'+'))
        bNegative = sText[i++] == L'-';
    long long n = 0;
    for (; i < sText.size() && sText[i] >= L'0' && sText[i] <= L'9'; ++i)
        if (n < 1'000'000'000'000LL)
            n = n * 10 + (sText[i] - L'0');
    if (bNegative)
        n = -n;
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : int(n);
}

} // namespace QM::PagePeek
