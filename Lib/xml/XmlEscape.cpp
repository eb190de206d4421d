#include "Lib/xml/XmlEscape.h"

namespace QM::XML
{

namespace
{

template <class TChar> std::basic_string<TChar> Escape(std::basic_string_view<TChar> sText)
{
    std::basic_string<TChar> sOut;
    sOut.reserve(sText.size());
    for (const TChar ch : sText)
    {
        const char* pszEntity = nullptr;
        switch (ch)
        {
        case TChar('&'):
            pszEntity = "&amp;";
            break;
        case TChar('<'):
            pszEntity = "&lt;";
            break;
        case TChar('>'):
            pszEntity = "&gt;";
            break;
        case TChar('\''):
            pszEntity = "&apos;";
            break;
        case TChar('"'):
            pszEntity = "&quot;";
            break;
        default:
            sOut += ch;
            continue;
        }
        for (const char* p = pszEntity; *p; ++p)
            sOut += TChar(*p);
    }
    return sOut;
}

} // namespace

std::wstring EscapeXml(std::wstring_view sText)
{
    return Escape(sText);
}

std::string EscapeXml(std::string_view sText)
{
    return Escape(sText);
}

} // namespace QM::XML
