// The detection of the web server over folders that stand for "/" (Debian, upstream, XAMPP,
// nothing), the rules of the configuration reader, the choice of the engine build, the ELF
// headers, the real machine, and a real Apache found through /proc.
#include "Stepper/Components/StepperSettings/tests/ServerFixtures.h"

#include "Stepper/Components/StepperSettings/BuildTable.h"
#include "Stepper/Components/StepperSettings/DetectedServer.h"
#include "Stepper/Components/StepperSettings/ElfModule.h"
#include "Stepper/Components/StepperSettings/StepperPaths.h"
#include "Stepper/Components/StepperSettings/StepperPreparative.h"

#include "Win/Process.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using namespace QM::Stepper;
using StepperTest::CMachine;
using StepperTest::ElfHeader;

namespace
{

SDetectedServer Detect(const CMachine& machine)
{
    SDetectedServer server;
    server.m_sRoot = machine.Root();
    server.RunDetection();
    return server;
}

class CExtensionFolder : public IStepperPreparative
{
public:
    explicit CExtensionFolder(std::wstring sFolder) : m_sFolder(std::move(sFolder)) {}
    void Prepare(QM::SDK::IApplication*) override {}
    std::wstring GetExtensionDir() override
    {
        if (m_sFolder.empty())
            throw CStepperPreparativeExeption(L"no php.ini", __LINE__, __FILE__);
        return m_sFolder;
    }
    std::wstring GetSectionFile() override { return {}; }

private:
    std::wstring m_sFolder;
};

} // namespace

TEST(StepperPathRules, NormalizeAndFindUpwards)
{
    EXPECT_EQ(NormalizePath(L"C:\\www\\site\\"), L"C:/www/site");
    EXPECT_EQ(NormalizePath(L"/var/www//"), L"/var/www/");
    EXPECT_EQ(NormalizePath(L"/"), L"/");
    EXPECT_EQ(NormalizePath(L""), L"");

    CMachine machine;
    machine.Write(L"/opt/srv/conf/httpd.conf", "x");
    machine.Write(L"/opt/srv/bin/httpd", "x");
    machine.Folder(L"/opt/srv/ext");
    machine.Write(L"/opt/srv/ext/bin/php", "x");
    // From a file: its folder first, then each folder above it.
    EXPECT_EQ(FindUpwards(machine.Path(L"/opt/srv/bin/httpd"), L"conf/httpd.conf"),
              machine.Path(L"/opt/srv/conf/httpd.conf"));
    EXPECT_EQ(FindUpwards(machine.Path(L"/opt/srv/bin/httpd"), L"\\conf\\httpd.conf"),
              machine.Path(L"/opt/srv/conf/httpd.conf"));
    // From a folder: the folder itself first.
    EXPECT_EQ(FindUpwards(machine.Path(L"/opt/srv/ext"), L"bin/php"), machine.Path(L"/opt/srv/ext/bin/php"));
    EXPECT_EQ(FindUpwards(machine.Path(L"/opt/srv/bin/httpd"), L"nowhere/at-all"), L"");
}

TEST(StepperDetection, DebianLayoutGivesItsServiceConfigurationAndPhp)
{
    CMachine machine;
    machine.Debian();
    SDetectedServer server = Detect(machine);
    EXPECT_EQ(server.m_strWebServer, L"apache2.service");
    EXPECT_EQ(server.ListApacheServices(), (std::vector<std::wstring>{L"apache2.service", L"apache2@.service"}));
    EXPECT_EQ(server.m_aServices, (std::vector<std::wstring>{L"apache2.service", L"apache2@.service", kBuiltInServer}));
    EXPECT_EQ(server.ServiceExecutable(L"apache2.service"), L"/usr/sbin/apache2");
    EXPECT_EQ(server.m_strConfFile, L"/etc/apache2/apache2.conf");
    EXPECT_EQ(server.m_strDocumentRoot, L"/var/www/html");
    // Every ServerName stands in a comment (one in prose, one indented, one in a file an
    // indented comment includes): the fallback.
    EXPECT_EQ(server.m_strHostUrl, L"http://localhost/");
    EXPECT_EQ(server.m_strPhpIniFolder, L"/etc/php/8.2/apache2");
    EXPECT_EQ(server.m_strPhpVersion, L"PHP_8.2.x_x64_Non_Thread_Safe");
    EXPECT_EQ(server.DetectPhpToolset(), L"");
    EXPECT_EQ(server.DetectPhpPlatform(), L"x64");
    EXPECT_EQ(server.DetectPhpExePath(nullptr), L"/usr/bin/php8.2");
}

