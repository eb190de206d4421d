// The code model of the running program read back from its caches after a restart, over
// Debian's WordPress: a project holding WordPress's files (its wp-admin folder left to a library
// of the project) is parsed whole, closed (the project cache is written, the library's was
// written by its thread), the program ended and started again, and the project opened again:
// both caches are read instead of the files, and the model holds what the parse made, member
// by member.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/PhpComponents.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Lib/testing/WordPressKit.h"
#include "Win/CodePage.h"
#include "tests/integration/synx/codemodel/CodeModelHost.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace ModelCacheTests
{

using CodeModelHost::Host;
using QM::SyntaxParser::CPhpCodeStructure;
using QM::Testing::PumpUntil;
using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;
using CNode = CTree::node;

QM::SyntaxParser::CParserComponent& Parser()
{
    auto* pParser = dynamic_cast<QM::SyntaxParser::CParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
    if (!pParser)
        throw std::runtime_error("the program runs without its parser library");
    return *pParser;
}

CPhpCodeStructure& Model()
{
    return *Parser().GetPhpComponents()->GetCodeStructure();
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

// One line per member in tree order: its depth, its region as the object it is (two regions of
// one name are told apart), and its text form (name, region name, every place with its lines
// and columns, type, bases, return type, doc text, parameters, body, visibility and static).
// The project's members below "root" (not the containers), or the library members below
// "__LIBRARY__".
std::vector<std::wstring> Members(bool bLibrary)
{
    CTree& tree = *Model().GetPhpTree();
    const std::vector<QM::SyntaxParser::ISynRegion*> aRegions = Parser().GetDefRegions()->GetRegions();
    std::lock_guard lock(tree.m_cs);
    std::vector<std::wstring> aLines;
    const auto Walk = [&](CNode* pTop)
    {
        const std::size_t nTop = CTree::depth(pTop);
        for (CNode* n = pTop; n; n = CTree::next(n))
        {
            if (n != pTop && CTree::depth(n) <= nTop)
                break;
            const auto it = std::find(aRegions.begin(), aRegions.end(), n->data.m_pRegion);
            aLines.push_back(std::to_wstring(CTree::depth(n) - nTop) + L" " +
                             std::to_wstring(it - aRegions.begin()) + L" " + n->data.ToText());
        }
    };
    for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
    {
        const bool bLibraryNode = c->data.m_sName == L"__LIBRARY__";
        if (bLibrary && bLibraryNode)
            for (CNode* m = c->first_child; m; m = m->next_sibling)
                Walk(m);
        else if (!bLibrary && !CPhpCodeStructure::IsContainerName(c->data.m_sName))
            Walk(c);
    }
    return aLines;
}

std::size_t CountWithRegion(const std::vector<std::wstring>& aLines, const QM::SyntaxParser::ISynRegion* pRegion)
{
    const std::vector<QM::SyntaxParser::ISynRegion*> aRegions = Parser().GetDefRegions()->GetRegions();
    const std::wstring sIndex =
        L" " + std::to_wstring(std::find(aRegions.begin(), aRegions.end(), pRegion) - aRegions.begin()) + L" ";
    return std::count_if(aLines.begin(), aLines.end(),
                         [&](const std::wstring& s) { return s.find(sIndex) == s.find(L' '); });
}

// Rewrites the file with text of the same size and gives it back its time: neither the project
// manager nor a library's cache can tell, so the members of its old text stay only where a
// cache was read.
void ReplaceUnseen(const std::filesystem::path& file, const std::string& sFrom, const std::string& sTo)
{
    ASSERT_EQ(sFrom.size(), sTo.size());
    struct stat before = {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    std::string sText;
    {
        std::ifstream in(file, std::ios::binary);
        sText.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t nAt = sText.find(sFrom);
    ASSERT_NE(nAt, std::string::npos);
    sText.replace(nAt, sFrom.size(), sTo);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << sText;
    const timespec aTimes[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), aTimes, 0), 0);
}

class ModelCacheHostTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
    }

    // Opens the project and waits for its run and its library's parse to have ended.
    void OpenAndWait(const std::wstring& sProject)
    {
        bool bLibrary = false;
        boost::signals2::scoped_connection c = Model().sigLibraryMembersMerged.connect([&] { bLibrary = true; });
        Project().OpenProject(sProject);
        ASSERT_TRUE(Project().IsOpened());
        ASSERT_TRUE(PumpUntil([&] { return bLibrary && !Model().IsRunActive(); }, 240000));
    }

    QM::Testing::CTempFolder m_folder{"qm_modelcache"};
};

