// Preparsed libraries: a library file read into a tree of its own as its format says, and the
// manager that puts libraries into the real code structure's "__PREPARSED__" and takes them out,
// reading each file once unless the read failed (then it says so in the log and reads the file
// again at the next attach).

#include "Synx/Components/ParserComponent/PreparsedDataLoader.h"
#include "Synx/Components/ParserComponent/tests/ModelComponent.h"

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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

const CNode* ChildNamed(const CNode* pParent, const std::wstring& sName)
{
    for (const CNode* c = pParent ? pParent->first_child : nullptr; c; c = c->next_sibling)
        if (c->data.m_sName == sName)
            return c;
    return nullptr;
}

std::vector<std::wstring> ChildNames(const CNode* pParent)
{
    std::vector<std::wstring> aNames;
    for (const CNode* c = pParent ? pParent->first_child : nullptr; c; c = c->next_sibling)
        aNames.push_back(c->data.m_sName);
    return aNames;
}

std::set<std::wstring> ChildNameSet(const CNode* pParent)
{
    const std::vector<std::wstring> aNames = ChildNames(pParent);
    return {aNames.begin(), aNames.end()};
}

class PreparsedLibrariesTest : public ::testing::Test
{
protected:
    PreparsedLibrariesTest()
    {
        setenv("QM_USER_DATA", Win::ToUtf8(m_data.W()).c_str(), 1);
        m_pComponent = QM::Testing::CModelComponent::Start(m_app, &m_regions, nullptr);
    }
    ~PreparsedLibrariesTest() override { unsetenv("QM_USER_DATA"); }

    std::wstring Write(const std::string& sName, const std::string& sXml) const
    {
        std::ofstream(m_folder.Path() + "/" + sName, std::ios::binary) << sXml;
        return m_folder.W() + L"/" + Win::FromUtf8(sName);
    }
    std::string Log() const { return Win::ReadWholeFile(m_data.W() + L"/quillmere.log"); }

    CPreparseManager& Manager() { return m_pComponent->m_preparse; }
    CPhpCodeStructure& Model() { return m_pComponent->m_model; }
    // The library's node below "__PREPARSED__" of the code model; null when it is not there.
    const CNode* Library(const std::wstring& sName)
    {
        CTree& tree = *Model().GetPhpTree();
        return ChildNamed(ChildNamed(tree.GetRoot(), L"__PREPARSED__"), sName);
    }
    std::size_t LibraryCount()
    {
        CTree& tree = *Model().GetPhpTree();
        return ChildNames(ChildNamed(tree.GetRoot(), L"__PREPARSED__")).size();
    }

    QM::Testing::CTempFolder m_data;
    QM::Testing::CTempFolder m_folder;
    QM::Testing::CFakeApplication m_app;
    CDefRegions m_regions;
    std::shared_ptr<QM::Testing::CModelComponent> m_pComponent;
};

