#include "Lib/navigator/PathTarget.h"

#include "Win/File.h"
#include "Win/Path.h"

#include <array>
#include <cwctype>
#include <string_view>

namespace QM::SDK
{

namespace
{

bool StartsWithNoCase(const std::wstring& s, std::wstring_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (wchar_t(std::towlower(wint_t(s[i]))) != prefix[i])
            return false;
    return true;
}

std::wstring TrimSpaces(const std::wstring& s)
{
    const std::size_t nFirst = s.find_first_not_of(L' ');
    if (nFirst == std::wstring::npos)
        return {};
    return s.substr(nFirst, s.find_last_not_of(L' ') - nFirst + 1);
}

// The path joined to the document's folder when it is relative; empty when that file does
// not exist. Paths that are absolute, name a drive or hold a ":" are left alone.
std::wstring ResolveAgainstDocument(const std::wstring& sPath, const std::wstring& sDocumentPath)
{
    if (sDocumentPath.empty() || sPath.find(L':') != std::wstring::npos || Win::Path::IsAbsolute(sPath))
        return sPath;
    const std::wstring sJoined =
        Win::Path::Join(Win::Path::Folder(Win::Path::ToNative(sDocumentPath)), Win::Path::ToNative(sPath));
    return Win::FileExists(sJoined) ? Win::Path::Normalize(sJoined) : std::wstring();
}

void ParseAddress(std::wstring sText, const std::wstring& sDocumentPath, CFileLink& target)
{
    sText = TrimSpaces(sText);
    if (sText.compare(0, 2, L"./") == 0 || sText.compare(0, 2, L".\\") == 0)
        sText.erase(0, 2);
    target.m_sPath = sText;
    if (sText.size() < 2)
        return;
    const std::size_t nHash = sText.find(L'#');
    if (nHash != std::wstring::npos)
    {
        target.m_sAnchor = sText.substr(nHash + 1);
        target.m_sPath = sText.substr(0, nHash);
    }
    if (sText[1] == L':' || sText.compare(0, 2, L"\\\\") == 0)
        return;
    target.m_sPath = ResolveAgainstDocument(target.m_sPath, sDocumentPath);
}

} // namespace

bool IsOutsideAddress(const std::wstring& sText)
{
    static constexpr std::array<std::wstring_view, 7> aSchemes = {
        L"http://", L"https://", L"ftp://", L"file://", L"mailto:", L"callto:", L"skype:"};
    for (const std::wstring_view scheme : aSchemes)
        if (StartsWithNoCase(sText, scheme))
            return true;
    return false;
}

bool MakePathTarget(const std::wstring& sText, ETargetKind eKind, const std::wstring& sDocumentPath,
                    CFileLink& target)
{
    CFileLink link;
    if (eKind == ETargetKind::Plain)
    {
        link.m_sPath = sText;
        target = link;
        return true;
    }
    if (eKind == ETargetKind::Address)
    {
        const std::wstring sTrimmed = TrimSpaces(sText);
        if (IsOutsideAddress(sTrimmed))
        {
            link.m_sPath = sTrimmed;
            link.m_bExternal = 1;
            target = link;
            return true;
        }
    }
    std::wstring sDecoded;
    if (!Win::Path::DecodePercentEscapes(sText, sDecoded))
        return false;
    switch (eKind)
    {
    case ETargetKind::DocumentRelative:
        link.m_sPath = ResolveAgainstDocument(sDecoded, sDocumentPath);
        break;
    case ETargetKind::Shell:
        link.m_sPath = sDecoded;
        link.m_bExternal = 1;
        break;
    default:
        ParseAddress(sDecoded, sDocumentPath, link);
        break;
    }
    target = link;
    return true;
}

} // namespace QM::SDK
