// The engine's installation over PHP configurations in temporary folders, with and without a
// scan folder beside php.ini: the backup, the section, the conflict checks, the extension
// folder, the engine copy and the service runs (recorded through the layer's process runner),
// and the whole installation into a real php's configuration.

#include "Stepper/Components/StepperPreparative/PhpConfig.h"
#include "Stepper/Components/StepperPreparative/StepperPreparative.h"

#include "Stepper/Components/StepperSettings/DetectedServer.h"
#include "Stepper/Components/StepperSettings/IStepperSettings.h"

#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Stepper/Components/StepperPreparative/tests/FixtureFiles.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/FileOwner.h"
#include "Win/Folders.h"
#include "Win/Gui/Responder.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <thread>

namespace
{

using namespace QM::Stepper;
namespace fs = std::filesystem;

const std::wstring kBuild = L"PHP_8.2.x_x64_Non_Thread_Safe";
using QM::Testing::kEngineFile;
const std::wstring kKey(64, L'a');

class CFakeSettings : public IStepperSettings
{
public:
    std::wstring GetPhpToolset() override { return {}; }
    std::wstring GetPhpVersion() override { return sVersion; }
    std::wstring GetVirtualHostUrl() override { return {}; }
    std::wstring GetVirtualFolder() override { return {}; }
    std::wstring GetPhpIniFolder() override { return sIniSetting; }
    std::wstring GetWebServer() override { return sServer; }
    std::wstring GetPort() override { return sPort; }
    std::wstring GetPhpExePath() override
    {
        // The settings look for their PHP beside the extension folder, as the real ones do.
        if (pPreparative)
            try
            {
                pPreparative->FindExtensionDir();
            }
            catch (const CStepperPreparativeExeption&)
            {
            }
        return sPhp;
    }
    int IsPhpIniChanged() override { return nChanged; }
    void ClearPhpIniChanged() override { nChanged = 0; }
    std::wstring GetPhpPlatform() override { return L"x64"; }
    std::wstring GetEngineKey() override { return sKey; }

    std::wstring sVersion = kBuild;
    std::wstring sIniSetting;
    std::wstring sServer = L"apache2";
    std::wstring sPort = L"6000";
    std::wstring sKey = kKey;
    std::wstring sPhp;
    int nChanged = 0;
    IStepperPreparative* pPreparative = nullptr;
};

std::string EngineBytes(const std::string& sVersion)
{
    return std::string("\x7f" "ELF....", 8) + "QMStepperVersion=" + sVersion + std::string(16, '\0');
}

// One program run as the runner saw it.
struct SRun
{
    std::wstring sCommand;
    unsigned nTimeoutMs = 0;
};

// A PHP installation in a temporary folder: php/php.ini, php/conf.d when asked, php/ext the
// extension folder, prog/ the IDE's program folder with the engine, sys/ standing for "/"
// with an init script for apache2. Program runs are recorded and answered by the table.
struct SInstallation
{
    explicit SInstallation(bool bScanFolder, const std::string& sIni = "")
    {
        sRoot = temp.Path();
        sIniPath = sRoot + "/php/php.ini";
        QM::Testing::WriteFixture(sIniPath, sIni.empty() ? "[PHP]\nextension_dir = \"" + sRoot + "/php/ext\"\n" : sIni);
        fs::create_directories(sRoot + "/php/ext");
        if (bScanFolder)
            fs::create_directories(ScanFolder());
        QM::Testing::WriteFixture(sRoot + "/prog/" + kEngineFile, EngineBytes("5.4.0"));
        QM::Testing::WriteFixture(sRoot + "/sys/etc/init.d/apache2", "#!/bin/sh\n");
        sOldRoot = SetSystemRoot(Win::FromUtf8(sRoot + "/sys"));
        settings.sIniSetting = Win::FromUtf8(sRoot + "/php");
        settings.pPreparative = &preparative;
        app.m_sProgramFolder = Win::FromUtf8(sRoot + "/prog");
        app.m_sDataFolder = Win::FromUtf8(sRoot + "/prog/Data");
        preparative.SetSettings(&settings);
        oldRunner = Win::SetProcessRunner(
            [this](const Win::SProcessOptions& options, std::string_view, unsigned nTimeoutMs)
            {
                std::wstring sCommand;
                for (const std::wstring& s : options.aArgs)
                    sCommand += (sCommand.empty() ? L"" : L" ") + s;
                aRuns.push_back({sCommand, nTimeoutMs});
                const auto it = answers.find(sCommand);
                return it == answers.end() ? Win::SProcessResult{0, 0, false, {}, {}} : it->second;
            });
    }
    ~SInstallation()
    {
        Win::SetProcessRunner(oldRunner);
        SetSystemRoot(sOldRoot);
    }

    std::string ScanFolder() const { return sRoot + "/php/conf.d"; }
    std::string SectionFile() const { return ScanFolder() + "/99-qmstepper.ini"; }
    std::string Target() const { return sRoot + "/php/ext/" + kEngineFile; }
    std::string Section(const std::string& sPort = "6000") const
    {
        return "[QMStepper]\nextension=" + kEngineFile + "\nqmport=" + sPort + "\nqmkey=" + std::string(64, 'a') + "\n";
    }
    // The message of the failure, empty when Prepare succeeded.
    std::wstring Prepare()
    {
        try
        {
            preparative.Prepare(&app);
            return {};
        }
        catch (const CStepperPreparativeExeption& e)
        {
            return e.GetMessage();
        }
    }
    std::vector<std::wstring> Commands() const
    {
        std::vector<std::wstring> a;
        for (const SRun& run : aRuns)
            a.push_back(run.sCommand);
        return a;
    }
    std::vector<std::wstring> Questions() const
    {
        std::vector<std::wstring> a;
        for (const Win::SDialogRequest& request : responder.GetRequests())
            a.push_back(request.sText);
        return a;
    }