TEST(StepperDetection, UpstreamLayoutReadsQuotedValuesAndServerNameWithPort)
{
    CMachine machine;
    machine.Write(L"/etc/systemd/system/httpd.service", "[Service]\nExecStart=/usr/local/apache2/bin/httpd -k start\n");
    machine.Write(L"/usr/local/apache2/bin/httpd", ElfHeader(62));
    machine.Write(L"/usr/local/apache2/conf/httpd.conf",
                  "ServerRoot \"/usr/local/apache2\"\n"
                  "LoadModule php_module modules/libphp.so\n"
                  "PHPIniDir \"/usr/local/php/lib/\"\n"
                  "ServerName devbox.local:8080\n"
                  "DocumentRoot \"/usr/local/apache2/htdocs/\"\n"
                  "Include \"conf/extra/httpd-vhosts.conf\"\n");
    machine.Write(L"/usr/local/apache2/conf/extra/httpd-vhosts.conf", "DocumentRoot /srv/other\n");
    machine.Write(L"/usr/local/apache2/modules/libphp.so", ElfHeader(3));
    SDetectedServer server = Detect(machine);
    EXPECT_EQ(server.m_strWebServer, L"httpd.service");
    EXPECT_EQ(server.m_strConfFile, L"/usr/local/apache2/conf/httpd.conf");
    EXPECT_EQ(server.m_strDocumentRoot, L"/usr/local/apache2/htdocs");
    EXPECT_EQ(server.m_strHostUrl, L"http://devbox.local/");
    EXPECT_EQ(server.m_strPhpIniFolder, L"/usr/local/php/lib");
    // A module that names no PHP line, and an i386 one: no build of ours fits.
    EXPECT_EQ(server.FindPhpModulePath(server.m_strConfFile), L"/usr/local/apache2/modules/libphp.so");
    EXPECT_EQ(server.m_strPhpVersion, L"Undefined");
    EXPECT_EQ(server.DetectPhpPlatform(), L"x86");
}

TEST(StepperDetection, XamppIsFoundBesideItsServerAndKeepsItsDocumentRoot)
{
    CMachine machine;
    machine.Write(L"/etc/systemd/system/lampp.service", "[Service]\nExecStart=-/opt/lampp/bin/httpd -k start\n");
    machine.Write(L"/opt/lampp/bin/httpd", ElfHeader(62));
    machine.Write(L"/opt/lampp/etc/httpd.conf",
                  "LoadModule php_module \"modules/libphp.so\"\nDocumentRoot \"/opt/lampp/htdocs\"\n"
                  "ServerName localhost:80\n");
    machine.Write(L"/opt/lampp/modules/libphp.so", ElfHeader(62));
    machine.Write(L"/opt/lampp/etc/php.ini", "");
    machine.Write(L"/opt/lampp/bin/php", ElfHeader(62));
    SDetectedServer server = Detect(machine);
    EXPECT_EQ(server.m_strWebServer, L"lampp.service");
    EXPECT_EQ(server.m_strConfFile, L"/opt/lampp/etc/httpd.conf");
    EXPECT_EQ(server.m_strDocumentRoot, L"/opt/lampp/htdocs");
    EXPECT_EQ(server.m_strHostUrl, L"http://localhost/");
    EXPECT_EQ(server.m_strPhpIniFolder, L"/opt/lampp/etc");
    EXPECT_EQ(server.DetectPhpExePath(nullptr), L"/opt/lampp/bin/php");
}

