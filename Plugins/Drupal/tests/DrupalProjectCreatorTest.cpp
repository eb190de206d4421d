// The Drupal site creators end to end, driven by a settings record as the wizards will drive them:
// a real MariaDB of the test's own, the loopback TLS fixture server standing in for Drupal's file
// server and project page with stub releases (hand-written trees, not Drupal), and php's own web
// server over the new site. The stubs' install_drupal, module_enable, theme_enable, variable_set,
// Drupal 8's services and Drupal 6's bootstrap write what they received into the test's log and
// open a mysqli connection with the account they were given, which proves the account the
// creator made (or the settings.php it rewrote). Every run goes through the creator's worker and
// progress window, offscreen.

#include "Plugins/Drupal/Components/DrupalProjectCreator.h"
#include "Plugins/Drupal/Components/DrupalSiteWizard.h"
#include "Lib/xml/XmlEscape.h"
#include "Interface/Base/Exception.h"
#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/InstallerRunner.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Plugins/Drupal/tests/SiteSettingsRecord.h"
#include "Plugins/Drupal/tests/StubReleases.h"
#include "Plugins/Drupal/tests/TestFiles.h"
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DrupalProjectCreatorTests
{

namespace fs = std::filesystem;
using Drupal::Testing::SSiteSettingsRecord;
using QM::PluginKit::CInstallerRunner;
using QM::Testing::CFixtureHttpServer;
using VS = std::vector<std::string>;

QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

using Drupal::Testing::Put;
using Drupal::Testing::Read;
using Drupal::Testing::HashOf;
using Drupal::Testing::LogFunctions;
using Drupal::Testing::MakeRelease;

// Every entry below the folder, sorted, folders with a final "/".
std::string Tree(const std::string& sFolder)
{
    VS a;
    if (fs::exists(sFolder))
        for (const auto& entry : fs::recursive_directory_iterator(sFolder))
            a.push_back(fs::relative(entry.path(), sFolder).string() + (entry.is_directory() ? "/" : ""));
    std::sort(a.begin(), a.end());
    std::string s;
    for (const std::string& sPath : a)
        s += sPath + " ";
    return s;
}

// The Drupal 6 template, its dump and its module collection in the program's data folder: the
// bootstrap reads settings.php's $db_url as Drupal 6 does and connects with it.
void MakeTemplate(const std::string& sData, const std::string& sLog)
{
    const std::string sSrc = sData + "/Drupal6/Src";
    Put(sSrc + "/index.php", "<?php\n");
    Put(sSrc + "/includes/bootstrap.inc",
        "<?php\n" + LogFunctions(sLog) +
            "define('DRUPAL_BOOTSTRAP_FULL', 8);\ndefine('DRUPAL_MINIMUM_PHP_MEMORY_LIMIT', '16M');\n"
            "function parse_size($s) { return $s === '-1' ? PHP_INT_MAX : (int) $s * 1048576; }\n"
            "function drupal_bootstrap($phase) {\n"
            "  include './sites/default/settings.php';\n"
            "  $u = parse_url($db_url);\n"
            "  qm_log('db_prefix', $db_prefix);\n"
            "  qm_connect($u['host'], rawurldecode($u['user']), rawurldecode($u['pass']),\n"
            "             rawurldecode(substr($u['path'], 1)), $u['port'] ?? 3306); }\n"
            "function db_query($q, ...$a) { qm_log('db_query', [$q, $a]); }\n");
    Put(sSrc + "/includes/install.inc",
        "<?php\nfunction drupal_install_modules($m) { qm_log('install_modules', $m); }\n");
    Put(sSrc + "/includes/module.inc", "<?php\nfunction module_rebuild_cache() {}\n");
    Put(sSrc + "/includes/unicode.inc", "<?php\n");
    Put(sSrc + "/includes/common.inc", "<?php\nfunction menu_rebuild() {}\nfunction cache_clear_all($a, $b, "
                                       "$c) {}\nfunction system_theme_data() {}\n");
    Put(sSrc + "/modules/user/user.module",
        "<?php\nfunction user_save($a, $d, $c) { qm_log('user_save', $d); }\n");
    Put(sSrc + "/modules/system/system.module", "<?php\n");
    Put(sSrc + "/modules/forum/forum.module", "<?php // the template's forum\n");
    Put(sSrc + "/modules/forum/forum.old", "gone with the template's forum\n");
    Put(sSrc + "/themes/engines/smarty/smarty.engine", "<?php\n");
    Put(sSrc + "/sites/default/settings.php",
        "<?php\n$db_url = 'mysql://username:password@localhost/databasename';\n$db_prefix = '';\n");
    Put(sData + "/Drupal6/dbdump.sql", "-- the template's tables\nCREATE TABLE qm_marker (id INT);\n"
                                       "INSERT INTO qm_marker VALUES (1);\n");
    Put(sData + "/Drupal6/qmmods/blog/blog.module", "<?php // blog\n");
    Put(sData + "/Drupal6/qmmods/forum/forum.module", "<?php // the collection's forum\n");
}

using CWindows = PluginKitTests::CProgressWindows;

std::wstring Failure(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const QM::Base::CException& e)
    {
        return e.GetMessage();
    }
    return L"(no error)";
}

