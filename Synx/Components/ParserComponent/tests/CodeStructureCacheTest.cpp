// The code-structure caches written to real files and read back through the
// loader, over the parser's real default regions: what survives, what is left
// out, and which broken or foreign caches count as none.

#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"

#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/helpers/Checksum.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <thread>

namespace QM::SyntaxParser
{
namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

using CKeeper = CCodeStructureTrees;

// Every member below "root" in pre-order: depth and text form.
std::vector<std::wstring> Dump(CTree& tree)
{
    std::vector<std::wstring> aLines;
    for (CNode* n = tree.GetRoot()->first_child; n; n = CTree::next(n))
        aLines.push_back(std::to_wstring(CTree::depth(n)) + L" " + n->data.ToText());
    return aLines;
}

class CodeStructureCacheTest : public ::testing::Test
{
protected:
    CodeStructureCacheTest()
    {
        setenv("QM_USER_DATA", Win::ToUtf8(m_data.W()).c_str(), 1);
        m_pClass = m_regions.m_pPhp->m_pClass->m_pName;
        m_pFunction = m_regions.m_pPhp->m_pFunction->m_pName;
        m_pClassVar = m_regions.m_pPhp->m_pVar->m_pName;
        m_pGlobalFunction = m_regions.m_pPhp->m_pGlobal->m_pFuncName;
    }
    ~CodeStructureCacheTest() override { unsetenv("QM_USER_DATA"); }

    CNode* Add(CTree& tree, CNode* pParent, const std::wstring& sName, ISynRegion* pRegion, const std::wstring& sFile,
               const std::wstring& sDescription = L"")
    {
        SSemanticTreeNode node(sName, pRegion, 1, 2, 3, 4);
        node.m_Info.Edit().m_sValue = sDescription;
        node.m_Info.Edit().m_aParams = {L"$sep = \";;\"", L"$b = '<&>'"};
        return tree.InsertFromNode(pParent, node, sFile);
    }

    // A project's members as the code structure holds them.
    void Fill(CTree& tree, const std::wstring& sFolder)
    {
        CNode* pRoot = tree.GetRoot();
        CNode* pGlobal = Add(tree, pRoot, L"__GLOBAL__", m_regions.m_pPhp->m_pGlobal->m_pBlock, L"");
        Add(tree, pGlobal, L"strlen", m_pFunction, L"GLOBAL");
        CNode* pShop = Add(tree, pRoot, L"Shop", m_pClass, sFolder + L"/a&b.php", L"A <shop> & \"more\"\nsecond\tline 'x'");
        Add(tree, pShop, L"$items", m_pClassVar, sFolder + L"/a&b.php");
        CNode* pPay = Add(tree, pShop, L"pay", m_pFunction, sFolder + L"/a&b.php");
        Add(tree, pPay, L"$amount", m_pGlobalFunction, sFolder + L"/a&b.php");
        Add(tree, pRoot, L"gr\u00fc\u00dfe", m_pFunction, sFolder + L"/\u00fcber.php", L"\u4e2d\u6587");
        Add(tree, pRoot, L"gr\u00fc\u00dfe", m_pFunction, sFolder + L"/other.php");
    }

    // What a faithful read gives: the tree without the built-ins, which are never written.
    std::vector<std::wstring> Expected(const std::wstring& sFolder)
    {
        CTree tree;
        Fill(tree, sFolder);
        tree.Erase(tree.GetRoot()->first_child); // __GLOBAL__
        return Dump(tree);
    }

    // Reads a cache that must count as none into a keeper that holds one
    // member already: the read says so, and what the keeper held before is
    // all it holds (what the broken read appended is gone).
    void ExpectCountsAsNone(CKeeper& keeper, CProjectCSLoader& loader, const std::wstring& sText)
    {
        CTree* pTree = keeper.GetPhpTree();
        CNode* pKept = pTree->AppendChild(pTree->GetRoot(), CPhpMember(L"kept", m_pFunction));
        EXPECT_FALSE(loader.Read(sText, true));
        EXPECT_EQ(pTree->GetRoot()->first_child, pKept);
        EXPECT_EQ(pKept->next_sibling, nullptr);
        EXPECT_EQ(pTree->size(), 2u);
        EXPECT_EQ(pTree->m_aAppended, std::vector<CNode*>{pKept});
        EXPECT_TRUE(loader.GetUnchangedFiles().empty());
    }

