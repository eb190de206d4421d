#include "Quillmere/Settings/DesktopAssociations.h"

#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Process.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace QM::SDK
{

namespace
{

const std::string kDefaultSection = "[Default Applications]";

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The extension as it may appear in a type name and a file name: files of
// other programs name it, so nothing else may reach a path.
std::string CheckedExtension(const std::wstring& sExtension)
{
    if (sExtension.empty() || sExtension.size() > 64)
        throw std::invalid_argument("no file type can be named after the extension");
    std::string s;
    for (wchar_t c : sExtension)
    {
        const bool bOk = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                         c == L'_' || c == L'-' || c == L'+';
        if (!bOk)
            throw std::invalid_argument("no file type can be named after the extension \"" +
                                        Win::ToUtf8(sExtension) + "\"");
        s += char(c);
    }
    return s;
}

// The pieces of the text between the separators; with bKeepEmpty the empty ones too.
std::vector<std::string> Split(const std::string& sText, char cSeparator, bool bKeepEmpty)
{
    std::vector<std::string> aPieces;
    std::size_t nPos = 0;
    while (nPos < sText.size())
    {
        std::size_t nEnd = sText.find(cSeparator, nPos);
        if (nEnd == std::string::npos)
            nEnd = sText.size();
        if (bKeepEmpty || nEnd > nPos)
            aPieces.push_back(sText.substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;
    }
    return aPieces;
}

std::vector<std::string> SplitLines(const std::string& sText)
{
    return Split(sText, '\n', true);
}

std::vector<std::string> SplitList(const std::string& sValue)
{
    return Split(sValue, ';', false);
}

std::string JoinLines(const std::vector<std::string>& aLines)
{
    std::string s;
    for (const std::string& sLine : aLines)
        s += sLine + "\n";
    return s;
}

std::string ReadIfThere(const std::wstring& sPath)
{
    return Win::IsFile(sPath) ? Win::ReadWholeFile(sPath) : std::string();
}

std::string Trim(const std::string& s)
{
    const std::size_t nFirst = s.find_first_not_of(" \t\r");
    if (nFirst == std::string::npos)
        return std::string();
    return s.substr(nFirst, s.find_last_not_of(" \t\r") - nFirst + 1);
}

// The line of the key in the section of a desktop-style file; npos when there is none.
std::size_t FindKey(const std::vector<std::string>& aLines, std::size_t nSection, const std::string& sKey)
{
    for (std::size_t i = nSection + 1; i < aLines.size() && (aLines[i].empty() || aLines[i][0] != '['); ++i)
    {
        const std::size_t nEq = aLines[i].find('=');
        if (nEq != std::string::npos && Trim(aLines[i].substr(0, nEq)) == sKey)
            return i;
    }
    return std::string::npos;
}

std::size_t FindSection(const std::vector<std::string>& aLines, const std::string& sSection)
{
    for (std::size_t i = 0; i < aLines.size(); ++i)
        if (Trim(aLines[i]) == sSection)
            return i;
    return std::string::npos;
}

// An argument of the Exec line: quoted, with the characters the rules reserve escaped.
std::string ExecArgument(const std::string& sArg)
{
    std::string s = "\"";
    for (char c : sArg)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            s += '\\';
        if (c == '%')
            s += '%';
        s += c;
    }
    return s + "\"";
}

std::string OwnType(const std::string& sExtension)
{
    return "application/x-quillmere-" + Lower(sExtension);
}

} // namespace

CDesktopAssociations::CDesktopAssociations(std::wstring sProgramPath)
    : m_sProgramPath(std::move(sProgramPath))
{
}

std::wstring CDesktopAssociations::GetDataHome() const
{
    return Win::GetDataHomeFolder();
}

std::wstring CDesktopAssociations::GetConfigHome() const
{
    return Win::GetConfigHomeFolder();
}

std::wstring CDesktopAssociations::GetDesktopFilePath() const
{
    return GetDataHome() + L"/applications/" + kDesktopId;
}

std::wstring CDesktopAssociations::GetMimeAppsPath() const
{
    return GetConfigHome() + L"/mimeapps.list";
}

std::wstring CDesktopAssociations::MimeTypeOf(const std::wstring& sExtension) const
{
    return MimeTypesOf({sExtension}).front();
}

std::vector<std::wstring> CDesktopAssociations::MimeTypesOf(const std::vector<std::wstring>& aExtensions) const
{
    // Checked first: an odd extension throws before anything is read.
    std::vector<std::string> aGlobs;
    for (const std::wstring& sExtension : aExtensions)
        aGlobs.push_back("*." + Lower(CheckedExtension(sExtension)));
    std::vector<std::wstring> aFolders = {GetDataHome()};
    const char* pszDirs = std::getenv("XDG_DATA_DIRS");
    for (const std::string& sDir :
         Split(pszDirs && *pszDirs ? pszDirs : "/usr/local/share:/usr/share", ':', false))
        if (!sDir.empty() && sDir[0] == '/')
            aFolders.push_back(Win::FromUtf8(sDir));
    // globs2: "weight:type:glob[:flags]"; the heaviest glob wins, the user's folder first among equals.
    std::vector<std::string> aBest(aGlobs.size());
    std::vector<int> anBest(aGlobs.size(), -1);
    for (const std::wstring& sFolder : aFolders)
    {
        // Read in place, line by line, once for all the extensions: the system's list has over a
        // thousand lines and is looked through when the program starts.
        const std::string sText = ReadIfThere(sFolder + L"/mime/globs2");
        std::string_view sRest = sText;
        std::string sLowerPattern;
        while (!sRest.empty())
        {
            const std::size_t nEol = sRest.find('\n');
            const std::string_view sLine = sRest.substr(0, nEol);
            sRest.remove_prefix(nEol == std::string_view::npos ? sRest.size() : nEol + 1);
            if (sLine.empty() || sLine[0] == '#')
                continue;
            const std::size_t n1 = sLine.find(':');
            const std::size_t n2 = n1 == std::string_view::npos ? n1 : sLine.find(':', n1 + 1);
            if (n2 == std::string_view::npos)
                continue;
            const std::size_t n3 = sLine.find(':', n2 + 1);
            const std::string_view sPattern =
                sLine.substr(n2 + 1, n3 == std::string_view::npos ? n3 : n3 - n2 - 1);
            if (sPattern.size() < 3 || sPattern[0] != '*' || sPattern[1] != '.')
                continue;
            const bool bCaseSensitive =
                n3 != std::string_view::npos && sLine.find("cs", n3) != std::string_view::npos;
            sLowerPattern = Lower(std::string(sPattern));
            for (std::size_t i = 0; i < aGlobs.size(); ++i)
            {
                if (bCaseSensitive ? sPattern != aGlobs[i] : sLowerPattern != aGlobs[i])
                    continue;
                const int nWeight = std::atoi(std::string(sLine.substr(0, n1)).c_str());
                if (nWeight > anBest[i])
                {
                    anBest[i] = nWeight;
                    aBest[i] = sLine.substr(n1 + 1, n2 - n1 - 1);
                }
            }
        }
    }
    std::vector<std::wstring> aTypes;
    for (std::size_t i = 0; i < aGlobs.size(); ++i)
    {
        const std::string sExt = aGlobs[i].substr(2);
        if (!aBest[i].empty())
            aTypes.push_back(Win::FromUtf8(aBest[i]));
        else if (Win::IsFile(GetDataHome() + L"/mime/packages/quillmere-" + Win::FromUtf8(sExt) + L".xml"))
            aTypes.push_back(Win::FromUtf8(OwnType(sExt)));
        else
            aTypes.emplace_back();
    }
    return aTypes;
}

std::wstring CDesktopAssociations::RegisterOwnType(const std::wstring& sExtension)
{
    const std::string sExt = Lower(CheckedExtension(sExtension));
    const std::wstring sPackages = GetDataHome() + L"/mime/packages";
    Win::CreateFolder(sPackages, true);
    const std::string sComment = sExt == "qmpprj" ? "Quillmere project" : "Quillmere file (." + sExt + ")";
    Win::WriteFileAtomic(sPackages + L"/quillmere-" + Win::FromUtf8(sExt) + L".xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                         "  <mime-type type=\"" +
                             OwnType(sExt) + "\">\n    <comment>" + sComment +
                             "</comment>\n    <glob pattern=\"*." + sExt +
                             "\"/>\n  </mime-type>\n</mime-info>\n");
    // The desktop reads the compiled database; without the tool the package still names the type here.
    Win::SProcessOptions options;
    options.aArgs = {L"update-mime-database", GetDataHome() + L"/mime"};
    options.bPipeStdout = options.bPipeStderr = true;
    try
    {
        const Win::SProcessResult result = Win::RunProcess(options, {}, 60000);
        if (result.nExitCode != 0)
            QM::Log::CMessageWriter(__FILE__, __LINE__, "update-mime-database failed: " + result.sErr);
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                std::string("update-mime-database cannot run: ") + e.what());
    }
    return Win::FromUtf8(OwnType(sExt));
}

