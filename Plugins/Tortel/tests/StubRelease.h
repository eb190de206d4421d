#pragma once
// For the tests of Tortel site creation: a stub release made at test time (the framework is not
// packaged in Debian, and its 2.6.5 predates PHP 8).

#include "Lib/pluginkit/tests/SiteFiles.h"

#include <string>

namespace TortelTests
{

inline const char* const kReleaseSalt = "DYhG93b0qyJfIxfs2guVoUubWwvniR2G0FgaC9mi";
inline const char* const kCore =
    "<?php\r\n"
    "/**\r\n"
    " * Change it, e.g. Configure::write('Security.salt', 'your own');\r\n"
    " */\r\n"
    "\tConfigure::write('Security.salt', 'DYhG93b0qyJfIxfs2guVoUubWwvniR2G0FgaC9mi');\r\n"
    "\tConfigure::write('Security.cipherSeed', '76859309657453542496749683645');\r\n"
    "\tConfigure::write('Security.level', 'medium');\r\n";
inline const char* const kDatabaseTemplate = "<?php\n"
                                             "class DATABASE_CONFIG {\n"
                                             "\n"
                                             "\tpublic $default = array(\n"
                                             "\t\t'datasource' => 'Database/Mysql',\n"
                                             "\t\t'persistent' => false,\n"
                                             "\t\t'host' => 'localhost',\n"
                                             "\t\t'login' => 'user',\n"
                                             "\t\t'password' => 'password',\n"
                                             "\t\t'database' => 'database_name',\n"
                                             "\t\t'prefix' => '',\n"
                                             "\t);\n"
                                             "\n"
                                             "\tpublic $test = array(\n"
                                             "\t\t'datasource' => 'Database/Mysql',\n"
                                             "\t\t'host' => 'localhost',\n"
                                             "\t\t'login' => 'user',\n"
                                             "\t\t'password' => 'password',\n"
                                             "\t\t'database' => 'test_database_name',\n"
                                             "\t\t'prefix' => '',\n"
                                             "\t);\n"
                                             "}\n";
// The framework's Configure as far as core.php needs it.
inline const char* const kConfigureStub =
    "class Configure { public static $v = []; static function write($k, $x) { self::$v[$k] = $x; } }\n";

// The stub release below sRoot as its archive has it (a top folder; sLib is the library folder's
// spelling): not the framework, but its layout, the configuration lines the creator rewrites, and
// an app/webroot/index.php that reads them and connects, printing "Tortel site OK", the
// database's name and the salt's length.
inline void MakeReleaseTree(const std::string& sRoot, const std::string& sMarker, const std::string& sLib)
{
    const std::string sTop = sRoot + "/tortel-2.6.5";
    PluginKitTests::Put(sTop + "/lib/" + sLib + "/Core/Object.php", "<?php // " + sMarker + "\n");
    PluginKitTests::Put(sTop + "/app/config/core.php", kCore);
    PluginKitTests::Put(sTop + "/app/config/database.php.default", kDatabaseTemplate);
    PluginKitTests::Put(
        sTop + "/app/webroot/index.php",
        std::string("<?php\n") + kConfigureStub +
            "include __DIR__ . '/../config/core.php';\ninclude __DIR__ . '/../config/database.php';\n"
            "$c = new DATABASE_CONFIG; $d = $c->default; $h = $d['host']; $port = 3306;\n"
            "if (strpos($h, ':') !== false) { [$h, $port] = explode(':', $h, 2); }\n"
            "$m = mysqli_connect($h, $d['login'], $d['password'], $d['database'], (int) $port);\n"
            "echo \"Tortel site OK\\n\", mysqli_fetch_row(mysqli_query($m, 'SELECT DATABASE()'))[0], \"\\n\","
            " strlen(Configure::$v['Security.salt']), \"\\n\";\n");
}

// Its archive, made below sWork.
inline std::string MakeReleaseZip(const std::string& sWork, const std::string& sName,
                                  const std::string& sMarker, const std::string& sLib)
{
    MakeReleaseTree(sWork + "/" + sName, sMarker, sLib);
    return PluginKitTests::ZipOf(sWork, sWork + "/" + sName);
}

} // namespace TortelTests