// Every rule of the format in one file: what becomes whose child, and which member each detail
// element writes to.
TEST_F(PreparsedLibrariesTest, TheLoaderBuildsTheTreeTheFileDescribes)
{
    const std::wstring sPath = Write("lib.xml", R"(<library>
      <param name="$stray"/><parent name="StrayBase"/><info descr="root's own"/>
      <class name="Model">
        <parent name="Base"/><parent name="Countable"/>
        <info descr="A model" return="static" visibility="1" static="0"/>
        <const name="TABLE"/>
        <function name="save">
          <info descr="Saves" return="bool" visibility="2"/>
          <param name="$force"/><param name="$depth"/>
        </function>
        <var name="$id" type="int" visibility="3" static="5"/>
        <var name="$odd" visibility="x1" static="  7tail"/>
        <info descr="after the var"/>
        <Class name="Ignored"><function name="helper"/></Class>
      </class>
      <class name="Model"><parent name="Third"/><function name="load"/></class>
      <interface name="Storable"><function name="store"/></interface>
      <function name="top"><param name="$a"/></function>
      <const name="LIB_VERSION"/>
    </library>)");
    CTree tree;
    const CPreparsedDataLoader loader(sPath, &m_app, &tree);
    EXPECT_TRUE(loader.Succeeded()) << Win::ToUtf8(loader.GetError());

    const SPhpRegions& php = *m_regions.m_pPhp;
    const CNode* pRoot = tree.GetRoot();
    // Details outside every member go to "root", never copied into the code model.
    EXPECT_EQ(pRoot->data.m_Info.Params(), std::vector<std::wstring>{L"$stray"});
    EXPECT_EQ(pRoot->data.m_Info.Bases(), std::vector<std::wstring>{L"StrayBase"});
    EXPECT_EQ(pRoot->data.m_Info.Value(), L"root's own");

    EXPECT_EQ(ChildNameSet(pRoot), (std::set<std::wstring>{L"Model", L"Storable", L"top", L"LIB_VERSION"}));
    const CNode* pModel = ChildNamed(pRoot, L"Model");
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->data.m_pRegion, php.m_pClass->m_pName);
    // The second "Model" is the first one: its parent and its method join it.
    EXPECT_EQ(pModel->data.m_Info.Bases(), (std::vector<std::wstring>{L"Base", L"Countable", L"Third"}));
    // The class's info came after the var too: the var does not become the current member.
    EXPECT_EQ(pModel->data.m_Info.Value(), L"after the var");
    EXPECT_EQ(pModel->data.m_Info.Visibility(), 0);
    // "Class" is no element of the format; its child stands where it would without it.
    EXPECT_EQ(ChildNameSet(pModel), (std::set<std::wstring>{L"TABLE", L"save", L"$id", L"$odd", L"helper", L"load"}));

    struct SMember
    {
        const wchar_t* szName;
        const ISynRegion* pRegion;
        const wchar_t* szType;
        const wchar_t* szDescription;
        const wchar_t* szReturn;
        int nVisibility;
        int nStatic;
        std::vector<std::wstring> aParams;
    };
    const SMember aMembers[] = {
        {L"TABLE", php.m_pBase->m_pWord, L"", L"", L"", 0, 0, {}},
        {L"save", php.m_pFunction->m_pName, L"", L"Saves", L"bool", 2, 0, {L"$force", L"$depth"}},
        {L"$id", php.m_pVar->m_pName, L"int", L"", L"", 3, 5, {}},
        {L"$odd", php.m_pVar->m_pName, L"", L"", L"", 0, 7, {}},
        {L"load", php.m_pFunction->m_pName, L"", L"", L"", 0, 0, {}},
    };
    for (const SMember& wanted : aMembers)
    {
        const CNode* pMember = ChildNamed(pModel, wanted.szName);
        ASSERT_NE(pMember, nullptr) << Win::ToUtf8(wanted.szName);
        const CPhpMember& member = pMember->data;
        EXPECT_EQ(member.m_pRegion, wanted.pRegion) << Win::ToUtf8(wanted.szName);
        EXPECT_EQ(member.m_Info.Type(), wanted.szType) << Win::ToUtf8(wanted.szName);
        EXPECT_EQ(member.m_Info.Value(), wanted.szDescription) << Win::ToUtf8(wanted.szName);
        EXPECT_EQ(member.m_Info.ReturnType(), wanted.szReturn) << Win::ToUtf8(wanted.szName);
        EXPECT_EQ(member.m_Info.Visibility(), wanted.nVisibility) << Win::ToUtf8(wanted.szName);
        EXPECT_EQ(member.m_Info.Static(), wanted.nStatic) << Win::ToUtf8(wanted.szName);
        EXPECT_EQ(member.m_Info.Params(), wanted.aParams) << Win::ToUtf8(wanted.szName);
        EXPECT_EQ(pMember->first_child, nullptr) << Win::ToUtf8(wanted.szName);
        // One place, in no file, as every member of a file that is no project file.
        ASSERT_FALSE(member.m_aLocations.empty());
        EXPECT_TRUE(member.m_aLocations[0].file.empty());
    }
    EXPECT_EQ(ChildNamed(pRoot, L"Storable")->data.m_pRegion, php.m_pInterface->m_pName);
    EXPECT_EQ(ChildNames(ChildNamed(pRoot, L"Storable")), std::vector<std::wstring>{L"store"});
    // A top-level function takes the function group's region too.
    EXPECT_EQ(ChildNamed(pRoot, L"top")->data.m_pRegion, php.m_pFunction->m_pName);
    EXPECT_EQ(ChildNamed(pRoot, L"top")->data.m_Info.Params(), std::vector<std::wstring>{L"$a"});
}

