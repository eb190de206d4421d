// Unpacking tar.gz releases that Python's tarfile makes at run time, under the rules of the ZIP
// unpacking: links (symbolic and hard), FIFOs are skipped and named, "../" and absolute members
// fail before anything is written, the strip and sub-path rules, the limits, the modes and times; a
// name held twice, and a stop while the files are written.

#include "Lib/pluginkit/Unzip.h"
#include "Lib/pluginkit/tests/ZipFixtures.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace TarGzTests
{

using namespace QM::PluginKit;
using PluginKitTests::ListTree;
using VS = std::vector<std::string>;

const char kMaker[] = R"PY(import io, sys, tarfile
case, out = sys.argv[1], sys.argv[2]
def add(t, name, data=b'', kind=tarfile.REGTYPE, mode=0o644, link=''):
    ti = tarfile.TarInfo(name)
    ti.type, ti.mode, ti.mtime, ti.linkname = kind, mode, 1600000000, link
    ti.size = len(data) if kind == tarfile.REGTYPE else 0
    t.addfile(ti, io.BytesIO(data) if kind == tarfile.REGTYPE else None)
with tarfile.open(out, 'w:gz') as t:
    add(t, 'wordpress', kind=tarfile.DIRTYPE, mode=0o755)
    add(t, 'wordpress/index.php', b'<?php // index\n' * 50)
    add(t, 'wordpress/wp-admin/setup.sh', b'#!/bin/sh\n', mode=0o755)
    add(t, 'wordpress/link', kind=tarfile.SYMTYPE, link='/etc/passwd')
    add(t, 'wordpress/hard', kind=tarfile.LNKTYPE, link='wordpress/index.php')
    add(t, 'wordpress/fifo', kind=tarfile.FIFOTYPE)
    if case == 'dotdot':
        add(t, 'wordpress/../../evil.php', b'evil')
    elif case == 'absolute':
        add(t, '/tmp/evil.php', b'evil')
    elif case == 'twice':
        add(t, 'wordpress/index.php', b'<?php // the later one\n')
    elif case == 'many':
        for i in range(40):
            add(t, 'wordpress/wp-includes/f%02d.php' % i, bytes([65 + i % 26]) * 65536)
)PY";

struct SRun
{
    QM::Testing::CTempFolder folder{"qm_untar"};
    std::string sArchive;
    std::string sTarget;

    explicit SRun(const char* szCase)
    {
        sArchive = folder.Path() + "/release.tar.gz";
        sTarget = folder.Path() + "/site";
        std::filesystem::create_directories(sTarget);
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kMaker),
                                                 QString::fromUtf8(szCase), QString::fromStdString(sArchive)});
        EXPECT_TRUE(python.waitForFinished(60000) && python.exitCode() == 0) << szCase;
    }
    SUnpackResult Unpack(bool bStrip, const std::wstring& sSub = {}, const SUnpackLimits& limits = {})
    {
        return UnpackTarGz(Win::FromUtf8(sArchive), Win::FromUtf8(sTarget), bStrip, sSub, limits);
    }
};

