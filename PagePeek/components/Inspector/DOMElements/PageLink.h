#pragma once
// What every page wrapper holds: the page bridge (a weak reference: the view may close first),
// the document generation it was made in and the handle of its object. A wrapper of an older
// generation, or one whose view has closed, names nothing: its reads answer null, an empty
// string, 0 or false, and its writes do nothing. A read that gets no answer (a time-out, an
// error of the page's agent) raises the wrapper's check error.

#include "Web/PageBridge.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

class CPageLink
{
public:
    using Handle = Web::CPageBridge::Handle;
    using Args = std::vector<Web::CPageBridge::Arg>;

    CPageLink() = default;
    CPageLink(std::weak_ptr<Web::CPageBridge> pBridge, Handle h);
    CPageLink(std::weak_ptr<Web::CPageBridge> pBridge, unsigned nGeneration, Handle h)
        : m_pBridge(std::move(pBridge)), m_nGeneration(nGeneration), m_h(h)
    {
    }

    // Another object of the same page and generation.
    CPageLink With(Handle h) const { return CPageLink(m_pBridge, m_nGeneration, h); }
    Handle GetHandle() const { return m_h; }
    unsigned GetGeneration() const { return m_nGeneration; }
    const std::weak_ptr<Web::CPageBridge>& GetBridgeRef() const { return m_pBridge; }
    // The bridge while the view lives and the generation is current; null otherwise.
    Web::CPageBridge* Live() const;

    void Queue(const std::wstring& sCommand, Args args) const;
    // The failed read raises CCriticalError "SUCCEEDED(hr)" with nLine and pszSource.
    Web::SPageValue Read(const char* pszSource, int nLine, const std::wstring& sCommand, Args args) const;
    // Reads in one round trip (Web::CPageBridge::ReadEach); nulls for each when the link names
    // nothing. A failure raises as Read does.
    std::vector<Web::SPageValue> ReadEach(const char* pszSource, int nLine,
                                          const std::vector<Web::CPageBridge::SRead>& reads) const;
    // Waits for the sheets the page links to load (Web::CPageBridge::SettleSheets); the failed
    // read raises as Read does.
    void SettleSheets(const char* pszSource, int nLine) const;
    // A property of the object (the "get" read).
    Web::SPageValue Get(const char* pszSource, int nLine, const std::wstring& sProperty) const;

private:
    std::weak_ptr<Web::CPageBridge> m_pBridge;
    unsigned m_nGeneration = 0;
    Handle m_h = 0;
};

// The integer formed by the leading decimal digits of a text (a sign allowed), 0 for none: a
// length "12px" gives 12.
int LeadingInt(const std::wstring& sText);

} // namespace QM::PagePeek
