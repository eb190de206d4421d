#include "Win/Path.h"

#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <unistd.h>
#include <vector>

namespace Win
{

namespace Path
{

namespace
{

std::size_t LastSeparator(std::wstring_view path)
{
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return i - 1;
    return std::wstring_view::npos;
}

} // namespace

std::wstring CurrentFolder()
{
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size()))
    {
        if (errno != ERANGE)
            throw CFileError("Cannot read the current folder", errno, std::wstring());
        buf.resize(buf.size() * 2);
    }
    return FromOsPath(buf.data());
}

std::wstring UrlScheme(std::wstring_view path)
{
    auto isLetter = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); };
    std::size_t i = 0;
    while (i < path.size() &&
           (isLetter(path[i]) || (i > 0 && ((path[i] >= L'0' && path[i] <= L'9') || path[i] == L'+' ||
                                            path[i] == L'-' || path[i] == L'.'))))
        ++i;
    // One letter before the colon is a drive letter, not a scheme.
    if (i < 2 || i >= path.size() || path[i] != L':')
        return std::wstring();
    std::wstring sScheme(path.substr(0, i));
    for (wchar_t& c : sScheme)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return sScheme;
}

std::wstring FileName(std::wstring_view path)
{
    const std::size_t nSep = LastSeparator(path);
    return std::wstring(nSep == std::wstring_view::npos ? path : path.substr(nSep + 1));
}

std::wstring Folder(std::wstring_view path)
{
    std::size_t nEnd = LastSeparator(path);
    if (nEnd == std::wstring_view::npos)
        return std::wstring();
    // "a//b" has the folder "a": drop every separator before the name.
    while (nEnd > 0 && IsSeparator(path[nEnd - 1]))
        --nEnd;
    if (nEnd == 0)
        return std::wstring(path.substr(0, 1)); // the root, as it was written
    return std::wstring(path.substr(0, nEnd));
}

std::wstring ExtensionOf(std::wstring_view path)
{
    const std::size_t nSep = LastSeparator(path);
    const std::wstring_view name = nSep == std::wstring_view::npos ? path : path.substr(nSep + 1);
    if (name.find_first_not_of(L'.') == std::wstring_view::npos)
        return std::wstring(); // "", "." and ".."
    const std::size_t nDot = name.rfind(L'.');
    if (nDot == std::wstring_view::npos || nDot == 0)
        return std::wstring();
    return std::wstring(name.substr(nDot));
}

std::wstring StripExtension(std::wstring_view path)
{
    return std::wstring(path.substr(0, path.size() - ExtensionOf(path).size()));
}

std::wstring Join(std::wstring_view a, std::wstring_view b)
{
    if (b.empty())
        return std::wstring(a);
    if (a.empty() || IsAbsolute(b))
        return std::wstring(b);
    std::size_t nEnd = a.size();
    while (nEnd > 0 && IsSeparator(a[nEnd - 1]))
        --nEnd;
    std::wstring result(a.substr(0, nEnd));
    result += L'/';
    result += b;
    return result;
}

std::wstring ToNative(std::wstring_view path)
{
    std::wstring result(path);
    for (wchar_t& c : result)
        if (c == L'\\')
            c = L'/';
    return result;
}

bool IsAbsolute(std::wstring_view path)
{
    return !path.empty() && IsSeparator(path.front());
}

namespace
{

// The path is absolute and in the form Normalize gives: parts parted by one '/', none of them
// empty, "." or "..". (Most paths a program hands over, made by it: returned as they are, where
// taking them apart and joining them again costs some thousands of instructions for a long one.)
bool IsNormalAbsolute(std::wstring_view path)
{
    if (path.size() < 2 || path[0] != L'/')
        return false;
    // A backslash anywhere is a separator to be turned round (one scan by the library's character
    // search, which reads several characters a step); then each part, from one '/' to the next
    // as the same search finds them, told by its length and first characters: a project's run
    // asks of thousands of paths, each a hundred characters or so.
    if (std::wmemchr(path.data(), L'\\', path.size()))
        return false;
    const wchar_t* pPart = path.data() + 1;
    const wchar_t* const pEnd = path.data() + path.size();
    for (;;)
    {
        const wchar_t* const pSlash = std::wmemchr(pPart, L'/', static_cast<std::size_t>(pEnd - pPart));
        const std::size_t nLength = static_cast<std::size_t>((pSlash ? pSlash : pEnd) - pPart);
        if (nLength == 0 || (nLength <= 2 && pPart[0] == L'.' && (nLength == 1 || pPart[1] == L'.')))
            return false;
        if (!pSlash)
            return true;
        pPart = pSlash + 1;
    }
}

} // namespace

