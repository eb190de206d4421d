// The pieces of the code model's parse runs that need no parser: taking many files' places
// from a tree in one walk, collecting a folder's files, and the run over a folder with its
// cache, fed by a parse of the test's own (each "fn NAME" line of a file declares a function).

#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/helpers/Checksum.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

std::wstring Dump(CTree& tree)
{
    std::wstring sText;
    for (CNode* n = tree.GetRoot(); n; n = tree.next(n))
    {
        std::size_t nDepth = 0;
        for (CNode* p = n->parent; p; p = p->parent)
            ++nDepth;
        sText += std::wstring(nDepth, L' ') + n->data.ToText() + L"\n";
    }
    return sText;
}

class ParseWorkersTest : public ::testing::Test
{
protected:
    ParseWorkersTest()
    {
        setenv("QM_USER_DATA", Win::ToUtf8(m_data.W()).c_str(), 1);
        m_pFunction = m_regions.m_pPhp->m_pGlobal->m_pFuncName;
        m_pClass = m_regions.m_pPhp->m_pClass->m_pName;
    }
    ~ParseWorkersTest() override { unsetenv("QM_USER_DATA"); }

    std::wstring Write(const std::wstring& sName, const std::string& text)
    {
        const std::wstring sPath = m_folder.W() + L"/" + sName;
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        Win::WriteFileAtomic(sPath, text);
        return sPath;
    }
    // Every "fn NAME" line of the bytes declares a function at its line.
    void Declare(const std::wstring& sPath, const std::string& bytes, ICodeStructureTrees& trees) const
    {
        std::istringstream lines(bytes);
        std::string sLine;
        for (int nLine = 0; std::getline(lines, sLine); ++nLine)
            if (sLine.rfind("fn ", 0) == 0)
                trees.GetPhpTree()->InsertFromNode(
                    trees.GetPhpTree()->GetRoot(),
                    SSemanticTreeNode(Win::FromUtf8(sLine.substr(3)), m_pFunction, 0, nLine, 5, nLine), sPath);
    }
    // The test's parse: the file's "fn NAME" lines.
    FParseFile Parse()
    {
        return [this](const std::wstring& sPath, ICodeStructureTrees& trees)
        {
            ++m_nParses;
            Declare(sPath, Win::ReadWholeFile(sPath), trees);
            return true;
        };
    }
    // The same parse of bytes the run read, counted apart.
    FParseBytes ParseBytes()
    {
        return [this](const std::wstring& sPath, std::string&& bytes, ICodeStructureTrees& trees)
        {
            ++m_nByteParses;
            Declare(sPath, bytes, trees);
            return true;
        };
    }
    // The test's parse, a file that cannot be read parsing as an empty one (as the code model's
    // own parse takes it).
    FParseFile ParseOrEmpty()
    {
        return [this](const std::wstring& sPath, ICodeStructureTrees& trees)
        {
            ++m_nParses;
            std::string bytes;
            try
            {
                bytes = Win::ReadWholeFile(sPath);
            }
            catch (const std::exception&)
            {
            }
            Declare(sPath, bytes, trees);
            return true;
        };
    }
    // Sets the file's modification time (and its access time).
    static void SetTime(const std::wstring& sPath, std::int64_t nSeconds, long nNanoseconds = 0)
    {
        const timespec aTimes[2] = {{nSeconds, nNanoseconds}, {nSeconds, nNanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, Win::ToUtf8(sPath).c_str(), aTimes, 0), 0);
    }
    // name -> places in the file, below "root".
    static std::map<std::wstring, int> MembersOf(CLocalCSKeeper& keeper, const std::wstring& sFile)
    {
        std::map<std::wstring, int> members;
        for (CNode* c = keeper.GetPhpTree()->GetRoot()->first_child; c; c = c->next_sibling)
            for (const SMemberLocation& location : c->data.m_aLocations)
                if (location.file == sFile)
                    ++members[c->data.m_sName];
        return members;
    }