class DrupalProjectCreator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        ASSERT_TRUE(m_server.IsUp());
        setenv("QM_TEST_CA_FILE", m_server.CaFile().c_str(), 1);
        unsetenv("QM_PLUGIN_FOLDER");
        QM::Testing::UseUserDataFolder(m_data.Path());
        m_app.m_sProgramFolder = Win::FromUtf8(m_program.Path());
        m_sLog = m_work.Path() + "/log";
        const std::string sDrupalData = m_program.Path() + "/Plugins/DrupalData";
        MakeTemplate(sDrupalData, m_sLog);

        for (int nVersion : {7, 8})
        {
            const std::string sRoot = m_work.Path() + "/release" + std::to_string(nVersion);
            MakeRelease(sRoot, nVersion, m_sLog);
            (nVersion == 7 ? m_d7 : m_d8) = Drupal::Testing::ZipOf(sRoot);
        }
        const std::string sBase = Win::ToUtf8(m_server.Url(""));
        m_server.ServeFile("/files/projects/drupal-7.41.zip", m_d7);
        m_server.ServeFile("/project/drupal", "<a href=\"" + sBase +
                                                  "/project/drupal/releases/8.0.0\">8.0.0</a>"
                                                  "<dl><dt>SHA-256</dt><dd>" +
                                                  HashOf(m_d8) + "</dd></dl>");
        m_server.ServeFile("/files/projects/drupal-8.0.0.zip", m_d8);
        Put(sDrupalData + "/releases.xml", "<releases><release name=\"drupal\" version=\"7.41\" sha256=\"" +
                                               HashOf(m_d7) + "\"/></releases>");
        m_app.m_store.Put(L"Plugins\\Drupal", L"CmsSite", m_server.Url(""));
        m_app.m_store.Put(L"Plugins\\Drupal", L"FileServer", m_server.Url(""));

        // The site folder exists (the web server serves it) and holds a file of the user's.
        fs::create_directories(Site());
        Put(Site() + "/keep.txt", "mine\n");
        m_pWeb = std::make_unique<QM::Testing::CPhpSiteServer>(Site());
        ASSERT_TRUE(m_pWeb->IsUp());
    }
    void TearDown() override { unsetenv("QM_TEST_CA_FILE"); }

    std::string Site() const { return m_work.Path() + "/site"; }
    SSiteSettingsRecord Settings(int nVersion, const std::string& sTag)
    {
        SSiteSettingsRecord s;
        s.nDrupalVersion = nVersion;
        s.sDbHost = Win::FromUtf8(Server().Address());
        s.sDbPort = std::to_wstring(Server().Port());
        s.sDbName = Win::FromUtf8("qm_site_" + sTag);
        s.sDbUser = Win::FromUtf8("qm_u_" + sTag);
        s.sDbPassword = L"p@ss:w/o'rd%";
        s.sRootName = L"qm_admin";
        s.sRootPassword = Win::FromUtf8(Server().AdminPassword());
        s.sProjectUrl = m_pWeb->Url("");
        s.sTheme = L"bartik";
        s.aModules = {L"views", L"my module"};
        s.sAdminLogin = L"ad'min\"\\$";
        s.sProjectName = L"My \"site\"";
        return s;
    }
    std::string Databases(const std::string& sLike) const
    {
        return Server().Sql("SHOW DATABASES LIKE '" + sLike + "';");
    }
    std::string Users(const std::string& sUser) const
    {
        return Server().Sql("SELECT User FROM mysql.user WHERE User = '" + sUser + "';");
    }
    bool NoScriptLeft() const
    {
        for (const auto& entry : fs::directory_iterator(Site()))
            if (entry.path().filename().string().rfind("qmtempinst", 0) == 0)
                return false;
        return true;
    }

    QM::Testing::CTempFolder m_data{"qm_dplcreate_data"};
    QM::Testing::CTempFolder m_program{"qm_dplcreate_program"};
    QM::Testing::CTempFolder m_work{"qm_dplcreate"};
    CFixtureHttpServer m_server{CFixtureHttpServer::ETransport::Tls};
    PluginKitTests::CSiteApplication m_app;
    std::unique_ptr<QM::Testing::CPhpSiteServer> m_pWeb;
    std::string m_sLog, m_d7, m_d8;
};