TEST_F(ModelCacheHostTest, TheWordPressModelReadFromItsCachesAfterARestartIsTheModelParsed)
{
    namespace fs = std::filesystem;
    const fs::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (wordpress.empty())
        GTEST_SKIP() << "no WordPress files (tools/common.sh unpacks them)";
    // The PHP files (the package's links to other packages left out), wp-admin's in the library.
    const fs::path site = fs::path(m_folder.Path()) / "site";
    const fs::path library = fs::path(m_folder.Path()) / "lib" / "wp-admin";
    std::size_t nFiles = 0;
    for (auto it = fs::recursive_directory_iterator(wordpress); it != fs::recursive_directory_iterator(); ++it)
    {
        if (!it->is_regular_file() || it->path().extension() != ".php")
            continue;
        const fs::path relative = fs::relative(it->path(), wordpress);
        const bool bAdmin = *relative.begin() == "wp-admin";
        const fs::path to = bAdmin ? library / fs::relative(relative, "wp-admin") : site / relative;
        fs::create_directories(to.parent_path());
        fs::copy_file(it->path(), to);
        // Of long ago, as the package's files are: a library's cache keeps the times of such
        // files and takes them as they are while their times stay.
        const timespec aTimes[2] = {{1600000000, 0}, {1600000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, to.c_str(), aTimes, 0), 0);
        ++nFiles;
    }
    ASSERT_GT(nFiles, 900u);
    const std::wstring sProject = Win::FromUtf8((site / "site.qmpprj").string());
    std::ofstream(site / "site.qmpprj", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings><PM_LIBS><![CDATA["
        << library.string() << ";]]></PM_LIBS></settings></project>";

    OpenAndWait(sProject);
    const std::vector<std::wstring> aProject = Members(false);
    const std::vector<std::wstring> aLibrary = Members(true);
    const QM::SyntaxParser::SPhpRegions& php = *Parser().GetDefRegions()->m_pPhp;
    // The kinds the caches lost before: WP_Post's properties, and the variables of both.
    EXPECT_GT(CountWithRegion(aProject, php.m_pVar->m_pName), 1000u);
    EXPECT_GT(CountWithRegion(aLibrary, php.m_pVar->m_pName), 100u);
    EXPECT_GT(aProject.size(), 15000u);
    EXPECT_GT(aLibrary.size(), 3000u);
    Project().CloseProject(false);
    ASSERT_FALSE(Project().IsOpened());

    // One file of each changed where only a cache holds its old members.
    ReplaceUnseen(site / "wp-includes" / "class-wp-error.php", "function get_error_code()", "function get_error_codf()");
    ReplaceUnseen(library / "includes" / "class-wp-screen.php", "function get_help_tabs()", "function get_help_tabz()");

    Host().Stop();
    ASSERT_NE(Host().Get().GetMainFrame(), nullptr);
    if (!Project().IsOpened())
        OpenAndWait(sProject);
    else
        ASSERT_TRUE(PumpUntil([&] { return !Model().IsRunActive() && !Members(true).empty(); }, 240000));
    const std::vector<std::wstring> aProjectBack = Members(false);
    const std::vector<std::wstring> aLibraryBack = Members(true);
    // Compared line by line, so that a failure names the first member that differs.
    ASSERT_EQ(aProjectBack.size(), aProject.size());
    for (std::size_t i = 0; i < aProject.size(); ++i)
        ASSERT_EQ(aProjectBack[i], aProject[i]) << "project member " << i;
    ASSERT_EQ(aLibraryBack.size(), aLibrary.size());
    for (std::size_t i = 0; i < aLibrary.size(); ++i)
        ASSERT_EQ(aLibraryBack[i], aLibrary[i]) << "library member " << i;
}

} // namespace ModelCacheTests
