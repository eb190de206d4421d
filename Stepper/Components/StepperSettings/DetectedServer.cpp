#include "Stepper/Components/StepperSettings/DetectedServer.h"

#include "Stepper/Components/StepperSettings/BuildTable.h"
#include "Stepper/Components/StepperSettings/ElfModule.h"
#include "Stepper/Components/StepperSettings/StepperPaths.h"
#include "Stepper/Components/StepperSettings/StepperPreparative.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"
#include "Win/RegularFile.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace QM::Stepper
{

namespace
{

constexpr const char* kSource = "Components/StepperSettings";
// The folders systemd reads unit files from, the administrator's first.
const wchar_t* const kUnitFolders[] = {L"/etc/systemd/system", L"/lib/systemd/system", L"/usr/lib/systemd/system"};
constexpr const wchar_t* kDebianServer = L"/usr/sbin/apache2";
constexpr const wchar_t* kDebianConf = L"/etc/apache2/apache2.conf";
constexpr const wchar_t* kXamppConf = L"/opt/lampp/etc/httpd.conf";
constexpr const wchar_t* kXamppEtc = L"/opt/lampp/etc";
// Exported by a PHP built thread-safe (its thread-local storage cache).
constexpr const char* kThreadSafeSymbol = "tsrm_get_ls_cache";

// The rules' regular expressions: a directive is the first word of its line (a word of a comment
// or of another directive's value is none). A value may stand in double quotes or without them.
const std::wregex& ModuleRule()
{
    static const std::wregex rule(LR"re(^\s*LoadModule\s+php[57]?_module\s+(?:"([^"]*)"|'([^']*)'|(\S+)))re");
    return rule;
}
const std::wregex& IncludeRule()
{
    static const std::wregex rule(LR"re(^\s*Include(?:Optional)?\s+(?:"([^"]*)"|(\S+)))re");
    return rule;
}
const std::wregex& IniDirRule()
{
    static const std::wregex rule(LR"re(^\s*(?:PHPIniDir|PHPINIDir)\s*"(.*)")re");
    return rule;
}
const std::wregex& ServerNameRule()
{
    static const std::wregex rule(LR"re(^\s*ServerName\s+(?:"([^"]*)"|(\S+)))re");
    return rule;
}
const std::wregex& DocumentRootRule()
{
    static const std::wregex rule(LR"re(^\s*DocumentRoot\s+(?:"([^"]*)"|(\S+)))re");
    return rule;
}

// The first group that took part in the match.
std::wstring CaptureOf(const std::wsmatch& match)
{
    for (std::size_t i = 1; i < match.size(); ++i)
        if (match[i].matched)
            return match[i].str();
    return {};
}

std::wstring FolderOf(const std::wstring& sPath)
{
    const std::size_t n = sPath.rfind(L'/');
    return n == std::wstring::npos ? std::wstring() : sPath.substr(0, n);
}

std::wstring NameOf(const std::wstring& sPath)
{
    const std::size_t n = sPath.rfind(L'/');
    return n == std::wstring::npos ? sPath : sPath.substr(n + 1);
}

std::wstring TrimBlanks(const std::wstring& s)
{
    const std::size_t nFirst = s.find_first_not_of(L" \t\r\n");
    if (nFirst == std::wstring::npos)
        return {};
    return s.substr(nFirst, s.find_last_not_of(L" \t\r\n") - nFirst + 1);
}

bool HasWildcard(const std::wstring& s)
{
    return s.find_first_of(L"*?") != std::wstring::npos;
}

// The program an ExecStart line runs: its first word, without the prefixes that only change
// how systemd treats it ("-", "@", "+", "!", ":").
std::wstring ExecStartProgram(const std::vector<std::wstring>& aLines)
{
    for (const std::wstring& sLine : aLines)
    {
        const std::wstring s = TrimBlanks(sLine);
        if (s.rfind(L"ExecStart=", 0) != 0)
            continue;
        std::wstring sValue = TrimBlanks(s.substr(10));
        const std::size_t nStart = sValue.find_first_not_of(L"-@+!:");
        if (nStart == std::wstring::npos)
            continue;
        sValue = sValue.substr(nStart);
        return sValue.substr(0, sValue.find_first_of(L" \t"));
    }
    return {};
}

bool IsApacheProgram(const std::wstring& sProgram)
{
    const std::wstring sName = NameOf(sProgram);
    return sName == L"apachectl" || sName == L"apache2" || sName == L"httpd";
}

// How long php-cli may take to tell its configuration.
constexpr unsigned kPhpAnswerMs = 10000;

// The output of the PHP program run with the arguments; nothing when it did not run to a clean end.
std::optional<std::string> PhpSays(const std::wstring& sProgram, const std::vector<std::wstring>& aArgs)
{
    try
    {
        Win::SProcessOptions options;
        options.aArgs = {sProgram};
        options.aArgs.insert(options.aArgs.end(), aArgs.begin(), aArgs.end());
        const Win::SProcessResult result = Win::RunProcess(options, {}, kPhpAnswerMs);
        if (result.bTimedOut || result.nExitCode != 0)
            return std::nullopt;
        return result.sOut;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

// The value of the line of `php --ini` that begins with the label, trimmed.
std::wstring IniReportValue(const std::string& sReport, std::string_view sLabel)
{
    for (std::size_t nAt = 0; nAt < sReport.size();)
    {
        std::size_t nEnd = sReport.find('\n', nAt);
        if (nEnd == std::string::npos)
            nEnd = sReport.size();
        const std::string_view line(sReport.data() + nAt, nEnd - nAt);
        nAt = nEnd + 1;
        if (line.rfind(sLabel, 0) == 0)
            return TrimBlanks(Win::MultiByteToWide(Win::CP_ACP, line.substr(sLabel.size())));
    }
    return {};
}

} // namespace

std::optional<SPhpIniReport> ReadPhpIniReport(const std::string& sReport,
                                              const std::function<bool(const std::wstring&)>& bExists)
{
    static constexpr std::string_view kScanLabel = "Scan for additional .ini files in:";
    if (sReport.find("Configuration File") == std::string::npos)
        return std::nullopt;
    SPhpIniReport report;
    report.bScanTold = sReport.find(kScanLabel) != std::string::npos;
    report.sIniFolder = NormalizePath(IniReportValue(sReport, "Configuration File (php.ini) Path:"));
    if (const std::wstring sLoaded = IniReportValue(sReport, "Loaded Configuration File:");
        !sLoaded.empty() && sLoaded.front() == L'/')
        report.sLoadedIni = NormalizePath(sLoaded);
    // "(none)" when it scans nothing; PHP_INI_SCAN_DIR may list several folders.
    const std::wstring sScan = IniReportValue(sReport, kScanLabel);
    for (std::size_t nAt = 0; nAt <= sScan.size();)
    {
        std::size_t nEnd = sScan.find(L':', nAt);
        if (nEnd == std::wstring::npos)
            nEnd = sScan.size();
        const std::wstring sFolder = NormalizePath(sScan.substr(nAt, nEnd - nAt));
        nAt = nEnd + 1;
        if (!sFolder.empty() && sFolder.front() == L'/' && bExists(sFolder))
        {
            report.sScanFolder = sFolder;
            break;
        }
    }
    return report;
}

std::optional<SPhpIniReport> AskPhpIni(const std::wstring& sPhp)
{
    if (sPhp.empty())
        return std::nullopt;
    const std::optional<std::string> sReport = PhpSays(sPhp, {L"--ini"});
    if (!sReport)
        return std::nullopt;
    return ReadPhpIniReport(*sReport, [](const std::wstring& s) { return Win::IsDirectory(s); });
}

bool IsBuiltInServer(const std::wstring& sWebServer)
{
    return sWebServer == kBuiltInServer;
}

// --- reading files ---------------------------------------------------------------------------

bool SDetectedServer::IsFileHere(const std::wstring& sPath) const
{
    return !sPath.empty() && Win::IsFile(OnDisk(sPath));
}

std::wstring SDetectedServer::FindUpwardsHere(const std::wstring& sBase, const std::wstring& sRelative) const
{
    return FindUpwardsWith(
        sBase, sRelative, [this](const std::wstring& s) { return Win::FileExists(OnDisk(s)); },
        [this](const std::wstring& s) { return Win::IsDirectory(OnDisk(s)); });
}

std::optional<std::vector<std::wstring>> SDetectedServer::ReadLines(const std::wstring& sPath) const
{
    if (sPath.empty())
        return std::nullopt;
    std::string bytes;
    try
    {
        bytes = Win::ReadWholeFile(OnDisk(sPath));
    }
    catch (const Win::CFileError&)
    {
        return std::nullopt;
    }
    std::vector<std::wstring> aLines;
    std::size_t nAt = 0;
    while (nAt < bytes.size())
    {
        std::size_t nEnd = bytes.find('\n', nAt);
        if (nEnd == std::string::npos)
            nEnd = bytes.size();
        std::string_view line(bytes.data() + nAt, nEnd - nAt);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        aLines.push_back(Win::MultiByteToWide(Win::CP_ACP, line));
        nAt = nEnd + 1;
    }
    return aLines;
}

// --- the configuration -----------------------------------------------------------------------

std::vector<std::wstring> SDetectedServer::ResolveInclude(const std::wstring& sMainConf,
                                                          const std::wstring& sPattern) const
{
    const std::wstring sNormal = NormalizePath(sPattern);
    // Every file the pattern names below the folder: wildcards may stand in any part.
    auto Expand = [this](const std::wstring& sPath)
    {
        std::vector<std::wstring> aHere{L""};
        std::size_t nAt = 1;
        while (nAt <= sPath.size() && !aHere.empty())
        {
            std::size_t nEnd = sPath.find(L'/', nAt);
            if (nEnd == std::wstring::npos)
                nEnd = sPath.size();
            const std::wstring sPart = sPath.substr(nAt, nEnd - nAt);
            nAt = nEnd + 1;
            if (sPart.empty())
                continue;
            std::vector<std::wstring> aNext;
            for (const std::wstring& sFolder : aHere)
            {
                if (!HasWildcard(sPart))
                {
                    aNext.push_back(sFolder + L"/" + sPart);
                    continue;
                }
                try
                {
                    for (const Win::SDirEntry& entry : Win::ListDirectory(OnDisk(sFolder.empty() ? L"/" : sFolder), sPart))
                        aNext.push_back(sFolder + L"/" + entry.sName);
                }
                catch (const Win::CFileError&)
                {
                }
            }
            aHere = std::move(aNext);
        }
        std::erase_if(aHere, [this](const std::wstring& s) { return !IsFileHere(s); });
        return aHere;
    };
    if (!sNormal.empty() && sNormal.front() == L'/')
        return Expand(sNormal);
    // A relative name is the server root's: the configuration's folder, or a folder above it
    // (upstream layouts keep httpd.conf in "conf" below the root).
    for (std::wstring sBase = FolderOf(NormalizePath(sMainConf));; sBase = FolderOf(sBase))
    {
        std::vector<std::wstring> aFiles = Expand(sBase + L"/" + sNormal);
        if (!aFiles.empty() || sBase.empty())
            return aFiles;
    }
}

std::optional<std::wstring> SDetectedServer::SearchConf(const std::wstring& sMainConf, const std::wstring& sFile,
                                                        const std::wregex& rule, std::set<std::wstring>& seen,
                                                        std::wstring* pFoundIn) const
{
    if (!seen.insert(sFile).second)
        return std::nullopt; // a file included twice is read once
    const std::optional<std::vector<std::wstring>> aLines = ReadLines(sFile);
    if (!aLines)
        return std::nullopt;
    std::vector<std::wstring> aIncludes;
    for (const std::wstring& sLine : *aLines)
    {
        // A comment is a line whose first non-blank character is "#", indented or not.
        const std::size_t nFirst = sLine.find_first_not_of(L" \t");
        if (nFirst == std::wstring::npos || sLine[nFirst] == L'#')
            continue;
        std::wsmatch match;
        if (std::regex_search(sLine, match, rule))
        {
            if (pFoundIn)
                *pFoundIn = sFile;
            return CaptureOf(match);
        }
        if (std::regex_search(sLine, match, IncludeRule()))
            if (std::wstring sInclude = CaptureOf(match); !sInclude.empty())
                aIncludes.push_back(std::move(sInclude));
    }
    for (const std::wstring& sInclude : aIncludes)
        for (const std::wstring& sIncluded : ResolveInclude(sMainConf, sInclude))
            if (std::optional<std::wstring> sFound = SearchConf(sMainConf, sIncluded, rule, seen, pFoundIn))
                return sFound;
    return std::nullopt;
}

std::optional<std::wstring> SDetectedServer::FindInConf(const std::wstring& sConf, const std::wregex& rule,
                                                        std::wstring* pFoundIn) const
{
    std::set<std::wstring> seen;
    return SearchConf(sConf, sConf, rule, seen, pFoundIn);
}

std::wstring SDetectedServer::FindPhpModulePath(const std::wstring& sConf) const
{
    std::wstring sFoundIn;
    const std::optional<std::wstring> sModule = FindInConf(sConf, ModuleRule(), &sFoundIn);
    if (!sModule || sModule->empty())
        return {};
    const std::wstring sPath = NormalizePath(TrimBlanks(*sModule));
    if (!sPath.empty() && sPath.front() == L'/')
        return sPath;
    // Relative to the server root, which lies above the file that names the module.
    return FindUpwardsHere(sFoundIn, sPath);
}

std::wstring SDetectedServer::FindPhpIniDir(const std::wstring& sConf) const
{
    return FindInConf(sConf, IniDirRule(), nullptr).value_or(std::wstring());
}

std::wstring SDetectedServer::ReadServerName(const std::wstring& sConf) const
{
    std::wstring sName = FindInConf(sConf, ServerNameRule(), nullptr).value_or(std::wstring());
    if (sName.empty())
        throw CStepperSettingsExeption(L"ERROR: Apache http server name not found", __LINE__, kSource);
    // The port, when there is one, is not part of the address the debugger builds.
    if (const std::size_t nColon = sName.rfind(L':'); nColon != std::wstring::npos)
        sName.resize(nColon);
    return L"http://" + sName + L"/";
}

std::wstring SDetectedServer::ReadDocumentRoot(const std::wstring& sConf) const
{
    std::wstring sRoot = FindInConf(sConf, DocumentRootRule(), nullptr).value_or(std::wstring());
    if (sRoot.empty())
        throw CStepperSettingsExeption(L"ERROR: Apache document root not found", __LINE__, kSource);
    return sRoot;
}

std::wstring SDetectedServer::FindConfFile(const std::wstring& sExecutable) const
{
    if (sExecutable == kDebianServer && IsFileHere(kDebianConf))
        return kDebianConf;
    if (std::wstring sConf = FindUpwardsHere(sExecutable, L"conf/httpd.conf"); !sConf.empty())
        return sConf;
    if (IsFileHere(kXamppConf))
        return kXamppConf;
    return {};
}

std::wstring SDetectedServer::PhpLineOf(const std::wstring& sModule)
{
    static const std::wregex name(LR"re(libphp(\d+\.\d+)\.so)re");
    std::wsmatch match;
    const std::wstring sName = NameOf(sModule);
    return std::regex_match(sName, match, name) ? match[1].str() : std::wstring();
}

std::wstring SDetectedServer::DetectPhpIniFolder(const std::wstring& sConf, const std::wstring& sModule) const
{
    if (std::wstring sFolder = NormalizePath(FindPhpIniDir(sConf)); !sFolder.empty())
        return sFolder;
    if (const std::wstring sLine = PhpLineOf(sModule); !sLine.empty())
        if (const std::wstring sDebian = L"/etc/php/" + sLine + L"/apache2"; IsFileHere(sDebian + L"/php.ini"))
            return sDebian;
    if (IsFileHere(std::wstring(kXamppEtc) + L"/php.ini"))
        return kXamppEtc;
    return kFallbackIniFolder;
}

// --- services and processes ------------------------------------------------------------------

std::vector<std::wstring> SDetectedServer::ListApacheServices() const
{
    // A unit in a folder read earlier hides the one of that name in a later folder.
    std::map<std::wstring, std::wstring> units;
    for (const wchar_t* szFolder : kUnitFolders)
    {
        try
        {
            for (const Win::SDirEntry& entry : Win::ListDirectory(OnDisk(szFolder), L"*.service"))
                units.emplace(entry.sName, std::wstring(szFolder) + L"/" + entry.sName);
        }
        catch (const Win::CFileError&)
        {
        }
    }
    std::vector<std::wstring> aUnits;
    for (const auto& [sName, sPath] : units)
        if (const auto aLines = ReadLines(sPath); aLines && IsApacheProgram(ExecStartProgram(*aLines)))
            aUnits.push_back(sName);
    return aUnits;
}

std::wstring SDetectedServer::UnitFile(const std::wstring& sUnit) const
{
    for (const wchar_t* szFolder : kUnitFolders)
        if (const std::wstring sPath = std::wstring(szFolder) + L"/" + sUnit; IsFileHere(sPath))
            return sPath;
    return {};
}

std::wstring SDetectedServer::ServiceExecutable(const std::wstring& sUnit) const
{
    const auto aLines = ReadLines(UnitFile(sUnit));
    if (!aLines)
        return {};
    const std::wstring sProgram = NormalizePath(ExecStartProgram(*aLines));
    if (NameOf(sProgram) != L"apachectl")
        return sProgram;
    // apachectl is a script that starts the server binary beside it.
    for (const wchar_t* szServer : {L"/apache2", L"/httpd"})
        if (const std::wstring sServer = FolderOf(sProgram) + szServer; IsFileHere(sServer))
            return sServer;
    return sProgram;
}

std::vector<std::wstring> SDetectedServer::ApacheProcessIds() const
{
    std::vector<std::wstring> aIds;
    std::vector<Win::SDirEntry> aEntries;
    try
    {
        aEntries = Win::ListDirectory(OnDisk(L"/proc"));
    }
    catch (const Win::CFileError&)
    {
        return aIds;
    }
    for (const Win::SDirEntry& entry : aEntries)
    {
        if (entry.sName.empty() || entry.sName.find_first_not_of(L"0123456789") != std::wstring::npos)
            continue;
        // A process that ended meanwhile has no name to read: on a busy machine several do
        // while the list is read, and a failed read here raises no error.
        std::string sBytes;
        if (!Win::ReadRegularFile(OnDisk(L"/proc/" + entry.sName + L"/comm"), sBytes))
            continue;
        const std::wstring sComm = TrimBlanks(Win::FromUtf8(sBytes));
        if (sComm == L"apache2" || sComm == L"httpd")
            aIds.push_back(entry.sName);
    }
    return aIds;
}

std::wstring SDetectedServer::FindApacheProcess() const
{
    for (const std::wstring& sId : ApacheProcessIds())
    {
        try
        {
            return Win::ReadSymbolicLink(OnDisk(L"/proc/" + sId + L"/exe"));
        }
        catch (const Win::CFileError&)
        {
            // Another user's process: passed over.
        }
    }
    return {};
}

std::vector<std::wstring> SDetectedServer::ListApacheProcessModules() const
{
    std::vector<std::wstring> aModules;
    for (const std::wstring& sId : ApacheProcessIds())
    {
        const auto aLines = ReadLines(L"/proc/" + sId + L"/maps");
        if (!aLines)
            continue;
        for (const std::wstring& sLine : *aLines)
        {
            // Address, permissions, offset, device, inode, then the path.
            const std::size_t nPath = sLine.find(L'/');
            if (nPath == std::wstring::npos)
                continue;
            const std::wstring sPath = sLine.substr(nPath);
            const std::wstring sName = NameOf(sPath);
            if (sName.rfind(L"libphp", 0) == 0 && sName.ends_with(L".so") &&
                std::find(aModules.begin(), aModules.end(), sPath) == aModules.end())
                aModules.push_back(sPath);
        }
    }
    return aModules;
}

// --- the build -------------------------------------------------------------------------------

std::wstring SDetectedServer::DetectPhpToolset() const
{
    return {};
}

std::wstring SDetectedServer::DetectPhpPlatform() const
{
    if (const std::wstring sModule = FindPhpModulePath(m_strConfFile); !sModule.empty())
        if (std::wstring sPlatform = ReadElfPlatform(OnDisk(sModule)); !sPlatform.empty())
            return sPlatform;
    for (const std::wstring& sModule : ListApacheProcessModules())
        if (std::wstring sPlatform = ReadElfPlatform(OnDisk(sModule)); !sPlatform.empty())
            return sPlatform;
    return {};
}

std::wstring SDetectedServer::DetectPhpExePath(IStepperPreparative* pPreparative) const
{
    if (!pPreparative)
        return DetectPhpExePath(std::function<std::optional<std::wstring>()>());
    return DetectPhpExePath([pPreparative] { return pPreparative->FindExtensionDir(); });
}

std::wstring SDetectedServer::DetectPhpExePathWith(
    const std::function<std::optional<std::wstring>(const std::wstring&)>& fnSearch) const
{
    if (!fnSearch)
        return DetectPhpExePath(std::function<std::optional<std::wstring>()>());
    return DetectPhpExePath(
        [&]
        {
            // The settings answer a failure of their own question with no PHP.
            std::wstring sPhp;
            try
            {
                sPhp = DetectPhpExePath([&] { return fnSearch(std::wstring()); });
            }
            catch (...)
            {
            }
            return fnSearch(sPhp);
        });
}

std::wstring SDetectedServer::DetectPhpExePath(const std::function<std::optional<std::wstring>()>& fnExtensionDir) const
{
    const std::wstring sConfigured = FindPhpModulePath(m_strConfFile);
    auto FromFolder = [this](const std::wstring& sBase, const std::wstring& sLine) -> std::wstring
    {
        for (const std::wstring& sName : {sLine.empty() ? std::wstring() : L"bin/php" + sLine, std::wstring(L"bin/php")})
            if (!sName.empty())
                if (std::wstring sFound = FindUpwardsHere(sBase, sName); IsFileHere(sFound))
                    return sFound;
        return {};
    };
    std::vector<std::wstring> aModules;
    if (!sConfigured.empty())
        aModules.push_back(sConfigured);
    for (const std::wstring& sModule : ListApacheProcessModules())
        aModules.push_back(sModule);
    for (const std::wstring& sModule : aModules)
        if (std::wstring sFound = FromFolder(sModule, PhpLineOf(sModule)); !sFound.empty())
            return sFound;
    if (fnExtensionDir)
    {
        // No extension folder to start from (nothing, or an invalid line): PATH is still asked.
        try
        {
            if (const std::optional<std::wstring> sDir = fnExtensionDir())
                if (std::wstring sFound = FromFolder(NormalizePath(*sDir), PhpLineOf(sConfigured)); !sFound.empty())
                    return sFound;
        }
        catch (const CStepperPreparativeExeption&)
        {
        }
    }
    // PATH, read inside the folder that stands for the root.
    std::wstring sPath = Win::FromUtf8(std::getenv("PATH") ? std::getenv("PATH") : "");
    if (!m_sRoot.empty())
    {
        std::wstring sMapped;
        std::size_t nAt = 0;
        while (nAt <= sPath.size())
        {
            std::size_t nEnd = sPath.find(L':', nAt);
            if (nEnd == std::wstring::npos)
                nEnd = sPath.size();
            if (nEnd > nAt)
                sMapped += (sMapped.empty() ? L"" : L":") + m_sRoot + sPath.substr(nAt, nEnd - nAt);
            nAt = nEnd + 1;
        }
        sPath = sMapped;
    }
    std::optional<std::wstring> sFound = Win::FindProgram(L"php", &sPath);
    if (!sFound)
        return {};
    return m_sRoot.empty() ? *sFound : sFound->substr(m_sRoot.size());
}

std::optional<SPhpCli> SDetectedServer::AskPhpCli(const std::wstring& sPhp) const
{
    if (sPhp.empty())
        return std::nullopt;
    const std::optional<std::string> sIni = PhpSays(OnDisk(sPhp), {L"--ini"});
    const std::optional<std::string> sVersion = PhpSays(OnDisk(sPhp), {L"-v"});
    if (!sIni || !sVersion)
        return std::nullopt;
    const std::optional<SPhpIniReport> report =
        ReadPhpIniReport(*sIni, [this](const std::wstring& s) { return Win::IsDirectory(OnDisk(s)); });
    if (!report)
        return std::nullopt;
    SPhpCli cli;
    // The file it loads; without one (none is there yet), the folder it looks in.
    cli.sIniFolder = report->sLoadedIni.empty() ? report->sIniFolder : FolderOf(report->sLoadedIni);
    // "PHP 8.2.37 (cli) (built: ...) (NTS)": the line of the version, and the thread model.
    static const std::regex version(R"re(^PHP (\d+)\.(\d+)\.\S*)re");
    std::smatch match;
    const std::string sFirst = sVersion->substr(0, sVersion->find('\n'));
    if (std::regex_search(sFirst, match, version))
        cli.sLine = Win::FromUtf8(match[1].str() + "." + match[2].str());
    cli.bThreadSafe = sFirst.find("ZTS") != std::string::npos;
    if (cli.sIniFolder.empty() || cli.sIniFolder.front() != L'/' || cli.sLine.empty())
        return std::nullopt;
    return cli;
}

std::wstring SDetectedServer::BuildNameOf(const std::wstring& sPhp, const SPhpCli& cli) const
{
    return ChooseBuildName(cli.sLine, DetectPhpToolset(), ReadElfPlatform(OnDisk(sPhp)), cli.bThreadSafe);
}

// --- the run ---------------------------------------------------------------------------------

void SDetectedServer::RunDetection(bool bBuiltIn)
{
    try
    {
        m_aServices = ListApacheServices();
        std::wstring sExecutable;
        if (!m_aServices.empty())
        {
            m_strWebServer = m_aServices.front();
            sExecutable = ServiceExecutable(m_strWebServer);
        }
        else
        {
            m_strWebServer = kServiceNotFound;
            sExecutable = FindApacheProcess();
        }
        m_aServices.push_back(kBuiltInServer);
        if (bBuiltIn || sExecutable.empty())
        {
            // No web server of its own: PHP's built-in one, with php-cli's configuration.
            m_strConfFile.clear();
            m_strDocumentRoot = kFallbackDocumentRoot;
            m_strHostUrl = kFallbackHostUrl;
            m_strPhpIniFolder = kFallbackIniFolder;
            m_strPhpVersion = kUndefinedBuild;
            const std::wstring sPhp = DetectPhpExePath(nullptr);
            if (const std::optional<SPhpCli> cli = AskPhpCli(sPhp))
            {
                m_strWebServer = kBuiltInServer;
                m_strPhpIniFolder = cli->sIniFolder;
                m_strPhpVersion = BuildNameOf(sPhp, *cli);
            }
            return;
        }
        // What an earlier run found must not outlive a server that has gone.
        m_strConfFile = sExecutable.empty() ? std::wstring() : FindConfFile(sExecutable);
        try
        {
            m_strDocumentRoot = NormalizePath(ReadDocumentRoot(m_strConfFile));
        }
        catch (const CStepperSettingsExeption&)
        {
            m_strDocumentRoot = kFallbackDocumentRoot;
        }
        try
        {
            m_strHostUrl = ReadServerName(m_strConfFile);
        }
        catch (const CStepperSettingsExeption&)
        {
            m_strHostUrl = kFallbackHostUrl;
        }
        const std::wstring sModule = FindPhpModulePath(m_strConfFile);
        m_strPhpVersion = PhpLineOf(sModule);
        m_strPhpIniFolder = sExecutable.empty() ? std::wstring(kFallbackIniFolder)
                                                : DetectPhpIniFolder(m_strConfFile, sModule);
        // The processor and the thread model matter only for the line a build exists for.
        std::wstring sPlatform;
        bool bThreadSafe = false;
        if (ChooseBuildName(m_strPhpVersion, L"", L"x64", false) != kUndefinedBuild)
        {
            sPlatform = DetectPhpPlatform();
            bThreadSafe = ExportsDynamicSymbol(OnDisk(sModule), kThreadSafeSymbol);
        }
        m_strPhpVersion = ChooseBuildName(m_strPhpVersion, DetectPhpToolset(), sPlatform, bThreadSafe);
    }
    catch (...)
    {
        // A failure that is no "not found" ends the run with the record as far as it got.
    }
}

} // namespace QM::Stepper