    QM::Testing::CTempFolder m_data;
    QM::Testing::CTempFolder m_folder;
    CDefRegions m_regions;
    ISynRegion* m_pFunction = nullptr;
    ISynRegion* m_pClass = nullptr;
    std::atomic<int> m_nParses{0};
    std::atomic<int> m_nByteParses{0};
};

// Random trees of classes with methods, declared in several files at once; taking a random set
// of files in one walk leaves what taking them one by one leaves.
TEST_F(ParseWorkersTest, RemovingManyFilesInOneWalkEqualsRemovingThemOneByOne)
{
    std::mt19937 random(103);
    const std::vector<std::wstring> aFiles = {L"/p/a.php", L"/p/b.php", L"/p/c.php", L"/p/d.php", L"/p/e.php"};
    for (int nRound = 0; nRound < 60; ++nRound)
    {
        CTree one;
        CTree walk;
        for (int i = 0; i < 40; ++i)
        {
            const std::wstring& sFile = aFiles[random() % aFiles.size()];
            const std::wstring sClass = L"C" + std::to_wstring(random() % 8);
            const std::wstring sMethod = L"m" + std::to_wstring(random() % 5);
            const std::wstring& sMethodFile = random() % 3 ? sFile : aFiles[random() % aFiles.size()];
            for (CTree* pTree : {&one, &walk})
            {
                CNode* pClass =
                    pTree->InsertFromNode(pTree->GetRoot(), SSemanticTreeNode(sClass, m_pClass, 0, i, 1, i), sFile);
                pTree->InsertFromNode(pClass, SSemanticTreeNode(sMethod, m_pFunction, 0, i, 1, i), sMethodFile);
            }
        }
        std::unordered_set<std::wstring> gone;
        for (const std::wstring& sFile : aFiles)
            if (random() % 2)
                gone.insert(sFile);
        // Every class that goes is announced before it goes (one by one, a method may go on
        // its own first; in one walk it goes with its class).
        std::set<std::wstring> before;
        for (CNode* c = walk.GetRoot()->first_child; c; c = c->next_sibling)
            before.insert(c->data.m_sName);
        std::set<std::wstring> announced;
        walk.sigMemberErased.connect(
            [&](CNode* n)
            {
                if (n->parent == walk.GetRoot())
                    announced.insert(n->data.m_sName);
            });
        for (const std::wstring& sFile : gone)
            one.RemoveFile(sFile);
        RemoveFiles(walk, gone);
        ASSERT_EQ(Dump(walk), Dump(one)) << "round " << nRound;
        for (CNode* c = walk.GetRoot()->first_child; c; c = c->next_sibling)
            before.erase(c->data.m_sName);
        ASSERT_EQ(announced, before) << "round " << nRound;
    }
}

TEST_F(ParseWorkersTest, AFolderScanLeavesOutIgnoredFoldersUnwantedFilesAndLinksBackUp)
{
    const std::wstring a = Write(L"lib/a.php", "");
    const std::wstring b = Write(L"lib/sub/b.php", "");
    Write(L"lib/sub/notes.txt", "");
    Write(L"lib/.git/c.php", "");
    const std::wstring d = Write(L"lib/z.php", "");
    // A link to the folder above would scan it for ever.
    ASSERT_EQ(symlink(Win::ToUtf8(m_folder.W() + L"/lib").c_str(), Win::ToUtf8(m_folder.W() + L"/lib/sub/up").c_str()),
              0);
    const auto files = CollectFolderFiles(
        m_folder.W() + L"/lib", [](const std::wstring& sPath) { return sPath.ends_with(L".php"); },
        [](const std::wstring& sName) { return sName == L".git"; });
    EXPECT_EQ(files, (std::vector<std::wstring>{a, b, d}));
    EXPECT_TRUE(CollectFolderFiles(m_folder.W() + L"/missing", {}, {}).empty());
}