    QM::Testing::CTempFolder m_data{"qm_csdata"};
    QM::Testing::CTempFolder m_folder{"qm_csproj"};
    CDefRegions m_regions;
    ISynRegion* m_pClass;
    ISynRegion* m_pFunction;
    ISynRegion* m_pClassVar;
    ISynRegion* m_pGlobalFunction;
};

TEST_F(CodeStructureCacheTest, ProjectCacheIsWrittenAndReadBack)
{
    const std::wstring sFolder = m_folder.W();
    CTree tree;
    Fill(tree, sFolder);
    const std::wstring sPath = GetProjectCachePath(sFolder, L"shop");
    EXPECT_EQ(sPath, sFolder + L"/shop_qmcs.csprj");
    ASSERT_TRUE(WriteCodeStructureCache(sPath, MakeProjectCacheText(tree)));

    const std::string sBytes = Win::ReadWholeFile(sPath);
    EXPECT_EQ(sBytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<codestructure version=\"5.11\">\n<phptree>\n", 0), 0u);
    EXPECT_NE(sBytes.find("gr\xc3\xbc\xc3\x9f" "e"), std::string::npos) << "names are written in UTF-8";

    CKeeper keeper;
    CProjectCSLoader loader(&keeper, m_regions.GetRegions());
    ASSERT_TRUE(loader.Read(ReadProjectCacheText(sPath), true));
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), Expected(sFolder));
    EXPECT_EQ(keeper.GetPhpTree()->m_aAppended.size(), 5u);
    EXPECT_TRUE(loader.GetUnchangedFiles().empty());

    // Members of a file outside ASCII can be removed by that file once read back.
    keeper.GetPhpTree()->RemoveFile(sFolder + L"/\u00fcber.php");
    keeper.GetPhpTree()->RemoveFile(sFolder + L"/other.php");
    EXPECT_EQ(keeper.GetPhpTree()->FindMember(MakeMemberProbe(L"gr\u00fc\u00dfe", m_pFunction)), nullptr);

    // A write that cannot be done says so in the log and leaves the cache that was there.
    const std::string sBefore = Win::ReadWholeFile(sPath);
    const std::wstring sBlocked = sFolder + L"/blocked";
    Win::CreateFolder(sBlocked, false);
    const std::wstring sBlockedCache = GetProjectCachePath(sBlocked, L"shop");
    Win::CreateFolder(sBlockedCache, false); // a folder where the file would go
    EXPECT_FALSE(WriteCodeStructureCache(sBlockedCache, MakeProjectCacheText(tree)));
    EXPECT_TRUE(Win::IsDirectory(sBlockedCache));
    EXPECT_NE(Win::ReadWholeFile(m_data.W() + L"/quillmere.log").find("Cannot write the code-structure cache"),
              std::string::npos);
    EXPECT_FALSE(WriteCodeStructureCache(sFolder + L"/a&b.php/shop_qmcs.csprj", L"x"));
    EXPECT_EQ(Win::ReadWholeFile(sPath), sBefore);

    // A project without name has no cache.
    EXPECT_EQ(GetProjectCachePath(sFolder, L""), L"");
    EXPECT_FALSE(WriteCodeStructureCache(L"", L"x"));
    EXPECT_EQ(ReadProjectCacheText(sFolder + L"/missing_qmcs.csprj"), L"");
}

// The cache writes each file's path once in its markup form and uses it for every member of the
// file: paths with the text form's separator, markup characters and letters beyond ASCII, shared
// by members of several depths and by members with several locations, read back member by member
// as written, on one thread and on several.
TEST_F(CodeStructureCacheTest, MembersSharingOddPathsReadBackAsWritten)
{
    const std::wstring sFolder = m_folder.W();
    const std::wstring aFiles[] = {sFolder + L"/a;b.php", sFolder + L"/c<d>\"e\"&'f'.php", sFolder + L"/\u00fc;\u4e2d.php",
                                   sFolder + L"/;;.php"};
    CTree tree;
    for (int i = 0; i < 300; ++i)
    {
        const std::wstring& sFile = aFiles[i % 4];
        CNode* pClass = Add(tree, tree.GetRoot(), L"C" + std::to_wstring(i), m_pClass, sFile, L"doc;of " + sFile);
        Add(tree, pClass, L"m", m_pFunction, sFile);
        // The same function in two more files: one member of three locations.
        for (int n = 0; n < 3; ++n)
            Add(tree, tree.GetRoot(), L"f" + std::to_wstring(i), m_pFunction, aFiles[(i + n) % 4]);
    }
    const std::vector<std::wstring> aWritten = Dump(tree);
    ASSERT_NE(std::find_if(aWritten.begin(), aWritten.end(),
                           [&](const std::wstring& s) { return s.find(L"a;sb.php") != std::wstring::npos; }),
              aWritten.end());
    const std::wstring sPath = GetProjectCachePath(sFolder, L"odd");
    ASSERT_TRUE(WriteCodeStructureCache(sPath, MakeProjectCacheText(tree)));
    CKeeper keeper;
    CProjectCSLoader loader(&keeper, m_regions.GetRegions());
    ASSERT_TRUE(loader.Read(ReadProjectCacheText(sPath), true));
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), aWritten);

    const std::wstring sLibrary = m_folder.W() + L"/odd.xml";
    for (const unsigned nThreads : {1u, 3u})
    {
        ASSERT_TRUE(WriteLibraryCache(sLibrary, tree, {}, nThreads)) << nThreads;
        CKeeper library;
        CProjectCSLoader libraryLoader(&library, m_regions.GetRegions());
        ASSERT_TRUE(libraryLoader.Read(sLibrary, false)) << nThreads;
        EXPECT_EQ(Dump(*library.GetPhpTree()), aWritten) << nThreads;
    }
}

