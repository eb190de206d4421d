#include "Wanderbox/Components/RemotePaths.h"

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/helpers/Base64.h"
#include "Win/CodePage.h"
#include "Win/Random.h"

#include <algorithm>
#include <cstdio>

namespace QM::Wanderbox
{

namespace
{

std::vector<std::string_view> Lines(std::string_view bytes)
{
    std::vector<std::string_view> aLines;
    while (!bytes.empty())
    {
        std::size_t nEnd = bytes.find('\n');
        std::string_view line = bytes.substr(0, nEnd);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            aLines.push_back(line);
        if (nEnd == std::string_view::npos)
            break;
        bytes.remove_prefix(nEnd + 1);
    }
    return aLines;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

std::vector<std::wstring> Components(std::wstring_view path)
{
    std::vector<std::wstring> aParts;
    std::size_t nStart = 0;
    while (nStart <= path.size())
    {
        const std::size_t nEnd = std::min(path.find(L'/', nStart), path.size());
        if (nEnd > nStart)
            aParts.emplace_back(path.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return aParts;
}

} // namespace

std::wstring RefusedListedName(std::wstring_view name)
{
    if (name.empty())
        return L"the server listed an empty name";
    if (name == L"." || name == L"..")
        return L"the server listed the name \"" + std::wstring(name) + L"\", which leaves its folder";
    if (name.find(L'/') != std::wstring_view::npos || name.find(L'\\') != std::wstring_view::npos)
        return L"the server listed a path instead of a name";
    if (name.find(L'\0') != std::wstring_view::npos)
        return L"the server listed a name holding a NUL character";
    if (name.find_first_of(L"\r\n") != std::wstring_view::npos)
        return L"the server listed a name holding a line break";
    if (std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; }))
        return L"the server listed a name holding a control character";
    return {};
}

std::wstring RefusedSentPath(std::wstring_view path)
{
    if (path.find_first_of(L"\r\n") != std::wstring_view::npos)
        return L"the name holds a line break, which the server would read as the end of a command";
    if (path.find(L'\0') != std::wstring_view::npos)
        return L"the name holds a NUL character";
    return {};
}

std::optional<std::wstring> MapBelowRoot(std::wstring_view remote, std::wstring_view remoteRoot,
                                         std::wstring_view localFolder)
{
    const std::vector<std::wstring> aRoot = Components(remoteRoot);
    const std::vector<std::wstring> aPath = Components(remote);
    if (aPath.size() < aRoot.size() || !std::equal(aRoot.begin(), aRoot.end(), aPath.begin()))
        return std::nullopt;
    std::wstring sLocal(localFolder);
    while (sLocal.size() > 1 && sLocal.back() == L'/')
        sLocal.pop_back();
    for (std::size_t i = aRoot.size(); i < aPath.size(); ++i)
    {
        if (!RefusedListedName(aPath[i]).empty())
            return std::nullopt;
        if (sLocal.empty() || sLocal.back() != L'/')
            sLocal += L'/';
        sLocal += aPath[i];
    }
    return sLocal;
}

std::vector<SListedEntry> ParseMachineListing(std::string_view bytes)
{
    std::vector<SListedEntry> aEntries;
    // Whether the entry last read may take the line that follows as the rest of its name.
    bool bContinues = false;
    for (std::string_view line : Lines(bytes))
    {
        // The facts end at the first blank; the name is all that follows it, blanks included.
        const std::size_t nBlank = line.find(' ');
        std::string_view facts = line.substr(0, nBlank == std::string_view::npos ? 0 : nBlank);
        std::string_view type;
        bool bFacts = !facts.empty();
        while (!facts.empty())
        {
            const std::size_t nEnd = std::min(facts.find(';'), facts.size());
            const std::string_view fact = facts.substr(0, nEnd);
            const std::size_t nEq = fact.find('=');
            if (nEq == std::string_view::npos || nEq == 0)
                bFacts = false;
            else if (EqualsNoCase(fact.substr(0, nEq), "type"))
                type = fact.substr(nEq + 1);
            facts.remove_prefix(std::min(nEnd + 1, facts.size()));
        }
        if (!bFacts)
        {
            // A line without facts is no entry: it is the rest of a name that holds a line break
            // ("evil\r\nDELE keep.txt"), and the name is given whole, to be refused as such.
            if (bContinues)
                aEntries.back().sName += L"\r\n" + Win::FromUtf8(line);
            continue;
        }
        bContinues = false;
        if (EqualsNoCase(type, "cdir") || EqualsNoCase(type, "pdir"))
            continue;
        aEntries.push_back({Win::FromUtf8(line.substr(nBlank + 1)), EqualsNoCase(type, "dir")});
        bContinues = true;
    }
    return aEntries;
}

std::vector<SListedEntry> ParseUnixListing(std::string_view bytes)
{
    std::vector<SListedEntry> aEntries;
    for (std::string_view line : Lines(bytes))
    {
        const char cType = line.front();
        if (std::string_view("-dlcbps").find(cType) == std::string_view::npos || line.size() < 10)
            continue;
        // Eight fields, each followed by blanks: mode, links, owner, group, size, month, day,
        // time or year. The name starts after the one blank that follows the last of them.
        std::size_t nPos = 0;
        bool bComplete = true;
        for (int nField = 0; nField < 8 && bComplete; ++nField)
        {
            while (nPos < line.size() && line[nPos] == ' ')
                ++nPos;
            while (nPos < line.size() && line[nPos] != ' ')
                ++nPos;
            bComplete = nPos < line.size();
        }
        if (!bComplete)
            continue;
        std::string_view name = line.substr(nPos + 1);
        if (cType == 'l')
            if (const std::size_t nArrow = name.find(" -> "); nArrow != std::string_view::npos)
                name = name.substr(0, nArrow);
        if (name.empty() || name == "." || name == "..")
            continue;
        aEntries.push_back({Win::FromUtf8(name), cType == 'd'});
    }
    return aEntries;
}

std::string EncodeUrlPath(std::wstring_view path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string sOut;
    for (unsigned char c : Win::ToUtf8(path))
    {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            sOut += char(c);
        else
        {
            sOut += '%';
            sOut += kHex[c >> 4];
            sOut += kHex[c & 15];
        }
    }
    return sOut;
}

std::wstring WithSlash(std::wstring path)
{
    if (path.empty() || path.back() != L'/')
        path += L'/';
    return path;
}

std::wstring ParentOf(std::wstring_view path)
{
    while (path.size() > 1 && path.back() == L'/')
        path.remove_suffix(1);
    const std::size_t nSlash = path.rfind(L'/');
    return nSlash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, nSlash + 1));
}

