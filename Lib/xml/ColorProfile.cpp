#include "Lib/xml/ColorProfile.h"

#include "Lib/xml/XmlParser.h"

#include "Interface/Base/Exception.h"
#include "Logger/Logger.h"

namespace QM::XML
{

namespace
{

void ReplaceAll(std::wstring& s, const std::wstring& sFrom, const std::wstring& sTo)
{
    for (std::size_t n = s.find(sFrom); n != std::wstring::npos; n = s.find(sFrom, n + sTo.size()))
        s.replace(n, sFrom.size(), sTo);
}

} // namespace

std::wstring ExpandSampleText(std::wstring sText)
{
    ReplaceAll(sText, L"$$$", L"\n");
    ReplaceAll(sText, L"===", L" ");
    return sText;
}

std::vector<SColorSample> LoadColorProfile(const std::wstring& sPath)
{
    std::vector<SColorSample> aSamples;
    try
    {
        CXmlParser parser;
        parser.LoadFile(sPath);
        std::vector<std::wstring> aTexts;
        parser.GetNodeStrings(aTexts, L"/root/var", true);
        for (std::size_t i = 0; i < aTexts.size(); ++i)
        {
            // Asked per element, so a var without a name cannot shift the others' names.
            const std::wstring sName =
                parser.GetNodeString(L"/root/var[" + std::to_wstring(i + 1) + L"]/@name", true);
            aSamples.push_back({sName, ExpandSampleText(aTexts[i])});
        }
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Colour profile " + sPath + L" not read: " + e.GetMessage());
        aSamples.clear();
    }
    return aSamples;
}

} // namespace QM::XML
