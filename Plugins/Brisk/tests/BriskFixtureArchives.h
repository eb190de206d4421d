#pragma once
// For the creator's framework tests: stub releases of the three templates' layouts packed with the
// real tar program at run time from small trees of the test's own, and a tree's listing.

#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/RunTool.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace BriskFrameworkTests
{

namespace fs = std::filesystem;
using PluginKitTests::Put;
using PluginKitTests::Read;
using VS = std::vector<std::string>;

// Every path below sRoot, relative, sorted; folders end in "/".
inline VS Tree(const std::string& sRoot)
{
    VS a;
    std::error_code error;
    if (!fs::exists(sRoot, error))
        return a;
    for (auto it = fs::recursive_directory_iterator(sRoot, error); it != fs::recursive_directory_iterator(); ++it)
    {
        std::string s = fs::relative(it->path(), sRoot).string();
        if (it->is_directory() && !it->is_symlink())
            s += "/";
        a.push_back(s);
    }
    std::sort(a.begin(), a.end());
    return a;
}

// The generator of the 1.1 stub: given "webapp <folder>" it records its arguments, writes the
// application's entry, its configuration with a 'db' entry and its console script, prints its
// steps and exits 0; the exit code and a pause come from the stub's variant.
inline std::string Brisk1Generator(int nExit, int nSleep)
{
    return R"PHP(<?php
$record = implode("\n", $argv);
if (($argv[1] ?? '') !== 'webapp' || !isset($argv[2])) { fwrite(STDERR, "usage: briskc webapp <folder>\n"); exit(1); }
$f = $argv[2];
file_put_contents($f . '/generator-args', $record);
file_put_contents($f . '/generator-pid', getmypid());
echo "Creating the application in $f\n";
)PHP" + std::string(nSleep > 0 ? "$c = proc_open(['sleep', '300'], [], $pipes); file_put_contents($f . '/child-pid', proc_get_status($c)['pid']); sleep(" + std::to_string(nSleep) + ");\n" : "") +
           R"PHP(@mkdir($f . '/protected/config', 0755, true);
file_put_contents($f . '/protected/briskc.php', "<?php // the application's console\n");
file_put_contents($f . '/protected/config/main.php', "<?php\nreturn array(\n\t'components'=>array(\n\t\t'db'=>array(\n\t\t\t'connectionString' => 'sqlite:app.db',\n\t\t),\n\t),\n);\n");
file_put_contents($f . '/index.php', "<?php\n\$c = require __DIR__ . '/protected/config/main.php';\n\$d = \$c['components']['db'];\npreg_match('/host=([^;]*);dbname=(.*)/', \$d['connectionString'], \$m);\n[\$h, \$p] = array_pad(explode(':', \$m[1]), 2, 3306);\n\$db = new mysqli(\$h, \$d['username'], \$d['password'], \$m[2], (int)\$p);\necho 'brisk-site-ready ', \$db->query('SELECT DATABASE()')->fetch_row()[0];\n");
echo "The application is ready\n";
exit()PHP" + std::to_string(nExit) + ");\n";
}

// Small trees of the three templates' layouts, packed with tar at run time.
class CFixtureArchives
{
public:
    explicit CFixtureArchives(const std::string& sWork) : m_sWork(sWork) {}

    // "brisk-1.1.99/framework/briskc.php" and a framework file; the marker in framework/VERSION.
    std::string Brisk1(const std::string& sName, const std::string& sMarker, int nExit = 0, int nSleep = 0)
    {
        const std::string sTree = Fresh(sName);
        Put(sTree + "/brisk-1.1.99/framework/briskc.php", Brisk1Generator(nExit, nSleep));
        Put(sTree + "/brisk-1.1.99/framework/base/CApplication.php", "<?php class CApplication {}\n");
        Put(sTree + "/brisk-1.1.99/framework/VERSION", sMarker);
        Put(sTree + "/brisk-1.1.99/README", "Brisk 1.1.99\n");
        return Pack(sTree, sName, "czf", {"brisk-1.1.99"});
    }
    // "brisk-basic/config/web.php", "config/db.php", "web/index.php"; the marker in VERSION.
    std::string Basic(const std::string& sName, const std::string& sMarker)
    {
        const std::string sTree = Fresh(sName);
        fs::copy(fs::path(QM_BRISK_TEMPLATES) / "basic", sTree + "/basic", fs::copy_options::recursive);
        Put(sTree + "/basic/web/index.php", "<?php echo 'basic';\n");
        Put(sTree + "/basic/VERSION", sMarker);
        return Pack(sTree, sName, "czf", {"basic"});
    }
    // "brisk-advanced/init", a stub that counts its runs and writes the two local configurations.
    std::string Advanced(const std::string& sName)
    {
        const std::string sTree = Fresh(sName);
        Put(sTree + "/advanced/init",
            "<?php\n$runs = (int)@file_get_contents('init-runs') + 1;\nfile_put_contents('init-runs', $runs);\n"
            "echo \"Initializing the development environment\\n\";\n"
            "foreach (['frontend', 'common'] as $part) {\n"
            "  @mkdir(\"$part/config\", 0755, true);\n"
            "  copy(__DIR__ . \"/environments/$part-main-local.php\", \"$part/config/main-local.php\");\n}\n");
        fs::create_directories(sTree + "/advanced/environments");
        fs::copy_file(fs::path(QM_BRISK_TEMPLATES) / "advanced/frontend/config/main-local.php",
                      sTree + "/advanced/environments/frontend-main-local.php");
        fs::copy_file(fs::path(QM_BRISK_TEMPLATES) / "advanced/common/config/main-local.php",
                      sTree + "/advanced/environments/common-main-local.php");
        return Pack(sTree, sName, "czf", {"advanced"});
    }
    // A tree packed as it stands (each of aTop a member path below sTree).
    std::string Pack(const std::string& sTree, const std::string& sName, const std::string& sFlags,
                     const VS& aTop, bool bAbsoluteNames = false)
    {
        const std::string sArchive = m_sWork + "/" + sName;
        std::vector<std::wstring> aArgs = {L"tar", Win::FromUtf8("-" + sFlags), Win::FromUtf8(sArchive)};
        if (bAbsoluteNames)
            aArgs.insert(aArgs.begin() + 1, L"-P");
        for (const std::string& s : aTop)
            aArgs.push_back(Win::FromUtf8(s));
        QM::Testing::RunTool(aArgs, Win::FromUtf8(sTree));
        return sArchive;
    }
    std::string Fresh(const std::string& sName)
    {
        const std::string sTree = m_sWork + "/tree-" + sName;
        fs::remove_all(sTree);
        fs::create_directories(sTree);
        return sTree;
    }

private:
    std::string m_sWork;
};

} // namespace BriskFrameworkTests