TEST_F(PreparsedLibrariesTest, AttachDetachAndAttachAgainReadTheFileOnce)
{
    const std::wstring sPath = Write("fw.xml", R"(<l><class name="Controller"><function name="render"/></class></l>)");
    Manager().AddLibrary(L"Framework", sPath);
    EXPECT_EQ(Library(L"Framework"), nullptr) << "registering reads nothing";

    Manager().AttachLibrary(L"Framework");
    Manager().AttachLibrary(L"Framework");
    EXPECT_EQ(LibraryCount(), 1u);
    ASSERT_NE(Library(L"Framework"), nullptr);
    EXPECT_EQ(ChildNames(Library(L"Framework")), std::vector<std::wstring>{L"Controller"});
    EXPECT_EQ(ChildNames(ChildNamed(Library(L"Framework"), L"Controller")), std::vector<std::wstring>{L"render"});

    // What the first read found comes back without the file: it is gone, and another path
    // registered for the name changes nothing either.
    std::filesystem::remove(Win::ToUtf8(sPath));
    Manager().AddLibrary(L"Framework", Write("other.xml", R"(<l><class name="Other"/></l>)"));
    Manager().DetachLibrary(L"Framework");
    EXPECT_EQ(Library(L"Framework"), nullptr);
    EXPECT_FALSE(Model().HasPreparsed(L"Framework"));
    Manager().AttachLibrary(L"Framework");
    EXPECT_EQ(ChildNames(Library(L"Framework")), std::vector<std::wstring>{L"Controller"});
    EXPECT_EQ(Log().find("preparsed library"), std::string::npos) << Log();

    // A name never registered changes nothing; detaching one never attached neither.
    Manager().AttachLibrary(L"Unknown");
    Manager().DetachLibrary(L"Unknown");
    EXPECT_EQ(LibraryCount(), 1u);
}

