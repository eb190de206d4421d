#pragma once
// For the tests of the plug-ins' site wizards: a result document as the host's wizard hands it
// back, the controls of a pages document with some values changed, and the page elements of a
// pages document taken apart (attributes, controls, body).

#include "Lib/pluginkit/WizardPages.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace WizardTest
{

using TAnswers = std::vector<std::pair<std::wstring, std::wstring>>;

// One page holding every control's name and value.
inline std::wstring Result(const TAnswers& aValues)
{
    std::wstring s = L"<root>\n<page>\n";
    for (const auto& [sName, sValue] : aValues)
        s += L"<control name=\"" + QM::XML::EscapeXmlAttribute(sName) + L"\" value=\"" +
             QM::XML::EscapeXmlAttribute(sValue) + L"\" type=\"text\"/>\n";
    return s + L"</page>\n</root>\n";
}

// The (name, value) of the pages' controls as they start, with the changes given.
inline TAnswers Changed(const std::wstring& sPages, const std::map<std::wstring, std::wstring>& mChanges)
{
    TAnswers aValues = QM::PluginKit::CWizardPages::ReadAnswers(sPages);
    for (auto& [sName, sValue] : aValues)
        if (const auto it = mChanges.find(sName); it != mChanges.end())
            sValue = it->second;
    return aValues;
}

struct SPage
{
    std::map<std::wstring, std::wstring> mAttributes;   // name, header, the colours, subheader
    std::vector<std::array<std::wstring, 3>> aControls; // name, type, value
    std::wstring sBody;
};

inline std::vector<SPage> PagesOf(const std::wstring& sPages)
{
    QM::XML::CXmlParser doc;
    doc.Load(sPages, false);
    std::vector<std::wstring> aXml;
    doc.GetNodeStrings(aXml, L"/root/page", false);
    std::vector<SPage> aPages;
    for (const std::wstring& sXml : aXml)
    {
        QM::XML::CXmlParser page;
        page.Load(sXml, false);
        SPage one;
        for (const wchar_t* psz : {L"name", L"header", L"headercolor", L"subheadercolor", L"subheader"})
            one.mAttributes[psz] = page.GetNodeText(L"/page/@" + std::wstring(psz));
        std::vector<std::vector<std::wstring>> aRows;
        page.GetNodeFields(aRows, L"/page/control", {L"@name", L"@type", L"@value"});
        for (const auto& aRow : aRows)
            one.aControls.push_back({aRow[0], aRow[1], aRow[2]});
        one.sBody = page.GetNodeText(L"/page/content");
        aPages.push_back(std::move(one));
    }
    return aPages;
}

} // namespace WizardTest