TEST_F(CodeStructureCacheTest, LibraryCacheKeepsChecksumsOfUnchangedFiles)
{
    const std::wstring sFolder = m_folder.W();
    // A file whose checksum is 2^31 or more, written as a negative number.
    std::string sHigh;
    for (int i = 0; QM::Base::Crc32(sHigh = "<?php // " + std::to_string(i)) < 0x80000000u; ++i)
    {
    }
    const std::wstring aFiles[] = {sFolder + L"/a&b.php", sFolder + L"/high.php", sFolder + L"/edited.php"};
    Win::WriteFileAtomic(aFiles[0], "<?php class Shop {}");
    Win::WriteFileAtomic(aFiles[1], sHigh);
    Win::WriteFileAtomic(aFiles[2], "<?php function f() {}");
    Win::CreateFolder(sFolder + L"/sub", false);

    CTree tree;
    Fill(tree, sFolder);
    const std::wstring sPath = GetLibraryCachePath(sFolder + L"/");
    ASSERT_FALSE(sPath.empty());
    ASSERT_TRUE(WriteCodeStructureCache(
        sPath, MakeLibraryCacheText(tree, {aFiles[0], aFiles[1], aFiles[2], sFolder + L"/sub", sFolder + L"/gone.php"})));
    const std::string sBytes = Win::ReadWholeFile(sPath);
    EXPECT_NE(sBytes.find("a&amp;b.php\" crc=\""), std::string::npos);
    EXPECT_NE(sBytes.find("crc=\"-"), std::string::npos);
    EXPECT_EQ(sBytes.find("sub\""), std::string::npos);
    EXPECT_EQ(sBytes.find("gone.php"), std::string::npos);

    Win::WriteFileAtomic(aFiles[2], "<?php function f() { return 1; }");
    CKeeper keeper;
    CProjectCSLoader loader(&keeper, m_regions.GetRegions());
    ASSERT_TRUE(loader.Read(sPath, false));
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), Expected(sFolder));
    EXPECT_EQ(loader.GetUnchangedFiles(), (std::unordered_set<std::wstring>{aFiles[0], aFiles[1]}));
}

TEST_F(CodeStructureCacheTest, BrokenOrForeignCachesCountAsNone)
{
    const std::wstring sFolder = m_folder.W();
    CTree tree;
    Fill(tree, sFolder);
    const std::wstring sGood = MakeProjectCacheText(tree);
    std::wstring sBadMember = sGood;
    sBadMember.replace(sBadMember.find(L";;vpos", sBadMember.find(L"pay;")), 6, L";;vpox");
    std::wstring sOtherVersion = sGood;
    // The version before: a class's traits were not among its bases.
    sOtherVersion.replace(sOtherVersion.find(L"5.11"), 4, L"5.10");

    const struct
    {
        const char* szCase;
        std::wstring sText;
    } aCases[] = {
        {"truncated", sGood.substr(0, sGood.size() / 2)},
        {"malformed member", sBadMember},
        {"other version", sOtherVersion},
        {"no version", L"<phptree><treenode node=\"a;;;;vpos;;v;;r;;d-1,-1;;b0,0;;m\"/></phptree>"},
        {"empty", L""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szCase);
        CKeeper keeper;
        CProjectCSLoader loader(&keeper, m_regions.GetRegions());
        ExpectCountsAsNone(keeper, loader, c.sText);
    }

    // Members under the other languages' trees are passed over; unknown regions give none.
    CKeeper keeper;
    CProjectCSLoader loader(&keeper, m_regions.GetRegions());
    ASSERT_TRUE(loader.Read(L"<codestructure version=\"5.11\"><jstree><treenode node=\"js;JS:Function Name;;;vpos;;v;;r;;"
                            L"d-1,-1;;b0,0;;m\"/></jstree><phptree><treenode node=\"p;PHP:Var Name;;;vpos;;v;;r;;d-1,-1;;"
                            L"b0,0;;m\"/><treenode node=\"q;PHP:Unknown;;;vpos;;v;;r;;d-1,-1;;b0,0;;m\"/></phptree>"
                            L"</codestructure>",
                            true));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(keeper.m_aTrees[i].size(), 1u);
    CNode* pP = keeper.GetPhpTree()->GetRoot()->first_child;
    ASSERT_NE(pP, nullptr);
    // The first region of the name in list order: the variable group's, not the global group's.
    EXPECT_EQ(pP->data.m_pRegion, m_pClassVar);
    ASSERT_NE(pP->next_sibling, nullptr);
    EXPECT_EQ(pP->next_sibling->data.m_pRegion, nullptr);
}