// The run over a folder with its cache: the first parses everything and writes the cache; the
// next one takes it all from the cache, parses nothing and leaves the file alone; a changed file
// is parsed again without its old members surviving, a deleted file's members go, a new file
// comes; a stop writes nothing; several workers give what one gives.
TEST_F(ParseWorkersTest, AFolderRunTakesItsCacheAndForgetsWhatChangedOrWent)
{
    const std::wstring sKeep = Write(L"lib/keep.php", "fn keep\n");
    const std::wstring sChange = Write(L"lib/change.php", "fn old\nfn both\n");
    const std::wstring sGone = Write(L"lib/gone.php", "fn gone\n");
    // Left out of the parse by name, and listed all the same.
    const std::wstring sPage = Write(L"lib/page.html", "fn page\n");
    SFolderRun run;
    run.sFolder = m_folder.W() + L"/lib";
    run.sCacheFile = GetLibraryCachePath(run.sFolder);
    ASSERT_FALSE(run.sCacheFile.empty());

    CLocalCSKeeper keeper;
    SFolderRunResult result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_EQ(result.nFiles, 4u);
    EXPECT_EQ(result.nParsed, 3u);
    EXPECT_FALSE(result.bCacheRead);
    EXPECT_TRUE(result.bCacheWritten);
    EXPECT_EQ(MembersOf(keeper, sChange), (std::map<std::wstring, int>{{L"both", 1}, {L"old", 1}}));
    EXPECT_TRUE(MembersOf(keeper, sPage).empty());
    const std::wstring sFirst = Dump(*keeper.GetPhpTree());

    m_nParses = 0;
    const auto tWritten = Win::GetModificationTime(run.sCacheFile);
    result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_EQ(m_nParses, 0);
    EXPECT_TRUE(result.bCacheRead);
    EXPECT_EQ(result.nFromCache, 4u);
    EXPECT_FALSE(result.bCacheWritten);
    EXPECT_EQ(Win::GetModificationTime(run.sCacheFile), tWritten);
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), sFirst);

    Write(L"lib/change.php", "fn both\nfn new\n");
    Win::RemoveFile(sGone);
    const std::wstring sAdded = Write(L"lib/added.php", "fn added\n");
    result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_EQ(result.nParsed, 2u);
    EXPECT_EQ(MembersOf(keeper, sChange), (std::map<std::wstring, int>{{L"both", 1}, {L"new", 1}}));
    EXPECT_TRUE(MembersOf(keeper, sGone).empty());
    EXPECT_EQ(MembersOf(keeper, sAdded), (std::map<std::wstring, int>{{L"added", 1}}));
    EXPECT_EQ(MembersOf(keeper, sKeep), (std::map<std::wstring, int>{{L"keep", 1}}));
    const std::wstring sThird = Dump(*keeper.GetPhpTree());
    // What the cache holds now reads back as the same trees.
    result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_EQ(result.nParsed, 0u);
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), sThird);

    // A stop before the first file: nothing written.
    Write(L"lib/keep.php", "fn keep\nfn keep_more\n");
    const auto tBefore = Win::GetModificationTime(run.sCacheFile);
    run.fnStop = [] { return true; };
    result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_TRUE(result.bStopped);
    EXPECT_FALSE(result.bCacheWritten);
    EXPECT_EQ(Win::GetModificationTime(run.sCacheFile), tBefore);

    // Several workers, with no cache, give the trees of one.
    run.fnStop = {};
    run.sCacheFile.clear();
    CLocalCSKeeper one;
    RunFolder(run, m_regions, Parse(), one);
    run.nWorkers = 4;
    CLocalCSKeeper four;
    RunFolder(run, m_regions, Parse(), four);
    EXPECT_EQ(Dump(*four.GetPhpTree()), Dump(*one.GetPhpTree()));
}