// Drupal 7, then Drupal 8 in a fresh folder, each from its release: the user, its grant and the
// database made (the stub connects with that account to that database), the release unpacked
// around the user's own file, web.config aside while the installer ran and back afterwards, Drupal
// 8's old settings.php gone before it ran, the values received as sent, the script gone.
TEST_F(DrupalProjectCreator, Drupal7And8SitesAreMadeEndToEndFromTheirReleases)
{
    for (int nVersion : {7, 8})
    {
        SCOPED_TRACE(nVersion);
        if (nVersion == 8)
        {
            fs::remove_all(Site());
            fs::create_directories(Site());
            Put(Site() + "/keep.txt", "mine\n");
            fs::remove(m_sLog);
        }
        CWindows windows;
        SSiteSettingsRecord settings = Settings(nVersion, "e2e" + std::to_string(nVersion));
        Drupal::CDrupalEmptyProjectCreator creator(&settings);
        creator.SetApplication(&m_app);
        ASSERT_EQ(Failure([&] { creator.CreateSite(Win::FromUtf8(Site() + "/"), L""); }), L"(no error)");

        EXPECT_EQ(windows.m_aCaptions,
                  (VS{"Creating database", "Downloading Drupal", "Unpacking files", "Running installer"}))
            << "one window through the steps";
        EXPECT_EQ(windows.m_aQuestions.size(), 1u) << "the user's file is a reason to ask first";
        const std::string sUser = Win::ToUtf8(settings.sDbUser), sDb = Win::ToUtf8(settings.sDbName);
        EXPECT_EQ(Users(sUser), sUser + "\n");
        const std::string sLog = Read(m_sLog);
        EXPECT_NE(sLog.find("[\"connected\",\"" + sDb + "\"]"), std::string::npos) << sLog;
        EXPECT_NE(sLog.find("[\"web.config\",[false,true]]"), std::string::npos) << sLog;
        EXPECT_NE(sLog.find("[\"settings.php\",false]"), std::string::npos) << sLog;
        EXPECT_NE(sLog.find("\"name\":" + CInstallerRunner::JsonString(settings.sAdminLogin)),
                  std::string::npos)
            << sLog;
        EXPECT_NE(sLog.find(nVersion == 7 ? "[\"module_enable\",[\"views\",\"my module\"]]"
                                          : "[\"module_installer.install\",[[\"views\",\"my_module\"]]]"),
                  std::string::npos)
            << sLog;
        EXPECT_TRUE(fs::is_regular_file(Site() + "/web.config")) << "renamed back";
        EXPECT_FALSE(fs::exists(Site() + "/web.qmconfig"));
        EXPECT_EQ(Read(Site() + "/keep.txt"), "mine\n");
        EXPECT_TRUE(fs::is_regular_file(
            Site() + (nVersion == 7 ? "/includes/bootstrap.inc" : "/core/lib/Drupal.php")));
        EXPECT_TRUE(NoScriptLeft());
        EXPECT_TRUE(creator.GetSettings().sDbPassword.empty()) << "passwords wiped after the run";
    }
}

