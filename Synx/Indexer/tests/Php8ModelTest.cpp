// The code model that the built qmindex writes to its cache, read back as the program reads a
// library cache, against PHP's own tokenizer (data/declarations.php run by php-cli) over the same
// files: the PHP 8 fixtures (traits with conflict rules, enumerations pure and backed with their
// cases, constants and methods, anonymous classes, read-only classes and properties,
// keyword-named methods and constants, functions declared in functions) hold every declaration
// with its owner and line and nothing else; Debian's WordPress holds every class, interface,
// method, function, class constant and property PHP reads (a constructor's promoted parameters
// among them), and none it does not but those its doc comments' "@property" tags declare.
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"
#include "Synx/Components/Semantic/tests/PhpDeclarations.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/WordPressKit.h"
#include "Win/CodePage.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{

using namespace Testing;
using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

class Php8ModelTest : public ::testing::Test
{
protected:
    // The code model qmindex makes of the folder, as its cache gives it back: every member of a
    // PHP file a declaration (its owner, for a member of a class or interface, and each place).
    std::vector<SDeclaration> ModelOf(const std::filesystem::path& folder)
    {
        const std::wstring sCaches = m_folder.W() + L"/cache-" + Win::FromUtf8(folder.filename().string());
        Win::SProcessOptions options;
        options.aArgs = {Win::FromUtf8(QM_INDEX_PROGRAM), L"--cache", sCaches, Win::FromUtf8(folder.string())};
        options.bPipeStdout = options.bPipeStderr = true;
        options.aEnvironment.emplace_back(L"QT_QPA_PLATFORM", L"offscreen");
        const Win::SProcessResult result = Win::RunProcess(options, {}, 300000);
        EXPECT_EQ(result.nExitCode, 0) << result.sErr;
        std::vector<std::filesystem::path> aCaches;
        for (const auto& entry : std::filesystem::directory_iterator(Win::ToUtf8(sCaches)))
            aCaches.push_back(entry.path());
        EXPECT_EQ(aCaches.size(), 1u);
        std::vector<SDeclaration> aOut;
        if (aCaches.size() != 1)
            return aOut;
        CCodeStructureTrees keeper;
        CProjectCSLoader loader(&keeper, m_regions.GetRegions());
        EXPECT_TRUE(loader.Read(Win::FromUtf8(aCaches[0].string()), false)) << Win::ToUtf8(loader.GetReadError());
        CTree& tree = *keeper.GetPhpTree();
        const SPhpRegions& php = *m_regions.m_pPhp;
        const auto Add = [&](CNode* n, const std::string& sKind, CNode* pOwner)
        {
            for (const SMemberLocation& location : n->data.m_aLocations)
            {
                const std::string sFile = Win::ToUtf8(location.file.str());
                if (sFile.size() <= 4 || sFile.compare(sFile.size() - 4, 4, ".php") != 0)
                    continue;
                // The owner's declaration in the same file tells a doc comment's "@property" above it.
                const auto owner =
                    pOwner ? std::find_if(pOwner->data.m_aLocations.begin(), pOwner->data.m_aLocations.end(),
                                          [&](const SMemberLocation& l) { return l.file == location.file; })
                           : n->data.m_aLocations.end();
                if (pOwner && owner != pOwner->data.m_aLocations.end() &&
                    IsDocProperty(sKind, location.y1, owner->y1))
                    continue;
                aOut.push_back({sKind, pOwner ? Win::ToUtf8(pOwner->data.m_sName) : std::string(),
                                Win::ToUtf8(n->data.m_sName), sFile, location.y1 + 1});
            }
        };
        for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        {
            const std::string sKind = KindOf(php, c->data.m_pRegion, true);
            if (sKind.empty())
                continue;
            Add(c, sKind, nullptr);
            if (sKind == "class" || sKind == "interface")
                for (CNode* m = c->first_child; m; m = m->next_sibling)
                    if (const std::string sMember = KindOf(php, m->data.m_pRegion, false); !sMember.empty())
                        Add(m, sMember, c);
        }
        return aOut;
    }

