#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"

#include "Interface/Base/Exception.h"

namespace QM::PagePeek
{

namespace
{

std::vector<std::wstring> Split(const std::wstring& sText, wchar_t cAt)
{
    std::vector<std::wstring> aPieces;
    std::size_t nStart = 0;
    for (;;)
    {
        const std::size_t nAt = sText.find(cAt, nStart);
        aPieces.push_back(sText.substr(nStart, nAt == std::wstring::npos ? std::wstring::npos : nAt - nStart));
        if (nAt == std::wstring::npos)
            return aPieces;
        nStart = nAt + 1;
    }
}

} // namespace

void CHtmlWindowIE::ScrollTo(int nX, int nY)
{
    m_document.Queue(L"scroll", {(long long)nX, (long long)nY});
}

std::wstring CHtmlLocationIE::GetHref()
{
    const CPageLink::Handle hRoot =
        m_document.Read("components\\Inspector\\DOMElements\\HtmlWindowWrap", __LINE__, L"root", {std::wstring(L"html")}).AsInt();
    if (!hRoot)
        return {};
    const CPageLink::Handle hDocument =
        m_document.Read("components\\Inspector\\DOMElements\\HtmlWindowWrap", __LINE__, L"rel", {hRoot, std::wstring(L"ownerDocument")}).AsInt();
    return m_document.Read("components\\Inspector\\DOMElements\\HtmlWindowWrap", __LINE__, L"get", {hDocument, std::wstring(L"URL")}).AsString();
}

void CStyleIE::SetCssText(const std::wstring& sText)
{
    m_sText = sText;
    m_element.Queue(L"style", {m_element.GetHandle(), sText});
}

void CStyleIE::GetProperty(int nIndex, SStyleProperty& property)
{
    property = SStyleProperty();
    const std::vector<std::wstring> aSegments = Split(m_sText, L';');
    if (nIndex < 0 || std::size_t(nIndex) >= aSegments.size())
        return;
    const std::wstring& sSegment = aSegments[std::size_t(nIndex)];
    const std::size_t nColon = sSegment.find(L':');
    if (nColon == std::wstring::npos)
        throw QM::Base::CCriticalError(std::string("vProperty.size() == 2"), 335, kSource);
    property.sName = sSegment.substr(0, nColon);
    property.sValue = sSegment.substr(nColon + 1);
    property.sDeclaration = sSegment;
}

CStyleWrap* CCurrentStyleIE::GetStyle()
{
    return m_element.Live() ? new CStyleIE(m_element) : nullptr;
}

std::wstring CComputedStyleIE::Text(int nLine, const wchar_t* pszProperty) const
{
    return m_element.Read(kSource, nLine, L"computed", {m_element.GetHandle(), std::wstring(pszProperty), nullptr}).AsString();
}

void CHtmlStyleSheetIE::SetCssText(const std::wstring& sText)
{
    m_sheet.Queue(L"sheet", {m_sheet.GetHandle(), sText});
    m_pSnapshot->bRead = false;
    m_pSnapshot->aRules.clear();
    m_bRulesRead = false;
    m_aRules.clear();
}

std::wstring CHtmlStyleSheetIE::GetHref()
{
    return m_sheet.Get(kSource, 82, L"href").AsString();
}

std::vector<std::shared_ptr<CHtmlStyleSheetRuleWrap>> CHtmlStyleSheetIE::GetRules()
{
    const bool bLive = m_sheet.Live() != nullptr;
    if (m_bRulesRead && m_pSnapshot->bRead && bLive)
        return m_aRules;
    if (!m_pSnapshot->bRead || !bLive)
    {
        m_pSnapshot->aRules.clear();
        for (const Web::SPageValue& rule : m_sheet.Read(kSource, 92, L"ruleSnapshot", {m_sheet.GetHandle()}).a)
        {
            if (rule.a.size() != 3 || !rule.a[0].AsInt())
                continue;
            auto pSnapshot = std::make_shared<SRuleSnapshot>();
            pSnapshot->sSelector = rule.a[1].AsString();
            pSnapshot->bHasStyle = !rule.a[2].IsNull();
            pSnapshot->sStyleText = rule.a[2].AsString();
            m_pSnapshot->aRules.emplace_back(rule.a[0].AsInt(), std::move(pSnapshot));
        }
        m_pSnapshot->bRead = true;
    }
    m_aRules.clear();
    for (const auto& [hRule, pSnapshot] : m_pSnapshot->aRules)
        m_aRules.push_back(
            std::make_shared<CHtmlStyleSheetRuleIE>(m_sheet.With(hRule), m_sheet.GetHandle(), m_sHref, pSnapshot));
    m_bRulesRead = true;
    return m_aRules;
}

bool CHtmlStyleSheetIE::SetHref(const std::wstring& sHref)
{
    // The sheet's address is its LINK element's.
    const CPageLink::Handle hOwner = m_sheet.Read(kSource, __LINE__, L"rel", {m_sheet.GetHandle(), std::wstring(L"ownerNode")}).AsInt();
    if (!hOwner)
        return false;
    m_sheet.Queue(L"attr", {hOwner, std::wstring(L"href"), sHref});
    return true;
}

void CHtmlStyleSheetRuleIE::SetSelectorText(const std::wstring& sText)
{
    m_rule.Queue(L"setprop", {m_rule.GetHandle(), std::wstring(L"selectorText"), sText});
    if (m_pSnapshot)
        m_pSnapshot->sSelector = sText;
}

std::wstring CHtmlStyleSheetRuleIE::GetSelectorText()
{
    const std::wstring sSelector =
        m_pSnapshot ? m_pSnapshot->sSelector : m_rule.Get(kSource, 260, L"selectorText").AsString();
    return sSelector.empty() ? L"*" : sSelector;
}

CCSSStyleRuleWrap* CHtmlStyleSheetRuleIE::GetStyle()
{
    if (m_pSnapshot)
    {
        if (!m_pSnapshot->bHasStyle || !m_rule.Live())
            return nullptr;
        m_pStyle = std::make_unique<CCSSStyleRuleIE>(m_rule, m_hSheet, m_sHref, m_pSnapshot->sSelector, m_pSnapshot);
        return m_pStyle.get();
    }
    const CPageLink::Handle hStyle = m_rule.Read(kSource, 283, L"rel", {m_rule.GetHandle(), std::wstring(L"style")}).AsInt();
    if (!hStyle)
        return nullptr;
    m_pStyle = std::make_unique<CCSSStyleRuleIE>(m_rule, m_hSheet, m_sHref, m_rule.Get(kSource, 283, L"selectorText").AsString());
    return m_pStyle.get();
}

std::wstring CCSSStyleRuleIE::GetStyleText()
{
    if (m_pSnapshot)
        return m_rule.Live() ? m_pSnapshot->sStyleText : std::wstring();
    const CPageLink::Handle hStyle = m_rule.Read(kSource, __LINE__, L"rel", {m_rule.GetHandle(), std::wstring(L"style")}).AsInt();
    return hStyle ? m_rule.Read(kSource, __LINE__, L"get", {hStyle, std::wstring(L"cssText")}).AsString() : std::wstring();
}

void CCSSStyleRuleIE::SetStyleText(const std::wstring& sText)
{
    std::wstring sSet = sText;
    if (sSet.size() > 2 && sSet.front() == L'{')
        sSet = sSet.substr(1, sSet.size() - 2);
    m_rule.Queue(L"rule", {m_rule.GetHandle(), sSet});
    if (m_pSnapshot)
        m_pSnapshot->sStyleText = sSet;
}

CHtmlStyleSheetWrap* CCSSStyleRuleIE::GetParentStyleSheet()
{
    return m_hSheet && m_rule.Live() ? new CHtmlStyleSheetIE(m_rule.With(m_hSheet), L"") : nullptr;
}

} // namespace QM::PagePeek
