// The site version detection: the major version of a site folder's system.info and the one
// the process keeps, in the order a run meets them (the kept value is the process's own, so the
// cases run as one sequence, starting before any detection).

#include "Plugins/Drupal/Components/DrupalVersion.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

std::wstring Site(const QM::Testing::CTempFolder& folder, const std::string& sName, const char* szInfo)
{
    const std::string sSite = folder.Path() + "/" + sName;
    std::filesystem::create_directories(sSite + "/modules/system");
    if (szInfo)
        std::ofstream(sSite + "/modules/system/system.info", std::ios::binary) << szInfo;
    return Win::FromUtf8(sSite);
}

TEST(DrupalVersion, TheSiteVersionAndTheOneTheProcessKeeps)
{
    EXPECT_EQ(Drupal::GetDetectedDrupalVersion(), -1) << "before any detection";
    QM::Testing::CTempFolder folder("qm_drupal_version");
    const std::wstring sSeven =
        Site(folder, "d7", "name = System\ndescription = Handles general site configuration.\nversion = \"7.22\"\ncore = \"7.x\"\n");
    struct SCase
    {
        const char* szWhat;
        std::wstring sFolder;
        int nAnswer;
        int nKept;
    };
    const SCase aCases[] = {
        {"a Drupal 7 site", sSeven, 7, 7},
        {"the same folder with a trailing /", sSeven + L"/", 7, 7},
        {"a Drupal 6 site, spaces around =", Site(folder, "d6", "version   =\t\"6.35\"\n"), 6, 6},
        {"an empty version first: a later line is not read",
         Site(folder, "empty", "version = \"\"\nversion = \"5.1\"\n"), -1, 6},
        {"no line assigns a version", Site(folder, "none", "name = System\ncore = 7.x\n"), -1, 6},
        {"a Drupal 8 layout (no system.info)", Site(folder, "d8", nullptr), -1, 6},
        {"a folder that does not exist", Win::FromUtf8(folder.Path() + "/nowhere"), -1, 6},
        {"a line ending in CR LF", Site(folder, "crlf", "version = \"7.59\"\r\n"), 7, 7},
    };
    for (const SCase& c : aCases)
    {
        EXPECT_EQ(Drupal::DetectDrupalVersion(c.sFolder), c.nAnswer) << c.szWhat;
        EXPECT_EQ(Drupal::GetDetectedDrupalVersion(), c.nKept) << c.szWhat;
    }
}

} // namespace
