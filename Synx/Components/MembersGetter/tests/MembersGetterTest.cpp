// The members getter as the code structure makes it, over small tables of the tests' own and
// members put into the code structure's trees as a parse puts them: the class-members signal
// and its slots that ask again, the order of the registry's names and the code model's, the
// scopes the empty path reaches, the built-in lists, and preparsed classes.

#include "Synx/Components/DefTables/tests/DefTablesFixture.h"
#include "Synx/Components/ParserComponent/tests/ModelComponent.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Synx/Components/MembersGetter/PhpMembersGetter.h"
#include "Win/File.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace DefTablesTest;
using namespace QM::SyntaxParser;

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

// The tables the getter reads besides the PHP completion table.
const char* const kGetterTables[] = {"php_keywords.xml", "phpdoc_ac.xml", "js_keywords.xml", "js_ac.xml",
                                     "jsdeftypes_ac.xml",  "dhtml_ac.xml",  "js_dom_ac.xml",   "nodejs_ac.xml",
                                     "css_ac.xml",         "html.xml",      "scssac.xml",      "lessac.xml"};

class MembersGetterTest : public CDefTablesFixture
{
protected:
    MembersGetterTest()
    {
        setenv("QM_USER_DATA", Win::ToUtf8(m_data.W()).c_str(), 1);
        for (const char* pszTable : kGetterTables)
            Write(pszTable, "<root/>");
    }
    ~MembersGetterTest() override { unsetenv("QM_USER_DATA"); }

    // The code structure comes up over the PHP completion table given, and every table is read.
    void Start(const std::string& sPhpTable = "<root/>")
    {
        Write("php_ac.xml", sPhpTable);
        m_pComponent = QM::Testing::CModelComponent::Start(m_app, &m_regions, &m_factory);
        ASSERT_TRUE(Getter().AreTablesLoaded());
        ASSERT_TRUE(Boxes().empty());
        m_factory.Take();
    }
    CPhpMembersGetter& Getter() { return *m_pComponent->m_model.GetMembersGetter(); }
    CTree& Php() { return *m_pComponent->m_model.GetPhpTree(); }
    CNode* Container(const std::wstring& sName)
    {
        for (CNode* c = Php().GetRoot()->first_child; c; c = c->next_sibling)
            if (c->data.m_sName == sName)
                return c;
        return nullptr;
    }
    // A member below the parent as a parse of the file puts it there.
    CNode* Add(CNode* pParent, const std::wstring& sName, const ISynRegion* pRegion, SPhpMemberInfo info = {})
    {
        SSemanticTreeNode node(sName, pRegion, 0, 1, 9, 1);
        node.m_Info = std::move(info);
        return Php().InsertFromNode(pParent, node, m_folder.W() + L"/site.php");
    }
    CNode* AddClass(CNode* pParent, const std::wstring& sName, std::vector<std::wstring> aParents = {})
    {
        SPhpMemberInfo info;
        info.m_aBases = std::move(aParents);
        return Add(pParent, sName, m_regions.m_pPhp->m_pClass->m_pName, info);
    }
    CNode* AddMethod(CNode* pClass, const std::wstring& sName, int nVisibility = 0, int nStatic = 0)
    {
        SPhpMemberInfo info;
        info.m_nVisibility = nVisibility;
        info.m_nStatic = nStatic;
        return Add(pClass, sName, m_regions.m_pPhp->m_pFunction->m_pName, info);
    }
    CNode* AddProperty(CNode* pClass, const std::wstring& sName, int nVisibility = 0, int nStatic = 0)
    {
        SPhpMemberInfo info;
        info.m_nVisibility = nVisibility;
        info.m_nStatic = nStatic;
        return Add(pClass, sName, m_regions.m_pPhp->m_pVar->m_pName, info);
    }
    // The texts of the entries made since the last call, in the order they were made.
    std::vector<std::wstring> Made()
    {
        std::vector<std::wstring> aTexts;
        for (const SMadeEntry& entry : m_factory.Take())
            aTexts.push_back(entry.sText);
        return aTexts;
    }
    static std::vector<std::wstring> Sorted(std::vector<std::wstring> aTexts)
    {
        std::sort(aTexts.begin(), aTexts.end());
        return aTexts;
    }
    SSemanticTreeNode GlobalProbe() const
    {
        return SSemanticTreeNode(L"__GLOBAL__", m_regions.m_pPhp->m_pGlobal->m_pBlock, 0, 0, 0, 0, 34);
    }

