// qmstep-admin: the steps of the debugger engine's installation that need the administrator's
// rights, run by the IDE through pkexec. It trusts nothing it is given: every target is derived
// here by the installation's own rules from a php.ini path, and only these are done:
//   backup  INI            php.ini's backup beside it, when there is none yet
//   write   INI CONTENT    php.ini replaced by the content of a file of the calling user
//   section INI CONTENT    the engine's file in the scan folder beside php.ini, the calling
//                          user's and readable by the server account's group alone (exit
//                          status 3 when it holds that content already)
//   engine  INI NAME       an engine build the table lists, from this program's folder into the
//                          extension folder PHP reports
//   stop|start SERVICE     a service of letters, digits and "@._-", with a time-out
//   loaded  INI ACCOUNT    whether PHP as the server's account loads the engine: the system's
//                          php-cli of that PHP version (/usr/bin/phpX.Y for /etc/php/X.Y,
//                          else the system's php) runs `php -c INI -m` with the scan folder
//                          beside php.ini, as ACCOUNT (letters, digits, "_-"; never root);
//                          exit status 4 when its module list lacks the engine, with PHP's
//                          first complaint on the error output
// Exit status: 0 done, 1 failed, 2 refused, 3 nothing to do, 4 not loaded.

#include "Stepper/Components/StepperPreparative/PhpConfig.h"
#include "Stepper/Components/StepperSettings/BuildTable.h"
#include "Stepper/Components/StepperSettings/StepperPaths.h"
#include "Stepper/Components/StepperSettings/StepperPreparative.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/FileOwner.h"
#include "Win/Folders.h"
#include "Win/Process.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace QM::Stepper;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kRefused = 2;
constexpr std::size_t kMaxContent = 1 << 20;

struct SRefusal
{
    std::string sWhy;
};

void Say(const std::string& s)
{
    std::fprintf(stderr, "qmstep-admin: %s\n", s.c_str());
}

// An absolute path to an existing regular file called php.ini, in its plain spelling (no ".",
// "..", doubled "/" or symbolic link on the way to it).
std::wstring CheckedIni(const std::wstring& sIni)
{
    if (sIni.empty() || sIni.front() != L'/' || NormalizePath(sIni) != sIni || sIni.find(L"//") != std::wstring::npos ||
        sIni.find(L"/./") != std::wstring::npos || sIni.find(L"/../") != std::wstring::npos ||
        sIni.size() < 8 || sIni.compare(sIni.size() - 8, 8, L"/php.ini") != 0)
        throw SRefusal{"not a php.ini path: " + Win::ToUtf8(sIni)};
    if (Win::ResolvedPath(sIni) != sIni || !Win::IsFile(sIni))
        throw SRefusal{"no such php.ini, or reached through a link: " + Win::ToUtf8(sIni)};
    return sIni;
}

// The caller's user: the one pkexec ran us for, else our own.
unsigned CallingUser()
{
    if (const char* psz = std::getenv("PKEXEC_UID"))
        return unsigned(std::strtoul(psz, nullptr, 10));
    return Win::RealUserId();
}

// The content of a regular file of the calling user (not a link), of a sensible size: nothing
// of another user's files is ever read into a configuration.
std::string CheckedContent(const std::wstring& sPath)
{
    Win::SEntryOwner entry;
    if (sPath.empty() || sPath.front() != L'/' || !Win::OwnerOfEntry(sPath, entry) || !entry.bRegular ||
        entry.nOwner != CallingUser() || entry.nSize > kMaxContent)
        throw SRefusal{"the content must be a regular file of the calling user: " + Win::ToUtf8(sPath)};
    return Win::ReadWholeFile(sPath);
}

