// qmindex as a user runs it: the built program over folders written here, its report, the
// cache a second run reads instead of parsing, and its answers to bad input.
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct SRun
{
    int nExit = -1;
    std::string sOut;
    std::string sErr;
    // "name: value" lines of the report.
    std::map<std::string, std::string> report;
};

SRun Index(const std::vector<std::string>& aArgs)
{
    Win::SProcessOptions options;
    options.aArgs.push_back(Win::FromUtf8(QM_INDEX_PROGRAM));
    for (const std::string& sArg : aArgs)
        options.aArgs.push_back(Win::FromUtf8(sArg));
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    options.aEnvironment.emplace_back(L"QT_QPA_PLATFORM", L"offscreen");
    const Win::SProcessResult result = Win::RunProcess(options, {}, 120000);
    SRun run{result.nExitCode, result.sOut, result.sErr, {}};
    std::istringstream lines(result.sOut);
    for (std::string sLine; std::getline(lines, sLine);)
        if (const std::size_t nColon = sLine.find(": "); nColon != std::string::npos)
            run.report[sLine.substr(0, nColon)] = sLine.substr(nColon + 2);
    return run;
}

class QmIndexTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& sName, const std::string& sBytes)
    {
        const std::filesystem::path path = std::filesystem::path(m_folder.Path()) / sName;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << sBytes;
        return path.string();
    }
    std::string Site() const { return m_folder.Path() + "/site"; }
    std::string Cache() const { return m_folder.Path() + "/cache"; }

    QM::Testing::CTempFolder m_folder{"qm_qmindex"};
};

TEST_F(QmIndexTest, TheSecondRunReadsTheCacheAndTheTreesEqualAFreshParse)
{
    // Properties and variables among the members: the cache keeps every one.
    Write("site/index.php", "<?php\n$site = 1;\nfunction site_main() {}\nclass SiteCart {\n  public $items;\n"
                            "  var $total = 0;\n  function add() {}\n}\n");
    Write("site/lib/helpers.php", "<?php\nfunction helper_one() {}\nfunction helper_two() {}\n");
    // What the project's parse leaves to others: pages, style sheets, scripts, a file past the
    // size limit, and what lies in a folder the project manager never enters.
    Write("site/page.html", "<p>page</p>\n");
    Write("site/style.css", ".a { color: red; }\n");
    Write("site/report.html.php", "<?php\nfunction report_fn() {}\n");
    Write("site/big.php", "<?php\nfunction big_fn() {}\n/*" + std::string(3000001, 'x') + "*/\n");
    Write("site/.git/hooks.php", "<?php\nfunction hidden_fn() {}\n");

    const SRun first = Index({"--cache", Cache(), "--workers", "2", Site()});
    ASSERT_EQ(first.nExit, 0) << first.sErr;
    EXPECT_EQ(first.report.at("files parsed"), "2");
    EXPECT_NE(first.report.at("members").find("PHP "), std::string::npos);
    EXPECT_EQ(first.report.at("members").find("PHP 0,"), std::string::npos) << first.sOut;
    EXPECT_EQ(first.report.count("cache load"), 0u) << "no cache existed yet";
    EXPECT_TRUE(first.report.count("trees complete"));
    EXPECT_TRUE(first.report.count("peak memory"));
    // One worker makes the trees that two make.
    const SRun single = Index({"--workers", "1", Site()});
    ASSERT_EQ(single.nExit, 0) << single.sErr;
    EXPECT_EQ(single.report.at("members"), first.report.at("members"));

    const SRun second = Index({"--cache", Cache(), Site()});
    ASSERT_EQ(second.nExit, 0) << second.sErr;
    EXPECT_EQ(second.report.at("files parsed"), "0");
    EXPECT_TRUE(second.report.count("cache load")) << second.sOut;
    EXPECT_EQ(second.report.at("members"), first.report.at("members"));

    // A changed file is parsed again and a deleted one leaves the trees: the cached run ends
    // with the trees a run without a cache makes of the folder as it is now.
    Write("site/lib/helpers.php", "<?php\nfunction helper_one() {}\nfunction helper_three() {}\n");
    std::filesystem::remove(Site() + "/index.php");
    const SRun third = Index({"--cache", Cache(), Site()});
    ASSERT_EQ(third.nExit, 0) << third.sErr;
    EXPECT_EQ(third.report.at("files parsed"), "1");
    const SRun fresh = Index({Site()});
    ASSERT_EQ(fresh.nExit, 0) << fresh.sErr;
    EXPECT_EQ(third.report.at("members"), fresh.report.at("members"));
    EXPECT_NE(third.report.at("members"), first.report.at("members"));
}

