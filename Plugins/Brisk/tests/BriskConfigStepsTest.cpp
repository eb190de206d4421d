// The creator's configuration steps over fixture templates of the three application templates:
// the key and the database settings written where each template keeps them, every other byte of
// the file kept (line ends, byte-order mark, mode), values that PHP reads back exactly whatever
// they hold, and a file that is missing or cannot take the values failing the creation by name.

#include "Plugins/Brisk/Components/Project/BriskProjectCreator.h"
#include "Plugins/Brisk/Components/Project/BriskProjectWizard.h"
#include "Plugins/Brisk/tests/CreatorFailure.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

using Brisk::CBriskProjectCreator;
using Brisk::CBriskProjectExeption;
using Brisk::CBriskProjectWizard;

enum class EEnds
{
    LF,
    CRLF,
    CRLFWithBom
};

std::string Ends(std::string s, EEnds eEnds)
{
    if (eEnds == EEnds::LF)
        return s;
    std::string sOut;
    for (const char c : s)
    {
        if (c == '\n')
            sOut += '\r';
        sOut += c;
    }
    return eEnds == EEnds::CRLFWithBom ? "\xEF\xBB\xBF" + sOut : sOut;
}

const char* NameOf(EEnds e)
{
    return e == EEnds::LF ? "LF" : e == EEnds::CRLF ? "CR LF" : "CR LF with a byte-order mark";
}

std::string Read(const std::string& sPath)
{
    return Win::ReadWholeFile(Win::FromUtf8(sPath));
}

// A project folder holding a template's files with the line ends asked for; the advanced one also
// holds a basic db.php, which its steps must leave alone.
struct SSite
{
    explicit SSite(const char* pszTemplate, EEnds eEnds = EEnds::LF)
    {
        const std::filesystem::path from = std::filesystem::path(QM_BRISK_TEMPLATES) / pszTemplate;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from))
            if (entry.is_regular_file())
                folder.Write(std::filesystem::relative(entry.path(), from).string(),
                             Ends(Read(entry.path().string()), eEnds));
        if (std::string(pszTemplate) == "advanced")
            folder.Write("config/db.php", Read((std::filesystem::path(QM_BRISK_TEMPLATES) / "basic/config/db.php").string()));
    }
    std::string Path(const std::string& sRelative) const { return folder.Path() + "/" + sRelative; }
    std::string Text(const std::string& sRelative) const { return Read(Path(sRelative)); }

    QM::Testing::CTempFolder folder{"qm_brisk_config"};
};

// The wizard as the pages leave it: the template chosen by its button's index.
struct ConfigFixture : ::testing::Test
{
    void SetUp() override { creator.Init(nullptr, &wizard, nullptr); }
    void Values(const std::map<std::wstring, std::wstring>& mValues)
    {
        wizard.ResetValues();
        for (const auto& [sName, sValue] : mValues)
            wizard.SetValue(sName, sValue);
    }

    CBriskProjectWizard wizard;
    CBriskProjectCreator creator;
};

using BriskConfig = ConfigFixture;

// The text with one exact run of it replaced (which must be there).
std::string Replaced(std::string s, const std::string& sOld, const std::string& sNew)
{
    const std::size_t n = s.find(sOld);
    EXPECT_NE(n, std::string::npos) << sOld;
    if (n != std::string::npos)
        s.replace(n, sOld.size(), sNew);
    return s;
}

const std::string kKeyLine = "            'cookieValidationKey' => '',";

TEST_F(BriskConfig, TheBasicKeyLineBecomesThreeTabsAndTheKeyAndEveryOtherByteStays)
{
    for (const EEnds eEnds : {EEnds::LF, EEnds::CRLF, EEnds::CRLFWithBom})
    {
        SCOPED_TRACE(NameOf(eEnds));
        SSite site("basic", eEnds);
        const std::string sBefore = site.Text("config/web.php");
        const std::string sDbBefore = site.Text("config/db.php");
        Values({{L"briskver", L"0"}, {L"secret", L"Ab3dEf6hIj9kLm2n"}});
        creator.WriteCookieKey(site.folder.W());
        EXPECT_EQ(site.Text("config/web.php"),
                  Replaced(sBefore, kKeyLine, "\t\t\t'cookieValidationKey' => 'Ab3dEf6hIj9kLm2n',"));
        EXPECT_EQ(site.Text("config/db.php"), sDbBefore);
    }
}

