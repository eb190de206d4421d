#include "Win/Folders.h"

#include "Win/File.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Win
{

namespace
{

constexpr const char* kAppFolderName = "Quillmere";

std::string EnvValue(const char* pszName)
{
    const char* psz = std::getenv(pszName);
    return psz ? std::string(psz) : std::string();
}

void DropTrailingSlashes(std::string& s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
}

std::string CurrentFolderOs()
{
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size()))
    {
        if (errno != ERANGE)
            throw CSystemError("Cannot read the current folder", errno);
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

std::string HomeFolderOs()
{
    std::string home = EnvValue("HOME");
    if (!home.empty())
        return home;
    // A service started without HOME still has an entry in the user database.
    std::vector<char> buf(16384);
    passwd pw = {};
    passwd* pResult = nullptr;
    const int e = ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &pResult);
    if (e == 0 && pResult && pResult->pw_dir && pResult->pw_dir[0])
        return pResult->pw_dir;
    throw CSystemError("Cannot find the home folder (HOME is not set and the user has no entry)", e);
}

// A base folder of the desktop's rules: $NAME when it is absolute (a relative value is ignored, as
// the rules say), else the home folder's fallback.
std::string XdgFolderOs(const char* pszName, const char* pszHomeFallback)
{
    std::string folder = EnvValue(pszName);
    if (folder.empty() || folder.front() != '/')
    {
        folder = HomeFolderOs();
        DropTrailingSlashes(folder);
        folder += pszHomeFallback;
    }
    DropTrailingSlashes(folder);
    return folder;
}

} // namespace

namespace
{

std::string ReadProgramPathOs()
{
    std::vector<char> buf(1024);
    for (;;)
    {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            throw CSystemError("Cannot read the program path from /proc/self/exe", errno);
        if (std::size_t(n) < buf.size())
            return std::string(buf.data(), std::size_t(n));
        buf.resize(buf.size() * 2); // possibly cut off: ask again with room to spare
    }
}

std::string ProgramPathOs()
{
    // Asked once: the program asks for its folder some twenty times as it starts, and the file it
    // was started from stays what it was (a package update that replaces it meanwhile makes the
    // link read "... (deleted)", which names no program). A failure is not kept: it throws again.
    static const std::string path = ReadProgramPathOs();
    return path;
}

} // namespace

std::wstring GetProgramPath()
{
    return FromOsPath(ProgramPathOs());
}

std::wstring GetProgramFolder()
{
    // Cut at the OS's own separator: a backslash in a Linux folder name is a character.
    const std::string path = ProgramPathOs();
    const std::size_t nSep = path.rfind('/');
    return FromOsPath(nSep == 0 || nSep == std::string::npos ? std::string("/") : path.substr(0, nSep));
}

std::wstring GetPluginFolder(const std::wstring& sProgramFolder)
{
    std::string folder = EnvValue("QM_PLUGIN_FOLDER");
    if (folder.empty())
    {
        const std::wstring sProgram = sProgramFolder.empty() ? GetProgramFolder() : sProgramFolder;
        return sProgram + (!sProgram.empty() && sProgram.back() == L'/' ? L"Plugins" : L"/Plugins");
    }
    if (folder.front() != '/')
        folder = CurrentFolderOs() + "/" + folder;
    DropTrailingSlashes(folder);
    return FromOsPath(folder);
}

std::wstring GetUserDataFolder()
{
    // Environment values are bytes; they are joined as bytes so that a
    // backslash in a Linux folder name stays a character.
    std::string folder = EnvValue("QM_USER_DATA");
    if (!folder.empty())
    {
        if (folder.front() != '/')
            folder = CurrentFolderOs() + "/" + folder;
    }
    else
    {
        folder = XdgFolderOs("XDG_DATA_HOME", "/.local/share");
        folder += std::string(folder == "/" ? "" : "/") + kAppFolderName;
    }
    DropTrailingSlashes(folder);
    return FromOsPath(folder);
}

std::wstring GetHomeFolder()
{
    return FromOsPath(HomeFolderOs());
}

std::wstring GetDataHomeFolder()
{
    return FromOsPath(XdgFolderOs("XDG_DATA_HOME", "/.local/share"));
}

std::wstring GetConfigHomeFolder()
{
    return FromOsPath(XdgFolderOs("XDG_CONFIG_HOME", "/.config"));
}

std::wstring GetCacheHomeFolder()
{
    return FromOsPath(XdgFolderOs("XDG_CACHE_HOME", "/.cache"));
}

std::wstring EnsureUserDataFolder()
{
    std::wstring folder = GetUserDataFolder();
    // Settings and logs are nobody else's business.
    CreateFolder(folder, true, 0700);
    return folder;
}

std::wstring GetTempFolder()
{
    std::string folder = EnvValue("TMPDIR");
    if (folder.empty() || folder.front() != '/')
        folder = "/tmp";
    DropTrailingSlashes(folder);
    return FromOsPath(folder);
}

std::wstring MakePrivateTempFolder(const std::wstring& sPrefix)
{
    std::string sTemplate = ToOsPath(GetTempFolder()) + "/" + ToOsPath(sPrefix) + "XXXXXX";
    if (!::mkdtemp(sTemplate.data()))
        throw CSystemError("Cannot make a private temporary folder in " + ToOsPath(GetTempFolder()), errno);
    return FromOsPath(sTemplate);
}

} // namespace Win
