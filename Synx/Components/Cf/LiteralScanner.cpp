#include "Synx/Components/Cf/LiteralScanner.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace QM::SyntaxParser
{

namespace
{

bool IsIdent(wchar_t c)
{
    return std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c >= 0x80;
}

bool StartsWith(const std::wstring& s, std::size_t i, const wchar_t* szWhat)
{
    for (std::size_t k = 0; szWhat[k]; ++k)
        if (i + k >= s.size() || static_cast<wchar_t>(std::towlower(static_cast<wint_t>(s[i + k]))) != szWhat[k])
            return false;
    return true;
}

class CScanner
{
public:
    CScanner(const std::wstring& s, EScanMode mode) : m_s(s), m_mode(mode) {}

    SScan Run()
    {
        if (m_mode == EScanMode::Xml || m_mode == EScanMode::Html)
            Markup();
        else if (m_mode == EScanMode::Php)
        {
            // The page around the islands is output as it stands, and so is the white space
            // before an island's "<?" on its line: all of it up to the "<?" is kept.
            std::size_t i = 0;
            while (i < m_s.size())
            {
                const std::size_t nOpen = m_s.find(L"<?", i);
                Protect(i, nOpen == std::wstring::npos ? m_s.size() : nOpen + 2);
                if (nOpen == std::wstring::npos)
                    break;
                i = Script(nOpen + 2, true);
            }
        }
        else
            Script(0, m_mode == EScanMode::PhpCode);
        return std::move(m_scan);
    }

private:
    void Protect(std::size_t a, std::size_t b)
    {
        if (b > a)
            m_scan.m_aProtected.push_back({a, std::min(b, m_s.size())});
    }

    // A quoted string from its quote; returns the offset after it. Strings other than PHP's and
    // template literals end at their line's end when unclosed.
    std::size_t Quoted(std::size_t i, bool bMultiLine)
    {
        const wchar_t q = m_s[i];
        std::size_t j = i + 1;
        while (j < m_s.size())
        {
            const wchar_t c = m_s[j];
            if (c == L'\\')
            {
                j += 2;
                continue;
            }
            if (c == q)
                return j + 1;
            if (c == L'\n' && !bMultiLine)
                return j;
            ++j;
        }
        return m_s.size();
    }

    // A heredoc or nowdoc from "<<<"; returns the offset after its closing marker, or npos when
    // what follows is no heredoc.
    std::size_t Heredoc(std::size_t i)
    {
        std::size_t j = i + 3;
        while (j < m_s.size() && (m_s[j] == L' ' || m_s[j] == L'\t'))
            ++j;
        const bool bQuoted = j < m_s.size() && (m_s[j] == L'\'' || m_s[j] == L'"');
        if (bQuoted)
            ++j;
        const std::size_t nNameFrom = j;
        while (j < m_s.size() && IsIdent(m_s[j]))
            ++j;
        if (j == nNameFrom)
            return std::wstring::npos;
        const std::wstring sName = m_s.substr(nNameFrom, j - nNameFrom);
        if (bQuoted)
            ++j;
        std::size_t nLine = m_s.find(L'\n', j);
        while (nLine != std::wstring::npos)
        {
            std::size_t k = nLine + 1;
            while (k < m_s.size() && (m_s[k] == L' ' || m_s[k] == L'\t'))
                ++k;
            if (m_s.compare(k, sName.size(), sName) == 0 &&
                (k + sName.size() >= m_s.size() || !IsIdent(m_s[k + sName.size()])))
                return k + sName.size();
            nLine = m_s.find(L'\n', nLine + 1);
        }
        return m_s.size();
    }

    // Script text from i; in PHP mode it ends after "?>" (returned) outside strings and comments.
    std::size_t Script(std::size_t i, bool bPhp)
    {
        while (i < m_s.size())
        {
            const wchar_t c = m_s[i];
            if (bPhp && m_mode == EScanMode::Php && c == L'?' && i + 1 < m_s.size() && m_s[i + 1] == L'>')
                return i + 2;
            if (c == L'"' || c == L'\'' || c == L'`')
            {
                const std::size_t e = Quoted(i, bPhp || c == L'`');
                Protect(i, e);
                i = e;
            }
            else if (c == L'/' && i + 1 < m_s.size() && m_s[i + 1] == L'*')
            {
                const std::size_t e = m_s.find(L"*/", i + 2);
                const std::size_t nEnd = e == std::wstring::npos ? m_s.size() : e + 2;
                Protect(i, nEnd);
                i = nEnd;
            }
            else if ((c == L'/' && i + 1 < m_s.size() && m_s[i + 1] == L'/') || (bPhp && c == L'#'))
            {
                // To the line's end; in PHP also to a "?>", which ends the comment.
                std::size_t e = i;
                while (e < m_s.size() && m_s[e] != L'\n' && !(bPhp && m_mode == EScanMode::Php && m_s[e] == L'?' &&
                                                             e + 1 < m_s.size() && m_s[e + 1] == L'>'))
                    ++e;
                Protect(i, e);
                i = e;
            }
            else if (bPhp && c == L'<' && StartsWith(m_s, i, L"<<<"))
            {
                const std::size_t e = Heredoc(i);
                if (e == std::wstring::npos)
                    i += 3;
                else
                {
                    Protect(i, e);
                    i = e;
                }
            }
            else
                ++i;
        }
        return i;
    }

    // From "<" to the end of the tag; quoted values inside are protected.
    std::size_t Tag(std::size_t i)
    {
        std::size_t j = i + 1;
        while (j < m_s.size() && m_s[j] != L'>')
        {
            if (m_s[j] == L'"' || m_s[j] == L'\'')
            {
                const std::size_t q = m_s.find(m_s[j], j + 1);
                const std::size_t e = q == std::wstring::npos ? m_s.size() : q + 1;
                Protect(j, e);
                j = e;
                continue;
            }
            ++j;
        }
        return j < m_s.size() ? j + 1 : m_s.size();
    }

    void Markup()
    {
        std::size_t i = 0;
        while (i < m_s.size())
        {
            const std::size_t nOpen = m_s.find(L'<', i);
            if (nOpen == std::wstring::npos)
                break;
            i = nOpen;
            auto Whole = [&](const wchar_t* szEnd, std::size_t nFrom)
            {
                const std::size_t e = m_s.find(szEnd, nFrom);
                const std::size_t nEnd = e == std::wstring::npos ? m_s.size() : e + std::wcslen(szEnd);
                // The markers stay split points; what lies between them is kept.
                m_scan.m_aTags.push_back({i, nEnd});
                Protect(i + 1, nEnd - 1);
                i = nEnd;
            };
            if (StartsWith(m_s, i, L"<!--"))
                Whole(L"-->", i + 4);
            else if (StartsWith(m_s, i, L"<![cdata["))
                Whole(L"]]>", i + 9);
            else if (StartsWith(m_s, i, L"<?"))
                Whole(L"?>", i + 2);
            else if (i + 1 < m_s.size() && (IsIdent(m_s[i + 1]) || m_s[i + 1] == L'/' || m_s[i + 1] == L'!'))
            {
                const std::size_t nEnd = Tag(i);
                m_scan.m_aTags.push_back({i, nEnd});
                const std::size_t nTagStart = i;
                i = nEnd;
                if (m_mode != EScanMode::Html)
                    continue;
                // Elements whose content is not markup, or whose white space is content.
                for (const wchar_t* szName : {L"pre", L"textarea", L"script", L"style"})
                {
                    const std::size_t n = std::wcslen(szName);
                    if (!StartsWith(m_s, nTagStart + 1, szName) ||
                        (nTagStart + 1 + n < m_s.size() && IsIdent(m_s[nTagStart + 1 + n])) || m_s[nEnd - 2] == L'/')
                        continue;
                    const std::wstring sClose = std::wstring(L"</") + szName;
                    std::size_t e = nEnd;
                    while (e < m_s.size() && !StartsWith(m_s, e, sClose.c_str()))
                        ++e;
                    Protect(nEnd, e);
                    i = e;
                    break;
                }
            }
            else
                ++i; // a "<" in text
        }
    }

    const std::wstring& m_s;
    EScanMode m_mode;
    SScan m_scan;
};

} // namespace

SScan ScanText(const std::wstring& sText, EScanMode mode)
{
    return CScanner(sText, mode).Run();
}

std::vector<bool> ProtectedMask(const SScan& scan, std::size_t nLength)
{
    std::vector<bool> aMask(nLength, false);
    for (const SSpan& span : scan.m_aProtected)
        for (std::size_t i = span.m_nFrom; i < span.m_nTo && i < nLength; ++i)
            aMask[i] = true;
    return aMask;
}

} // namespace QM::SyntaxParser
