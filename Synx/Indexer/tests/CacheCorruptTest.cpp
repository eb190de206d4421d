// Caches that are no whole cache count as none: a real library cache, written by qmindex over
// WordPress files, cut at every 97th byte, and a cache whose declaration names an encoding that
// stops the XML reader part way. Each read says so, and what it appended is taken out again,
// so that the caller parses every file.
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/WordPressKit.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

class CacheCorruptTest : public ::testing::Test
{
protected:
    // A read of the cache into a keeper that holds one member already: it must count as none,
    // leave only that member and name why.
    void ExpectNone(const std::wstring& sSource, bool bText, const std::string& sWhat)
    {
        SCOPED_TRACE(sWhat);
        CCodeStructureTrees keeper;
        CTree* pTree = keeper.GetPhpTree();
        CNode* pKept = pTree->AppendChild(pTree->GetRoot(), CPhpMember(L"kept", m_regions.m_pPhp->m_pFunction->m_pName));
        CProjectCSLoader loader(&keeper, m_regions.GetRegions());
        EXPECT_FALSE(loader.Read(sSource, bText));
        EXPECT_FALSE(loader.GetReadError().empty());
        EXPECT_EQ(pTree->size(), 2u);
        EXPECT_EQ(pTree->GetRoot()->first_child, pKept);
        EXPECT_EQ(pTree->m_aAppended, std::vector<CNode*>{pKept});
        EXPECT_TRUE(loader.GetUnchangedFiles().empty());
    }

    CDefRegions m_regions;
    QM::Testing::CTempFolder m_folder{"qm_cachecorrupt"};
};

TEST_F(CacheCorruptTest, AnEncodingTheReaderCannotFollowToTheEndGivesNoCache)
{
    const std::string sBytes = std::string("<?xml version=\"1.\" encoding=\"UTF7\"?><codestructure version=\"5.11\">") +
                               '\0';
    // The same with members and a file before the cut, as a library cache holds them.
    const std::string sWithMembers =
        "<?xml version=\"1.0\" encoding=\"UTF7\"?><root><codestructure version=\"5.11\"><phptree><treenode "
        "node=\"f;PHP:Function Name;;;vpos;;v;;r;;d-1,-1;;b0,0;;m\"/></phptree><file name=\"/a.php\" crc=\"1\"/>" +
        std::string(1, '\0') + "</codestructure></root>";
    for (const auto& [sName, sCache] : {std::pair{"cut by a NUL", sBytes}, std::pair{"members before the NUL", sWithMembers}})
    {
        const std::wstring sPath = m_folder.W() + L"/utf7.xml";
        Win::WriteFileAtomic(sPath, sCache);
        ExpectNone(sPath, false, std::string(sName) + ", from the file");
        ExpectNone(Win::FromUtf8(sCache), true, std::string(sName) + ", as text");
    }
}

TEST_F(CacheCorruptTest, ARealCacheCutAtEvery97thByteGivesNoCache)
{
    const std::filesystem::path wordpress = Testing::WordPressFolder();
    if (wordpress.empty())
        GTEST_SKIP() << "no WordPress files (tools/common.sh unpacks them)";
    // A few of WordPress's classes, with properties, constants, methods and doc texts.
    const std::filesystem::path site = std::filesystem::path(m_folder.Path()) / "site";
    std::filesystem::create_directories(site);
    for (const char* szFile : {"class-wp-error.php", "class-wp-post.php", "class-wp-theme.php"})
        std::filesystem::copy_file(wordpress / "wp-includes" / szFile, site / szFile);
    const std::wstring sCaches = m_folder.W() + L"/cache";
    Win::SProcessOptions options;
    options.aArgs = {Win::FromUtf8(QM_INDEX_PROGRAM), L"--cache", sCaches, Win::FromUtf8(site.string())};
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    options.aEnvironment.emplace_back(L"QT_QPA_PLATFORM", L"offscreen");
    const Win::SProcessResult result = Win::RunProcess(options, {}, 120000);
    ASSERT_EQ(result.nExitCode, 0) << result.sErr;
    std::vector<std::filesystem::path> aCaches;
    for (const auto& entry : std::filesystem::directory_iterator(Win::ToUtf8(sCaches)))
        aCaches.push_back(entry.path());
    ASSERT_EQ(aCaches.size(), 1u);
    const std::wstring sCache = Win::FromUtf8(aCaches[0].string());
    const std::string sBytes = Win::ReadWholeFile(sCache);

    {
        CCodeStructureTrees keeper;
        CProjectCSLoader loader(&keeper, m_regions.GetRegions());
        ASSERT_TRUE(loader.Read(sCache, false)) << Win::ToUtf8(loader.GetReadError());
        ASSERT_GT(keeper.GetPhpTree()->size(), 100u);
        EXPECT_EQ(loader.GetUnchangedFiles().size(), 3u);
    }
    const std::wstring sCut = m_folder.W() + L"/cut.xml";
    for (std::size_t n = 0; n < sBytes.size(); n += 97)
    {
        const std::string sPart = sBytes.substr(0, n);
        Win::WriteFileAtomic(sCut, sPart);
        const std::string sWhere = "cut at " + std::to_string(n) + " of " + std::to_string(sBytes.size());
        ExpectNone(sCut, false, sWhere + ", from the file");
        // The project cache is read as text.
        if (n > 0)
            ExpectNone(Win::FromUtf8(sPart), true, sWhere + ", as text");
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace QM::SyntaxParser
