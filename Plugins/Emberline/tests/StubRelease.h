#pragma once
// For the tests of Emberline site creation: a stub release made at test time (Debian has no
// package of the framework).

#include "Lib/pluginkit/tests/SiteFiles.h"

#include <string>

namespace EmberlineTests
{

inline const char* const kConfig =
    "<?php\n"
    "/*\r\n"
    " | The URL of your site's root, for instance $config['base_url'] = 'http://example.com/';\r\n"
    " */\r\n"
    "$config['base_url'] = '';\r\n"
    "$config['index_page'] = 'index.php';\r\n";
inline const char* const kDatabase = "<?php\n$active_group = 'default';\n$db['default'] = array(\n"
                                     "\t'dsn'\t=> '',\n"
                                     "\t'hostname' => 'localhost',\n"
                                     "\t'username' => '',\n"
                                     "\t'password' => '',\n"
                                     "\t'database' => '',\n"
                                     "\t'dbdriver' => 'mysqli',\n"
                                     "\t'dbprefix' => '',\n"
                                     ");\n";

// The stub release below sRoot as its archive has it (a top folder): not the framework, but its
// layout, the configuration files' lines the creator rewrites, and an index.php that reads both
// and connects with them, printing "Emberline site OK" and the database's name.
inline void MakeReleaseTree(const std::string& sRoot, const std::string& sMarker)
{
    const std::string sTop = sRoot + "/Emberline-3.0.0";
    PluginKitTests::Put(sTop + "/system/core/Emberline.php", "<?php // " + sMarker + "\n");
    PluginKitTests::Put(sTop + "/application/config/config.php", kConfig);
    PluginKitTests::Put(sTop + "/application/config/database.php", kDatabase);
    PluginKitTests::Put(
        sTop + "/index.php",
        "<?php\ninclude 'application/config/config.php';\ninclude 'application/config/database.php';\n"
        "$d = $db['default']; $h = $d['hostname']; $port = 3306;\n"
        "if (strpos($h, ':') !== false) { [$h, $port] = explode(':', $h, 2); }\n"
        "$c = mysqli_connect($h, $d['username'], $d['password'], $d['database'], (int) $port);\n"
        "echo \"Emberline site OK\\n\", mysqli_fetch_row(mysqli_query($c, 'SELECT DATABASE()'))[0], "
        "\"\\n\";\n");
}

// Its archive, made below sWork.
inline std::string MakeReleaseZip(const std::string& sWork, const std::string& sName,
                                  const std::string& sMarker)
{
    MakeReleaseTree(sWork + "/" + sName, sMarker);
    return PluginKitTests::ZipOf(sWork, sWork + "/" + sName);
}

} // namespace EmberlineTests
