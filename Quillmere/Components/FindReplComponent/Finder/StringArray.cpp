#include "Quillmere/Components/FindReplComponent/Finder/StringArray.h"

#include "Interface/Base/Check.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Quillmere/Components/FindReplComponent/Finder/SearchState.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>
#include <stdexcept>

namespace QM::Find
{

CFDStringArray::CFDStringArray(CSearchState* pOwner) : m_pOwner(pOwner)
{
    QM_CHECK_ALIVE(pOwner);
}

CFDStringArray::~CFDStringArray() = default;

void CFDStringArray::Add(const std::wstring& sText)
{
    QM_CHECK_ALIVE(this);
    // Before anything changes: a list whose pass cannot be ended is left as it was.
    QM_CHECK_ALIVE(m_pOwner);
    if (!m_aEntries.empty() && m_aEntries.front() == sText)
        return;
    if (auto it = std::find(m_aEntries.begin(), m_aEntries.end(), sText); it != m_aEntries.end())
        m_aEntries.erase(it);
    m_aEntries.insert(m_aEntries.begin(), sText);
    if (m_aEntries.size() > static_cast<size_t>(kLimit))
        m_aEntries.resize(kLimit);
    sigChanged(this);
    m_pOwner->Reset();
}

std::wstring CFDStringArray::GetAt(int nIndex) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_aEntries.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return m_aEntries[static_cast<size_t>(nIndex)];
}

std::wstring CFDStringArray::GetFirst() const
{
    return m_aEntries.empty() ? std::wstring() : m_aEntries.front();
}

int CFDStringArray::GetCount() const
{
    return static_cast<int>(m_aEntries.size());
}

std::wstring CFDStringArray::ToXml() const
{
    std::wstring sXml;
    for (const std::wstring& sEntry : m_aEntries)
    {
        if (sEntry.empty())
            continue;
        // Without the apostrophe: the value stands in double quotes.
        sXml += L"\t<item value = \"" + QM::XML::EscapeXmlAttribute(sEntry, false) + L"\"/>\r\n";
    }
    return sXml;
}

void CFDStringArray::FromXml(const std::wstring& sNode, const std::wstring& sElement)
{
    std::vector<std::wstring> aItems;
    try
    {
        QM::XML::CXmlParser list;
        list.Load(sNode, false);
        list.GetNodeStrings(aItems, L"/" + sElement + L"/item", false);
    }
    catch (const QM::XML::CXmlError& e)
    {
        Win::MessageBox(nullptr, e.GetText(), {}, Win::MB_OK);
        return;
    }
    for (const std::wstring& sItem : aItems)
    {
        try
        {
            QM::XML::CXmlParser item;
            item.Load(sItem, false);
            m_aEntries.push_back(item.GetNodeText(L"/item/@value"));
        }
        catch (const QM::XML::CXmlError&)
        {
        }
    }
}

void CFDStringArray::AppendMissing(const std::wstring& sText)
{
    if (!sText.empty() && std::find(m_aEntries.begin(), m_aEntries.end(), sText) == m_aEntries.end())
        m_aEntries.push_back(sText);
}

} // namespace QM::Find
