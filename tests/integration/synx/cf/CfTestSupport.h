#pragma once
// For the format tests: the host program over a program folder and a data folder of the test's
// own, without a main frame, with the files of its standards folders; and the real program.

#include "Quillmere/tests/HeadlessApp.h"
#include "Quillmere/tests/RunningHost.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace CfTest
{

// The data folder follows the portable option as the host's does: the program's "Data/" while
// it is on, the per-user data folder while it is off.
class CCfApp : public HostTest::CHeadlessApp
{
public:
    using CHeadlessApp::CHeadlessApp;
    std::wstring GetDataFolder() override
    {
        return m_bPortable ? GetProgramFolder() + L"Data/" : CHeadlessApp::GetDataFolder();
    }
    bool m_bPortable = false;
};

class CCfFixture : public ::testing::Test
{
protected:
    QM::Testing::CTempFolder m_data{"qm_cf_data"};
    QM::Testing::CTempFolder m_program{"qm_cf_program"};
    std::unique_ptr<CCfApp> m_pApp;

    void SetUp() override
    {
        HostTest::UseDataFolder(m_data.Path());
        Win::CRegistry::ResetDefault();
        Win::CreateFolder(Shipped(), true);
    }
    void TearDown() override
    {
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
        Win::CRegistry::ResetDefault();
    }
    CCfApp& App()
    {
        if (!m_pApp)
        {
            m_pApp = std::make_unique<CCfApp>(m_program.W());
            EXPECT_TRUE(m_pApp->InitInstance());
        }
        return *m_pApp;
    }
    // The user's and the program's standards folders.
    std::wstring User() const { return m_data.W() + L"/CFStandards/"; }
    std::wstring Shipped() const { return m_program.W() + L"/Data/CFStandards/"; }
    static void Write(const std::wstring& sPath, const std::string& text)
    {
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        Win::WriteFileAtomic(sPath, text);
    }
    static std::string Read(const std::wstring& sPath) { return Win::ReadWholeFile(sPath); }
};

// The real program with its parser library and data files, started by the test that asks for
// it and ended with the test, each over a data folder and settings store of its own.
class CHostFixture : public ::testing::Test
{
protected:
    CQuillmereApp& App()
    {
        if (!m_bStarted)
            Win::CRegistry::ResetDefault();
        m_bStarted = true;
        return m_host.Get();
    }
    void TearDown() override
    {
        m_host.Stop();
        Win::CRegistry::ResetDefault();
    }

    HostTest::CRunningHost m_host{"qm_cf_host"};

private:
    bool m_bStarted = false;
};

} // namespace CfTest
