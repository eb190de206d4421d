#include "Synx/Components/DefTables/CSSDefTables.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Win/CharType.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace QM::SyntaxParser
{

namespace
{
// The Internet Explorer versions a supporting one brings with it: each later version up to the
// last, which supports whatever an earlier one did.
constexpr std::array<std::wstring_view, 6> kIeVersions = {L"ie6", L"ie7", L"ie8", L"ie9", L"ie10", L"ie11"};
// The last of these that brings later ones.
constexpr std::size_t kLastExpanded = 3;

void AppendBrowser(std::vector<std::wstring>& aBrowsers, const std::wstring& sName)
{
    aBrowsers.push_back(sName);
    const auto it = std::find(kIeVersions.begin(), kIeVersions.begin() + kLastExpanded + 1, sName);
    if (it != kIeVersions.begin() + kLastExpanded + 1)
        for (auto later = it + 1; later != kIeVersions.end(); ++later)
            aBrowsers.emplace_back(*later);
}

CSSNamedEntry FindNamed(const std::vector<CSSNamedEntry>& aEntries, const std::wstring& sName)
{
    const auto it =
        std::find_if(aEntries.begin(), aEntries.end(), [&](const CSSNamedEntry& entry) { return entry.sName == sName; });
    return it != aEntries.end() ? *it : CSSNamedEntry{};
}
} // namespace

CCSSAttributesLoader::CCSSAttributesLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                                           CDefRegions* pRegions, const TableErrorReport& fnReport)
    : CElementTableReader(pApplication, pFactory, pRegions)
{
    // The element names come after the properties, from the HTML table; a broken property table
    // stops the read there, so the user sees one report.
    if (Read(L"css_ac.xml", fnReport))
        Read(L"html.xml", fnReport);
    m_current = {};
    m_aValuesRead.clear();
    m_aBrowsersRead.clear();
}

void CCSSAttributesLoader::StartNamed(std::vector<CSSNamedEntry>& aEntries, const std::wstring& sName)
{
    aEntries.push_back({sName, {}});
    m_aBrowsersRead.clear();
}

void CCSSAttributesLoader::OnStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"attribute")
    {
        m_current.aBrowsers.clear();
        m_current.aValues.clear();
        m_current.sName = element.GetAttribute(L"name");
        m_aValuesRead.clear();
        m_aBrowsersRead.clear();
    }
    else if (sElement == L"value")
    {
        const std::wstring& sName = element.GetAttribute(L"name");
        std::wstring sUnsupported = element.GetAttribute(L"no");
        if (sName == L"inherit")
            sUnsupported += L"ie6ie7";
        m_aValuesRead.emplace_back(sName, std::move(sUnsupported));
    }
    else if (sElement == L"pseudoclass")
        StartNamed(m_aPseudoClasses, element.GetAttribute(L"name"));
    else if (sElement == L"key")
        StartNamed(m_aKeys, element.GetAttribute(L"name"));
    else if (sElement == L"browser")
        AppendBrowser(m_aBrowsersRead, element.GetAttribute(L"name"));
    else if (sElement == L"tag")
        m_aTags.push_back(element.GetAttribute(L"name"));
}

void CCSSAttributesLoader::OnEnd(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"attribute")
    {
        m_current.aBrowsers = m_aBrowsersRead;
        m_current.aValues = m_aValuesRead;
        m_attributes.try_emplace(m_current.sName, m_current);
    }
    // A pseudo-class's or a key's end always follows its start, which made its entry.
    else if (sElement == L"pseudoclass" && !m_aPseudoClasses.empty())
        m_aPseudoClasses.back().aBrowsers = m_aBrowsersRead;
    else if (sElement == L"key" && !m_aKeys.empty())
        m_aKeys.back().aBrowsers = m_aBrowsersRead;
}

void CCSSAttributesLoader::GetAttributes(CACItemList& aItems) const
{
    for (const auto& [sName, entry] : m_attributes)
        aItems.push_back(m_pFactory->CreateCSSItem(m_pRegions->m_pCss->m_pBody->m_pParamName, sName));
}

void CCSSAttributesLoader::GetValues(CACItemList& aItems, const std::wstring& sProperty) const
{
    const auto it = m_attributes.find(Win::ToLowerCase(sProperty));
    if (it != m_attributes.end())
        for (const auto& [sValue, sUnsupported] : it->second.aValues)
            aItems.push_back(m_pFactory->CreateCSSValueItem(sValue, sProperty));
    aItems.push_back(m_pFactory->CreateCSSValueItem(L"!important", sProperty));
}

void CCSSAttributesLoader::GetPseudoClasses(CACItemList& aItems) const
{
    // Positions 7 and 8 of the selector group are both "CSS:CSS PseudoClass Name".
    ISynRegion* pRegion = m_pRegions->m_pCss->m_pSelector->m_a[6];
    for (const CSSNamedEntry& entry : m_aPseudoClasses)
        aItems.push_back(m_pFactory->CreateCSSItem(pRegion, entry.sName));
}

void CCSSAttributesLoader::GetTags(CACItemList& aItems) const
{
    // Positions 3 and 4 of the selector group are both "CSS:CSS Element Name".
    ISynRegion* pRegion = m_pRegions->m_pCss->m_pSelector->m_a[2];
    for (const std::wstring& sName : m_aTags)
        aItems.push_back(m_pFactory->CreateCSSItem(pRegion, sName));
}

CSSAttributeEntry CCSSAttributesLoader::GetAttributeInfo(const std::wstring& sName) const
{
    const auto it = m_attributes.find(Win::ToLowerCase(sName));
    return it != m_attributes.end() ? it->second : CSSAttributeEntry{};
}

CSSNamedEntry CCSSAttributesLoader::GetPseudoClassInfo(const std::wstring& sName) const
{
    return FindNamed(m_aPseudoClasses, sName);
}

CSSNamedEntry CCSSAttributesLoader::GetKeyInfo(const std::wstring& sName) const
{
    return FindNamed(m_aKeys, sName);
}

} // namespace QM::SyntaxParser
