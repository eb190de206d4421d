#pragma once
// For test programs that run the real debugger: php-cli reads a private copy of the machine's PHP
// configuration (PHPRC and PHP_INI_SCAN_DIR name it), without the debugger's own section. The
// detection then names that copy, so a test that installs the engine or changes its port writes
// there and never into the developer's /etc/php; and no php a test starts loads the engine that
// the machine's section would point at another test's port. PHP's own extensions still load.

#include "Lib/helpers/EngineSection.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/Process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace QM::Testing
{

namespace PrivatePhpDetail
{

inline std::string TrimmedLine(const std::string& sLine)
{
    const std::size_t nFirst = sLine.find_first_not_of(" \t\r");
    if (nFirst == std::string::npos)
        return {};
    return sLine.substr(nFirst, sLine.find_last_not_of(" \t\r") - nFirst + 1);
}

// The text without the debugger's section: from its header to the next section's.
inline std::string WithoutEngineSection(const std::string& sText, bool* pHeld = nullptr)
{
    std::istringstream in(sText);
    std::string sOut;
    std::string sLine;
    bool bInSection = false;
    while (std::getline(in, sLine))
    {
        const std::string sTrimmed = TrimmedLine(sLine);
        if (sTrimmed == QM::Stepper::kSectionHeader)
        {
            bInSection = true;
            if (pHeld)
                *pHeld = true;
        }
        else if (!sTrimmed.empty() && sTrimmed.front() == '[')
            bInSection = false;
        if (!bInSection)
            sOut += sLine + "\n";
    }
    return sOut;
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace PrivatePhpDetail

// Where php-cli looks by default, asked with no configuration read (so no engine loads): its
// php.ini folder and scan folder, unless this program's environment already names others.
inline std::pair<std::string, std::string> MachinePhpFolders()
{
    const char* pszRc = std::getenv("PHPRC");
    const char* pszScan = std::getenv("PHP_INI_SCAN_DIR");
    std::string sIniFolder = pszRc ? pszRc : "";
    std::string sScan = pszScan ? pszScan : "";
    if (!pszRc || !pszScan)
    {
        Win::SProcessOptions options;
        options.aArgs = {L"php", L"-n", L"-r", L"echo PHP_CONFIG_FILE_PATH, \"\\n\", PHP_CONFIG_FILE_SCAN_DIR;"};
        options.bPipeStdout = true;
        options.bPipeStderr = true;
        const Win::SProcessResult result = Win::RunProcess(options, {}, 20000);
        if (result.nExitCode == 0)
        {
            const std::size_t nBreak = result.sOut.find('\n');
            if (!pszRc)
                sIniFolder = result.sOut.substr(0, nBreak);
            if (!pszScan && nBreak != std::string::npos)
                sScan = result.sOut.substr(nBreak + 1);
        }
    }
    return {sIniFolder, sScan};
}

// Makes the private configuration once for this process and names it in the environment, which
// the host's detection and every php the tests start inherit; the folder, as UTF-8 bytes.
inline const std::string& UsePrivatePhpConfiguration()
{
    static const std::unique_ptr<CTempFolder> s_pFolder = [] {
        namespace fs = std::filesystem;
        const auto [sIniFolder, sScan] = MachinePhpFolders();
        auto pFolder = std::make_unique<CTempFolder>("qm_php_config");
        std::error_code error;
        fs::create_directories(pFolder->Path() + "/conf.d", error);
        const fs::path ini = fs::path(sIniFolder) / "php.ini";
        // A php.ini that is not there stays absent: PHP then runs with its built-in values.
        if (!sIniFolder.empty() && fs::is_regular_file(ini, error))
            std::ofstream(pFolder->Path() + "/php.ini", std::ios::binary)
                << PrivatePhpDetail::WithoutEngineSection(PrivatePhpDetail::ReadBytes(ini));
        if (!sScan.empty())
            for (const fs::directory_entry& entry : fs::directory_iterator(sScan, error))
            {
                if (entry.path().extension() != ".ini" || !entry.is_regular_file(error))
                    continue;
                bool bHeld = false;
                // Copies, not links: a write to one must never reach the machine's file.
                const std::string sText =
                    PrivatePhpDetail::WithoutEngineSection(PrivatePhpDetail::ReadBytes(entry.path()), &bHeld);
                if (!bHeld && entry.path().filename() != Win::ToUtf8(QM::Stepper::kSectionFileName))
                    std::ofstream(pFolder->Path() + "/conf.d/" + entry.path().filename().string(), std::ios::binary)
                        << sText;
            }
        ::setenv("PHPRC", pFolder->Path().c_str(), 1);
        ::setenv("PHP_INI_SCAN_DIR", (pFolder->Path() + "/conf.d").c_str(), 1);
        return pFolder;
    }();
    return s_pFolder->Path();
}

} // namespace QM::Testing
