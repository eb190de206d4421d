// The project code structure over a project manager of the tests' own and the parser's real
// regions: the project's life (open, the run's hand-overs, close with its cache), the results
// of parse threads merged or dropped, and the documents the editor holds.

#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/FakeProjectory.h"
#include "Lib/testing/NullDocument.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Lib/testing/TempFolder.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

class CRegionsParser : public QM::Testing::CParserComponentStub
{
public:
    CDefRegions* GetDefRegions() override { return &m_regions; }
    CDefRegions m_regions;
};

using CPathDocument = QM::Testing::CNullDocument<>;

// Every member below "root" that is no container: name -> how many places it has in all.
std::map<std::wstring, std::size_t> ProjectMembers(CTree& tree)
{
    std::lock_guard lock(tree.m_cs);
    std::map<std::wstring, std::size_t> members;
    for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        if (!CPhpCodeStructure::IsContainerName(c->data.m_sName))
            members[c->data.m_sName] += c->data.m_aLocations.size();
    return members;
}

std::set<std::wstring> ChildNames(CTree& tree, const std::wstring& sContainer)
{
    std::lock_guard lock(tree.m_cs);
    std::set<std::wstring> names;
    for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        if (c->data.m_sName == sContainer)
            for (CNode* n = c->first_child; n; n = n->next_sibling)
                names.insert(n->data.m_sName);
    return names;
}

class ProjectCodeStructureTest : public ::testing::Test
{
protected:
    ProjectCodeStructureTest()
    {
        setenv("QM_USER_DATA", Win::ToUtf8(m_data.W()).c_str(), 1);
        m_pFunction = m_parser.m_regions.m_pPhp->m_pGlobal->m_pFuncName;
        m_pClass = m_parser.m_regions.m_pPhp->m_pClass->m_pName;
        m_app.AddComponent(m_pPM);
        Project().m_sFolder = m_folder.W();
        m_model.Init(&m_app, &m_parser);
        m_model.sigProjectParseAbandoned.connect([this] { m_aSignals.push_back(L"abandoned"); });
        m_model.sigProjectMembersDropped.connect([this] { m_aSignals.push_back(L"dropped"); });
        m_model.sigProjectMembersReplaced.connect([this] { m_aSignals.push_back(L"replaced"); });
        m_model.sigProjectParsed.connect([this] { m_aSignals.push_back(L"parsed"); });
        m_model.sigLibraryMembersMerged.connect([this] { m_aSignals.push_back(L"library"); });
    }
    ~ProjectCodeStructureTest() override { unsetenv("QM_USER_DATA"); }

    QM::Testing::CFakeProjectory& Project() { return m_pPM->m_project; }
    std::wstring Path(const std::wstring& sName) const { return m_folder.W() + L"/" + sName; }

    // A keeper as a parse of the files leaves it: each file declares the functions.
    std::unique_ptr<CLocalCSKeeper> Keeper(const std::vector<std::pair<std::wstring, std::vector<std::wstring>>>& aFiles)
    {
        auto pKeeper = std::make_unique<CLocalCSKeeper>();
        for (const auto& [sFile, aNames] : aFiles)
        {
            pKeeper->m_aFiles.push_back(Path(sFile));
            for (const std::wstring& sName : aNames)
                pKeeper->GetPhpTree()->InsertFromNode(pKeeper->GetPhpTree()->GetRoot(),
                                                      SSemanticTreeNode(sName, m_pFunction, 0, 1, 9, 1), Path(sFile));
        }
        return pKeeper;
    }
    // A project with the files, opened, its run's results handed over and the run ended.
    void OpenAndRun(const std::vector<std::pair<std::wstring, std::vector<std::wstring>>>& aFiles)
    {
        auto root = Project().Root();
        for (const auto& file : aFiles)
            Project().Add(root, Path(file.first), QM::Projectory::kProjectFileNode);
        Project().OpenProject(Path(L"site.qmpprj"));
        m_model.OnRunResult(*Keeper(aFiles), m_model.GetRunTag());
        m_model.OnRunDone(m_model.GetRunTag());
    }

