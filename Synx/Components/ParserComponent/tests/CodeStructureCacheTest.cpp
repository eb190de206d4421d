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

#include <cstdlib>
#include <random>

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
        node.m_Info.m_sValue = sDescription;
        node.m_Info.m_aParams = {L"$sep = \";;\"", L"$b = '<&>'"};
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

    // What a faithful read gives: the tree without the members the writer leaves out.
    std::vector<std::wstring> Expected(const std::wstring& sFolder)
    {
        CTree tree;
        Fill(tree, sFolder);
        tree.Erase(tree.GetRoot()->first_child); // __GLOBAL__
        tree.Erase(tree.FindMember(MakeMemberProbe(L"$items", m_pClassVar)));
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
    ASSERT_TRUE(WriteCodeStructureCache(sPath, MakeProjectCacheText(tree, m_pClassVar)));

    const std::string sBytes = Win::ReadWholeFile(sPath);
    EXPECT_EQ(sBytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<codestructure version=\"5.8\">\n<phptree>\n", 0), 0u);
    EXPECT_NE(sBytes.find("gr\xc3\xbc\xc3\x9f" "e"), std::string::npos) << "names are written in UTF-8";

    CKeeper keeper;
    CProjectCSLoader loader(&keeper, m_regions.GetRegions());
    ASSERT_TRUE(loader.Read(ReadProjectCacheText(sPath), true));
    EXPECT_EQ(Dump(*keeper.GetPhpTree()), Expected(sFolder));
    EXPECT_EQ(keeper.GetPhpTree()->m_aAppended.size(), 4u);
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
    EXPECT_FALSE(WriteCodeStructureCache(sBlockedCache, MakeProjectCacheText(tree, m_pClassVar)));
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
        sPath, MakeLibraryCacheText(tree, m_pClassVar,
                                    {aFiles[0], aFiles[1], aFiles[2], sFolder + L"/sub", sFolder + L"/gone.php"})));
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
    const std::wstring sGood = MakeProjectCacheText(tree, m_pClassVar);
    std::wstring sBadMember = sGood;
    sBadMember.replace(sBadMember.find(L";;vpos", sBadMember.find(L"pay;")), 6, L";;vpox");
    std::wstring sOtherVersion = sGood;
    sOtherVersion.replace(sOtherVersion.find(L"5.8"), 3, L"5.7");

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
    ASSERT_TRUE(loader.Read(L"<codestructure version=\"5.8\"><jstree><treenode node=\"js;JS:Function Name;;;vpos;;v;;r;;"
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
TEST_F(CodeStructureCacheTest, LargeCachesReadWholeOrNotAtAll)
{
    const std::wstring sFolder = m_folder.W();
    ISynRegion* const aRegions[] = {m_pClass, m_pFunction, m_pGlobalFunction, nullptr};
    // Names are PHP's and never hold ";" (the alphabet from its fourth letter on).
    const std::wstring sAlphabet = L";;b<&>'\"\n\t\u00e9\u4e2d/";
    std::mt19937 random(20261220);
    auto Text = [&](std::size_t nMax, std::size_t nSkip = 0) {
        std::wstring sText;
        for (std::size_t i = random() % nMax; i > 0; --i)
            sText += sAlphabet[nSkip + random() % (sAlphabet.size() - nSkip)];
        return sText;
    };
    // A random tree: each member goes below one of the last few made, or to
    // the top, so that nesting runs deep and back out across batches.
    CTree tree;
    std::vector<CNode*> aRecent{tree.GetRoot()};
    for (int i = 0; i < 6000; ++i)
    {
        CPhpMember member(L"m" + std::to_wstring(i) + Text(4, 3), aRegions[random() % 4]);
        for (std::size_t n = random() % 3; n > 0; --n)
            member.m_aLocations.push_back({sFolder + L"/f" + Text(6) + L".php", static_cast<int>(random() % 80),
                                           static_cast<int>(random() % 5000), 1, 2});
        member.m_Info.m_sValue = Text(10);
        member.m_Info.m_aParams.assign(random() % 3, Text(8));
        member.m_Info.m_sReturnType = Text(5);
        CNode* pParent = random() % 4 == 0 ? tree.GetRoot() : aRecent[random() % aRecent.size()];
        aRecent.push_back(tree.AppendChild(pParent, std::move(member)));
        if (aRecent.size() > 6)
            aRecent.erase(aRecent.begin() + 1);
    }
    const std::wstring sCache = MakeProjectCacheText(tree, m_pClassVar);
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

} // namespace
} // namespace QM::SyntaxParser