TEST(TarGzTest, AReleaseUnpacksWithoutItsLinksAndWithItsModesAndTimes)
{
    SRun run("release");
    const SUnpackResult result = run.Unpack(true);
    ASSERT_TRUE(result.bOk) << Win::ToUtf8(result.sFailedEntry) << ": " << Win::ToUtf8(result.sReason);
    EXPECT_EQ(ListTree(run.sTarget), (VS{"index.php", "wp-admin/", "wp-admin/setup.sh"}));
    ASSERT_EQ(result.aWarnings.size(), 3u);
    EXPECT_NE(result.aWarnings[0].find(L"symbolic link is not made: wordpress/link"), std::wstring::npos);
    EXPECT_NE(result.aWarnings[1].find(L"hard link is not made: wordpress/hard"), std::wstring::npos);
    EXPECT_NE(result.aWarnings[2].find(L"wordpress/fifo"), std::wstring::npos);
    struct stat st{};
    ASSERT_EQ(stat((run.sTarget + "/wp-admin/setup.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(st.st_mtime, 1600000000);
    EXPECT_EQ(std::filesystem::file_size(run.sTarget + "/index.php"), 15u * 50);

    SRun sub("release");
    ASSERT_TRUE(sub.Unpack(true, L"wp-admin").bOk);
    EXPECT_EQ(ListTree(sub.sTarget), VS{"setup.sh"});
    SRun whole("release");
    ASSERT_TRUE(whole.Unpack(false).bOk);
    EXPECT_EQ(ListTree(whole.sTarget),
              (VS{"wordpress/", "wordpress/index.php", "wordpress/wp-admin/", "wordpress/wp-admin/setup.sh"}));
}

TEST(TarGzTest, AnUnsafeOrTooLargeReleaseFailsBeforeAnythingIsWritten)
{
    SUnpackLimits tight;
    tight.nMaxTotalBytes = 100;
    struct SCase
    {
        const char* szCase;
        SUnpackLimits limits;
        const wchar_t* pszEntry;
    };
    const SCase aCases[] = {
        {"dotdot", {}, L"wordpress/../../evil.php"},
        {"absolute", {}, L"/tmp/evil.php"},
        {"release", tight, L"wordpress/index.php"},
    };
    for (const SCase& c : aCases)
    {
        SRun run(c.szCase);
        std::ofstream(run.sTarget + "/keep.txt") << "the user's";
        const VS before = ListTree(run.sTarget);
        const SUnpackResult result = run.Unpack(false, {}, c.limits);
        EXPECT_FALSE(result.bOk) << c.szCase;
        EXPECT_EQ(result.sFailedEntry, c.pszEntry) << c.szCase << ": " << Win::ToUtf8(result.sReason);
        EXPECT_EQ(ListTree(run.sTarget), before) << c.szCase;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/evil.php"));

    // A planted link is not followed: at the top, below a folder already there, in a file's place.
    struct SPlanted
    {
        bool bStrip;
        const char* pszLink;
        bool bFolder;
        const wchar_t* pszEntry;
    };
    const SPlanted aPlanted[] = {
        {true, "wp-admin", true, L"wordpress/wp-admin/setup.sh"},
        {true, "index.php", false, L"wordpress/index.php"},
        {false, "wordpress/wp-admin", true, L"wordpress/wp-admin/setup.sh"},
        {false, "wordpress/index.php", false, L"wordpress/index.php"},
    };
    for (const SPlanted& c : aPlanted)
    {
        SRun planted("release");
        const std::string sOutside = planted.folder.Path() + "/outside";
        std::filesystem::create_directories(sOutside);
        std::filesystem::create_directories(planted.sTarget + "/wordpress");
        if (c.bFolder)
            std::filesystem::create_directory_symlink(sOutside, planted.sTarget + "/" + c.pszLink);
        else
            std::filesystem::create_symlink(sOutside + "/file", planted.sTarget + "/" + c.pszLink);
        const VS before = ListTree(planted.sTarget);
        const SUnpackResult result = planted.Unpack(c.bStrip);
        EXPECT_FALSE(result.bOk) << c.pszLink;
        EXPECT_EQ(result.sFailedEntry, c.pszEntry) << c.pszLink;
        EXPECT_TRUE(std::filesystem::is_empty(sOutside)) << c.pszLink;
        EXPECT_EQ(ListTree(planted.sTarget), before) << c.pszLink;
    }
}

// The files are written from the stream held in memory by several workers: a name the stream holds
// twice keeps its later data, as one walk writing in the stream's order leaves it; a stop while
// the files are written leaves nothing the unpacking added, and the user's own file stays.
TEST(TarGzTest, TheLaterOfTwoMembersStaysAndAStopWhileWritingLeavesNothingAdded)
{
    SRun twice("twice");
    const SUnpackResult result = twice.Unpack(true);
    ASSERT_TRUE(result.bOk) << Win::ToUtf8(result.sReason);
    std::ifstream in(twice.sTarget + "/index.php", std::ios::binary);
    const std::string sIndex((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sIndex, "<?php // the later one\n");

    SRun many("many");
    std::ofstream(many.sTarget + "/keep.txt") << "the user's";
    const VS before = ListTree(many.sTarget);
    Win::CStopFlag stop;
    const SUnpackResult stopped =
        UnpackTarGz(Win::FromUtf8(many.sArchive), Win::FromUtf8(many.sTarget), true, {}, {}, &stop,
                    [&](std::uint64_t nDone, std::uint64_t) {
                        if (nDone >= 3 * 65536)
                            stop.Set();
                    });
    EXPECT_TRUE(stopped.bStopped);
    EXPECT_FALSE(stopped.bOk);
    EXPECT_EQ(ListTree(many.sTarget), before);

    SRun whole("many");
    const SUnpackResult all = whole.Unpack(true);
    ASSERT_TRUE(all.bOk) << Win::ToUtf8(all.sReason);
    EXPECT_EQ(all.nFiles, 42u);
    EXPECT_EQ(std::filesystem::file_size(whole.sTarget + "/wp-includes/f39.php"), 65536u);
}

} // namespace TarGzTests
