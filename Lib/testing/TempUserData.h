#pragma once
// For test programs: points the per-user data folder and the settings store at a
// throw-away folder for the whole run, so nothing a test writes (logs, settings)
// reaches the developer's own, and reads back the log files written there.

#include "Lib/testing/TempFolder.h"
#include "Win/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace QM::Testing
{

// The program's update check asks this machine (a port where nothing answers), never the
// maker's server: for every test that starts the program over that settings store.
inline void KeepUpdateCheckOnThisMachine(const std::string& sRegistryFile)
{
    Win::CRegistry registry(Win::FromUtf8(sRegistryFile));
    Win::CRegKey key;
    if (key.Create(registry, Win::HKEY_CURRENT_USER, L"Software\\QmStudio\\Quillmere\\Update"))
        key.SetString(L"Server", L"http://127.0.0.1:9");
}

// Points everything a program keeps for its user (data folder, settings store, the desktop's
// data and configuration folders) into the folder.
inline void UseUserDataFolder(const std::string& sFolder)
{
    setenv("QM_USER_DATA", sFolder.c_str(), 1);
    setenv("QM_REGISTRY_FILE", (sFolder + "/registry.db").c_str(), 1);
    setenv("XDG_DATA_HOME", (sFolder + "/xdg-data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (sFolder + "/xdg-config").c_str(), 1);
    KeepUpdateCheckOnThisMachine(sFolder + "/registry.db");
}

class CTempUserData : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_pFolder = std::make_unique<CTempFolder>("qm_tests");
        m_sFolder = m_pFolder->Path();
        ASSERT_FALSE(m_sFolder.empty());
        setenv("QM_USER_DATA", m_sFolder.c_str(), 1);
        setenv("QM_REGISTRY_FILE", (m_sFolder + "/registry.db").c_str(), 1);
    }
    void TearDown() override { m_pFolder.reset(); }

    static std::string PathOf(const char* szLog)
    {
        return std::string(std::getenv("QM_USER_DATA")) + "/" + szLog;
    }
    static std::string Read(const char* szLog)
    {
        std::ifstream file(PathOf(szLog));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static std::vector<std::string> Lines(const char* szLog)
    {
        std::ifstream file(PathOf(szLog));
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    static std::string Log() { return Read("quillmere.log"); }
    static std::string SpecialLog() { return Read("quillmere_spec.log"); }
    static std::vector<std::string> SpecialLogLines() { return Lines("quillmere_spec.log"); }
    static void ClearSpecialLog() { std::remove(PathOf("quillmere_spec.log").c_str()); }

private:
    std::unique_ptr<CTempFolder> m_pFolder;
    std::string m_sFolder;
};

} // namespace QM::Testing