    QM::Testing::CTempFolder m_data;
    QM::Testing::CTempFolder m_folder;
    QM::Testing::CFakeApplication m_app;
    CRegionsParser m_parser;
    std::shared_ptr<QM::Testing::CFakePMComponent<>> m_pPM = std::make_shared<QM::Testing::CFakePMComponent<>>();
    CPhpCodeStructure m_model;
    ISynRegion* m_pFunction = nullptr;
    ISynRegion* m_pClass = nullptr;
    std::vector<std::wstring> m_aSignals;
};

TEST_F(ProjectCodeStructureTest, OpenRunAndCloseFireTheirSignalsInOrderAndTheCloseWritesTheCache)
{
    OpenAndRun({{L"a.php", {L"alpha", L"beta"}}, {L"b.php", {L"gamma"}}});
    EXPECT_EQ(ProjectMembers(*m_model.GetPhpTree()),
              (std::map<std::wstring, std::size_t>{{L"alpha", 1}, {L"beta", 1}, {L"gamma", 1}}));
    m_model.OnLibraryParsed(*Keeper({{L"lib/l.php", {L"lib_fn"}}}), m_model.GetRunTag());
    EXPECT_EQ(ChildNames(*m_model.GetPhpTree(), L"__LIBRARY__"), std::set<std::wstring>{L"lib_fn"});

    Project().CloseProject(false);
    EXPECT_EQ(m_aSignals, (std::vector<std::wstring>{L"replaced", L"parsed", L"library", L"dropped"}));
    EXPECT_TRUE(ProjectMembers(*m_model.GetPhpTree()).empty());
    EXPECT_TRUE(ChildNames(*m_model.GetPhpTree(), L"__LIBRARY__").empty());

    // The cache holds the project's members, not the library's, and reads back whole.
    CCodeStructureTrees back;
    CProjectCSLoader loader(&back, m_parser.m_regions.GetRegions());
    ASSERT_TRUE(loader.Read(GetProjectCachePath(m_folder.W(), L"site"), false));
    EXPECT_EQ(ProjectMembers(*back.GetPhpTree()),
              (std::map<std::wstring, std::size_t>{{L"alpha", 1}, {L"beta", 1}, {L"gamma", 1}}));
}

TEST_F(ProjectCodeStructureTest, AProjectClosedWhileItsRunIsActiveWritesNoCacheAndKeepsLibrariesAndPreparsed)
{
    Project().Add(Project().Root(), Path(L"a.php"), QM::Projectory::kProjectFileNode);
    Project().OpenProject(Path(L"site.qmpprj"));
    const unsigned nRun = m_model.GetRunTag();
    m_model.OnRunResult(*Keeper({{L"a.php", {L"alpha"}}}), nRun);
    CTree preparsed;
    preparsed.InsertFromNode(preparsed.GetRoot(), SSemanticTreeNode(L"wp_fn", m_pFunction, 0, 0, 0, 0), L"wp.php");
    m_model.LoadPreparsed(preparsed, L"wordpress");
    ASSERT_TRUE(m_model.IsRunActive());

    Project().CloseProject(false);
    EXPECT_EQ(m_aSignals, (std::vector<std::wstring>{L"replaced", L"abandoned", L"dropped"}));
    EXPECT_TRUE(ProjectMembers(*m_model.GetPhpTree()).empty());
    EXPECT_FALSE(Win::FileExists(GetProjectCachePath(m_folder.W(), L"site")));
    EXPECT_TRUE(m_model.HasPreparsed(L"wordpress"));
    // The run's end, arriving after the close, changes nothing.
    m_model.OnRunDone(nRun);
    EXPECT_EQ(m_aSignals.back(), L"dropped");
}

