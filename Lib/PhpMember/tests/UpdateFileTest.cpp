// Merging one file's semantic tree into the code-structure tree: what each
// update keeps, moves, withdraws and adds, which signals it fires, and a
// seeded random sequence of updates of several files checked against a plain
// model of which file declares what where.

#include "Lib/PhpMember/CodeStructureTree.h"

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <random>
#include <set>
#include <tuple>

namespace QM::SyntaxParser
{
namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;
using CSource = tree<SSemanticTreeNode>;
using CSourceNode = CSource::node;

// A member of a file as the tests write it: "Class::method" at a line.
struct SDecl
{
    std::wstring sPath;
    int nLine;
};

class UpdateFileTest : public ::testing::Test
{
protected:
    UpdateFileTest()
    {
        m_tree.sigMemberErased.connect([this](CNode* n) { m_aErased.push_back(n->data.m_sName); });
        m_tree.sigMembersAdded.connect([this](std::vector<CNode*> aNodes) {
            std::vector<std::wstring> aNames;
            for (CNode* n : aNodes)
                aNames.push_back(n->data.m_sName);
            m_aAddedBatches.push_back(aNames);
        });
        m_tree.sigMemberAdded.connect([this](CNode*) { ++m_nMade; });
    }

    // A semantic tree as a parser stores it: one top-level node without region, the file's
    // members below it. Each declaration is "name" (a function), "Name{}" (a class) or
    // "Name{}::child" (a method of it), at the given line.
    CSource Source(const std::vector<std::pair<std::wstring, int>>& aDecls)
    {
        CSource source;
        CSourceNode* pTop = source.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
        std::map<std::wstring, CSourceNode*> classes;
        for (const auto& [sDecl, nLine] : aDecls)
        {
            const std::size_t nColons = sDecl.find(L"::");
            const std::wstring sHead = sDecl.substr(0, nColons);
            if (sHead.size() > 2 && sHead.ends_with(L"{}"))
            {
                const std::wstring sClass = sHead.substr(0, sHead.size() - 2);
                CSourceNode* pClass = nullptr;
                if (nColons == std::wstring::npos || !classes.count(sClass))
                    pClass = source.append_child(pTop, SSemanticTreeNode(sClass, m_pClass, 0, nLine, 9, nLine));
                if (pClass)
                    classes[sClass] = pClass;
                if (nColons != std::wstring::npos)
                    source.append_child(classes[sClass],
                                        SSemanticTreeNode(sDecl.substr(nColons + 2), m_pFunction, 4, nLine, 9, nLine));
            }
            else
                source.append_child(pTop, SSemanticTreeNode(sDecl, m_pFunction, 0, nLine, 9, nLine));
        }
        return source;
    }

    CNode* Find(CNode* pParent, const std::wstring& sName) const
    {
        for (CNode* c = pParent->first_child; c; c = c->next_sibling)
            if (c->data.m_sName == sName)
                return c;
        return nullptr;
    }
    CNode* Top(const std::wstring& sName) const { return Find(m_tree.GetRoot(), sName); }

    static std::vector<SDecl> Places(const CNode* n)
    {
        std::vector<SDecl> aPlaces;
        for (const SMemberLocation& location : n->data.m_aLocations)
            aPlaces.push_back({location.file, location.y1});
        return aPlaces;
    }
    static std::set<std::wstring> FilesOf(const CNode* n)
    {
        std::set<std::wstring> files;
        for (const SMemberLocation& location : n->data.m_aLocations)
            files.insert(location.file);
        return files;
    }

