// The new site's wp-config.php made from the package's sample: the database values and the table
// prefix as PHP reads them back (php-cli), quotes, backslashes, "$" and "?>" included; the eight
// keys random and distinct; the spacing, the byte-order mark and the line breaks of the sample
// kept; a sample without one of the five lines refused with nothing written.

#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/WordPressKit.h"
#include "Plugins/Blogstead/Components/Project/BXSiteConfig.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Blogstead::SBXSiteValues;

const char* const kKeys[] = {"AUTH_KEY",  "SECURE_AUTH_KEY",  "LOGGED_IN_KEY",  "NONCE_KEY",
                             "AUTH_SALT", "SECURE_AUTH_SALT", "LOGGED_IN_SALT", "NONCE_SALT"};

std::string Read(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& sPath, const std::string& sText)
{
    std::ofstream(sPath, std::ios::binary) << sText;
}

// A sample in the CMS's shape, its lines spaced as given, each ending with sBreak.
std::string Sample(const std::vector<std::string>& aLines, const std::string& sBreak)
{
    std::string s;
    for (const std::string& sLine : aLines)
        s += sLine + sBreak;
    return s;
}

SBXSiteValues Hostile()
{
    SBXSiteValues v;
    v.sDbName = L"db'\\$name?>";
    v.sDbUser = L"us'er\\";
    v.sDbPassword = L"p'w\\'\\\\$x ?><?php echo 1; \u00e9";
    v.sDbHost = L"127.0.0.1";
    v.sDbPort = L"3307";
    v.sTablePrefix = L"bx_'\\";
    return v;
}

// What PHP makes of the file: the five values and the keys, one a line.
std::string AsPhpReadsIt(const std::string& sFolder)
{
    std::filesystem::create_directories(sFolder + "/stub");
    Write(sFolder + "/stub/wp-settings.php", "<?php\n");
    std::string sKeys;
    for (const char* psz : kKeys)
        sKeys += std::string(", ") + psz;
    const std::string sCode = "define('ABSPATH', '" + sFolder + "/stub/'); include '" + sFolder +
                              "/wp-config.php'; echo implode(\"\\n\", [DB_NAME, DB_USER, DB_PASSWORD, DB_HOST, "
                              "$table_prefix" + sKeys + "]);";
    return QM::Testing::RunTool({L"php", L"-r", Win::FromUtf8(sCode)}, Win::FromUtf8(sFolder));
}

