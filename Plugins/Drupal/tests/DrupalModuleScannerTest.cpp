// The module scanner over real site folders: which files count as modules, the names, paths and
// descriptions of their records, their order, and the reading of ".info" files.

#include "Plugins/Drupal/Components/DrupalModuleScanner.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

using Drupal::CDrupalModuleScanner;
using Drupal::SDrupalModuleInfo;

class CSite
{
public:
    explicit CSite(const std::string& sSub = "site") : m_sSub(sSub), m_sRoot(m_folder.Path() + "/" + sSub) {}
    void Write(const std::string& sRelative, const std::string& sText = "") const { m_folder.Write(m_sSub + "/" + sRelative, sText); }
    std::string Native(const std::string& sRelative) const { return m_sRoot + "/" + sRelative; }
    std::wstring Folder() const { return Win::FromUtf8(m_sRoot); }

private:
    QM::Testing::CTempFolder m_folder{"qm_drupal_modscan"};
    std::string m_sSub;
    std::string m_sRoot;
};

std::vector<std::wstring> Names(const std::vector<SDrupalModuleInfo>& aRecords)
{
    std::vector<std::wstring> aNames;
    for (const SDrupalModuleInfo& record : aRecords)
        aNames.push_back(record.sName);
    return aNames;
}

TEST(DrupalModuleScan, OnlyContributedModuleFilesWithADescriptionBesideThemAreListed)
{
    CSite site;
    // Core modules in any case of letters, each with its description.
    for (const char* szCore : {"block/block", "filter/Filter", "node/Node", "system/SYSTEM", "user/user", "update/update",
                               "watchdog/watchdog"})
    {
        site.Write(std::string("modules/") + szCore + ".module", "<?php\n");
        site.Write(std::string("modules/") + szCore + ".info", "description = core\n");
    }
    CDrupalModuleScanner scanner;
    EXPECT_TRUE(scanner.ScanSite(site.Folder()).empty()) << "core modules only";

    site.Write("modules/mymod/mymod.module", "<?php\n");
    EXPECT_TRUE(scanner.ScanSite(site.Folder()).empty()) << "no mymod.info beside it";
    site.Write("modules/mymod/mymod.info", "name = My Mod\ndescription = Does Things For You.\n");
    // Not modules: ".module" twice, in the middle, or with a longer ending; a folder named like one.
    for (const char* szOther : {"x.module.module", "y.module.bak", "z.modules"})
    {
        site.Write(std::string("modules/mymod/") + szOther, "<?php\n");
        site.Write(std::string("modules/mymod/") + std::string(szOther).substr(0, 1) + ".info", "description = no\n");
    }
    std::filesystem::create_directories(site.Native("modules/mymod/w.module"));
    site.Write("modules/mymod/w.info", "description = no\n");
    ASSERT_EQ(scanner.ScanSite(site.Folder()).size(), 1u);
    EXPECT_EQ(scanner.GetRecords()[0],
              (SDrupalModuleInfo{L"mymod", L"modules/mymod/mymod.module", L"does things for you.", {}}));

    // A mixed-case module with a mixed-case description file; a description that is a folder
    // lists the module without a description; a pipe of that name is not read (it would block).
    site.Write("modules/Other/OtherMod.module", "<?php\n");
    site.Write("modules/Other/OtherMod.INFO", "Description = Second\n");
    site.Write("modules/dirinfo/dirinfo.module", "<?php\n");
    std::filesystem::create_directories(site.Native("modules/dirinfo/dirinfo.info"));
    site.Write("modules/piped/piped.module", "<?php\n");
    ASSERT_EQ(::mkfifo(site.Native("modules/piped/piped.info").c_str(), 0600), 0);
    std::map<std::wstring, SDrupalModuleInfo> byName;
    for (const SDrupalModuleInfo& record : scanner.ScanSite(site.Folder()))
        byName[record.sName] = record;
    ASSERT_EQ(byName.size(), 4u);
    EXPECT_EQ(byName[L"othermod"], (SDrupalModuleInfo{L"othermod", L"modules/Other/OtherMod.module", L"second", {}}));
    EXPECT_EQ(byName[L"mymod"].sPath, L"modules/mymod/mymod.module");
    EXPECT_EQ(byName[L"dirinfo"], (SDrupalModuleInfo{L"dirinfo", L"modules/dirinfo/dirinfo.module", L"", {}}));
    EXPECT_EQ(byName[L"piped"].sDescription, L"");
    EXPECT_EQ(scanner.ScanSite(site.Folder() + L"/nowhere").size(), 0u) << "a folder that does not exist";
}