// The empty-site wizard's Finish with hostile values, Drupal 7 then 8: the answers the page gives
// go through the wizard's checks to the creator, which makes the user (it signs in with the
// password typed), its database and the site, and the installer receives the values as typed.
TEST_F(DrupalProjectCreator, TheWizardsFinishRunsTheCreatorWithTheValuesAsTyped)
{
    Drupal::CDrupalThemeFinder themes;
    Drupal::CDrupalModuleScanner modules;
    Drupal::CDrupalEmptySiteWizard wizard;
    wizard.Init(&m_app, &themes, &modules);
    Drupal::CDrupalEmptyProjectCreator creator(&wizard);
    creator.SetApplication(&m_app);
    wizard.SetCreator(&creator);
    const std::wstring sPassword = L"p'w\\;@x";
    const std::wstring sAdmin = L"ad\"min";
    for (int nVersion : {7, 8})
    {
        SCOPED_TRACE(nVersion);
        if (nVersion == 8)
        {
            fs::remove_all(Site());
            fs::create_directories(Site());
            fs::remove(m_sLog);
        }
        // The module list the page offered, as the Modules page builds it.
        wizard.BuildModulesPage(nVersion == 8 ? 0 : 1);
        const std::wstring sDb = L"qm_w`iz" + std::to_wstring(nVersion);
        const std::wstring sUser = L"qm_wu" + std::to_wstring(nVersion);
        std::wstring sResult = L"<root><page>";
        for (const auto& [sName, sValue] : std::vector<std::pair<std::wstring, std::wstring>>{
                 {L"drupalver", nVersion == 8 ? L"0" : L"1"},
                 {L"dbname", sDb},
                 {L"dbusname", sUser},
                 {L"dbpass", sPassword},
                 {L"rootname", L"qm_admin"},
                 {L"rootpass", Win::FromUtf8(Server().AdminPassword())},
                 {L"dbhost", Win::FromUtf8(Server().Address())},
                 {L"dbport", std::to_wstring(Server().Port())},
                 {L"adminlogin", sAdmin},
                 {L"adminpass", sPassword},
                 {L"confirmpass", sPassword},
                 {L"adminmail", L"boss@example.org"},
                 {L"projecturl", m_pWeb->Url("")},
                 {L"module0", L"1"},
                 {L"theme", L"0"}})
            sResult += L"<control name=\"" + QM::XML::EscapeXmlAttribute(sName) + L"\" value=\"" +
                       QM::XML::EscapeXmlAttribute(sValue) + L"\"/>";
        sResult += L"</page></root>";
        wizard.BeginRun(L"My site", Win::FromUtf8(Site()));
        CWindows windows;
        EXPECT_EQ(wizard.Validate(sResult), L"");
        EXPECT_EQ(windows.m_aCaptions,
                  (VS{"Creating database", "Downloading Drupal", "Unpacking files", "Running installer"}));
        EXPECT_EQ(Users(Win::ToUtf8(sUser)), Win::ToUtf8(sUser) + "\n");
        EXPECT_NE(Server().Sql("SHOW DATABASES LIKE 'qm\\_w`iz" + std::to_string(nVersion) + "';"), "");
        const std::string sLog = Read(m_sLog);
        EXPECT_NE(sLog.find("[\"connected\",\"" + Win::ToUtf8(sDb) + "\"]"), std::string::npos) << sLog;
        EXPECT_NE(sLog.find("\"name\":" + CInstallerRunner::JsonString(sAdmin)), std::string::npos) << sLog;
        EXPECT_NE(sLog.find(CInstallerRunner::JsonString(sPassword)), std::string::npos) << sLog;
        EXPECT_TRUE(fs::is_regular_file(
            Site() + (nVersion == 7 ? "/includes/bootstrap.inc" : "/core/lib/Drupal.php")));
        EXPECT_TRUE(NoScriptLeft());
        EXPECT_EQ(wizard.GetTheme(), L"") << "no theme shipped: the release keeps its own";
    }
}