TEST(StepperDetection, NothingInstalledGivesEveryFallback)
{
    CMachine machine;
    machine.Folder(L"/etc");
    SDetectedServer server = Detect(machine);
    EXPECT_EQ(server.m_strWebServer, L"Service not found") << "no php-cli to serve either";
    EXPECT_EQ(server.m_aServices, (std::vector<std::wstring>{kBuiltInServer}));
    EXPECT_EQ(server.m_strConfFile, L"");
    EXPECT_EQ(server.m_strDocumentRoot, L"/var/www/html");
    EXPECT_EQ(server.m_strHostUrl, L"http://localhost/");
    EXPECT_EQ(server.m_strPhpIniFolder, L"/etc");
    EXPECT_EQ(server.m_strPhpVersion, L"Undefined");
    EXPECT_EQ(server.DetectPhpPlatform(), L"");
    EXPECT_EQ(server.DetectPhpExePath(nullptr), L"");
    // The extension folder is asked next; a preparation that cannot tell leaves PATH.
    machine.Write(L"/usr/lib/php/20220829/x.so", "");
    machine.Write(L"/usr/lib/php/bin/php", "");
    CExtensionFolder folder(L"/usr/lib/php/20220829");
    EXPECT_EQ(server.DetectPhpExePath(&folder), L"/usr/lib/php/bin/php");
    CExtensionFolder none(L"");
    EXPECT_EQ(server.DetectPhpExePath(&none), L"");
    machine.Write(L"/usr/bin/php", "");
    ::chmod(Win::ToOsPath(machine.Path(L"/usr/bin/php")).c_str(), 0755);
    EXPECT_EQ(server.DetectPhpExePath(&none), L"/usr/bin/php");

    // A second run after the server has gone forgets what the first found.
    CMachine debian;
    debian.Debian();
    server.m_sRoot = debian.Root();
    server.RunDetection();
    ASSERT_EQ(server.m_strConfFile, L"/etc/apache2/apache2.conf");
    Win::RemoveFile(debian.Path(L"/lib/systemd/system/apache2.service"));
    Win::RemoveFile(debian.Path(L"/lib/systemd/system/apache2@.service"));
    server.RunDetection();
    EXPECT_EQ(server.m_strConfFile, L"");
    EXPECT_EQ(server.m_strPhpVersion, L"Undefined");
    EXPECT_EQ(server.m_strPhpIniFolder, L"/etc");
}

TEST(StepperDetection, ConfigurationRulesCommentsNestedIncludesAndRepeats)
{
    CMachine machine;
    machine.Write(L"/srv/web/bin/httpd", "");
    // "#" hides a line, indented or not; a directive's name inside another line is no directive.
    machine.Write(L"/srv/web/conf/httpd.conf",
                  "#ServerName hidden.example:80\n  #ServerName hidden.too\n\t# The ServerName directive sets\n"
                  "Define X ServerName other.example\n  ServerName shown.example\n"
                  "Include conf/a.conf\nIncludeOptional conf/loop/*.conf\nInclude conf/a.conf\n");
    machine.Write(L"/srv/web/conf/a.conf", "Include conf/b.conf\n");
    machine.Write(L"/srv/web/conf/b.conf", "Include conf/c.conf\nInclude conf/a.conf\n");
    machine.Write(L"/srv/web/conf/c.conf", "LoadModule php7_module /opt/php7/libphp7.4.so\n");
    machine.Write(L"/srv/web/conf/loop/x.conf", "Include conf/httpd.conf\nDocumentRoot /srv/loop\n");
    SDetectedServer server;
    server.m_sRoot = machine.Root();
    const std::wstring sConf = L"/srv/web/conf/httpd.conf";
    EXPECT_EQ(server.FindConfFile(L"/srv/web/bin/httpd"), sConf);
    EXPECT_EQ(server.ReadServerName(sConf), L"http://shown.example/");
    // Three levels down, through files that include each other.
    EXPECT_EQ(server.FindPhpModulePath(sConf), L"/opt/php7/libphp7.4.so");
    EXPECT_EQ(server.ReadDocumentRoot(sConf), L"/srv/loop");
    EXPECT_THROW(server.ReadDocumentRoot(L"/srv/web/conf/c.conf"), CStepperSettingsExeption);
    EXPECT_THROW(server.ReadServerName(L"/srv/web/conf/missing.conf"), CStepperSettingsExeption);
    EXPECT_EQ(server.FindPhpIniDir(sConf), L"");
    EXPECT_EQ(server.ResolveInclude(sConf, L"conf/*.conf"),
              (std::vector<std::wstring>{L"/srv/web/conf/a.conf", L"/srv/web/conf/b.conf", L"/srv/web/conf/c.conf",
                                         L"/srv/web/conf/httpd.conf"}));
    EXPECT_EQ(SDetectedServer::PhpLineOf(L"/usr/lib/apache2/modules/libphp8.2.so"), L"8.2");
    EXPECT_EQ(SDetectedServer::PhpLineOf(L"/x/libphp.so"), L"");
}