std::wstring NameOf(std::wstring_view path)
{
    while (path.size() > 1 && path.back() == L'/')
        path.remove_suffix(1);
    const std::size_t nSlash = path.rfind(L'/');
    return std::wstring(nSlash == std::wstring_view::npos ? path : path.substr(nSlash + 1));
}

std::vector<std::wstring> FoldersOf(std::wstring_view folder)
{
    std::vector<std::wstring> aFolders;
    std::wstring sPath;
    for (const std::wstring& sPart : Components(folder))
    {
        sPath += L'/';
        sPath += sPart;
        aFolders.push_back(sPath);
    }
    return aFolders;
}

std::string QuoteForSftp(std::wstring_view path)
{
    std::string sOut = "\"";
    for (char c : Win::ToUtf8(path))
    {
        if (c == '"' || c == '\\')
            sOut += '\\';
        sOut += c;
    }
    return sOut + "\"";
}

std::wstring TemporaryNameBeside(std::wstring_view remotePath)
{
    unsigned char aBytes[6];
    Win::GetRandomBytes(aBytes, sizeof aBytes);
    wchar_t szHex[16];
    std::swprintf(szHex, 16, L"%02x%02x%02x%02x%02x%02x", aBytes[0], aBytes[1], aBytes[2], aBytes[3], aBytes[4],
                  aBytes[5]);
    return ParentOf(remotePath) + L"." + NameOf(remotePath) + L".qmpart-" + szHex;
}

std::wstring KeyFingerprint(std::string_view keyBlob)
{
    const QM::DbgChannel::Digest digest = QM::DbgChannel::Sha256(keyBlob);
    std::string sCode = QM::Base64::Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    while (!sCode.empty() && sCode.back() == '=')
        sCode.pop_back();
    return L"SHA256:" + Win::FromUtf8(sCode);
}

} // namespace QM::Wanderbox
