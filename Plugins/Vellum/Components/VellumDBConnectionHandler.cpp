#include "Plugins/Vellum/Components/VellumDBConnectionHandler.h"

#include <cwctype>
#include <string_view>

namespace Vellum
{

namespace
{

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n' || ch == L'\f' || ch == L'\v';
}

// The value of the first "public $name = '...'" or "var $name = '...'" (blanks optional around
// each part, either quote); false when there is none. Written out instead of a regular
// expression so that a long value costs one pass and no stack.
bool FindMember(std::wstring_view text, std::wstring_view sName, std::wstring& sValue)
{
    const std::wstring sVariable = L"$" + std::wstring(sName);
    for (std::size_t nAt = text.find(sVariable); nAt != std::wstring_view::npos; nAt = text.find(sVariable, nAt + 1))
    {
        std::size_t nBefore = nAt;
        while (nBefore > 0 && IsBlank(text[nBefore - 1]))
            --nBefore;
        const std::wstring_view head = text.substr(0, nBefore);
        if (!head.ends_with(L"public") && !head.ends_with(L"var"))
            continue;
        std::size_t i = nAt + sVariable.size();
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i >= text.size() || text[i] != L'=')
            continue;
        ++i;
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != L'\'' && text[i] != L'"'))
            continue;
        ++i;
        const std::size_t nEnd = text.find_first_of(L"'\"", i);
        sValue.assign(text.substr(i, nEnd == std::wstring_view::npos ? std::wstring_view::npos : nEnd - i));
        return true;
    }
    return false;
}

bool DeclaresClass(std::wstring_view text)
{
    for (std::size_t nAt = text.find(L"class"); nAt != std::wstring_view::npos; nAt = text.find(L"class", nAt + 1))
    {
        std::size_t i = nAt + 5;
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (text.substr(i).starts_with(L"VEzoder"))
            return true;
    }
    return false;
}

} // namespace

CVellumDBConnectionHandler::CVellumDBConnectionHandler(QM::SDK::IApplication* pApplication)
    : CConfigDbConnector(pApplication, L"configuration.php", &CVellumDBConnectionHandler::ExtractConfiguration)
{
}

bool CVellumDBConnectionHandler::ExtractConfiguration(const std::vector<std::wstring>& aLines,
                                                      QM::DbDesk::SSQLConnectionInfo& info)
{
    info.Clear();
    std::wstring sText;
    for (const std::wstring& sLine : aLines)
    {
        sText += sLine;
        sText += L' ';
    }
    bool bFound = false;
    if (DeclaresClass(sText))
    {
        std::wstring sHost;
        FindMember(sText, L"host", sHost);
        FindMember(sText, L"user", info.UserName);
        FindMember(sText, L"password", info.Password);
        FindMember(sText, L"db", info.Database);
        if (const std::size_t nColon = sHost.rfind(L':'); nColon != std::wstring::npos)
        {
            const std::wstring sPort = sHost.substr(nColon + 1);
            // The leading number as atoi reads it: blanks, a sign, then digits.
            std::size_t i = 0;
            while (i < sPort.size() && IsBlank(sPort[i]))
                ++i;
            bool bNegative = false;
            if (i < sPort.size() && (sPort[i] == L'+' || sPort[i] == L'-'))
                bNegative = sPort[i++] == L'-';
            bool bPositive = false;
            for (; i < sPort.size() && std::iswdigit(sPort[i]); ++i)
                if (sPort[i] != L'0')
                    bPositive = !bNegative;
            if (bPositive)
            {
                info.Port = sPort;
                sHost.erase(nColon);
            }
        }
        info.Host = std::move(sHost);
        bFound = !info.Database.empty();
    }
    QM::PluginKit::WipeString(sText);
    if (!bFound)
    {
        QM::PluginKit::WipeString(info.Password);
        info.Clear();
    }
    return bFound;
}

} // namespace Vellum