// A machine with php-cli alone: PHP's built-in server, and the php.ini folder php-cli reports (the
// file it loads, else the folder it looks in); a php that cannot answer leaves the fallbacks.
TEST(StepperDetection, PhpCliAloneServesWithItsOwnConfiguration)
{
    struct SRow
    {
        const char* szIni;
        const char* szVersion;
        const wchar_t* szServer;
        const wchar_t* szIniFolder;
    };
    const SRow aRows[] = {
        {"Configuration File (php.ini) Path: /etc/php/8.2/cli\nLoaded Configuration File:         "
         "/etc/php/8.2/cli/php.ini\nScan for additional .ini files in: /etc/php/8.2/cli/conf.d\n",
         "PHP 8.2.37 (cli) (built: Dec 16 2026 06:59:11) (NTS)\nCopyright (c) The PHP Group\n", kBuiltInServer,
         L"/etc/php/8.2/cli"},
        {"Configuration File (php.ini) Path: /usr/local/etc/php\nLoaded Configuration File:         (none)\n",
         "PHP 8.3.1 (cli) (built: Jan 1 2026) (ZTS)\n", kBuiltInServer, L"/usr/local/etc/php"},
        {"", "PHP 8.2.0 (cli)\n", L"Service not found", L"/etc"},
        {"Loaded Configuration File:         /etc/php/8.2/cli/php.ini\n", "no version\n", L"Service not found", L"/etc"},
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(row.szVersion);
        CMachine machine;
        machine.Write(L"/usr/bin/php", std::string("#!/bin/sh\ncase \"$1\" in\n--ini) printf '%s' '") + row.szIni +
                                           "';;\n-v) printf '%s' '" + row.szVersion + "';;\nesac\n");
        ::chmod(Win::ToOsPath(machine.Path(L"/usr/bin/php")).c_str(), 0755);
        const SDetectedServer server = Detect(machine);
        EXPECT_EQ(server.m_strWebServer, row.szServer);
        EXPECT_EQ(server.m_strPhpIniFolder, row.szIniFolder);
        EXPECT_EQ(server.m_strHostUrl, L"http://localhost/");
        EXPECT_EQ(server.m_aServices, (std::vector<std::wstring>{kBuiltInServer}));
    }
    // Asked for the built-in server beside an Apache, php-cli's configuration is taken.
    CMachine machine;
    machine.Debian();
    machine.Write(L"/usr/bin/php", std::string("#!/bin/sh\ncase \"$1\" in\n--ini) echo 'Loaded Configuration File: "
                                               "/etc/php/8.2/cli/php.ini';;\n-v) echo 'PHP 8.2.1 (cli) (NTS)';;\nesac\n"));
    ::chmod(Win::ToOsPath(machine.Path(L"/usr/bin/php")).c_str(), 0755);
    SDetectedServer server;
    server.m_sRoot = machine.Root();
    server.RunDetection(true);
    EXPECT_EQ(server.m_strWebServer, kBuiltInServer);
    EXPECT_EQ(server.m_strPhpIniFolder, L"/etc/php/8.2/cli");
    server.RunDetection();
    EXPECT_EQ(server.m_strWebServer, L"apache2.service");
    EXPECT_EQ(server.m_strPhpIniFolder, L"/etc/php/8.2/apache2");
}