std::wstring Normalize(std::wstring_view path)
{
    if (path.empty())
        return std::wstring();
    if (IsNormalAbsolute(path))
        return std::wstring(path);
    const bool bAbsolute = IsAbsolute(path);
    std::vector<std::wstring_view> parts;
    std::size_t nPos = 0;
    while (nPos <= path.size())
    {
        std::size_t nEnd = nPos;
        while (nEnd < path.size() && !IsSeparator(path[nEnd]))
            ++nEnd;
        const std::wstring_view part = path.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        if (part.empty() || part == L".")
            continue;
        if (part == L"..")
        {
            if (!parts.empty() && parts.back() != L"..")
                parts.pop_back();
            else if (!bAbsolute)
                parts.push_back(part); // above the start of a relative path: must stay
            continue;                  // "/.." is "/"
        }
        parts.push_back(part);
    }
    std::wstring result = bAbsolute ? L"/" : L"";
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (i)
            result += L'/';
        result += parts[i];
    }
    if (result.empty())
        result = L".";
    return result;
}

std::wstring MakeAbsolute(std::wstring_view relative, std::wstring_view base)
{
    if (IsAbsolute(relative))
        return Normalize(relative);
    std::wstring sBase(base);
    if (!IsAbsolute(sBase))
        sBase = Join(CurrentFolder(), sBase);
    return Normalize(Join(sBase, relative));
}

bool IsAddress(std::wstring_view path)
{
    const std::wstring sScheme = UrlScheme(path);
    return !sScheme.empty() && path.substr(sScheme.size(), 3) == L"://";
}

std::wstring AbsoluteFileName(std::wstring_view path, std::wstring_view base)
{
    if (path.empty() || IsAbsolute(path) || IsAddress(path))
        return std::wstring(path);
    std::wstring sBase(base);
    if (!IsAbsolute(sBase))
        sBase = Join(CurrentFolder(), sBase);
    return Join(sBase, path);
}

namespace
{

bool IsAsciiAlnum(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

wchar_t AsciiLower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
}

bool IsIpv6Literal(std::wstring_view host)
{
    if (host.find(L':') == std::wstring_view::npos)
        return false;
    for (wchar_t c : host)
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F') || c == L':' ||
              c == L'.'))
            return false;
    return true;
}

bool IsHostName(std::wstring_view host)
{
    for (wchar_t c : host)
        if (!(IsAsciiAlnum(c) || c == L'-' || c == L'_' || c == L'.'))
            return false;
    return true;
}

// "", or a number up to 65535 in at most five digits.
bool ReadPort(std::wstring_view text, int& nPort)
{
    if (text.empty() || text.size() > 5)
        return false;
    int n = 0;
    for (wchar_t c : text)
    {
        if (c < L'0' || c > L'9')
            return false;
        n = n * 10 + int(c - L'0');
    }
    if (n > 65535)
        return false;
    nPort = n;
    return true;
}

} // namespace

bool ParseUrl(std::wstring_view url, SUrlParts& parts)
{
    SUrlParts found;
    found.sScheme = UrlScheme(url);
    if (found.sScheme.empty() || url.substr(found.sScheme.size(), 3) != L"://")
        return false;
    for (wchar_t c : url)
        if (c <= L' ' || c == 0x7F || c == L'\\')
            return false;
    std::wstring_view rest = url.substr(found.sScheme.size() + 3);
    const std::size_t nAuthorityEnd = std::min(rest.find_first_of(L"/?#"), rest.size());
    std::wstring_view authority = rest.substr(0, nAuthorityEnd);
    rest.remove_prefix(nAuthorityEnd);

    if (const std::size_t nAt = authority.rfind(L'@'); nAt != std::wstring_view::npos)
    {
        found.bHasUserInfo = true;
        found.sUserInfo = authority.substr(0, nAt);
        authority.remove_prefix(nAt + 1);
    }
    std::wstring_view host = authority;
    std::wstring_view port;
    bool bHasPort = false;
    if (!authority.empty() && authority.front() == L'[')
    {
        const std::size_t nClose = authority.find(L']');
        if (nClose == std::wstring_view::npos)
            return false;
        host = authority.substr(1, nClose - 1);
        const std::wstring_view after = authority.substr(nClose + 1);
        if (!after.empty() && after.front() != L':')
            return false;
        bHasPort = !after.empty();
        port = bHasPort ? after.substr(1) : std::wstring_view();
        if (!IsIpv6Literal(host))
            return false;
    }
    else
    {
        if (const std::size_t nColon = authority.find(L':'); nColon != std::wstring_view::npos)
        {
            host = authority.substr(0, nColon);
            port = authority.substr(nColon + 1);
            bHasPort = true;
        }
        if (!IsHostName(host))
            return false;
    }
    if (bHasPort && !ReadPort(port, found.nPort))
        return false;
    if (host.empty() && found.sScheme != L"file")
        return false;
    for (wchar_t c : host)
        found.sHost.push_back(AsciiLower(c));

    const std::size_t nHash = rest.find(L'#');
    if (nHash != std::wstring_view::npos)
    {
        found.bHasFragment = true;
        found.sFragment = rest.substr(nHash + 1);
        rest = rest.substr(0, nHash);
    }
    const std::size_t nQuestion = rest.find(L'?');
    if (nQuestion != std::wstring_view::npos)
    {
        found.bHasQuery = true;
        found.sQuery = rest.substr(nQuestion + 1);
        rest = rest.substr(0, nQuestion);
    }
    found.sPath = rest;
    parts = std::move(found);
    return true;
}