// A cache of thousands of members is built on a thread of the read's own,
// batch by batch while the XML is read on: the members must come out in the
// file's order and below their own parents whatever batch they fall in, and
// a fault anywhere, in the first members or far behind the point where the
// building thread took over, must take out everything the read appended.
// A random tree of many members: each member goes below one of the last few made, or to the
// top, so that nesting runs deep and back out across the reader's batches; names, paths and
// details hold the characters the text forms and the XML escape.
void FillRandomly(CTree& tree, std::mt19937& random, const std::wstring& sFolder, const std::vector<ISynRegion*>& aRegions,
                  int nMembers)
{
    // Names are PHP's and never hold ";" (the alphabet from its fourth letter on).
    const std::wstring sAlphabet = L";;b<&>'\"\n\t\u00e9\u4e2d/";
    auto Text = [&](std::size_t nMax, std::size_t nSkip = 0) {
        std::wstring sText;
        for (std::size_t i = random() % nMax; i > 0; --i)
            sText += sAlphabet[nSkip + random() % (sAlphabet.size() - nSkip)];
        return sText;
    };
    std::vector<CNode*> aRecent{tree.GetRoot()};
    for (int i = 0; i < nMembers; ++i)
    {
        CPhpMember member(L"m" + std::to_wstring(i) + Text(4, 3), aRegions[random() % aRegions.size()]);
        for (std::size_t n = random() % 3; n > 0; --n)
            member.m_aLocations.push_back({sFolder + L"/f" + Text(6) + L".php", static_cast<int>(random() % 80),
                                           static_cast<int>(random() % 5000), 1, 2});
        SPhpMemberInfo info;
        info.m_sValue = Text(10);
        info.m_aParams.assign(random() % 3, Text(8));
        info.m_sReturnType = Text(5);
        member.m_Info = info;
        CNode* pParent = random() % 4 == 0 ? tree.GetRoot() : aRecent[random() % aRecent.size()];
        aRecent.push_back(tree.AppendChild(pParent, std::move(member)));
        if (aRecent.size() > 6)
            aRecent.erase(aRecent.begin() + 1);
    }
}

TEST_F(CodeStructureCacheTest, LargeCachesReadWholeOrNotAtAll)
{
    const std::wstring sFolder = m_folder.W();
    std::mt19937 random(20261220);
    CTree tree;
    FillRandomly(tree, random, sFolder, {m_pClass, m_pFunction, m_pGlobalFunction, nullptr}, 6000);
    const std::wstring sCache = MakeProjectCacheText(tree);
    const std::wstring sPath = sFolder + L"/big_qmcs.csprj";
    ASSERT_TRUE(WriteCodeStructureCache(sPath, sCache));

    for (const bool bText : {true, false})
    {
        SCOPED_TRACE(bText ? "from the text" : "from the file");
        CKeeper keeper;
        CProjectCSLoader loader(&keeper, m_regions.GetRegions());
        ASSERT_TRUE(loader.Read(bText ? sCache : sPath, bText));
        EXPECT_EQ(Dump(*keeper.GetPhpTree()), Dump(tree));
        EXPECT_EQ(keeper.GetPhpTree()->m_aAppended.size(), 6000u);
        // The same loader reads again into a tree that holds the first read.
        ASSERT_TRUE(loader.Read(sPath, false));
        EXPECT_EQ(keeper.GetPhpTree()->m_aAppended.size(), 12000u);
    }

    // The n-th member's text made malformed, or the XML cut after it.
    auto BreakMember = [&](std::size_t n) {
        std::wstring sBroken = sCache;
        std::size_t nAt = 0;
        for (std::size_t i = 0; i <= n; ++i)
            nAt = sBroken.find(L"<treenode node=", nAt + 1);
        sBroken.replace(sBroken.find(L";;vpos", nAt), 6, L";;vpox");
        return sBroken;
    };
    auto CutAfterMember = [&](std::size_t n) {
        std::size_t nAt = 0;
        for (std::size_t i = 0; i <= n; ++i)
            nAt = sCache.find(L"<treenode node=", nAt + 1);
        return sCache.substr(0, sCache.find(L'>', nAt) + 1);
    };
    const struct
    {
        const char* szCase;
        std::wstring sText;
    } aCases[] = {
        {"the first member malformed", BreakMember(0)},
        {"a member of the first batch malformed", BreakMember(700)},
        {"a member far behind malformed", BreakMember(5000)},
        {"the last member malformed", BreakMember(5999)},
        {"cut in the first batch", CutAfterMember(10)},
        {"cut far behind", CutAfterMember(4500)},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szCase);
        CKeeper keeper;
        CProjectCSLoader loader(&keeper, m_regions.GetRegions());
        ExpectCountsAsNone(keeper, loader, c.sText);
        // The loader is whole again for the next read.
        EXPECT_TRUE(loader.Read(sCache, true));
        EXPECT_EQ(keeper.GetPhpTree()->size(), 6002u);
    }
}