void CDesktopAssociations::AddToDesktopEntry(const std::vector<std::wstring>& aMimeTypes)
{
    const std::wstring sPath = GetDesktopFilePath();
    const std::string sOld = ReadIfThere(sPath);
    std::vector<std::string> aTypes;
    {
        const std::vector<std::string> aLines = SplitLines(sOld);
        const std::size_t nSection = FindSection(aLines, "[Desktop Entry]");
        const std::size_t nLine =
            nSection == std::string::npos ? std::string::npos : FindKey(aLines, nSection, "MimeType");
        if (nLine != std::string::npos)
            aTypes = SplitList(Trim(aLines[nLine].substr(aLines[nLine].find('=') + 1)));
    }
    for (const std::wstring& sMimeType : aMimeTypes)
    {
        const std::string sType = Win::ToUtf8(sMimeType);
        if (std::find(aTypes.begin(), aTypes.end(), sType) == aTypes.end())
            aTypes.push_back(sType);
    }
    std::string sList;
    for (const std::string& s : aTypes)
        sList += s + ";";
    const std::string sEntry = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Quillmere\n"
                               "Comment=PHP development environment\n"
                               "Exec=" +
                               ExecArgument(Win::ToOsPath(m_sProgramPath)) +
                               " %F\n"
                               "Terminal=false\n"
                               "Categories=Development;IDE;\n"
                               "MimeType=" +
                               sList + "\n";
    if (sOld == sEntry)
        return; // unchanged: not rewritten at every start
    Win::CreateFolder(GetDataHome() + L"/applications", true);
    Win::WriteFileAtomic(sPath, sEntry);
}

