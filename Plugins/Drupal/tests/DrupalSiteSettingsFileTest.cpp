// The site's settings file pointed at its database: rewritten through the real php-cli's eyes
// (the file must still parse, and parse_url must give back every value exactly), with every line
// the rewrite does not own kept byte for byte, in the file's own encoding and breaks.

#include "Lib/pluginkit/ConfigRewriter.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalSiteFiles.h"
#include "Plugins/Drupal/tests/SiteSettingsRecord.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using Drupal::Testing::SSiteSettingsRecord;
using QM::Testing::CTempFolder;

const char* const kSample = "$db_url = 'mysql://username:password@localhost/databasename';";
const char* const kPrefix = "$db_prefix = '';";

std::string Read(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& sPath, const std::string& sBytes)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sBytes;
}

// The file's lines, each with its own break (CR LF, LF, CR or none at the end).
std::vector<std::string> LinesWithBreaks(const std::string& s)
{
    std::vector<std::string> a;
    std::size_t i = 0;
    while (i < s.size())
    {
        std::size_t j = s.find_first_of("\r\n", i);
        if (j == std::string::npos)
            j = s.size();
        else if (s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n')
            j += 2;
        else
            ++j;
        a.push_back(s.substr(i, j - i));
        i = j;
    }
    return a;
}

std::string Utf8(const std::wstring& s) { return Win::ToUtf8(s); }

// What PHP itself reads from the file: the URL's parts decoded as Drupal decodes them, and the
// prefix.
std::vector<std::string> PhpView(const std::string& sFolder, const std::string& sSettings)
{
    const std::string sScript = sFolder + "/view.php";
    Write(sScript, "<?php\nob_start(); include $argv[1]; ob_end_clean();\n$u = parse_url($db_url);\n"
                   "echo implode(\"\\0\", [$u['scheme'], rawurldecode($u['user']), rawurldecode($u['pass']),"
                   " $u['host'], $u['port'] ?? '', rawurldecode(substr($u['path'], 1)), $db_prefix]);\n");
    const std::string sOut = QM::Testing::RunTool({L"php", Win::FromUtf8(sScript), Win::FromUtf8(sSettings)},
                                                  Win::FromUtf8(sFolder));
    std::vector<std::string> a;
    std::size_t i = 0;
    for (std::size_t j; (j = sOut.find('\0', i)) != std::string::npos; i = j + 1)
        a.push_back(sOut.substr(i, j - i));
    a.push_back(sOut.substr(i));
    return a;
}

struct SFileCase
{
    const char* pszName;
    std::string sBytes;
};

std::vector<SFileCase> FileCases()
{
    const std::string sBom = "\xEF\xBB\xBF";
    return {
        {"utf8, line feeds", std::string("<?php\n// Database settings\n") + kSample + "\n" + kPrefix + "\n$x = 1;\n"},
        {"utf8 with mark, CR LF", sBom + "<?php\r\n// Grüße\r\n" + kSample + "\r\n" + kPrefix + "\r\n"},
        {"mixed breaks, no last break",
         std::string("<?php\r\n/* café */\n") + kPrefix + "\r" + kSample + "\r\n$update_free_access = FALSE;"},
        {"indented sample kept",
         std::string("<?php\n  ") + kSample + "\n\t" + kPrefix + "\n" + kSample + "\n" + kPrefix + "\n"},
        {"latin-1 comment", std::string("<?php\n// caf\xE9 (not UTF-8)\n") + kSample + "\n" + kPrefix + "\n"},
    };
}

std::vector<SSiteSettingsRecord> ValueCases()
{
    SSiteSettingsRecord hostile;
    hostile.sDbUser = L"o'br\\ien@x:y/z%2F$u";
    hostile.sDbPassword = L"p@ss:w/o'r\\d%41$x #?\U0001F511";
    hostile.sDbName = L"d$b'/%";
    hostile.sDbHost = L"db.example.test";
    hostile.sDbPort = L"3307";
    hostile.sTablePrefix = L"p'\\$_";
    SSiteSettingsRecord plain; // no port, no prefix
    return {hostile, plain};
}

bool OwnedLine(const std::string& sLine)
{
    return sLine.rfind("$db_url = 'mysql://username:password@", 0) == 0 || sLine.rfind(kPrefix, 0) == 0;
}

TEST(DrupalSiteSettingsFile, EveryFileAndValueSetGivesBackTheExactValuesAndKeepsTheOtherLines)
{
    for (const SFileCase& file : FileCases())
        for (const SSiteSettingsRecord& values : ValueCases())
        {
            SCOPED_TRACE(std::string(file.pszName) + " / user " + Utf8(values.sDbUser));
            CTempFolder site;
            const std::string sSettings = site.Path() + "/sites/default/settings.php";
            Write(sSettings, file.sBytes);
            ASSERT_EQ(chmod(sSettings.c_str(), 0640), 0);

            Drupal::CorrectSiteSettings(site.W() + L"/", values);

            const std::string sNew = Read(sSettings);
            QM::Testing::RunTool({L"php", L"-l", Win::FromUtf8(sSettings)}, site.W());
            const std::vector<std::string> aView = PhpView(site.Path(), sSettings);
            ASSERT_EQ(aView.size(), 7u) << sNew;
            EXPECT_EQ(aView[0], "mysql");
            EXPECT_EQ(aView[1], Utf8(values.sDbUser));
            EXPECT_EQ(aView[2], Utf8(values.sDbPassword));
            EXPECT_EQ(aView[3], Utf8(values.sDbHost));
            EXPECT_EQ(aView[4], Utf8(values.sDbPort));
            EXPECT_EQ(aView[5], Utf8(values.sDbName));
            EXPECT_EQ(aView[6], Utf8(values.sTablePrefix));

            // Line for line: the mark kept, the same count, the same breaks, and every line the
            // rewrite does not own the same bytes.
            const std::string sMark = "\xEF\xBB\xBF";
            const bool bMark = file.sBytes.rfind(sMark, 0) == 0;
            EXPECT_EQ(sNew.rfind(sMark, 0) == 0, bMark);
            const auto aOld = LinesWithBreaks(file.sBytes.substr(bMark ? 3 : 0));
            const auto aNewLines = LinesWithBreaks(sNew.substr(bMark ? 3 : 0));
            ASSERT_EQ(aOld.size(), aNewLines.size()) << sNew;
            for (std::size_t i = 0; i < aOld.size(); ++i)
            {
                const std::size_t nOldBody = aOld[i].find_first_of("\r\n");
                const std::size_t nNewBody = aNewLines[i].find_first_of("\r\n");
                EXPECT_EQ(nOldBody == std::string::npos ? "" : aOld[i].substr(nOldBody),
                          nNewBody == std::string::npos ? "" : aNewLines[i].substr(nNewBody))
                    << "the break of line " << i;
                if (!OwnedLine(aOld[i]))
                    EXPECT_EQ(aNewLines[i], aOld[i]) << "line " << i;
                else
                    EXPECT_NE(aNewLines[i], aOld[i]) << "line " << i;
            }
            struct stat st{};
            ASSERT_EQ(stat(sSettings.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its mode";
        }
}

TEST(DrupalSiteSettingsFile, AFileWithoutTheSampleLineOrWithoutAFileFailsAndStaysAsItWas)
{
    CTempFolder site;
    const std::string sSettings = site.Path() + "/sites/default/settings.php";
    SSiteSettingsRecord values;
    auto expectFailure = [&]() {
        try
        {
            Drupal::CorrectSiteSettings(site.W() + L"/", values);
            ADD_FAILURE() << "the rewrite succeeded";
        }
        catch (const Drupal::CDrupalExeption& e)
        {
            EXPECT_EQ(e.GetMessage(), L"Critical error: Can't correct settings.php: can't open file");
        }
    };
    expectFailure(); // no file at all

    // Only an indented sample line: nothing Drupal reads would be set.
    const std::string sOld = std::string("<?php\n  ") + kSample + "\n" + kPrefix + "\n";
    Write(sSettings, sOld);
    expectFailure();
    EXPECT_EQ(Read(sSettings), sOld);
}

TEST(DrupalSiteSettingsFile, AWriteThatFailsLeavesTheOldFileWholeAndNoTemporaryBehind)
{
    CTempFolder site;
    const std::string sFolder = site.Path() + "/sites/default";
    const std::string sSettings = sFolder + "/settings.php";
    std::string sOld = "<?php\n";
    for (int i = 0; i < 200; ++i)
        sOld += "// a comment line that makes the file larger than the limit\n";
    sOld += std::string(kSample) + "\n";
    Write(sSettings, sOld);
    SSiteSettingsRecord values;

    // A file-size limit refuses the new content's bytes for every user, root included (a
    // read-only folder does not stop root).
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool bThrew = false;
    try
    {
        Drupal::CorrectSiteSettings(site.W() + L"/", values);
    }
    catch (const Drupal::CDrupalExeption&)
    {
        bThrew = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(bThrew);
    EXPECT_EQ(Read(sSettings), sOld);
    std::vector<std::string> aNames;
    for (const auto& entry : std::filesystem::directory_iterator(sFolder))
        aNames.push_back(entry.path().filename().string());
    EXPECT_EQ(aNames, std::vector<std::string>{"settings.php"});

    if (geteuid() != 0)
    {
        ASSERT_EQ(chmod(sFolder.c_str(), 0500), 0);
        EXPECT_THROW(Drupal::CorrectSiteSettings(site.W() + L"/", values), Drupal::CDrupalExeption);
        ASSERT_EQ(chmod(sFolder.c_str(), 0700), 0);
        EXPECT_EQ(Read(sSettings), sOld);
    }
}

// The escapers other plug-ins' rules use, each through the real PHP or YAML reading of a value
// holding every character that could end its literal.
TEST(ConfigRewriter, EachEscaperGivesBackTheValueThroughItsReader)
{
    using QM::PluginKit::CConfigRewriter;
    using QM::PluginKit::EConfigEscape;
    const std::wstring sValue = L"a'b\\c\"d$e{f}\\'\n\tg\U0001F511 h?#%@:/";
    CTempFolder folder;
    const std::string sConfig = folder.Path() + "/config.php";
    Write(sConfig, "<?php\ndefine('DB_PASSWORD', 'password_here');\n$s = 'x';\n$u = 'mysql://x';\n");
    CConfigRewriter rewriter;
    rewriter.SetValue(L"define", sValue, EConfigEscape::PhpDefine);
    rewriter.SetValue(L"literal", sValue, EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"url", sValue, EConfigEscape::PhpUrl);
    rewriter.AddRule(LR"(^define\('DB_PASSWORD')", L"define('DB_PASSWORD', '{define}');", true);
    rewriter.AddRule(LR"(^\$s = )", L"$s = '{literal}';", true);
    rewriter.AddRule(LR"(^\$u = )", L"$u = 'mysql://{url}@h/d';", true);
    std::wstring sWhy;
    ASSERT_TRUE(rewriter.Rewrite(Win::FromUtf8(sConfig), &sWhy)) << Utf8(sWhy);
    Write(folder.Path() + "/show.php", "<?php\ninclude $argv[1];\necho DB_PASSWORD, \"\\0\", $s, \"\\0\","
                                       " rawurldecode(parse_url($u, PHP_URL_USER));\n");
    const std::string sOut = QM::Testing::RunTool(
        {L"php", Win::FromUtf8(folder.Path() + "/show.php"), Win::FromUtf8(sConfig)}, folder.W());
    const std::string sExpected = Utf8(sValue);
    EXPECT_EQ(sOut, sExpected + '\0' + sExpected + '\0' + sExpected);

    // YAML: PHP has no YAML reader here, so the double-quoted scalar is checked by its escapes,
    // read back with JSON's (a subset for these characters).
    const std::wstring sYaml = QM::PluginKit::EscapeConfigValue(L"a\"b\\c\n\x01", EConfigEscape::YamlDoubleQuoted);
    EXPECT_EQ(sYaml, L"a\\\"b\\\\c\\n\\x01");

    // A required rule without a line fails with the reason, and nothing is written.
    CConfigRewriter missing;
    missing.AddRule(L"^nothing", L"x", true);
    const std::string sBefore = Read(sConfig);
    EXPECT_FALSE(missing.Rewrite(Win::FromUtf8(sConfig), &sWhy));
    EXPECT_FALSE(sWhy.empty());
    EXPECT_EQ(Read(sConfig), sBefore);
}

} // namespace