// The engine's own file holds its section and nothing else.
void CheckSectionContent(const std::string& sText)
{
    std::size_t nAt = 0;
    while (nAt < sText.size())
    {
        std::size_t nEnd = sText.find('\n', nAt);
        if (nEnd == std::string::npos)
            nEnd = sText.size();
        std::string line = sText.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto ValueOf = [&line](const char* szName) -> std::optional<std::wstring>
        {
            const std::string sName = std::string(szName) + "=";
            if (line.compare(0, sName.size(), sName) != 0)
                return std::nullopt;
            return Win::FromUtf8(line.substr(sName.size()));
        };
        bool bEngine = false;
        if (const auto sFile = ValueOf("extension"))
            for (const SEngineBuild& build : GetEngineBuilds())
                bEngine = bEngine || (build.szEngineFile && *sFile == build.szEngineFile);
        const auto sPort = ValueOf("qmport");
        const auto sKey = ValueOf("qmkey");
        if (!(line.empty() || line.front() == ';' || IsSectionHeader(line) || bEngine || (sPort && IsPortText(*sPort)) ||
              (sKey && IsEngineKeyText(*sKey))))
            throw SRefusal{"the engine's section file may not hold: " + line};
    }
}

// The system's own PHP for this php.ini, never one the caller names: Debian's php-cli of the same
// version for a configuration under /etc/php/X.Y, else the php on the system's folders.
std::wstring SystemPhpFor(const std::wstring& sIni)
{
    const std::wstring kEtc = L"/etc/php/";
    if (sIni.starts_with(kEtc))
    {
        const std::wstring sVersion = sIni.substr(kEtc.size(), sIni.find(L'/', kEtc.size()) - kEtc.size());
        const bool bVersion = !sVersion.empty() && sVersion.find_first_not_of(L"0123456789.") == std::wstring::npos;
        if (bVersion && Win::IsFile(L"/usr/bin/php" + sVersion))
            return L"/usr/bin/php" + sVersion;
    }
    const std::wstring sPath = L"/usr/local/bin:/usr/bin:/bin";
    return Win::FindProgram(L"php", &sPath).value_or(L"");
}

// Becomes the account for good (group, its supplementary groups, then the user), checked: a
// step that stayed root would tell nothing of what the server's PHP loads.
void BecomeAccount(const std::wstring& sAccount)
{
    if (!IsAccountName(sAccount))
        throw SRefusal{"not an account name: " + Win::ToUtf8(sAccount)};
    const std::string sName = Win::ToUtf8(sAccount);
    const std::optional<Win::SAccountIds> ids = Win::AccountIdsOf(sAccount);
    if (!ids)
        throw SRefusal{"no such account: " + sName};
    if (ids->nUser == 0)
        throw SRefusal{"not as the administrator: " + sName};
    if (!Win::BecomeAccountForGood(sAccount, *ids))
        throw std::runtime_error("cannot become " + sName + ", or still privileged after it");
}

