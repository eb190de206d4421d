#pragma once
// A stub package of the Vellum release layout made at test time (not the CMS): the configuration
// template with "var" and "public" members, a tab, blanks in odd places and a comment after a
// declaration; vellum.sql with "#__" tables, a statement over several lines, a ";" inside a
// string at a line's end, comment lines, a data line starting with "-" and a 4-byte character;
// sample_data.sql; the release file; the installer folder; and a front page that reads the made
// configuration and the database.

#include "Lib/pluginkit/tests/SiteFiles.h"

#include <filesystem>
#include <functional>
#include <string>

namespace VellumTests
{

using PluginKitTests::Put;

// The template as a release ships it, with "var" and "public" members, a tab, blanks in odd
// places and a comment after a declaration; CR LF line ends.
inline const char* const kConfigDist = "<?php\r\n"
                                       "class VEzoder {\r\n"
                                       "\tvar $host = 'localhost';\r\n"
                                       "  public   $user='';\r\n"
                                       "\tpublic $password = ''; // the database user's\r\n"
                                       "\tvar $db = '';\r\n"
                                       "\tpublic $dbprefix = 'jos_';\r\n"
                                       "\tpublic $sitename = 'Vellum!';\r\n"
                                       "\tpublic $secret = 'FBVtggIk5lAzEU9H';\r\n"
                                       "\tpublic $ftp_host = '127.0.0.1';\r\n"
                                       "\tpublic $ftp_port = '21';\r\n"
                                       "\tpublic $ftp_user = '';\r\n"
                                       "\tpublic $ftp_pass = '';\r\n"
                                       "\tpublic $ftp_root = '';\r\n"
                                       "\tpublic $ftp_enable = 0;\r\n"
                                       "\tpublic $tmp_path = '/tmp';\r\n"
                                       "\tpublic $log_path = '/var/logs';\r\n"
                                       "\tpublic $mailfrom = '';\r\n"
                                       "\tpublic $fromname = '';\r\n"
                                       "\tpublic $offline = '0';\r\n"
                                       "}\r\n";

// The tables: a statement over several lines, a ";" inside a string at a line's end, comment
// lines, a data line that starts with "-" and a 4-byte character.
inline std::string VellumSql(bool bRelease25, const std::string& sExtra = {})
{
    return std::string("-- Vellum tables\n"
                       "# the users\n"
                       "CREATE TABLE IF NOT EXISTS `#__users` (\n"
                       "  `id` int NOT NULL,\n"
                       "  `name` varchar(255) NOT NULL,\n"
                       "  `username` varchar(150) NOT NULL,\n"
                       "  `email` varchar(100) NOT NULL,\n"
                       "  `password` varchar(100) NOT NULL,\n") +
           (bRelease25 ? "  `usertype` varchar(25) NOT NULL,\n" : "") +
           "  `block` tinyint NOT NULL,\n"
           "  `sendEmail` tinyint NOT NULL,\n"
           "  `registerDate` datetime NOT NULL,\n"
           "  `lastvisitDate` datetime NOT NULL,\n"
           "  `activation` varchar(100) NOT NULL,\n"
           "  `params` text NOT NULL,\n"
           "  PRIMARY KEY (`id`), UNIQUE KEY `username` (`username`)\n"
           ") DEFAULT CHARSET=utf8mb4;\n"
           "CREATE TABLE IF NOT EXISTS `#__user_usergroup_map` (`user_id` int NOT NULL, `group_id` int NOT "
           "NULL,\n"
           "  PRIMARY KEY (`user_id`, `group_id`)) DEFAULT CHARSET=utf8mb4;\n"
           "CREATE TABLE IF NOT EXISTS `#__content` (`id` int NOT NULL PRIMARY KEY, `n` int NOT NULL,\n"
           "  `title` varchar(200) NOT NULL) DEFAULT CHARSET=utf8mb4;\n"
           "INSERT INTO `#__content` (`id`, `n`, `title`) VALUES\n"
           "(1, 7, 'ends with a semicolon;\n"
           "and goes on'),\n"
           "(2,\n"
           "-5, 'fish \xF0\x9F\x90\x9F');\n" +
           sExtra;
}

inline const char* const kSampleSql =
    "# sample content\n"
    "INSERT INTO `#__content` (`id`, `n`, `title`) VALUES (10, 1, 'Welcome'), (11, 2, "
    "'About us');\n";

// The made site's front page: the site name from the configuration, and the count of articles read
// from the database over the configuration's connection.
inline const char* const kIndexPhp =
    "<?php\ninclude 'configuration.php';\n$c = new VEzoder;\n[$h, $p] = array_pad(explode(':', $c->host), 2, "
    "0);\n"
    "$m = new mysqli($h, $c->user, $c->password, $c->db, (int)$p);\n"
    "$r = $m->query('SELECT COUNT(*) FROM `' . str_replace('`', '``', $c->dbprefix . 'content') . '`');\n"
    "echo $c->sitename, \"\\n\", $r->fetch_row()[0], \"\\n\";\n";

// A stub package of the release layout, zipped (entries under their own names, no top folder).
inline std::string MakePackage(const std::string& sWork, const std::string& sName, bool bRelease25,
                               const std::string& sMarker,
                               const std::function<void(const std::string&)>& fnChange = {})
{
    const std::string sRoot = sWork + "/" + sName;
    std::filesystem::remove_all(sRoot);
    Put(sRoot + "/index.php", kIndexPhp);
    Put(sRoot + "/marker.txt", sMarker);
    Put(sRoot + "/libraries/vellum/version.php",
        std::string("<?php\nclass VVersion {\n    public $RELEASE = '") + (bRelease25 ? "2.5" : "3.4") +
            "';\n}\n");
    Put(sRoot + "/installation/configuration.php-dist", kConfigDist);
    Put(sRoot + "/installation/index.php", "<?php echo 'installer';\n");
    Put(sRoot + "/installation/sql/mysql/vellum.sql", VellumSql(bRelease25));
    Put(sRoot + "/installation/sql/mysql/sample_data.sql", kSampleSql);
    if (fnChange)
        fnChange(sRoot);
    return PluginKitTests::ZipOf(sWork, sRoot);
}

} // namespace VellumTests