TEST(StepperDetection, ServerNameRowsWithAndWithoutPortOrQuotes)
{
    CMachine machine;
    const std::pair<const char*, const wchar_t*> aRows[] = {
        {"ServerName www.example.com\n", L"http://www.example.com/"},
        {"ServerName www.example.com:8080\n", L"http://www.example.com/"},
        {"ServerName \"quoted.example:81\"\n", L"http://quoted.example/"},
        {"\tServerName tabbed.example\n", L"http://tabbed.example/"},
    };
    SDetectedServer server;
    server.m_sRoot = machine.Root();
    for (const auto& [szLine, szUrl] : aRows)
    {
        machine.Write(L"/c.conf", szLine);
        EXPECT_EQ(server.ReadServerName(L"/c.conf"), szUrl) << szLine;
    }
}

TEST(StepperBuildChoice, OnlyPhp82NonThreadSafeOnX64HasABuild)
{
    struct SRow
    {
        const wchar_t* szVersion;
        const wchar_t* szPlatform;
        bool bThreadSafe;
        const wchar_t* szBuild;
    };
    const SRow aRows[] = {
        {L"8.2.36", L"x64", false, L"PHP_8.2.x_x64_Non_Thread_Safe"},
        {L"8x2y3", L"x64", false, L"PHP_8.2.x_x64_Non_Thread_Safe"},
        {L"8.2", L"x64", false, L"PHP_8.2.x_x64_Non_Thread_Safe"},
        {L"8.1.2", L"x64", false, L"Undefined"},
        {L"8.3.0", L"x64", false, L"Undefined"},
        {L"7.4.33", L"x64", false, L"Undefined"},
        {L"", L"x64", false, L"Undefined"},
        {L"8", L"x64", false, L"Undefined"},
        {L"8.2.36", L"x64", true, L"Undefined"},
        {L"8.2.36", L"x86", false, L"Undefined"},
        {L"8.2.36", L"", false, L"Undefined"},
    };
    for (const SRow& row : aRows)
        EXPECT_EQ(ChooseBuildName(row.szVersion, L"", row.szPlatform, row.bThreadSafe), row.szBuild)
            << Win::ToUtf8(row.szVersion);
    EXPECT_EQ(GetEngineBuildNames(), (std::vector<std::wstring>{L"PHP_8.2.x_x64_Non_Thread_Safe", L"Undefined"}));
    EXPECT_EQ(FindEngineFile(L"PHP_8.2.x_x64_Non_Thread_Safe"), L"php_qm_step_8_2_nts_x64.so");
    EXPECT_EQ(FindEngineFile(L"Undefined"), std::nullopt);
    EXPECT_EQ(FindEngineFile(L"php_8.2.x_x64_non_thread_safe"), std::nullopt);
    EXPECT_EQ(FindEngineFile(L"PHP_8.2.x_x64_Non_Thread_Safe "), std::nullopt);
}