// The reading thread makes members beside the read's own makers whenever batches wait (on two
// processors there is one maker, and the reader makes about half): on one processor, on two and
// on all the test may use, a large cache reads as the tree it was written from, and one with a
// broken member far behind counts as none and leaves nothing of itself behind.
TEST_F(CodeStructureCacheTest, LargeCachesReadTheSameOnOneTwoAndAllProcessors)
{
    const std::wstring sFolder = m_folder.W();
    std::mt19937 random(20270101);
    CTree tree;
    FillRandomly(tree, random, sFolder, {m_pClass, m_pFunction, m_pGlobalFunction, m_pClassVar}, 9000);
    const std::wstring sPath = sFolder + L"/big_qmcs.csprj";
    ASSERT_TRUE(WriteCodeStructureCache(sPath, MakeProjectCacheBytes(tree)));
    std::wstring sBroken = MakeProjectCacheText(tree);
    std::size_t nAt = 0;
    for (int i = 0; i < 7000; ++i)
        nAt = sBroken.find(L"<treenode node=", nAt + 1);
    sBroken.replace(sBroken.find(L";;vpos", nAt), 6, L";;vpox");
    const std::vector<std::wstring> aExpected = Dump(tree);

    // One of the processors the test may use, two of them, and all.
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(all), &all));
    std::vector<cpu_set_t> aSets;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int n = 0; n < CPU_SETSIZE && aSets.size() < 2; ++n)
        if (CPU_ISSET(n, &all))
        {
            CPU_SET(n, &some);
            aSets.push_back(some);
        }
    aSets.push_back(all);
    for (const cpu_set_t& set : aSets)
    {
        SCOPED_TRACE(std::to_string(CPU_COUNT(&set)) + " processors");
        // The loader counts the processors of the thread that reads.
        std::thread reader(
            [&]
            {
                ASSERT_EQ(0, pthread_setaffinity_np(pthread_self(), sizeof(set), &set));
                for (int nRead = 0; nRead < 3; ++nRead)
                {
                    CKeeper keeper;
                    CProjectCSLoader loader(&keeper, m_regions.GetRegions());
                    ASSERT_TRUE(loader.Read(sPath, false));
                    EXPECT_EQ(Dump(*keeper.GetPhpTree()), aExpected);
                    EXPECT_EQ(keeper.GetPhpTree()->m_aAppended.size(), 9000u);
                    CKeeper other;
                    CProjectCSLoader otherLoader(&other, m_regions.GetRegions());
                    ExpectCountsAsNone(other, otherLoader, sBroken);
                }
            });
        reader.join();
    }
}