// Results of a run that has ended, or handed over after the project closed, are dropped: each
// hand-over checks the run it came from.
TEST_F(ProjectCodeStructureTest, HandOversOfAnEndedRunChangeNothing)
{
    struct SCase
    {
        const char* szWhat;
        std::function<void(CPhpCodeStructure&, CLocalCSKeeper&, unsigned)> fnHandOver;
    };
    const SCase aCases[] = {
        {"files parsed", [](CPhpCodeStructure& m, CLocalCSKeeper& k, unsigned n) { m.OnFilesParsed(k, n); }},
        {"library parsed", [](CPhpCodeStructure& m, CLocalCSKeeper& k, unsigned n) { m.OnLibraryParsed(k, n); }},
        {"run result", [](CPhpCodeStructure& m, CLocalCSKeeper& k, unsigned n) { m.OnRunResult(k, n); }},
        {"run done", [](CPhpCodeStructure& m, CLocalCSKeeper&, unsigned n) { m.OnRunDone(n); }},
    };
    OpenAndRun({{L"a.php", {L"alpha"}}});
    const unsigned nOld = m_model.GetRunTag();
    Project().CloseProject(false);
    OpenAndRun({{L"a.php", {L"alpha"}}});
    for (const SCase& c : aCases)
    {
        m_aSignals.clear();
        // From the earlier run, while the new one's project is open.
        c.fnHandOver(m_model, *Keeper({{L"a.php", {L"stale"}}}), nOld);
        EXPECT_EQ(ProjectMembers(*m_model.GetPhpTree()), (std::map<std::wstring, std::size_t>{{L"alpha", 1}}))
            << c.szWhat;
        EXPECT_TRUE(ChildNames(*m_model.GetPhpTree(), L"__LIBRARY__").empty()) << c.szWhat;
        EXPECT_TRUE(m_aSignals.empty()) << c.szWhat;
    }
    const unsigned nLast = m_model.GetRunTag();
    Project().CloseProject(false);
    for (const SCase& c : aCases)
    {
        m_aSignals.clear();
        // From the project's own run, after it closed.
        c.fnHandOver(m_model, *Keeper({{L"a.php", {L"stale"}}}), nLast);
        EXPECT_TRUE(ProjectMembers(*m_model.GetPhpTree()).empty()) << c.szWhat;
        EXPECT_TRUE(m_aSignals.empty()) << c.szWhat;
    }
}

// A file changed outside the editor is parsed again by a file-list thread: its members replace
// what the file had, however often it changes, and what it no longer declares goes.
TEST_F(ProjectCodeStructureTest, AFileParsedAgainReplacesItsMembersInsteadOfAddingToThem)
{
    OpenAndRun({{L"a.php", {L"alpha", L"removed_later"}}, {L"b.php", {L"alpha"}}});
    for (int i = 0; i < 5; ++i)
        m_model.OnFilesParsed(*Keeper({{L"a.php", {L"alpha", L"added_later"}}}), m_model.GetRunTag());
    // alpha: one place in each file.
    EXPECT_EQ(ProjectMembers(*m_model.GetPhpTree()),
              (std::map<std::wstring, std::size_t>{{L"added_later", 1}, {L"alpha", 2}}));
}

// The documents in the editor keep what their live trees gave them; once closed, a document's
// file is the disk's again.
TEST_F(ProjectCodeStructureTest, AnOpenDocumentKeepsItsMembersUntilItsEditorCloses)
{
    OpenAndRun({{L"a.php", {L"alpha"}}});
    CPathDocument document(Path(L"a.php"));
    m_app.sigDocumentOpened(&document, false);
    EXPECT_TRUE(m_model.IsDocumentOpened(Path(L"a.php")));
    m_model.OnFilesParsed(*Keeper({{L"a.php", {L"from_disk"}}}), m_model.GetRunTag());
    EXPECT_EQ(ProjectMembers(*m_model.GetPhpTree()), (std::map<std::wstring, std::size_t>{{L"alpha", 1}}));

    // A project file's members stay with the project when its editor closes.
    m_model.OnDocumentClosed(Path(L"a.php"));
    EXPECT_FALSE(m_model.IsDocumentOpened(Path(L"a.php")));
    m_model.OnFilesParsed(*Keeper({{L"a.php", {L"from_disk"}}}), m_model.GetRunTag());
    EXPECT_EQ(ProjectMembers(*m_model.GetPhpTree()), (std::map<std::wstring, std::size_t>{{L"from_disk", 1}}));

    // A new project starts with no document counted as open.
    m_app.sigDocumentOpened(&document, false);
    Project().CloseProject(false);
    OpenAndRun({});
    EXPECT_FALSE(m_model.IsDocumentOpened(Path(L"a.php")));
}

