// qmstep-admin, the program the installation runs with the administrator's rights, run for real:
// it does its few steps on targets it derives itself and refuses everything outside them.

#include "Lib/testing/TempFolder.h"
#include "Stepper/Components/StepperPreparative/tests/FixtureFiles.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

using QM::Testing::kEngineFile;

int RunAdmin(const std::vector<std::string>& aArgs, std::string* pErr = nullptr, const char* szCaller = nullptr)
{
    Win::SProcessOptions options;
    // pkexec names the user it runs the program for.
    if (szCaller)
        options.aEnvironment = {{L"PKEXEC_UID", Win::FromUtf8(szCaller)}};
    options.aArgs = {Win::FromUtf8(QM_TEST_STEP_ADMIN)};
    for (const std::string& s : aArgs)
        options.aArgs.push_back(Win::FromUtf8(s));
    const Win::SProcessResult result = Win::RunProcess(options, {}, 60000);
    if (pErr)
        *pErr = result.sErr;
    return result.nExitCode;
}

TEST(StepAdmin, RefusesEverythingOutsideItsPlaces)
{
    QM::Testing::CTempFolder temp("qm_admin");
    const std::string sRoot = temp.Path();
    const std::string sIni = sRoot + "/php/php.ini";
    QM::Testing::WriteFixture(sIni, "[PHP]\nextension_dir = \"" + sRoot + "/php/ext\"\n");
    fs::create_directories(sRoot + "/php/conf.d");
    fs::create_directories(sRoot + "/php/ext");
    QM::Testing::WriteFixture(sRoot + "/bare/php.ini", "[PHP]\n");
    QM::Testing::WriteFixture(sRoot + "/php/other.ini", "[PHP]\n");
    fs::create_directory_symlink(sRoot + "/php", sRoot + "/link");
    const std::string sSection = "[QMStepper]\nextension=" + kEngineFile + "\nqmport=6000\nqmkey=" + std::string(64, 'a') + "\n";
    QM::Testing::WriteFixture(sRoot + "/hand/section.ini", sSection);
    QM::Testing::WriteFixture(sRoot + "/hand/evil.ini", sSection + "auto_prepend_file=/tmp/x.php\n");
    QM::Testing::WriteFixture(sRoot + "/hand/foreign.ini", "memory_limit = 1G\n");
    const bool bRoot = ::geteuid() == 0;
    if (bRoot)
    {
        ASSERT_EQ(::chown((sRoot + "/hand/foreign.ini").c_str(), 12345, 12345), 0);
    }
    fs::create_symlink(sRoot + "/hand/section.ini", sRoot + "/hand/linked.ini");

    const std::vector<std::vector<std::string>> aRefused = {
        {},
        {"frobnicate", sIni},
        {"backup"},
        {"backup", sIni, "extra"},
        {"backup", sRoot + "/php/other.ini"},
        {"backup", sRoot + "/php/../php/php.ini"},
        {"backup", sRoot + "/php//php.ini"},
        {"backup", "php/php.ini"},
        {"backup", sRoot + "/link/php.ini"},
        {"backup", sRoot + "/nowhere/php.ini"},
        {"write", sIni, sRoot + "/hand/linked.ini"},
        {"write", sIni, sRoot + "/hand/absent.ini"},
        {"section", sIni, sRoot + "/hand/evil.ini"},
        {"section", sRoot + "/bare/php.ini", sRoot + "/hand/section.ini"},
        {"engine", sIni, "evil.so"},
        {"engine", sIni, "../" + kEngineFile},
        {"engine", sIni, sRoot + "/" + kEngineFile},
        {"start", "apache2;reboot"},
        {"stop", "-h"},
        {"start", "qm-no-such-service"},
        {"stop", ""},
    };
    for (const std::vector<std::string>& aArgs : aRefused)
    {
        std::string sErr;
        EXPECT_EQ(RunAdmin(aArgs, &sErr), 2) << (aArgs.empty() ? "" : aArgs[0] + " " + (aArgs.size() > 1 ? aArgs[1] : ""));
        EXPECT_NE(sErr.find("refused"), std::string::npos) << sErr;
    }
    if (bRoot)
    {
        EXPECT_EQ(RunAdmin({"write", sIni, sRoot + "/hand/foreign.ini"}), 2);
    }
    // Nothing of it reached a file.
    EXPECT_EQ(QM::Testing::ReadFixture(sIni), "[PHP]\nextension_dir = \"" + sRoot + "/php/ext\"\n");
    EXPECT_FALSE(fs::exists(sRoot + "/php/php.ini.qmbak"));
    EXPECT_FALSE(fs::exists(sRoot + "/php/conf.d/99-qmstepper.ini"));
    EXPECT_TRUE(fs::is_empty(sRoot + "/php/ext"));
}