// Without a cache, several workers parse a folder's files while its listing goes on: over seeded
// trees of folders (some ignored, some empty, files left out of the parse by name, files no one
// wants) each run lists and parses what one worker does after the whole listing, merges the
// files in the listing's order, and a stop part of the way ends the run without waiting for the
// rest of the listing.
TEST_F(ParseWorkersTest, AFolderRunWithoutACacheParsesTheListingAsItComesInTheListingsOrder)
{
    std::mt19937 random(2151);
    for (int nRound = 0; nRound < 6; ++nRound)
    {
        const std::wstring sRoot = m_folder.W() + L"/tree" + std::to_wstring(nRound);
        Win::CreateFolder(sRoot, true);
        // The files a model walk finds in name order, as the run should merge them.
        std::vector<std::wstring> aFolders = {sRoot};
        std::set<std::wstring> wanted;
        std::size_t nListed = 0;
        const int nFolders = 2 + int(random() % 30);
        for (int f = 0; f < nFolders; ++f)
        {
            const std::wstring sParent = aFolders[random() % aFolders.size()];
            const std::wstring sFolder = sParent + L"/d" + std::to_wstring(random() % 1000);
            if (sFolder.find(L"/.git") != std::wstring::npos)
                continue;
            const bool bIgnored = random() % 8 == 0;
            const std::wstring sMade = bIgnored ? sParent + L"/.git" : sFolder;
            Win::CreateFolder(sMade, true);
            if (!bIgnored)
                aFolders.push_back(sMade);
            const int nFiles = int(random() % (random() % 4 == 0 ? 120 : 6));
            for (int n = 0; n < nFiles; ++n)
            {
                static const wchar_t* const aKinds[] = {L".php", L".php", L".php", L".inc", L".js", L".css", L".txt"};
                const std::wstring sKind = aKinds[random() % 7];
                const std::wstring sName = L"f" + std::to_wstring(random() % 100000) + sKind;
                const std::wstring sPath = sMade + L"/" + sName;
                Win::WriteFileAtomic(sPath, "fn " + Win::ToUtf8(sName.substr(0, sName.find(L'.'))) + "\n");
                if (bIgnored || sKind == L".txt")
                    continue;
                if (wanted.insert(sPath).second)
                    ++nListed;
            }
        }
        std::vector<std::wstring> aExpected;
        for (const std::wstring& sPath : CollectFolderFiles(
                 sRoot, [](const std::wstring& sPath) { return !sPath.ends_with(L".txt"); },
                 [](const std::wstring& sName) { return sName == L".git"; }))
            if (!sPath.ends_with(L".js") && !sPath.ends_with(L".css"))
                aExpected.push_back(sPath);
        ASSERT_EQ(CollectFolderFiles(
                      sRoot, [](const std::wstring& sPath) { return !sPath.ends_with(L".txt"); },
                      [](const std::wstring& sName) { return sName == L".git"; })
                      .size(),
                  nListed);

        SFolderRun run;
        run.sFolder = sRoot;
        run.fnIsWanted = [](const std::wstring& sPath, const Win::SDirEntry& entry)
        { return entry.bIsFile && !sPath.ends_with(L".txt"); };
        run.fnIsIgnoredFolder = [](const std::wstring& sName) { return sName == L".git"; };
        CLocalCSKeeper one;
        const SFolderRunResult single = RunFolder(run, m_regions, Parse(), one);
        EXPECT_EQ(single.nFiles, nListed);
        EXPECT_EQ(single.nParsed, aExpected.size());
        EXPECT_EQ(one.m_aFiles, aExpected);
        for (const unsigned nWorkers : {2u, 3u, 8u})
        {
            run.nWorkers = nWorkers;
            CLocalCSKeeper several;
            m_nParses = 0;
            const SFolderRunResult result = RunFolder(run, m_regions, Parse(), several);
            EXPECT_EQ(result.nFiles, nListed) << nRound << ' ' << nWorkers;
            EXPECT_EQ(result.nParsed, aExpected.size());
            EXPECT_EQ(m_nParses, int(aExpected.size()));
            EXPECT_FALSE(result.bStopped);
            EXPECT_EQ(several.m_aFiles, aExpected);
            EXPECT_EQ(Dump(*several.GetPhpTree()), Dump(*one.GetPhpTree()));
        }
        // A stop after a few parses: the run ends stopped with no more than what was merged.
        std::atomic<int> nAsked{0};
        const int nStopAt = int(random() % (aExpected.size() + 1));
        run.fnStop = [&] { return ++nAsked > nStopAt; };
        run.nWorkers = 4;
        CLocalCSKeeper stopped;
        const SFolderRunResult result = RunFolder(run, m_regions, Parse(), stopped);
        EXPECT_LE(result.nParsed, aExpected.size());
        EXPECT_EQ(stopped.m_aFiles.size(), result.nParsed);
        EXPECT_TRUE(std::equal(stopped.m_aFiles.begin(), stopped.m_aFiles.end(), aExpected.begin()));
        EXPECT_TRUE(result.bStopped || result.nParsed == aExpected.size());
    }
}