    QM::Testing::CTempFolder m_data{"qm_getter_data"};
    std::shared_ptr<QM::Testing::CModelComponent> m_pComponent;
};

// B extends A: every class node the query visits is announced, B before A, so that a framework
// can add what it knows of each; a query for static members only announces none.
TEST_F(MembersGetterTest, TheClassMembersSignalNamesBThenAAndNothingForStaticMembersOnly)
{
    Start();
    CNode* pA = AddClass(Php().GetRoot(), L"A");
    AddMethod(pA, L"aPrivate", 3);
    AddProperty(pA, L"$aStatic", 2, 5);
    CNode* pB = AddClass(Php().GetRoot(), L"B", {L"A"});
    AddMethod(pB, L"bPrivate", 3);
    AddProperty(pB, L"$bStatic", 1, 5);
    std::vector<std::wstring> aHeard;
    Getter().sigClassMembersListed.connect([&](CACItemList&, const std::wstring& sClass) { aHeard.push_back(sClass); });

    CACItemList aItems;
    Getter().CollectClassMembers(aItems, L"B", 3, false);
    EXPECT_EQ(aHeard, (std::vector<std::wstring>{L"B", L"A"}));
    // A's private method is out of a subclass's reach.
    EXPECT_EQ(Sorted(Made()), (std::vector<std::wstring>{L"$aStatic", L"$bStatic", L"bPrivate"}));
    EXPECT_EQ(aItems.size(), 3u);

    aHeard.clear();
    aItems.clear();
    Getter().CollectClassMembers(aItems, L"B", 3, true);
    EXPECT_TRUE(aHeard.empty());
    EXPECT_EQ(Sorted(Made()), (std::vector<std::wstring>{L"$aStatic", L"$bStatic"}));
}

// A framework's slot asks the getter again from inside the signal, for the very class it hears
// of, in a hierarchy that names itself (A extends B extends A): the query ends, the outer one
// still goes on to the parent, and the slot's own entries land in the outer list.
TEST_F(MembersGetterTest, ASlotThatAsksTheGetterAgainFromInsideTheSignalEndsAndLosesNothing)
{
    Start();
    CNode* pA = AddClass(Php().GetRoot(), L"A", {L"B"});
    AddMethod(pA, L"fromA");
    CNode* pB = AddClass(Php().GetRoot(), L"B", {L"A"});
    AddMethod(pB, L"fromB");
    AddProperty(pB, L"$b");
    IACItemFactory* pFactory = &m_factory;
    std::vector<std::wstring> aHeard;
    int nDepth = 0;
    int nDeepest = 0;
    Getter().sigClassMembersListed.connect(
        [&](CACItemList& aList, const std::wstring& sClass)
        {
            aHeard.push_back(sClass);
            ++nDepth;
            nDeepest = std::max(nDeepest, nDepth);
            CACItemList aInner;
            Getter().CollectClassMembers(aInner, sClass, 4, false);
            aList.push_back(pFactory->CreateItem(L"behaviour of " + sClass, nullptr));
            --nDepth;
        });

    for (int nRound = 0; nRound < 2; ++nRound)
    {
        aHeard.clear();
        CACItemList aItems;
        Getter().CollectClassMembers(aItems, L"B", 4, false);
        // Each class is heard of once, and the nested queries hear of nothing more.
        EXPECT_EQ(aHeard, (std::vector<std::wstring>{L"B", L"A"})) << "round " << nRound;
        EXPECT_EQ(nDeepest, 1);
        EXPECT_EQ(Sorted(Made()), (std::vector<std::wstring>{L"$b", L"behaviour of A", L"behaviour of B", L"fromA",
                                                              L"fromB"}))
            << "round " << nRound;
        EXPECT_EQ(aItems.size(), 5u);
    }
}