TEST(StepAdmin, DoesItsStepsOnTheTargetsItDerives)
{
    QM::Testing::CTempFolder temp("qm_admin");
    const std::string sRoot = temp.Path();
    const std::string sIni = sRoot + "/php/php.ini";
    const std::string sOriginal = "[PHP]\nextension_dir = \"ext\"\n";
    QM::Testing::WriteFixture(sIni, sOriginal);
    fs::create_directories(sRoot + "/php/conf.d");
    fs::create_directories(sRoot + "/php/ext");
    const std::string sSection = "[QMStepper]\nextension=" + kEngineFile + "\nqmport=6000\nqmkey=" + std::string(64, 'a') + "\n";
    QM::Testing::WriteFixture(sRoot + "/hand/section.ini", sSection);
    QM::Testing::WriteFixture(sRoot + "/hand/php.ini", sOriginal + "memory_limit = 1G\n");

    EXPECT_EQ(RunAdmin({"backup", sIni}), 0);
    EXPECT_EQ(QM::Testing::ReadFixture(sRoot + "/php/php.ini.qmbak"), sOriginal);
    EXPECT_EQ(RunAdmin({"write", sIni, sRoot + "/hand/php.ini"}), 0);
    EXPECT_EQ(QM::Testing::ReadFixture(sIni), sOriginal + "memory_limit = 1G\n");
    // The backup is made once.
    EXPECT_EQ(RunAdmin({"backup", sIni}), 0);
    EXPECT_EQ(QM::Testing::ReadFixture(sRoot + "/php/php.ini.qmbak"), sOriginal);

    EXPECT_EQ(RunAdmin({"section", sIni, sRoot + "/hand/section.ini"}), 0);
    const std::string sFile = sRoot + "/php/conf.d/99-qmstepper.ini";
    EXPECT_EQ(QM::Testing::ReadFixture(sFile), sSection);
    // Readable by its owner's group, here this user's own: the folder of php.ini is no server's.
    EXPECT_EQ(fs::status(sFile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The same section again is nothing to do, and says so.
    EXPECT_EQ(RunAdmin({"section", sIni, sRoot + "/hand/section.ini"}), 3);

    // Run by pkexec for another user, into an Apache module's configuration: that user's file,
    // in the group of Apache's account, also where a root-owned private file stood before.
    if (::geteuid() == 0 && ::getgrnam("www-data") && ::getpwuid(65534))
    {
        const std::string sApache = sRoot + "/apache2/php.ini";
        QM::Testing::WriteFixture(sApache, sOriginal);
        fs::create_directories(sRoot + "/apache2/conf.d");
        const std::string sApacheFile = sRoot + "/apache2/conf.d/99-qmstepper.ini";
        QM::Testing::WriteFixture(sApacheFile, sSection);
        ::chmod(sApacheFile.c_str(), 0600);
        QM::Testing::WriteFixture(sRoot + "/nobody/section.ini", sSection);
        ASSERT_EQ(::chown((sRoot + "/nobody/section.ini").c_str(), 65534, 65534), 0);
        std::string sErr;
        EXPECT_EQ(RunAdmin({"section", sApache, sRoot + "/nobody/section.ini"}, &sErr, "65534"), 3) << sErr;
        struct stat st{};
        ASSERT_EQ(::stat(sApacheFile.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, ::getgrnam("www-data")->gr_gid);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }

    // The engine comes from the program's own folder, where the build puts it.
    const fs::path engine = fs::path(QM_TEST_STEP_ADMIN).parent_path() / kEngineFile;
    if (!fs::exists(engine))
        GTEST_SKIP() << "no engine built beside qmstep-admin";
    EXPECT_EQ(RunAdmin({"engine", sIni, kEngineFile}), 0);
    EXPECT_EQ(QM::Testing::ReadFixture(sRoot + "/php/ext/" + kEngineFile), QM::Testing::ReadFixture(engine.string()));
}

// "loaded": PHP as the server's account, asked for its modules. The account is checked before
// anything runs; as root the step becomes the account for real, so an engine only root may read
// is one PHP does not load.
TEST(StepAdminLoaded, RefusesAccountsItMayNotBecome)
{
    QM::Testing::CTempFolder temp("qm_admin");
    const std::string sIni = temp.Path() + "/php/php.ini";
    QM::Testing::WriteFixture(sIni, "[PHP]\n");
    QM::Testing::WriteFixture(temp.Path() + "/php/other.ini", "[PHP]\n");
    const std::vector<std::vector<std::string>> aRefused = {
        {"loaded", sIni},
        {"loaded", sIni, "nobody", "extra"},
        {"loaded", sIni, "root"},
        {"loaded", sIni, "../x"},
        {"loaded", sIni, "-x"},
        {"loaded", sIni, ""},
        {"loaded", sIni, "qm-no-such-account"},
        {"loaded", sIni, "nobody;id"},
        {"loaded", temp.Path() + "/php/other.ini", "nobody"},
    };
    for (const std::vector<std::string>& aArgs : aRefused)
    {
        std::string sErr;
        EXPECT_EQ(RunAdmin(aArgs, &sErr), 2) << (aArgs.size() > 2 ? aArgs[2] : aArgs[1]);
        EXPECT_NE(sErr.find("refused"), std::string::npos) << sErr;
    }
}

TEST(StepAdminLoaded, PhpAsTheAccountListsTheEngineOrNot)
{
    const std::string sEngine = QM_TEST_PHP_ENGINE;
    const passwd* pNobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || sEngine.empty() || !pNobody || !Win::FindProgram(L"php"))
        GTEST_SKIP() << "needs root, the engine built, the account nobody and php-cli";
    QM::Testing::CTempFolder temp("qm_admin");
    const std::string sRoot = temp.Path();
    // A configuration of the engine's section in its scan folder, one without it, and one whose
    // engine only root may read.
    for (const char* szName : {"with", "without", "private"})
    {
        const std::string sFolder = sRoot + "/" + szName;
        QM::Testing::WriteFixture(sFolder + "/php.ini", "[PHP]\nextension_dir = \"" + sFolder + "/ext\"\n");
        fs::create_directories(sFolder + "/conf.d");
        fs::create_directories(sFolder + "/ext");
        fs::copy_file(sEngine, sFolder + "/ext/" + kEngineFile);
        ::chmod((sFolder + "/ext/" + kEngineFile).c_str(), std::string(szName) == "private" ? 0600 : 0644);
        if (std::string(szName) != "without")
            QM::Testing::WriteFixture(sFolder + "/conf.d/99-qmstepper.ini", "[QMStepper]\nextension=" + kEngineFile + "\n");
    }
    for (const auto& entry : fs::recursive_directory_iterator(sRoot))
        if (entry.is_directory() || entry.path().filename() != kEngineFile)
            ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    ::chmod(sRoot.c_str(), 0755);

    std::string sErr;
    EXPECT_EQ(RunAdmin({"loaded", sRoot + "/with/php.ini", "nobody"}, &sErr), 0) << sErr;
    EXPECT_EQ(RunAdmin({"loaded", sRoot + "/without/php.ini", "nobody"}, &sErr), 4);
    EXPECT_NE(sErr.find("does not list \"Quillmere PHP Debugger\""), std::string::npos) << sErr;
    // Root itself could read that engine: the step ran as the account.
    EXPECT_EQ(RunAdmin({"loaded", sRoot + "/private/php.ini", "nobody"}, &sErr), 4);
    EXPECT_NE(sErr.find("Unable to load dynamic library"), std::string::npos) << sErr;
    EXPECT_EQ(sErr.find('\n'), sErr.size() - 1) << "one line of PHP's complaint: " << sErr;
}

} // namespace