// Files of no parser's name are taken by their first line that is not blank, whatever ends it,
// and the others (an image, a text whose PHP starts on a later line) are left alone: the indexer
// decodes a file whole only when its name or that line gives it to a parser.
TEST_F(QmIndexTest, AFileIsTakenByItsNameOrItsFirstLineAndNoOtherIsParsed)
{
    Write("site/crlf.txt", "<?php\r\nfunction crlf_fn() {}\r\n");
    Write("site/cr.txt", "<?php\rfunction cr_fn() {}\r");
    Write("site/wide.txt", "<?php // \xc3\xbc \xe2\x82\xac\nfunction wide_fn() {}\n");
    Write("site/page.tpl", "<!DOCTYPE html>\n<p>page</p>\n");
    Write("site/empty.php", "");
    static const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR<?php\nfunction png_fn() {}\n";
    Write("site/image.png", std::string(kPng, sizeof kPng - 1));
    Write("site/notes.txt", "plain words\n<?php\nfunction late_fn() {}\n");
    // Blank lines before it: the first line that is not blank counts.
    Write("site/blank.txt", "\n  \r\n\t\r<?php\nfunction blank_fn() {}\n");
    Write("site/blank_notes.txt", " \n\nplain words\n<?php\nfunction late_blank_fn() {}\n");
    // A first line far longer than the tests read, and one that starts after thousands of blanks.
    Write("site/long.txt", "<?php /*" + std::string(20000, 'x') + "*/ function long_fn() {}\n");
    Write("site/deep.txt", std::string(6000, ' ') + "\t<?php function deep_fn() {}\n");
    Write("site/long_notes.txt", std::string(20000, 'x') + "<?php function long_late_fn() {}\n");
    for (const char* szWorkers : {"1", "2"})
    {
        const SRun run = Index({"--workers", szWorkers, Site()});
        ASSERT_EQ(run.nExit, 0) << run.sErr;
        EXPECT_EQ(run.report.at("files parsed"), "8") << szWorkers;
        EXPECT_EQ(run.report.at("members"), "PHP 6, JavaScript 0, CSS 0, SCSS 0, LESS 0") << szWorkers;
    }
}