// The Drupal 6 road of the new-site creator: an existing database filled from the dump, the
// template copied without the Smarty engine, the chosen pages' modules (forum replacing the
// template's own whole), settings.php pointed at the database (the stub's bootstrap connects
// with its $db_url), the installer run with the values.
TEST_F(DrupalProjectCreator, TheNewSiteCreatorFillsAnExistingDatabaseFromTheTemplate)
{
    const std::string sDb = Server().NewDatabase("qm_newsite");
    const std::string sHost = Server().Address();
    Server().Sql("CREATE USER 'qm_nsuser'@'" + sHost +
                 "' IDENTIFIED BY 'p@ss:w/o''rd%';"
                 "GRANT ALL ON `" +
                 sDb + "`.* TO 'qm_nsuser'@'" + sHost + "';");
    CWindows windows;
    SSiteSettingsRecord settings = Settings(6, "unused");
    settings.sDbName = Win::FromUtf8(sDb);
    settings.sDbUser = L"qm_nsuser";
    settings.sTablePrefix = L"ignored_";
    settings.aPages = {L"blog", L"forum", L"Blog", L"nosuchmodule"};
    Drupal::CNewSiteCreator creator(&settings);
    creator.SetApplication(&m_app);
    ASSERT_EQ(Failure([&] { creator.CreateSite(Win::FromUtf8(Site() + "/"), L""); }), L"(no error)");

    EXPECT_EQ(windows.m_aCaptions, (VS{"Creating database", "Copying files", "Running installer"}));
    EXPECT_EQ(Server().Sql("SELECT id FROM `" + sDb + "`.qm_marker;"), "1\n");
    const std::string sLog = Read(m_sLog);
    EXPECT_NE(sLog.find("[\"connected\",\"" + sDb + "\"]"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("[\"db_prefix\",\"\"]"), std::string::npos) << "the new-site wizard gives no prefix\n"
                                                                    << sLog;
    EXPECT_NE(sLog.find("[\"install_modules\",[\"blog\",\"forum\",\"Blog\",\"nosuchmodule\"]]"),
              std::string::npos)
        << sLog;
    EXPECT_NE(
        sLog.find("[\"db_query\",[\"UPDATE {system} SET status = 1 WHERE type = 'theme' and name = '%s'\","
                  "[\"bartik\"]]]"),
        std::string::npos)
        << sLog;
    EXPECT_EQ(Tree(Site() + "/sites/all/modules"), "blog/ blog/blog.module ");
    EXPECT_EQ(Tree(Site() + "/modules/forum"), "forum.module ");
    EXPECT_EQ(Read(Site() + "/modules/forum/forum.module"), "<?php // the collection's forum\n");
    EXPECT_FALSE(fs::exists(Site() + "/themes/engines/smarty"));
    EXPECT_EQ(Read(Site() + "/keep.txt"), "mine\n");
    EXPECT_TRUE(NoScriptLeft());
}

// A failure at each step ends the run with that step's message, and the run takes back what it
// made: the database and user it created and what it put into the site folder, never the user's
// own file; the message says so.
TEST_F(DrupalProjectCreator, AFailureAtEachStepEndsTheRunAndTakesBackWhatItMade)
{
    const std::string sTemplate = m_program.Path() + "/Plugins/DrupalData/Drupal6/Src";
    struct SCase
    {
        const char* szStep;
        int nVersion;
        std::function<void(SSiteSettingsRecord&)> fnBreak;
        std::wstring sMessage;
        bool bDatabaseMade;
        int nAnswer = Win::IDYES;
    };
    std::vector<std::wstring> aPages;
    const SCase aCases[] = {
        {"the database", 7, [](SSiteSettingsRecord& s) { s.sRootPassword = L"wrong"; },
         L"Critical error: MySQL connection failed:: ", false},
        {"the download", 7,
         [this](SSiteSettingsRecord&)
         { m_server.AddStatus("/files/projects/drupal-7.41.zip", 404, "<html>Gone</html>"); },
         L"Critical error: Cannot download Drupal\n", true},
        {"the installer", 8, [](SSiteSettingsRecord& s) { s.sProfile = L"broken"; },
         L"Critical error: Cannot execute installation script\n", true},
        {"the theme engine", 5, [](SSiteSettingsRecord& s) { s.bUseSmarty = true; },
         L"Critical error: Set engine error:: Table 'qm_site_fail4.system' doesn't exist", true},
        {"the template", 6, [&](SSiteSettingsRecord&) { fs::rename(sTemplate, sTemplate + ".away"); },
         L"Critical error: Cannot copy the site's files\n" + Win::FromUtf8(sTemplate) +
             L"/: the plug-in's Drupal template is missing",
         true},
        {"the user's No", 7, [](SSiteSettingsRecord&) {},
         L"Critical error: The folder " + Win::FromUtf8(Site()) + L"/ is not empty; nothing was made", false,
         Win::IDNO},
    };
    int n = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szStep);
        CWindows windows;
        windows.m_nAnswer = c.nAnswer;
        const std::string sTag = "fail" + std::to_string(++n);
        SSiteSettingsRecord settings = Settings(c.nVersion, sTag);
        c.fnBreak(settings);
        Drupal::CDrupalEmptyProjectCreator creator(&settings);
        creator.SetApplication(&m_app);
        creator.SetErrorPageShower([&](const std::wstring& sPage)
                                   { aPages.push_back(Win::FromUtf8(Read(Win::ToUtf8(sPage)))); });
        const std::wstring sError = Failure([&] { creator.CreateSite(Win::FromUtf8(Site() + "/"), L""); });
        EXPECT_EQ(sError.rfind(c.sMessage, 0), 0u) << Win::ToUtf8(sError);
        EXPECT_EQ(sError.find(L"p@ss"), std::wstring::npos) << "no password in the message";
        const bool bSaysRemoved = sError.find(L"\nThe database qm_site_" + Win::FromUtf8(sTag) +
                                              L" made by this run was removed.") != std::wstring::npos;
        EXPECT_EQ(bSaysRemoved, c.bDatabaseMade) << Win::ToUtf8(sError);
        EXPECT_EQ(Databases("qm_site_" + sTag), "") << "the database made is gone";
        EXPECT_EQ(Users("qm_u_" + sTag), "") << "the user made is gone";
        EXPECT_EQ(Tree(Site()), "keep.txt ") << Win::ToUtf8(sError);
        EXPECT_EQ(Read(Site() + "/keep.txt"), "mine\n");
    }
    ASSERT_EQ(aPages.size(), 1u) << "the installer's error page was shown";
    EXPECT_NE(aPages[0].find(L"Fatal error: the stub broke"), std::wstring::npos);
    fs::rename(sTemplate + ".away", sTemplate);
}