// A file counts as unchanged when its size and modification time are those the cache recorded,
// without being read; a file whose stamp moved is read and judged by its checksum. A file
// changed within two seconds of its reading gets no stamp (a second change in the same tick of
// the file system's clock could keep it) and is judged by its checksum every time.
TEST_F(ParseWorkersTest, AFolderRunJudgesFilesByTheirStampsAndElseByTheirChecksums)
{
    constexpr std::int64_t kLongAgo = 1700000000;
    const std::wstring sKeep = Write(L"lib/keep.php", "fn keep\n");
    const std::wstring sTouched = Write(L"lib/touched.php", "fn touched\n");
    const std::wstring sKept = Write(L"lib/kept.php", "fn kept_a\n");
    const std::wstring sFresh = Write(L"lib/fresh.php", "fn fresh_a\n");
    for (const std::wstring& sPath : {sKeep, sTouched, sKept})
        SetTime(sPath, kLongAgo, 123456789);
    // Less than two seconds before its reading, however slow the test: a minute ahead, as the
    // clock of another machine may put a file.
    const std::int64_t nAhead = std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count() +
                                60;
    SetTime(sFresh, nAhead);
    SFolderRun run;
    run.sFolder = m_folder.W() + L"/lib";
    run.sCacheFile = GetLibraryCachePath(run.sFolder);
    CLocalCSKeeper keeper;
    SFolderRunResult result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_EQ(result.nParsed, 4u);
    std::string sCache = Win::ReadWholeFile(run.sCacheFile);
    const std::string sKeepCrc = std::to_string(std::int32_t(QM::Base::Crc32("fn keep\n")));
    EXPECT_NE(sCache.find("keep.php\" crc=\"" + sKeepCrc + "\" size=\"8\" modified=\"1700000000123456789\"/>"),
              std::string::npos)
        << sCache;
    EXPECT_NE(sCache.find("fresh.php\" crc=\"" + std::to_string(std::int32_t(QM::Base::Crc32("fn fresh_a\n"))) +
                          "\"/>"),
              std::string::npos)
        << sCache;

    // Touched, its text as it was: taken from the cache, which keeps the new time.
    SetTime(sTouched, kLongAgo + 500);
    // Its text changed, its size and time as they were: the stamp stands for the text, the file
    // is not read, and the cache's members stay (as make and rsync judge such a file).
    Write(L"lib/kept.php", "fn kept_b\n");
    SetTime(sKept, kLongAgo, 123456789);
    // The same change to the fresh file, its time put back: it had no stamp, its checksum tells.
    Write(L"lib/fresh.php", "fn fresh_b\n");
    SetTime(sFresh, nAhead);
    m_nParses = 0;
    result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_EQ(m_nParses, 1);
    EXPECT_EQ(MembersOf(keeper, sTouched), (std::map<std::wstring, int>{{L"touched", 1}}));
    EXPECT_EQ(MembersOf(keeper, sKept), (std::map<std::wstring, int>{{L"kept_a", 1}}));
    EXPECT_EQ(MembersOf(keeper, sFresh), (std::map<std::wstring, int>{{L"fresh_b", 1}}));
    EXPECT_TRUE(result.bCacheWritten);
    sCache = Win::ReadWholeFile(run.sCacheFile);
    EXPECT_NE(sCache.find("touched.php\" crc=\"" + std::to_string(std::int32_t(QM::Base::Crc32("fn touched\n"))) +
                          "\" size=\"11\" modified=\"1700000500000000000\"/>"),
              std::string::npos)
        << sCache;

    // Nothing moved: nothing parsed, the cache left alone (the fresh file is read, and is equal).
    m_nParses = 0;
    const std::wstring sBefore = Dump(*keeper.GetPhpTree());
    result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_EQ(m_nParses, 0);
    EXPECT_FALSE(result.bCacheWritten);
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), sBefore);

    // A cache of the older form, without sizes and times: every file is judged by its checksum
    // (kept.php's change is seen now), and the cache is written again with the stamps.
    std::string sOld = std::regex_replace(Win::ReadWholeFile(run.sCacheFile), std::regex(" size=\"[0-9]+\" modified=\"[0-9]+\""), "");
    ASSERT_EQ(sOld.find(" size="), std::string::npos);
    Win::WriteFileAtomic(run.sCacheFile, sOld);
    m_nParses = 0;
    result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_TRUE(result.bCacheRead);
    EXPECT_EQ(m_nParses, 1);
    EXPECT_EQ(MembersOf(keeper, sKept), (std::map<std::wstring, int>{{L"kept_b", 1}}));
    EXPECT_TRUE(result.bCacheWritten);
    EXPECT_NE(Win::ReadWholeFile(run.sCacheFile).find("keep.php\" crc=\"" + sKeepCrc + "\" size=\"8\""),
              std::string::npos);
}

