#include "Lib/navigator/FileLink.h"

#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Win/CharType.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <string_view>

namespace QM::SDK
{

namespace
{

bool StartsWith(const std::wstring& s, std::wstring_view sPrefix)
{
    return s.compare(0, sPrefix.size(), sPrefix) == 0;
}

// A component that names a drive ("C:"): it stands for the root and is never removed.
bool IsDrive(const std::wstring& s)
{
    return s.size() == 2 && s[1] == L':';
}

} // namespace

CUrlDecodeError::CUrlDecodeError(const std::wstring& sText)
{
    Init(L"Bad escape in " + sText, __LINE__, __FILE__);
}

std::wstring UrlDecode(const std::wstring& sText)
{
    std::wstring sDecoded;
    std::size_t nBad = 0;
    if (Win::Path::DecodePercentEscapes(sText, sDecoded, &nBad))
        return sDecoded;
    if (nBad + 2 >= sText.size())
        return sText; // "%" with fewer than two characters after it
    throw CUrlDecodeError(sText);
}

std::wstring NormalizeSlashes(const std::wstring& sPath)
{
    std::wstring s = sPath;
    for (wchar_t& c : s)
        if (c == L'\\')
            c = L'/';
    if (s.size() > 1 && s.back() == L'/')
        s.pop_back();
    return s;
}

std::wstring NormalizePath(const std::wstring& sPath)
{
    const std::wstring s = NormalizeSlashes(sPath);
    std::vector<std::wstring> aParts;
    for (std::wstring& sPart : SplitPath(s, L"/"))
    {
        if (sPart.empty())
            continue;
        if (sPart == L"..")
        {
            // ".." takes the component before it with it, but never a drive; at the top it goes alone.
            if (!aParts.empty() && !(aParts.size() == 1 && IsDrive(aParts.front())))
                aParts.pop_back();
            continue;
        }
        aParts.push_back(std::move(sPart));
    }
    std::wstring sResult;
    if (StartsWith(s, L"//"))
        sResult = L"//";
    else if (StartsWith(s, L"/"))
        sResult = L"/";
    for (std::size_t i = 0; i < aParts.size(); ++i)
    {
        if (i > 0)
            sResult += L'/';
        sResult += aParts[i];
    }
    return sResult;
}

std::wstring GetFolder(const std::wstring& sPath)
{
    const std::size_t nSlash = sPath.find_last_of(L"/\\");
    const std::size_t nNameStart = nSlash == std::wstring::npos ? 0 : nSlash + 1;
    if (sPath.find(L'.', nNameStart) == std::wstring::npos || nSlash == std::wstring::npos)
        return sPath;
    return sPath.substr(0, nSlash);
}

std::wstring GetFileName(const std::wstring& sPath)
{
    std::wstring s = sPath;
    if (s.size() > 1 && (s.back() == L'/' || s.back() == L'\\'))
        s.pop_back();
    const std::size_t nSlash = s.find_last_of(L"/\\");
    return nSlash == std::wstring::npos ? s : s.substr(nSlash + 1);
}

std::vector<std::wstring> SplitPath(const std::wstring& sText, const std::wstring& sSeparator)
{
    std::vector<std::wstring> aParts;
    if (sSeparator.empty())
    {
        if (!sText.empty())
            aParts.push_back(sText);
        return aParts;
    }
    std::size_t nStart = 0;
    for (std::size_t nSep; (nSep = sText.find(sSeparator, nStart)) != std::wstring::npos;
         nStart = nSep + sSeparator.size())
        aParts.push_back(sText.substr(nStart, nSep - nStart));
    if (nStart < sText.size())
        aParts.push_back(sText.substr(nStart));
    return aParts;
}

std::wstring TrimLeft(const std::wstring& sText, const std::wstring& sChars)
{
    const std::size_t nFirst = sText.find_first_not_of(sChars);
    return nFirst == std::wstring::npos ? sText : sText.substr(nFirst);
}

std::wstring TrimRight(const std::wstring& sText, const std::wstring& sChars)
{
    const std::size_t nLast = sText.find_last_not_of(sChars);
    return nLast == std::wstring::npos ? sText : sText.substr(0, nLast + 1);
}

std::wstring ResolveRelative(const std::wstring& sText, IDocManager* pDocs)
{
    IDocument* pDocument = pDocs ? pDocs->GetActiveDocument() : nullptr;
    if (!pDocument || sText.find(L':') != std::wstring::npos)
        return sText;
    const std::wstring sDocPath = NormalizeSlashes(pDocument->GetPathName());
    std::wstring sTail = NormalizeSlashes(sText);
    if (!StartsWith(sTail, L"/"))
        sTail.insert(0, 1, L'/');
    // As the older form wrote it: the document's path first (a page that is itself a folder
    // index), then its folder.
    std::wstring sFound;
    // The document's path names a file, whatever its extension: its folder is the real one.
    for (const std::wstring& sBase : {sDocPath, Win::Path::Folder(sDocPath)})
    {
        if (Win::IsFile(sBase + sTail) || Win::IsDirectory(sBase + sTail))
        {
            sFound = sBase + sTail;
            break;
        }
    }
    return sFound.empty() ? sFound : NormalizePath(sFound);
}

namespace
{

struct SScheme
{
    std::wstring_view sPrefix;
    // Whether links in pages and style sheets know it as an outside address.
    bool bPageLink;
};

constexpr SScheme kSchemes[] = {{L"http://", true},  {L"https://", true}, {L"ftp://", false},
                                {L"file://", false}, {L"mailto:", true},  {L"callto:", true},
                                {L"skype:", true}};

bool StartsWithNoCase(const std::wstring& s, std::wstring_view prefix)
{
    return s.size() >= prefix.size() && Win::ToLowerCase(std::wstring_view(s).substr(0, prefix.size())) == prefix;
}

} // namespace

bool IsOutsideAddress(const std::wstring& sText)
{
    for (const SScheme& scheme : kSchemes)
        if (StartsWithNoCase(sText, scheme.sPrefix))
            return true;
    return false;
}

bool IsPageLinkAddress(const std::wstring& sText)
{
    for (const SScheme& scheme : kSchemes)
        if (scheme.bPageLink && StartsWith(sText, scheme.sPrefix))
            return true;
    return false;
}

void DropLeadingDotSlash(std::wstring& sPath)
{
    if (StartsWith(sPath, L"./") || StartsWith(sPath, L".\\"))
        sPath.erase(0, 2);
}

bool SplitLinkAnchor(std::wstring& sPath, std::wstring& sAnchor)
{
    if (sPath.size() < 2)
        return false;
    if (const std::size_t nHash = sPath.find(L'#'); nHash != std::wstring::npos)
    {
        sAnchor = sPath.substr(nHash + 1);
        sPath.erase(nHash);
    }
    return true;
}

bool IsDriveOrSharePath(const std::wstring& sPath)
{
    return sPath.size() >= 2 && (sPath[1] == L':' || StartsWith(sPath, L"\\\\"));
}

void ParseFileLink(CFileLink& link, IDocManager* pDocs)
{
    std::wstring& s = link.m_sPath;
    s = TrimRight(TrimLeft(s, L" "), L" ");
    DropLeadingDotSlash(s);
    if (!SplitLinkAnchor(s, link.m_sAnchor))
        return;
    if (IsPageLinkAddress(s))
    {
        link.m_bExternal = 1;
        return;
    }
    // A drive path, a network path and an absolute path are taken as they are.
    if (IsDriveOrSharePath(s) || (s.size() >= 2 && StartsWith(s, L"/")))
        return;
    s = ResolveRelative(s, pDocs);
}

CFileLink MakeFileLink(const std::wstring& sText, EFileLinkMode eMode, IDocManager* pDocs)
{
    CFileLink link;
    link.m_sPath = sText;
    if (eMode == EFileLinkMode::Plain)
        return link;
    if (eMode == EFileLinkMode::External)
    {
        link.m_bExternal = 1;
        return link;
    }
    link.m_sPath = UrlDecode(sText);
    if (eMode == EFileLinkMode::Relative)
        link.m_sPath = ResolveRelative(link.m_sPath, pDocs);
    else if (eMode == EFileLinkMode::Parse)
        ParseFileLink(link, pDocs);
    return link;
}

bool FindFileAndLine(const std::wstring& sText, CFileLink& link)
{
    // The digits at nAt as a line number from 1; 0 when there are none.
    auto lineAt = [&sText](std::size_t nAt)
    {
        long nLine = 0;
        for (; nAt < sText.size() && sText[nAt] >= L'0' && sText[nAt] <= L'9' && nLine < 100000000; ++nAt)
            nLine = nLine * 10 + (sText[nAt] - L'0');
        return int(nLine);
    };
    auto take = [&link](std::wstring sPath, int nLine)
    {
        link = CFileLink{};
        link.m_sPath = std::move(sPath);
        link.m_nLine = nLine - 1;
        return true;
    };
    // "in PATH on line N": the path may hold blanks.
    if (const std::size_t nOn = sText.rfind(L" on line "); nOn != std::wstring::npos)
        if (const std::size_t nIn = sText.rfind(L" in /", nOn); nIn != std::wstring::npos)
            if (const int nLine = lineAt(nOn + 9); nLine > 0)
                return take(sText.substr(nIn + 4, nOn - nIn - 4), nLine);
    // "in PATH:N": the path ends at the first colon followed by digits.
    for (std::size_t nIn = sText.find(L" in /"); nIn != std::wstring::npos; nIn = sText.find(L" in /", nIn + 1))
        for (std::size_t nColon = sText.find(L':', nIn + 4); nColon != std::wstring::npos;
             nColon = sText.find(L':', nColon + 1))
            if (const int nLine = lineAt(nColon + 1); nLine > 0)
                return take(sText.substr(nIn + 4, nColon - nIn - 4), nLine);
    return false;
}

} // namespace QM::SDK
