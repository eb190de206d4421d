#include "Stepper/Components/StepperPreparative/PhpConfig.h"

#include "Stepper/Components/StepperSettings/StepperPaths.h"
#include "Stepper/Components/StepperSettings/StepperPreparative.h"

#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/FileOwner.h"
#include "Win/Process.h"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace QM::Stepper
{

namespace
{

std::wstring T(const wchar_t* sz)
{
    return QM::Polyglot::CPolyglot::LoadStr(sz);
}

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimBytes(std::string_view s)
{
    while (!s.empty() && IsBlankByte(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankByte(s.back()))
        s.remove_suffix(1);
    return s;
}

std::wstring FolderOf(const std::wstring& sPath)
{
    const std::size_t nCut = sPath.rfind(L'/');
    if (nCut == std::wstring::npos)
        return {};
    return nCut == 0 ? std::wstring(L"/") : sPath.substr(0, nCut);
}

// One line of a text: its bytes without the break, and the break it had ("\n", "\r\n" or none
// for a last line without one).
struct SLine
{
    std::string_view text;
    std::string_view sBreak;
};

std::vector<SLine> SplitLines(std::string_view text)
{
    std::vector<SLine> aLines;
    std::size_t nAt = 0;
    while (nAt < text.size())
    {
        const std::size_t nEnd = text.find('\n', nAt);
        if (nEnd == std::string_view::npos)
        {
            aLines.push_back({text.substr(nAt), {}});
            break;
        }
        SLine line{text.substr(nAt, nEnd - nAt), "\n"};
        if (!line.text.empty() && line.text.back() == '\r')
        {
            line.text.remove_suffix(1);
            line.sBreak = "\r\n";
        }
        aLines.push_back(line);
        nAt = nEnd + 1;
    }
    return aLines;
}

// A line that counts for the configuration readers: not empty and not a comment.
bool IsActiveLine(std::string_view line)
{
    return !line.empty() && line.front() != ';';
}

// "name = value" with this name, the value as a whole equal to the one given.
bool IsEntryWithValue(std::string_view line, std::string_view sName, std::string_view sValue)
{
    line = TrimBytes(line);
    if (line.substr(0, sName.size()) != sName)
        return false;
    line = TrimBytes(line.substr(sName.size()));
    if (line.empty() || line.front() != '=')
        return false;
    return TrimBytes(line.substr(1)) == sValue;
}

bool IsEntryOf(std::string_view line, std::string_view sName)
{
    line = TrimBytes(line);
    return line.substr(0, sName.size()) == sName;
}

} // namespace

std::wstring PhpIniPathOf(const std::wstring& sSetting)
{
    std::wstring s = TrimWhiteSpace(sSetting);
    if (s.find(L"php.ini") == std::wstring::npos)
        s += L"/php.ini";
    return s;
}

std::wstring BackupPathOf(const std::wstring& sIni)
{
    const std::size_t nAt = sIni.find(L"php.ini");
    return (nAt == std::wstring::npos ? sIni + L"/" : sIni.substr(0, nAt)) + kBackupName;
}

std::wstring ScanFolderOf(const std::wstring& sIni)
{
    const std::wstring sFolder = FolderOf(sIni) + L"/conf.d";
    return Win::IsDirectory(sFolder) ? sFolder : std::wstring();
}

std::wstring SectionFileIn(const std::wstring& sScanFolder)
{
    return sScanFolder + L"/" + kSectionFileName;
}

bool IsSectionHeader(std::string_view line)
{
    return TrimBytes(line) == kSectionHeader;
}

bool HoldsSection(std::string_view text)
{
    for (const SLine& line : SplitLines(text))
        if (IsSectionHeader(line.text))
            return true;
    return false;
}

std::optional<std::string> RepairSection(const std::string& text, const SSectionValues& values)
{
    const std::vector<SLine> aLines = SplitLines(text);
    const auto itHeader = std::find_if(aLines.begin(), aLines.end(), [](const SLine& l) { return IsSectionHeader(l.text); });
    if (itHeader == aLines.end())
        return std::nullopt;
    // A line put in for one that is dropped keeps that line's break; an added line takes the
    // break of the header.
    const std::string sBreak(itHeader->sBreak.empty() ? std::string_view("\n") : itHeader->sBreak);
    const std::string aWanted[3] = {"extension=" + values.sEngineFile, "qmport=" + values.sPort, "qmkey=" + values.sKey};
    std::string sOut;
    bool bChanged = false;
    std::size_t nSlot = 0;
    for (auto it = aLines.begin(); it != aLines.end(); ++it)
    {
        if (it <= itHeader || nSlot == 3)
        {
            sOut.append(it->text);
            sOut.append(it->sBreak);
            continue;
        }
        const bool bCurrent = nSlot == 0   ? it->text.find(values.sEngineFile) != std::string_view::npos
                              : nSlot == 1 ? IsEntryWithValue(it->text, "qmport", values.sPort)
                                           : IsEntryWithValue(it->text, "qmkey", values.sKey);
        if (bCurrent)
        {
            sOut.append(it->text);
            sOut.append(it->sBreak);
        }
        else
        {
            bChanged = true;
            sOut += aWanted[nSlot];
            // The key's line is new on this system: a foreign line where it goes stays after it.
            if (nSlot == 2 && !IsEntryOf(it->text, "qmkey"))
            {
                sOut += sBreak;
                sOut.append(it->text);
            }
            sOut.append(it->sBreak.empty() && it + 1 != aLines.end() ? std::string_view(sBreak) : it->sBreak);
        }
        ++nSlot;
    }
    for (; nSlot < 3; ++nSlot)
    {
        bChanged = true;
        if (!sOut.empty() && sOut.back() != '\n')
            sOut += sBreak;
        sOut += aWanted[nSlot] + sBreak;
    }
    if (!bChanged)
        return std::nullopt;
    return sOut;
}

std::string NewSectionText(const SSectionValues& values)
{
    return std::string(kSectionHeader) + "\nextension=" + values.sEngineFile + "\nqmport=" + values.sPort +
           "\nqmkey=" + values.sKey + "\n";
}

std::string AppendedSectionText(const SSectionValues& values)
{
    std::string s = "\n" + NewSectionText(values);
    s.pop_back();
    return s;
}

bool HasZendExtensionWith(const std::vector<std::string>& aTexts, std::string_view sWord)
{
    bool bZend = false;
    bool bWord = false;
    for (const std::string& sText : aTexts)
        for (const SLine& line : SplitLines(sText))
        {
            if (!IsActiveLine(line.text))
                continue;
            bZend = bZend || line.text.find("zend_extension") != std::string_view::npos;
            bWord = bWord || line.text.find(sWord) != std::string_view::npos;
        }
    return bZend && bWord;
}

std::vector<std::string> ReadConfiguration(const std::wstring& sIni)
{
    std::vector<std::string> aTexts;
    try
    {
        aTexts.push_back(Win::ReadWholeFile(sIni));
    }
    catch (const Win::CFileError&)
    {
    }
    const std::wstring sScan = ScanFolderOf(sIni);
    if (sScan.empty())
        return aTexts;
    std::vector<std::wstring> aNames;
    try
    {
        for (const Win::SDirEntry& entry : Win::ListDirectory(sScan, L"*.ini"))
            aNames.push_back(entry.sName);
    }
    catch (const Win::CFileError&)
    {
    }
    std::sort(aNames.begin(), aNames.end());
    for (const std::wstring& sName : aNames)
    {
        try
        {
            aTexts.push_back(Win::ReadWholeFile(sScan + L"/" + sName));
        }
        catch (const Win::CFileError&)
        {
        }
    }
    return aTexts;
}

std::optional<std::string> FindExtensionDirValue(const std::string& sIniText)
{
    static const std::regex kLine(R"(extension_dir\s*=\s*(.*))");
    for (const SLine& line : SplitLines(sIniText))
    {
        if (!IsActiveLine(line.text))
            continue;
        std::match_results<std::string_view::const_iterator> match;
        if (!std::regex_search(line.text.begin(), line.text.end(), match, kLine))
            continue;
        std::string_view value = TrimBytes(std::string_view(&*match[1].first, std::size_t(match[1].length())));
        if (!value.empty() && (value.front() == '"' || value.front() == '\''))
            value.remove_prefix(1);
        if (!value.empty() && (value.back() == '"' || value.back() == '\''))
            value.remove_suffix(1);
        return std::string(value);
    }
    return std::nullopt;
}

std::wstring ResolveExtensionDir(const std::wstring& sValue, const std::wstring& sIni)
{
    std::wstring sDir;
    if (!sValue.empty() && sValue.front() == L'/')
        sDir = NormalizePath(sValue);
    else if (std::wstring sFound = FindUpwards(sIni, sValue); !sFound.empty())
        sDir = NormalizePath(Win::FromOsPath(std::filesystem::path(Win::ToOsPath(sFound)).lexically_normal().string()));
    if (sDir.empty() || !Win::FileExists(sDir))
        throw CStepperPreparativeExeption(T(L"Php extension dir not found") + L"\r\n\r\n" +
                                              T(L"The value of parameter extension_dir in php.ini is not valid"),
                                          __LINE__, __FILE__);
    return sDir;
}

std::wstring AskPhpExtensionDir(const std::wstring& sPhp)
{
    if (sPhp.empty())
        return {};
    try
    {
        Win::SProcessOptions options;
        options.aArgs = {sPhp, L"-n", L"-r", L"echo PHP_EXTENSION_DIR;"};
        const Win::SProcessResult result = Win::RunProcess(options, {}, kServiceTimeoutMs);
        if (result.bTimedOut || result.nExitCode != 0)
            return {};
        return NormalizePath(Win::FromUtf8(TrimBytes(result.sOut)));
    }
    catch (const std::exception&)
    {
        return {};
    }
}

std::wstring DeriveExtensionDir(const std::wstring& sIni, const std::wstring& sPhp)
{
    if (std::optional<std::wstring> sDir = FindExtensionDirOf(sIni, sPhp))
        return *sDir;
    ThrowNoExtensionDir();
}

void ThrowNoExtensionDir()
{
    throw CStepperPreparativeExeption(T(L"Php extension dir not found") + L"\r\n\r\n" +
                                          T(L"Chek if there is uncommited parameter extension_dir in php.ini"),
                                      __LINE__, __FILE__);
}

std::optional<std::wstring> FindExtensionDirOf(const std::wstring& sIni, const std::wstring& sPhp)
{
    std::string sText;
    try
    {
        sText = Win::ReadWholeFile(sIni);
    }
    catch (const Win::CFileError&)
    {
    }
    if (const std::optional<std::string> value = FindExtensionDirValue(sText))
        return ResolveExtensionDir(Win::MultiByteToWide(Win::CP_ACP, *value), sIni);
    // No active line: PHP then loads from the folder it was built with.
    if (const std::wstring sDir = AskPhpExtensionDir(sPhp); !sDir.empty() && sDir.front() == L'/' && Win::IsDirectory(sDir))
        return sDir;
    return std::nullopt;
}

SEngineVersion GetFileVersion(const std::wstring& sPath)
{
    std::string bytes;
    try
    {
        bytes = Win::ReadWholeFile(sPath);
    }
    catch (const Win::CFileError&)
    {
        return {};
    }
    static constexpr std::string_view kMark = "QMStepperVersion=";
    const std::size_t nAt = bytes.find(kMark);
    if (nAt == std::string::npos)
        return {};
    int aParts[3] = {0, 0, 0};
    std::size_t i = nAt + kMark.size();
    for (int nPart = 0; nPart < 3; ++nPart)
    {
        if (i >= bytes.size() || bytes[i] < '0' || bytes[i] > '9')
            return {};
        while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && aParts[nPart] < 100000)
            aParts[nPart] = aParts[nPart] * 10 + (bytes[i++] - '0');
        if (nPart < 2 && (i >= bytes.size() || bytes[i++] != '.'))
            return {};
    }
    return {aParts[0], aParts[1], aParts[2]};
}

bool IsServiceName(const std::wstring& s)
{
    if (s.empty() || s.size() > 255 || s.front() == L'-')
        return false;
    return std::all_of(s.begin(), s.end(),
                       [](wchar_t c)
                       {
                           return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                                  c == L'@' || c == L'.' || c == L'_' || c == L'-';
                       });
}

namespace
{

std::wstring g_sSystemRoot;

bool SystemdRuns()
{
    return Win::IsDirectory(g_sSystemRoot + L"/run/systemd/system");
}

Win::SProcessResult RunQuiet(const std::vector<std::wstring>& aArgs)
{
    Win::SProcessOptions options;
    options.aArgs = aArgs;
    return Win::RunProcess(options, {}, kServiceTimeoutMs);
}

} // namespace

std::wstring SetSystemRoot(std::wstring sRoot)
{
    std::swap(g_sSystemRoot, sRoot);
    return sRoot;
}

namespace
{

// The configuration's server ("apache2", "fpm", "cgi": Debian's folders of their php.ini), or
// empty for one of no server account.
std::wstring ServerSapiOf(const std::wstring& sIni)
{
    const std::wstring sFolder = sIni.substr(0, sIni.find_last_of(L'/'));
    const std::wstring sSapi = sFolder.substr(sFolder.find_last_of(L'/') + 1);
    return sSapi == L"apache2" || sSapi == L"fpm" || sSapi == L"cgi" ? sSapi : std::wstring();
}

// What Apache's environment exports for the name ("APACHE_RUN_GROUP"), else sDefault.
std::wstring ApacheEnvValue(std::string_view sVariable, const std::wstring& sDefault)
{
    try
    {
        const std::string sEnv = Win::ReadWholeFile(g_sSystemRoot + L"/etc/apache2/envvars");
        const std::string sName = "export " + std::string(sVariable) + "=";
        if (const std::size_t nAt = sEnv.find(sName); nAt != std::string::npos)
        {
            const std::size_t nFrom = nAt + sName.size();
            const std::size_t nEnd = std::min(sEnv.find_first_of("\r\n", nFrom), sEnv.size());
            const std::wstring sNamed = Win::FromUtf8(std::string(TrimBytes(std::string_view(sEnv).substr(nFrom, nEnd - nFrom))));
            // A plain name only: a value that the shell would expand is no account to look up.
            if (!sNamed.empty() && sNamed.find_first_of(L"$`\"' ") == std::wstring::npos)
                return sNamed;
        }
    }
    catch (const Win::CFileError&)
    {
    }
    return sDefault;
}

} // namespace

std::optional<unsigned> ServerGroupOf(const std::wstring& sIni, unsigned nUser)
{
    const std::wstring sSapi = ServerSapiOf(sIni);
    if (sSapi.empty())
        return Win::PrimaryGroupOf(nUser);
    return Win::GroupIdOf(sSapi == L"apache2" ? ApacheEnvValue("APACHE_RUN_GROUP", L"www-data") : L"www-data");
}

std::optional<std::wstring> ServerAccountOf(const std::wstring& sIni)
{
    const std::wstring sSapi = ServerSapiOf(sIni);
    if (sSapi.empty())
        return std::nullopt;
    return sSapi == L"apache2" ? ApacheEnvValue("APACHE_RUN_USER", L"www-data") : L"www-data";
}

bool IsAccountName(const std::wstring& s)
{
    if (s.empty() || s.size() > 32 || s.front() == L'-')
        return false;
    for (wchar_t c : s)
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-'))
            return false;
    return true;
}

bool ListsModule(std::string_view sModules, std::string_view sName)
{
    std::size_t nAt = 0;
    while (nAt < sModules.size())
    {
        std::size_t nEnd = std::min(sModules.find('\n', nAt), sModules.size());
        if (TrimBytes(sModules.substr(nAt, nEnd - nAt)) == sName)
            return true;
        nAt = nEnd + 1;
    }
    return false;
}

std::string FirstComplaint(std::string_view sErr, std::string_view sOut)
{
    for (std::string_view sSaid : {sErr, sOut.substr(0, std::min(sOut.find("[PHP Modules]"), sOut.size()))})
    {
        std::size_t nAt = 0;
        while (nAt < sSaid.size())
        {
            const std::size_t nEnd = std::min(sSaid.find('\n', nAt), sSaid.size());
            if (const std::string_view line = TrimBytes(sSaid.substr(nAt, nEnd - nAt)); !line.empty())
                return std::string(line);
            nAt = nEnd + 1;
        }
    }
    return {};
}

bool IsReadableByGroup(const std::wstring& sPath, unsigned nGroup)
{
    const std::wstring sReal = Win::ResolvedPath(sPath);
    Win::SEntryOwner entry;
    if (sReal.empty() || !Win::OwnerOfEntry(sReal, entry) || !entry.bRegular)
        return false;
    const auto allows = [nGroup](const Win::SEntryOwner& e, unsigned nGroupBit, unsigned nOtherBit)
    { return (e.nMode & nOtherBit) != 0 || (e.nGroup == nGroup && (e.nMode & nGroupBit) != 0); };
    if (!allows(entry, 040, 04))
        return false;
    for (std::size_t nEnd = sReal.find_last_of(L'/'); nEnd != std::wstring::npos && nEnd > 0;
         nEnd = sReal.find_last_of(L'/', nEnd - 1))
    {
        Win::SEntryOwner folder;
        if (!Win::OwnerOfEntry(sReal.substr(0, nEnd), folder) || !allows(folder, 010, 01))
            return false;
    }
    return true;
}

std::vector<std::wstring> ServiceCommand(const std::wstring& sName, bool bStart)
{
    const wchar_t* szVerb = bStart ? L"start" : L"stop";
    if (SystemdRuns())
        return {L"systemctl", szVerb, sName};
    return {L"service", sName, szVerb};
}

bool ServiceExists(const std::wstring& sName)
{
    if (!IsServiceName(sName))
        return false;
    if (!SystemdRuns())
        return Win::IsFile(g_sSystemRoot + L"/etc/init.d/" + sName);
    try
    {
        const Win::SProcessResult result = RunQuiet({L"systemctl", L"show", L"--property=LoadState", L"--value", sName});
        return !result.bTimedOut && result.nExitCode == 0 && TrimBytes(result.sOut) == "loaded";
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool ServiceIsRunning(const std::wstring& sName)
{
    try
    {
        const Win::SProcessResult result = RunQuiet(
            SystemdRuns() ? std::vector<std::wstring>{L"systemctl", L"is-active", L"--quiet", sName}
                          : std::vector<std::wstring>{L"service", sName, L"status"});
        return !result.bTimedOut && result.nExitCode == 0;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

std::wstring RunWithTimeOut(const std::vector<std::wstring>& aArgs, int nAlsoDone, int* pExitCode, std::string* pErr)
{
    std::wstring sLine;
    for (const std::wstring& s : aArgs)
        sLine += (sLine.empty() ? L"" : L" ") + s;
    try
    {
        const Win::SProcessResult result = RunQuiet(aArgs);
        if (pExitCode)
            *pExitCode = result.nExitCode;
        if (pErr)
            *pErr = result.sErr;
        if (result.bTimedOut)
            return sLine + L": " + T(L"did not end within 60 seconds");
        if (result.nExitCode != 0 && (nAlsoDone == 0 || result.nExitCode != nAlsoDone))
        {
            std::wstring sReason = sLine + L": " + T(L"exit status") + L" " + std::to_wstring(result.nExitCode);
            if (const std::string_view sErr = TrimBytes(result.sErr); !sErr.empty())
                sReason += L"\r\n" + Win::FromUtf8(sErr);
            return sReason;
        }
        return {};
    }
    catch (const std::exception& e)
    {
        return sLine + L": " + Win::FromUtf8(e.what());
    }
}

} // namespace QM::Stepper
