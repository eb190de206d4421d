#include "Wanderbox/Components/KnownHosts.h"

#include "Lib/helpers/Base64.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>
#include <vector>

namespace QM::Wanderbox
{

namespace
{

std::string Lower(std::string_view text)
{
    std::string sOut(text);
    for (char& c : sOut)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return sOut;
}

std::string Decode(std::string_view code)
{
    return QM::Base64::DecodeLenient(Win::FromUtf8(std::string(code)));
}

// "*" any run of characters, "?" any one; case does not count, as in ssh.
bool MatchGlob(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0, n = 0, nStar = std::string_view::npos, nFrom = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n]))
        {
            ++p;
            ++n;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            nStar = p++;
            nFrom = n;
        }
        else if (nStar != std::string_view::npos)
        {
            p = nStar + 1;
            n = ++nFrom;
        }
        else
            return false;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// "|1|salt|hash": the HMAC-SHA1 of the name keyed with the salt.
bool MatchHashed(std::string_view pattern, const std::string& sName)
{
    pattern.remove_prefix(3);
    const std::size_t nBar = pattern.find('|');
    if (nBar == std::string_view::npos)
        return false;
    const std::string salt = Decode(pattern.substr(0, nBar));
    const std::string hash = Decode(pattern.substr(nBar + 1));
    unsigned char aDigest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    if (salt.empty() || !HMAC(EVP_sha1(), salt.data(), int(salt.size()), reinterpret_cast<const unsigned char*>(sName.data()),
                              sName.size(), aDigest, &nDigest))
        return false;
    return hash == std::string_view(reinterpret_cast<const char*>(aDigest), nDigest);
}

// Whether the comma-separated patterns name the host: a hashed entry, or a plain pattern that
// matches with no negated pattern matching.
bool NamesHost(std::string_view patterns, const std::string& sName)
{
    if (patterns.rfind("|1|", 0) == 0)
        return MatchHashed(patterns, sName);
    bool bMatched = false;
    while (!patterns.empty())
    {
        const std::size_t nComma = std::min(patterns.find(','), patterns.size());
        std::string_view one = patterns.substr(0, nComma);
        patterns.remove_prefix(std::min(patterns.size(), nComma + 1));
        const bool bNegated = !one.empty() && one.front() == '!';
        if (bNegated)
            one.remove_prefix(1);
        if (one.empty() || !MatchGlob(Lower(one), sName))
            continue;
        if (bNegated)
            return false;
        bMatched = true;
    }
    return bMatched;
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> aFields;
    std::size_t n = 0;
    while (n < line.size())
    {
        while (n < line.size() && (line[n] == ' ' || line[n] == '\t'))
            ++n;
        const std::size_t nStart = n;
        while (n < line.size() && line[n] != ' ' && line[n] != '\t')
            ++n;
        if (n > nStart)
            aFields.push_back(line.substr(nStart, n - nStart));
    }
    return aFields;
}

} // namespace

std::string KnownHostsName(std::string_view host, int nPort)
{
    const std::string sHost = Lower(host);
    return nPort == 22 || nPort <= 0 ? sHost : "[" + sHost + "]:" + std::to_string(nPort);
}

EHostKeyMatch MatchKnownHost(std::string_view fileText, std::string_view host, int nPort, std::string_view keyType,
                             std::string_view keyBlob)
{
    const std::string sName = KnownHostsName(host, nPort);
    bool bKnown = false;
    bool bOther = false;
    while (!fileText.empty())
    {
        const std::size_t nEnd = std::min(fileText.find('\n'), fileText.size());
        std::string_view line = fileText.substr(0, nEnd);
        fileText.remove_prefix(std::min(fileText.size(), nEnd + 1));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string_view> aFields = Fields(line);
        if (aFields.empty() || aFields.front().front() == '#')
            continue;
        std::string_view marker;
        if (aFields.front().front() == '@')
        {
            marker = aFields.front();
            aFields.erase(aFields.begin());
        }
        if (aFields.size() < 3 || marker == "@cert-authority" || !NamesHost(aFields[0], sName))
            continue;
        const bool bSameKey = Decode(aFields[2]) == keyBlob;
        if (marker == "@revoked")
        {
            if (bSameKey)
                return EHostKeyMatch::Revoked;
            continue;
        }
        if (!marker.empty() || aFields[1] != keyType)
            continue;
        if (bSameKey)
            bKnown = true;
        else
            bOther = true;
    }
    // A host may have several keys of one type listed (a key being replaced): one that matches
    // is enough, as in ssh.
    return bKnown ? EHostKeyMatch::Known : bOther ? EHostKeyMatch::Changed : EHostKeyMatch::Unknown;
}

std::string KnownHostsLine(std::string_view host, int nPort, std::string_view keyType, std::string_view keyBlob)
{
    return KnownHostsName(host, nPort) + " " + std::string(keyType) + " " + QM::Base64::Encode(keyBlob) + "\n";
}

EHostKeyMatch CheckKnownHosts(const std::wstring& sFile, std::string_view host, int nPort, std::string_view keyType,
                              std::string_view keyBlob)
{
    if (sFile.empty() || !Win::FileExists(sFile))
        return EHostKeyMatch::Unknown;
    return MatchKnownHost(Win::ReadWholeFile(sFile), host, nPort, keyType, keyBlob);
}

void AddKnownHost(const std::wstring& sFile, std::string_view host, int nPort, std::string_view keyType,
                  std::string_view keyBlob)
{
    const std::size_t nSlash = sFile.rfind(L'/');
    if (nSlash != std::wstring::npos && nSlash > 0 && !Win::IsDirectory(sFile.substr(0, nSlash)))
        Win::CreateFolder(sFile.substr(0, nSlash), true, 0700);
    Win::CFile file(sFile, Win::CFile::EMode::Append);
    std::string sLine = KnownHostsLine(host, nPort, keyType, keyBlob);
    if (const std::uint64_t nLength = file.GetLength(); nLength > 0)
    {
        Win::CFile reader(sFile, Win::CFile::EMode::Read);
        reader.Seek(std::int64_t(nLength) - 1, Win::CFile::ESeek::Begin);
        char cLast = 0;
        if (reader.Read(&cLast, 1) == 1 && cLast != '\n')
            sLine.insert(sLine.begin(), '\n');
    }
    file.Write(sLine);
    file.Close();
}

} // namespace QM::Wanderbox
