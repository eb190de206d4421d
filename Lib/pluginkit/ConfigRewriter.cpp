#include "Lib/pluginkit/ConfigRewriter.h"

#include "Lib/textfile/TextFile.h"
#include "Win/AtomicFileWriter.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <cstdio>

namespace QM::PluginKit
{

namespace
{

std::wstring EscapePhpSingleQuoted(std::wstring_view sValue)
{
    std::wstring sOut;
    sOut.reserve(sValue.size());
    for (wchar_t c : sValue)
    {
        if (c == L'\\' || c == L'\'')
            sOut += L'\\';
        sOut += c;
    }
    return sOut;
}

std::wstring EscapeYamlDoubleQuoted(std::wstring_view sValue)
{
    std::wstring sOut;
    sOut.reserve(sValue.size());
    for (wchar_t c : sValue)
    {
        switch (c)
        {
        case L'\\': sOut += L"\\\\"; break;
        case L'"': sOut += L"\\\""; break;
        case L'\n': sOut += L"\\n"; break;
        case L'\r': sOut += L"\\r"; break;
        case L'\t': sOut += L"\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f)
            {
                wchar_t aHex[8];
                std::swprintf(aHex, 8, L"\\x%02X", static_cast<unsigned>(c));
                sOut += aHex;
            }
            else
                sOut += c;
        }
    }
    return sOut;
}

// The line and its break in the file's encoding.
void Encode(int nCodePage, std::wstring_view sText, std::string& sOut)
{
    using namespace QM::TextFile;
    if (nCodePage == kUtf16BE || nCodePage == kUtf16LE)
    {
        auto put = [&](unsigned u) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xff);
            if (nCodePage == kUtf16BE)
                sOut += hi, sOut += lo;
            else
                sOut += lo, sOut += hi;
        };
        for (wchar_t c : sText)
        {
            const auto u = static_cast<unsigned>(c);
            if (u >= 0x10000)
            {
                put(0xd800 + ((u - 0x10000) >> 10));
                put(0xdc00 + ((u - 0x10000) & 0x3ff));
            }
            else
                put(u);
        }
    }
    else if (nCodePage == kUtf8 || nCodePage == kUtf8NoBOM)
        sOut += Win::ToUtf8(sText);
    else
        sOut += Win::WideToMultiByte(static_cast<unsigned>(nCodePage), sText);
}

const wchar_t* BreakText(int nKind)
{
    switch (nKind)
    {
    case QM::TextFile::kLineBreakCRLF: return L"\r\n";
    case QM::TextFile::kLineBreakLF: return L"\n";
    case QM::TextFile::kLineBreakCR: return L"\r";
    default: return L"";
    }
}

} // namespace

std::wstring RawUrlEncode(std::wstring_view sValue)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::wstring sOut;
    for (unsigned char b : Win::ToUtf8(sValue))
    {
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
            b == '.' || b == '~')
            sOut += static_cast<wchar_t>(b);
        else
        {
            sOut += L'%';
            sOut += static_cast<wchar_t>(kHex[b >> 4]);
            sOut += static_cast<wchar_t>(kHex[b & 15]);
        }
    }
    return sOut;
}

std::wstring EscapeConfigValue(std::wstring_view sValue, EConfigEscape eEscape)
{
    switch (eEscape)
    {
    case EConfigEscape::None: return std::wstring(sValue);
    case EConfigEscape::PhpSingleQuoted:
    case EConfigEscape::PhpDefine: return EscapePhpSingleQuoted(sValue);
    case EConfigEscape::PhpUrl: return EscapePhpSingleQuoted(RawUrlEncode(sValue));
    case EConfigEscape::YamlDoubleQuoted: return EscapeYamlDoubleQuoted(sValue);
    }
    return std::wstring(sValue);
}

void CConfigRewriter::AddRule(const std::wstring& sPattern, std::wstring sReplacement, bool bRequired,
                              bool bMatchOnly)
{
    m_aRules.push_back(
        {std::wregex(sPattern, std::regex::ECMAScript), std::move(sReplacement), bRequired, bMatchOnly});
}

void CConfigRewriter::SetValue(const std::wstring& sName, std::wstring_view sValue, EConfigEscape eEscape)
{
    std::wstring sEscaped = EscapeConfigValue(sValue, eEscape);
    for (auto& [sKnown, sText] : m_aValues)
        if (sKnown == sName)
        {
            sText = std::move(sEscaped);
            return;
        }
    m_aValues.emplace_back(sName, std::move(sEscaped));
}