    QM::Testing::CTempFolder temp{"qm_prep"};
    std::string sRoot;
    std::string sIniPath;
    std::wstring sOldRoot;
    CFakeSettings settings;
    QM::Testing::CFakeApplication app;
    CStepperPreparative preparative;
    Win::CScriptedResponder responder;
    Win::ProcessRunner oldRunner;
    std::vector<SRun> aRuns;
    std::map<std::wstring, Win::SProcessResult> answers;
};

bool Contains(const std::wstring& s, const std::wstring& sPart)
{
    return s.find(sPart) != std::wstring::npos;
}

TEST(PreparativePhpIni, FolderOrFileAndMissingFile)
{
    SInstallation install(true);
    const std::wstring sIni = Win::FromUtf8(install.sIniPath);
    for (const std::string& sSetting : {install.sRoot + "/php", install.sRoot + "/php/php.ini", " " + install.sRoot + "/php\t"})
    {
        install.settings.sIniSetting = Win::FromUtf8(sSetting);
        EXPECT_EQ(install.preparative.GetPhpIniPath(), sIni) << sSetting;
    }
    install.settings.sIniSetting = Win::FromUtf8(install.sRoot + "/elsewhere");
    const std::wstring sError = install.Prepare();
    EXPECT_TRUE(Contains(sError, L"php.ini file not found\n\nPlease check correct path to php.ini in\n"
                                 L"\"Tools->Preferences->Debugger->Path to php.ini\"\n\nTo get info about debugger settings visit file://"))
        << Win::ToUtf8(sError);
    EXPECT_FALSE(fs::exists(install.sRoot + "/elsewhere/php.ini.qmbak"));
    EXPECT_FALSE(fs::exists(install.sRoot + "/php/php.ini.qmbak"));
    EXPECT_TRUE(install.aRuns.empty());
}

TEST(PreparativeBackup, WrittenOnceAndNeverOverwritten)
{
    SInstallation install(true);
    const std::string sOriginal = QM::Testing::ReadFixture(install.sIniPath);
    install.responder.Push(Win::IDYES);
    ASSERT_EQ(install.Prepare(), L"");
    EXPECT_EQ(QM::Testing::ReadFixture(install.sRoot + "/php/php.ini.qmbak"), sOriginal);
    QM::Testing::WriteFixture(install.sIniPath, sOriginal + "memory_limit = 1G\n");
    ASSERT_EQ(install.Prepare(), L"");
    EXPECT_EQ(QM::Testing::ReadFixture(install.sRoot + "/php/php.ini.qmbak"), sOriginal);
}

// The file that holds the key is this user's and readable by the group of the server's account
// alone: here a configuration of no server's, so this user's own primary group; one that was
// private before is given the group too.
TEST(PreparativeSection, NewSectionFileIsTheOwnersAndTheServerGroups)
{
    SInstallation install(true);
    const std::string sIni = QM::Testing::ReadFixture(install.sIniPath);
    QM::Testing::WriteFixture(install.SectionFile(), "[Other]\n");
    fs::permissions(install.SectionFile(), fs::perms::owner_read | fs::perms::owner_write);
    install.responder.Push(Win::IDYES);
    ASSERT_EQ(install.Prepare(), L"");
    EXPECT_EQ(QM::Testing::ReadFixture(install.SectionFile()), install.Section());
    EXPECT_EQ(fs::status(install.SectionFile()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    struct stat st{};
    ASSERT_EQ(::stat(install.SectionFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_gid, ::getpwuid(::getuid())->pw_gid);
    EXPECT_EQ(QM::Testing::ReadFixture(install.sIniPath), sIni);
    EXPECT_EQ(install.preparative.GetSectionFile(), Win::FromUtf8(install.SectionFile()));
}

TEST(PreparativeSection, WithoutScanFolderAppendedToPhpIni)
{
    // A php.ini that ends with a line break gets an empty line before the header; none follows
    // the last line; one warning says the key is as readable as php.ini.
    for (const std::string sEnd : {"", "\n"})
    {
        const std::string sBody = "[PHP]\nextension_dir = /PLACE/php/ext" + sEnd;
        SInstallation install(false, "x");
        const std::string sIni = std::string(sBody).replace(sBody.find("/PLACE"), 6, install.sRoot);
        QM::Testing::WriteFixture(install.sIniPath, sIni);
        install.responder.Push(Win::IDOK);
        install.responder.Push(Win::IDYES);
        ASSERT_EQ(install.Prepare(), L"");
        std::string sSection = install.Section();
        sSection.pop_back();
        EXPECT_EQ(QM::Testing::ReadFixture(install.sIniPath), sIni + "\n" + sSection);
        ASSERT_EQ(install.Questions().size(), 2u);
        EXPECT_TRUE(Contains(install.Questions()[0], L"as readable as php.ini"));
        EXPECT_EQ(install.preparative.GetSectionFile(), Win::FromUtf8(install.sIniPath));
    }
}

TEST(PreparativeSection, CurrentSectionNeitherRewrittenNorChecked)
{
    SInstallation install(true);
    QM::Testing::WriteFixture(install.SectionFile(), install.Section());
    QM::Testing::WriteFixture(install.ScanFolder() + "/20-xdebug.ini", "zend_extension=xdebug.so\n");
    QM::Testing::WriteFixture(install.Target(), EngineBytes("5.4.0"));
    const Win::SFileIdentity before = Win::IdentityOf(Win::FromUtf8(install.SectionFile()));
    install.answers[L"service apache2 status"] = {0, 0, false, {}, {}};
    ASSERT_EQ(install.Prepare(), L"");
    EXPECT_EQ(Win::IdentityOf(Win::FromUtf8(install.SectionFile())), before);
    EXPECT_TRUE(install.Questions().empty());
    // A running server is left alone.
    EXPECT_EQ(install.Commands(), std::vector<std::wstring>{L"service apache2 status"});
}

TEST(PreparativeSection, ChangedValuesReplaceTheirLine)
{
    struct SCase
    {
        const char* szOld;
        const char* szNew;
    };
    const std::string sKey(64, 'a');
    const std::string sOldKey(64, 'b');
    const SCase aCases[] = {
        {"[QMStepper]\nextension=php_qm_step_old.so\nqmport=6000\nqmkey=KEY\n", "[QMStepper]\nextension=ENGINE\nqmport=6000\nqmkey=KEY\n"},
        {"[QMStepper]\nextension=ENGINE\nqmport=7000\nqmkey=KEY\n", "[QMStepper]\nextension=ENGINE\nqmport=6000\nqmkey=KEY\n"},
        // 6000 holds 600, yet a port of 600 is not 6000.
        {"[QMStepper]\nextension=ENGINE\nqmport=60000\nqmkey=KEY\n", "[QMStepper]\nextension=ENGINE\nqmport=6000\nqmkey=KEY\n"},
        {"[QMStepper]\nextension=ENGINE\nqmport=6000\nqmkey=OLDKEY\n", "[QMStepper]\nextension=ENGINE\nqmport=6000\nqmkey=KEY\n"},
        // A section of two lines gets its key; a foreign line where the key goes stays.
        {"[QMStepper]\r\nextension=ENGINE\r\nqmport=6000", "[QMStepper]\r\nextension=ENGINE\r\nqmport=6000\r\nqmkey=KEY\r\n"},
        {"[QMStepper]\nextension=ENGINE\nqmport=6000\n[Other]\nx=1\n", "[QMStepper]\nextension=ENGINE\nqmport=6000\nqmkey=KEY\n[Other]\nx=1\n"},
        {"  [QMStepper]  \n", "  [QMStepper]  \nextension=ENGINE\nqmport=6000\nqmkey=KEY\n"},
    };
    auto Fill = [&](std::string s)
    {
        for (const auto& [sFrom, sTo] : {std::pair<std::string, std::string>{"OLDKEY", sOldKey}, {"KEY", sKey}, {"ENGINE", kEngineFile}})
            for (std::size_t n = s.find(sFrom); n != std::string::npos; n = s.find(sFrom, n + sTo.size()))
                s.replace(n, sFrom.size(), sTo);
        return s;
    };
    for (const SCase& c : aCases)
    {
        SInstallation install(true);
        QM::Testing::WriteFixture(install.SectionFile(), Fill(c.szOld));
        QM::Testing::WriteFixture(install.ScanFolder() + "/20-xdebug.ini", "zend_extension=xdebug.so\n");
        QM::Testing::WriteFixture(install.Target(), EngineBytes("5.4.0"));
        install.responder.Push(Win::IDYES);
        ASSERT_EQ(install.Prepare(), L"") << c.szOld;
        EXPECT_EQ(QM::Testing::ReadFixture(install.SectionFile()), Fill(c.szNew)) << c.szOld;
        // A repaired section is not checked for conflicts; the server reads it again.
        ASSERT_EQ(install.Questions().size(), 1u) << c.szOld;
        EXPECT_EQ(install.Questions()[0], L"Restart service apache2");
        EXPECT_EQ(install.Commands(), (std::vector<std::wstring>{L"service apache2 stop", L"service apache2 start"}));
    }
}

// Settings changed and the section file edited by hand in a seeded random order: after each
// Prepare the file is the user's lines with the section's three lines current, nothing doubled.
TEST(PreparativeSection, RandomChangesAgainstAModel)
{
    SInstallation install(true);
    QM::Testing::WriteFixture(install.Target(), EngineBytes("5.4.0"));
    install.answers[L"service apache2 status"] = {0, 0, false, {}, {}};
    std::mt19937 random(20261220);
    std::vector<std::string> aTop, aTail;
    std::string aSlots[3];
    bool bMade = false;
    auto Wanted = [&]
    {
        return std::vector<std::string>{"extension=" + kEngineFile, "qmport=" + Win::ToUtf8(install.settings.sPort),
                                        "qmkey=" + Win::ToUtf8(install.settings.sKey)};
    };
    auto ModelText = [&]
    {
        std::string s;
        for (const std::string& sLine : aTop)
            s += sLine + "\n";
        s += "[QMStepper]\n";
        for (const std::string& sLine : aSlots)
            s += sLine + "\n";
        for (const std::string& sLine : aTail)
            s += sLine + "\n";
        return s;
    };
    for (int nStep = 0; nStep < 300; ++nStep)
    {
        const int nOp = bMade ? int(random() % 6) : 5;
        if (nOp == 0)
            install.settings.sPort = std::to_wstring(1 + random() % 65535);
        else if (nOp == 1)
        {
            std::wstring sKey;
            for (int i = 0; i < 64; ++i)
                sKey += L"0123456789abcdef"[random() % 16];
            install.settings.sKey = sKey;
        }
        else if (nOp == 2 || nOp == 3)
        {
            (nOp == 2 ? aTail : aTop).push_back("; note " + std::to_string(nStep));
            QM::Testing::WriteFixture(install.SectionFile(), ModelText());
        }
        else if (nOp == 4)
        {
            const char* aBroken[] = {"extension=php_qm_step_old.so", "qmport=0", "qmkey=old"};
            const std::size_t nSlot = random() % 3;
            aSlots[nSlot] = aBroken[nSlot];
            QM::Testing::WriteFixture(install.SectionFile(), ModelText());
        }
        else
        {
            install.responder.Push(Win::IDYES);
            ASSERT_EQ(install.Prepare(), L"") << nStep;
            const std::vector<std::string> aWanted = Wanted();
            std::copy(aWanted.begin(), aWanted.end(), aSlots);
            bMade = true;
            ASSERT_EQ(QM::Testing::ReadFixture(install.SectionFile()), ModelText()) << "step " << nStep;
        }
    }
}

TEST(PreparativeSection, SectionInPhpIniRepairedThere)
{
    SInstallation install(true);
    const std::string sIni = QM::Testing::ReadFixture(install.sIniPath) + "[QMStepper]\nextension=" + kEngineFile + "\nqmport=5999\nqmkey=" +
                             std::string(64, 'a') + "\n[Date]\n";
    QM::Testing::WriteFixture(install.sIniPath, sIni);
    install.responder.Push(Win::IDYES);
    ASSERT_EQ(install.Prepare(), L"");
    std::string sExpected = sIni;
    sExpected.replace(sExpected.find("5999"), 4, "6000");
    EXPECT_EQ(QM::Testing::ReadFixture(install.sIniPath), sExpected);
    EXPECT_FALSE(fs::exists(install.SectionFile()));
    EXPECT_EQ(install.preparative.GetSectionFile(), Win::FromUtf8(install.sIniPath));
}

TEST(PreparativeSection, HeaderInACommentStartsNothing)
{
    SInstallation install(true);
    const std::string sIni = QM::Testing::ReadFixture(install.sIniPath) + "; [QMStepper] was here\nmemory_limit = 1G\nx = [QMStepper]\ny = 2\n";
    QM::Testing::WriteFixture(install.sIniPath, sIni);
    install.responder.Push(Win::IDYES);
    ASSERT_EQ(install.Prepare(), L"");
    EXPECT_EQ(QM::Testing::ReadFixture(install.sIniPath), sIni);
    EXPECT_EQ(QM::Testing::ReadFixture(install.SectionFile()), install.Section());
}

TEST(PreparativeConflicts, ZendOptimizerAndXDebug)
{
    struct SCase
    {
        const char* szIni;      // added to php.ini
        const char* szScanFile; // conf.d/20-other.ini, or null
        bool bRefused;
        bool bWarned;
    };
    const SCase aCases[] = {
        {"zend_extension=/opt/ZendOptimizer.so\n", nullptr, false, false},
        {"zend_extension=/opt/ZendOptimizer.so\nzend_extension_manager.optimizer=/opt/zend\n", nullptr, true, false},
        // The two words count over the whole configuration, also from two lines.
        {"zend_extension_manager.optimizer=/opt/zend\n", "zend_extension=/x.so\n", true, false},
        {";zend_extension_manager.optimizer=/opt/zend\n", "zend_extension=/x.so\n", false, false},
        {"", "zend_extension=xdebug.so\n", false, true},
        {"", ";zend_extension=xdebug.so\n", false, false},
        {" ;zend_extension=xdebug.so\n", nullptr, false, true}, // only ";" first makes a comment
    };
    for (const SCase& c : aCases)
    {
        SInstallation install(true);
        const std::string sIni = QM::Testing::ReadFixture(install.sIniPath) + c.szIni;
        QM::Testing::WriteFixture(install.sIniPath, sIni);
        if (c.szScanFile)
            QM::Testing::WriteFixture(install.ScanFolder() + "/20-other.ini", c.szScanFile);
        if (c.bWarned)
            install.responder.Push(Win::IDOK);
        install.responder.Push(Win::IDYES);
        const std::wstring sError = install.Prepare();
        if (c.bRefused)
        {
            EXPECT_EQ(sError, L"Cannot install debugger\r\nOur debugger is not compatible with ZendOptimizer\r\n"
                              L"To use debugger you must disable ZendOptimizer in you php.ini")
                << c.szIni;
            EXPECT_FALSE(fs::exists(install.SectionFile()));
            EXPECT_FALSE(fs::exists(install.Target()));
        }
        else
        {
            EXPECT_EQ(sError, L"") << c.szIni;
        }
        EXPECT_EQ(QM::Testing::ReadFixture(install.sIniPath), sIni);
        const std::vector<std::wstring> aQuestions = install.Questions();
        const bool bWarned = !aQuestions.empty() && Contains(aQuestions[0], L"php.ini file includes XDebug\r\n"
                                                                            L"We highly recommend to disable it");
        EXPECT_EQ(bWarned, c.bWarned) << c.szIni << (c.szScanFile ? c.szScanFile : "");
    }
}

TEST(PreparativeExtensionDir, LinesOfPhpIni)
{
    const std::wstring kNotValid = L"Php extension dir not found\r\n\r\nThe value of parameter extension_dir in php.ini is not valid";
    const std::wstring kUncommitted = L"Php extension dir not found\r\n\r\nChek if there is uncommited parameter extension_dir in php.ini";
    struct SCase
    {
        const char* szLine;
        const char* szExpected; // under the folder of the installation, or the message
    };
    const SCase aCases[] = {
        {"extension_dir = \"ext\"", "/php/ext"},
        {"extension_dir='ext'", "/php/ext"},
        {"extension_dir = ./ext/../ext", "/php/ext"},
        {"extension_dir = \"ROOT/php/ext/\"", "/php/ext"},
        {"extension_dir = \"lib\"", "/lib"}, // a folder above php.ini's
        {"extension_dir = \"ext\" ; our modules", "not valid"},
        {"extension_dir = \"missing\"", "not valid"},
        {";extension_dir = \"ext\"", "uncommitted"},
        {"", "uncommitted"},
    };
    for (const SCase& c : aCases)
    {
        SInstallation install(true, "x");
        fs::create_directories(install.sRoot + "/lib");
        std::string sLine = c.szLine;
        if (const std::size_t n = sLine.find("ROOT"); n != std::string::npos)
            sLine.replace(n, 4, install.sRoot);
        QM::Testing::WriteFixture(install.sIniPath, "[PHP]\n" + sLine + "\n");
        std::wstring sResult;
        try
        {
            sResult = install.preparative.GetExtensionDir();
        }
        catch (const CStepperPreparativeExeption& e)
        {
            sResult = e.GetMessage();
        }
        // The question the settings ask at every start: a folder nobody tells is no error there.
        std::wstring sFound;
        try
        {
            sFound = install.preparative.FindExtensionDir().value_or(L"nothing");
        }
        catch (const CStepperPreparativeExeption& e)
        {
            sFound = e.GetMessage();
        }
        const std::string sExpected = c.szExpected;
        const std::wstring sWanted = sExpected == "not valid"     ? kNotValid
                                     : sExpected == "uncommitted" ? kUncommitted
                                                                  : Win::FromUtf8(install.sRoot + sExpected);
        EXPECT_EQ(sResult, sWanted) << c.szLine;
        EXPECT_EQ(sFound, sExpected == "uncommitted" ? L"nothing" : sWanted) << c.szLine;
    }
}

TEST(PreparativeExtensionDir, WithoutALineTheFolderPhpReports)
{
    SInstallation install(true, "[PHP]\n;extension_dir = \"ext\"\n");
    const std::wstring sPhp = Win::FromUtf8(install.sRoot + "/bin/php");
    install.settings.sPhp = sPhp;
    install.answers[sPhp + L" -n -r echo PHP_EXTENSION_DIR;"] = {0, 0, false, install.sRoot + "/php/ext\n", {}};
    std::wstring sDir;
    try
    {
        sDir = install.preparative.GetExtensionDir();
    }
    catch (const CStepperPreparativeExeption& e)
    {
        sDir = e.GetMessage();
    }
    EXPECT_EQ(sDir, Win::FromUtf8(install.sRoot + "/php/ext"));
    // The settings, asked for their PHP, asked for the folder again; that inner question asks
    // no PHP, so PHP was asked once.
    EXPECT_EQ(install.Commands(), std::vector<std::wstring>{sPhp + L" -n -r echo PHP_EXTENSION_DIR;"});
}

// The debugger's PHP found off the window's thread: the search the preparation hands over,
// run on another thread over a copy of the detection, answers as the settings' own question
// answers (their PHP through the folder php.ini names alone, then that PHP asked for the folder)
// and runs the same programs. Over php.ini files with a folder, without a line, with a line that
// is not valid, and with none at all.
TEST(PreparativeExtensionDir, TheSearchOffTheWindowsThreadAnswersAsTheSettingsQuestion)
{
    struct SCase
    {
        const char* szIni;    // nullptr: no php.ini
        const char* szFolder; // what php reports as its built-in folder, under the installation
        const char* szFound;  // the PHP found, under the installation; "PATH": the one on PATH
    };
    const SCase aCases[] = {
        {"[PHP]\nextension_dir = \"ROOT/php/ext\"\n", nullptr, "/php/bin/php"},
        {"[PHP]\n;extension_dir = \"ext\"\n", "/php/other/ext", "/php/other/bin/php"},
        {"[PHP]\n;extension_dir = \"ext\"\n", nullptr, "PATH"},
        {"[PHP]\nextension_dir = \"missing\"\n", nullptr, "PATH"},
        {nullptr, nullptr, "PATH"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szIni ? c.szIni : "no php.ini");
        SInstallation install(true);
        const std::string sRoot = install.sRoot;
        // A PATH of the installation's own: the machine's PHP, or none, changes nothing here.
        const std::string sPathFolder = sRoot + "/path";
        QM::Testing::WriteFixture(sPathFolder + "/php", "#!/bin/sh\n");
        ::chmod((sPathFolder + "/php").c_str(), 0755);
        const char* pszOldPath = std::getenv("PATH");
        const std::string sOldPath = pszOldPath ? pszOldPath : "";
        ::setenv("PATH", sPathFolder.c_str(), 1);
        for (const char* szBin : {"/php/bin/php", "/php/other/bin/php"})
            QM::Testing::WriteFixture(sRoot + szBin, "#!/bin/sh\n");
        fs::create_directories(sRoot + "/php/other/ext");
        if (c.szIni)
        {
            std::string sIni = c.szIni;
            if (const std::size_t n = sIni.find("ROOT"); n != std::string::npos)
                sIni.replace(n, 4, sRoot);
            QM::Testing::WriteFixture(install.sIniPath, sIni);
        }
        else
            fs::remove(install.sIniPath);
        if (c.szFolder)
            install.answers[Win::FromUtf8(sPathFolder + "/php") + L" -n -r echo PHP_EXTENSION_DIR;"] = {
                0, 0, false, sRoot + c.szFolder + "\n", {}};
        SDetectedServer server;
        // The settings ask their PHP as the debugger's do: through the same detection.
        struct CDetectingSettings : CFakeSettings
        {
            std::wstring GetPhpExePath() override { return pServer->DetectPhpExePath(pPreparative); }
            SDetectedServer* pServer = nullptr;
        };
        CDetectingSettings settings;
        settings.sIniSetting = install.settings.sIniSetting;
        settings.pServer = &server;
        settings.pPreparative = &install.preparative;
        install.preparative.SetSettings(&settings);

        // A running Apache's PHP module comes first (another test may run one meanwhile): the
        // case counts only when none ran around it.
        bool bServerRan = !server.ListApacheProcessModules().empty();
        const std::wstring sNow = server.DetectPhpExePath(&install.preparative);
        const std::vector<std::wstring> aNowRuns = install.Commands();
        install.aRuns.clear();
        IStepperPreparative::TExtensionDirSearch fnSearch;
        try
        {
            fnSearch = install.preparative.ExtensionDirSearch();
        }
        catch (const CStepperPreparativeExeption&)
        {
        }
        EXPECT_EQ(bool(fnSearch), c.szIni != nullptr) << "only a missing php.ini stops the search";
        std::wstring sLater;
        std::thread([&] { sLater = SDetectedServer(server).DetectPhpExePathWith(fnSearch); }).join();
        ::setenv("PATH", sOldPath.c_str(), 1);
        bServerRan = bServerRan || !server.ListApacheProcessModules().empty();
        if (bServerRan)
            continue;

        const std::string sFound = c.szFound;
        EXPECT_EQ(sNow, Win::FromUtf8(sFound == "PATH" ? sPathFolder + "/php" : sRoot + sFound));
        EXPECT_EQ(sLater, sNow);
        EXPECT_EQ(install.Commands(), aNowRuns);
        EXPECT_EQ(aNowRuns.size(), c.szIni && std::string(c.szIni).find(";extension_dir") != std::string::npos ? 1u : 0u)
            << "PHP is asked for its folder only where php.ini names none";
    }
}

TEST(PreparativeEngine, UnknownBuildStopsBeforeTheSection)
{
    SInstallation install(true);
    install.settings.sVersion = L"Undefined";
    const std::wstring sError = install.Prepare();
    EXPECT_TRUE(Contains(sError, L"ERROR: Unknown php version\n\nSpecify in \"Tools->Preferences->Debugger->General->PHP version\" "
                                 L"used version of php\n\nTo get info about debugger settings visit "))
        << Win::ToUtf8(sError);
    EXPECT_FALSE(fs::exists(install.SectionFile()));
}

TEST(PreparativeEngine, CopiedWhenMissingOrOfAnotherVersion)
{
    struct SCase
    {
        const char* szTarget; // the version in the installed engine, null: none installed
        bool bCopied;
    };
    for (const SCase& c : {SCase{nullptr, true}, SCase{"5.3.0", true}, SCase{"0.0.0", true}, SCase{"5.4.0", false}})
    {
        SInstallation install(true);
        QM::Testing::WriteFixture(install.SectionFile(), install.Section());
        if (c.szTarget)
            QM::Testing::WriteFixture(install.Target(), EngineBytes(c.szTarget));
        install.answers[L"service apache2 status"] = {3, 0, false, {}, {}};
        if (c.bCopied)
            install.responder.Push(Win::IDYES);
        ASSERT_EQ(install.Prepare(), L"") << (c.szTarget ? c.szTarget : "none");
        EXPECT_EQ(QM::Testing::ReadFixture(install.Target()), EngineBytes("5.4.0"));
        if (c.bCopied)
        {
            EXPECT_EQ(install.Commands(), (std::vector<std::wstring>{L"service apache2 stop", L"service apache2 start"}));
        }
        else
        {
            // The same engine and nothing changed: a stopped server is started, silently.
            EXPECT_EQ(install.Commands(), (std::vector<std::wstring>{L"service apache2 status", L"service apache2 start"}));
            EXPECT_TRUE(install.Questions().empty());
        }
        for (const SRun& run : install.aRuns)
            EXPECT_EQ(run.nTimeoutMs, 60000u) << Win::ToUtf8(run.sCommand);
    }
}

TEST(PreparativeEngine, FailedCopyNamesBothPathsAndWhatToDo)
{
    for (const bool bOldEngine : {false, true})
    {
        SInstallation install(true);
        fs::remove(install.sRoot + "/prog/" + kEngineFile);
        if (bOldEngine)
            QM::Testing::WriteFixture(install.Target(), EngineBytes("5.3.0"));
        const std::wstring sError = install.Prepare();
        const std::wstring sLead = L"Cannot copy\r\n\r\n" + Win::FromUtf8(install.sRoot + "/prog/" + kEngineFile) +
                                   L"\r\nTo\r\n" + Win::FromUtf8(install.Target()) + L"\r\n\r\n";
        EXPECT_EQ(sError.substr(0, sLead.size()), sLead) << Win::ToUtf8(sError);
        EXPECT_TRUE(Contains(sError, L"No such file or directory")) << Win::ToUtf8(sError);
        const std::wstring sTail = bOldEngine ? L"\r\nStop Apache and try again"
                                              : L"\r\n\r\n1. Check if folder mentioned in parameter extension_dir in php.ini "
                                                L"exists\r\n2. Stop Apache\r\n3. Try to reinstall Quillmere";
        ASSERT_GE(sError.size(), sTail.size());
        EXPECT_EQ(sError.substr(sError.size() - sTail.size()), sTail);
        // The engine that was there stays; no service was touched.
        EXPECT_EQ(QM::Testing::ReadFixture(install.Target()), bOldEngine ? EngineBytes("5.3.0") : "<none>");
        EXPECT_TRUE(install.aRuns.empty());
    }
}

TEST(PreparativeEngine, RestartQuestionAndServiceFailures)
{
    struct SCase
    {
        const wchar_t* szServer;
        int nAnswer;
        int nChanged;             // the settings' flag
        bool bInstalledCurrent;   // engine and section current before
        const wchar_t* szCommand; // answered with a failure, or null
        Win::SProcessResult failure;
        const wchar_t* szError; // the start of the message, empty: success
    };
    const SCase aCases[] = {
        // Refused, the installation says what it did and what is left to do.
        {L"apache2", Win::IDNO, 0, false, nullptr, {}, L"Installed; restart apache2 for it to take effect"},
        {L"apache2", Win::IDNO, 1, true, nullptr, {}, L"Installed; restart apache2 for it to take effect"},
        {L"apache2.service", Win::IDNO, 0, false, nullptr, {}, L"Installed; restart apache2 for it to take effect"},
        {L"apache2", Win::IDYES, 1, true, nullptr, {}, L""},
        {L"", Win::IDYES, 0, false, nullptr, {}, L"Cannot restart Apache\n\nPlease restart Apache manually\n\nCannot find server "},
        {L"apache2;reboot", Win::IDYES, 0, false, nullptr, {}, L"Cannot restart Apache\n\nPlease restart Apache manually\n\nCannot find server apache2;reboot"},
        {L"apache2", Win::IDYES, 0, false, L"service apache2 start", {1, 0, false, {}, "Job failed.\n"},
         L"Cannot restart Apache\n\nPlease restart Apache manually\n\nservice apache2 start: exit status 1\r\nJob failed."},
        {L"apache2", Win::IDYES, 0, false, L"service apache2 stop", {-1, 0, true, {}, {}},
         L"Cannot restart Apache\n\nPlease restart Apache manually\n\nservice apache2 stop: did not end within 60 seconds"},
    };
    for (const SCase& c : aCases)
    {
        SInstallation install(true);
        install.settings.sServer = c.szServer;
        install.settings.nChanged = c.nChanged;
        if (c.bInstalledCurrent)
        {
            QM::Testing::WriteFixture(install.SectionFile(), install.Section());
            QM::Testing::WriteFixture(install.Target(), EngineBytes("5.4.0"));
        }
        if (c.szCommand)
            install.answers[c.szCommand] = c.failure;
        install.responder.Push(c.nAnswer);
        const std::wstring sError = install.Prepare();
        const std::wstring sWanted = c.szError;
        if (sWanted.empty())
        {
            EXPECT_EQ(sError, L"");
        }
        else
        {
            EXPECT_EQ(sError.substr(0, sWanted.size()), sWanted) << Win::ToUtf8(sError);
        }
        EXPECT_EQ(install.settings.nChanged, 0);
        ASSERT_FALSE(install.Questions().empty());
        EXPECT_EQ(install.Questions().back(), L"Restart service " + std::wstring(c.szServer));
    }
}

// PHP's built-in server reads the configuration when it starts: no question, no service, its
// keeper told to start it afresh once; and php-cli must list the engine among its modules.
TEST(PreparativeEngine, TheBuiltInServerIsNotRestartedAndMustLoadTheEngine)
{
    const std::wstring kModules = L"/opt/php/bin/php -m";
    // Every run asks php-cli where it scans for .ini files (here it answers nothing it can read:
    // conf.d beside php.ini then).
    const std::wstring kIni = L"/opt/php/bin/php --ini";
    const std::string kListed = "[PHP Modules]\nQuillmere PHP Debugger\n\n[Zend Modules]\nQuillmere PHP Debugger\n";
    SInstallation install(true);
    install.settings.sServer = kBuiltInServer;
    install.settings.sPhp = L"/opt/php/bin/php";
    install.answers[kModules] = {0, 0, false, kListed, {}};
    ASSERT_EQ(install.Prepare(), L"");
    EXPECT_TRUE(install.Questions().empty());
    EXPECT_EQ(install.Commands(), (std::vector<std::wstring>{kIni, kModules}));
    EXPECT_EQ(QM::Testing::ReadFixture(install.SectionFile()), install.Section());
    EXPECT_TRUE(install.preparative.TakeServerRestart());
    EXPECT_FALSE(install.preparative.TakeServerRestart()) << "once";
    // Nothing changed: no restart, and the modules were seen already.
    ASSERT_EQ(install.Prepare(), L"");
    EXPECT_EQ(install.Commands(), (std::vector<std::wstring>{kIni, kModules, kIni}));
    EXPECT_FALSE(install.preparative.TakeServerRestart());
    // A port changed: started afresh, and asked again.
    install.settings.sPort = L"6001";
    ASSERT_EQ(install.Prepare(), L"");
    EXPECT_EQ(install.Commands(), (std::vector<std::wstring>{kIni, kModules, kIni, kIni, kModules}));
    EXPECT_TRUE(install.preparative.TakeServerRestart());

    // A php that does not load it: what PHP said, and no session to wait in vain.
    SInstallation unread(true);
    unread.settings.sServer = kBuiltInServer;
    unread.settings.sPhp = L"/opt/php/bin/php";
    unread.answers[kModules] = {0, 0, false, "[PHP Modules]\nCore\n",
                                "PHP Warning:  PHP Startup: Unable to load dynamic library 'x.so': Permission denied\n"};
    const std::wstring sError = unread.Prepare();
    EXPECT_TRUE(Contains(sError, L"The debugger is installed, but PHP does not load it:")) << Win::ToUtf8(sError);
    EXPECT_TRUE(Contains(sError, L"/opt/php/bin/php -m does not list \"Quillmere PHP Debugger\"")) << Win::ToUtf8(sError);
    EXPECT_TRUE(Contains(sError, L"Permission denied")) << Win::ToUtf8(sError);
    unread.settings.sPhp.clear();
    EXPECT_TRUE(Contains(unread.Prepare(), L"php-cli not found"));
}

TEST(PreparativeEngine, ServiceCommandsWhereSystemdRuns)
{
    const std::wstring kShow = L"systemctl show --property=LoadState --value php8.2-fpm";
    struct SCase
    {
        bool bCopy;
        int nActive; // exit status of systemctl is-active
        std::vector<std::wstring> aWanted;
    };
    const SCase aCases[] = {
        {true, 0, {kShow, L"systemctl stop php8.2-fpm", kShow, L"systemctl start php8.2-fpm"}},
        {false, 3, {kShow, L"systemctl is-active --quiet php8.2-fpm", kShow, L"systemctl start php8.2-fpm"}},
        {false, 0, {kShow, L"systemctl is-active --quiet php8.2-fpm"}},
    };
    for (const SCase& c : aCases)
    {
        SInstallation install(true);
        fs::create_directories(install.sRoot + "/sys/run/systemd/system");
        install.settings.sServer = L"php8.2-fpm";
        QM::Testing::WriteFixture(install.SectionFile(), install.Section());
        if (!c.bCopy)
            QM::Testing::WriteFixture(install.Target(), EngineBytes("5.4.0"));
        install.answers[kShow] = {0, 0, false, "loaded\n", {}};
        install.answers[L"systemctl is-active --quiet php8.2-fpm"] = {c.nActive, 0, false, {}, {}};
        install.responder.Push(Win::IDYES);
        ASSERT_EQ(install.Prepare(), L"");
        EXPECT_EQ(install.Commands(), c.aWanted);
    }
    // A unit systemd does not know is no service to control.
    SInstallation install(true);
    fs::create_directories(install.sRoot + "/sys/run/systemd/system");
    install.settings.sServer = L"php8.2-fpm";
    install.answers[kShow] = {0, 0, false, "not-found\n", {}};
    install.responder.Push(Win::IDYES);
    EXPECT_EQ(install.Prepare(), L"Cannot restart Apache\n\nPlease restart Apache manually\n\nCannot find server php8.2-fpm");
}

TEST(PreparativeEngine, EmptyServerIgnoredWhenOnlyStarting)
{
    SInstallation install(true);
    install.settings.sServer = L"";
    QM::Testing::WriteFixture(install.SectionFile(), install.Section());
    QM::Testing::WriteFixture(install.Target(), EngineBytes("5.4.0"));
    EXPECT_EQ(install.Prepare(), L"");
    EXPECT_TRUE(install.aRuns.empty());
    EXPECT_TRUE(install.Questions().empty());
}

TEST(PreparativeMends, PortAndKeyCheckedBeforeAnyFileIsTouched)
{
    for (const auto& [sPort, sKey] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"6000\nauto_prepend_file=/tmp/x.php", kKey},
             {L"0", kKey},
             {L"65536", kKey},
             {L" 6000", kKey},
             {L"", kKey},
             {L"6000", L"abc"},
             {L"6000", std::wstring(63, L'a') + L"\n"},
             {L"6000", std::wstring(64, L'g')}})
    {
        SInstallation install(true);
        const std::string sIni = QM::Testing::ReadFixture(install.sIniPath);
        install.settings.sPort = sPort;
        install.settings.sKey = sKey;
        EXPECT_NE(install.Prepare(), L"") << Win::ToUtf8(sPort);
        EXPECT_FALSE(fs::exists(install.sRoot + "/php/php.ini.qmbak"));
        EXPECT_FALSE(fs::exists(install.SectionFile()));
        EXPECT_FALSE(fs::exists(install.Target()));
        EXPECT_EQ(QM::Testing::ReadFixture(install.sIniPath), sIni);
    }
}

TEST(PreparativeMends, FailedWriteLeavesTheFileWhole)
{
    SInstallation install(true);
    // A folder where the engine's file goes: nothing can be written there.
    fs::create_directories(install.SectionFile());
    const std::string sIni = QM::Testing::ReadFixture(install.sIniPath);
    const std::wstring sError = install.Prepare();
    EXPECT_EQ(sError.substr(0, 26), L"Can not correct php.ini!\r\n") << Win::ToUtf8(sError);
    EXPECT_EQ(QM::Testing::ReadFixture(install.sIniPath), sIni);
    EXPECT_FALSE(fs::exists(install.Target()));
    // The file php.ini's own section is rewritten into is replaced whole: no temporary is left.
    std::size_t nEntries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(install.sRoot + "/php"))
        ++nEntries;
    EXPECT_EQ(nEntries, 4u); // php.ini, its backup, conf.d, ext
}

// The administrator's files (made by root, read by everyone) as an ordinary user meets them:
// every step that user may not do goes to pkexec with qmstep-admin and a php.ini path for it to
// derive its targets from; the section's content goes in a private file. Run as root, the test
// makes the files and runs itself as the user "nobody".
TEST(PreparativeAdminRoad, StepsThisUserMayNotDoGoThroughQmstepAdmin)
{
    const char* pszFixture = std::getenv("QM_TEST_ADMIN_ROAD");
    if (!pszFixture)
    {
        if (::geteuid() != 0 || !Win::FindProgram(L"setpriv"))
            GTEST_SKIP() << "needs root and setpriv to make the administrator's files";
        QM::Testing::CTempFolder temp("qm_road");
        const std::string sRoot = temp.Path();
        fs::permissions(sRoot, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        const std::string sIni = "[PHP]\nextension_dir = \"" + sRoot + "/php/ext\"\n";
        QM::Testing::WriteFixture(sRoot + "/php/php.ini", sIni);
        fs::create_directories(sRoot + "/php/conf.d");
        fs::create_directories(sRoot + "/php/ext");
        QM::Testing::WriteFixture(sRoot + "/prog/" + kEngineFile, EngineBytes("5.4.0"));
        QM::Testing::WriteFixture(sRoot + "/sys/etc/init.d/apache2", "#!/bin/sh\n");
        QM::Testing::WriteFixture(sRoot + "/bin/pkexec", "#!/bin/sh\nexit 1\n");
        fs::permissions(sRoot + "/bin/pkexec", fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
        fs::create_directories(sRoot + "/tmp");
        fs::permissions(sRoot + "/tmp", fs::perms::all | fs::perms::sticky_bit);
        Win::SProcessOptions options;
        options.aArgs = {L"setpriv", L"--reuid=65534", L"--regid=65534", L"--clear-groups", Win::GetProgramPath(),
                         L"--gtest_filter=PreparativeAdminRoad.*"};
        options.aEnvironment = {{L"QM_TEST_ADMIN_ROAD", Win::FromUtf8(sRoot)}};
        const Win::SProcessResult result = Win::RunProcess(options, {}, 120000);
        EXPECT_EQ(result.nExitCode, 0) << result.sOut << result.sErr;
        EXPECT_NE(result.sOut.find("[  PASSED  ] 1 test"), std::string::npos) << result.sOut;
        // The runs were answered, so nothing of the administrator's changed.
        EXPECT_EQ(QM::Testing::ReadFixture(sRoot + "/php/php.ini"), sIni);
        EXPECT_TRUE(fs::is_empty(sRoot + "/php/conf.d"));
        EXPECT_TRUE(fs::is_empty(sRoot + "/php/ext"));
        return;
    }
    ASSERT_NE(::geteuid(), 0u);
    const std::string sRoot = pszFixture;
    const std::wstring sIni = Win::FromUtf8(sRoot + "/php/php.ini");
    const std::wstring sAdmin = Win::FromUtf8(sRoot + "/prog/qmstep-admin");
    ::setenv("TMPDIR", (sRoot + "/tmp").c_str(), 1);
    const std::wstring sOldRoot = SetSystemRoot(Win::FromUtf8(sRoot + "/sys"));
    CFakeSettings settings;
    settings.sIniSetting = Win::FromUtf8(sRoot + "/php");
    QM::Testing::CFakeApplication app;
    app.m_sProgramFolder = Win::FromUtf8(sRoot + "/prog");
    CStepperPreparative preparative;
    preparative.SetSettings(&settings);
    Win::CScriptedResponder responder;
    std::vector<std::vector<std::wstring>> aRuns;
    std::string sHandedOver;
    unsigned nHandedMode = 0;
    const Win::ProcessRunner oldRunner = Win::SetProcessRunner(
        [&](const Win::SProcessOptions& options, std::string_view, unsigned)
        {
            aRuns.push_back(options.aArgs);
            if (options.aArgs.size() == 5 && options.aArgs[2] == L"section")
            {
                sHandedOver = QM::Testing::ReadFixture(Win::ToUtf8(options.aArgs[4]));
                nHandedMode = unsigned(fs::status(Win::ToUtf8(options.aArgs[4])).permissions() & fs::perms::all);
            }
            return Win::SProcessResult{0, 0, false, {}, {}};
        });
    const std::string sSection = "[QMStepper]\nextension=" + kEngineFile + "\nqmport=6000\nqmkey=" + std::string(64, 'a') + "\n";

    ::setenv("PATH", (sRoot + "/bin:/usr/bin:/bin").c_str(), 1);
    responder.Push(Win::IDYES);
    std::wstring sError;
    try
    {
        preparative.Prepare(&app);
    }
    catch (const CStepperPreparativeExeption& e)
    {
        sError = e.GetMessage();
    }
    EXPECT_EQ(sError, L"");
    const std::vector<std::vector<std::wstring>> aWanted = {
        {L"pkexec", sAdmin, L"backup", sIni},
        {L"pkexec", sAdmin, L"section", sIni},
        {L"pkexec", sAdmin, L"engine", sIni, Win::FromUtf8(kEngineFile)},
        {L"pkexec", sAdmin, L"stop", L"apache2"},
        {L"pkexec", sAdmin, L"start", L"apache2"},
    };
    ASSERT_EQ(aRuns.size(), aWanted.size());
    for (std::size_t i = 0; i < aRuns.size(); ++i)
    {
        std::vector<std::wstring> aRun = aRuns[i];
        if (i == 1)
        {
            ASSERT_EQ(aRun.size(), 5u);
            EXPECT_EQ(aRun[4].substr(0, sRoot.size() + 5), Win::FromUtf8(sRoot + "/tmp/"));
            EXPECT_FALSE(fs::exists(Win::ToUtf8(aRun[4]))) << "the handed-over file stays after a successful step";
            aRun.pop_back();
        }
        EXPECT_EQ(aRun, aWanted[i]) << i;
    }
    EXPECT_EQ(sHandedOver, sSection);
    EXPECT_EQ(nHandedMode, 0600u);

    // Without pkexec the step fails and names the command to run as the administrator, whose
    // handed-over file stays for it.
    aRuns.clear();
    ::setenv("PATH", "/nowhere", 1);
    try
    {
        preparative.Prepare(&app);
        ADD_FAILURE() << "no failure without pkexec";
    }
    catch (const CStepperPreparativeExeption& e)
    {
        sError = e.GetMessage();
    }
    const std::wstring sLead = L"Can not correct php.ini!\r\n" + Win::FromUtf8(sRoot + "/php/conf.d/99-qmstepper.ini") +
                               L"\r\nThis needs the administrator's rights, and pkexec is not installed.\r\n\r\n"
                               L"As the administrator you can run:\r\n" + sAdmin + L" section " + sIni + L" ";
    EXPECT_EQ(sError.substr(0, sLead.size()), sLead) << Win::ToUtf8(sError);
    EXPECT_EQ(QM::Testing::ReadFixture(Win::ToUtf8(sError.substr(sLead.size()))), sSection);
    EXPECT_TRUE(aRuns.empty());
    Win::SetProcessRunner(oldRunner);
    SetSystemRoot(sOldRoot);
}

// What `php --ini` says, read: the php.ini it loads, the folder it looks in, the first existing
// folder it scans (PHP_INI_SCAN_DIR may list several, or none).
TEST(PreparativeScanFolder, PhpIniReportsRead)
{
    struct SCase
    {
        const char* pszReport;
        const wchar_t* pszLoaded;
        const wchar_t* pszScan;
        bool bScanTold;
    };
    const SCase aCases[] = {
        {"Configuration File (php.ini) Path: /etc/php/8.2/cli\nLoaded Configuration File:         /etc/php/8.2/cli/php.ini\n"
         "Scan for additional .ini files in: /etc/php/8.2/cli/conf.d\nAdditional .ini files parsed:      (none)\n",
         L"/etc/php/8.2/cli/php.ini", L"/etc/php/8.2/cli/conf.d", true},
        {"Configuration File (php.ini) Path: /etc/php/8.2/cli\nLoaded Configuration File:         /home/u/php/php.ini\n"
         "Scan for additional .ini files in: /missing:/home/u/php/scan\n",
         L"/home/u/php/php.ini", L"/home/u/php/scan", true},
        {"Configuration File (php.ini) Path: /etc/php/8.2/cli\nLoaded Configuration File:         (none)\n"
         "Scan for additional .ini files in: (none)\n",
         L"", L"", true},
        {"Configuration File (php.ini) Path: /etc/php/8.2/cli\nLoaded Configuration File:         /etc/php/8.2/cli/php.ini\n",
         L"/etc/php/8.2/cli/php.ini", L"", false},
    };
    const auto exists = [](const std::wstring& s) { return s != L"/missing"; };
    for (const SCase& c : aCases)
    {
        const std::optional<SPhpIniReport> report = ReadPhpIniReport(c.pszReport, exists);
        ASSERT_TRUE(report) << c.pszReport;
        EXPECT_EQ(report->sLoadedIni, c.pszLoaded) << c.pszReport;
        EXPECT_EQ(report->sScanFolder, c.pszScan) << c.pszReport;
        EXPECT_EQ(report->bScanTold, c.bScanTold) << c.pszReport;
        EXPECT_EQ(report->sIniFolder, L"/etc/php/8.2/cli");
    }
    EXPECT_FALSE(ReadPhpIniReport("Usage: php [options]\n", exists));
}

// For PHP's built-in server the section goes into the folder php-cli scans, as `php --ini` says
// (PHP_INI_SCAN_DIR of the IDE's environment), not into conf.d beside php.ini; a php-cli that
// loads another php.ini than the settings name stops the installation before any file is touched.
TEST(PreparativeScanFolder, BuiltInServerWritesWherePhpCliScans)
{
    const std::wstring kPhp = L"/opt/php/bin/php";
    const std::string kListed = "[PHP Modules]\nQuillmere PHP Debugger\n";
    SInstallation install(true);
    const std::string sScan = install.sRoot + "/scan";
    fs::create_directories(sScan);
    install.settings.sServer = kBuiltInServer;
    install.settings.sPhp = kPhp;
    install.answers[kPhp + L" --ini"] = {0, 0, false,
                                         "Configuration File (php.ini) Path: /etc/php/8.2/cli\n"
                                         "Loaded Configuration File:         " + install.sIniPath + "\n"
                                         "Scan for additional .ini files in: " + sScan + "\n", {}};
    install.answers[kPhp + L" -m"] = {0, 0, false, kListed, {}};
    ASSERT_EQ(install.Prepare(), L"");
    EXPECT_EQ(QM::Testing::ReadFixture(sScan + "/99-qmstepper.ini"), install.Section());
    EXPECT_FALSE(fs::exists(install.SectionFile())) << "conf.d beside php.ini is not read by that php";
    EXPECT_EQ(install.preparative.GetSectionFile(), Win::FromUtf8(sScan + "/99-qmstepper.ini"));

    SInstallation other(true);
    const std::string sIniBefore = QM::Testing::ReadFixture(other.sIniPath);
    other.settings.sServer = kBuiltInServer;
    other.settings.sPhp = kPhp;
    other.answers[kPhp + L" --ini"] = {0, 0, false,
                                       "Configuration File (php.ini) Path: /etc/php/8.2/cli\n"
                                       "Loaded Configuration File:         /etc/php/8.2/cli/php.ini\n"
                                       "Scan for additional .ini files in: /etc/php/8.2/cli/conf.d\n", {}};
    const std::wstring sError = other.Prepare();
    EXPECT_TRUE(Contains(sError, L"php-cli reads another php.ini than the debugger's settings name:")) << Win::ToUtf8(sError);
    EXPECT_TRUE(Contains(sError, L"/etc/php/8.2/cli/php.ini")) << Win::ToUtf8(sError);
    EXPECT_FALSE(fs::exists(other.SectionFile()));
    EXPECT_EQ(QM::Testing::ReadFixture(other.sIniPath), sIniBefore);
}

// A real php-cli run with PHPRC and PHP_INI_SCAN_DIR in this program's environment names the
// private php.ini and scan folder, never the machine's /etc/php.
TEST(PreparativeScanFolder, RealPhpCliNamesThePrivateFolders)
{
    const std::optional<std::wstring> sPhp = Win::FindProgram(L"php8.2") ? Win::FindProgram(L"php8.2") : Win::FindProgram(L"php");
    if (!sPhp)
        GTEST_SKIP() << "no php-cli";
    QM::Testing::CTempFolder temp{"qm_prep_phprc"};
    const std::string sIni = temp.Path() + "/php.ini";
    QM::Testing::WriteFixture(sIni, "[PHP]\n");
    fs::create_directories(temp.Path() + "/scan");
    const char* pszOldRc = std::getenv("PHPRC");
    const char* pszOldScan = std::getenv("PHP_INI_SCAN_DIR");
    const std::string sOldRc = pszOldRc ? pszOldRc : "", sOldScan = pszOldScan ? pszOldScan : "";
    ::setenv("PHPRC", temp.Path().c_str(), 1);
    ::setenv("PHP_INI_SCAN_DIR", (temp.Path() + "/scan").c_str(), 1);
    const std::optional<SPhpIniReport> report = AskPhpIni(*sPhp);
    pszOldRc ? ::setenv("PHPRC", sOldRc.c_str(), 1) : ::unsetenv("PHPRC");
    pszOldScan ? ::setenv("PHP_INI_SCAN_DIR", sOldScan.c_str(), 1) : ::unsetenv("PHP_INI_SCAN_DIR");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->sLoadedIni, Win::FromUtf8(sIni));
    EXPECT_EQ(report->sScanFolder, Win::FromUtf8(temp.Path() + "/scan"));
}

// Whether the web server's account may read a file, by its group: the file's read bits and the
// search bits of every folder above it, through a symbolic link to the real file.
TEST(PreparativeServerRead, GroupAndFolderBitsOnTheRealPath)
{
    QM::Testing::CTempFolder temp{"qm_prep_read"};
    const unsigned nOwn = unsigned(::getgid());
    const unsigned nOther = nOwn + 1; // a group the files do not belong to
    const std::string sFolder = temp.Path() + "/cfg";
    const std::string sFile = sFolder + "/99-qmstepper.ini";
    QM::Testing::WriteFixture(sFile, "[QMStepper]\n");
    ::chmod(temp.Path().c_str(), 0711);
    struct SCase
    {
        unsigned nFileMode;
        unsigned nFolderMode;
        unsigned nGroup;
        bool bReadable;
    };
    const SCase aCases[] = {
        {0640, 0750, nOwn, true},    // what the installation makes: the server's group reads it
        {0600, 0750, nOwn, false},   // the owner's alone
        {0640, 0700, nOwn, false},   // a folder the group may not search
        {0640, 0750, nOther, false}, // another group
        {0644, 0711, nOther, true},  // everyone's
        {0644, 0750, nOther, false},
    };
    for (const SCase& c : aCases)
    {
        ::chmod(sFile.c_str(), c.nFileMode);
        ::chmod(sFolder.c_str(), c.nFolderMode);
        EXPECT_EQ(IsReadableByGroup(Win::FromUtf8(sFile), c.nGroup), c.bReadable)
            << std::oct << c.nFileMode << " " << c.nFolderMode << " " << (c.nGroup == nOwn ? "own group" : "other group");
    }
    ::chmod(sFolder.c_str(), 0750);
    ::chmod(sFile.c_str(), 0640);
    const std::string sLink = temp.Path() + "/link.ini";
    fs::create_symlink(sFile, sLink);
    EXPECT_TRUE(IsReadableByGroup(Win::FromUtf8(sLink), nOwn));
    ::chmod(sFolder.c_str(), 0700);
    EXPECT_FALSE(IsReadableByGroup(Win::FromUtf8(sLink), nOwn)) << "the real file's folder counts";
    ::chmod(sFolder.c_str(), 0750);
    EXPECT_FALSE(IsReadableByGroup(Win::FromUtf8(sFolder + "/missing.ini"), nOwn));
}

// Apache's PHP runs as the server's account: an installation it could not read fails and says
// which file, and passes once the group may reach it. As root only (the file is given to the
// server's group).
TEST(PreparativeServerRead, ApacheConfigurationTheServerCannotReadFails)
{
    if (::geteuid() != 0 || !Win::GroupIdOf(L"www-data"))
        GTEST_SKIP() << "needs root and the www-data group";
    SInstallation install(true);
    fs::create_directories(install.sRoot + "/apache2/conf.d");
    QM::Testing::WriteFixture(install.sRoot + "/apache2/php.ini", "[PHP]\nextension_dir = \"" + install.sRoot + "/php/ext\"\n");
    install.settings.sIniSetting = Win::FromUtf8(install.sRoot + "/apache2");
    install.responder.Push(Win::IDNO); // no restart
    const std::wstring sError = install.Prepare();
    EXPECT_TRUE(Contains(sError, L"the web server's account may not read this file:")) << Win::ToUtf8(sError);
    EXPECT_TRUE(Contains(sError, Win::FromUtf8(install.sRoot + "/apache2/conf.d/99-qmstepper.ini"))) << Win::ToUtf8(sError);
    // The folders opened to everyone's search, the files to everyone's read but the section,
    // which stays the server group's.
    for (const auto& entry : fs::recursive_directory_iterator(install.sRoot))
        if (entry.is_directory())
            fs::permissions(entry.path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    fs::permissions(install.sRoot, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    fs::permissions(install.Target(), fs::perms::others_read, fs::perm_options::add);
    install.responder.Push(Win::IDNO);
    EXPECT_EQ(install.Prepare(), L"");
}

// The names of the server's account and what `php -m` says, read.
TEST(PreparativeServerRead, AccountNamesAndModuleListsRead)
{
    for (const wchar_t* sz : {L"www-data", L"nobody", L"_apt", L"Debian-exim", L"u1"})
        EXPECT_TRUE(IsAccountName(sz)) << Win::ToUtf8(sz);
    for (const wchar_t* sz : {L"", L"-x", L"../x", L"a b", L"a/b", L"a;b", L"$(id)", L"a.b", L"\u00e9"})
        EXPECT_FALSE(IsAccountName(sz)) << Win::ToUtf8(sz);
    EXPECT_FALSE(IsAccountName(std::wstring(33, L'a')));

    const std::string sModules = "[PHP Modules]\r\nCore\r\nQuillmere PHP Debugger\r\nzlib\r\n\r\n[Zend Modules]\r\n";
    EXPECT_TRUE(ListsModule(sModules, kEngineModuleName));
    EXPECT_FALSE(ListsModule("[PHP Modules]\nCore\nQuillmere PHP Debugger 2\n", kEngineModuleName));
    EXPECT_FALSE(ListsModule("Warning: Quillmere PHP Debugger: no key\n[PHP Modules]\nCore\n", kEngineModuleName));
    EXPECT_FALSE(ListsModule("", kEngineModuleName));

    EXPECT_EQ(FirstComplaint("\n  PHP Warning:  Unable to load x.so\nsecond\n", "Warning: other\n"),
              "PHP Warning:  Unable to load x.so");
    EXPECT_EQ(FirstComplaint("", "\r\nWarning: PHP Startup: x\r\n[PHP Modules]\nCore\n"), "Warning: PHP Startup: x");
    EXPECT_EQ(FirstComplaint("", "[PHP Modules]\nCore\n"), "");

    // The server's account for Debian's folders only; Apache's environment may name another.
    QM::Testing::CTempFolder temp("qm_account");
    const std::wstring sOldRoot = SetSystemRoot(Win::FromUtf8(temp.Path()));
    EXPECT_EQ(ServerAccountOf(L"/etc/php/8.2/cli/php.ini"), std::nullopt);
    EXPECT_EQ(ServerAccountOf(L"/etc/php/8.2/apache2/php.ini"), L"www-data");
    QM::Testing::WriteFixture(temp.Path() + "/etc/apache2/envvars",
                              "export APACHE_RUN_USER=web1\nexport APACHE_RUN_GROUP=web1\n");
    EXPECT_EQ(ServerAccountOf(L"/etc/php/8.2/apache2/php.ini"), L"web1");
    EXPECT_EQ(ServerAccountOf(L"/etc/php/8.2/fpm/php.ini"), L"www-data");
    QM::Testing::WriteFixture(temp.Path() + "/etc/apache2/envvars", "export APACHE_RUN_USER=$SUFFIX\n");
    EXPECT_EQ(ServerAccountOf(L"/etc/php/8.2/apache2/php.ini"), L"www-data");
    SetSystemRoot(sOldRoot);
}

// After installing for Apache's PHP, PHP as the server's account is asked whether it loads the
// engine (qmstep-admin's "loaded"), before the restart: when it does not, the installation says
// so with PHP's complaint and restarts nothing; a check that could not be made stops nothing.
// A later start that installs nothing asks no more. As root only (the section is given to the
// server's group).
TEST(PreparativeServerRead, ApachePhpThatDoesNotLoadTheEngineFails)
{
    if (::geteuid() != 0 || !Win::GroupIdOf(L"www-data"))
        GTEST_SKIP() << "needs root and the www-data group";
    struct SCase
    {
        int nStatus;
        const char* szErr;
        const wchar_t* szError; // part of the failure; empty: the installation passes
    };
    const SCase aCases[] = {
        {4, "PHP Warning:  PHP Startup: Unable to load dynamic library 'x.so'\nsecond line\n",
         L"The engine is installed, but PHP as www-data does not load it:\r\n"
         L"PHP Warning:  PHP Startup: Unable to load dynamic library 'x.so'\n\n"},
        {0, "", L""},
        {126, "Not authorized\n", L""},
    };
    for (const SCase& c : aCases)
    {
        SInstallation install(false);
        fs::create_directories(install.sRoot + "/apache2/conf.d");
        const std::string sIni = install.sRoot + "/apache2/php.ini";
        QM::Testing::WriteFixture(sIni, "[PHP]\nextension_dir = \"" + install.sRoot + "/php/ext\"\n");
        // The engine there already, readable by everyone: the section is what gets installed.
        QM::Testing::WriteFixture(install.Target(), EngineBytes("5.4.0"));
        ::chmod(install.Target().c_str(), 0644);
        for (const auto& entry : fs::recursive_directory_iterator(install.sRoot))
            if (entry.is_directory())
                ::chmod(entry.path().c_str(), 0755);
        ::chmod(install.sRoot.c_str(), 0755);
        install.settings.sIniSetting = Win::FromUtf8(install.sRoot + "/apache2");
        const std::wstring sLoaded = L"pkexec " + Win::FromUtf8(install.sRoot + "/prog/qmstep-admin") + L" loaded " +
                                     Win::FromUtf8(sIni) + L" www-data";
        install.answers[sLoaded] = {c.nStatus, 0, false, {}, c.szErr};
        if (!*c.szError)
            install.responder.Push(Win::IDYES);
        const std::wstring sError = install.Prepare();
        const std::vector<std::wstring> aCommands = install.Commands();
        ASSERT_FALSE(aCommands.empty());
        EXPECT_EQ(aCommands.front(), sLoaded);
        if (*c.szError)
        {
            EXPECT_EQ(sError.substr(0, std::wcslen(c.szError)), c.szError) << Win::ToUtf8(sError);
            EXPECT_FALSE(Contains(sError, L"second line"));
            EXPECT_EQ(aCommands.size(), 1u) << "no restart for a PHP that does not load the engine";
            continue;
        }
        EXPECT_EQ(sError, L"") << Win::ToUtf8(sError);
        EXPECT_EQ(aCommands, (std::vector<std::wstring>{sLoaded, L"service apache2 stop", L"service apache2 start"}));
        // The next start finds everything installed: no administrator's run.
        install.aRuns.clear();
        install.answers[L"service apache2 status"] = {0, 0, false, {}, {}};
        EXPECT_EQ(install.Prepare(), L"");
        EXPECT_EQ(install.Commands(), std::vector<std::wstring>{L"service apache2 status"});
    }
}

// The whole installation into a configuration a real php reads: php then loads the engine
// and gives the port the section set.
TEST(PreparativeRealPhp, PhpLoadsTheEngineWithThePort)
{
    const std::string sEngine = QM_TEST_PHP_ENGINE;
    const std::optional<std::wstring> sPhp = Win::FindProgram(L"php8.2") ? Win::FindProgram(L"php8.2") : Win::FindProgram(L"php");
    if (sEngine.empty() || !sPhp)
        GTEST_SKIP() << "no engine built or no php-cli";
    for (const bool bScanFolder : {true, false})
    {
        SInstallation install(bScanFolder);
        // Debian's own php.ini where there is one (a real one of 70 kB), its engines' folder ours.
        const std::string sDebianIni = QM::Testing::ReadFixture("/etc/php/8.2/cli/php.ini");
        const std::string sIni = sDebianIni == "<none>" ? QM::Testing::ReadFixture(install.sIniPath)
                                                        : sDebianIni + "\nextension_dir = \"" + install.sRoot + "/php/ext\"\n";
        QM::Testing::WriteFixture(install.sIniPath, sIni);
        install.settings.sPort = L"1";
        fs::copy_file(sEngine, install.sRoot + "/prog/" + kEngineFile, fs::copy_options::overwrite_existing);
        // The service runs are answered; php runs for real.
        Win::SetProcessRunner({});
        const Win::ProcessRunner realRun = [](const Win::SProcessOptions& o, std::string_view s, unsigned n)
        { return Win::RunProcess(o, s, n); };
        Win::SetProcessRunner(
            [&](const Win::SProcessOptions& options, std::string_view sInput, unsigned nTimeoutMs)
            {
                install.aRuns.push_back({options.aArgs[0], nTimeoutMs});
                if (options.aArgs[0] == L"service")
                    return Win::SProcessResult{0, 0, false, {}, {}};
                Win::ProcessRunner previous = Win::SetProcessRunner({});
                Win::SProcessResult result = realRun(options, sInput, nTimeoutMs);
                Win::SetProcessRunner(previous);
                return result;
            });
        if (!bScanFolder)
            install.responder.Push(Win::IDOK);
        install.responder.Push(Win::IDYES);
        ASSERT_EQ(install.Prepare(), L"");
        Win::SetProcessRunner({});
        auto RunPhp = [&](std::vector<std::wstring> aArgs)
        {
            Win::SProcessOptions options;
            options.aArgs = {*sPhp, L"-c", Win::FromUtf8(install.sIniPath)};
            options.aArgs.insert(options.aArgs.end(), aArgs.begin(), aArgs.end());
            options.aEnvironment = {{L"PHP_INI_SCAN_DIR", bScanFolder ? Win::FromUtf8(install.ScanFolder()) : L""}};
            return Win::RunProcess(options, {}, 60000);
        };
        const Win::SProcessResult modules = RunPhp({L"-m"});
        EXPECT_NE(modules.sOut.find("Quillmere PHP Debugger"), std::string::npos) << modules.sOut << modules.sErr;
        const Win::SProcessResult port = RunPhp({L"-r", L"echo ini_get(\"qmport\");"});
        EXPECT_EQ(port.sOut, "1") << port.sErr;
        // php.ini keeps every line it had.
        EXPECT_EQ(QM::Testing::ReadFixture(install.sIniPath).substr(0, sIni.size()), sIni);
    }
}

} // namespace
