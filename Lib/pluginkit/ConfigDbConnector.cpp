#include "Lib/pluginkit/ConfigDbConnector.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Lib/pluginkit/FrameworkDetect.h"
#include "Lib/helpers/LeadingNumber.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <algorithm>

namespace QM::PluginKit
{

namespace
{

QM::Projectory::IProjectory* ProjectOf(QM::SDK::IApplication* pApplication)
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApplication);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    return pProject;
}

} // namespace

void WipeString(std::wstring& s)
{
    // Through a volatile pointer, so that the stores are not dropped as dead before the clear.
    volatile wchar_t* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i)
        p[i] = L'\0';
    s.clear();
}

CConfigDbConnector::CConfigDbConnector(QM::SDK::IApplication* pApplication, std::wstring sRelativePath,
                                       Extractor fnExtract)
    : CConfigDbConnector(pApplication, std::vector<std::wstring>{std::move(sRelativePath)}, std::move(fnExtract), true)
{
}

CConfigDbConnector::CConfigDbConnector(QM::SDK::IApplication* pApplication, std::vector<std::wstring> aRelativePaths,
                                       Extractor fnExtract, bool bUserRequired)
    : m_pApplication(pApplication), m_aRelativePaths(std::move(aRelativePaths)), m_fnExtract(std::move(fnExtract)),
      m_bUserRequired(bUserRequired)
{
    if (m_aRelativePaths.empty())
        m_aRelativePaths.emplace_back();
}

CConfigDbConnector::~CConfigDbConnector()
{
    Clear();
}

void CConfigDbConnector::Clear()
{
    WipeString(m_values.Password);
    m_values.Clear();
}

bool CConfigDbConnector::HasProjectConnection()
{
    QM::Projectory::IProjectory* pProject = ProjectOf(m_pApplication);
    const std::wstring sFolder = pProject->GetProjectFolder();
    if (sFolder.empty())
    {
        Clear();
        return false;
    }
    std::wstring sRoot = sFolder;
    if (sRoot.back() != L'/')
        sRoot += L'/';
    for (const std::wstring& sRelative : m_aRelativePaths)
        if (Win::IsFile(sRoot + sRelative))
            return ReadSettings(sRoot + sRelative);
    Clear();
    return false;
}

bool CConfigDbConnector::ReadSettings(const std::wstring& sPath)
{
    Clear();
    std::vector<std::wstring> aLines;
    // A pipe or device of that name would block the reader.
    if (!Win::IsFile(sPath) || !ReadTextLines(sPath, aLines))
        return false;
    QM::DbDesk::SSQLConnectionInfo info;
    const bool bFound = m_fnExtract && m_fnExtract(aLines, info) && (!m_bUserRequired || !info.UserName.empty());
    if (bFound)
        m_values = std::move(info);
    WipeString(info.Password);
    return bFound;
}

void CConfigDbConnector::FollowProjectClose()
{
    m_projectClosed = ProjectOf(m_pApplication)->sigProjectClosed.connect([this](QM::Projectory::IProjectory*) { Clear(); });
}

bool ReadPhpStringLiteral(std::wstring_view sText, std::size_t nQuote, std::wstring& sValue, std::size_t* pEnd)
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

void SplitHostPort(std::wstring& sHost, std::wstring& sPort)
{
    const std::size_t nColon = sHost.rfind(L':');
    if (nColon == std::wstring::npos)
        return;
    const std::wstring sAfter = sHost.substr(nColon + 1);
    if (sAfter.empty() || QM::Helpers::LeadingInt(sAfter) <= 0)
        return;
    sPort = sAfter;
    sHost.resize(nColon);
}

std::function<void()> HandOverConnector(std::shared_ptr<CConfigDbConnector> pConnector,
                                        const std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>>& pComponent)
{
    const auto pManager = std::dynamic_pointer_cast<QM::DbDesk::IProjectDBConnectionManager>(pComponent);
    if (!pManager || !pConnector)
        return {};
    pConnector->FollowProjectClose();
    pManager->AddHandler(pConnector.get());
    return [pConnector, wManager = std::weak_ptr<QM::DbDesk::IProjectDBConnectionManager>(pManager)]
    {
        if (const auto p = wManager.lock())
            p->RemoveHandler(pConnector.get());
        pConnector->StopFollowing();
        pConnector->Clear();
    };
}

std::wstring JoinConfigLines(const std::vector<std::wstring>& aLines, wchar_t chAfterLine)
{
    std::wstring sText;
    for (const std::wstring& sLine : aLines)
    {
        sText += sLine;
        sText += chAfterLine;
    }
    return sText;
}

bool KeepConnection(std::wstring sHost, QM::DbDesk::SSQLConnectionInfo& info)
{
    if (info.Database.empty())
    {
        WipeString(info.Password);
        info.Clear();
        return false;
    }
    SplitHostPort(sHost, info.Port);
    info.Host = std::move(sHost);
    return true;
}

} // namespace QM::PluginKit