TEST_F(BriskConfig, TheAdvancedTemplateTakesTheKeyInTheFrontendAndTheDatabaseInCommonLeavingDbPhpAlone)
{
    for (const EEnds eEnds : {EEnds::LF, EEnds::CRLF})
    {
        SCOPED_TRACE(NameOf(eEnds));
        SSite site("advanced", eEnds);
        const std::string sFrontend = site.Text("frontend/config/main-local.php");
        const std::string sCommon = site.Text("common/config/main-local.php");
        const std::string sDb = site.Text("config/db.php");
        Values({{L"briskver", L"1"}, {L"secret", L"K3y"}, {L"dbhost", L"db.example"}, {L"dbname", L"shop"},
                {L"dbusname", L"u"}, {L"dbpass", L"p"}});
        creator.WriteCookieKey(site.folder.W());
        creator.WriteBrisk2DbConfig(site.folder.W());
        EXPECT_EQ(site.Text("frontend/config/main-local.php"),
                  Replaced(sFrontend, kKeyLine, "\t\t\t'cookieValidationKey' => 'K3y',"));
        const std::string sEnd = eEnds == EEnds::LF ? "\n" : "\r\n";
        std::string sExpected = Replaced(sCommon, "            'dsn' => 'mysql:host=localhost;dbname=brisk2advanced',",
                                         "\t'dsn' => 'mysql:host=db.example;dbname=shop',");
        sExpected = Replaced(sExpected, "            'username' => 'root',", "\t'username' => 'u',");
        sExpected = Replaced(sExpected, "            'password' => '',", "\t'password' => 'p',");
        EXPECT_EQ(site.Text("common/config/main-local.php"), sExpected);
        EXPECT_EQ(site.Text("config/db.php"), sDb) << "the basic template's file is not the advanced one's";
        EXPECT_FALSE(Win::IsFile(Win::FromUtf8(site.Path("config/web.php"))));
    }
}

TEST_F(BriskConfig, TheDataSourceCarriesThePortOnlyWhenOneIsGiven)
{
    const struct
    {
        const wchar_t* pszPort;
        const char* pszDsn;
    } kCases[] = {{L"", "\t'dsn' => 'mysql:host=127.0.0.1;dbname=shop',"},
                  {L"3307", "\t'dsn' => 'mysql:host=127.0.0.1;port=3307;dbname=shop',"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszPort));
        SSite site("basic");
        Values({{L"briskver", L"0"}, {L"dbhost", L"127.0.0.1"}, {L"dbport", c.pszPort}, {L"dbname", L"shop"},
                {L"dbusname", L"u"}, {L"dbpass", L""}});
        creator.WriteBrisk2DbConfig(site.folder.W());
        EXPECT_EQ(site.Text("config/db.php"), std::string("<?php\n\nreturn [\n    'class' => 'brisk\\db\\Connection',\n") +
                                                  c.pszDsn + "\n\t'username' => 'u',\n\t'password' => '',\n"
                                                  "    'charset' => 'utf8mb4',\n];\n");
    }
}

