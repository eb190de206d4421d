#include "Plugins/Blogstead/Components/BXDBConnectionHandler.h"

#include "Lib/pluginkit/ConfigDbConnector.h"

namespace Blogstead
{

namespace
{

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n' || ch == L'\f' || ch == L'\v';
}

bool IsQuote(wchar_t ch)
{
    return ch == L'\'' || ch == L'"';
}

std::size_t SkipBlanks(std::wstring_view text, std::size_t i)
{
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

} // namespace

// Written out instead of a regular expression, so that a long value costs one pass and no stack.
bool FindDefine(std::wstring_view text, std::wstring_view sConstant, std::wstring& sValue)
{
    static constexpr std::wstring_view kDefine = L"define";
    for (std::size_t nAt = text.find(kDefine); nAt != std::wstring_view::npos; nAt = text.find(kDefine, nAt + 1))
    {
        std::size_t i = SkipBlanks(text, nAt + kDefine.size());
        if (i >= text.size() || text[i] != L'(')
            continue;
        i = SkipBlanks(text, i + 1);
        if (i >= text.size() || !IsQuote(text[i]))
            continue;
        ++i;
        if (text.substr(i, sConstant.size()) != sConstant)
            continue;
        i += sConstant.size();
        if (i >= text.size() || !IsQuote(text[i]))
            continue;
        i = SkipBlanks(text, i + 1);
        if (i >= text.size() || text[i] != L',')
            continue;
        i = SkipBlanks(text, i + 1);
        if (i >= text.size() || !IsQuote(text[i]))
            continue;
        // A value written as the PHP literal of a whole define call is read as PHP reads it, so
        // that a password holding an escaped quote or backslash (as a site creator writes it)
        // reaches the server as it is; anything else ends at its first quote.
        std::size_t nLiteralEnd = 0;
        if (QM::PluginKit::ReadPhpStringLiteral(text, i, sValue, &nLiteralEnd))
        {
            const std::size_t nAfter = SkipBlanks(text, nLiteralEnd);
            if (nAfter < text.size() && text[nAfter] == L')')
                return true;
        }
        ++i;
        const std::size_t nEnd = text.find_first_of(L"'\"", i);
        sValue.assign(text.substr(i, nEnd == std::wstring_view::npos ? std::wstring_view::npos : nEnd - i));
        return true;
    }
    return false;
}

CBXDBConnectionHandler::CBXDBConnectionHandler(QM::SDK::IApplication* pApplication)
    : CConfigDbConnector(pApplication, {L"wp-config.php"}, &CBXDBConnectionHandler::ExtractConfiguration, false)
{
}

bool CBXDBConnectionHandler::ExtractConfiguration(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info)
{
    info.Clear();
    std::wstring sText = QM::PluginKit::JoinConfigLines(aLines);
    std::wstring sHost;
    FindDefine(sText, L"DB_HOST", sHost);
    FindDefine(sText, L"DB_USER", info.UserName);
    FindDefine(sText, L"DB_PASSWORD", info.Password);
    FindDefine(sText, L"DB_NAME", info.Database);
    QM::PluginKit::WipeString(sText);
    return QM::PluginKit::KeepConnection(std::move(sHost), info);
}

} // namespace Blogstead