    CDefRegions m_regions;
    QM::Testing::CTempFolder m_folder{"qm_php8model"};
};

// A table of fixtures, one file a case: each compared kind by kind with what PHP reads in it.
TEST_F(Php8ModelTest, EveryFixtureDeclarationIsInTheModelWithItsOwnerAndLineAndNothingElse)
{
    const std::vector<std::filesystem::path> aFiles = FilesEndingWith(Php8Fixtures(), {".php"});
    ASSERT_GE(aFiles.size(), 7u);
    const STokenizerRead php = TokenizerDeclarations(aFiles);
    ASSERT_TRUE(php.sError.empty()) << php.sError;
    const std::vector<SDeclaration> aModel = ModelOf(Php8Fixtures());
    for (const std::filesystem::path& file : aFiles)
    {
        SCOPED_TRACE(file.filename().string());
        const auto InFile = [&](const std::vector<SDeclaration>& a)
        {
            std::vector<SDeclaration> aIn;
            std::copy_if(a.begin(), a.end(), std::back_inserter(aIn),
                         [&](const SDeclaration& d) { return d.sFile == file.string(); });
            return aIn;
        };
        const std::vector<SDeclaration> aExpected = InFile(php.aDeclarations), aFound = InFile(aModel);
        EXPECT_FALSE(aExpected.empty());
        for (const std::string& sKind : DeclarationKinds())
        {
            const SComparison c = Compare(aExpected, aFound, sKind);
            EXPECT_TRUE(c.aMissing.empty()) << sKind << ": missing" << Listed(c.aMissing);
            EXPECT_TRUE(c.aInvented.empty()) << sKind << ": invented" << Listed(c.aInvented);
        }
    }
}

// WordPress: its figures are printed kind by kind (declarations PHP reads, found in the model,
// and the model's that PHP does not read). A define() whose name is no plain string (or a
// constant defined again) is the model's own business: constants of the top are printed only.
TEST_F(Php8ModelTest, WordPressHoldsEveryClassMethodFunctionAndPropertyPhpReadsAndNoOther)
{
    QM_NEED_WORDPRESS(folder);
    // The same spelling of the folder for both readers: the places compare as text.
    const std::filesystem::path wordpress = std::filesystem::path(folder.string()).lexically_normal();
    const STokenizerRead php = TokenizerDeclarations({wordpress});
    ASSERT_TRUE(php.sError.empty()) << php.sError;
    ASSERT_GT(php.aDeclarations.size(), 9000u);
    const std::vector<SDeclaration> aModel = ModelOf(wordpress);
    const auto Split = [](const std::vector<SDeclaration>& a, bool bTop)
    {
        std::vector<SDeclaration> aOut;
        for (const SDeclaration& d : a)
            if (d.sKind != "const" || d.sOwner.empty() == bTop)
                aOut.push_back(d);
        return aOut;
    };
    for (const std::string& sKind : DeclarationKinds())
        for (const bool bTop : {false, true})
        {
            if (sKind != "const" && bTop)
                continue;
            const SComparison c = Compare(Split(php.aDeclarations, bTop), Split(aModel, bTop), sKind);
            const std::string sWhat = sKind == "const" ? (bTop ? "constants of the top" : "class constants") : sKind;
            std::cout << sWhat << ": " << c.nExpected << " read by PHP, " << c.nFound << " found ("
                      << (c.nExpected ? 100.0 * double(c.nFound) / double(c.nExpected) : 100.0) << " %), "
                      << c.aInvented.size() << " not PHP's\n";
            if (bTop)
                continue;
            EXPECT_GT(c.nExpected, 0u) << sWhat;
            EXPECT_TRUE(c.aMissing.empty()) << sWhat << ": missing" << Listed(c.aMissing);
            EXPECT_TRUE(c.aInvented.empty()) << sWhat << ": invented" << Listed(c.aInvented);
        }
}

} // namespace
} // namespace QM::SyntaxParser