    CDefRegions m_regions;
    ISynRegion* m_pClass = m_regions.m_pPhp->m_pClass->m_pName;
    ISynRegion* m_pFunction = m_regions.m_pPhp->m_pFunction->m_pName;
    CTree m_tree;
    std::vector<std::wstring> m_aErased;
    std::vector<std::vector<std::wstring>> m_aAddedBatches;
    int m_nMade = 0;
};

TEST_F(UpdateFileTest, AClassOfTwoFilesIsOneMemberThatLosesOneFileAtATime)
{
    m_tree.UpdateFile(Source({{L"Shop{}", 1}, {L"Shop{}::pay", 2}}), L"/p/a.php");
    m_tree.UpdateFile(Source({{L"Shop{}", 5}, {L"Shop{}::ship", 6}}), L"/p/b.php");
    CNode* pShop = Top(L"Shop");
    ASSERT_NE(pShop, nullptr);
    EXPECT_EQ(FilesOf(pShop), (std::set<std::wstring>{L"/p/a.php", L"/p/b.php"}));
    ASSERT_NE(Find(pShop, L"pay"), nullptr);
    ASSERT_NE(Find(pShop, L"ship"), nullptr);

    // a.php no longer declares the class: its method goes with it, b.php's stays.
    m_tree.UpdateFile(Source({{L"helper", 1}}), L"/p/a.php");
    ASSERT_EQ(Top(L"Shop"), pShop);
    EXPECT_EQ(FilesOf(pShop), std::set<std::wstring>{L"/p/b.php"});
    EXPECT_EQ(Find(pShop, L"pay"), nullptr);
    EXPECT_NE(Find(pShop, L"ship"), nullptr);
    EXPECT_EQ(m_aErased, std::vector<std::wstring>{L"pay"});

    m_tree.UpdateFile(Source({}), L"/p/b.php");
    EXPECT_EQ(Top(L"Shop"), nullptr);
    EXPECT_EQ(m_aErased, (std::vector<std::wstring>{L"pay", L"Shop"}));
    EXPECT_NE(Top(L"helper"), nullptr);
}

TEST_F(UpdateFileTest, ARenameWithdrawsTheOldNameAndSignalsOnlyTheNewOne)
{
    m_tree.UpdateFile(Source({{L"old_name", 3}, {L"kept", 7}}), L"/p/a.php");
    CNode* pKept = Top(L"kept");
    m_aAddedBatches.clear();
    const int nMadeBefore = m_nMade;

    m_tree.UpdateFile(Source({{L"new_name", 3}, {L"kept", 8}}), L"/p/a.php");
    EXPECT_EQ(Top(L"old_name"), nullptr);
    EXPECT_EQ(m_aErased, std::vector<std::wstring>{L"old_name"});
    ASSERT_EQ(m_aAddedBatches.size(), 1u);
    EXPECT_EQ(m_aAddedBatches[0], std::vector<std::wstring>{L"new_name"});
    EXPECT_EQ(m_nMade, nMadeBefore + 1);
    // The member both hold keeps its node and takes the new place.
    ASSERT_EQ(Top(L"kept"), pKept);
    ASSERT_EQ(Places(pKept).size(), 1u);
    EXPECT_EQ(Places(pKept)[0].nLine, 8);

    // The same tree again changes nothing and signals nothing.
    m_aErased.clear();
    m_aAddedBatches.clear();
    m_tree.UpdateFile(Source({{L"new_name", 3}, {L"kept", 8}}), L"/p/a.php");
    EXPECT_TRUE(m_aErased.empty());
    EXPECT_TRUE(m_aAddedBatches.empty());
}

TEST_F(UpdateFileTest, AnEmptyPathChangesNothing)
{
    m_tree.UpdateFile(Source({{L"f", 1}}), L"/p/a.php");
    m_tree.UpdateFile(Source({{L"g", 1}}), L"");
    m_tree.UpdateFile(Source({}), L"");
    EXPECT_NE(Top(L"f"), nullptr);
    EXPECT_EQ(Top(L"g"), nullptr);
    EXPECT_TRUE(m_aErased.empty());
    EXPECT_EQ(m_aAddedBatches.size(), 1u);
}

TEST_F(UpdateFileTest, ANameDeclaredTwiceInOneFileKeepsTwoPlacesOverManyUpdates)
{
    // function f() in both branches of an if, a class declared twice with one method each.
    for (int nRound = 0; nRound < 25; ++nRound)
    {
        m_tree.UpdateFile(Source({{L"f", 2 + nRound}, {L"f", 4 + nRound}, {L"C{}", 10}, {L"C{}::a", 11},
                                  {L"C{}", 20}, {L"C{}::b", 21}}),
                          L"/p/a.php");
        CNode* pF = Top(L"f");
        ASSERT_NE(pF, nullptr);
        const std::vector<SDecl> aPlaces = Places(pF);
        ASSERT_EQ(aPlaces.size(), 2u) << "round " << nRound;
        EXPECT_EQ(aPlaces[0].nLine, 2 + nRound);
        EXPECT_EQ(aPlaces[1].nLine, 4 + nRound);
        CNode* pC = Top(L"C");
        ASSERT_NE(pC, nullptr);
        EXPECT_EQ(Places(pC).size(), 2u);
        EXPECT_NE(Find(pC, L"a"), nullptr);
        EXPECT_NE(Find(pC, L"b"), nullptr);
    }
}

TEST_F(UpdateFileTest, MembersOfNoFileAndOtherFilesAreLeftAlone)
{
    CNode* pGlobal = m_tree.InsertRootFromNode(
        m_tree.GetRoot(), SSemanticTreeNode(L"__GLOBAL__", m_regions.m_pPhp->m_pGlobal->m_pBlock, 0, 0, 0, 0), L"");
    m_tree.UpdateFile(Source({{L"theirs", 1}}), L"/p/b.php");
    m_tree.UpdateFile(Source({{L"mine", 1}}), L"/p/a.php");
    m_tree.UpdateFile(Source({}), L"/p/a.php");
    EXPECT_EQ(Top(L"__GLOBAL__"), pGlobal);
    EXPECT_NE(Top(L"theirs"), nullptr);
    EXPECT_EQ(Top(L"mine"), nullptr);
}

// The turns of an update make only the changes that change a member: after a line break the
// members above it stand as they were and are not in the plan, those below it are. A member that
// another file declares after this one keeps its files in the order an update gives them (this
// file's places last), so it is in every plan; the tree after the turns is the one-shot update's.
TEST_F(UpdateFileTest, AnUpdatePlansOnlyTheMembersItChanges)
{
    const std::wstring sFile = L"/p/a.php";
    // Functions f0 ... f199 on lines 100 ... 299, a class C on line 1 with a method on line 2.
    auto Decls = [](int nBreakAt, int nMovedBy)
    {
        std::vector<std::pair<std::wstring, int>> aDecls{{L"C{}", 1}, {L"C{}::m", 2}};
        for (int i = 0; i < 200; ++i)
            aDecls.emplace_back(L"f" + std::to_wstring(i), 100 + i + (i >= nBreakAt ? nMovedBy : 0));
        return aDecls;
    };
    struct SCase
    {
        const char* pszEdit;
        int nBreakAt, nMovedBy;
        std::size_t nChanges; // f-functions moved, plus C (b.php holds it after this file)
    };
    for (const SCase& edit : {SCase{"the same tree again", 0, 0, 1}, SCase{"a line break before f120", 120, 1, 81},
                              SCase{"a line removed before f120", 120, -1, 81},
                              SCase{"a line break before f0", 0, 1, 201},
                              SCase{"a line break after the last", 200, 1, 1}})
    {
        CTree tree, oneShot;
        for (CTree* pTree : {&tree, &oneShot})
        {
            pTree->UpdateFile(Source(Decls(0, 0)), sFile);
            pTree->UpdateFile(Source({{L"C{}", 40}}), L"/p/b.php");
        }
        CSource source = Source(Decls(edit.nBreakAt, edit.nMovedBy));
        const auto pUpdate = tree.PlanFileUpdate(source, sFile);
        ASSERT_TRUE(pUpdate) << edit.pszEdit;
        EXPECT_EQ(pUpdate->Left(), edit.nChanges) << edit.pszEdit;
        ASSERT_EQ(tree.ContinueFileUpdate(*pUpdate, std::chrono::hours(1)), CTree::EFileStep::Done) << edit.pszEdit;
        oneShot.UpdateFile(source, sFile);
        // The one-shot update takes every place of the file again: both trees hold the same places in
        // the same order, member by member.
        std::function<void(const CNode*, const CNode*)> Same = [&](const CNode* a, const CNode* b)
        {
            ASSERT_EQ(a->data.m_sName, b->data.m_sName) << edit.pszEdit;
            ASSERT_EQ(a->data.m_aLocations.size(), b->data.m_aLocations.size()) << a->data.m_sName << " " << edit.pszEdit;
            for (std::size_t i = 0; i < a->data.m_aLocations.size(); ++i)
            {
                const SMemberLocation &x = a->data.m_aLocations[i], &y = b->data.m_aLocations[i];
                EXPECT_TRUE(x.file == y.file && x.y1 == y.y1 && x.x1 == y.x1 && x.y2 == y.y2 && x.x2 == y.x2)
                    << a->data.m_sName << " place " << i << " " << edit.pszEdit;
            }
            const CNode *c = a->first_child, *d = b->first_child;
            for (; c && d; c = c->next_sibling, d = d->next_sibling)
                Same(c, d);
            EXPECT_EQ(c == nullptr, d == nullptr) << a->data.m_sName << " " << edit.pszEdit;
        };
        Same(tree.GetRoot(), oneShot.GetRoot());
        const CNode* pClass = Find(tree.GetRoot(), L"C");
        ASSERT_NE(pClass, nullptr);
        ASSERT_EQ(pClass->data.m_aLocations.size(), 2u);
        EXPECT_EQ(pClass->data.m_aLocations.back().file, sFile) << edit.pszEdit;
    }
    // Details that change on the same lines are a change to make.
    CTree tree;
    tree.UpdateFile(Source(Decls(0, 0)), sFile);
    CSource source = Source(Decls(0, 0));
    source.begin()->first_child->next_sibling->data.m_Info.Edit().m_sReturnType = L"int";
    const auto pUpdate = tree.PlanFileUpdate(source, sFile);
    EXPECT_EQ(pUpdate->Left(), 1u);
    ASSERT_EQ(tree.ContinueFileUpdate(*pUpdate, std::chrono::hours(1)), CTree::EFileStep::Done);
    EXPECT_EQ(Find(tree.GetRoot(), L"f0")->data.m_Info.ReturnType(), L"int");
}

// Fewer than nBound declarations, each on its own line: a function, a class or a class's method,
// named from aNames.
std::vector<std::pair<std::wstring, int>> RandomDecls(std::mt19937& random, const std::vector<std::wstring>& aNames,
                                                      unsigned nBound)
{
    std::vector<std::pair<std::wstring, int>> aDecls;
    const int nDecls = static_cast<int>(random() % nBound);
    for (int i = 0; i < nDecls; ++i)
    {
        const std::wstring& sName = aNames[random() % aNames.size()];
        switch (random() % 3)
        {
        case 0:
            aDecls.emplace_back(sName, i);
            break;
        case 1:
            aDecls.emplace_back(sName + L"{}", i);
            break;
        default:
            aDecls.emplace_back(sName + L"{}::" + aNames[random() % aNames.size()], i);
            break;
        }
    }
    return aDecls;
}

// Files of random functions, classes and methods (names from small sets, so that files share
// them and repeat them), updated in a random order; after each update every member's places
// are exactly what the latest tree of each file declares.
TEST_F(UpdateFileTest, ARandomSequenceOfUpdatesMatchesAPlainModel)
{
    std::mt19937 random(20261219);
    const std::vector<std::wstring> aFiles = {L"/p/a.php", L"/p/b.php", L"/p/c.php", L"/p/sub/d.php"};
    const std::vector<std::wstring> aNames = {L"alpha", L"Beta", L"beta", L"gamma", L"delta"};
    // The model: file -> its declarations as (qualified name, line), in order.
    std::map<std::wstring, std::vector<std::pair<std::wstring, int>>> model;
    for (int nStep = 0; nStep < 400; ++nStep)
    {
        const std::wstring& sFile = aFiles[random() % aFiles.size()];
        const std::vector<std::pair<std::wstring, int>> aDecls = RandomDecls(random, aNames, 7);
        m_tree.UpdateFile(Source(aDecls), sFile);
        model[sFile] = aDecls;

        // What the model expects: qualified member -> its (file, line) places.
        std::map<std::wstring, std::multiset<std::tuple<std::wstring, int>>> expected;
        for (const auto& [sPath, aFileDecls] : model)
        {
            std::set<std::wstring> classesSeen;
            for (const auto& [sDecl, nLine] : aFileDecls)
            {
                const std::size_t nColons = sDecl.find(L"::");
                const std::wstring sHead = sDecl.substr(0, nColons);
                if (!sHead.ends_with(L"{}"))
                {
                    expected[L"f " + sDecl].insert({sPath, nLine});
                    continue;
                }
                const std::wstring sClass = L"c " + sHead.substr(0, sHead.size() - 2);
                // A method names its class's last declaration before it, or declares the class.
                if (nColons == std::wstring::npos || classesSeen.insert(sClass).second)
                    expected[sClass].insert({sPath, nLine});
                classesSeen.insert(sClass);
                if (nColons != std::wstring::npos)
                    expected[sClass + L"::" + sDecl.substr(nColons + 2)].insert({sPath, nLine});
            }
        }
        std::map<std::wstring, std::multiset<std::tuple<std::wstring, int>>> actual;
        for (CNode* c = m_tree.GetRoot()->first_child; c; c = c->next_sibling)
        {
            const std::wstring sKey = (c->data.m_pRegion == m_pClass ? L"c " : L"f ") + c->data.m_sName;
            for (const SMemberLocation& location : c->data.m_aLocations)
                actual[sKey].insert({location.file, location.y1});
            for (CNode* m = c->first_child; m; m = m->next_sibling)
                for (const SMemberLocation& location : m->data.m_aLocations)
                    actual[sKey + L"::" + m->data.m_sName].insert({location.file, location.y1});
            // Every member has a place; an empty one would have been erased.
            ASSERT_FALSE(c->data.m_aLocations.empty());
        }
        ASSERT_EQ(actual, expected) << "step " << nStep;
    }
}

// Every member's places as (member path, file, line, column), with the sibling order kept in the
// path's numbers: two trees that list the same are the same tree.
std::multiset<std::tuple<std::wstring, std::wstring, int, int>> PlacesOf(const CTree& tree)
{
    std::multiset<std::tuple<std::wstring, std::wstring, int, int>> places;
    std::function<void(const CNode*, const std::wstring&)> walk = [&](const CNode* pParent, const std::wstring& sPath)
    {
        int nIndex = 0;
        for (const CNode* c = pParent->first_child; c; c = c->next_sibling, ++nIndex)
        {
            const std::wstring sChild = sPath + L"/" + std::to_wstring(nIndex) + L":" + c->data.m_sName + L"@" +
                                        std::to_wstring(reinterpret_cast<std::uintptr_t>(c->data.m_pRegion));
            for (const SMemberLocation& location : c->data.m_aLocations)
                places.insert({sChild, location.file, location.y1, location.x1});
            walk(c, sChild);
        }
    };
    walk(tree.GetRoot(), L"");
    return places;
}

// The places a file's declarations give each member, as (kind and qualified name) -> lines: "f
// name" a function, "c Class" a class, "c Class::method" a method. A method names its class's
// last declaration before it, or declares the class.
using CFilePlaces = std::map<std::wstring, std::multiset<int>>;
CFilePlaces ExpectedPlaces(const std::vector<std::pair<std::wstring, int>>& aDecls)
{
    CFilePlaces places;
    std::set<std::wstring> classesSeen;
    for (const auto& [sDecl, nLine] : aDecls)
    {
        const std::size_t nColons = sDecl.find(L"::");
        const std::wstring sHead = sDecl.substr(0, nColons);
        if (!sHead.ends_with(L"{}"))
        {
            places[L"f " + sDecl].insert(nLine);
            continue;
        }
        const std::wstring sClass = L"c " + sHead.substr(0, sHead.size() - 2);
        if (nColons == std::wstring::npos || classesSeen.insert(sClass).second)
            places[sClass].insert(nLine);
        classesSeen.insert(sClass);
        if (nColons != std::wstring::npos)
            places[sClass + L"::" + sDecl.substr(nColons + 2)].insert(nLine);
    }
    return places;
}

// Every member's places in each file, keyed as ExpectedPlaces keys them; fails the test when a
// parent lists one member twice or a member has no place.
std::map<std::wstring, CFilePlaces> ActualPlaces(const CTree& tree, const ISynRegion* pClass)
{
    std::map<std::wstring, CFilePlaces> places;
    std::set<std::wstring> top;
    for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
    {
        const std::wstring sKey = (c->data.m_pRegion == pClass ? L"c " : L"f ") + c->data.m_sName;
        EXPECT_TRUE(top.insert(sKey).second) << "listed twice: " << testing::PrintToString(sKey);
        EXPECT_FALSE(c->data.m_aLocations.empty());
        for (const SMemberLocation& location : c->data.m_aLocations)
            places[location.file][sKey].insert(location.y1);
        std::set<std::wstring> methods;
        for (CNode* m = c->first_child; m; m = m->next_sibling)
        {
            EXPECT_TRUE(methods.insert(m->data.m_sName).second);
            EXPECT_FALSE(m->data.m_aLocations.empty());
            for (const SMemberLocation& location : m->data.m_aLocations)
                places[location.file][sKey + L"::" + m->data.m_sName].insert(location.y1);
        }
    }
    return places;
}

// Parse ends, turns, reads, closes (at once or in turns), re-opens and a cleared tree, of several
// files of a few hundred declarations, in a seeded random order; each turn makes a few dozen
// changes. The model: each file's settled declarations, and those of the parses since whose
// updates began. After every step each member stands, for each file, as one of those declared it
// (a member changes whole in a turn, a new member comes with what it holds), nothing is listed
// twice; a settled file holds exactly what it declares, and once nothing is pending the tree is
// the one that one UpdateFile per parse makes, sibling order and the members announced included.
TEST_F(UpdateFileTest, AFileUpdatedInTurnsStandsOldOrNewForEveryReaderBetweenThem)
{
    using EFileStep = CTree::EFileStep;
    std::mt19937 random(20261221);
    const std::vector<std::wstring> aFiles = {L"/p/a.php", L"/p/b.php", L"/p/c.php"};
    std::vector<std::wstring> aNames;
    for (int i = 0; i < 40; ++i)
        aNames.push_back((i % 2 ? L"Name" : L"name") + std::to_wstring(i / 2));
    using CDecls = std::vector<std::pair<std::wstring, int>>;
    struct SFile
    {
        CDecls settled;
        // Every declaration list the file's members may stand at: the settled one, and those of
        // the parses and the close whose updates began since.
        std::vector<CDecls> aStates;
        std::shared_ptr<CTree::CFileUpdate> pUpdate;
    };
    std::map<std::wstring, SFile> files;
    CTree oneShot;
    // The members the turns announced that are still in the tree.
    std::set<CNode*> announced;
    m_tree.sigMembersAdded.connect(
        [&](std::vector<CNode*> aNodes)
        {
            const std::set<CNode*> batch(aNodes.begin(), aNodes.end());
            EXPECT_EQ(batch.size(), aNodes.size()) << "a member listed twice in one announcement";
            announced.insert(aNodes.begin(), aNodes.end());
        });
    m_tree.sigMemberErased.connect(
        [&](CNode* n)
        {
            std::function<void(CNode*)> forget = [&](CNode* c)
            {
                announced.erase(c);
                for (CNode* d = c->first_child; d; d = d->next_sibling)
                    forget(d);
            };
            forget(n);
        });
    int nTurnsLeftOver = 0, nSettledInTurns = 0, nDropped = 0, nStale = 0, nQuiet = 0;
    for (int nStep = 0; nStep < 2500; ++nStep)
    {
        const std::wstring& sFile = aFiles[random() % aFiles.size()];
        SFile& file = files[sFile];
        const unsigned nEvent = random() % 100;
        if (nEvent < 20)
        {
            // A parse ends: its update is planned, replacing the one pending.
            const CDecls aDecls = RandomDecls(random, aNames, 300);
            const CSource source = Source(aDecls);
            const std::shared_ptr<CTree::CFileUpdate> pOld = file.pUpdate;
            file.pUpdate = m_tree.PlanFileUpdate(source, sFile);
            if (pOld)
            {
                ASSERT_TRUE(pOld->IsDropped()) << "step " << nStep;
                ++nDropped;
            }
            else
                file.aStates = {file.settled};
            file.aStates.push_back(aDecls);
            file.settled = aDecls;
            oneShot.UpdateFile(source, sFile);
        }
        else if (nEvent < 24)
        {
            // The file closes: at once, or as a removal in turns; either drops its pending update.
            const std::shared_ptr<CTree::CFileUpdate> pOld = file.pUpdate;
            if (random() % 2)
            {
                m_tree.RemoveFile(sFile);
                file.pUpdate.reset();
                file.aStates.clear();
            }
            else
            {
                file.pUpdate = m_tree.PlanFileRemoval(sFile);
                if (!pOld)
                    file.aStates = {file.settled};
                file.aStates.push_back({});
            }
            if (pOld)
            {
                ASSERT_TRUE(pOld->IsDropped()) << "step " << nStep;
                ASSERT_EQ(m_tree.ContinueFileUpdate(*pOld, std::chrono::hours(1)), EFileStep::Dropped);
            }
            file.settled.clear();
            oneShot.RemoveFile(sFile);
        }
        else if (nEvent < 25)
        {
            // The tree is cleared under the updates (the project's members dropped): each goes stale.
            m_tree.Clear();
            oneShot.Clear();
            announced.clear();
            for (auto& [sPath, other] : files)
            {
                if (other.pUpdate)
                {
                    ASSERT_TRUE(other.pUpdate->IsStale());
                    ASSERT_EQ(m_tree.ContinueFileUpdate(*other.pUpdate, std::chrono::hours(1)), EFileStep::Stale);
                    ++nStale;
                }
                other = SFile();
            }
        }
        else if (file.pUpdate)
        {
            // A turn: with no time to spend it makes the few dozen changes between two looks at the clock.
            const EFileStep step = m_tree.ContinueFileUpdate(*file.pUpdate, std::chrono::steady_clock::duration::zero());
            if (step == EFileStep::More)
                ++nTurnsLeftOver;
            else
            {
                ASSERT_EQ(step, EFileStep::Done) << "step " << nStep;
                ASSERT_EQ(file.pUpdate->Left(), 0u);
                file.pUpdate.reset();
                file.aStates.clear();
                ++nSettledInTurns;
            }
        }

        // A reader between turns.
        const auto actual = ActualPlaces(m_tree, m_pClass);
        for (const std::wstring& sPath : aFiles)
        {
            const SFile& each = files[sPath];
            const auto it = actual.find(sPath);
            const CFilePlaces none;
            const CFilePlaces& places = it == actual.end() ? none : it->second;
            if (!each.pUpdate)
            {
                ASSERT_EQ(places, ExpectedPlaces(each.settled)) << "step " << nStep;
                continue;
            }
            std::vector<CFilePlaces> aCandidates;
            std::set<std::wstring> keys;
            for (const CDecls& aDecls : each.aStates)
                for (const auto& [sKey, lines] : aCandidates.emplace_back(ExpectedPlaces(aDecls)))
                    keys.insert(sKey);
            for (const auto& [sKey, lines] : places)
                keys.insert(sKey);
            for (const std::wstring& sKey : keys)
            {
                const auto at = places.find(sKey);
                const std::multiset<int> lines = at == places.end() ? std::multiset<int>() : at->second;
                bool bSome = false;
                for (const CFilePlaces& candidate : aCandidates)
                {
                    const auto in = candidate.find(sKey);
                    bSome = bSome || (in == candidate.end() ? lines.empty() : in->second == lines);
                }
                ASSERT_TRUE(bSome) << "step " << nStep << ": " << testing::PrintToString(sKey) << " in "
                                   << testing::PrintToString(sPath);
            }
        }
        bool bQuiet = true;
        for (const auto& [sPath, each] : files)
            bQuiet = bQuiet && !each.pUpdate;
        if (bQuiet)
        {
            ++nQuiet;
            ASSERT_EQ(PlacesOf(m_tree), PlacesOf(oneShot)) << "step " << nStep;
            // Every top-level member was announced.
            for (CNode* c = m_tree.GetRoot()->first_child; c; c = c->next_sibling)
                ASSERT_TRUE(announced.contains(c)) << "step " << nStep;
        }
    }
    // The sequence went through what it is meant to.
    EXPECT_GT(nTurnsLeftOver, 200);
    EXPECT_GT(nSettledInTurns, 50);
    EXPECT_GT(nDropped, 50);
    EXPECT_GT(nStale, 5);
    EXPECT_GT(nQuiet, 100);
}

// A random file's semantic tree three levels deep: names from a small set in two cases (the
// sibling order folds case, so "Beta" and "beta" sort together yet stay two members), each
// name now and then declared twice under one parent, two regions, a return type on some, and
// parents of up to forty children (past the count from which a parent keeps an index).
CSource RandomDeepSource(std::mt19937& random, const ISynRegion* pClass, const ISynRegion* pFunction)
{
    static const std::vector<std::wstring> aNames = {L"alpha", L"Beta", L"beta", L"gamma", L"Delta", L"delta",
                                                     L"eps",   L"z",    L"Z",    L" pad ", L"wp_get_", L"wp_get_a"};
    CSource source;
    CSourceNode* pTop = source.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
    int nLine = 0;
    std::function<void(CSourceNode*, int)> fill = [&](CSourceNode* pParent, int nDepth)
    {
        const unsigned nChildren = random() % (random() % 4 == 0 ? 40 : 6);
        for (unsigned i = 0; i < nChildren; ++i)
        {
            std::wstring sName = aNames[random() % aNames.size()];
            if (random() % 3 == 0)
                sName += std::to_wstring(random() % 30);
            const int nStart = ++nLine;
            SSemanticTreeNode node(sName, random() % 2 ? pClass : pFunction, int(random() % 9), nStart,
                                   int(random() % 9), nStart + int(random() % 3));
            if (random() % 3 == 0)
                node.m_Info.Edit().m_sReturnType = L"T" + std::to_wstring(random() % 4);
            CSourceNode* n = source.append_child(pParent, node);
            if (nDepth < 2 && random() % 2)
                fill(n, nDepth + 1);
        }
    };
    fill(pTop, 0);
    return source;
}

// The tree in pre-order, one line a member: depth, region, name, places and details.
std::vector<std::wstring> Dump(const CTree& tree)
{
    std::vector<std::wstring> aLines;
    std::function<void(const CNode*, int)> walk = [&](const CNode* pParent, int nDepth)
    {
        for (const CNode* c = pParent->first_child; c; c = c->next_sibling)
        {
            std::wstring sLine = std::to_wstring(nDepth) + L" " +
                                 std::to_wstring(reinterpret_cast<std::uintptr_t>(c->data.m_pRegion)) + L" " +
                                 c->data.m_sName + L" |";
            for (const SMemberLocation& location : c->data.m_aLocations)
                sLine += L" " + std::wstring(location.file) + L":" + std::to_wstring(location.x1) + L"," +
                         std::to_wstring(location.y1) + L"-" + std::to_wstring(location.x2) + L"," +
                         std::to_wstring(location.y2);
            sLine += L" | " + c->data.m_Info.ReturnType();
            aLines.push_back(sLine);
            walk(c, nDepth + 1);
        }
    };
    walk(tree.GetRoot(), 0);
    return aLines;
}

// What a tree's signals told, in order: each node made (by its name and parent's name) and
// each batch announced.
struct SHeard
{
    std::vector<std::wstring> aMade;
    std::vector<std::vector<std::wstring>> aBatches;
    bool operator==(const SHeard&) const = default;
};
void Listen(CTree& tree, SHeard& heard)
{
    tree.sigMemberAdded.connect([&heard](CNode* n)
                                { heard.aMade.push_back(n->parent->data.m_sName + L"/" + n->data.m_sName); });
    tree.sigMembersAdded.connect(
        [&heard](std::vector<CNode*> aNodes)
        {
            std::vector<std::wstring> aNames;
            for (CNode* n : aNodes)
                aNames.push_back(n->data.m_sName);
            heard.aBatches.push_back(aNames);
        });
}

// The reference for adopting: every member of the source inserted one by one, then what it holds.
void InsertEachOf(CTree& target, CNode* pTo, CNode* pFrom)
{
    for (CNode* c = pFrom->first_child; c; c = c->next_sibling)
        InsertEachOf(target, target.InsertMember(pTo, std::move(c->data)), c);
}

// Every member is found by its region and name under its parent, and the first of a region and
// name in pre-order is the first the walk meets: the lookups' indexes follow the tree.
void ExpectLookupsFollow(const CTree& tree)
{
    std::map<std::pair<const ISynRegion*, std::wstring>, const CNode*> first;
    for (CNode* n = tree.GetRoot()->first_child; n; n = tree.next(n))
    {
        first.try_emplace({n->data.m_pRegion, n->data.m_sName}, n);
        ASSERT_EQ(tree.FindChild(n->parent, n->data.m_pRegion, n->data.m_sName), n) << Win::ToUtf8(n->data.m_sName);
    }
    for (const auto& [key, n] : first)
        ASSERT_EQ(tree.FindMember(MakeMemberProbe(key.second, key.first)), n) << Win::ToUtf8(key.second);
}

// A file merged into a tree that holds nothing is merged as its plan merges it into one: the
// same members, places, details and sibling order, and the same signals in the same order.
TEST_F(UpdateFileTest, AFileUpdatedIntoAnEmptyTreeIsWhatItsPlanMakesThere)
{
    std::mt19937 random(20270102);
    for (int nRound = 0; nRound < 300; ++nRound)
    {
        const CSource source = RandomDeepSource(random, m_pClass, m_pFunction);
        CTree direct, planned;
        SHeard heardDirect, heardPlanned;
        Listen(direct, heardDirect);
        Listen(planned, heardPlanned);
        direct.UpdateFile(source, L"/p/a.php");
        const auto pUpdate = planned.PlanFileUpdate(source, L"/p/a.php");
        ASSERT_EQ(planned.ContinueFileUpdate(*pUpdate, std::chrono::hours(1)), CTree::EFileStep::Done);
        ASSERT_EQ(Dump(direct), Dump(planned)) << "round " << nRound;
        ASSERT_EQ(heardDirect, heardPlanned) << "round " << nRound;
        ASSERT_FALSE(direct.PendingUpdate(L"/p/a.php"));
        // The tree goes on as any other: a second update of the file, and one of another file.
        const CSource next = RandomDeepSource(random, m_pClass, m_pFunction);
        for (CTree* pTree : {&direct, &planned})
        {
            pTree->UpdateFile(next, L"/p/a.php");
            pTree->UpdateFile(source, L"/p/b.php");
        }
        ASSERT_EQ(Dump(direct), Dump(planned)) << "round " << nRound;
        ExpectLookupsFollow(direct);
    }
}

// A parse worker's tree adopted by the run's tree leaves the run's tree as inserting each of its
// members one by one does, whatever both held before (merged members, parents with and without
// an index, a run tree whose lookups were made before or not); both go on as any other tree.
TEST_F(UpdateFileTest, MembersAdoptedFromAnotherTreeAreThoseItsMembersInsertedOneByOneMake)
{
    std::mt19937 random(20270103);
    const std::vector<std::wstring> aFiles = {L"/p/a.php", L"/p/b.php", L"/p/c.php", L"/p/d.php"};
    for (int nRound = 0; nRound < 150; ++nRound)
    {
        CTree adopting, inserting;
        SHeard heardAdopting, heardInserting;
        const unsigned nBefore = random() % 4;
        for (unsigned i = 0; i < nBefore; ++i)
        {
            const CSource before = RandomDeepSource(random, m_pClass, m_pFunction);
            adopting.UpdateFile(before, aFiles[i]);
            inserting.UpdateFile(before, aFiles[i]);
        }
        if (random() % 2)
        {
            ExpectLookupsFollow(adopting);
            ExpectLookupsFollow(inserting);
        }
        Listen(adopting, heardAdopting);
        Listen(inserting, heardInserting);
        const CSource parsed = RandomDeepSource(random, m_pClass, m_pFunction);
        CTree from1, from2;
        from1.UpdateFile(parsed, aFiles[3]);
        from2.UpdateFile(parsed, aFiles[3]);
        if (random() % 2)
            ExpectLookupsFollow(from1);
        {
            std::scoped_lock lock(from1.m_cs);
            adopting.AdoptMembers(adopting.GetRoot(), from1, from1.GetRoot());
        }
        InsertEachOf(inserting, inserting.GetRoot(), from2.GetRoot());
        ASSERT_EQ(Dump(adopting), Dump(inserting)) << "round " << nRound;
        ASSERT_EQ(heardAdopting, heardInserting) << "round " << nRound;
        ExpectLookupsFollow(adopting);
        // What the worker's tree keeps is a tree still, cleared for its next file.
        ExpectLookupsFollow(from1);
        from1.Clear();
        EXPECT_FALSE(from1.GetRoot()->first_child);
        const CSource next = RandomDeepSource(random, m_pClass, m_pFunction);
        const std::wstring& sNext = aFiles[random() % 3];
        for (CTree* pTree : {&adopting, &inserting})
        {
            pTree->UpdateFile(next, sNext);
            pTree->RemoveFile(aFiles[3]);
        }
        ASSERT_EQ(Dump(adopting), Dump(inserting)) << "round " << nRound;
        ExpectLookupsFollow(adopting);
    }
}

} // namespace
} // namespace QM::SyntaxParser
