#include "Plugins/Emberline/Components/DB/EMDBConnectionHandler.h"

#include "Plugins/Emberline/EmberlineComponent.h"
#include "Lib/helpers/LeadingNumber.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"

#include <string_view>

namespace
{

bool IsPhpBlank(wchar_t ch)
{
    // What the regular expression's \s takes: blank, tab, line break, return, vertical tab, form feed.
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L'\v' || ch == L'\f';
}

// The value of the first "$db['default']['<key>']" assignment of a quoted literal in the text.
bool FindDefaultValue(const std::wstring& sText, std::wstring_view sKey, std::wstring& sValue)
{
    const std::wstring sLead = L"$db['default']['" + std::wstring(sKey) + L"']";
    for (std::size_t nAt = sText.find(sLead); nAt != std::wstring::npos; nAt = sText.find(sLead, nAt + 1))
    {
        std::size_t n = nAt + sLead.size();
        while (n < sText.size() && IsPhpBlank(sText[n]))
            ++n;
        if (n >= sText.size() || sText[n] != L'=')
            continue;
        ++n;
        while (n < sText.size() && IsPhpBlank(sText[n]))
            ++n;
        if (n >= sText.size() || (sText[n] != L'\'' && sText[n] != L'"'))
            continue;
        if (ReadPhpStringLiteral(sText, n, sValue))
            return true;
    }
    return false;
}

} // namespace

bool ReadPhpStringLiteral(const std::wstring& sText, std::size_t nQuote, std::wstring& sValue, std::size_t* pEnd)
{
    sValue.clear();
    if (nQuote >= sText.size())
        return false;
    const wchar_t chQuote = sText[nQuote];
    // Built as bytes: an octal or hexadecimal escape gives a byte of the value's UTF-8 form.
    std::string sBytes;
    std::size_t nRun = nQuote + 1;
    auto flush = [&](std::size_t nTo)
    {
        if (nTo > nRun)
            sBytes += Win::ToUtf8(std::wstring_view(sText).substr(nRun, nTo - nRun));
    };
    std::size_t n = nQuote + 1;
    while (n < sText.size())
    {
        const wchar_t ch = sText[n];
        if (ch == chQuote)
        {
            flush(n);
            sValue = Win::FromUtf8(sBytes);
            if (pEnd)
                *pEnd = n + 1;
            return true;
        }
        if (ch != L'\\' || n + 1 >= sText.size())
        {
            ++n;
            continue;
        }
        const wchar_t chNext = sText[n + 1];
        if (chQuote == L'\'')
        {
            // Only the quote and the backslash itself are escaped in single quotes.
            if (chNext == L'\'' || chNext == L'\\')
            {
                flush(n);
                sBytes += static_cast<char>(chNext);
                n += 2;
                nRun = n;
            }
            else
                ++n;
            continue;
        }
        flush(n);
        std::size_t nNext = n + 2;
        switch (chNext)
        {
        case L'n': sBytes += '\n'; break;
        case L't': sBytes += '\t'; break;
        case L'r': sBytes += '\r'; break;
        case L'v': sBytes += '\v'; break;
        case L'e': sBytes += '\x1B'; break;
        case L'f': sBytes += '\f'; break;
        case L'\\': sBytes += '\\'; break;
        case L'$': sBytes += '$'; break;
        case L'"': sBytes += '"'; break;
        case L'x':
        {
            const int nHigh = n + 2 < sText.size() ? Win::HexDigitValue(sText[n + 2]) : -1;
            if (nHigh < 0)
            {
                sBytes += "\\x";
                break;
            }
            int nByte = nHigh;
            nNext = n + 3;
            if (nNext < sText.size() && Win::HexDigitValue(sText[nNext]) >= 0)
                nByte = nByte * 16 + Win::HexDigitValue(sText[nNext++]);
            sBytes += static_cast<char>(nByte);
            break;
        }
        case L'u':
        {
            // \u{hex}; without the braces PHP keeps the text as written.
            const std::size_t nClose = n + 2 < sText.size() && sText[n + 2] == L'{' ? sText.find(L'}', n + 3) : std::wstring::npos;
            char32_t cp = 0;
            bool bValid = nClose != std::wstring::npos && nClose > n + 3 && nClose - (n + 3) <= 6;
            for (std::size_t i = n + 3; bValid && i < nClose; ++i)
            {
                const int nDigit = Win::HexDigitValue(sText[i]);
                bValid = nDigit >= 0;
                cp = cp * 16 + static_cast<char32_t>(nDigit < 0 ? 0 : nDigit);
            }
            if (!bValid || cp > 0x10FFFF)
            {
                sBytes += "\\u";
                break;
            }
            sBytes += Win::ToUtf8(std::wstring(1, static_cast<wchar_t>(cp)));
            nNext = nClose + 1;
            break;
        }
        default:
            if (chNext >= L'0' && chNext <= L'7')
            {
                int nByte = 0;
                nNext = n + 1;
                for (int i = 0; i < 3 && nNext < sText.size() && sText[nNext] >= L'0' && sText[nNext] <= L'7'; ++i)
                    nByte = nByte * 8 + (sText[nNext++] - L'0');
                sBytes += static_cast<char>(nByte & 0xFF);
                break;
            }
            // An unknown escape stays as written, backslash included; the character after it is
            // read on as an ordinary one (it may be the closing quote).
            sBytes += '\\';
            nNext = n + 1;
            break;
        }
        n = nNext;
        nRun = n;
    }
    sValue.clear();
    return false;
}