// The completion table's constants and classes beside the project's: constants from the table
// first (keyword entries), classes from the code model first.
TEST_F(MembersGetterTest, TheRegistrysConstantsComeBeforeTheCodeModelsAndItsClassesAfter)
{
    Start(R"(<root><const name="PHP_EOL"/><const name="E_ALL"/><class name="ArrayIterator"/></root>)");
    const SPhpRegions& php = *m_regions.m_pPhp;
    Add(Php().GetRoot(), L"SITE_ROOT", php.m_pBase->m_pWord);
    AddClass(Php().GetRoot(), L"SiteController");

    CACItemList aItems;
    Getter().CollectConstants(aItems);
    const std::vector<SMadeEntry> aConstants = m_factory.Take();
    const std::vector<SMadeEntry> aWantedConstants = {{"php", php.m_pBase->m_pKeyword, L"E_ALL"},
                                                      {"php", php.m_pBase->m_pKeyword, L"PHP_EOL"},
                                                      {"php", php.m_pBase->m_pWord, L"SITE_ROOT"}};
    EXPECT_EQ(aConstants, aWantedConstants);

    Getter().CollectClasses(aItems, {});
    const std::vector<SMadeEntry> aWantedClasses = {{"php", php.m_pClass->m_pName, L"SiteController"},
                                                    {"php", php.m_pClass->m_pName, L"ArrayIterator"}};
    EXPECT_EQ(m_factory.Take(), aWantedClasses);
    EXPECT_EQ(aItems.size(), 5u);
}

// The top level of the PHP tree with the empty path: the project's members, the libraries'
// and every preparsed library's, never the built-in ones below "__GLOBAL__", which the global
// path and the kept lists offer instead.
TEST_F(MembersGetterTest, TheEmptyPathReachesTheLibrariesAndEveryPreparsedLibraryButNotGlobal)
{
    Start(R"(<root><function name="strlen"/><function name="Strict"/><variable name="$_SERVER"/></root>)");
    const ISynRegion* pFunction = m_regions.m_pPhp->m_pFunction->m_pName;
    Add(Php().GetRoot(), L"siteHelper", pFunction);
    Add(Container(L"__LIBRARY__"), L"libraryHelper", pFunction);
    for (const auto& [sName, sFunction] : {std::pair{L"one", "firstFramework"}, std::pair{L"two", "secondFramework"}})
    {
        const std::string sFile = m_folder.Path() + "/" + Win::ToUtf8(sName) + ".xml";
        std::ofstream(sFile) << "<l><function name=\"" << sFunction << "\"/></l>";
        m_pComponent->m_preparse.AddLibrary(sName, Win::FromUtf8(sFile));
        m_pComponent->m_preparse.AttachLibrary(sName);
    }

    CACItemList aItems;
    Getter().CollectFunctions(aItems, {});
    EXPECT_EQ(Made(), (std::vector<std::wstring>{L"siteHelper", L"libraryHelper", L"firstFramework", L"secondFramework"}));

    // The built-in functions come as the entries kept for their names when the tables were
    // read: the probe of the global path offers them, and makes none.
    Getter().CollectFunctions(aItems, {GlobalProbe()});
    EXPECT_TRUE(Made().empty());
    EXPECT_EQ(aItems.size(), 6u);

    // The built-in lists were made once, when the tables were read: asking makes no entry.
    CACItemList aGlobals;
    Getter().CollectGlobalFunctions(aGlobals);
    Getter().CollectGlobalVariables(aGlobals);
    EXPECT_TRUE(Made().empty());
    EXPECT_EQ(aGlobals.size(), 3u);
    // By initial, case and all, from the same kept entries: "strlen" for "s", "Strict" for "S".
    for (const auto& [chInitial, nCount] : {std::pair{L's', 1u}, std::pair{L'S', 1u}, std::pair{L'x', 0u}})
    {
        CACItemList aByInitial;
        Getter().CollectGlobalFunctionsByInitial(aByInitial, chInitial);
        EXPECT_EQ(aByInitial.size(), nCount);
    }
    EXPECT_TRUE(Made().empty());
}

