// Telling a framework's folder and release by its marker file, and finding names ignoring case.

#include "Lib/pluginkit/FrameworkDetect.h"
#include "Lib/pluginkit/PluginException.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

void Write(const std::string& sPath, const std::string& sText)
{
    fs::create_directories(fs::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

// The Drupal rule: "modules\system\system.info", the first line assigning a version decides.
QM::PluginKit::SVersionMarker DrupalMarker()
{
    return {L"modules\\system\\system.info", LR"re(version\s*=\s*"([^"]*)")re", -1};
}

TEST(FrameworkDetect, TheFirstVersionLineOfTheMarkerGivesTheMajorRelease)
{
    struct SCase
    {
        const char* pszName;
        const char* pszFile; // null: no marker file
        int nMajor;
    };
    const SCase aCases[] = {
        {"version 7.22", "name = System\nversion = \"7.22\"\ncore = 7.x\n", 7},
        {"Windows line ends", "name = System\r\nversion=\"6.35\"\r\n", 6},
        {"two digits", "version = \"10.1\"\n", 10},
        {"empty version, a later line not read", "version = \"\"\nversion = \"7.1\"\n", -1},
        {"no version line", "name = System\ncore = 7.x\n", -1},
        {"a version that starts with no digit", "version = \"VERSION\"\n", -1},
        {"no line end at the end", "core = 6.x\nversion = \"6.2\"", 6},
        {"missing file", nullptr, -1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        QM::Testing::CTempFolder site("qm_site");
        if (c.pszFile)
            Write(site.Path() + "/modules/system/system.info", c.pszFile);
        EXPECT_EQ(QM::PluginKit::DetectMajorVersion(site.W(), DrupalMarker()), c.nMajor);
        // The folder given with a trailing "/" reads the same file.
        EXPECT_EQ(QM::PluginKit::DetectMajorVersion(site.W() + L"/", DrupalMarker()), c.nMajor);
    }
}

TEST(FrameworkDetect, TheMarkerIsFoundIgnoringCaseAndAPresenceMarkerNeedsNoPattern)
{
    QM::Testing::CTempFolder site("qm_site");
    Write(site.Path() + "/Modules/SYSTEM/System.Info", "version = \"7.0\"\n");
    EXPECT_EQ(QM::PluginKit::DetectMajorVersion(site.W(), DrupalMarker()), 7);
    Write(site.Path() + "/core/lib/Drupal.php", "<?php\n");
    EXPECT_EQ(QM::PluginKit::DetectMajorVersion(site.W(), {L"core/lib/drupal.php", L"", 8}), 8);
    EXPECT_EQ(QM::PluginKit::DetectMajorVersion(site.W(), {L"core/lib", L"", 8}), -1) << "a folder is no marker file";
    EXPECT_THROW(QM::PluginKit::DetectMajorVersion(site.W(), {L"Modules/SYSTEM/System.Info", L"(", -1}),
                 QM::PluginKit::CPluginException);
}

TEST(FrameworkDetect, FindNoCaseTakesTheFoldersOwnEntriesOnly)
{
    QM::Testing::CTempFolder root("qm_nocase");
    const std::string sModule = root.Path() + "/module";
    Write(sModule + "/MyMod.INFO", "name = My module\n");
    EXPECT_EQ(QM::PluginKit::FindNoCase(Win::FromUtf8(sModule), L"mymod.info"), Win::FromUtf8(sModule + "/MyMod.INFO"));
    EXPECT_EQ(QM::PluginKit::FindNoCase(Win::FromUtf8(sModule), L"MyMod.INFO"), Win::FromUtf8(sModule + "/MyMod.INFO"));
    EXPECT_EQ(QM::PluginKit::FindNoCase(Win::FromUtf8(sModule), L"other.info"), L"");
    EXPECT_EQ(QM::PluginKit::FindNoCase(Win::FromUtf8(root.Path() + "/none"), L"mymod.info"), L"");
    // The exact name wins over one that differs only in case.
    Write(sModule + "/mymod.info", "name = exact\n");
    EXPECT_EQ(QM::PluginKit::FindNoCase(Win::FromUtf8(sModule), L"mymod.info"), Win::FromUtf8(sModule + "/mymod.info"));

    // A link to a file outside the folder is not the folder's entry; one inside it is.
    const std::string sSite = root.Path() + "/site";
    Write(root.Path() + "/outside/secret.info", "version = \"9.9\"\n");
    fs::create_directories(sSite);
    fs::create_symlink(root.Path() + "/outside/secret.info", sSite + "/Theme.info");
    EXPECT_EQ(QM::PluginKit::FindNoCase(Win::FromUtf8(sSite), L"theme.info"), L"");
    EXPECT_EQ(QM::PluginKit::FindNoCase(Win::FromUtf8(sSite), L"Theme.info"), L"");
    Write(sSite + "/real.info", "x = 1\n");
    fs::create_symlink(sSite + "/real.info", sSite + "/Alias.INFO");
    EXPECT_EQ(QM::PluginKit::FindNoCase(Win::FromUtf8(sSite), L"alias.info"), Win::FromUtf8(sSite + "/Alias.INFO"));
    // Nor does a marker reached through such a link count.
    fs::create_directories(sSite + "/modules");
    fs::create_directory_symlink(root.Path() + "/outside", sSite + "/modules/system");
    fs::rename(root.Path() + "/outside/secret.info", root.Path() + "/outside/system.info");
    EXPECT_EQ(QM::PluginKit::DetectMajorVersion(Win::FromUtf8(sSite), DrupalMarker()), -1);
}

TEST(FrameworkDetect, IniLinesGiveTheirKeysAndValuesAsWritten)
{
    QM::Testing::CTempFolder folder("qm_ini");
    const std::string sPath = folder.Path() + "/mymod.info";
    Write(sPath, "\xEF\xBB\xBF; a comment\n"
                 "name = \"My m\xC3\xB6" "dule\"\r\n"
                 "description=Does = things\n"
                 "\n"
                 "# another comment\n"
                 "dependencies[] = views\n"
                 "no equals sign here\n"
                 " = no key\n"
                 "odd = caf\xE9\n"
                 "  core   =   7.x  ");
    using VP = std::vector<std::pair<std::wstring, std::wstring>>;
    const VP expected{{L"name", L"My m\u00F6dule"},
                      {L"description", L"Does = things"},
                      {L"dependencies[]", L"views"},
                      {L"odd", Win::FromUtf8("caf\xE9")},
                      {L"core", L"7.x"}};
    const VP found = QM::PluginKit::ReadIniLines(Win::FromUtf8(sPath));
    EXPECT_EQ(found, expected);
    // The byte that is no UTF-8 comes back as itself.
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(Win::ToUtf8(found[3].second), "caf\xE9");
    EXPECT_TRUE(QM::PluginKit::ReadIniLines(Win::FromUtf8(folder.Path() + "/none.info")).empty());
}

} // namespace
