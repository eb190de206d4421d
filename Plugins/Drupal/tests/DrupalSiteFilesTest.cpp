// The site's files as the creators copy them: the template without its Smarty engine, the chosen
// modules (Drupal's own forum replaced whole), removals, links planted in the target or standing in
// the source, the failures listed; the theme finder over real folders in their listing order
// (find(1), which walks as the finder does, gives the expected order); the engine's row in a real
// MariaDB.

#include "Lib/pluginkit/MySqlModule.h"
#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalSiteFiles.h"
#include "Plugins/Drupal/Components/DrupalThemeEngine.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace DrupalSiteFilesTests
{

namespace fs = std::filesystem;
using QM::Testing::CTempFolder;

void Put(const std::string& sPath, const std::string& sBytes)
{
    fs::create_directories(fs::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sBytes;
}

std::string Read(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below the folder: files with their bytes, folders as "/", links as "-> target".
std::map<std::string, std::string> Tree(const std::string& sRoot)
{
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(sRoot); it != fs::recursive_directory_iterator(); ++it)
    {
        const std::string sRelative = fs::relative(it->path(), sRoot).string();
        if (it->is_symlink())
            tree[sRelative] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            tree[sRelative] = "/";
        else
            tree[sRelative] = Read(it->path().string());
    }
    return tree;
}

std::wstring W(const std::string& s) { return Win::FromUtf8(s); }

std::vector<std::string> FailedPaths(const Drupal::SiteFileFailures& aFailures)
{
    std::vector<std::string> a;
    for (const auto& failure : aFailures)
        a.push_back(Win::ToUtf8(failure.sPath));
    return a;
}

// A Drupal 6 template as the plug-in ships it, in small.
void MakeTemplate(const std::string& s)
{
    Put(s + "/index.php", "<?php // front\n");
    Put(s + "/.htaccess", "Options -Indexes\n");
    Put(s + "/sites/default/settings.php", "<?php\n$db_url = 'mysql://username:password@localhost/databasename';\n");
    Put(s + "/modules/forum/forum.module", "<?php // core forum\n");
    Put(s + "/modules/forum/forum.info", "name = Forum\n");
    Put(s + "/themes/garland/page.tpl.php", "<html>\n");
    Put(s + "/themes/engines/phptemplate/phptemplate.engine", "<?php\n");
    Put(s + "/themes/engines/smarty/smarty.engine", "<?php // smarty\n");
    Put(s + "/themes/engines/smarty/plugins/function.x.php", "<?php\n");
    Put(s + "/scripts/run.sh", "#!/bin/sh\n");
    chmod((s + "/scripts/run.sh").c_str(), 0755);
    fs::create_directories(s + "/files/empty");
}

TEST(DrupalSiteFiles, TheTemplateCopyLeavesOutTheSmartyEngineAndReplacesOnlyTheFilesItHas)
{
    CTempFolder root;
    const std::string sTemplate = root.Path() + "/template", sSite = root.Path() + "/site";
    MakeTemplate(sTemplate);
    Put(sSite + "/index.php", "old front page");
    Put(sSite + "/mine.txt", "the user's own");

    Drupal::SiteFileFailures aFailures;
    EXPECT_TRUE(Drupal::CopySiteTemplate(W(sTemplate + "/"), W(sSite + "/"), aFailures));
    EXPECT_TRUE(aFailures.empty()) << FailedPaths(aFailures).front();

    auto expected = Tree(sTemplate);
    for (auto it = expected.begin(); it != expected.end();)
        it = it->first.find("themes/engines/smarty") == 0 ? expected.erase(it) : std::next(it);
    expected["mine.txt"] = "the user's own";
    EXPECT_EQ(Tree(sSite), expected);
    struct stat st{};
    ASSERT_EQ(stat((sSite + "/scripts/run.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "a script keeps its execute bits";

    // The same tree through the plain copy, Smarty included, into a fresh folder.
    const std::string sPlain = root.Path() + "/plain";
    fs::create_directories(sPlain);
    EXPECT_TRUE(Drupal::CopyFolderTree(W(sTemplate + "/"), W(sPlain + "/"), aFailures));
    EXPECT_EQ(Tree(sPlain), Tree(sTemplate));
    EXPECT_TRUE(aFailures.empty());
}

TEST(DrupalSiteFiles, ModulesAreCopiedByTheirExactNameAndForumReplacesTheSitesOwn)
{
    CTempFolder root;
    const std::string sCollection = root.Path() + "/qmmods", sSite = root.Path() + "/site";
    MakeTemplate(sSite);
    Put(sCollection + "/forum/forum.module", "<?php // the collection's forum\n");
    Put(sCollection + "/views/views.module", "<?php // views\n");
    Put(sCollection + "/views/includes/base.inc", "<?php\n");
    Put(sCollection + "/Token/token.module", "<?php // token\n");
    fs::create_directories(sSite + "/sites/all/modules");

    Drupal::SiteFileFailures aFailures;
    Drupal::CopySiteModules(W(sCollection + "/"), W(sSite + "/sites/all/modules/"), W(sSite + "/"),
                            {L"views", L"token", L"forum", L"missing"}, aFailures);
    EXPECT_TRUE(aFailures.empty());
    EXPECT_EQ(Tree(sSite + "/sites/all/modules"), (std::map<std::string, std::string>{
                                                      {"views", "/"},
                                                      {"views/views.module", "<?php // views\n"},
                                                      {"views/includes", "/"},
                                                      {"views/includes/base.inc", "<?php\n"},
                                                  }));
    EXPECT_EQ(Tree(sSite + "/modules/forum"),
              (std::map<std::string, std::string>{{"forum.module", "<?php // the collection's forum\n"}}))
        << "the template's forum.info is gone with the folder it was in";

    // A modules folder outside the site is refused, not written.
    Drupal::CopySiteModules(W(sCollection + "/"), W(root.Path() + "/elsewhere/"), W(sSite + "/"), {L"views"},
                            aFailures);
    EXPECT_EQ(FailedPaths(aFailures), std::vector<std::string>{root.Path() + "/elsewhere/"});
    EXPECT_FALSE(fs::exists(root.Path() + "/elsewhere"));
}

TEST(DrupalSiteFiles, LinksInTheTargetAreNotFollowedLinksInTheSourceAreNotCopiedAndFailuresAreListed)
{
    CTempFolder root;
    const std::string sTemplate = root.Path() + "/template", sSite = root.Path() + "/site";
    const std::string sOutside = root.Path() + "/outside";
    MakeTemplate(sTemplate);
    Put(sOutside + "/precious.txt", "keep");
    fs::create_directory_symlink(sOutside, sTemplate + "/linkeddir");
    fs::create_symlink(sOutside + "/precious.txt", sTemplate + "/linkedfile.txt");
    // Planted in the site before the copy: a folder link where "sites" goes, a file link where
    // "index.php" goes.
    fs::create_directories(sSite);
    fs::create_directory_symlink(sOutside, sSite + "/sites");
    fs::create_symlink(sOutside + "/precious.txt", sSite + "/index.php");

    Drupal::SiteFileFailures aFailures;
    Drupal::CopySiteTemplate(W(sTemplate + "/"), W(sSite + "/"), aFailures);
    EXPECT_EQ(Tree(sOutside), (std::map<std::string, std::string>{{"precious.txt", "keep"}}));
    auto aPaths = FailedPaths(aFailures);
    std::sort(aPaths.begin(), aPaths.end());
    EXPECT_EQ(aPaths, (std::vector<std::string>{sTemplate + "/index.php", sTemplate + "/sites"}));
    EXPECT_FALSE(fs::exists(fs::symlink_status(sSite + "/linkeddir")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(sSite + "/linkedfile.txt")));
    EXPECT_EQ(Read(sSite + "/modules/forum/forum.module"), "<?php // core forum\n") << "the rest was copied";

    // The step's error names every path with its reason.
    try
    {
        Drupal::RaiseSiteFileFailures(L"Copying files", aFailures);
        ADD_FAILURE() << "no error";
    }
    catch (const Drupal::CDrupalExeption& e)
    {
        const std::wstring sMessage = e.GetMessage();
        EXPECT_EQ(sMessage.rfind(L"Critical error: Copying files\n", 0), 0u) << Win::ToUtf8(sMessage);
        for (const auto& failure : aFailures)
            EXPECT_NE(sMessage.find(failure.sPath + L": " + failure.sReason), std::wstring::npos);
    }
    EXPECT_NO_THROW(Drupal::RaiseSiteFileFailures(L"Copying files", {}));

    // Removing the site's tree removes the links themselves, never what they name.
    aFailures.clear();
    fs::create_directories(sSite + "/modules/forum/deep");
    fs::create_directory_symlink(sOutside, sSite + "/modules/forum/deep/out");
    Drupal::DeleteFolderTree(W(sSite + "/"), L"modules", aFailures);
    EXPECT_TRUE(aFailures.empty()) << Win::ToUtf8(aFailures.front().sPath + L": " + aFailures.front().sReason);
    EXPECT_FALSE(fs::exists(sSite + "/modules"));
    EXPECT_EQ(Tree(sOutside), (std::map<std::string, std::string>{{"precious.txt", "keep"}}));
    Drupal::DeleteFolderTree(W(sSite + "/"), L"modules", aFailures);
    EXPECT_TRUE(aFailures.empty()) << "a folder already gone is nothing to do";
    // A path through the planted link is refused.
    Drupal::DeleteFolderTree(W(sSite + "/"), L"sites/default", aFailures);
    EXPECT_EQ(aFailures.size(), 1u);
    EXPECT_EQ(Tree(sOutside), (std::map<std::string, std::string>{{"precious.txt", "keep"}}));
}

// The themes find(1) lists in the finder's order: each folder depth first in listing order.
// bEngine, bAllEngine: whether page templates count in "themes" and in "sites/all/themes".
std::vector<std::string> FindOrder(const std::string& sSite, bool bEngine, bool bAllEngine)
{
    std::vector<std::string> a;
    for (const char* pszFolder : {"themes", "sites/all/themes"})
    {
        if (pszFolder[0] == 's')
            bEngine = bAllEngine;
        if (!fs::is_directory(sSite + "/" + pszFolder))
            continue;
        std::vector<std::wstring> aArgs{L"find", W(pszFolder), L"-type", L"f", L"("};
        aArgs.insert(aArgs.end(), {L"-iname", L"*.theme"});
        if (bEngine)
            aArgs.insert(aArgs.end(), {L"-o", L"-iname", L"page.tpl.php"});
        aArgs.push_back(L")");
        std::string sOut = QM::Testing::RunTool(aArgs, W(sSite));
        for (std::size_t i = 0, j; (j = sOut.find('\n', i)) != std::string::npos; i = j + 1)
        {
            const fs::path path(sSite + "/" + sOut.substr(i, j - i));
            const std::string sName = path.filename().string();
            const bool bTheme = sName.size() > 6 && (sName.substr(sName.size() - 6) == ".theme" ||
                                                     sName.substr(sName.size() - 6) == ".THEME");
            a.push_back((bTheme ? path.stem().string() : path.parent_path().filename().string()) + " @ " +
                        path.parent_path().string());
        }
    }
    return a;
}

TEST(DrupalThemeFinder, ThemeFilesAlwaysAndPageTemplateFoldersWithTheEngineInListingOrder)
{
    CTempFolder root;
    const std::string sSite = root.Path() + "/site";
    Put(sSite + "/themes/bluemarine/page.tpl.php", "<html>");
    Put(sSite + "/themes/chameleon/chameleon.theme", "<?php");
    Put(sSite + "/themes/chameleon/marvin/marvin.THEME", "<?php");
    Put(sSite + "/themes/garland/page.tpl.php", "<html>");
    Put(sSite + "/themes/garland/README", "no dot here");
    Put(sSite + "/sites/all/themes/zen/page.tpl.php", "<html>");
    Put(sSite + "/sites/all/themes/Dark/dark.theme", "<?php");

    Drupal::CDrupalThemeFinder finder;
    auto listed = [&] {
        std::vector<std::string> a;
        for (const auto& theme : finder.Discover(W(sSite + "/")))
            a.push_back(Win::ToUtf8(theme.sName) + " @ " + Win::ToUtf8(theme.sFolder));
        return a;
    };
    // Without the engine file only the ".theme" files count.
    EXPECT_EQ(listed(), FindOrder(sSite, false, false));
    EXPECT_EQ(listed().size(), 3u);
    EXPECT_FALSE(finder.HasPageTemplateEngine());

    // With it in the second folder only: the flag holds for the themes scanned after it.
    Put(sSite + "/sites/all/themes/engines/phptemplate/PHPTemplate.engine", "<?php");
    EXPECT_EQ(listed(), FindOrder(sSite, false, true));
    EXPECT_EQ(listed().size(), 4u);
    EXPECT_TRUE(finder.HasPageTemplateEngine());

    // In the first folder it lets every page template count.
    Put(sSite + "/themes/engines/phptemplate/phptemplate.engine", "<?php");
    EXPECT_EQ(listed(), FindOrder(sSite, true, true));
    EXPECT_EQ(listed().size(), 6u);

    EXPECT_TRUE(finder.Discover(W(root.Path() + "/nothing/")).empty());
}

TEST(DrupalThemeFinder, TheSmartyEngineComesFromEitherEngineFolderOrNotAtAll)
{
    for (const char* pszEngine : {"themes/engines/smarty", "sites/all/themes/engines/smarty"})
    {
        SCOPED_TRACE(pszEngine);
        CTempFolder root;
        const std::string sSource = root.Path() + "/source", sSite = root.Path() + "/site";
        Put(sSource + "/" + pszEngine + "/smarty.engine", "<?php // engine");
        Put(sSource + "/" + pszEngine + "/plugins/modifier.x.php", "<?php");
        fs::create_directories(sSite + "/" + fs::path(pszEngine).parent_path().string());
        Drupal::SiteFileFailures aFailures;
        Drupal::InstallSmartyEngine(W(sSource + "/"), W(sSite + "/"), aFailures);
        EXPECT_TRUE(aFailures.empty());
        EXPECT_EQ(Tree(sSite + "/" + pszEngine), Tree(sSource + "/" + pszEngine));
    }
    CTempFolder root;
    Drupal::SiteFileFailures aFailures;
    fs::create_directories(root.Path() + "/site");
    Drupal::InstallSmartyEngine(W(root.Path() + "/source/"), W(root.Path() + "/site/"), aFailures);
    EXPECT_TRUE(aFailures.empty());
    EXPECT_TRUE(Tree(root.Path() + "/site").empty());
}

QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

TEST(DrupalThemeEngine, TheEnginesRowGoesIntoTheSystemTableAndAMissingTableGivesTheServersText)
{
    ASSERT_TRUE(Server().IsRunning());
    Server().Sql("CREATE DATABASE qm_engine_site;\nCREATE TABLE qm_engine_site.`system` (filename VARCHAR(255), "
                 "name VARCHAR(255), type VARCHAR(255), description VARCHAR(255), status INT, throttle INT, "
                 "bootstrap INT, schema_version INT, weight INT);\nCREATE DATABASE qm_engine_bare;");
    QM::PluginKit::CMySqlProvisioner connection;
    connection.Connect(W(Server().Address()), static_cast<unsigned>(Server().Port()), L"qm_admin",
                       W(Server().AdminPassword()));
    connection.SelectDatabase(L"qm_engine_site");
    Drupal::RegisterThemeEngine(true, connection);
    Drupal::RegisterThemeEngine(false, connection);
    EXPECT_EQ(Server().Sql("SELECT filename, name, type FROM qm_engine_site.`system` ORDER BY name;"),
              "themes/engines/phptemplate/phptemplate.engine\tphptemplate\ttheme_engine\n"
              "themes/engines/smarty/smarty.engine\tsmarty\ttheme_engine\n");

    connection.SelectDatabase(L"qm_engine_bare");
    try
    {
        Drupal::RegisterThemeEngine(true, connection);
        ADD_FAILURE() << "no error";
    }
    catch (const Drupal::CDrupalExeption& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Set engine error:: Table 'qm_engine_bare.system' doesn't exist");
    }
    Server().Sql("DROP DATABASE qm_engine_site;\nDROP DATABASE qm_engine_bare;");
}

} // namespace DrupalSiteFilesTests