CEMDBConnectionHandler::CEMDBConnectionHandler(QM::SDK::IApplication* pApplication)
    : CConfigDbConnector(pApplication, {kEMOldDatabaseConfig, kEMDatabaseConfig}, &CEMDBConnectionHandler::ExtractDefaultGroup,
                         false)
{
}

bool CEMDBConnectionHandler::ExtractDefaultGroup(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info)
{
    info.Clear();
    std::wstring sText;
    for (const std::wstring& sLine : aLines)
    {
        sText += sLine;
        sText += L' ';
    }
    std::wstring sHost;
    FindDefaultValue(sText, L"hostname", sHost);
    if (const std::size_t nColon = sHost.rfind(L':'); nColon != std::wstring::npos)
    {
        // The C library's reading of a number: leading blanks and a sign, then digits.
        const std::wstring sPort = sHost.substr(nColon + 1);
        if (!sPort.empty() && QM::Helpers::LeadingInt(sPort) > 0)
        {
            info.Port = sPort;
            sHost.resize(nColon);
        }
    }
    FindDefaultValue(sText, L"username", info.UserName);
    FindDefaultValue(sText, L"password", info.Password);
    FindDefaultValue(sText, L"database", info.Database);
    QM::PluginKit::WipeString(sText);
    if (info.Database.empty())
    {
        QM::PluginKit::WipeString(info.Password);
        info.Clear();
        return false;
    }
    info.Host = std::move(sHost);
    return true;
}

void HandOverEMDbConnectionHandler(CEMComponent& component, std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pComponent)
{
    const auto pManager = std::dynamic_pointer_cast<QM::DbDesk::IProjectDBConnectionManager>(pComponent);
    if (!pManager)
        return;
    auto pHandler = std::make_shared<CEMDBConnectionHandler>(component.GetApplication());
    pHandler->FollowProjectClose();
    pManager->AddHandler(pHandler.get());
    // The manager keeps a plain pointer: the handler leaves it before it goes, if the manager is
    // still there.
    component.AtShutdown(
        [pHandler, wManager = std::weak_ptr<QM::DbDesk::IProjectDBConnectionManager>(pManager)]
        {
            if (const auto p = wManager.lock())
                p->RemoveHandler(pHandler.get());
            pHandler->StopFollowing();
            pHandler->Clear();
        });
}