TEST(BlogsteadSiteConfig, TheValuesReadBackExactlyInPhpAndTheKeysAreRandomAndDistinct)
{
    struct SCase
    {
        const char* pszWhat;
        std::string sSample;
    };
    std::vector<SCase> aCases = {
        {"blanks inside the parentheses, one blank before =",
         Sample({"<?php", "define( 'DB_NAME', 'database_name_here' );", "define( 'DB_USER', 'username_here' );",
                 "define( 'DB_PASSWORD', 'password_here' );", "define( 'DB_HOST', 'localhost' );",
                 "define( 'AUTH_KEY',         'put your unique phrase here' );",
                 "define( 'SECURE_AUTH_KEY',  'put your unique phrase here' );",
                 "define( 'LOGGED_IN_KEY',    'put your unique phrase here' );",
                 "define( 'NONCE_KEY',        'put your unique phrase here' );",
                 "define( 'AUTH_SALT',        'put your unique phrase here' );",
                 "define( 'SECURE_AUTH_SALT', 'put your unique phrase here' );",
                 "define( 'LOGGED_IN_SALT',   'put your unique phrase here' );",
                 "define( 'NONCE_SALT',       'put your unique phrase here' );", "$table_prefix = 'wp_';",
                 "require_once ABSPATH . 'wp-settings.php';"},
                "\n")},
        {"no blanks, double quotes, two blanks before =, CR LF and a byte-order mark",
         "\xEF\xBB\xBF" + Sample({"<?php", "define(\"DB_NAME\",\"database_name_here\");",
                                  "define(\"DB_USER\" , \"username_here\");", "define('DB_PASSWORD','password_here');",
                                  "\tdefine('DB_HOST', 'localhost');", "define('AUTH_KEY', 'put your unique phrase here');",
                                  "define('SECURE_AUTH_KEY', 'x');", "define('LOGGED_IN_KEY', 'x');",
                                  "define('NONCE_KEY', 'x');", "define('AUTH_SALT', 'x');",
                                  "define('SECURE_AUTH_SALT', 'x');", "define('LOGGED_IN_SALT', 'x');",
                                  "define('NONCE_SALT', 'x');", "$table_prefix  = 'wp_';",
                                  "require_once ABSPATH . 'wp-settings.php';"},
                                 "\r\n")},
    };
    const std::filesystem::path debian = QM::SyntaxParser::Testing::WordPressFolder();
    if (!debian.empty())
        aCases.push_back({"Debian's wordpress sample", Read((debian / "wp-config-sample.php").string())});
    else
        std::cout << "Debian's wordpress package is not unpacked: its sample is left out\n";

    std::set<std::string> aAllKeys;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        QM::Testing::CTempFolder folder("qm_bx_config");
        Write(folder.Path() + "/wp-config-sample.php", c.sSample);
        ASSERT_NO_THROW(Blogstead::WriteSiteConfig(folder.W(), Hostile()));
        EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/wp-config-sample.php")) << "the sample is moved";
        const std::string sConfig = Read(folder.Path() + "/wp-config.php");
        // php -l: the file parses.
        const std::string sLint = QM::Testing::RunTool({L"php", L"-l", L"wp-config.php"}, folder.W());
        EXPECT_NE(sLint.find("No syntax errors"), std::string::npos) << sLint;

        std::string sRead = AsPhpReadsIt(folder.Path());
        // PHP prints a mark before "<?php" as the text it is.
        if (sRead.starts_with("\xEF\xBB\xBF"))
            sRead.erase(0, 3);
        std::istringstream lines(sRead);
        std::vector<std::string> aRead;
        for (std::string s; std::getline(lines, s);)
            aRead.push_back(s);
        ASSERT_EQ(aRead.size(), 13u) << sConfig;
        const SBXSiteValues v = Hostile();
        EXPECT_EQ(aRead[0], Win::ToUtf8(v.sDbName));
        EXPECT_EQ(aRead[1], Win::ToUtf8(v.sDbUser));
        EXPECT_EQ(aRead[2], Win::ToUtf8(v.sDbPassword));
        EXPECT_EQ(aRead[3], "127.0.0.1:3307");
        EXPECT_EQ(aRead[4], Win::ToUtf8(v.sTablePrefix));
        const std::wstring sAlphabet = Blogstead::ConfigKeyAlphabet();
        EXPECT_EQ(sAlphabet.size(), 92u);
        for (std::size_t n = 5; n < aRead.size(); ++n)
        {
            EXPECT_EQ(aRead[n].size(), 64u) << kKeys[n - 5];
            EXPECT_EQ(Win::FromUtf8(aRead[n]).find_first_not_of(sAlphabet), std::wstring::npos) << aRead[n];
            EXPECT_TRUE(aAllKeys.insert(aRead[n]).second) << "a key repeated: " << aRead[n];
        }

        // The file's own form: its mark and breaks, and every line the rules leave alone.
        EXPECT_EQ(sConfig.starts_with("\xEF\xBB\xBF"), c.sSample.starts_with("\xEF\xBB\xBF"));
        const bool bCrLf = c.sSample.find("\r\n") != std::string::npos;
        std::size_t nLf = 0, nCrLf = 0;
        for (std::size_t i = 0; i < sConfig.size(); ++i)
            if (sConfig[i] == '\n')
                (i > 0 && sConfig[i - 1] == '\r' ? nCrLf : nLf)++;
        EXPECT_EQ(bCrLf ? nLf : nCrLf, 0u) << "one kind of line break, the sample's";
        EXPECT_NE(sConfig.find("require_once ABSPATH . 'wp-settings.php';"), std::string::npos);
        EXPECT_EQ(sConfig.find("put your unique phrase here"), std::string::npos);
        struct stat st{};
        ASSERT_EQ(stat((folder.Path() + "/wp-config.php").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
}

TEST(BlogsteadSiteConfig, ASampleWithoutOneOfTheFiveLinesOrNoSampleIsRefusedAndNothingIsWritten)
{
    const std::vector<std::string> kFull = {"<?php",
                                            "define( 'DB_NAME', 'database_name_here' );",
                                            "define( 'DB_USER', 'username_here' );",
                                            "define( 'DB_PASSWORD', 'password_here' );",
                                            "define( 'DB_HOST', 'localhost' );",
                                            "$table_prefix = 'wp_';"};
    for (std::size_t nLeftOut = 1; nLeftOut <= kFull.size(); ++nLeftOut)
    {
        SCOPED_TRACE(nLeftOut);
        QM::Testing::CTempFolder folder("qm_bx_config");
        std::vector<std::string> aLines = kFull;
        if (nLeftOut < kFull.size())
            // The line's name in a comment does not count.
            aLines[nLeftOut] = "// " + aLines[nLeftOut];
        else
            aLines.clear();
        if (!aLines.empty())
            Write(folder.Path() + "/wp-config-sample.php", Sample(aLines, "\n"));
        try
        {
            Blogstead::WriteSiteConfig(folder.W(), Hostile());
            ADD_FAILURE() << "accepted";
        }
        catch (const Blogstead::CBXProjectExeption& error)
        {
            EXPECT_TRUE(error.GetMessage().starts_with(L"Critical error: Cannot correct blogstead settings file: "))
                << Win::ToUtf8(error.GetMessage());
        }
        EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/wp-config.php"));
        EXPECT_EQ(std::filesystem::exists(folder.Path() + "/wp-config-sample.php"), !aLines.empty());
    }
}

TEST(BlogsteadSiteConfig, AFailingRandomSourceWritesNoKeyAndNoFile)
{
    QM::Testing::CTempFolder folder("qm_bx_config");
    Write(folder.Path() + "/wp-config-sample.php",
          Sample({"<?php", "define('DB_NAME', '');", "define('DB_USER', '');", "define('DB_PASSWORD', '');",
                  "define('DB_HOST', '');", "define('AUTH_KEY', 'put your unique phrase here');",
                  "$table_prefix = 'wp_';"},
                 "\n"));
    EXPECT_THROW(Blogstead::WriteSiteConfig(folder.W(), Hostile(),
                                            [](void*, std::size_t) { throw std::runtime_error("no entropy"); }),
                 Blogstead::CBXProjectExeption);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/wp-config.php"));
}

} // namespace