// A run that reads each file once (its checksum taken from the bytes its parse reads, its stamp
// from the listing) writes the cache and the trees of a run that reads each file for its record
// and again for its parse, on one worker and on four: a fresh file without a stamp, a page left
// out of the parse, and a file gone between the listing and its reading (not recorded) among
// them; its second run takes every file from the cache.
TEST_F(ParseWorkersTest, AFolderRunThatReadsEachFileOnceWritesTheSameCache)
{
    for (int i = 0; i < 12; ++i)
        SetTime(Write(L"lib/f" + std::to_wstring(i) + L".php", "fn f" + std::to_string(i) + "\nfn g\n"),
                1600000000 + i);
    SetTime(Write(L"lib/page.html", "fn page\n"), 1600000100);
    const std::wstring sFresh = Write(L"lib/fresh.php", "fn fresh\n");
    const std::wstring sGone = m_folder.W() + L"/lib/a_gone.php";
    SFolderRun run;
    run.sFolder = m_folder.W() + L"/lib";
    run.sCacheFile = GetLibraryCachePath(run.sFolder);
    // The file sorts first: it is listed, and it goes once the listing reaches the last file.
    run.fnIsWanted = [&](const std::wstring& sPath, const Win::SDirEntry&)
    {
        if (sPath.ends_with(L"page.html") && Win::FileExists(sGone))
            Win::RemoveFile(sGone);
        return true;
    };
    const auto Run = [&](bool bOnce, unsigned nWorkers)
    {
        Write(L"lib/a_gone.php", "fn gone\n");
        if (Win::FileExists(run.sCacheFile))
            Win::RemoveFile(run.sCacheFile);
        run.nWorkers = nWorkers;
        run.fnParseBytes = bOnce ? ParseBytes() : FParseBytes();
        m_nParses = 0;
        m_nByteParses = 0;
        CLocalCSKeeper keeper;
        const SFolderRunResult result = RunFolder(run, m_regions, ParseOrEmpty(), keeper);
        EXPECT_TRUE(result.bCacheWritten);
        EXPECT_EQ(result.nParsed, 14u);
        return std::make_pair(Dump(*keeper.GetPhpTree()), Win::ReadWholeFile(run.sCacheFile));
    };
    const auto [sTrees, sCache] = Run(false, 1);
    EXPECT_EQ(m_nByteParses, 0);
    EXPECT_EQ(sCache.find("a_gone.php"), std::string::npos) << sCache;
    EXPECT_NE(sCache.find("fresh.php\" crc=\"" + std::to_string(std::int32_t(QM::Base::Crc32("fn fresh\n"))) + "\"/>"),
              std::string::npos)
        << sCache;
    EXPECT_NE(sCache.find("page.html\" size=\"8\" modified=\"1600000100000000000\"/>"), std::string::npos) << sCache;
    for (const unsigned nWorkers : {1u, 4u})
    {
        SCOPED_TRACE(nWorkers);
        const auto [sOnceTrees, sOnceCache] = Run(true, nWorkers);
        // The gone file is parsed as the run without the bytes parses it.
        EXPECT_EQ(m_nByteParses, 13);
        EXPECT_EQ(m_nParses, 1);
        EXPECT_EQ(sOnceTrees, sTrees);
        EXPECT_EQ(sOnceCache, sCache);
    }
    CLocalCSKeeper keeper;
    m_nParses = 0;
    m_nByteParses = 0;
    const SFolderRunResult result = RunFolder(run, m_regions, ParseOrEmpty(), keeper);
    EXPECT_EQ(m_nParses + m_nByteParses, 0);
    EXPECT_EQ(result.nFromCache, 14u);
}

