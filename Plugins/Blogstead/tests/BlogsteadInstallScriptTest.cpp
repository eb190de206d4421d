// The CMS's installer run through php's own web server over a stub site whose wp_install records
// what it was called with: the typed values arrive exactly (quotes, backslashes, "$", "?>" and
// line breaks included), success only when the installer gave an administrator, the installer's
// error text otherwise, and no script left in wp-admin either way.

#include "Lib/testing/PhpSiteServer.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Blogstead/Components/Project/BXInstallScript.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

namespace fs = std::filesystem;
using QM::PluginKit::CInstallerRunner;
using EOutcome = QM::PluginKit::SInstallerAnswer::EOutcome;

std::string LogText(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutFile(const std::string& sPath, const std::string& sText)
{
    fs::create_directories(fs::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

// The files the script requires, and a wp_install that writes its arguments as JSON to sLog and
// gives an administrator unless the login is "refused".
void MakeSite(const std::string& sSite, const std::string& sLog)
{
    PutFile(sSite + "/wp-load.php", "<?php\n"
                                "class QmDb { function db_version() { return '10.11'; } }\n"
                                "$wpdb = new QmDb();\n"
                                "$required_php_version = '7.0';\n"
                                "$required_mysql_version = '5.5';\n"
                                "define('WP_CONTENT_DIR', __DIR__ . '/wp-content');\n"
                                "class WP_Error { function get_error_message() { return 'Invalid user name.'; } }\n"
                                "function is_wp_error($x) { return $x instanceof WP_Error; }\n"
                                "function wp_slash($x) { return addslashes($x); }\n"
                                "function wp_install($title, $user, $mail, $public, $deprecated, $password) {\n"
                                "  file_put_contents('" + sLog + "', json_encode([$title, $user, $mail, $public, $deprecated, $password], JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES));\n"
                                "  return $user === 'refused' ? new WP_Error() : ['user_id' => 1, 'password' => ''];\n"
                                "}\n");
    PutFile(sSite + "/wp-admin/includes/upgrade.php", "<?php\n");
    PutFile(sSite + "/wp-includes/wp-db.php", "<?php\n");
}

bool AnyScriptLeft(const std::string& sSite)
{
    for (const auto& entry : fs::recursive_directory_iterator(sSite))
        if (entry.path().filename().string().rfind("qmtempinst", 0) == 0)
            return true;
    return false;
}

TEST(BlogsteadInstallScript, TheInstallerGetsExactlyTheTypedValuesAndOnlyAnAdministratorIsSuccess)
{
    QM::Testing::CTempFolder folder("qm_bx_install");
    const std::string sSite = folder.Path() + "/site", sLog = folder.Path() + "/log";
    MakeSite(sSite, sLog);
    QM::Testing::CPhpSiteServer server(sSite);
    ASSERT_TRUE(server.IsUp());
    const struct
    {
        const char* pszWhat;
        std::wstring sLogin;
        bool bPublic;
        std::wstring sAddress; // the project's address, without and with its closing "/"
        EOutcome eOutcome;
    } kCases[] = {
        {"installed", L"bo'ss\"\\$x", true, server.Url(""), EOutcome::Success},
        {"installed, not public", L"boss", false, server.Url("/"), EOutcome::Success},
        {"the installer's error", L"refused", true, server.Url(""), EOutcome::Answered},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        fs::remove(sLog);
        Blogstead::SBXSiteValues values;
        values.sBlogTitle = L"My \"blog\" $name ?><?php echo 1; \u00e9";
        values.sAdminLogin = c.sLogin;
        values.sAdminPassword = L"p'ass\\\nline";
        values.sAdminMail = L"boss@example.org";
        values.bPublic = c.bPublic;
        values.sProjectUrl = c.sAddress;
        const auto answer = Blogstead::RunInstaller(Win::FromUtf8(sSite), values);
        EXPECT_EQ(answer.eOutcome, c.eOutcome) << answer.sBody << Win::ToUtf8(answer.sMessage);
        if (c.eOutcome == EOutcome::Answered)
        {
            EXPECT_EQ(answer.sBody, "Invalid user name.");
        }
        const auto j = [](const std::wstring& s) { return CInstallerRunner::JsonString(s); };
        // The password slashed, as the CMS's own installer hands it over and its login compares it.
        EXPECT_EQ(LogText(sLog), "[" + j(values.sBlogTitle) + "," + j(values.sAdminLogin) + "," + j(values.sAdminMail) +
                                  "," + (c.bPublic ? "1" : "0") + ",\"\"," + j(L"p\\'ass\\\\\nline") + "]");
        EXPECT_FALSE(AnyScriptLeft(sSite)) << "the script is gone";
    }
    // Nothing serves the address: no answer, no script left.
    Blogstead::SBXSiteValues values;
    values.sAdminLogin = L"boss";
    values.sProjectUrl = L"http://127.0.0.1:1/";
    const auto answer = Blogstead::RunInstaller(Win::FromUtf8(sSite), values);
    EXPECT_EQ(answer.eOutcome, EOutcome::NoAnswer) << answer.sBody;
    EXPECT_FALSE(AnyScriptLeft(sSite));
}

} // namespace
