// Which folders are Vellum sites, the release their files name, and the factory methods' return
// classes of the function-types table, over real files.

#include "Plugins/Vellum/Components/VellumDocManager.h"
#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

void Write(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}

TEST(VellumDetect, SiteFolders)
{
    struct SCase
    {
        const char* szWhat;
        std::vector<std::string> aFiles;
        bool bSite;
    };
    const SCase aCases[] = {
        {"libraries/vellum only", {"libraries/vellum/loader.php"}, true},
        {"libraries/vellum as a file", {"libraries/vellum"}, true},
        {"vellum.xml only", {"vellum.xml"}, true},
        {"neither, but configuration.php", {"configuration.php", "index.php"}, false},
        {"libraries without vellum", {"libraries/other/x.php", "vellum.xml.bak"}, false},
    };
    for (const SCase& c : aCases)
    {
        QM::Testing::CTempFolder folder("qm_vellum_site");
        for (const std::string& sFile : c.aFiles)
            Write(folder.Path() + "/" + sFile, "<?php\n");
        EXPECT_EQ(Vellum::IsVellumSiteFolder(Win::FromUtf8(folder.Path())), c.bSite) << c.szWhat;
        EXPECT_EQ(Vellum::IsVellumSiteFolder(Win::FromUtf8(folder.Path() + "/")), c.bSite) << c.szWhat << " (trailing /)";
    }
    EXPECT_FALSE(Vellum::IsVellumSiteFolder(L""));
}

TEST(VellumDetect, ReleaseOfTheVersionFiles)
{
    struct SCase
    {
        const char* szWhat;
        const char* szVersionPhp; // null: no version.php
        const char* szVellumXml;  // null: no vellum.xml
        const wchar_t* szRelease;
    };
    const SCase aCases[] = {
        {"single quotes", "<?php\nclass VVersion {\n  var $RELEASE = '1.5';\n  var $DEV_LEVEL = '26';\n}\n", nullptr, L"1.5"},
        {"double quotes, no blanks", "<?php\n$RELEASE=\"3.4\";\n", "<version>9.9</version>\n", L"3.4"},
        {"the first matching line", "<?php\n// $RELEASE is set below\n$RELEASE = '2.5';\n$RELEASE = '2.6';\n", nullptr, L"2.5"},
        {"a class constant: no release, vellum.xml not read", "<?php\nclass V { const RELEASE = '3.0'; }\n",
         "<version>3.0</version>\n", L""},
        {"no version.php: vellum.xml", nullptr, "<?xml version=\"1.0\"?>\n<install>\n  <version>3.4.1</version>\n</install>\n",
         L"3.4.1"},
        {"neither file", nullptr, nullptr, L""},
        {"vellum.xml without a version line", nullptr, "<install><name>x</name></install>\n", L""},
    };
    for (const SCase& c : aCases)
    {
        QM::Testing::CTempFolder folder("qm_vellum_release");
        if (c.szVersionPhp)
            Write(folder.Path() + "/libraries/vellum/version.php", c.szVersionPhp);
        if (c.szVellumXml)
            Write(folder.Path() + "/vellum.xml", c.szVellumXml);
        EXPECT_EQ(Vellum::DetectVellumVersion(Win::FromUtf8(folder.Path())), c.szRelease) << c.szWhat;
        EXPECT_EQ(Vellum::GetVellumVersion(), c.szRelease) << c.szWhat;
        // A folder with a trailing "/" reads the same files.
        EXPECT_EQ(Vellum::DetectVellumVersion(Win::FromUtf8(folder.Path() + "/")), c.szRelease) << c.szWhat;
    }
}

TEST(VellumDetect, CachedReleaseOutlivesTheFolder)
{
    {
        QM::Testing::CTempFolder folder("qm_vellum_release");
        Write(folder.Path() + "/libraries/vellum/version.php", "<?php\n$RELEASE = '3.4';\n");
        EXPECT_EQ(Vellum::DetectVellumVersion(Win::FromUtf8(folder.Path())), L"3.4");
    }
    EXPECT_EQ(Vellum::GetVellumVersion(), L"3.4");
}

