#pragma once
// A fixture that gives every test its own data folder, so its log files start
// empty and never meet a developer's real logs.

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
        char szTemplate[] = "/tmp/qm-logger-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_sRoot = szTemplate;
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
        const std::string sCommand = "rm -rf '" + m_sRoot + "'";
        EXPECT_EQ(std::system(sCommand.c_str()), 0);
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

    std::string m_sRoot; // the test's own temporary folder
    std::string m_sData; // the data folder QM_USER_DATA names

private:
    bool m_bHadOld = false;
    std::string m_sOld;
};