// A class of a preparsed library offers its methods and properties (and those of its parent
// there) as a project's class does.
TEST_F(MembersGetterTest, APreparsedClassOffersItsMethodsAndProperties)
{
    Start();
    const std::string sFile = m_folder.Path() + "/fw.xml";
    std::ofstream(sFile) << R"(<l>
      <class name="Model"><parent name="Record"/>
        <function name="save"><info visibility="1"/></function>
        <var name="$id" type="int" visibility="1"/>
        <var name="$table" visibility="1" static="5"/>
        <function name="hidden"><info visibility="3"/></function>
      </class>
      <class name="Record"><function name="load"/></class>
    </l>)";
    m_pComponent->m_preparse.AddLibrary(L"Framework", Win::FromUtf8(sFile));
    m_pComponent->m_preparse.AttachLibrary(L"Framework");
    std::vector<std::wstring> aHeard;
    Getter().sigClassMembersListed.connect([&](CACItemList&, const std::wstring& sClass) { aHeard.push_back(sClass); });

    CACItemList aItems;
    Getter().CollectClassMembers(aItems, L"Model", 1, false);
    const std::vector<SMadeEntry> aMade = m_factory.Take();
    std::vector<std::wstring> aTexts;
    for (const SMadeEntry& entry : aMade)
        aTexts.push_back(entry.sText);
    EXPECT_EQ(Sorted(aTexts), (std::vector<std::wstring>{L"$id", L"$table", L"load", L"save"}));
    EXPECT_EQ(aHeard, (std::vector<std::wstring>{L"Model", L"Record"}));
    // A property that is not static is a plain entry; the static one and methods are PHP entries.
    for (const SMadeEntry& entry : aMade)
        EXPECT_EQ(entry.sOperation, entry.sText == L"$id" ? "phpplain" : "php") << Win::ToUtf8(entry.sText);

    Getter().CollectClassMembers(aItems, L"Model", 1, true);
    EXPECT_EQ(Made(), std::vector<std::wstring>{L"$table"});
}

// A JavaScript type: the members the types table gives it, then those of the code model's
// constructor function of the name (written in another case in the script).
TEST_F(MembersGetterTest, AJavaScriptTypeOffersTheTablesMembersThenTheConstructorFunctions)
{
    Write("jsdeftypes_ac.xml", R"(<root><class name="Widget"><func name="draw"/><var name="size"/></class></root>)");
    Start();
    const SJsRegions& js = *m_regions.m_pJs;
    CTree& tree = *m_pComponent->m_model.GetJsTree();
    CNode* pConstructor =
        tree.InsertFromNode(tree.GetRoot(), SSemanticTreeNode(L"widget", js.m_pFunction->m_pName2, 0, 1, 9, 1), L"/w.js");
    tree.InsertFromNode(pConstructor, SSemanticTreeNode(L"extra", js.m_pVar->m_pName, 0, 2, 9, 2), L"/w.js");

    CACItemList aItems;
    Getter().CollectJSTypeMembers(aItems, L"Widget");
    EXPECT_EQ(Made(), (std::vector<std::wstring>{L"size", L"draw", L"extra"}));
    EXPECT_EQ(aItems.size(), 3u);
    Getter().CollectJSTypeMembers(aItems, L"Gadget");
    EXPECT_TRUE(Made().empty());
}

} // namespace
