#pragma once
// For the site creation tests: the stub releases of Drupal 7 and 8 as their archives hold them
// (hand-written trees, not Drupal). The stubs' installer functions log what they received as JSON
// lines into the test's log, open a mysqli connection with the account they were given, and write
// sites/default/settings.php from default.settings.php with that account in "$databases" as the
// real installers do (Drupal 7 in place of the empty array, Drupal 8 appended after it), then make
// the site's first table.

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/InstallerRunner.h"
#include "Lib/testing/RunTool.h"
#include "Plugins/Drupal/tests/TestFiles.h"
#include "Win/CodePage.h"

#include <filesystem>
#include <string>

namespace Drupal::Testing
{

inline std::string HashOf(const std::string& bytes)
{
    return QM::DbgChannel::ToHex(QM::DbgChannel::Sha256(bytes));
}

// The PHP that logs a call as a JSON line, and tries the account it was given.
inline std::string LogFunctions(const std::string& sLog)
{
    return "function qm_log($what, $value) { file_put_contents(" +
           QM::PluginKit::CInstallerRunner::JsonString(Win::FromUtf8(sLog)) +
           ", json_encode([$what, $value], JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES) . \"\\n\", "
           "FILE_APPEND); }\n"
           "function qm_connect($host, $user, $pass, $db, $port) {\n"
           "  try { $c = mysqli_connect($host, $user, $pass, $db, (int) $port);\n"
           "    $r = mysqli_query($c, 'SELECT DATABASE()'); qm_log('connected', mysqli_fetch_row($r)[0]); }\n"
           "  catch (Throwable $e) { qm_log('connected', 'no: ' . $e->getMessage()); } }\n"
           "function qm_check($settings) {\n"
           "  if (($settings['parameters']['profile'] ?? '') === 'broken') { echo 'Fatal error: the stub "
           "broke'; exit; }\n"
           "  qm_log('web.config', [file_exists('web.config'), file_exists('web.qmconfig')]);\n"
           "  qm_log('settings.php', file_exists('sites/default/settings.php'));\n"
           "  $m = $settings['forms']['install_settings_form']['mysql'];\n"
           "  qm_connect($m['host'], $m['username'], $m['password'], $m['database'], $m['port']); }\n"
           "function qm_write_settings($settings, $version) {\n"
           "  $m = $settings['forms']['install_settings_form']['mysql'];\n"
           "  $db = ['database' => $m['database'], 'username' => $m['username'], 'password' => $m['password'],\n"
           "    'host' => $m['host'], 'port' => $m['port'], 'driver' => 'mysql', 'prefix' => ''];\n"
           "  $text = file_get_contents('sites/default/default.settings.php');\n"
           "  if ($version == 7) $text = str_replace('$databases = array();',\n"
           "    '$databases = ' . var_export(['default' => ['default' => $db]], true) . ';', $text);\n"
           "  else $text .= \"\\n\" . '$databases[\\'default\\'][\\'default\\'] = ' . var_export($db, true) . \";\\n\";\n"
           "  file_put_contents('sites/default/settings.php', $text);\n"
           "  try { $c = mysqli_connect($m['host'], $m['username'], $m['password'], $m['database'], (int) $m['port']);\n"
           "    mysqli_query($c, 'CREATE TABLE users (uid INT PRIMARY KEY)'); } catch (Throwable $e) {} }\n";
}

// The head of a release's default.settings.php: a documented sample in the comment (another
// database, which a reader must pass over), then the empty array.
inline std::string DefaultSettings(int nVersion)
{
    const std::string sOpen = nVersion == 7 ? "array(" : "[";
    const std::string sClose = nVersion == 7 ? ")" : "]";
    return "<?php\n\n/**\n * Database settings:\n * @code\n * $databases['default']['default'] = " + sOpen +
           "\n *   'driver' => 'mysql',\n *   'database' => 'databasename',\n *   'username' => 'sqlusername',\n"
           " *   'password' => 'sqlpassword',\n *   'host' => 'localhost',\n * " + sClose + ";\n * @endcode\n */\n"
           "$databases = " + sOpen + sClose + ";\n\n# $base_url = 'http://www.example.com';\n";
}

// The stub release of Drupal 7 or 8 as its archive has it (a top folder), logging into sLog.
inline void MakeRelease(const std::string& sRoot, int nVersion, const std::string& sLog)
{
    const std::string sTop = sRoot + (nVersion == 7 ? "/drupal-7.41" : "/drupal-8.0.0");
    Put(sTop + "/index.php", "<?php\n");
    Put(sTop + "/web.config", "<configuration/>\n");
    Put(sTop + "/sites/default/default.settings.php", DefaultSettings(nVersion));
    if (nVersion == 7)
    {
        Put(sTop + "/includes/bootstrap.inc", "<?php\n");
        Put(sTop + "/modules/system/system.info", "name = System\nversion = \"7.41\"\n");
        Put(sTop + "/includes/install.core.inc",
            "<?php\n" + LogFunctions(sLog) +
                "function install_drupal($settings) { qm_check($settings); qm_log('install_drupal', "
                "$settings); qm_write_settings($settings, 7); }\n"
                "function module_enable($m, $deps) { qm_log('module_enable', $m); }\n"
                "function theme_enable($t) { qm_log('theme_enable', $t); }\n"
                "function variable_set($n, $v) { qm_log('variable_set', [$n, $v]); }\n"
                "function drupal_flush_all_caches() {}\n");
    }
    else
    {
        // A settings file of an earlier try: the creator removes it before the installer runs.
        Put(sTop + "/sites/default/settings.php", "<?php\n$databases = [];\n");
        Put(sTop + "/autoload.php", "<?php\nreturn new stdClass();\n");
        Put(sTop + "/core/lib/Drupal.php", "<?php\n");
        Put(sTop + "/core/includes/install.core.inc",
            "<?php\n" + LogFunctions(sLog) +
                "function install_drupal($loader, $settings) { qm_check($settings); qm_log('install_drupal', "
                "$settings); qm_write_settings($settings, 8); }\n"
                "class QmStub { public function __construct(public $n) {}\n"
                "  public function __call($f, $a) { qm_log($this->n . '.' . $f, $a); return []; } }\n"
                "class Drupal { public static function service($n) { return new QmStub($n); }\n"
                "  public static function moduleHandler() { return new QmStub('module_handler'); } }\n");
    }
}

// The bytes of a zip archive of the folder's contents (written beside it as <folder>.zip).
inline std::string ZipOf(const std::string& sRoot)
{
    const std::string sZip = sRoot + ".zip";
    QM::Testing::RunTool({L"python3", L"-c",
                          L"import shutil,sys; shutil.make_archive(sys.argv[1][:-4], 'zip', sys.argv[2])",
                          Win::FromUtf8(sZip), Win::FromUtf8(sRoot)},
                         Win::FromUtf8(std::filesystem::path(sRoot).parent_path().string()));
    return Read(sZip);
}

} // namespace Drupal::Testing