// A file whose time changed and whose text did not comes from the cache; a cache file cut short
// is named on the standard error, the folder is parsed whole into the trees of a fresh run, and
// the cache written again serves the next run.
TEST_F(QmIndexTest, ATouchedFileComesFromTheCacheAndABrokenCacheGivesAFullParse)
{
    const std::vector<std::string> aFiles = {
        Write("site/index.php", "<?php\nfunction site_main() {}\nclass SiteCart {\n  function add() {}\n}\n"),
        Write("site/lib/helpers.php", "<?php\nfunction helper_one() {}\nfunction helper_two() {}\n"),
        Write("site/lib/more.php", "<?php\nfunction more_one() {}\n")};
    // Files of long ago, as a library's files are: the cache keeps their sizes and times.
    const auto SetTime = [](const std::string& sPath, time_t nSeconds)
    {
        const timespec aTimes[2] = {{nSeconds, 0}, {nSeconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, sPath.c_str(), aTimes, 0), 0);
    };
    for (const std::string& sPath : aFiles)
        SetTime(sPath, 1600000000);
    const SRun first = Index({"--cache", Cache(), Site()});
    ASSERT_EQ(first.nExit, 0) << first.sErr;
    EXPECT_EQ(first.report.at("files parsed"), "3");

    SetTime(aFiles[1], 1600000100);
    const SRun touched = Index({"--cache", Cache(), Site()});
    ASSERT_EQ(touched.nExit, 0) << touched.sErr;
    EXPECT_EQ(touched.report.at("files parsed"), "0");
    EXPECT_TRUE(touched.report.count("cache load"));
    EXPECT_EQ(touched.report.at("members"), first.report.at("members"));

    std::vector<std::filesystem::path> aCaches;
    for (const auto& entry : std::filesystem::directory_iterator(Cache()))
        aCaches.push_back(entry.path());
    ASSERT_EQ(aCaches.size(), 1u);
    const std::string sCache = aCaches[0].string();
    std::filesystem::resize_file(aCaches[0], std::filesystem::file_size(aCaches[0]) / 2);
    const SRun broken = Index({"--cache", Cache(), Site()});
    ASSERT_EQ(broken.nExit, 0) << broken.sErr;
    EXPECT_EQ(broken.report.at("files parsed"), "3");
    EXPECT_EQ(broken.report.count("cache load"), 0u);
    EXPECT_EQ(broken.report.at("members"), first.report.at("members"));
    EXPECT_NE(broken.sErr.find("qmindex: the cache " + sCache + " cannot be read ("), std::string::npos) << broken.sErr;
    EXPECT_NE(broken.sErr.find("): every file was parsed"), std::string::npos) << broken.sErr;

    const SRun again = Index({"--cache", Cache(), Site()});
    ASSERT_EQ(again.nExit, 0) << again.sErr;
    EXPECT_EQ(again.report.at("files parsed"), "0");
    EXPECT_EQ(again.report.at("members"), first.report.at("members"));
    EXPECT_EQ(again.sErr.find("cannot be read"), std::string::npos) << again.sErr;
}

TEST_F(QmIndexTest, BadInputIsRefusedWithAMessageAndNoReport)
{
    Write("site/index.php", "<?php\nfunction site_main() {}\n");
    const std::string sFile = Write("plain.txt", "not a folder");
    struct SCase
    {
        std::vector<std::string> aArgs;
        int nExit;
        std::string sMessage;
    };
    const std::vector<SCase> aCases = {
        {{}, 2, "no folder to index"},
        {{Site() + "/missing"}, 2, "no such folder: " + Site() + "/missing"},
        {{sFile}, 2, "no such folder"},
        {{"--workers", "0", Site()}, 2, "--workers takes a whole number from 1 to 256"},
        {{"--workers", "257", Site()}, 2, "--workers takes"},
        {{"--workers", "two", Site()}, 2, "not \"two\""},
        {{"--workers", "-3", Site()}, 2, "--workers takes"},
        {{Site(), "--workers"}, 2, "--workers needs a value"},
        {{"--cache"}, 2, "--cache needs a value"},
        {{"--fast", Site()}, 2, "unknown option --fast"},
        {{"--cache", sFile, Site()}, 2, "the cache is no folder"},
        // A cache folder that cannot be made: the run fails as a whole.
        {{"--cache", sFile + "/sub", Site()}, 1, "qmindex: "},
    };
    for (const SCase& c : aCases)
    {
        std::string sArgs;
        for (const std::string& s : c.aArgs)
            sArgs += s + " ";
        const SRun run = Index(c.aArgs);
        EXPECT_EQ(run.nExit, c.nExit) << sArgs << run.sErr;
        EXPECT_NE(run.sErr.find(c.sMessage), std::string::npos) << sArgs << run.sErr;
        EXPECT_EQ(run.sOut, "") << sArgs;
    }
}

} // namespace