// A file the parse leaves out by its name (a style sheet, a script, a page) gives the cache no
// members: its record is its listing's size and time, with no checksum, even when it changed a
// moment ago, so that the run never reads it. The next run takes it as unchanged while its stamp
// holds and as changed (without reading it) once the stamp moved, and a cache of the older form,
// where such files have checksums, still reads as current.
TEST_F(ParseWorkersTest, FilesLeftOutOfTheParseAreRecordedByTheirListingAlone)
{
    const std::wstring sCode = Write(L"lib/a.php", "fn a\n");
    const std::wstring sStyle = Write(L"lib/style.css", "fn style\n");
    const std::wstring sPage = Write(L"lib/tpl/page.html", std::string("<p>\0\xff</p>\n", 12));
    const std::wstring sScript = Write(L"lib/fresh.js", "fn script\n");
    for (const std::wstring& sPath : {sCode, sStyle, sPage})
        SetTime(sPath, 1600000000, 7);
    // Changed a moment before the run: a file that is read would get no stamp.
    const std::int64_t nNow =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    SetTime(sScript, nNow + 60);
    SFolderRun run;
    run.sFolder = m_folder.W() + L"/lib";
    run.sCacheFile = GetLibraryCachePath(run.sFolder);
    run.fnParseBytes = ParseBytes();
    CLocalCSKeeper keeper;
    SFolderRunResult result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_EQ(result.nParsed, 1u);
    std::string sCache = Win::ReadWholeFile(run.sCacheFile);
    const std::string sCodeCrc = std::to_string(std::int32_t(QM::Base::Crc32("fn a\n")));
    for (const std::string& sRecord :
         {"a.php\" crc=\"" + sCodeCrc + "\" size=\"5\" modified=\"1600000000000000007\"/>",
          std::string("style.css\" size=\"9\" modified=\"1600000000000000007\"/>"),
          std::string("page.html\" size=\"12\" modified=\"1600000000000000007\"/>"),
          "fresh.js\" size=\"10\" modified=\"" + std::to_string(nNow + 60) + "000000000\"/>"})
        EXPECT_NE(sCache.find(sRecord), std::string::npos) << sRecord << "\n" << sCache;

    // Nothing moved: every file from the cache, nothing parsed, the cache left as it was.
    const std::wstring sTrees = Dump(*keeper.GetPhpTree());
    m_nParses = 0;
    m_nByteParses = 0;
    result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_EQ(m_nParses + m_nByteParses, 0);
    EXPECT_EQ(result.nFromCache, 4u);
    EXPECT_FALSE(result.bCacheWritten);
    EXPECT_EQ(Win::ReadWholeFile(run.sCacheFile), sCache);
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), sTrees);

    // The style sheet's stamp moved: recorded anew, the PHP file's members still from the cache.
    Write(L"lib/style.css", "fn style sheet\n");
    SetTime(sStyle, 1600000050);
    result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_EQ(m_nParses + m_nByteParses, 0);
    EXPECT_EQ(result.nFromCache, 3u);
    EXPECT_TRUE(result.bCacheWritten);
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), sTrees);
    sCache = Win::ReadWholeFile(run.sCacheFile);
    EXPECT_NE(sCache.find("style.css\" size=\"15\" modified=\"1600000050000000000\"/>"), std::string::npos) << sCache;

    // The older form, the left-out files with checksums and no stamps: still current.
    std::string sOld = sCache;
    for (const auto& [szName, bytes] : {std::pair<const char*, std::string>{"style.css", "fn style sheet\n"},
                                        {"page.html", std::string("<p>\0\xff</p>\n", 12)},
                                        {"fresh.js", "fn script\n"}})
        sOld = std::regex_replace(sOld, std::regex(std::string(szName) + "\" size=\"[0-9]+\" modified=\"[0-9]+\""),
                                  std::string(szName) + "\" crc=\"" +
                                      std::to_string(std::int32_t(QM::Base::Crc32(bytes))) + "\"");
    ASSERT_EQ(sOld.find("html\" size"), std::string::npos) << sOld;
    Win::WriteFileAtomic(run.sCacheFile, sOld);
    result = RunFolder(run, m_regions, Parse(), keeper);
    EXPECT_TRUE(result.bCacheRead);
    EXPECT_EQ(m_nParses + m_nByteParses, 0);
    EXPECT_EQ(result.nFromCache, 4u);
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), sTrees);
}