TEST_F(ProjectCodeStructureTest, RemovingAFolderFromTheProjectTakesTheMembersOfTheFilesBelowIt)
{
    auto root = Project().Root();
    auto folder = Project().Add(root, Path(L"inc"), QM::Projectory::kProjectFolderNode);
    auto deeper = Project().Add(folder, Path(L"inc/deep"), QM::Projectory::kProjectFolderNode);
    Project().Add(folder, Path(L"inc/a.php"), QM::Projectory::kProjectFileNode);
    Project().Add(deeper, Path(L"inc/deep/b.php"), QM::Projectory::kProjectFileNode);
    Project().Add(root, Path(L"c.php"), QM::Projectory::kProjectFileNode);
    Project().OpenProject(Path(L"site.qmpprj"));
    m_model.OnRunResult(*Keeper({{L"inc/a.php", {L"in_a"}}, {L"inc/deep/b.php", {L"in_b"}}, {L"c.php", {L"in_c"}}}),
                        m_model.GetRunTag());
    m_model.OnRunDone(m_model.GetRunTag());

    Project().Remove(folder);
    EXPECT_EQ(ProjectMembers(*m_model.GetPhpTree()), (std::map<std::wstring, std::size_t>{{L"in_c", 1}}));
}

// A project function named like a container counts as one: no replacing or clearing erases it
// (and, being of its own region, it stands beside the container).
TEST_F(ProjectCodeStructureTest, AProjectMemberNamedLikeAContainerSurvivesReplacingAndClearing)
{
    const auto Roots = [this]
    {
        std::multiset<std::wstring> roots;
        for (CNode* c = m_model.GetPhpTree()->GetRoot()->first_child; c; c = c->next_sibling)
            if (CPhpCodeStructure::IsContainerName(c->data.m_sName))
                roots.insert(c->data.m_sName);
        return roots;
    };
    const std::multiset<std::wstring> withProjectGlobal = {L"__GLOBAL__", L"__GLOBAL__", L"__LIBRARY__",
                                                           L"__PREPARSED__"};
    OpenAndRun({{L"a.php", {L"alpha", L"__GLOBAL__"}}});
    EXPECT_EQ(Roots(), withProjectGlobal);
    auto pKeeper = Keeper({{L"a.php", {L"beta", L"__GLOBAL__"}}});
    pKeeper->GetCssTree()->InsertFromNode(pKeeper->GetCssTree()->GetRoot(),
                                          SSemanticTreeNode(L"menu", m_pClass, 0, 0, 0, 0), Path(L"a.css"));
    m_model.OnRunResult(*pKeeper, m_model.GetRunTag());
    EXPECT_EQ(ProjectMembers(*m_model.GetPhpTree()), (std::map<std::wstring, std::size_t>{{L"beta", 1}}));
    EXPECT_EQ(ProjectMembers(*m_model.GetCssTree()), (std::map<std::wstring, std::size_t>{{L"menu", 1}}));
    EXPECT_EQ(Roots(), withProjectGlobal);
    Project().CloseProject(false);
    EXPECT_EQ(Roots(), withProjectGlobal);
    EXPECT_TRUE(ProjectMembers(*m_model.GetCssTree()).empty());
}