TEST(DrupalModuleScan, RecordPathsStartAtTheFirstModulesComponentAndTheSiteTreeComesSecond)
{
    // The site folder's own path holds a "modules" component, and a "mymodules" one that is no such
    // component.
    CSite site("modules/mymodules/site");
    site.Write("sites/all/modules/contrib/views/views.module", "<?php\n");
    site.Write("sites/all/modules/contrib/views/views.info", "description = Views\n");
    site.Write("modules/pack/a/a.module", "<?php\n");
    site.Write("modules/pack/a/a.info", "");
    site.Write("modules/pack/b/b.module", "<?php\n");
    site.Write("modules/pack/b/b.info", "");
    site.Write("modules/solo/solo.module", "<?php\n");
    site.Write("modules/solo/solo.info", "");
    site.Write("modules/other/other.module", "<?php\n");
    site.Write("modules/other/other.info", "");
    CDrupalModuleScanner scanner;
    const std::vector<SDrupalModuleInfo>& aRecords = scanner.ScanSite(site.Folder());
    ASSERT_EQ(aRecords.size(), 5u);
    EXPECT_EQ(aRecords.back().sName, L"views") << "sites/all/modules after modules";
    EXPECT_EQ(aRecords.back().sPath, L"modules/mymodules/site/sites/all/modules/contrib/views/views.module");
    for (const SDrupalModuleInfo& record : aRecords)
        EXPECT_EQ(record.sPath.rfind(L"modules/mymodules/site/", 0), 0u) << Win::ToUtf8(record.sPath);
    // Depth first: the two modules of "pack" come one after the other, wherever the file system
    // puts that folder among its neighbours.
    const std::vector<std::wstring> aNames = Names(aRecords);
    const auto itA = std::find(aNames.begin(), aNames.end(), L"a");
    const auto itB = std::find(aNames.begin(), aNames.end(), L"b");
    ASSERT_NE(itA, aNames.end());
    ASSERT_NE(itB, aNames.end());
    EXPECT_EQ(std::abs(itA - itB), 1) << "a and b are found together";

    // Without a "modules" component above it the path starts at the site's own "modules".
    CSite plain;
    plain.Write("sites/all/modules/views/views.module", "<?php\n");
    plain.Write("sites/all/modules/views/views.info", "");
    ASSERT_EQ(scanner.ScanSite(plain.Folder()).size(), 1u);
    EXPECT_EQ(scanner.GetRecords()[0].sPath, L"modules/views/views.module");
}

TEST(DrupalModuleScan, AFolderLinkedBackUpTheTreeIsScannedOnce)
{
    CSite site;
    site.Write("modules/mymod/mymod.module", "<?php\n");
    site.Write("modules/mymod/mymod.info", "");
    std::filesystem::create_directory_symlink("..", site.Native("modules/mymod/up"));
    std::filesystem::create_directories(site.Native("sites/all"));
    std::filesystem::create_directory_symlink(site.Native("modules"), site.Native("sites/all/modules"));
    CDrupalModuleScanner scanner;
    EXPECT_EQ(Names(scanner.ScanSite(site.Folder())), std::vector<std::wstring>{L"mymod"});
}

TEST(DrupalModuleScan, InfoFileLines)
{
    CSite site;
    site.Write("x.info", "name = X\r\n"
                         "   Description  =  My Module  \r\n"
                         "empty =\n"
                         "; description = a comment\n"
                         "\n"
                         "no equals sign here\n"
                         "package = \"Quoted Value\"\n"
                         "core=7.x\n"
                         "dependencies[] = views\n"
                         "dependencies[] = ctools\n"
                         "note = a = b\n"
                         "key=a=b\n"
                         "url=http://example.org/?a=b\n"
                         "a=b = c\n"
                         "  = orphan\n"
                         "UPPER = ÄÖÜ Straße\n"
                         "version = 1\n"
                         "version = 2");
    const std::map<std::wstring, std::wstring> expected{
        {L"name", L"x"},
        {L"description", L"my module  "},
        {L"empty", L""},
        {L"package", L"\"quoted value\""},
        {L"core", L"7.x"},
        {L"dependencies[]", L"ctools"},
        {L"note", L"a = b"},
        {L"key", L"a=b"},
        {L"url", L"http://example.org/?a=b"},
        {L"a", L"b = c"},
        {L"", L"orphan"},
        {L"upper", L"äöü straße"},
        {L"version", L"2"},
    };
    EXPECT_EQ(CDrupalModuleScanner::ReadInfoFile(Win::FromUtf8(site.Native("x.info"))), expected);

    site.Write("two.info", "description = First\ndescription = Second\n");
    EXPECT_EQ(CDrupalModuleScanner::ReadInfoFile(Win::FromUtf8(site.Native("two.info"))),
              (std::map<std::wstring, std::wstring>{{L"description", L"second"}}));
    EXPECT_TRUE(CDrupalModuleScanner::ReadInfoFile(Win::FromUtf8(site.Native("missing.info"))).empty());

    // A long line is one pass, not a recursion per character.
    site.Write("long.info", "description = " + std::string(2'000'000, 'x') + "\n" + std::string(1'000'000, ' ') + "k=v\n");
    const auto info = CDrupalModuleScanner::ReadInfoFile(Win::FromUtf8(site.Native("long.info")));
    EXPECT_EQ(info.at(L"description").size(), 2'000'000u);
    EXPECT_EQ(info.at(L"k"), L"v");
}

TEST(DrupalModuleScan, CoreNamesInOrderAndMatchedInAnyCase)
{
    const CDrupalModuleScanner scanner;
    EXPECT_EQ(scanner.GetCoreModules(),
              (std::vector<std::wstring>{L"block", L"filter", L"node", L"system", L"user", L"update", L"watchdog"}));
    EXPECT_TRUE(scanner.IsCoreModule(L"Node"));
    EXPECT_TRUE(scanner.IsCoreModule(L"WATCHDOG"));
    EXPECT_FALSE(scanner.IsCoreModule(L"nodes"));
    EXPECT_FALSE(scanner.IsCoreModule(L""));
}

} // namespace