// The active 'db' entry is enclosed in a comment and the new entry follows it; the one inside the
// block comment is copied unchanged; the host carries ":" and the port only when one is given.
TEST_F(BriskConfig, Brisk11CommentsTheActiveEntryOutAndPutsTheNewOneAfterIt)
{
    const std::string sActive = "\t\t'db'=>array(\n"
                                "\t\t\t'connectionString' => 'sqlite:'.dirname(__FILE__).'/../data/testdrive.db',\n"
                                "\t\t),\n";
    const struct
    {
        const wchar_t* pszPort;
        const char* pszHost;
        EEnds eEnds;
    } kCases[] = {{L"3307", "localhost:3307", EEnds::LF}, {L"", "localhost", EEnds::LF}, {L"3307", "localhost:3307", EEnds::CRLF}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(NameOf(c.eEnds)) + " " + c.pszHost);
        SSite site("brisk1", c.eEnds);
        const std::string sBefore = site.Text("protected/config/main.php");
        ::chmod(site.Path("protected/config/main.php").c_str(), 0640);
        Values({{L"briskver", L"2"}, {L"dbhost", L"localhost"}, {L"dbport", c.pszPort}, {L"dbname", L"shop"},
                {L"dbusname", L"u"}, {L"dbpass", L"p"}});
        creator.WriteBrisk1DbConfig(site.folder.W());
        const std::string sEntry = std::string("\t\t'db'=>array(\n\t\t\t'connectionString' => 'mysql:host=") + c.pszHost +
                                   ";dbname=shop',\n\t\t\t'emulatePrepare' => true,\n\t\t\t'username' => 'u',\n"
                                   "\t\t\t'password' => 'p',\n\t\t\t'charset' => 'utf8mb4',\n\t\t),\n";
        EXPECT_EQ(site.Text("protected/config/main.php"),
                  Replaced(sBefore, Ends(sActive, c.eEnds), Ends("/*\n" + sActive + "*/\n" + sEntry, c.eEnds)));
        struct stat st = {};
        ASSERT_EQ(::stat(site.Path("protected/config/main.php").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its mode";
    }
}

// A line that opens and closes a comment counts as opening one: the lines after it are copied as
// they are until a later line holding "*/", and the entry after that is the one commented out.
TEST_F(BriskConfig, ALineOpeningAndClosingACommentMakesTheFollowingLinesComment)
{
    SSite site("brisk1");
    const std::string sText = "<?php /* the configuration */\n"
                              "$old = array('db' => 'unused');\n"
                              "/* the old one ends here */\n"
                              "return array('components'=>array(\n"
                              "\t'db'=>array(\n"
                              "\t\t'connectionString' => 'sqlite:x',\n"
                              "\t),\n"
                              "));\n";
    site.folder.Write("protected/config/main.php", sText);
    Values({{L"dbhost", L"h"}, {L"dbname", L"n"}, {L"dbusname", L"u"}, {L"dbpass", L"p"}});
    creator.WriteBrisk1DbConfig(site.folder.W());
    EXPECT_EQ(site.Text("protected/config/main.php"),
              "<?php /* the configuration */\n"
              "$old = array('db' => 'unused');\n"
              "/* the old one ends here */\n"
              "return array('components'=>array(\n"
              "/*\n"
              "\t'db'=>array(\n"
              "\t\t'connectionString' => 'sqlite:x',\n"
              "\t),\n"
              "*/\n"
              "\t\t'db'=>array(\n"
              "\t\t\t'connectionString' => 'mysql:host=h;dbname=n',\n"
              "\t\t\t'emulatePrepare' => true,\n"
              "\t\t\t'username' => 'u',\n"
              "\t\t\t'password' => 'p',\n"
              "\t\t\t'charset' => 'utf8mb4',\n"
              "\t\t),\n"
              "));\n");
}

// Quotes, backslashes and "$" in every value: each rewritten file still parses and PHP reads the
// exact values back.
TEST_F(BriskConfig, HostileValuesParseAndReadBackExactly)
{
    const std::wstring sKey = L"k'e\\y$x\\";
    const std::wstring sUser = L"o'brien";
    const std::wstring sPassword = L"p'a\\ss$x";
    const std::wstring sHost = L"db'h\\ost";
    const std::wstring sName = L"we'ird\\";
    const std::map<std::wstring, std::wstring> mValues = {{L"secret", sKey},    {L"dbhost", sHost},
                                                          {L"dbport", L"33'07"}, {L"dbname", sName},
                                                          {L"dbusname", sUser},  {L"dbpass", sPassword}};
    const auto php = [](const std::string& sFile, const std::string& sExpression)
    {
        QM::Testing::RunTool({L"php", L"-l", Win::FromUtf8(sFile)}, L"/");
        return QM::Testing::RunTool(
            {L"php", L"-r", Win::FromUtf8("$c = require $argv[1]; echo " + sExpression + ";"), Win::FromUtf8(sFile)},
            Win::FromUtf8(std::filesystem::path(sFile).parent_path().string()));
    };
    const std::string kJoin = "implode(\"\\n\", ";
    {
        SSite site("basic");
        auto m = mValues;
        m[L"briskver"] = L"0";
        Values(m);
        creator.WriteCookieKey(site.folder.W());
        creator.WriteBrisk2DbConfig(site.folder.W());
        EXPECT_EQ(php(site.Path("config/web.php"), "$c['components']['request']['cookieValidationKey']"),
                  Win::ToUtf8(sKey));
        EXPECT_EQ(php(site.Path("config/db.php"), kJoin + "[$c['dsn'], $c['username'], $c['password']])"),
                  Win::ToUtf8(L"mysql:host=" + sHost + L";port=33'07;dbname=" + sName + L"\n" + sUser + L"\n" + sPassword));
    }
    {
        SSite site("advanced", EEnds::CRLF);
        auto m = mValues;
        m[L"briskver"] = L"1";
        Values(m);
        creator.WriteCookieKey(site.folder.W());
        creator.WriteBrisk2DbConfig(site.folder.W());
        EXPECT_EQ(php(site.Path("frontend/config/main-local.php"), "$c['components']['request']['cookieValidationKey']"),
                  Win::ToUtf8(sKey));
        EXPECT_EQ(php(site.Path("common/config/main-local.php"),
                      kJoin + "[$c['components']['db']['dsn'], $c['components']['db']['username'], "
                              "$c['components']['db']['password']])"),
                  Win::ToUtf8(L"mysql:host=" + sHost + L";port=33'07;dbname=" + sName + L"\n" + sUser + L"\n" + sPassword));
    }
    {
        SSite site("brisk1", EEnds::CRLFWithBom);
        auto m = mValues;
        m[L"briskver"] = L"2";
        Values(m);
        creator.WriteBrisk1DbConfig(site.folder.W());
        EXPECT_EQ(Read(site.Path("protected/config/main.php")).substr(0, 3), "\xEF\xBB\xBF");
        // PHP takes a byte-order mark before "<?php" for output; the values are what count here.
        const std::string sFile = site.Path("protected/config/main.php");
        std::string sBody = Read(sFile).substr(3);
        site.folder.Write("protected/config/nobom.php", sBody);
        EXPECT_EQ(php(site.Path("protected/config/nobom.php"),
                      kJoin + "[$c['components']['db']['connectionString'], $c['components']['db']['username'], "
                              "$c['components']['db']['password'], $c['components']['db']['charset']])"),
                  Win::ToUtf8(L"mysql:host=" + sHost + L":33'07;dbname=" + sName + L"\n" + sUser + L"\n" + sPassword +
                              L"\nutf8mb4"));
    }
}

TEST_F(BriskConfig, AFileThatIsMissingOrCannotTakeTheValuesFailsNamingIt)
{
    QM::Testing::CTempFolder empty;
    Values({{L"briskver", L"0"}, {L"secret", L"k"}});
    EXPECT_EQ(BriskTests::CreatorFailure([&] { creator.WriteCookieKey(empty.W()); }),
              "Critical error: Can't correct " + empty.Path() + "/config/web.php: can't open file");
    EXPECT_EQ(BriskTests::CreatorFailure([&] { creator.WriteBrisk2DbConfig(empty.W()); }),
              "Critical error: Can't correct " + empty.Path() + "/config/db.php: can't open file");
    EXPECT_EQ(BriskTests::CreatorFailure([&] { creator.WriteBrisk1DbConfig(empty.W()); }),
              "Critical error: Can't correct " + empty.Path() + "/protected/config/main.php: can't open file");
    Values({{L"briskver", L"1"}, {L"secret", L"k"}});
    EXPECT_EQ(BriskTests::CreatorFailure([&] { creator.WriteCookieKey(empty.W()); }),
              "Critical error: Can't correct " + empty.Path() + "/frontend/config/main-local.php: can't open file");

    // A template without the line the value belongs on is left as it was.
    SSite site("basic");
    site.folder.Write("config/web.php", "<?php\nreturn [];\n");
    Values({{L"briskver", L"0"}, {L"secret", L"k"}});
    EXPECT_NE(BriskTests::CreatorFailure([&] { creator.WriteCookieKey(site.folder.W()); })
                  .find("Can't correct " + site.Path("config/web.php") + ": "),
              std::string::npos);
    EXPECT_EQ(site.Text("config/web.php"), "<?php\nreturn [];\n");
    // A Brisk 1.1 configuration without an active 'db' entry gets none, and says so.
    const std::string sNoEntry = "<?php\nreturn array(\n/*\n\t'db'=>array(\n\t),\n*/\n);\n";
    site.folder.Write("protected/config/main.php", sNoEntry);
    EXPECT_EQ(BriskTests::CreatorFailure([&] { creator.WriteBrisk1DbConfig(site.folder.W()); }),
              "Critical error: Can't correct " + site.Path("protected/config/main.php") + ": it holds no 'db' entry");
    EXPECT_EQ(site.Text("protected/config/main.php"), sNoEntry);
    // A file the user made read-only stays as it is.
    const std::string sDb = site.Text("config/db.php");
    ::chmod(site.Path("config/db.php").c_str(), 0444);
    Values({{L"briskver", L"0"}, {L"dbhost", L"h"}, {L"dbname", L"n"}, {L"dbusname", L"u"}});
    EXPECT_EQ(BriskTests::CreatorFailure([&] { creator.WriteBrisk2DbConfig(site.folder.W()); }),
              "Critical error: Can't correct " + site.Path("config/db.php") + ": the file is read-only");
    EXPECT_EQ(site.Text("config/db.php"), sDb);
}

} // namespace