std::wstring CDesktopAssociations::GetDefault(const std::wstring& sMimeType) const
{
    return DefaultIn(ReadIfThere(GetMimeAppsPath()), sMimeType);
}

std::wstring CDesktopAssociations::DefaultIn(const std::string& sMimeApps, const std::wstring& sMimeType)
{
    const std::vector<std::string> aLines = SplitLines(sMimeApps);
    const std::size_t nSection = FindSection(aLines, kDefaultSection);
    if (nSection == std::string::npos)
        return std::wstring();
    const std::size_t nLine = FindKey(aLines, nSection, Win::ToUtf8(sMimeType));
    if (nLine == std::string::npos)
        return std::wstring();
    const std::vector<std::string> aItems =
        SplitList(Trim(aLines[nLine].substr(aLines[nLine].find('=') + 1)));
    return aItems.empty() ? std::wstring() : Win::FromUtf8(aItems.front());
}

void CDesktopAssociations::SetDefault(const std::string& sOld, const std::wstring& sMimeType,
                                      const std::wstring& sDesktopId)
{
    std::vector<std::string> aLines = SplitLines(sOld);
    const std::string sType = Win::ToUtf8(sMimeType);
    std::size_t nSection = FindSection(aLines, kDefaultSection);
    if (nSection == std::string::npos)
    {
        if (sDesktopId.empty())
            return;
        if (!aLines.empty() && !aLines.back().empty())
            aLines.push_back(std::string());
        aLines.push_back(kDefaultSection);
        nSection = aLines.size() - 1;
    }
    const std::size_t nLine = FindKey(aLines, nSection, sType);
    if (!sDesktopId.empty())
    {
        const std::string sNew = sType + "=" + Win::ToUtf8(sDesktopId) + ";";
        if (nLine != std::string::npos)
            aLines[nLine] = sNew;
        else
        {
            std::size_t nEnd = nSection + 1;
            while (nEnd < aLines.size() && (aLines[nEnd].empty() || aLines[nEnd][0] != '['))
                ++nEnd;
            while (nEnd > nSection + 1 && aLines[nEnd - 1].empty())
                --nEnd; // before the blank lines that end the section
            aLines.insert(aLines.begin() + std::ptrdiff_t(nEnd), sNew);
        }
    }
    else
    {
        if (nLine == std::string::npos)
            return;
        std::vector<std::string> aItems = SplitList(Trim(aLines[nLine].substr(aLines[nLine].find('=') + 1)));
        const std::string sOwn = Win::ToUtf8(kDesktopId);
        std::erase(aItems, sOwn);
        if (aItems.empty())
            aLines.erase(aLines.begin() + std::ptrdiff_t(nLine));
        else
        {
            std::string sList;
            for (const std::string& s : aItems)
                sList += s + ";";
            aLines[nLine] = sType + "=" + sList;
        }
    }
    const std::string sNew = JoinLines(aLines);
    if (sNew == sOld)
        return; // unchanged: not rewritten at every start
    Win::CreateFolder(GetConfigHome(), true);
    Win::WriteFileAtomic(GetMimeAppsPath(), sNew);
}