// A cache file that is broken in any way counts as none: the folder is parsed whole into the
// trees a run without a cache makes, the log says why, and the cache is written again whole.
TEST_F(ParseWorkersTest, ABrokenCacheFileGivesAFullParseAndSaysWhy)
{
    // Files of long ago, whose stamps the cache keeps: each good cache written is the same.
    for (int i = 0; i < 30; ++i)
        SetTime(Write(L"lib/f" + std::to_wstring(i) + L".php",
                      "fn f" + std::to_string(i) + "_a\nfn f" + std::to_string(i) + "_b\n"),
                1600000000 + i);
    SFolderRun run;
    run.sFolder = m_folder.W() + L"/lib";
    CLocalCSKeeper fresh;
    RunFolder(run, m_regions, Parse(), fresh);
    const std::wstring sFresh = Dump(*fresh.GetPhpTree());
    run.sCacheFile = GetLibraryCachePath(run.sFolder);
    CLocalCSKeeper keeper;
    ASSERT_TRUE(RunFolder(run, m_regions, Parse(), keeper).bCacheWritten);
    const std::string sGood = Win::ReadWholeFile(run.sCacheFile);

    std::string sBadMember = sGood;
    sBadMember.replace(sBadMember.find(";;vpos", sBadMember.size() / 3), 6, ";;vpox");
    std::string sBadLocation = sGood;
    sBadLocation.replace(sBadLocation.find("f17.php"), 0, "\x01");
    std::string sBinary(4096, '\0');
    for (std::size_t i = 0; i < sBinary.size(); ++i)
        sBinary[i] = char((i * 2654435761u) >> 13);
    const struct
    {
        const char* szCase;
        std::string sBytes;
    } aCases[] = {
        {"cut in the members", sGood.substr(0, sGood.size() / 2)},
        {"cut in the files", sGood.substr(0, sGood.rfind("<file ") + 9)},
        {"cut before its last end tag", sGood.substr(0, sGood.size() - 3)},
        {"a member's text broken", sBadMember},
        {"a character XML cannot carry", sBadLocation},
        {"empty", ""},
        {"bytes of no text", sBinary},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szCase);
        Win::WriteFileAtomic(run.sCacheFile, c.sBytes);
        m_nParses = 0;
        const SFolderRunResult result = RunFolder(run, m_regions, Parse(), keeper);
        EXPECT_FALSE(result.bCacheRead);
        EXPECT_FALSE(result.sCacheError.empty());
        EXPECT_EQ(m_nParses, 30);
        EXPECT_EQ(Dump(*keeper.GetPhpTree()), sFresh);
        EXPECT_TRUE(result.bCacheWritten);
        EXPECT_EQ(Win::ReadWholeFile(run.sCacheFile), sGood);
    }
    const std::string sLog = Win::ReadWholeFile(m_data.W() + L"/quillmere.log");
    EXPECT_NE(sLog.find("The code-structure cache " + Win::ToUtf8(run.sCacheFile) + " cannot be read ("),
              std::string::npos)
        << sLog;
}

} // namespace
} // namespace QM::SyntaxParser