// A library whose file is broken or missing says so in the log and is attached with what was
// read; its read is not kept, so the file mended meanwhile is read at the next attach.
TEST_F(PreparsedLibrariesTest, ABrokenOrMissingFileIsLoggedAndReadAgainAtTheNextAttach)
{
    const std::wstring sBroken = Write("broken.xml", R"(<l><class name="Before"/><class name="Cut">)");
    const std::wstring sMissing = m_folder.W() + L"/missing.xml";
    Manager().AddLibrary(L"Broken", sBroken);
    Manager().AddLibrary(L"Missing", sMissing);

    Manager().AttachLibrary(L"Broken");
    Manager().AttachLibrary(L"Missing");
    const std::string sLog = Log();
    EXPECT_NE(sLog.find("The preparsed library \"Broken\" could not be read whole"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("broken.xml"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("The preparsed library \"Missing\" could not be read whole"), std::string::npos) << sLog;
    ASSERT_NE(Library(L"Broken"), nullptr);
    EXPECT_EQ(ChildNames(Library(L"Broken")), (std::vector<std::wstring>{L"Before", L"Cut"}));
    ASSERT_NE(Library(L"Missing"), nullptr);
    EXPECT_TRUE(ChildNames(Library(L"Missing")).empty());
    EXPECT_EQ(Manager().GetCachedLibrary(L"Broken"), nullptr);
    EXPECT_EQ(Manager().GetCachedLibrary(L"Missing"), nullptr);

    Write("broken.xml", R"(<l><class name="Mended"/></l>)");
    Write("missing.xml", R"(<l><function name="found"/></l>)");
    Manager().AttachLibrary(L"Broken");
    Manager().AttachLibrary(L"Missing");
    EXPECT_EQ(ChildNames(Library(L"Broken")), std::vector<std::wstring>{L"Mended"});
    EXPECT_EQ(ChildNames(Library(L"Missing")), std::vector<std::wstring>{L"found"});
    EXPECT_NE(Manager().GetCachedLibrary(L"Broken"), nullptr);
    EXPECT_NE(Manager().GetCachedLibrary(L"Missing"), nullptr);
}

// Random sequences of registering, attaching, detaching and changing the files on disk against
// a model of what the code model must then show: the file's content at its first whole read,
// or what a failed read found at that attach.
TEST_F(PreparsedLibrariesTest, RandomSequencesShowWhatAModelPredicts)
{
    const std::wstring aNames[] = {L"one", L"two", L"three"};
    std::mt19937 random(20261220);
    // Per library: its file's state on disk (-1 missing, 0 broken, n > 0 whole with version n).
    struct SFile
    {
        std::wstring sPath;
        int nState = -1;
    };
    std::vector<SFile> aFiles;
    for (int i = 0; i < 6; ++i)
        aFiles.push_back({m_folder.W() + L"/lib" + std::to_wstring(i) + L".xml", -1});
    const auto WriteFile = [&](SFile& file, int nState)
    {
        file.nState = nState;
        const std::string sPath = Win::ToUtf8(file.sPath);
        if (nState < 0)
            std::filesystem::remove(sPath);
        else if (nState == 0)
            std::ofstream(sPath, std::ios::binary) << "<l><function name=\"partial\"/><class name=\"x\"";
        else
            std::ofstream(sPath, std::ios::binary)
                << "<l><function name=\"v" << nState << "\"/></l>";
    };
    // What a read of the file gives, and whether it succeeded.
    const auto ReadOf = [](const SFile& file) -> std::pair<std::vector<std::wstring>, bool>
    {
        if (file.nState < 0)
            return {{}, false};
        if (file.nState == 0)
            return {{L"partial"}, false};
        return {{L"v" + std::to_wstring(file.nState)}, true};
    };
    std::map<std::wstring, std::size_t> registered;
    std::map<std::wstring, std::vector<std::wstring>> cached;
    std::map<std::wstring, std::vector<std::wstring>> attached;
    int nVersion = 0;
    for (int nStep = 0; nStep < 400; ++nStep)
    {
        const std::wstring& sName = aNames[random() % std::size(aNames)];
        switch (random() % 4)
        {
        case 0:
        {
            const std::size_t nFile = random() % aFiles.size();
            Manager().AddLibrary(sName, aFiles[nFile].sPath);
            registered[sName] = nFile;
            break;
        }
        case 1:
        {
            Manager().AttachLibrary(sName);
            if (const auto it = cached.find(sName); it != cached.end())
                attached[sName] = it->second;
            else if (const auto itFile = registered.find(sName); itFile != registered.end())
            {
                const auto [aContent, bWhole] = ReadOf(aFiles[itFile->second]);
                attached[sName] = aContent;
                if (bWhole)
                    cached[sName] = aContent;
            }
            break;
        }
        case 2:
            Manager().DetachLibrary(sName);
            attached.erase(sName);
            break;
        default:
        {
            const int nPick = static_cast<int>(random() % 3);
            WriteFile(aFiles[random() % aFiles.size()], nPick == 2 ? ++nVersion : nPick - 1);
            break;
        }
        }
        for (const std::wstring& sLibrary : aNames)
        {
            const auto it = attached.find(sLibrary);
            const CNode* pLibrary = Library(sLibrary);
            ASSERT_EQ(pLibrary != nullptr, it != attached.end()) << "step " << nStep;
            if (pLibrary)
            {
                ASSERT_EQ(ChildNames(pLibrary), it->second) << "step " << nStep;
            }
        }
    }
}

} // namespace
} // namespace QM::SyntaxParser
