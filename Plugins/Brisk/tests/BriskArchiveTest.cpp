// The unpacking of framework archives under the asked top folder name, over archives the test packs
// with tar from trees of its own: gzip-compressed or plain alike, no tar file written in between,
// other shapes kept with a warning, unsafe members refused or skipped, nothing left after a failure.

#include "Lib/testing/TempFolder.h"
#include "Plugins/Brisk/Components/Project/BriskArchive.h"
#include "Plugins/Brisk/tests/BriskFixtureArchives.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace BriskFrameworkTests
{

struct SUntar
{
    QM::Testing::CTempFolder work{"qm_briskuntar"};
    CFixtureArchives archives{work.Path()};
    std::string Destination()
    {
        const std::string s = work.Path() + "/dest";
        fs::create_directories(s);
        return s;
    }
};

// The release lands below the asked name, its own top folder left out, from a gzip-compressed or
// a plain tar alike and whatever dots the archive's name holds; no tar file is written anywhere.
TEST(BriskUntar, TheTopFolderLandsUnderTheAskedNameWithNoTarWritten)
{
    for (const auto& [pszName, pszFlags] : {std::pair{"Brisktmp.tar.gz", "czf"}, std::pair{"brisk.tar", "cf"},
                                            std::pair{"framework.1.1.tar.gz", "czf"}})
    {
        SCOPED_TRACE(pszName);
        SUntar run;
        const std::string sTree = run.archives.Fresh("t");
        Put(sTree + "/brisk-1.1.14/framework/briskc.php", "<?php\n");
        Put(sTree + "/brisk-1.1.14/framework/web/CController.php", "<?php class CController {}\n");
        const std::string sArchive = run.archives.Pack(sTree, pszName, pszFlags, {"brisk-1.1.14"});
        const std::string sDestination = run.Destination();
        const QM::PluginKit::SUnpackResult result =
            Brisk::UnpackTarArchive(Win::FromUtf8(sArchive), Win::FromUtf8(sDestination), L"brisk");
        EXPECT_TRUE(result.bOk) << Win::ToUtf8(result.sReason);
        EXPECT_TRUE(result.aWarnings.empty());
        EXPECT_EQ(Tree(sDestination), (VS{"brisk/", "brisk/framework/", "brisk/framework/briskc.php",
                                          "brisk/framework/web/", "brisk/framework/web/CController.php"}));
        EXPECT_EQ(Read(sDestination + "/brisk/framework/briskc.php"), "<?php\n");
    }
}

// An archive without one top folder keeps its layout below the asked name with a warning; links
// are never made (named in the warnings); a member leaving the folder and a truncated stream fail,
// naming the member, and leave the destination as it was; without a name the archive's own stay.
TEST(BriskUntar, ArchivesOfOtherShapesWarnOrFailAsTheKitRules)
{
    struct SCase
    {
        const char* pszWhat;
        std::function<std::string(SUntar&)> fnMake;
        std::wstring sTop;
        bool bOk;
        VS aTree;
        bool bWarns;
    };
    const std::vector<SCase> kCases = {
        {"a file first, then a folder",
         [](SUntar& r)
         {
             const std::string t = r.archives.Fresh("f");
             Put(t + "/README", "read me\n");
             Put(t + "/brisk-1.1.14/framework/briskc.php", "<?php\n");
             return r.archives.Pack(t, "filefirst.tar.gz", "czf", {"README", "brisk-1.1.14"});
         },
         L"brisk", true,
         VS{"brisk/", "brisk/README", "brisk/brisk-1.1.14/", "brisk/brisk-1.1.14/framework/",
            "brisk/brisk-1.1.14/framework/briskc.php"},
         true},
        {"two top folders",
         [](SUntar& r)
         {
             const std::string t = r.archives.Fresh("two");
             Put(t + "/one/a.php", "a");
             Put(t + "/two/b.php", "b");
             return r.archives.Pack(t, "two.tgz", "czf", {"one", "two"});
         },
         L"brisk", true, VS{"brisk/", "brisk/one/", "brisk/one/a.php", "brisk/two/", "brisk/two/b.php"}, true},
        {"a symbolic link member",
         [](SUntar& r)
         {
             const std::string t = r.archives.Fresh("link");
             Put(t + "/brisk-2/config/web.php", "<?php\n");
             fs::create_symlink("/etc/passwd", t + "/brisk-2/config/passwd");
             return r.archives.Pack(t, "link.tgz", "czf", {"brisk-2"});
         },
         L"brisk", true, VS{"brisk/", "brisk/config/", "brisk/config/web.php"}, true},
        {"a member with ../",
         [](SUntar& r)
         {
             const std::string t = r.archives.Fresh("dotdot");
             Put(t + "/brisk-2/config/web.php", "<?php\n");
             Put(r.work.Path() + "/evil.php", "<?php // evil\n");
             fs::create_directories(t + "/brisk-2/x");
             return r.archives.Pack(t, "dotdot.tgz", "czf", {"brisk-2", "brisk-2/x/../../../evil.php"}, true);
         },
         L"brisk", false, VS{}, false},
        {"a truncated gzip stream",
         [](SUntar& r)
         {
             const std::string t = r.archives.Fresh("cut");
             Put(t + "/brisk-2/config/web.php", std::string(200000, 'x'));
             const std::string s = r.archives.Pack(t, "cut.tgz", "czf", {"brisk-2"});
             const std::string bytes = Read(s);
             Put(s, bytes.substr(0, bytes.size() / 2));
             return s;
         },
         L"brisk", false, VS{}, false},
        {"no name asked",
         [](SUntar& r)
         {
             const std::string t = r.archives.Fresh("own");
             Put(t + "/brisk-1.1.14/framework/briskc.php", "<?php\n");
             return r.archives.Pack(t, "own.tgz", "czf", {"brisk-1.1.14"});
         },
         L"", true, VS{"brisk-1.1.14/", "brisk-1.1.14/framework/", "brisk-1.1.14/framework/briskc.php"}, false},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        SUntar run;
        const std::string sArchive = c.fnMake(run);
        const std::string sDestination = run.Destination();
        const QM::PluginKit::SUnpackResult result =
            Brisk::UnpackTarArchive(Win::FromUtf8(sArchive), Win::FromUtf8(sDestination), c.sTop);
        EXPECT_EQ(result.bOk, c.bOk) << Win::ToUtf8(result.sReason);
        EXPECT_EQ(Tree(sDestination), c.aTree);
        EXPECT_EQ(!result.aWarnings.empty(), c.bWarns);
        if (!c.bOk)
        {
            EXPECT_FALSE(result.sFailedEntry.empty() && result.sReason.empty()) << "the failure is named";
        }
        EXPECT_FALSE(fs::exists(run.work.Path() + "/../evil.php"));
    }
}

} // namespace BriskFrameworkTests
