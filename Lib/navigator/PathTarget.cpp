#include "Lib/navigator/PathTarget.h"

#include "Lib/helpers/Trim.h"
#include "Lib/navigator/FileLink.h"
#include "Win/File.h"
#include "Win/Path.h"

namespace QM::SDK
{

namespace
{

std::wstring TrimSpaces(const std::wstring& s)
{
    return QM::Base::TrimChars(s, L" ");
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
    DropLeadingDotSlash(sText);
    // A drive or share is told by the text as clicked, its anchor included.
    const bool bDriveOrShare = IsDriveOrSharePath(sText);
    target.m_sPath = sText;
    if (!SplitLinkAnchor(target.m_sPath, target.m_sAnchor) || bDriveOrShare)
        return;
    target.m_sPath = ResolveAgainstDocument(target.m_sPath, sDocumentPath);
}

} // namespace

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