// Cancel while the release downloads: the run ends with "Cancelled", the partial download is not
// kept anywhere, the site folder holds only what it held, and the database made is gone.
TEST_F(DrupalProjectCreator, CancelDuringTheDownloadLeavesNothingBehind)
{
    m_server.AddTrickle("/files/projects/drupal-7.41.zip", std::string(8u << 20, 'z'), 16384, 20);
    CWindows windows;
    bool bCancelled = false;
    windows.m_fnWatch = [&](QM::PluginKit::COperationProgressCtrl& window)
    {
        if (!bCancelled && window.GetWindowText() == L"Downloading Drupal" && window.GetPerMille() >= 10)
        {
            bCancelled = true;
            window.ClickButton(Win::IDCANCEL);
        }
    };
    SSiteSettingsRecord settings = Settings(7, "cancel");
    Drupal::CDrupalEmptyProjectCreator creator(&settings);
    creator.SetApplication(&m_app);
    const std::wstring sError = Failure([&] { creator.CreateSite(Win::FromUtf8(Site() + "/"), L""); });
    EXPECT_TRUE(bCancelled);
    EXPECT_EQ(sError.rfind(L"Critical error: Cancelled", 0), 0u) << Win::ToUtf8(sError);
    EXPECT_EQ(Tree(Site()), "keep.txt ");
    EXPECT_EQ(Tree(m_data.Path() + "/Plugins/Drupal/kept"), "") << "no partial archive";
    EXPECT_EQ(Databases("qm_site_cancel"), "");
    EXPECT_EQ(Users("qm_u_cancel"), "");
    EXPECT_EQ(m_server.Requests().size(), 1u) << "Cancel tries no further source";
}

} // namespace DrupalProjectCreatorTests