bool CConfigRewriter::Expand(const std::wstring& sReplacement, std::wstring& sOut, std::wstring* pWhy) const
{
    sOut.clear();
    for (std::size_t i = 0; i < sReplacement.size();)
    {
        const std::size_t nOpen = sReplacement.find(L'{', i);
        const std::size_t nClose = nOpen == std::wstring::npos ? nOpen : sReplacement.find(L'}', nOpen);
        if (nClose == std::wstring::npos)
        {
            sOut.append(sReplacement, i);
            break;
        }
        sOut.append(sReplacement, i, nOpen - i);
        const std::wstring_view sName = std::wstring_view(sReplacement).substr(nOpen + 1, nClose - nOpen - 1);
        const std::wstring* pValue = nullptr;
        for (const auto& [sKnown, sText] : m_aValues)
            if (sKnown == sName)
                pValue = &sText;
        if (!pValue)
        {
            if (pWhy)
                *pWhy = L"no value for {" + std::wstring(sName) + L"}";
            return false;
        }
        sOut += *pValue;
        i = nClose + 1;
    }
    return true;
}

void CConfigRewriter::LimitToBlock(const std::wstring& sStart, const std::wstring& sEnd)
{
    m_blockStart = std::wregex(sStart, std::regex::ECMAScript);
    m_blockEnd = std::wregex(sEnd, std::regex::ECMAScript);
    m_bBlock = true;
}

bool CConfigRewriter::RewriteBytes(std::string_view sOld, std::string& sNew, std::wstring* pWhy) const
{
    int nCodePage = QM::TextFile::kUtf8NoBOM;
    CTextFileRead reader(sOld, nCodePage);
    nCodePage = reader.GetEncoding();

    sNew.clear();
    sNew.reserve(sOld.size() + 256);
    if (nCodePage == QM::TextFile::kUtf8)
        sNew += "\xEF\xBB\xBF";
    else if (nCodePage == QM::TextFile::kUtf16BE)
        sNew += "\xFE\xFF";
    else if (nCodePage == QM::TextFile::kUtf16LE)
        sNew += "\xFF\xFE";

    std::vector<bool> aMatched(m_aRules.size(), false);
    std::wstring sLine, sReplaced, sFirstBreak;
    std::vector<std::wstring> aWalked;
    bool bInBlock = !m_bBlock;
    while (reader.ReadLine(sLine))
    {
        const std::wstring* pText = &sLine;
        bool bRulesApply = bInBlock;
        if (m_bBlock)
        {
            if (!bInBlock && std::regex_search(sLine, m_blockStart))
                bInBlock = true;
            if (bInBlock && std::regex_search(sLine, m_blockEnd))
                bInBlock = false; // the closing line itself stays as it is
            bRulesApply = bInBlock;
        }
        for (std::size_t r = 0; bRulesApply && r < m_aRules.size(); ++r)
        {
            std::wsmatch match;
            if (!std::regex_search(sLine, match, m_aRules[r].pattern))
                continue;
            if (!Expand(m_aRules[r].sReplacement, sReplaced, pWhy))
                return false;
            if (m_aRules[r].bMatchOnly)
                sReplaced = match.prefix().str() + sReplaced + match.suffix().str();
            aMatched[r] = true;
            pText = &sReplaced;
            break;
        }
        const std::wstring sBreak = BreakText(reader.GetLastLineBreak());
        if (sFirstBreak.empty())
            sFirstBreak = sBreak;
        if (!m_fnWalker)
        {
            Encode(nCodePage, *pText + sBreak, sNew);
            continue;
        }
        aWalked.clear();
        m_fnWalker(*pText, aWalked);
        const std::wstring sInnerBreak = !sBreak.empty() ? sBreak : !sFirstBreak.empty() ? sFirstBreak : L"\n";
        for (std::size_t i = 0; i < aWalked.size(); ++i)
            Encode(nCodePage, aWalked[i] + (i + 1 < aWalked.size() ? sInnerBreak : sBreak), sNew);
    }
    for (std::size_t r = 0; r < m_aRules.size(); ++r)
        if (m_aRules[r].bRequired && !aMatched[r])
        {
            if (pWhy)
                *pWhy = L"no line to replace by \"" + m_aRules[r].sReplacement + L"\"";
            return false;
        }
    return true;
}

bool CConfigRewriter::Rewrite(const std::wstring& sPath, std::wstring* pWhy) const
{
    try
    {
        const std::string sOld = Win::ReadWholeFile(sPath);
        std::string sNew;
        if (!RewriteBytes(sOld, sNew, pWhy))
            return false;
        // The atomic write replaces the file by renaming, which a file without any write bit would
        // not stop: a file the user made read-only stays as it is.
        if (Win::HasNoWritePermission(sPath))
        {
            if (pWhy)
                *pWhy = L"the file is read-only";
            return false;
        }
        Win::CAtomicFileWriter writer(sPath);
        writer.Write(sNew);
        writer.Commit();
        return true;
    }
    catch (const Win::CFileError& e)
    {
        if (pWhy)
            *pWhy = Win::FromUtf8(e.what());
        return false;
    }
}

} // namespace QM::PluginKit