std::wstring CDesktopAssociations::Associate(const std::wstring& sExtension, bool& bWasOurs)
{
    const std::lock_guard lock(m_mutex);
    // The type, the defaults and the desktop entry are each read once here: the program
    // associates its project files at every start.
    const std::wstring sKnownType = MimeTypeOf(sExtension);
    const std::wstring sType = sKnownType.empty() ? RegisterOwnType(sExtension) : sKnownType;
    const std::string sMimeApps = ReadIfThere(GetMimeAppsPath());
    const std::wstring sPrevious = DefaultIn(sMimeApps, sType);
    // As IsAssociated had it before: a type only just registered was nobody's yet.
    bWasOurs = !sKnownType.empty() && sPrevious == kDesktopId;
    AddToDesktopEntry({sType});
    SetDefault(sMimeApps, sType, kDesktopId);
    return sPrevious == kDesktopId ? std::wstring() : sPrevious;
}

void CDesktopAssociations::Restore(const std::wstring& sExtension, const std::wstring& sPrevious)
{
    const std::lock_guard lock(m_mutex);
    const std::wstring sType = MimeTypeOf(sExtension);
    if (sType.empty())
        return; // never ours
    const std::string sMimeApps = ReadIfThere(GetMimeAppsPath());
    if (DefaultIn(sMimeApps, sType) != kDesktopId)
        return; // never ours, or taken over since: another program's entry stays
    SetDefault(sMimeApps, sType, sPrevious == kDesktopId ? std::wstring() : sPrevious);
}

void CDesktopAssociations::AddToOpenWith(const std::vector<std::wstring>& aExtensions)
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::wstring> aChecked;
    for (const std::wstring& sExtension : aExtensions)
    {
        try
        {
            CheckedExtension(sExtension);
            aChecked.push_back(sExtension);
        }
        catch (const std::invalid_argument&)
        {
            // a file type's odd extension names no desktop type
        }
    }
    std::vector<std::wstring> aTypes;
    for (std::wstring& sType : MimeTypesOf(aChecked))
        if (!sType.empty())
            aTypes.push_back(std::move(sType));
    AddToDesktopEntry(aTypes);
}

bool CDesktopAssociations::IsAssociated(const std::wstring& sExtension)
{
    const std::lock_guard lock(m_mutex);
    const std::wstring sType = MimeTypeOf(sExtension);
    return !sType.empty() && GetDefault(sType) == kDesktopId;
}

} // namespace QM::SDK
