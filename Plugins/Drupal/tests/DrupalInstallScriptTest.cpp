// Drupal's installer scripts run by php's own web server over hand-written stub releases (not
// Drupal: their install_drupal, module_enable, theme_enable, variable_set and Drupal 8's services
// write what they received into the test's log), and the judgement of the answers.

#include "Plugins/Drupal/Components/DrupalInstallScript.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/tests/SiteSettingsRecord.h"
#include "Plugins/Drupal/tests/TestFiles.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace DrupalInstallScriptTests
{

namespace fs = std::filesystem;
using Drupal::Testing::SSiteSettingsRecord;
using QM::PluginKit::CInstallerRunner;

using Drupal::Testing::Put;
using Drupal::Testing::Read;

// The stub release of the version, logging each call as a JSON line into sLog.
void MakeRelease(const std::string& sSite, int nVersion, const std::string& sLog)
{
    const std::string sLogFn = "function qm_log($what, $value) { file_put_contents(" +
                               CInstallerRunner::JsonString(Win::FromUtf8(sLog)) +
                               ", json_encode([$what, $value], JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES) . "
                               "\"\\n\", FILE_APPEND); }\n";
    if (nVersion == 7)
    {
        Put(sSite + "/includes/bootstrap.inc", "<?php\n");
        Put(sSite + "/modules/system/system.info", "name = System\nversion = \"7.41\"\n");
        Put(sSite + "/includes/install.core.inc",
            "<?php\n" + sLogFn +
                "function install_drupal($settings) { qm_log('install_drupal', $settings); }\n"
                "function module_enable($m, $deps) { qm_log('module_enable', $m); }\n"
                "function theme_enable($t) { qm_log('theme_enable', $t); }\n"
                "function variable_set($n, $v) { qm_log('variable_set', [$n, $v]); }\n"
                "function drupal_flush_all_caches() {}\n");
    }
    else
    {
        Put(sSite + "/autoload.php", "<?php\nreturn new stdClass();\n");
        Put(sSite + "/core/lib/Drupal.php", "<?php\n");
        Put(sSite + "/core/includes/install.core.inc",
            "<?php\n" + sLogFn +
                "function install_drupal($loader, $settings) { qm_log('install_drupal', $settings); }\n"
                "class QmStub { public function __construct(public $n) {}\n"
                "  public function __call($f, $a) { qm_log($this->n . '.' . $f, $a); return []; } }\n"
                "class Drupal { public static function service($n) { return new QmStub($n); }\n"
                "  public static function moduleHandler() { return new QmStub('module_handler'); } }\n");
    }
    Put(sSite + "/sites/default/default.settings.php", "<?php\n");
}

TEST(DrupalInstallScript, TheStubInstallerReceivesExactlyTheSettingsOfEachVersion)
{
    for (int nVersion : {7, 8})
    {
        SCOPED_TRACE(nVersion);
        QM::Testing::CTempFolder folder("qm_drupal_install");
        const std::string sSite = folder.Path() + "/site", sLog = folder.Path() + "/log";
        MakeRelease(sSite, nVersion, sLog);
        QM::Testing::CPhpSiteServer server(sSite);
        ASSERT_TRUE(server.IsUp());
        SSiteSettingsRecord settings;
        settings.nDrupalVersion = nVersion;
        settings.sAdminLogin = L"ad'min\"\\$x";
        settings.sAdminPassword = L"p'ass<?php echo 1; ?>\nline\U0001F511";
        settings.sProjectName = L"My \"site\" $name";
        settings.sTheme = L"bartik";
        settings.aModules = {L"views", L"my module"};
        settings.sDbPort = L"3307";
        settings.sProjectUrl = server.Url("");
        const auto answer = Drupal::RunInstallScript(settings, Win::FromUtf8(sSite + "/"));
        EXPECT_EQ(answer.eOutcome, QM::PluginKit::SInstallerAnswer::EOutcome::Success) << answer.sBody;
        EXPECT_NO_THROW(Drupal::CheckInstallAnswer(answer, Win::FromUtf8(folder.Path() + "/")));
        for (const auto& entry : fs::directory_iterator(sSite))
            EXPECT_NE(entry.path().filename().string().rfind("qmtempinst", 0), 0u) << "the script is gone";

        const std::string sGot = Read(sLog);
        auto j = [](const std::wstring& s) { return CInstallerRunner::JsonString(s); };
        const std::string sConfigure = "\"install_configure_form\":{\"site_name\":" + j(settings.sProjectName) +
                                       ",\"site_mail\":" + j(settings.sAdminMail) + ",\"account\":{\"name\":" +
                                       j(settings.sAdminLogin) + ",\"mail\":" + j(settings.sAdminMail) +
                                       ",\"pass\":{\"pass1\":" + j(settings.sAdminPassword) +
                                       ",\"pass2\":" + j(settings.sAdminPassword) + "}}";
        EXPECT_NE(sGot.find(sConfigure), std::string::npos) << sGot;
        EXPECT_NE(sGot.find("\"mysql\":{\"database\":\"site\",\"username\":\"siteuser\",\"host\":\"127.0.0.1\","
                            "\"port\":\"3307\",\"password\":\"sitepass\"}"),
                  std::string::npos)
            << sGot;
        if (nVersion == 7)
        {
            EXPECT_NE(sGot.find("[\"module_enable\",[\"views\",\"my module\"]]"), std::string::npos) << sGot;
            EXPECT_NE(sGot.find("[\"variable_set\",[\"theme_default\",\"bartik\"]]"), std::string::npos) << sGot;
        }
        else
        {
            EXPECT_NE(sGot.find("[\"module_installer.install\",[[\"views\",\"my_module\"]]]"), std::string::npos)
                << sGot;
            EXPECT_NE(sGot.find("[\"theme_handler.setDefault\",[\"bartik\"]]"), std::string::npos) << sGot;
        }
    }
}

// Every version's code parses (php -l), the Drupal 5 and 6 one too, which only a Drupal 6 template
// could run.
TEST(DrupalInstallScript, EveryVersionsCodeIsValidPhp)
{
    QM::Testing::CTempFolder folder("qm_drupal_lint");
    for (int nVersion : {5, 6, 7, 8})
    {
        SSiteSettingsRecord settings;
        settings.nDrupalVersion = nVersion;
        const std::string sPath = folder.Path() + "/v" + std::to_string(nVersion) + ".php";
        Put(sPath, "<?php\nfunction qm_done() {}\n" + Drupal::InstallScriptFor(settings));
        QM::Testing::RunTool({L"php", L"-l", Win::FromUtf8(sPath)}, folder.W());
    }
    EXPECT_EQ(Drupal::WriteInstallScript(5).find("parse_size"), std::string::npos);
    EXPECT_NE(Drupal::WriteInstallScript(6).find("(3, 'system', '0', '%s'"), std::string::npos);
}

TEST(DrupalInstallScript, EachAnswerOtherThanSuccessEndsWithItsMessageAndThePageIsShownThenRemoved)
{
    using QM::PluginKit::SInstallerAnswer;
    using EOutcome = SInstallerAnswer::EOutcome;
    QM::Testing::CTempFolder folder("qm_drupal_answer");
    const std::wstring sFolder = Win::FromUtf8(folder.Path() + "/");
    struct SCase
    {
        EOutcome eOutcome;
        int nStatus;
        std::string sBody;
        std::wstring sMessage; // the start of the error's message; empty: success
        bool bPage;
    };
    const SCase cases[] = {
        {EOutcome::Success, 200, "all ok\nn", L"", false},
        {EOutcome::Stopped, 0, "", L"Critical error: Cancelled", false},
        {EOutcome::NoAnswer, 200, "", L"Critical error: Cannot execute installation script\n", false},
        {EOutcome::Answered, 200, "need memory :128M",
         L"Critical error: Cannot execute installation script\nYou must increase your PHP memory limit\nSet variable "
         L"'memory_limit' in you php.ini to128M, restart Apache and push 'FINISH' button again.",
         false},
        {EOutcome::Answered, 200, "Notice: x\nall ok\nn", L"Critical error: Cannot execute installation script\n", true},
        {EOutcome::Answered, 500, "<b>Fatal error</b>", L"Critical error: Cannot execute installation script\n", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.sBody);
        SInstallerAnswer answer;
        answer.eOutcome = c.eOutcome;
        answer.nStatus = c.nStatus;
        answer.sBody = c.sBody;
        std::string sShown;
        unsigned nMode = 0;
        std::wstring sMessage;
        try
        {
            Drupal::CheckInstallAnswer(answer, sFolder, [&](const std::wstring& sPage) {
                sShown = Read(Win::ToUtf8(sPage));
                struct stat st{};
                stat(Win::ToUtf8(sPage).c_str(), &st);
                nMode = st.st_mode & 0777;
            });
        }
        catch (const Drupal::CDrupalExeption& e)
        {
            sMessage = e.GetMessage();
        }
        EXPECT_EQ(sMessage.rfind(c.sMessage, 0), 0u) << Win::ToUtf8(sMessage);
        EXPECT_EQ(sMessage.empty(), c.sMessage.empty());
        EXPECT_EQ(sShown, c.bPage ? "<html><body>" + c.sBody + "</body></html>" : "");
        if (c.bPage)
        {
            EXPECT_EQ(nMode, 0600u);
        }
        EXPECT_TRUE(fs::is_empty(folder.Path())) << "the page is removed once shown";
    }
}

} // namespace DrupalInstallScriptTests
