#pragma once
// A fixture that gives every test its own data folder, so its log files start
// empty and never meet a developer's real logs.

#include "Lib/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class CLogFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        if (const char* pszOld = std::getenv("QM_USER_DATA"))
        {
            m_bHadOld = true;
            m_sOld = pszOld;
        }
        // Not made yet: the first write has to create it.
        UseDataFolder(m_sRoot + "/data");
    }

    void TearDown() override
    {
        if (m_bHadOld)
            setenv("QM_USER_DATA", m_sOld.c_str(), 1);
        else
            unsetenv("QM_USER_DATA");
    }

    void UseDataFolder(const std::string& sFolder)
    {
        m_sData = sFolder;
        setenv("QM_USER_DATA", sFolder.c_str(), 1);
    }

    static std::string ReadFile(const std::string& sPath)
    {
        std::ifstream in(sPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string MainLog() const { return ReadFile(m_sData + "/quillmere.log"); }
    std::string SpecialLog() const { return ReadFile(m_sData + "/quillmere_spec.log"); }
    bool MainLogExists() const { return access((m_sData + "/quillmere.log").c_str(), F_OK) == 0; }

    // Empties the main log, so that the next check sees only what follows.
    void ClearMainLog() const { unlink((m_sData + "/quillmere.log").c_str()); }

    QM::Testing::CTempFolder m_temp{"qm-logger"};
    std::string m_sRoot = m_temp.Path(); // the test's own temporary folder
    std::string m_sData;                 // the data folder QM_USER_DATA names

private:
    bool m_bHadOld = false;
    std::string m_sOld;
};
