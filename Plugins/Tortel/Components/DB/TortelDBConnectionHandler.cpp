#include "Plugins/Tortel/Components/DB/TortelDBConnectionHandler.h"

#include "Plugins/Tortel/TortelComponent.h"

#include <string_view>

namespace
{

bool IsPhpBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L'\v' || ch == L'\f';
}

std::size_t SkipBlanks(const std::wstring& s, std::size_t n)
{
    while (n < s.size() && IsPhpBlank(s[n]))
        ++n;
    return n;
}

bool IsQuote(wchar_t ch)
{
    return ch == L'\'' || ch == L'"';
}

// Just after the quoted string whose quote stands at n (the end of the text when unclosed).
std::size_t SkipQuoted(const std::wstring& s, std::size_t n)
{
    const wchar_t chQuote = s[n];
    for (++n; n < s.size(); ++n)
    {
        if (s[n] == L'\\')
            ++n;
        else if (s[n] == chQuote)
            return n + 1;
    }
    return s.size();
}

// The position of the array's opening bracket when "= array(" or "= [" follows n; npos otherwise.
std::size_t ArrayOpening(const std::wstring& s, std::size_t n)
{
    n = SkipBlanks(s, n);
    if (n >= s.size() || s[n] != L'=')
        return std::wstring::npos;
    n = SkipBlanks(s, n + 1);
    if (n < s.size() && s[n] == L'[')
        return n;
    if (s.compare(n, 5, L"array") != 0)
        return std::wstring::npos;
    n = SkipBlanks(s, n + 5);
    return n < s.size() && s[n] == L'(' ? n : std::wstring::npos;
}

// The "$default" array: [begin, end) of the text from its opening bracket to its matching
// closing one; an empty range when the text has none. An unclosed array runs to the end.
std::wstring_view DefaultBlock(const std::wstring& s)
{
    static constexpr std::wstring_view kName = L"$default";
    for (std::size_t nAt = s.find(kName); nAt != std::wstring::npos; nAt = s.find(kName, nAt + 1))
    {
        // "var" or "public" right before, blanks between allowed.
        std::size_t nBefore = nAt;
        while (nBefore > 0 && IsPhpBlank(s[nBefore - 1]))
            --nBefore;
        const std::wstring_view sLead = std::wstring_view(s).substr(0, nBefore);
        if (!sLead.ends_with(L"var") && !sLead.ends_with(L"public"))
            continue;
        const std::size_t nOpen = ArrayOpening(s, nAt + kName.size());
        if (nOpen == std::wstring::npos)
            continue;
        int nDepth = 0;
        std::size_t n = nOpen;
        while (n < s.size())
        {
            const wchar_t ch = s[n];
            if (IsQuote(ch))
            {
                n = SkipQuoted(s, n);
                continue;
            }
            if (ch == L'(' || ch == L'[')
                ++nDepth;
            else if ((ch == L')' || ch == L']') && --nDepth == 0)
                return std::wstring_view(s).substr(nOpen, n + 1 - nOpen);
            ++n;
        }
        return std::wstring_view(s).substr(nOpen);
    }
    return {};
}

// The value of the block's first "<q>key<q> => <literal>".
void FindKeyValue(const std::wstring& sBlock, std::wstring_view sKey, std::wstring& sValue)
{
    sValue.clear();
    for (std::size_t nAt = sBlock.find(sKey); nAt != std::wstring::npos; nAt = sBlock.find(sKey, nAt + 1))
    {
        std::size_t n = nAt + sKey.size();
        if (nAt == 0 || !IsQuote(sBlock[nAt - 1]) || n >= sBlock.size() || !IsQuote(sBlock[n]))
            continue;
        n = SkipBlanks(sBlock, n + 1);
        if (sBlock.compare(n, 2, L"=>") != 0)
            continue;
        n = SkipBlanks(sBlock, n + 2);
        if (n >= sBlock.size() || !IsQuote(sBlock[n]))
            continue;
        if (QM::PluginKit::ReadPhpStringLiteral(sBlock, n, sValue))
            return;
    }
    sValue.clear();
}

} // namespace

CTortelDBConnectionHandler::CTortelDBConnectionHandler(QM::SDK::IApplication* pApplication)
    : CConfigDbConnector(pApplication, {kTortelDatabaseConfig}, &CTortelDBConnectionHandler::ExtractDefaultConfig, false)
{
}

bool CTortelDBConnectionHandler::ExtractDefaultConfig(const std::vector<std::wstring>& aLines,
                                                      QM::DbDesk::SSQLConnectionInfo& info)
{
    info.Clear();
    std::wstring sText = QM::PluginKit::JoinConfigLines(aLines);
    std::wstring sBlock(DefaultBlock(sText));
    QM::PluginKit::WipeString(sText);
    std::wstring sHost;
    FindKeyValue(sBlock, L"host", sHost);
    FindKeyValue(sBlock, L"login", info.UserName);
    FindKeyValue(sBlock, L"password", info.Password);
    FindKeyValue(sBlock, L"database", info.Database);
    QM::PluginKit::WipeString(sBlock);
    return QM::PluginKit::KeepConnection(std::move(sHost), info);
}

void HandOverTortelDbConnectionHandler(CTortelComponent& component,
                                       std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pComponent)
{
    if (auto fnStep = QM::PluginKit::HandOverConnector(std::make_shared<CTortelDBConnectionHandler>(component.GetApplication()), pComponent))
        component.AtShutdown(std::move(fnStep));
}