TEST_F(CodeStructureCacheTest, LibraryCachePaths)
{
    const std::wstring sLibs = m_data.W() + L"/Libs/";
    const std::wstring aPaths[] = {L"/srv/\u00e9/zend", L"/srv/\u03e9/zend", L"  /srv/\u00e9/zend/ ",
                                   L"c:\\lib\\Zend\\", L"/srv/\u00c9/Zend"};
    std::vector<std::wstring> aCaches;
    for (const std::wstring& sPath : aPaths)
        aCaches.push_back(GetLibraryCachePath(sPath));
    // Paths whose characters share their low byte are told apart, and so are
    // paths that differ in case only (two folders here); blanks and a trailing
    // separator do not count.
    EXPECT_NE(aCaches[0], aCaches[1]);
    EXPECT_EQ(aCaches[0], aCaches[2]);
    EXPECT_NE(aCaches[0], aCaches[4]);
    const auto nChecksum = static_cast<std::int32_t>(QM::Base::Crc32(Win::ToUtf8(L"/srv/\u00e9/zend")));
    EXPECT_EQ(aCaches[0], sLibs + L"zend" + std::to_wstring(nChecksum) + L".xml");
    const auto nUpper = static_cast<std::int32_t>(QM::Base::Crc32(Win::ToUtf8(L"/srv/\u00c9/Zend")));
    EXPECT_EQ(aCaches[4], sLibs + L"zend" + std::to_wstring(nUpper) + L".xml");
    EXPECT_EQ(aCaches[3].rfind(sLibs + L"zend", 0), 0u);
    EXPECT_TRUE(Win::IsDirectory(sLibs));
    EXPECT_EQ(GetLibraryCachePath(L""), L"");
    EXPECT_EQ(GetLibraryCachePath(L"  / "), L"");
    EXPECT_EQ(GetLibraryCachePath(L"zend"), L"");
}

// A file counts as unchanged by its stamp only where the cache holds a whole one that is the
// file's: a file whose text changed with its size and time kept is taken as unchanged by a
// whole stamp, and by its checksum (as changed) under a stamp that is missing or damaged.
TEST_F(CodeStructureCacheTest, OnlyAWholeStampStandsForTheChecksum)
{
    const std::wstring sFile = m_folder.W() + L"/a.php";
    Win::WriteFileAtomic(sFile, "<?php // one");
    const timespec aTimes[2] = {{1600000000, 5}, {1600000000, 5}};
    ASSERT_EQ(utimensat(AT_FDCWD, Win::ToUtf8(sFile).c_str(), aTimes, 0), 0);
    const std::optional<SFileRecord> record = TakeFileRecord(sFile);
    ASSERT_TRUE(record && record->stamp);
    EXPECT_EQ(record->stamp->nSize, 12u);
    EXPECT_EQ(record->stamp->nModified, 1600000000000000005);
    Win::WriteFileAtomic(sFile, "<?php // two");
    ASSERT_EQ(utimensat(AT_FDCWD, Win::ToUtf8(sFile).c_str(), aTimes, 0), 0);

    const std::wstring sCrc = L" crc=\"" + std::to_wstring(*record->nChecksum) + L"\"";
    const struct
    {
        const wchar_t* szStamp;
        bool bUnchanged;
    } aCases[] = {
        {L" size=\"12\" modified=\"1600000000000000005\"", true},
        {L" modified=\"1600000000000000005\" size=\"12\"", true},
        {L"", false},
        {L" size=\"12\"", false},
        {L" modified=\"1600000000000000005\"", false},
        {L" size=\"12x\" modified=\"1600000000000000005\"", false},
        {L" size=\"-12\" modified=\"1600000000000000005\"", false},
        {L" size=\"12\" modified=\"1.6e18\"", false},
        {L" size=\"12\" modified=\"\"", false},
        {L" size=\"18446744073709551628\" modified=\"1600000000000000005\"", false},
        {L" size=\"13\" modified=\"1600000000000000005\"", false},
        {L" size=\"12\" modified=\"1600000000000000006\"", false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szStamp));
        CKeeper keeper;
        CProjectCSLoader loader(&keeper, m_regions.GetRegions());
        ASSERT_TRUE(loader.Read(L"<root><codestructure version=\"5.11\"><phptree></phptree><file name=\"" + sFile + L"\"" +
                                    sCrc + c.szStamp + L"/></codestructure></root>",
                                true));
        EXPECT_EQ(loader.GetUnchangedFiles().count(sFile), c.bUnchanged ? 1u : 0u);
        EXPECT_FALSE(loader.HasNewRecords());
    }
}