std::wstring BuildUrl(const SUrlParts& parts)
{
    std::wstring sUrl = parts.sScheme + L"://";
    if (parts.bHasUserInfo)
        sUrl += parts.sUserInfo + L"@";
    if (parts.sHost.find(L':') != std::wstring::npos)
        sUrl += L"[" + parts.sHost + L"]";
    else
        sUrl += parts.sHost;
    if (parts.nPort >= 0)
        sUrl += L":" + std::to_wstring(parts.nPort);
    sUrl += parts.sPath;
    if (parts.bHasQuery)
        sUrl += L"?" + parts.sQuery;
    if (parts.bHasFragment)
        sUrl += L"#" + parts.sFragment;
    return sUrl;
}

std::wstring FileUrlOfPath(std::wstring_view path)
{
    const std::string bytes = ToUtf8(AbsoluteFileName(path, std::wstring_view()));
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring sUrl = L"file://";
    for (const char ch : bytes)
    {
        const auto b = static_cast<unsigned char>(ch);
        if (IsAsciiAlnum(wchar_t(b)) || b == '-' || b == '.' || b == '_' || b == '~' || b == '/')
            sUrl.push_back(wchar_t(b));
        else
        {
            sUrl.push_back(L'%');
            sUrl.push_back(wchar_t(kHex[b >> 4]));
            sUrl.push_back(wchar_t(kHex[b & 15]));
        }
    }
    return sUrl;
}

bool DecodePercentEscapes(std::wstring_view text, std::wstring& sOut, std::size_t* pFirstBad)
{
    bool bValid = true;
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == L'%')
        {
            const int nHigh = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
            const int nLow = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
            if (nHigh >= 0 && nLow >= 0)
            {
                bytes.push_back(char(nHigh * 16 + nLow));
                i += 2;
                continue;
            }
            if (bValid && pFirstBad)
                *pFirstBad = i;
            bValid = false;
        }
        bytes += ToUtf8(text.substr(i, 1));
    }
    sOut = FromUtf8(bytes);
    return bValid;
}

std::wstring RealPath(std::wstring_view path)
{
    const std::string os = ToOsPath(path);
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(os.c_str(), nullptr), &std::free);
    if (!resolved)
        throw CFileError("Cannot resolve " + QuotePath(path), errno, std::wstring(path));
    return FromOsPath(resolved.get());
}

} // namespace Path

std::wstring_view PathMatchKey(std::wstring_view path)
{
    std::size_t nStart = path.size();
    while (nStart > 0 && !Path::IsSeparator(path[nStart - 1]))
        --nStart;
    const std::wstring_view last = path.substr(nStart);
    return last == L"." || last == L".." ? std::wstring_view() : last;
}

bool PathsEqual(std::wstring_view a, std::wstring_view b)
{
    if (a == b)
        return true;
    // Paths whose file names differ are told apart without normalising them: a document is
    // looked for among every open one.
    const std::wstring_view lastA = PathMatchKey(a);
    const std::wstring_view lastB = PathMatchKey(b);
    if (!lastA.empty() && !lastB.empty() && lastA != lastB)
        return false;
    return Path::Normalize(a) == Path::Normalize(b);
}

bool PathIsInFolder(std::wstring_view path, std::wstring_view folder)
{
    if (folder.empty() || path.empty())
        return false;
    const std::wstring sPath = Path::Normalize(path);
    const std::wstring sFolder = Path::Normalize(folder);
    if (sPath.compare(0, sFolder.size(), sFolder) != 0)
        return false;
    // The folder is the whole path, or a separator follows it (the root ends with one).
    return sPath.size() == sFolder.size() || sPath[sFolder.size()] == L'/' || sFolder.back() == L'/';
}

} // namespace Win