int Run(const std::vector<std::wstring>& aArgs)
{
    if (aArgs.empty())
        throw SRefusal{"no step named"};
    const std::wstring& sVerb = aArgs[0];
    auto Need = [&aArgs](std::size_t n)
    {
        if (aArgs.size() != n + 1)
            throw SRefusal{"wrong number of arguments for " + Win::ToUtf8(aArgs[0])};
    };
    if (sVerb == L"stop" || sVerb == L"start")
    {
        Need(1);
        if (!IsServiceName(aArgs[1]) || !ServiceExists(aArgs[1]))
            throw SRefusal{"no such service: " + Win::ToUtf8(aArgs[1])};
        if (const std::wstring sReason = RunWithTimeOut(ServiceCommand(aArgs[1], sVerb == L"start")); !sReason.empty())
        {
            Say(Win::ToUtf8(sReason));
            return kFailed;
        }
        return kDone;
    }
    if (sVerb == L"backup")
    {
        Need(1);
        const std::wstring sIni = CheckedIni(aArgs[1]);
        const std::wstring sBackup = BackupPathOf(sIni);
        if (!Win::EntryExists(sBackup))
            Win::WriteFileAtomic(sBackup, Win::ReadWholeFile(sIni));
        return kDone;
    }
    if (sVerb == L"write")
    {
        Need(2);
        const std::wstring sIni = CheckedIni(aArgs[1]);
        Win::WriteWholeFile(sIni, CheckedContent(aArgs[2]));
        return kDone;
    }
    if (sVerb == L"section")
    {
        Need(2);
        const std::wstring sIni = CheckedIni(aArgs[1]);
        const std::wstring sScan = ScanFolderOf(sIni);
        if (sScan.empty())
            throw SRefusal{"php.ini has no scan folder beside it"};
        const std::string sContent = CheckedContent(aArgs[2]);
        CheckSectionContent(sContent);
        const std::wstring sFile = SectionFileIn(sScan);
        if (Win::IsSymbolicLink(sFile))
            throw SRefusal{"the engine's section file is a link"};
        // The calling user's file, read by the group of the server's account: the user's own
        // PHP and the server both load the engine, nobody else reads the key.
        const std::optional<unsigned> nGroup = ServerGroupOf(sIni, CallingUser());
        if (!nGroup)
            throw SRefusal{"no group of the server's account for " + Win::ToUtf8(sIni)};
        const bool bCurrent = Win::IsFile(sFile) && Win::ReadWholeFile(sFile) == sContent;
        Win::MakeGroupReadableFile(sFile, CallingUser(), *nGroup);
        if (bCurrent)
            return kAdminUnchanged;
        Win::WriteWholeFile(sFile, sContent);
        return kDone;
    }
    if (sVerb == L"engine")
    {
        Need(2);
        const std::wstring sIni = CheckedIni(aArgs[1]);
        bool bListed = false;
        for (const SEngineBuild& build : GetEngineBuilds())
            bListed = bListed || (build.szEngineFile && aArgs[2] == build.szEngineFile);
        if (!bListed)
            throw SRefusal{"not an engine build: " + Win::ToUtf8(aArgs[2])};
        const std::wstring sSource = Win::GetProgramFolder() + L"/" + aArgs[2];
        const std::wstring sTarget = DeriveExtensionDir(sIni, SystemPhpFor(sIni)) + L"/" + aArgs[2];
        Win::WriteWholeFile(sTarget, Win::ReadWholeFile(sSource));
        return kDone;
    }
    if (sVerb == L"loaded")
    {
        Need(2);
        const std::wstring sIni = CheckedIni(aArgs[1]);
        const std::wstring sPhp = SystemPhpFor(sIni);
        BecomeAccount(aArgs[2]);
        if (sPhp.empty())
            throw std::runtime_error("no php-cli on the system");
        // As the server reads it: that php.ini and the scan folder beside it, or none.
        ::unsetenv("PHPRC");
        Win::SProcessOptions options;
        options.aArgs = {sPhp, L"-c", sIni, L"-m"};
        options.sWorkingFolder = L"/";
        options.aEnvironment = {{L"PHP_INI_SCAN_DIR", ScanFolderOf(sIni)}};
        const Win::SProcessResult result = Win::RunProcess(options, {}, kServiceTimeoutMs);
        if (result.bTimedOut)
            throw std::runtime_error(Win::ToUtf8(sPhp) + " -m did not end in time");
        if (result.nExitCode == 0 && ListsModule(result.sOut, kEngineModuleName))
            return kDone;
        std::string sSaid = FirstComplaint(result.sErr, result.sOut);
        if (sSaid.empty())
            sSaid = Win::ToUtf8(sPhp) + " -m does not list \"" + kEngineModuleName + "\"";
        std::fprintf(stderr, "%s\n", sSaid.c_str());
        return kAdminNotLoaded;
    }
    throw SRefusal{"unknown step: " + Win::ToUtf8(sVerb)};
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::wstring> aArgs;
    for (int i = 1; i < argc; ++i)
        aArgs.push_back(Win::FromOsPath(argv[i]));
    try
    {
        return Run(aArgs);
    }
    catch (const SRefusal& refusal)
    {
        Say("refused: " + refusal.sWhy);
        return kRefused;
    }
    catch (const CStepperPreparativeExeption& e)
    {
        Say(Win::ToUtf8(e.GetMessage()));
        return kFailed;
    }
    catch (const std::exception& e)
    {
        Say(e.what());
        return kFailed;
    }
}