// A library cache of a large tree goes to its file a piece at a time: the file holds the bytes
// the whole text would have, it reads back into the tree with every file unchanged and its
// record as written, and a write that cannot be done leaves the cache that was there and no
// piece of the new one.
TEST_F(CodeStructureCacheTest, ALibraryCacheIsWrittenInPiecesAndReadBackWhole)
{
    const std::wstring sFolder = m_folder.W();
    std::vector<std::wstring> aFiles;
    CTree tree;
    for (int i = 0; i < 400; ++i)
    {
        aFiles.push_back(sFolder + L"/lib/f" + std::to_wstring(i) + L"&\u00e9.php");
        Win::CreateFolder(sFolder + L"/lib", true);
        // Not flushed one by one: the test is about the cache.
        std::ofstream(Win::ToUtf8(aFiles.back()), std::ios::binary) << "<?php // " << i;
        // Of long ago: the records hold stamps, the same whenever they are taken.
        const timespec aTimes[2] = {{1600000000 + i, 0}, {1600000000 + i, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Win::ToUtf8(aFiles.back()).c_str(), aTimes, 0), 0);
        CNode* pClass = Add(tree, tree.GetRoot(), L"C" + std::to_wstring(i), m_pClass, aFiles.back(),
                            std::wstring(300, L'd') + L" <\u4e2d> \"" + std::to_wstring(i));
        for (int m = 0; m < 5; ++m)
            Add(tree, pClass, L"m" + std::to_wstring(m), m_pFunction, aFiles.back());
        Add(tree, pClass, L"$v", m_pClassVar, aFiles.back());
    }
    std::vector<SLibraryFile> aListed;
    for (const std::wstring& sFile : aFiles)
        aListed.push_back({sFile, *TakeFileRecord(sFile)});
    const std::wstring sPath = GetLibraryCachePath(sFolder + L"/lib");
    ASSERT_TRUE(WriteLibraryCache(sPath, tree, aListed));
    const std::string sBytes = Win::ReadWholeFile(sPath);
    EXPECT_GT(sBytes.size(), std::size_t(4) << 16) << "more than a few pieces";
    EXPECT_TRUE(sBytes == Win::ToUtf8(MakeLibraryCacheText(tree, aFiles)));
    EXPECT_NE(sBytes.find("f399&amp;\xc3\xa9.php\" crc=\"" + std::to_string(*aListed.back().record.nChecksum) +
                          "\" size=\"12\" modified=\"1600000399000000000\"/>\n</codestructure>\n</root>"),
              std::string::npos);
    // Made on several threads, the members come out in the same order, byte for byte.
    for (const unsigned nThreads : {2u, 3u, 8u})
    {
        ASSERT_TRUE(WriteLibraryCache(sPath, tree, aListed, nThreads));
        EXPECT_TRUE(Win::ReadWholeFile(sPath) == sBytes) << nThreads << " threads";
    }

    CKeeper keeper;
    CProjectCSLoader loader(&keeper, m_regions.GetRegions());
    loader.UseFileStamps(nullptr, 4);
    ASSERT_TRUE(loader.Read(sPath, false));
    EXPECT_EQ(loader.GetUnchangedFiles().size(), aFiles.size());
    for (const SLibraryFile& file : aListed)
        EXPECT_EQ(loader.GetUnchangedRecords().at(file.sPath), file.record);
    EXPECT_FALSE(loader.HasNewRecords());
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), Dump(tree));

    // The target a folder: the new cache is written whole and cannot take the name.
    const std::wstring sBlocked = sFolder + L"/blocked.xml";
    Win::CreateFolder(sBlocked, false);
    EXPECT_FALSE(WriteLibraryCache(sBlocked, tree, aListed));
    EXPECT_TRUE(Win::IsDirectory(sBlocked));
    // Its folder gone: nothing is begun.
    EXPECT_FALSE(WriteLibraryCache(sFolder + L"/gone/lib.xml", tree, aListed));
    // No temporary file is left anywhere.
    const auto Names = [](const std::string& sIn)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(sIn))
            names.insert(entry.path().filename().string());
        return names;
    };
    EXPECT_EQ(Names(m_folder.Path()), (std::set<std::string>{"blocked.xml", "lib"}));
    EXPECT_EQ(Names(Win::ToUtf8(m_data.W() + L"/Libs")),
              (std::set<std::string>{Win::ToUtf8(sPath.substr(sPath.rfind(L'/') + 1))}));
    EXPECT_TRUE(Win::ReadWholeFile(sPath) == sBytes);
}