// Opens, closes, hand-overs of this and of earlier runs, documents loaded and closed, in a
// seeded random order, against a model of what the project members must be.
// The completion handlers cannot go on without a members getter: before the code model is
// initialised, and while the getter's part has not made one, the checked accessor refuses.
TEST_F(ProjectCodeStructureTest, TheCheckedMembersGetterRefusesWhileThereIsNone)
{
    CPhpCodeStructure uninitialised;
    try
    {
        uninitialised.GetCheckedMembersGetter();
        ADD_FAILURE() << "no access violation";
    }
    catch (const QM::Base::CAccessViolation& e)
    {
        EXPECT_EQ(e.GetLine(), 840);
        EXPECT_EQ(e.GetFile(), "Components/ParserComponent/StructureView/StructureView");
    }
    EXPECT_EQ(uninitialised.GetMembersGetter(), nullptr);
    // Init made one, which the checked accessor answers.
    ASSERT_NE(m_model.GetMembersGetter(), nullptr);
    EXPECT_EQ(m_model.GetCheckedMembersGetter(), m_model.GetMembersGetter());
    EXPECT_EQ(static_cast<ICodeStructure&>(m_model).GetMembersGetter(), m_model.GetMembersGetter());
    // The HTML tables are made whatever the table file holds (here: nothing, it is not there).
    EXPECT_NE(m_model.GetHtmlACItemsKeeper(), nullptr);
}

TEST_F(ProjectCodeStructureTest, RandomSequencesKeepTheMembersAModelPredicts)
{
    std::mt19937 random(87);
    const std::vector<std::wstring> aFiles = {L"a.php", L"b.php", L"c.php"};
    auto root = Project().Root();
    for (const std::wstring& sFile : aFiles)
        Project().Add(root, Path(sFile), QM::Projectory::kProjectFileNode);
    // file -> the names the code model holds of it.
    std::map<std::wstring, std::set<std::wstring>> model;
    std::set<std::wstring> opened;
    bool bOpen = false;
    bool bActive = false;
    unsigned nStale = 0;
    std::vector<std::unique_ptr<CPathDocument>> aDocuments;
    for (const std::wstring& sFile : aFiles)
        aDocuments.push_back(std::make_unique<CPathDocument>(Path(sFile)));
    for (int nStep = 0; nStep < 400; ++nStep)
    {
        const std::wstring& sFile = aFiles[random() % aFiles.size()];
        const std::wstring sName = L"f" + std::to_wstring(random() % 4);
        switch (random() % 7)
        {
        case 0:
            if (!bOpen)
            {
                Project().OpenProject(Path(L"site.qmpprj"));
                bOpen = bActive = true;
                opened.clear();
            }
            break;
        case 1:
            if (bOpen)
            {
                if (random() % 2)
                {
                    nStale = m_model.GetRunTag();
                    Project().CloseProject(false);
                    for (const auto& file : aFiles)
                        root = Project().Add(Project().Root(), Path(file), QM::Projectory::kProjectFileNode);
                    bOpen = bActive = false;
                    model.clear();
                }
            }
            break;
        case 2:
            m_model.OnRunResult(*Keeper({{sFile, {sName}}}), m_model.GetRunTag());
            if (bOpen)
                model = {{sFile, {sName}}};
            break;
        case 3:
            m_model.OnRunDone(m_model.GetRunTag());
            if (bOpen)
                bActive = false;
            break;
        case 4:
            m_model.OnFilesParsed(*Keeper({{sFile, {sName}}}), m_model.GetRunTag());
            if (bOpen && !opened.count(sFile))
                model[sFile] = {sName};
            break;
        case 5:
            // Anything of an earlier run.
            m_model.OnFilesParsed(*Keeper({{sFile, {L"stale"}}}), nStale);
            m_model.OnRunResult(*Keeper({{sFile, {L"stale"}}}), nStale);
            break;
        case 6:
            if (random() % 2)
            {
                m_app.sigDocumentOpened(aDocuments[&sFile - aFiles.data()].get(), false);
                opened.insert(sFile);
            }
            else
            {
                m_model.OnDocumentClosed(Path(sFile));
                opened.erase(sFile);
            }
            break;
        }
        ASSERT_EQ(m_model.IsRunActive(), bActive) << nStep;
        std::map<std::wstring, std::size_t> wanted;
        for (const auto& [file, names] : model)
            for (const std::wstring& name : names)
                ++wanted[name];
        ASSERT_EQ(ProjectMembers(*m_model.GetPhpTree()), wanted) << "step " << nStep;
    }
}

} // namespace
} // namespace QM::SyntaxParser
