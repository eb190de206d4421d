// Unpacking archives Python's zipfile makes at run time into a real folder: an unsafe name, a link
// planted in the folder and the zip bombs fail before anything is written (the folder's listing is
// the same after) and name their entry; links and FIFOs in the archive are skipped and named; the
// strip and sub-path rules; folders listed after their files or not at all; a wrong CRC; a stop
// while the workers write; and a tree equal to unzip's, modes and times included.

#include "Lib/pluginkit/Unzip.h"
#include "Lib/pluginkit/Zip.h"
#include "Lib/pluginkit/tests/ZipFixtures.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace UnzipSafeTests
{

using namespace QM::PluginKit;
using PluginKitTests::ListTree;
using VS = std::vector<std::string>;

struct SRun
{
    QM::Testing::CTempFolder folder{"qm_unzip"};
    std::string sArchive;
    std::string sTarget;

    explicit SRun(const std::string& sCase)
    {
        sArchive = folder.Path() + "/" + sCase + ".zip";
        sTarget = folder.Path() + "/site";
        std::filesystem::create_directories(sTarget);
        PluginKitTests::MakeZip(sCase, sArchive);
    }
    SUnpackResult Unzip(bool bStrip = false, const std::wstring& sSub = {}, const SUnpackLimits& limits = {},
                        const Win::CStopFlag* pStop = nullptr, const FProgress& fnProgress = {})
    {
        return UnzipArchive(Win::FromUtf8(sArchive), Win::FromUtf8(sTarget), bStrip, sSub, limits, pStop, fnProgress);
    }
};

std::string Read(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(UnzipSafeTest, AnUnsafeArchiveFailsBeforeAnythingIsWrittenAndNamesItsEntry)
{
    SUnpackLimits tight;
    tight.nMaxTotalBytes = 1u << 20;
    tight.nMaxRatio = 100000;
    SUnpackLimits noRatio;
    noRatio.nMaxRatio = 100000;
    struct SCase
    {
        const char* szCase;
        SUnpackLimits limits;
        const wchar_t* pszEntry;
    };
    const SCase aCases[] = {
        {"dotdot", {}, L"pkg/../../evil.txt"},
        {"absolute", {}, L"/tmp/evil.txt"},
        {"drive", {}, L"C:\\evil.txt"},
        {"backslash", {}, L"pkg\\..\\evil.txt"},
        // 2 MB of zeros where the caller takes 1 MB in all.
        {"zeros", tight, L"zeros.bin"},
        // 20 MB of zeros in some 20 KB: past 1,000 to 1.
        {"ratio", {}, L"zeros.bin"},
        {"overlap", noRatio, L"a.bin"},
        {"crc", {}, L"pkg/data.bin"},
    };
    for (const SCase& c : aCases)
    {
        SRun run(c.szCase);
        std::ofstream(run.sTarget + "/keep.txt") << "the user's own file";
        const VS before = ListTree(run.sTarget);
        const SUnpackResult result = run.Unzip(false, {}, c.limits);
        EXPECT_FALSE(result.bOk) << c.szCase;
        EXPECT_EQ(int(result), 0) << c.szCase;
        EXPECT_EQ(result.sFailedEntry, c.pszEntry) << c.szCase << ": " << Win::ToUtf8(result.sReason);
        EXPECT_FALSE(result.sReason.empty()) << c.szCase;
        // A wrong CRC is found as the data is written: the entry's file is not left either.
        EXPECT_EQ(ListTree(run.sTarget), before) << c.szCase;
        EXPECT_FALSE(std::filesystem::exists(run.folder.Path() + "/evil.txt")) << c.szCase;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/evil.txt"));
}

TEST(UnzipSafeTest, ALinkPlantedInTheFolderIsNotFollowed)
{
    SRun run("sites");
    const std::string sOutside = run.folder.Path() + "/outside";
    std::filesystem::create_directories(sOutside + "/default");
    std::filesystem::create_directory_symlink(sOutside, run.sTarget + "/sites");
    const SUnpackResult result = run.Unzip();
    EXPECT_FALSE(result.bOk);
    EXPECT_EQ(result.sFailedEntry, L"sites/default/settings.php");
    EXPECT_TRUE(std::filesystem::is_empty(sOutside + "/default"));
}

TEST(UnzipSafeTest, ABombIsOnlyWhatItDeclaresAndNothingIsUnpackedWithinIt)
{
    // The 2 MB entry declares 1 MB: its inflating stops one byte past that.
    {
        SRun run("zeros-small-declared");
        const SUnpackResult result = run.Unzip();
        EXPECT_FALSE(result.bOk);
        EXPECT_EQ(result.sFailedEntry, L"zeros.bin");
        EXPECT_TRUE(ListTree(run.sTarget).empty());
        HZIPARCHIVE h = OpenZipArchive(Win::FromUtf8(run.sArchive), Win::FromUtf8(run.sTarget));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(ExtractZipEntry(h, 0, L"zeros.bin"), kZipLimit);
        CloseZipArchive(h);
        EXPECT_TRUE(ListTree(run.sTarget).empty()) << "no partial file";
    }
    // An archive of archives is its outer level.
    {
        SRun run("nested");
        const SUnpackResult result = run.Unzip(true);
        ASSERT_TRUE(result.bOk) << Win::ToUtf8(result.sReason);
        EXPECT_EQ(ListTree(run.sTarget), (VS{"inner.zip", "readme.txt"}));
    }
}

TEST(UnzipSafeTest, LinksAndFifosInTheArchiveAreSkippedAndNamed)
{
    SRun run("symlink");
    const SUnpackResult result = run.Unzip(true);
    ASSERT_TRUE(result.bOk) << Win::ToUtf8(result.sReason);
    EXPECT_EQ(ListTree(run.sTarget), VS{"real.txt"});
    ASSERT_EQ(result.aWarnings.size(), 2u);
    EXPECT_NE(result.aWarnings[0].find(L"pkg/link"), std::wstring::npos);
    EXPECT_NE(result.aWarnings[1].find(L"pkg/fifo"), std::wstring::npos);
}

TEST(UnzipSafeTest, StripSubPathAndFoldersAfterTheirFilesOrNone)
{
    struct SCase
    {
        const char* szCase;
        bool bStrip;
        const wchar_t* pszSub;
        VS aTree;
        std::size_t nWarnings;
    };
    const SCase aCases[] = {
        {"release", true, L"", VS{"README.txt", "core/", "core/lib/", "core/lib/Drupal.php", "index.php", "sites/",
                                  "sites/default/", "sites/default/default.settings.php"}, 0},
        {"release", false, L"", VS{"drupal-8.0.0/", "drupal-8.0.0/README.txt", "drupal-8.0.0/core/",
                                   "drupal-8.0.0/core/lib/", "drupal-8.0.0/core/lib/Drupal.php",
                                   "drupal-8.0.0/index.php", "drupal-8.0.0/sites/", "drupal-8.0.0/sites/default/",
                                   "drupal-8.0.0/sites/default/default.settings.php"}, 0},
        {"release", true, L"core", VS{"lib/", "lib/Drupal.php"}, 0},
        {"release", true, L"sites/default/", VS{"default.settings.php"}, 0},
        {"file-before-folder", true, L"", VS{"a/", "a/b/", "a/b/f.txt"}, 0},
        {"no-folders", false, L"", VS{"x/", "x/w.txt", "x/y/", "x/y/z.txt"}, 0},
        // No top folder shared: unpacked as it is, and said so.
        {"no-top", true, L"", VS{"a.txt", "b/", "b/c.txt"}, 1},
    };
    for (const SCase& c : aCases)
    {
        SRun run(c.szCase);
        const SUnpackResult result = run.Unzip(c.bStrip, c.pszSub);
        ASSERT_TRUE(result.bOk) << c.szCase << ": " << Win::ToUtf8(result.sFailedEntry) << ": "
                                << Win::ToUtf8(result.sReason);
        EXPECT_EQ(ListTree(run.sTarget), c.aTree) << c.szCase << " " << Win::ToUtf8(c.pszSub);
        EXPECT_EQ(result.aWarnings.size(), c.nWarnings) << c.szCase;
    }
}

TEST(UnzipSafeTest, AStopWhileTheWorkersWriteLeavesNothingItAdded)
{
    SRun run("big");
    Win::CStopFlag stop;
    const SUnpackResult result = run.Unzip(false, {}, {}, &stop,
                                           [&](std::uint64_t, std::uint64_t) { stop.Set(); });
    EXPECT_FALSE(result.bOk);
    EXPECT_TRUE(result.bStopped);
    EXPECT_LT(result.nFiles, 8u);
    // Neither a temporary nor the files and folders it had added.
    EXPECT_EQ(ListTree(run.sTarget), VS{});
}

TEST(UnzipSafeTest, TheTreeEqualsUnzipsWithItsModesAndTimes)
{
    QM::Testing::CTempFolder folder("qm_unzip_same");
    const std::string sSource = folder.Path() + "/src";
    std::filesystem::create_directories(sSource + "/pkg/bin");
    std::filesystem::create_directories(sSource + "/pkg/empty");
    std::ofstream(sSource + "/pkg/index.php") << std::string(100000, 'p');
    std::ofstream(sSource + "/pkg/bin/run.sh") << "#!/bin/sh\necho run\n";
    std::ofstream(sSource + "/pkg/private.txt") << "only the user";
    chmod((sSource + "/pkg/bin/run.sh").c_str(), 0755);
    chmod((sSource + "/pkg/private.txt").c_str(), 0600);
    const auto run = [&](const QString& sProgram, const QStringList& aArgs, const std::string& sIn)
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(sIn));
        process.start(sProgram, aArgs);
        return process.waitForFinished(60000) && process.exitCode() == 0;
    };
    ASSERT_TRUE(run(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("../pkg.zip"),
                                            QStringLiteral("pkg")},
                    sSource));
    std::filesystem::create_directories(folder.Path() + "/theirs");
    ASSERT_TRUE(run(QStringLiteral("unzip"), {QStringLiteral("-q"), QString::fromStdString(folder.Path() + "/pkg.zip")},
                    folder.Path() + "/theirs"));
    const SUnpackResult result =
        UnzipArchive(Win::FromUtf8(folder.Path() + "/pkg.zip"), Win::FromUtf8(folder.Path() + "/ours"), false, {});
    ASSERT_TRUE(result.bOk) << Win::ToUtf8(result.sReason);
    EXPECT_TRUE(run(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("theirs"), QStringLiteral("ours")},
                    folder.Path()));
    const VS aTree = ListTree(folder.Path() + "/theirs");
    EXPECT_EQ(ListTree(folder.Path() + "/ours"), aTree);
    for (const std::string& sPath : aTree)
    {
        struct stat theirs{}, ours{};
        ASSERT_EQ(lstat((folder.Path() + "/theirs/" + sPath).c_str(), &theirs), 0);
        ASSERT_EQ(lstat((folder.Path() + "/ours/" + sPath).c_str(), &ours), 0);
        EXPECT_EQ(ours.st_mode, theirs.st_mode) << sPath;
        if (!S_ISDIR(ours.st_mode))
        {
            EXPECT_EQ(ours.st_mtime, theirs.st_mtime) << sPath;
        }
    }
}

} // namespace UnzipSafeTests
