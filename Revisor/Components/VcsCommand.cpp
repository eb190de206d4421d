#include "Revisor/Components/VcsCommand.h"

#include "Win/Path.h"

#include <algorithm>
#include <array>

namespace QM::Revisor
{

namespace
{

const std::wstring kPath = L"[path]";

bool Contains(const std::wstring& sText, const wchar_t* pszWhat)
{
    return sText.find(pszWhat) != std::wstring::npos;
}

bool IsWholeProject(const SVcsRequest& request)
{
    return request.nSelectedKind == 2 || request.sSelected.empty();
}

// The selected item, or the project folder for the whole project.
std::wstring SelectedOrFolder(const SVcsRequest& request)
{
    return IsWholeProject(request) ? request.sProjectFolder : request.sSelected;
}

// A relative path that begins with "-" would read as an option.
std::wstring NotAnOption(const std::wstring& sPath)
{
    return !sPath.empty() && sPath[0] == L'-' ? L"./" + sPath : sPath;
}

// Mercurial reads "kind:rest" as a pattern of that kind; an absolute path never starts so.
bool ReadsAsHgPattern(const std::wstring& sPath)
{
    static const std::array<const wchar_t*, 14> aKinds{L"re",         L"glob",     L"path",       L"relglob",
                                                       L"relpath",    L"relre",    L"rootglob",   L"listfile",
                                                       L"listfile0",  L"set",      L"include",    L"subinclude",
                                                       L"rootfilesin", L"filepath"};
    const std::size_t nColon = sPath.find(L':');
    if (nColon == std::wstring::npos)
        return false;
    const std::wstring sKind = sPath.substr(0, nColon);
    for (const wchar_t* pszKind : aKinds)
        if (sKind == pszKind)
            return true;
    return false;
}

// The template's arguments with "[path]" replaced: an argument that is exactly "[path]" becomes
// the path argument (dropped when the path is empty), any other gets the plain path inside.
void AppendArguments(const std::vector<std::wstring>& aParts, const std::wstring& sPath,
                     const std::wstring& sPathArgument, std::vector<std::wstring>& aArgs)
{
    for (const std::wstring& sPart : aParts)
    {
        if (sPart == kPath)
        {
            if (!sPath.empty())
                aArgs.push_back(sPathArgument);
        }
        else
            aArgs.push_back(ReplaceAll(sPart, kPath, sPath));
    }
}

std::wstring MessageSuffix(const std::wstring* pMessage)
{
    return pMessage ? L" -m \"" + *pMessage + L"\"" : std::wstring();
}

} // namespace

std::optional<std::vector<std::wstring>> SplitTemplate(const std::wstring& sTemplate)
{
    std::vector<std::wstring> aParts;
    std::wstring sPart;
    bool bInPart = false;
    bool bQuoted = false;
    for (const wchar_t c : sTemplate)
    {
        if (c == L'"')
        {
            bQuoted = !bQuoted;
            bInPart = true; // "" is an empty argument of its own
        }
        else if (!bQuoted && (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'))
        {
            if (bInPart)
                aParts.push_back(std::move(sPart));
            sPart.clear();
            bInPart = false;
        }
        else
        {
            sPart += c;
            bInPart = true;
        }
    }
    if (bQuoted)
        return std::nullopt;
    if (bInPart)
        aParts.push_back(std::move(sPart));
    return aParts;
}

std::wstring ReplaceAll(std::wstring sText, const std::wstring& sWhat, const std::wstring& sWith)
{
    if (sWhat.empty())
        return sText;
    for (std::size_t nAt = sText.find(sWhat); nAt != std::wstring::npos; nAt = sText.find(sWhat, nAt + sWith.size()))
        sText.replace(nAt, sWhat.size(), sWith);
    return sText;
}

std::wstring RelativeSelection(const SVcsRequest& request)
{
    if (IsWholeProject(request))
        return {};
    const std::wstring& sPath = request.sSelected;
    if (!Win::PathIsInFolder(sPath, request.sProjectFolder))
        return sPath;
    // Cut the folder from the path as given where it is its start (a name may hold a backslash,
    // which the normal form would turn into a separator).
    std::wstring sRelative;
    if (sPath.compare(0, request.sProjectFolder.size(), request.sProjectFolder) == 0)
        sRelative = sPath.substr(request.sProjectFolder.size());
    else
    {
        const std::wstring sNormal = Win::Path::Normalize(sPath);
        sRelative = sNormal.substr(std::min(Win::Path::Normalize(request.sProjectFolder).size(), sNormal.size()));
    }
    while (!sRelative.empty() && sRelative[0] == L'/')
        sRelative.erase(0, 1);
    return sRelative;
}

bool AsksForMessage(EVcsKind eKind, const SVcsRequest& request)
{
    if (!Contains(request.sOperation, L"commit"))
        return false;
    switch (eKind)
    {
    case EVcsKind::Git:
        return !Contains(request.sTemplate, L"-m");
    case EVcsKind::Svn:
    case EVcsKind::Mercurial:
        return !Contains(request.sTemplate, L"-m") && !Contains(request.sTemplate, L"--message");
    case EVcsKind::TortoiseSvn:
        break;
    }
    return false;
}

SVcsCommand ComposeCommand(EVcsKind eKind, const SVcsRequest& request, const std::wstring* pMessage)
{
    SVcsCommand command;
    std::wstring sTemplate = request.sTemplate;
    const bool bCommit = Contains(request.sOperation, L"commit");
    std::wstring sPath;         // what "[path]" stands for in the display form's template
    std::wstring sPathArgument; // an argument that is exactly "[path]" in the vector
    std::wstring sShownPath;    // "[path]" in the display form
    if (eKind == EVcsKind::Git || eKind == EVcsKind::Mercurial)
    {
        sPath = RelativeSelection(request);
        if (eKind == EVcsKind::Git && bCommit)
        {
            if (Contains(sTemplate, L"-a"))
                sPath.clear();
            else if (sPath.empty())
                sTemplate += L" -a";
        }
        sPathArgument = NotAnOption(sPath);
        if (eKind == EVcsKind::Mercurial && !Win::Path::IsAbsolute(sPath) && ReadsAsHgPattern(sPath))
            sPathArgument = request.sSelected;
        sShownPath = sPath;
    }
    else
    {
        sPath = SelectedOrFolder(request);
        sPathArgument = sPath;
        if (eKind == EVcsKind::Svn)
        {
            // A path with "@" would be read up to its last "@" with a peg revision after it.
            if (sPath.find(L'@') != std::wstring::npos)
                sPathArgument += L'@';
            sShownPath = L"\"" + sPath + L"\"";
        }
        else
            sShownPath = sPath;
    }

    const std::optional<std::vector<std::wstring>> aParts = SplitTemplate(sTemplate);
    if (!aParts)
    {
        command.sError = L"The command template \"" + request.sTemplate + L"\" has a double quote that is not closed";
        return command;
    }

    // SVN's form replaces "[path]" in the message too: the message is only shown, never run.
    if (eKind == EVcsKind::Svn)
        command.sText = ReplaceAll(sTemplate + MessageSuffix(pMessage), kPath, sShownPath);
    else
        command.sText = ReplaceAll(sTemplate, kPath, sShownPath) + MessageSuffix(pMessage);
    command.sText = L"\"" + request.sTool + L"\" " + command.sText;

    command.aArgs.push_back(request.sTool);
    AppendArguments(*aParts, sPath, sPathArgument, command.aArgs);
    if (pMessage)
    {
        switch (eKind)
        {
        case EVcsKind::Git:
            command.aArgs.push_back(L"-F");
            break;
        case EVcsKind::Svn:
            command.aArgs.insert(command.aArgs.end(), {L"--encoding", L"UTF-8", L"-F"});
            break;
        case EVcsKind::Mercurial:
            command.aArgs.push_back(L"-l");
            break;
        case EVcsKind::TortoiseSvn:
            break;
        }
        if (eKind != EVcsKind::TortoiseSvn)
        {
            command.nMessageFileArg = int(command.aArgs.size());
            command.aArgs.emplace_back();
        }
    }
    if (eKind == EVcsKind::Git)
        command.aEnvironment.emplace_back(L"GIT_LITERAL_PATHSPECS", L"1");
    return command;
}

} // namespace QM::Revisor