TEST(VellumFuncTypes, ReturnTypesOfTheTable)
{
    QM::Testing::CTempFolder folder("qm_vellum_types");
    Write(folder.Path() + "/vellum_ac.xml",
          "<?xml version=\"1.0\"?>\n<vellum>\n"
          "  <func class=\"DAvozadu\" name=\"getUser\" ret=\"JUser\"/>\n"
          "  <func class=\"DAvozadu\" name=\"getUser\" ret=\"JOther\"/>\n"
          "  <group><func class=\"DAvozadu\" name=\"getDbo\" ret=\"JDatabase\">text</func></group>\n"
          "  <func class=\"JRequest\" name=\"getVar\"/>\n"
          "  <method class=\"DAvozadu\" name=\"getMenu\" ret=\"JMenu\"/>\n"
          "</vellum>\n");
    Vellum::CVellumFuncTypesLoader loader;
    loader.SetSource(Win::FromUtf8(folder.Path() + "/vellum_ac.xml"));
    EXPECT_FALSE(loader.IsLoaded());
    // A lookup on the unread table reads it first.
    EXPECT_EQ(loader.GetReturnType(L"DAvozadu", L"getUser"), L"JUser") << "the first of two duplicates";
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_EQ(loader.GetReturnType(L"davozadu", L"getUser"), L"") << "classes are matched exactly";
    EXPECT_EQ(loader.GetReturnType(L"DAvozadu", L"getuser"), L"");
    EXPECT_EQ(loader.GetReturnType(L"DAvozadu", L"getDbo"), L"JDatabase") << "nesting does not matter";
    EXPECT_EQ(loader.GetReturnType(L"JRequest", L"getVar"), L"") << "no ret: unknown";
    EXPECT_EQ(loader.GetReturnType(L"DAvozadu", L"getMenu"), L"") << "only func elements count";
    // A second load reads nothing more.
    loader.LoadFuncTypes();
    EXPECT_EQ(loader.GetReturnType(L"DAvozadu", L"getUser"), L"JUser");
}

TEST(VellumFuncTypes, BrokenOrMissingTableKeepsWhatCameBefore)
{
    QM::Testing::CTempFolder folder("qm_vellum_types");
    Write(folder.Path() + "/broken.xml", "<vellum>\n<func class=\"A\" name=\"f\" ret=\"R\"/>\n<func class=\"B\" name=");
    Vellum::CVellumFuncTypesLoader broken;
    broken.SetSource(Win::FromUtf8(folder.Path() + "/broken.xml"));
    broken.LoadFuncTypes();
    EXPECT_EQ(broken.GetReturnType(L"A", L"f"), L"R");
    EXPECT_EQ(broken.GetReturnType(L"B", L"f"), L"");
    Vellum::CVellumFuncTypesLoader missing;
    missing.SetSource(Win::FromUtf8(folder.Path() + "/none.xml"));
    EXPECT_EQ(missing.GetReturnType(L"DAvozadu", L"getUser"), L"");
    EXPECT_TRUE(missing.IsLoaded());
}

TEST(VellumFuncTypes, ShippedTableRows)
{
    Vellum::CVellumFuncTypesLoader loader;
    loader.SetSource(Win::FromUtf8(QM_VELLUM_DATA_FOLDER "/vellum_ac.xml"));
    EXPECT_EQ(loader.GetReturnType(L"DAvozadu", L"getUser"), L"JUser");
    EXPECT_EQ(loader.GetReturnType(L"DAvozadu", L"getDbo"), L"JDatabase");
    EXPECT_EQ(loader.GetReturnType(L"DAvozadu", L"getDocument"), L"JDocument");
}

} // namespace