TEST(StepperElf, HeadersGiveTheProcessorAndSymbolsTheThreadModel)
{
    const std::pair<std::string, const wchar_t*> aRows[] = {
        {ElfHeader(62), L"x64"},
        {ElfHeader(3, 1), L"x86"},
        {ElfHeader(183), L""},              // aarch64
        {ElfHeader(62, 2, 2), L""},         // big-endian
        {ElfHeader(62, 5), L""},            // no class
        {ElfHeader(62).substr(0, 20), L""}, // cut short
        {std::string(64, 'x'), L""},
        {std::string(), L""},
    };
    for (const auto& [sHeader, szPlatform] : aRows)
        EXPECT_EQ(ElfPlatformOf(sHeader), szPlatform);
    CMachine machine;
    machine.Write(L"/m.so", ElfHeader(3, 1));
    EXPECT_EQ(ReadElfPlatform(machine.Path(L"/m.so")), L"x86");
    EXPECT_EQ(ReadElfPlatform(machine.Path(L"/missing.so")), L"");
    EXPECT_FALSE(ExportsDynamicSymbol(machine.Path(L"/m.so"), "tsrm_get_ls_cache"));
    // Real objects: one that exports the symbol a thread-safe PHP exports, one that does not.
    EXPECT_TRUE(ExportsDynamicSymbol(Win::FromUtf8(QM_TEST_PHP_TS), "tsrm_get_ls_cache"));
    EXPECT_FALSE(ExportsDynamicSymbol(Win::FromUtf8(QM_TEST_PHP_NTS), "tsrm_get_ls_cache"));
    EXPECT_TRUE(ExportsDynamicSymbol(Win::FromUtf8(QM_TEST_PHP_NTS), "qm_test_nts_marker"));
    EXPECT_FALSE(ExportsDynamicSymbol(Win::FromUtf8(QM_TEST_PHP_TS), "tsrm_get_ls"));
    EXPECT_EQ(ReadElfPlatform(Win::FromUtf8(QM_TEST_PHP_TS)), L"x64");

    // A thread-safe module in the Debian layout leaves no build.
    machine.Debian();
    Win::WriteFileAtomic(machine.Path(L"/usr/lib/apache2/modules/libphp8.2.so"), Win::ReadWholeFile(Win::FromUtf8(QM_TEST_PHP_TS)));
    EXPECT_EQ(Detect(machine).m_strPhpVersion, L"Undefined");
    Win::WriteFileAtomic(machine.Path(L"/usr/lib/apache2/modules/libphp8.2.so"), Win::ReadWholeFile(Win::FromUtf8(QM_TEST_PHP_NTS)));
    EXPECT_EQ(Detect(machine).m_strPhpVersion, L"PHP_8.2.x_x64_Non_Thread_Safe");
}

