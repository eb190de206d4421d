// php-cli loading the engine: the module and Zend extension records, the INI entries, the version
// mark, and what the engine does without a port or a key.

#include "QMStepper/tests/EngineHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace QM::Stepper::Engine::Test
{

namespace
{

const char kName[] = "Quillmere PHP Debugger";

std::size_t Count(const std::string& sText, const std::string& sPart)
{
    std::size_t n = 0;
    for (std::size_t i = sText.find(sPart); i != std::string::npos; i = sText.find(sPart, i + 1))
        ++n;
    return n;
}

// The module names of one section of `php -m` ("[PHP Modules]" or "[Zend Modules]").
std::string Section(const std::string& sOut, const std::string& sHeader)
{
    const std::size_t nBegin = sOut.find(sHeader);
    if (nBegin == std::string::npos)
        return {};
    const std::size_t nEnd = sOut.find("\n[", nBegin + 1);
    return sOut.substr(nBegin, nEnd == std::string::npos ? std::string::npos : nEnd - nBegin);
}

} // namespace

TEST(EngineLoad, ListedAmongBothKindsOfModuleWithItsInfoTable)
{
    QM_REQUIRE_ENGINE();
    CPhpFolder folder;
    folder.WriteIni({});
    const SPhpResult modules = RunPhp(folder, {"-m"});
    EXPECT_EQ(modules.nExit, 0) << modules.sErr;
    EXPECT_EQ(Count(Section(modules.sOut, "[PHP Modules]"), kName), 1u) << modules.sOut;
    EXPECT_EQ(Count(Section(modules.sOut, "[Zend Modules]"), kName), 1u) << modules.sOut;

    const SPhpResult info = RunPhp(folder, {"--ri", kName});
    EXPECT_EQ(info.nExit, 0) << info.sErr;
    EXPECT_NE(info.sOut.find("Php Debugger for Quillmere IDE"), std::string::npos) << info.sOut;
    EXPECT_NE(info.sOut.find("Debugger Version => 5.4.0"), std::string::npos) << info.sOut;

    // The INI entries exist with their defaults, and qmport may be changed by a script.
    folder.Write("ini.php", "<?php echo ini_get('qmport'), '|', var_export(ini_get('qmkey'), true), '|';\n"
                            "var_export(ini_set('qmport', '7001')); echo '|', ini_get('qmport'), '|';\n"
                            "var_export(ini_set('qmkey', 'x'));\n");
    const SPhpResult ini = RunPhp(folder, {folder.Path() + "/ini.php"});
    EXPECT_EQ(ini.sOut, "6000|''|'6000'|7001|false");
}

TEST(EngineLoad, VersionMarkStandsOnceInTheFile)
{
    QM_REQUIRE_ENGINE();
    std::ifstream file(EnginePath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(Count(bytes.str(), "QMStepperVersion=5.4.0"), 1u);
}

// The version entry answers 5, 4, 0: called through PHP's FFI, inside the php that loaded the
// engine (outside one the file's PHP symbols do not resolve).
TEST(EngineLoad, VersionEntryAnswers540)
{
    QM_REQUIRE_ENGINE();
    CPhpFolder folder;
    folder.WriteIni({"extension=ffi", "ffi.enable=1"});
    const std::string sScript =
        folder.Write("version.php", "<?php\n"
                                    "if (!extension_loaded('FFI')) { echo 'no FFI'; exit; }\n"
                                    "$f = FFI::cdef('typedef struct { int32_t major, minor, build; } V; V GetStepperVersion(void);',\n"
                                    "               $argv[1]);\n"
                                    "$v = $f->GetStepperVersion();\n"
                                    "echo $v->major, ' ', $v->minor, ' ', $v->build;\n");
    const SPhpResult result = RunPhp(folder, {sScript, EnginePath()});
    if (result.sOut == "no FFI")
        GTEST_SKIP() << "php has no FFI extension here";
    EXPECT_EQ(result.sOut, "5 4 0") << result.sErr;
    EXPECT_EQ(result.nExit, 0);
}

TEST(EngineLoad, SecondExtensionLineGetsPhpsWarningAndOneRegistration)
{
    QM_REQUIRE_ENGINE();
    CPhpFolder folder;
    folder.WriteIni({"extension=" + EnginePath()});
    const SPhpResult modules = RunPhp(folder, {"-m"});
    EXPECT_EQ(modules.nExit, 0);
    EXPECT_NE((modules.sOut + modules.sErr).find("Module \"Quillmere PHP Debugger\" is already loaded"),
              std::string::npos)
        << modules.sOut << modules.sErr;
    EXPECT_EQ(Count(Section(modules.sOut, "[PHP Modules]"), kName), 1u);
    EXPECT_EQ(Count(Section(modules.sOut, "[Zend Modules]"), kName), 1u);
}

TEST(EngineLoad, WithoutQmportTheEngineCallsPort6000)
{
    QM_REQUIRE_ENGINE();
    CTestIde ide(6000);
    if (ide.Port() == 0)
        GTEST_SKIP() << "port 6000 is taken on this machine";
    CPhpFolder folder;
    folder.WriteIni({std::string("qmkey=") + kKeyHex});
    const std::string sScript = folder.Write("a.php", "<?php echo 'ran';\n");
    CPhpProcess php(folder, {sScript});
    // The default port is every engine's that names none: another program of the machine (a
    // test program run beside this one) may call it too. This script's engine is the one that
    // passes the handshake with this key; the others are let go.
    bool bStarted = false;
    for (int nTry = 0; nTry < 50 && !bStarted; ++nTry)
    {
        bStarted = ide.Start("continue");
        if (bStarted || !ide.Connected())
            break;
        ide.Disconnect();
    }
    ASSERT_TRUE(bStarted);
    EXPECT_TRUE(ide.ReceiveEndScript());
    const SPhpResult result = php.Wait();
    EXPECT_EQ(result.sOut, "ran");
    EXPECT_EQ(result.nExit, 0);
}

TEST(EngineLoad, WithoutQmkeyNoConnectionAndOneLogLine)
{
    QM_REQUIRE_ENGINE();
    CTestIde ide;
    CPhpFolder folder;
    folder.WriteIni({"qmport=" + std::to_string(ide.Port()), "error_log=" + folder.Path() + "/php-errors.log"});
    const std::string sScript = folder.Write("a.php", "<?php echo 'ran';\n");
    const SPhpResult result = RunPhp(folder, {sScript});
    EXPECT_FALSE(ide.Accept(200)) << "the engine connected without a key";
    EXPECT_EQ(result.sOut, "ran");
    EXPECT_EQ(result.nExit, 0);
    std::ifstream log(folder.Path() + "/php-errors.log");
    std::string sLine;
    int nLines = 0;
    while (std::getline(log, sLine))
    {
        ++nLines;
        EXPECT_NE(sLine.find("qmkey"), std::string::npos) << sLine;
    }
    EXPECT_EQ(nLines, 1);
}

} // namespace QM::Stepper::Engine::Test
