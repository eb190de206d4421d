#include "Synx/Components/FileBrowser/FileLinkText.h"

#include "Win/File.h"
#include "Win/Path.h"

#include <cwctype>
#include <string_view>

namespace QM::SyntaxParser
{

namespace
{

bool StartsWithNoCase(const std::wstring& s, std::wstring_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(static_cast<wint_t>(s[i])) != static_cast<wint_t>(prefix[i]))
            return false;
    return true;
}

std::wstring Trimmed(const std::wstring& s)
{
    constexpr std::wstring_view kBlanks = L" \t\r\n";
    const std::size_t nFirst = s.find_first_not_of(kBlanks);
    if (nFirst == std::wstring::npos)
        return {};
    return s.substr(nFirst, s.find_last_not_of(kBlanks) - nFirst + 1);
}

bool Exists(const std::wstring& sPath)
{
    return Win::IsFile(sPath) || Win::IsDirectory(sPath);
}

// The document's folder, absolute and normalised; empty without a document.
std::wstring FolderOf(const std::wstring& sDocumentPath)
{
    if (sDocumentPath.empty())
        return {};
    return Win::Path::Normalize(Win::Path::Folder(Win::Path::ToNative(sDocumentPath)));
}

} // namespace

bool IsOutsideLink(const std::wstring& sText)
{
    for (std::wstring_view scheme : {L"http://", L"https://", L"mailto:", L"callto:", L"skype:"})
        if (StartsWithNoCase(sText, scheme))
            return true;
    return false;
}

std::wstring FindInFolderOrAbove(const std::wstring& sRelative, const std::wstring& sFolder)
{
    const std::wstring sPath = Win::Path::ToNative(sRelative);
    if (sPath.empty())
        return {};
    std::wstring aTries[2] = {sPath, {}};
    // A page asks for "style.css?ver=5" where the file is "style.css".
    if (const std::size_t nQuery = sPath.find(L'?'); nQuery != std::wstring::npos && nQuery > 0)
        aTries[1] = sPath.substr(0, nQuery);
    for (const std::wstring& sTry : aTries)
    {
        if (sTry.empty())
            continue;
        if (Win::Path::IsAbsolute(sTry))
        {
            if (Exists(sTry))
                return Win::Path::Normalize(sTry);
            continue;
        }
        if (sFolder.empty())
            continue;
        // Up to the root, which is its own folder.
        for (std::wstring sBase = Win::Path::Normalize(sFolder);;)
        {
            const std::wstring sCandidate = Win::Path::Normalize(Win::Path::Join(sBase, sTry));
            if (Exists(sCandidate))
                return sCandidate;
            const std::wstring sUp = Win::Path::Folder(sBase);
            if (sUp.empty() || sUp == sBase)
                break;
            sBase = sUp;
        }
    }
    return {};
}

QM::SDK::CFileLink ParseLinkText(const std::wstring& sText, const std::wstring& sDocumentPath)
{
    QM::SDK::CFileLink link;
    // Decoded once: "%2541" gives "%41", never "A", so that an escaped "../" cannot be made of a
    // doubly escaped one. A "%" that starts no escape stays as written.
    std::wstring sDecoded;
    Win::Path::DecodePercentEscapes(sText, sDecoded);
    std::wstring s = Trimmed(sDecoded);
    if (s.size() >= 2 && s[0] == L'.' && Win::Path::IsSeparator(s[1]))
        s.erase(0, 2);
    if (const std::size_t nHash = s.find(L'#'); nHash != std::wstring::npos)
    {
        link.m_sAnchor = s.substr(nHash + 1);
        s.erase(nHash);
    }
    if (IsOutsideLink(s))
    {
        link.m_sPath = s;
        link.m_bExternal = 1;
        return link;
    }
    if (s.empty())
        return link;
    if (Win::Path::IsAbsolute(s))
    {
        link.m_sPath = Win::Path::Normalize(s);
        return link;
    }
    const std::wstring sFolder = FolderOf(sDocumentPath);
    link.m_sPath = FindInFolderOrAbove(s, sFolder);
    if (link.m_sPath.empty())
        link.m_sPath = sFolder.empty() ? Win::Path::Normalize(s) : Win::Path::Normalize(Win::Path::Join(sFolder, s));
    return link;
}

std::wstring GetLinkTarget(const std::wstring& sText, const std::wstring& sDocumentPath)
{
    const QM::SDK::CFileLink link = ParseLinkText(sText, sDocumentPath);
    if (link.m_bExternal)
        return link.m_sPath;
    if (link.m_sPath.empty())
        return {};
    if (Exists(link.m_sPath))
        return link.m_sPath;
    // An absolute path with a web query ("/css/a.css?v=2").
    return Win::Path::IsAbsolute(link.m_sPath) ? FindInFolderOrAbove(link.m_sPath, {}) : std::wstring();
}

} // namespace QM::SyntaxParser