// A cache in the form this program writes is read by a plain reader of its own; a cache in any
// other form of XML is read by libxml2 all the same, into the same trees, and a document that is
// not well-formed counts as none, whichever reader meets the fault.
TEST_F(CodeStructureCacheTest, EveryWellFormedSpellingOfACacheReadsTheSameAndNoOtherDoes)
{
    const std::wstring sFolder = m_folder.W();
    CTree tree;
    Fill(tree, sFolder);
    const std::string sGood = MakeProjectCacheBytes(tree);
    const auto Replaced = [&](std::string sFrom, const std::string& sWhat, const std::string& sWith)
    {
        for (std::size_t nAt = 0; (nAt = sFrom.find(sWhat, nAt)) != std::string::npos; nAt += sWith.size())
            sFrom.replace(nAt, sWhat.size(), sWith);
        return sFrom;
    };
    const std::string sDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string sBody = sGood.substr(sDeclaration.size());
    // Each member's value between apostrophes (it holds none as it stands: they are written as
    // references).
    const std::string sApostrophes = std::regex_replace(sGood, std::regex("node=\"([^\"]*)\">"), "node='$1'>");
    const struct
    {
        const char* szCase;
        std::string sBytes;
    } aSame[] = {
        {"as written", sGood},
        {"no declaration", sBody},
        {"blanks in the tags", Replaced(Replaced(Replaced(sGood, "<treenode node=", "<treenode \t node = "), "\">\n", "\" >\n"),
                                        "</treenode>", "</treenode\n>")},
        {"line ends of CR LF", Replaced(sGood, "\n", "\r\n")},
        {"leaves as empty elements", Replaced(sGood, "\">\n</treenode>", "\"/>")},
        {"values between apostrophes", sApostrophes},
        {"an attribute more", Replaced(sGood, "<treenode node=", "<treenode kind=\"x\" node=")},
        {"a comment", sDeclaration + "<!-- written by hand -->" + sBody},
        {"a document type", sDeclaration + "<!DOCTYPE codestructure>" + sBody},
        {"a byte-order mark", "\xef\xbb\xbf" + sGood},
        {"another spelling of the declaration", "<?xml version='1.0' encoding='utf-8' standalone='yes'?>" + sBody},
        {"text in the members", Replaced(sGood, "<phptree>\n", "<phptree>notes")},
    };
    const std::wstring sPath = sFolder + L"/forms_qmcs.csprj";
    for (const auto& c : aSame)
    {
        SCOPED_TRACE(c.szCase);
        Win::WriteFileAtomic(sPath, c.sBytes);
        CKeeper keeper;
        CProjectCSLoader loader(&keeper, m_regions.GetRegions());
        ASSERT_TRUE(loader.Read(sPath, false)) << Win::ToUtf8(loader.GetReadError());
        EXPECT_EQ(Dump(*keeper.GetPhpTree()), Expected(sFolder));
        EXPECT_EQ(keeper.GetPhpTree()->m_aAppended.size(), 5u);
        EXPECT_EQ(loader.GetReadError(), L"");
    }

    const std::size_t nValue = sGood.find("node=\"") + 6;
    const auto Inserted = [&](const std::string& sWhat) { return std::string(sGood).insert(nValue, sWhat); };
    const struct
    {
        const char* szCase;
        std::string sBytes;
    } aNone[] = {
        {"an end tag of another name", Replaced(sGood, "</phptree>", "</phptre>")},
        {"an attribute twice", Replaced(sGood, "<treenode node=", "<treenode node=\"x\" node=")},
        {"attributes run together", Replaced(sGood, "<treenode node=", "<treenode kind=\"x\"node=")},
        {"a second root", sGood + "<codestructure version=\"5.11\"/>"},
        {"text after the root", sGood + "x"},
        {"cut before the end of the root", sGood.substr(0, sGood.size() - 1)},
        {"cut in a value", sGood.substr(0, nValue + 3)},
        {"a \"<\" in a value", Inserted("<")},
        {"an unknown entity", Inserted("&bogus;")},
        {"a bare ampersand", Inserted("& ")},
        {"a reference to a control character", Inserted("&#1;")},
        {"a control character", Inserted("\x02")},
        {"bytes that are no UTF-8", Inserted("\xc3(")},
        {"an overlong form", Inserted("\xc0\xbc")},
        {"an unquoted value", Replaced(sGood, "version=\"5.11\"", "version=5.11")},
        {"a declaration not at the start", " " + sGood},
    };
    for (const auto& c : aNone)
    {
        SCOPED_TRACE(c.szCase);
        Win::WriteFileAtomic(sPath, c.sBytes);
        CKeeper keeper;
        CTree* pTree = keeper.GetPhpTree();
        CNode* pKept = pTree->AppendChild(pTree->GetRoot(), CPhpMember(L"kept", m_pFunction));
        CProjectCSLoader loader(&keeper, m_regions.GetRegions());
        EXPECT_FALSE(loader.Read(sPath, false));
        EXPECT_FALSE(loader.GetReadError().empty());
        EXPECT_EQ(pTree->GetRoot()->first_child, pKept);
        EXPECT_EQ(pKept->next_sibling, nullptr);
        EXPECT_EQ(pTree->m_aAppended, std::vector<CNode*>{pKept});
    }
}

} // namespace
} // namespace QM::SyntaxParser