// The machine itself, then an Apache of the test's own found through /proc (one test, so that
// the first part never sees the second's server).
TEST(StepperDetectionHere, TheRealMachineAndARunningApache)
{
    SDetectedServer here;
    // Another program's test may run its own Apache meanwhile: the detection is judged only when
    // none ran before it and none runs after it.
    const bool bNoApacheBefore = here.FindApacheProcess().empty();
    here.RunDetection();
    const bool bDebianService = Win::IsFile(L"/etc/apache2/apache2.conf") &&
                                (Win::IsFile(L"/lib/systemd/system/apache2.service") ||
                                 Win::IsFile(L"/etc/systemd/system/apache2.service"));
    const bool bModPhp = Win::IsFile(L"/usr/lib/apache2/modules/libphp8.2.so");
    if (bDebianService)
    {
        EXPECT_EQ(here.m_strWebServer, L"apache2.service");
        EXPECT_EQ(here.m_strConfFile, L"/etc/apache2/apache2.conf");
        if (bModPhp && Win::IsFile(L"/etc/apache2/mods-enabled/php8.2.load"))
        {
            EXPECT_EQ(here.m_strPhpVersion, L"PHP_8.2.x_x64_Non_Thread_Safe");
        }
    }
    else if (bNoApacheBefore && here.FindApacheProcess().empty())
    {
        EXPECT_EQ(here.m_strDocumentRoot, L"/var/www/html");
        // No server names a PHP: the interpreter is the php-cli on PATH, and it serves.
        const std::wstring sPhp = Win::FindProgram(L"php").value_or(L"");
        EXPECT_EQ(here.DetectPhpExePath(nullptr), sPhp);
        if (sPhp.empty())
            EXPECT_EQ(here.m_strWebServer, L"Service not found");
        else
        {
            const std::optional<SPhpCli> cli = here.AskPhpCli(sPhp);
            ASSERT_TRUE(cli.has_value());
            EXPECT_EQ(here.m_strWebServer, kBuiltInServer);
            EXPECT_EQ(here.m_strPhpIniFolder, cli->sIniFolder);
            EXPECT_TRUE(Win::IsFile(cli->sIniFolder + L"/php.ini") || std::getenv("PHPRC")) << Win::ToUtf8(cli->sIniFolder);
            if (cli->sLine == L"8.2" && !cli->bThreadSafe)
            {
                EXPECT_EQ(here.m_strPhpVersion, L"PHP_8.2.x_x64_Non_Thread_Safe");
            }
        }
    }

    if (!Win::IsFile(L"/usr/sbin/apache2") || !bModPhp)
        GTEST_SKIP() << "apache2-bin and libapache2-mod-php8.2 are not installed";
    QM::Testing::CTempFolder folder("qm_apache");
    const std::string sDir = folder.Path();
    Win::CreateFolder(folder.W() + L"/www", false);
    QProcess apache;
    apache.setProcessChannelMode(QProcess::MergedChannels);
    // A port another test's socket holds makes the server exit at once: a port the system
    // has just handed out as free is asked for, and another taken while one is refused.
    std::string sOutput;
    for (int nTry = 0; nTry < 5; ++nTry)
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const int nPort = probe.serverPort();
        probe.close();
        std::string sConf = "ServerRoot " + sDir + "\nDefaultRuntimeDir " + sDir + "\nPidFile " + sDir +
                            "/apache.pid\nErrorLog " + sDir + "/error.log\nListen 127.0.0.1:" + std::to_string(nPort) +
                            "\nLoadModule mpm_prefork_module /usr/lib/apache2/modules/mod_mpm_prefork.so\n"
                            "LoadModule authz_core_module /usr/lib/apache2/modules/mod_authz_core.so\n"
                            "LoadModule php_module /usr/lib/apache2/modules/libphp8.2.so\n"
                            "DocumentRoot " + sDir + "/www\nServerName localhost\n";
        if (::geteuid() == 0)
            sConf += "User nobody\nGroup nogroup\n";
        Win::WriteFileAtomic(folder.W() + L"/httpd.conf", sConf);
        apache.start(QStringLiteral("/usr/sbin/apache2"),
                     {QStringLiteral("-X"), QStringLiteral("-f"), QString::fromStdString(sDir + "/httpd.conf")});
        ASSERT_TRUE(apache.waitForStarted(10000));
        // A refused port ends the server within moments; one that stays up has bound it.
        if (!apache.waitForFinished(300))
            break;
        sOutput += apache.readAll().toStdString();
        try
        {
            sOutput += Win::ReadWholeFile(folder.W() + L"/error.log");
        }
        catch (const Win::CFileError&)
        {
        }
    }
    SDetectedServer server;
    std::vector<std::wstring> aModules;
    // A loaded machine may take a while to map the module: the wait is long, the usual case short.
    QDeadlineTimer deadline(60000);
    while (apache.state() == QProcess::Running && !deadline.hasExpired())
    {
        aModules = server.ListApacheProcessModules();
        if (std::find(aModules.begin(), aModules.end(), L"/usr/lib/apache2/modules/libphp8.2.so") != aModules.end())
            break;
        QThread::msleep(25);
    }
    ASSERT_EQ(apache.state(), QProcess::Running) << sOutput << apache.readAll().toStdString();
    EXPECT_NE(std::find(aModules.begin(), aModules.end(), L"/usr/lib/apache2/modules/libphp8.2.so"), aModules.end());
    EXPECT_EQ(server.FindApacheProcess(), L"/usr/sbin/apache2");
    server.RunDetection();
    if (!bDebianService)
    {
        EXPECT_EQ(server.m_strWebServer, L"Service not found");
        // Its configuration is no file the rules know: the processor and the interpreter come
        // from the module the process loaded.
        EXPECT_EQ(server.DetectPhpPlatform(), L"x64");
        EXPECT_EQ(server.DetectPhpExePath(nullptr), L"/usr/bin/php8.2");
    }
    apache.kill();
    apache.waitForFinished(10000);
}
