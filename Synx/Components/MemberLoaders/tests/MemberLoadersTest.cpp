// The member loaders over the code structure's own trees: the code structure initialised as the
// program does it (its containers, the built-in tables of a Data folder of the tests' own read
// below "__GLOBAL__", preparsed libraries loaded through it), with the project's, the libraries'
// and the preparsed members put where the project run, the library threads and the preparsed
// manager put them.

#include "Synx/Components/DefTables/tests/DefTablesFixture.h"

#include "Interface/Base/Exception.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Synx/Components/MemberLoaders/MemberLoaders.h"
#include "Synx/Components/MemberLoaders/PhpClassLoader.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace DefTablesTest;
using namespace QM::SyntaxParser;

namespace
{

using CNode = CMemberNode;

std::string Narrow(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

// The entries made, each as "operation name".
std::vector<std::string> Texts(const std::vector<SMadeEntry>& aMade)
{
    std::vector<std::string> aTexts;
    for (const SMadeEntry& entry : aMade)
        aTexts.push_back(entry.sOperation + " " + Narrow(entry.sText));
    return aTexts;
}

// One member to put in a tree.
struct SMember
{
    std::wstring sName;
    const ISynRegion* pRegion = nullptr;
    int nVisibility = 0;
    int nStatic = 0;
    std::vector<std::wstring> aBases = {};
    std::wstring sType = {};
};

class CRegionsOf : public QM::Testing::CParserComponentStub
{
public:
    explicit CRegionsOf(CDefRegions* pRegions) : m_pRegions(pRegions) {}
    CDefRegions* GetDefRegions() override { return m_pRegions; }

private:
    CDefRegions* m_pRegions;
};

class MemberLoadersTest : public CDefTablesFixture
{
protected:
    MemberLoadersTest()
    {
        // The built-in tables: one function and one class below "__GLOBAL__" of the PHP tree,
        // and constructor functions below "__GLOBAL__" of the JavaScript tree.
        Write("php_ac.xml", R"(<root><function name="json_encode"/>
            <class name="Countable"><function name="count"/></class></root>)");
        Write("js_dom_ac.xml", R"(<root>
            <class name="Shape"><parent name="Base"/><member name="sides"/><method name="area"/></class>
            <class name="Base"><parent name="Shape"/><method name="describe"/></class>
            <class name="Widget"><parent name="gadget"/><parent name="Gadget"/><member name="label"/></class>
            <class name="Gadget"><method name="spin"/></class>
            <globalv name="window" type="Window"/>
            </root>)");
        Write("nodejs_ac.xml", R"(<root><class name="console"><method name="log"/></class></root>)");
        m_model.Init(&m_app, &m_component);
        m_factory.Take();
    }

    const SPhpRegions& Php() const { return *m_regions.m_pPhp; }
    const SJsRegions& Js() const { return *m_regions.m_pJs; }
    const SCssRegions& Css() const { return *m_regions.m_pCss; }
    CMemberTree& PhpTree() { return *m_model.GetPhpTree(); }
    CMemberTree& JsTree() { return *m_model.GetJsTree(); }

    static CNode* Child(const CNode* pParent, const std::wstring& sName)
    {
        for (CNode* c = pParent->first_child; c; c = c->next_sibling)
            if (c->data.m_sName == sName)
                return c;
        return nullptr;
    }
    CNode* Root(CMemberTree& tree) { return tree.GetRoot(); }
    CNode* Container(CMemberTree& tree, const std::wstring& sName) { return Child(tree.GetRoot(), sName); }

    static CNode* Add(CMemberTree& tree, CNode* pParent, const SMember& m)
    {
        CPhpMember member(m.sName, m.pRegion);
        SPhpMemberInfo info;
        info.m_nVisibility = m.nVisibility;
        info.m_nStatic = m.nStatic;
        info.m_aBases = m.aBases;
        info.m_sType = m.sType;
        member.m_Info = info;
        return tree.InsertMember(pParent, std::move(member));
    }
    // A class with its members below the parent.
    CNode* AddClass(CMemberTree& tree, CNode* pParent, const std::wstring& sName, std::vector<std::wstring> aBases,
                    const std::vector<SMember>& aMembers)
    {
        CNode* pClass = Add(tree, pParent, {sName, Php().m_pClass->m_pName, 0, 0, std::move(aBases)});
        for (const SMember& m : aMembers)
            Add(tree, pClass, m);
        return pClass;
    }
    // A preparsed library loaded through the code structure, as the preparsed manager attaches it.
    void LoadPreparsed(const std::wstring& sLibrary, const std::function<void(CMemberTree&)>& fnFill)
    {
        CMemberTree source;
        fnFill(source);
        m_model.LoadPreparsed(source, sLibrary);
    }

    SSemanticTreeNode Level(const std::wstring& sName, const ISynRegion* pRegion) const
    {
        return MakeMemberProbe(sName, pRegion);
    }

    CRegionsOf m_component{&m_regions};
    CPhpCodeStructure m_model;
};

// ---- scopes

// The empty path is the top level of the project with the libraries and every preparsed
// library, in that order; the project's globals are reached only through their own level, and a
// path through a class that is not there reaches nothing.
TEST_F(MemberLoadersTest, TheTopLevelScopeReachesTheLibrariesAndEveryPreparsedLibraryButNotTheGlobals)
{
    CMemberTree& tree = PhpTree();
    Add(tree, Root(tree), {L"project_fn", Php().m_pFunction->m_pName});
    Add(tree, Container(tree, L"__LIBRARY__"), {L"library_fn", Php().m_pFunction->m_pName});
    LoadPreparsed(L"first", [&](CMemberTree& t) { Add(t, t.GetRoot(), {L"first_fn", Php().m_pFunction->m_pName}); });
    LoadPreparsed(L"second",
                  [&](CMemberTree& t) { Add(t, t.GetRoot(), {L"second_fn", Php().m_pFunction->m_pName}); });
    CNode* pShop = AddClass(tree, Root(tree), L"Shop", {}, {{L"pay", Php().m_pFunction->m_pName}});
    Add(tree, pShop, {L"$amount", Php().m_pVar->m_pName});

    CPhpFunctionLoader functions(&tree, &m_regions, &m_factory);
    CACItemList aItems;
    functions.CollectScope(aItems, {});
    EXPECT_EQ(Texts(m_factory.Take()),
              (std::vector<std::string>{"php project_fn", "php library_fn", "php first_fn", "php second_fn"}));
    EXPECT_EQ(aItems.size(), 4u);

    functions.CollectScope(aItems, {Level(L"__GLOBAL__", Php().m_pGlobal->m_pBlock)});
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"php json_encode"}));

    // A path reaches its own level alone.
    functions.CollectScope(aItems, {Level(L"Shop", Php().m_pClass->m_pName)});
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"php pay"}));
    for (const CScopePath& aPath : {CScopePath{Level(L"Shop", Php().m_pFunction->m_pName)},
                                    CScopePath{Level(L"Nowhere", Php().m_pClass->m_pName), Level(L"pay", Php().m_pFunction->m_pName)},
                                    CScopePath{Level(L"Shop", Php().m_pClass->m_pName), Level(L"Missing", Php().m_pClass->m_pName)}})
    {
        functions.CollectScope(aItems, aPath);
        EXPECT_TRUE(m_factory.Take().empty()) << Narrow(aPath.back().m_sName);
    }
    EXPECT_EQ(aItems.size(), 6u);
}

// Which members each loader takes from one run of every kind, and the factory operation that
// makes their entries.
TEST_F(MemberLoadersTest, EachLoaderTakesTheRegionsOfItsKindAndMakesItsLanguagesEntries)
{
    const SPhpRegions& php = Php();
    const SCssRegions& css = Css();
    CMemberTree tree;
    const std::vector<std::pair<std::wstring, const ISynRegion*>> aRun = {
        {L"class", php.m_pClass->m_pName},           {L"interface", php.m_pInterface->m_pName},
        {L"method", php.m_pFunction->m_pName},       {L"builtin_fn", php.m_pGlobal->m_pFuncName},
        {L"call", php.m_pFunction->m_pCall},         {L"var", php.m_pVar->m_pName},
        {L"builtin_var", php.m_pGlobal->m_pVarName}, {L"CONSTANT", php.m_pBase->m_pWord},
        {L"keyword", php.m_pBase->m_pKeyword},       {L"js_var", Js().m_pVar->m_pName},
        {L"js_fn", Js().m_pFunction->m_pName},       {L"js_class", Js().m_pFunction->m_pName2},
        {L"js_call", Js().m_pFunction->m_pCall},     {L"$scss_var", css.m_pScss->m_pVariable},
        {L"scss_fn", css.m_pScss->m_pFunction},      {L"scss_mixin", css.m_pScss->m_pMixin},
        {L".class", css.m_pSelector->m_a[5]},        {L"#id", css.m_pSelector->m_a[4]},
        {L"@less_var", css.m_pLess->m_pVariable},    {L"rule", css.m_pBody->m_pBase},
        {L"element", css.m_pSelector->m_a[2]},
    };
    for (const auto& [sName, pRegion] : aRun)
        Add(tree, tree.GetRoot(), {sName, pRegion});

    TClassMembersSignal sig;
    std::vector<std::unique_ptr<CPhpBaseMemberLoader>> aLoaders;
    aLoaders.push_back(std::make_unique<CPhpClassLoader>(&tree, &m_regions, &m_factory, &sig));
    aLoaders.push_back(std::make_unique<CPhpInterfaceLoader>(&tree, &m_regions, &m_factory));
    aLoaders.push_back(std::make_unique<CPhpFunctionLoader>(&tree, &m_regions, &m_factory));
    aLoaders.push_back(std::make_unique<CPhpVariablesLoader>(&tree, &m_regions, &m_factory));
    aLoaders.push_back(std::make_unique<CPhpConstantsLoader>(&tree, &m_regions, &m_factory));
    aLoaders.push_back(std::make_unique<CJSItemsLoader>(&tree, &m_regions, &m_factory));
    aLoaders.push_back(std::make_unique<CSCSSUserFunctionLoader>(&tree, &m_regions, &m_factory));
    aLoaders.push_back(std::make_unique<CSCSSMixinLoader>(&tree, &m_regions, &m_factory));
    aLoaders.push_back(std::make_unique<CSCSSVariablesLoader>(&tree, &m_regions, &m_factory));
    aLoaders.push_back(std::make_unique<CSCSSClassLoader>(&tree, &m_regions, &m_factory));
    aLoaders.push_back(std::make_unique<CLESSVariablesLoader>(&tree, &m_regions, &m_factory));
    aLoaders.push_back(std::make_unique<CLESSMixinLoader>(&tree, &m_regions, &m_factory));
    const std::vector<std::set<std::string>> aExpected = {
        {"php class"},
        {"php interface"},
        {"php method", "php builtin_fn"},
        {"php var", "php builtin_var"},
        {"php CONSTANT"},
        {"js js_var", "js js_fn", "js js_class"},
        {"scss scss_fn"},
        {"scss scss_mixin"},
        {"scss $scss_var"},
        {"scss .class"},
        {"less @less_var"},
        {"less .class", "less #id"},
    };
    ASSERT_EQ(aLoaders.size(), aExpected.size());
    for (std::size_t i = 0; i < aLoaders.size(); ++i)
    {
        CACItemList aItems;
        aLoaders[i]->CollectSiblings(aItems, tree.GetRoot()->first_child);
        const std::vector<SMadeEntry> aMade = m_factory.Take();
        const std::vector<std::string> aTexts = Texts(aMade);
        EXPECT_EQ(std::set<std::string>(aTexts.begin(), aTexts.end()), aExpected[i]) << "loader " << i;
        EXPECT_EQ(aItems.size(), aMade.size()) << "loader " << i;
        // Every entry has the region of its node.
        for (const SMadeEntry& entry : aMade)
            EXPECT_EQ(entry.pRegion, Child(tree.GetRoot(), entry.sText)->data.m_pRegion) << "loader " << i;
    }
    // An empty run, and a loader without its factory.
    CACItemList aItems;
    aLoaders[2]->CollectSiblings(aItems, nullptr);
    EXPECT_TRUE(aItems.empty());
    EXPECT_THROW(CPhpFunctionLoader(&tree, &m_regions, nullptr), QM::Base::CAccessViolation);
    EXPECT_THROW(CPhpClassLoader(&tree, &m_regions, nullptr, &sig), QM::Base::CAccessViolation);
}

// The initial is compared as written: a small letter does not reach names in capitals, and an
// unnamed member is passed over.
TEST_F(MemberLoadersTest, TheInitialFilterMatchesTheFirstCharacterExactly)
{
    CMemberTree& tree = PhpTree();
    for (const wchar_t* szName : {L"strlen", L"Str_helper", L"sort", L"", L"array_map"})
        Add(tree, Container(tree, L"__LIBRARY__"), {szName, Php().m_pFunction->m_pName});
    CPhpFunctionLoader functions(&tree, &m_regions, &m_factory);
    CACItemList aItems;
    functions.CollectScopeByInitial(aItems, {}, L's');
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"php sort", "php strlen"}));
    functions.CollectScopeByInitial(aItems, {}, L'S');
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"php Str_helper"}));
    functions.CollectScopeByInitial(aItems, {Level(L"__GLOBAL__", Php().m_pGlobal->m_pBlock)}, L'j');
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"php json_encode"}));
}

// ---- class hierarchies

class ClassHierarchyTest : public MemberLoadersTest
{
protected:
    ClassHierarchyTest()
    {
        m_sig.connect([this](CACItemList&, const std::wstring& sClass) { m_aHeard.push_back(Narrow(sClass)); });
    }

    // B extends A; each declares a property and a method at every visibility, a static one and
    // a constant.
    void AddAB()
    {
        CMemberTree& tree = PhpTree();
        const ISynRegion* pVar = Php().m_pVar->m_pName;
        const ISynRegion* pMethod = Php().m_pFunction->m_pName;
        const ISynRegion* pConst = Php().m_pBase->m_pWord;
        for (const std::wstring& sClass : {std::wstring(L"A"), std::wstring(L"B")})
        {
            const std::wstring p = sClass == L"A" ? L"a" : L"b";
            AddClass(tree, Root(tree), sClass, sClass == L"B" ? std::vector<std::wstring>{L"A"} : std::vector<std::wstring>{},
                     {{p + L"_none", pVar, 0}, {p + L"_pub", pVar, 1}, {p + L"_prot", pVar, 2}, {p + L"_priv", pVar, 3},
                      {p + L"_static", pVar, 1, 5}, {p + L"_run", pMethod, 1}, {p + L"_guard", pMethod, 2},
                      {p + L"_secret", pMethod, 3}, {p + L"_make", pMethod, 1, 5}, {p + L"_LIMIT", pConst, 1}});
        }
    }

    std::vector<std::string> Members(const std::wstring& sClass, int nLevel, bool bStaticOnly)
    {
        CPhpClassLoader loader(&PhpTree(), &m_regions, &m_factory, &m_sig);
        CACItemList aItems;
        loader.CollectClassMembers(aItems, sClass, nLevel, bStaticOnly);
        std::vector<std::string> aTexts = Texts(m_factory.Take());
        EXPECT_EQ(aItems.size(), aTexts.size());
        return aTexts;
    }

    TClassMembersSignal m_sig;
    std::vector<std::string> m_aHeard;
};

// For B extends A: B's members up to the level asked, A's at most up to the subclass level;
// properties as plain entries unless static; the signal for B and then A before their members,
// and none for a static-only query, which offers only what is declared static.
TEST_F(ClassHierarchyTest, VisibilityLevelsAndStaticOnlyFollowTheHierarchy)
{
    AddAB();
    struct SCase
    {
        int nLevel;
        bool bStaticOnly;
        std::set<std::string> b, a;
    };
    const std::set<std::string> bOutside = {"phpplain b_none", "phpplain b_pub", "php b_static", "php b_run", "php b_make"};
    const std::set<std::string> aOutside = {"phpplain a_none", "phpplain a_pub", "php a_static", "php a_run", "php a_make"};
    auto With = [](std::set<std::string> s, std::initializer_list<const char*> more)
    {
        for (const char* p : more)
            s.insert(p);
        return s;
    };
    const std::set<std::string> aSubclass = With(aOutside, {"phpplain a_prot", "php a_guard"});
    const std::vector<SCase> aCases = {
        {kAccessOutside, false, bOutside, aOutside},
        {kAccessSubclass, false, With(bOutside, {"phpplain b_prot", "php b_guard"}), aSubclass},
        {kAccessSelf, false, With(bOutside, {"phpplain b_prot", "php b_guard", "phpplain b_priv", "php b_secret"}),
         aSubclass},
        {kAccessThis, false, With(bOutside, {"phpplain b_prot", "php b_guard", "phpplain b_priv", "php b_secret"}),
         aSubclass},
        {0, false, {"phpplain b_none"}, {"phpplain a_none"}},
        {kAccessSelf, true, {"php b_static", "php b_make"}, {"php a_static", "php a_make"}},
        {kAccessOutside, true, {"php b_static", "php b_make"}, {"php a_static", "php a_make"}},
    };
    for (const SCase& c : aCases)
    {
        m_aHeard.clear();
        const std::vector<std::string> aTexts = Members(L"B", c.nLevel, c.bStaticOnly);
        // B's entries come first, then A's.
        const auto itFirstA = std::find_if(aTexts.begin(), aTexts.end(), [](const std::string& s) { return s.find(" a_") != std::string::npos; });
        EXPECT_EQ(std::set<std::string>(aTexts.begin(), itFirstA), c.b) << c.nLevel << c.bStaticOnly;
        EXPECT_EQ(std::set<std::string>(itFirstA, aTexts.end()), c.a) << c.nLevel << c.bStaticOnly;
        EXPECT_EQ(m_aHeard, (c.bStaticOnly ? std::vector<std::string>{} : std::vector<std::string>{"B", "A"}))
            << c.nLevel << c.bStaticOnly;
    }
    // A class nobody declares: nothing, and no signal.
    m_aHeard.clear();
    EXPECT_TRUE(Members(L"Nobody", kAccessThis, false).empty());
    EXPECT_TRUE(Members(L"b", kAccessThis, false).empty());
    EXPECT_TRUE(m_aHeard.empty());
}

// A class of one name in the project's globals and in a preparsed library: both are visited,
// the first found first, each with its own signal; once the first has lowered the level for its
// parents, the second is read at the lowered level.
TEST_F(ClassHierarchyTest, EveryClassNodeOfTheNameIsVisitedInTopLevelOrder)
{
    CMemberTree& tree = PhpTree();
    const ISynRegion* pVar = Php().m_pVar->m_pName;
    AddClass(tree, Container(tree, L"__GLOBAL__"), L"Dup", {L"Base"}, {{L"global_priv", pVar, 3}, {L"global_pub", pVar, 1}});
    AddClass(tree, Root(tree), L"Base", {}, {{L"base_prot", pVar, 2}});
    LoadPreparsed(L"lib", [&](CMemberTree& t) {
        AddClass(t, t.GetRoot(), L"Dup", {}, {{L"lib_priv", pVar, 3}, {L"lib_pub", pVar, 1}});
    });
    CPhpClassLoader loader(&tree, &m_regions, &m_factory, &m_sig);
    const std::vector<const CNode*> aFound = loader.FindClasses(L"Dup");
    ASSERT_EQ(aFound.size(), 2u);
    EXPECT_EQ(aFound[0]->parent->data.m_sName, L"__GLOBAL__");
    EXPECT_EQ(aFound[1]->parent->data.m_sName, L"lib");
    EXPECT_TRUE(loader.FindClasses(L"dup").empty());

    EXPECT_EQ(Members(L"Dup", kAccessSelf, false),
              (std::vector<std::string>{"phpplain global_priv", "phpplain global_pub", "phpplain base_prot",
                                        "phpplain lib_pub"}));
    EXPECT_EQ(m_aHeard, (std::vector<std::string>{"Dup", "Base", "Dup"}));
}

// A hierarchy that comes back to itself, directly or through others, is read once per class
// node: members, constants and the signal.
TEST_F(ClassHierarchyTest, ACycleOfParentsEndsWithEveryClassVisitedOnce)
{
    CMemberTree& tree = PhpTree();
    const ISynRegion* pVar = Php().m_pVar->m_pName;
    const ISynRegion* pConst = Php().m_pBase->m_pWord;
    AddClass(tree, Root(tree), L"A", {L"B"}, {{L"a_pub", pVar, 1}, {L"A_CONST", pConst}});
    AddClass(tree, Root(tree), L"B", {L"A", L"B", L"Self"}, {{L"b_pub", pVar, 1}, {L"B_CONST", pConst}});
    AddClass(tree, Container(tree, L"__LIBRARY__"), L"Self", {L"Self", L"A"}, {{L"self_pub", pVar, 1}});

    EXPECT_EQ(Members(L"A", kAccessThis, false),
              (std::vector<std::string>{"phpplain a_pub", "phpplain b_pub", "phpplain self_pub"}));
    EXPECT_EQ(m_aHeard, (std::vector<std::string>{"A", "B", "Self"}));
    EXPECT_EQ(Members(L"A", kAccessThis, true), std::vector<std::string>{});

    CPhpClassLoader loader(&tree, &m_regions, &m_factory, &m_sig);
    CACItemList aItems;
    loader.CollectClassConstants(aItems, L"B");
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"php B_CONST", "php A_CONST"}));
    // A second query starts afresh.
    loader.CollectClassConstants(aItems, L"B");
    EXPECT_EQ(Texts(m_factory.Take()).size(), 2u);
}

// A subscriber that asks the getter again from inside the signal (a framework's behaviours are
// classes of their own): its query joins the running one, which keeps its visited classes, so a
// cycle through the subscriber ends too, and the query after it starts afresh.
TEST_F(ClassHierarchyTest, ASubscriberMayAskAgainFromInsideTheSignal)
{
    CMemberTree& tree = PhpTree();
    const ISynRegion* pVar = Php().m_pVar->m_pName;
    const ISynRegion* pMethod = Php().m_pFunction->m_pName;
    AddClass(tree, Root(tree), L"Model", {L"Record"}, {{L"save", pMethod, 1}});
    AddClass(tree, Root(tree), L"Record", {L"Model"}, {{L"id", pVar, 1}});
    AddClass(tree, Root(tree), L"Timestamps", {}, {{L"touch", pMethod, 1}});
    CPhpClassLoader loader(&tree, &m_regions, &m_factory, &m_sig);
    int nDepth = 0;
    int nDeepest = 0;
    // Every class brings its behaviour, and the behaviour the class again.
    boost::signals2::scoped_connection behaviours = m_sig.connect(
        [&](CACItemList& aItems, const std::wstring& sClass)
        {
            ++nDepth;
            nDeepest = std::max(nDeepest, nDepth);
            loader.CollectClassMembers(aItems, sClass == L"Timestamps" ? L"Model" : L"Timestamps", kAccessOutside, false);
            --nDepth;
        });
    CACItemList aItems;
    loader.CollectClassMembers(aItems, L"Model", kAccessThis, false);
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"php touch", "php save", "phpplain id"}));
    EXPECT_EQ(m_aHeard, (std::vector<std::string>{"Model", "Timestamps", "Record"}));
    EXPECT_EQ(aItems.size(), 3u);
    EXPECT_LE(nDeepest, 2);

    m_aHeard.clear();
    loader.CollectClassMembers(aItems, L"Record", kAccessThis, false);
    EXPECT_EQ(m_aHeard, (std::vector<std::string>{"Record", "Timestamps", "Model"}));
    EXPECT_EQ(Texts(m_factory.Take()).size(), 3u);

    // A subscriber that fails leaves the loader ready for the next query.
    behaviours.disconnect();
    boost::signals2::scoped_connection failing =
        m_sig.connect([](CACItemList&, const std::wstring&) { throw std::runtime_error("plug-in failed"); });
    EXPECT_THROW(loader.CollectClassMembers(aItems, L"Model", kAccessThis, false), std::runtime_error);
    failing.disconnect();
    m_aHeard.clear();
    m_factory.Take();
    loader.CollectClassMembers(aItems, L"Model", kAccessThis, false);
    EXPECT_EQ(m_aHeard, (std::vector<std::string>{"Model", "Record"}));
}

// The members of a variable's type, as seen from outside the class; a variable without a type,
// or not declared in the scope, offers nothing.
TEST_F(ClassHierarchyTest, AVariableOffersTheMembersOfItsTypeFromOutside)
{
    AddAB();
    CMemberTree& tree = PhpTree();
    const ISynRegion* pVar = Php().m_pVar->m_pName;
    CNode* pFunction = Add(tree, Root(tree), {L"checkout", Php().m_pFunction->m_pName});
    Add(tree, pFunction, {L"order", pVar, 0, 0, {}, L"B"});
    Add(tree, pFunction, {L"untyped", pVar});
    Add(tree, Root(tree), {L"top", pVar, 0, 0, {}, L"A"});
    CPhpClassLoader loader(&tree, &m_regions, &m_factory, &m_sig);
    CACItemList aItems;
    const CScopePath aInFunction = {Level(L"checkout", Php().m_pFunction->m_pName)};
    loader.CollectVariableMembers(aItems, aInFunction, L"order");
    const std::vector<std::string> aTexts = Texts(m_factory.Take());
    EXPECT_EQ(aTexts.size(), 10u);
    EXPECT_EQ(m_aHeard, (std::vector<std::string>{"B", "A"}));
    loader.CollectVariableMembers(aItems, {}, L"top");
    EXPECT_EQ(Texts(m_factory.Take()).size(), 5u);
    // An interface is a type as a class is; a union or an intersection offers each one's members.
    CNode* pTallied = Add(tree, Root(tree), {L"Tallied", Php().m_pInterface->m_pName});
    Add(tree, pTallied, {L"tally", Php().m_pFunction->m_pName, 1});
    Add(tree, Root(tree), {L"either", pVar, 0, 0, {}, L"?A"});
    Add(tree, Root(tree), {L"counted", pVar, 0, 0, {}, L"Tallied"});
    Add(tree, Root(tree), {L"both", pVar, 0, 0, {}, L"(A&Tallied)|null"});
    for (const auto& [szName, nItems] : {std::pair{L"either", 5u}, std::pair{L"counted", 1u}, std::pair{L"both", 6u}})
    {
        loader.CollectVariableMembers(aItems, {}, szName);
        EXPECT_EQ(Texts(m_factory.Take()).size(), nItems) << Narrow(szName);
    }
    for (const auto& [aPath, sName] : {std::pair{aInFunction, L"untyped"}, std::pair{aInFunction, L"top"},
                                       std::pair{CScopePath{}, L"order"},
                                       std::pair{CScopePath{Level(L"nowhere", Php().m_pFunction->m_pName)}, L"order"}})
    {
        loader.CollectVariableMembers(aItems, aPath, sName);
        EXPECT_TRUE(m_factory.Take().empty()) << Narrow(sName);
    }
}

// Random hierarchies (parents drawn from a small pool of names, so that cycles, self-parents,
// unknown parents and names declared twice all come up) against a model of the query written
// from its rules: which class nodes are visited in which order, with which level.
TEST_F(ClassHierarchyTest, RandomHierarchiesAnswerAsTheirModelSays)
{
    std::mt19937 random(20261220);
    const std::vector<std::wstring> aNames = {L"A", L"B", L"C", L"D", L"E", L"Gone"};
    for (int nRound = 0; nRound < 60; ++nRound)
    {
        CMemberTree tree;
        const std::wstring sGlobal = L"__GLOBAL__";
        CNode* pGlobal = Add(tree, tree.GetRoot(), {sGlobal, Php().m_pGlobal->m_pBlock});
        // The model: name -> class nodes in top-level order, each with its parents and members.
        struct SClass
        {
            std::vector<std::wstring> aParents;
            std::vector<int> aVisibility;
        };
        std::map<std::wstring, std::vector<SClass>> model;
        std::map<std::wstring, std::vector<SClass>> topLevel;
        for (int i = 0; i < 8; ++i)
        {
            const std::wstring sName = aNames[random() % 5];
            SClass c;
            for (unsigned n = random() % 3; n > 0; --n)
                c.aParents.push_back(aNames[random() % aNames.size()]);
            for (unsigned n = random() % 4; n > 0; --n)
                c.aVisibility.push_back(static_cast<int>(random() % 4));
            const bool bGlobal = random() % 2 == 0;
            // A name already below one container takes its second node there too (a tree
            // holds one member of a name and region under a parent).
            auto& place = bGlobal ? model : topLevel;
            if (!place[sName].empty())
                continue;
            CNode* pClass = Add(tree, bGlobal ? pGlobal : tree.GetRoot(), {sName, Php().m_pClass->m_pName, 0, 0, c.aParents});
            for (std::size_t m = 0; m < c.aVisibility.size(); ++m)
                Add(tree, pClass, {sName + L"_" + std::to_wstring(m), Php().m_pVar->m_pName, c.aVisibility[m]});
            place[sName].push_back(c);
        }
        // Top-level order: the container sorts against the classes by region; ask the tree.
        std::vector<std::pair<std::wstring, const SClass*>> aOrder;
        for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
            if (c == pGlobal)
                for (CNode* g = c->first_child; g; g = g->next_sibling)
                    aOrder.emplace_back(g->data.m_sName, &model[g->data.m_sName].front());
            else
                aOrder.emplace_back(c->data.m_sName, &topLevel[c->data.m_sName].front());
        std::set<const SClass*> visited;
        std::vector<std::string> aExpected;
        std::vector<std::string> aHeard;
        std::function<void(const std::wstring&, int)> Step = [&](const std::wstring& sName, int nLevel)
        {
            for (const auto& [sClass, pClass] : aOrder)
            {
                if (sClass != sName || !visited.insert(pClass).second)
                    continue;
                aHeard.push_back(Narrow(sName));
                for (std::size_t m = 0; m < pClass->aVisibility.size(); ++m)
                    if (pClass->aVisibility[m] <= nLevel)
                        aExpected.push_back("phpplain " + Narrow(sName + L"_" + std::to_wstring(m)));
                if (!pClass->aParents.empty())
                    nLevel = std::min(nLevel, 2);
                for (const std::wstring& sParent : pClass->aParents)
                    Step(sParent, nLevel);
            }
        };
        const std::wstring sAsked = aNames[random() % aNames.size()];
        const int nLevel = static_cast<int>(random() % 5);
        Step(sAsked, nLevel);

        m_aHeard.clear();
        CPhpClassLoader loader(&tree, &m_regions, &m_factory, &m_sig);
        CACItemList aItems;
        loader.CollectClassMembers(aItems, sAsked, nLevel, false);
        ASSERT_EQ(Texts(m_factory.Take()), aExpected) << "round " << nRound;
        ASSERT_EQ(m_aHeard, aHeard) << "round " << nRound;
    }
}

// ---- style sheets

// Variables of a nested rule: the innermost rule's first, then each enclosing rule's, then the
// file level with the libraries. The class loader walks the same way; the function and mixin
// loaders read the scope asked alone.
TEST_F(MemberLoadersTest, ScssVariablesAreWalkedFromTheInnermostScopeOutward)
{
    CMemberTree& tree = *m_model.GetScssTree();
    const SCssRegions& css = Css();
    const ISynRegion* pRule = css.m_pBody->m_pBase;
    const ISynRegion* pVar = css.m_pScss->m_pVariable;
    Add(tree, tree.GetRoot(), {L"$top", pVar});
    Add(tree, tree.GetRoot(), {L".top-class", css.m_pSelector->m_a[5]});
    CNode* pOuter = Add(tree, tree.GetRoot(), {L".outer", pRule});
    Add(tree, pOuter, {L"$outer", pVar});
    Add(tree, pOuter, {L"pad", css.m_pScss->m_pMixin});
    CNode* pMiddle = Add(tree, pOuter, {L".middle", pRule});
    Add(tree, pMiddle, {L"$middle", pVar});
    Add(tree, pMiddle, {L".middle-class", css.m_pSelector->m_a[5]});
    CNode* pInner = Add(tree, pMiddle, {L".inner", pRule});
    Add(tree, pInner, {L"$inner", pVar});
    Add(tree, pInner, {L"$inner2", pVar});

    const CScopePath aPath = {Level(L".outer", pRule), Level(L".middle", pRule), Level(L".inner", pRule)};
    CSCSSVariablesLoader variables(&tree, &m_regions, &m_factory);
    CACItemList aItems;
    variables.CollectScope(aItems, aPath);
    EXPECT_EQ(Texts(m_factory.Take()),
              (std::vector<std::string>{"scss $inner", "scss $inner2", "scss $middle", "scss $outer", "scss $top"}));
    // A level the file does not have reaches nothing itself; the levels around it still count.
    variables.CollectScope(aItems, {Level(L".outer", pRule), Level(L".gone", pRule)});
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"scss $outer", "scss $top"}));

    CSCSSClassLoader classes(&tree, &m_regions, &m_factory);
    classes.CollectScope(aItems, aPath);
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"scss .middle-class", "scss .top-class"}));
    CSCSSMixinLoader mixins(&tree, &m_regions, &m_factory);
    mixins.CollectScope(aItems, aPath);
    EXPECT_TRUE(m_factory.Take().empty());
    mixins.CollectScope(aItems, {Level(L".outer", pRule)});
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"scss pad"}));
}

// LESS mixins by a namespace path: each name leads from the top to the rule of that name, a name
// not found keeps the level, and only a path whose last name is reached offers that rule's
// mixins; no names is the scope walked outward.
TEST_F(MemberLoadersTest, LessMixinsAreFoundByTheirNamespacePath)
{
    CMemberTree& tree = *m_model.GetLessTree();
    const SCssRegions& css = Css();
    const ISynRegion* pRule = css.m_pBody->m_pBase;
    const ISynRegion* pClass = css.m_pSelector->m_a[5];
    const ISynRegion* pId = css.m_pSelector->m_a[4];
    Add(tree, tree.GetRoot(), {L".top-mixin", pClass});
    Add(tree, tree.GetRoot(), {L"@top", css.m_pLess->m_pVariable});
    CNode* pNs = Add(tree, tree.GetRoot(), {L"#ns", pRule});
    Add(tree, pNs, {L".button", pClass});
    Add(tree, pNs, {L"#badge", pId});
    Add(tree, pNs, {L"@ns-var", css.m_pLess->m_pVariable});
    CNode* pInner = Add(tree, pNs, {L".inner", pRule});
    Add(tree, pInner, {L".deep", pClass});
    // A name of a class region only is no namespace.
    Add(tree, tree.GetRoot(), {L"#plain", pId});

    CLESSMixinLoader mixins(&tree, &m_regions, &m_factory);
    const std::vector<std::pair<std::vector<std::wstring>, std::set<std::string>>> aCases = {
        {{L"#ns"}, {"less .button", "less #badge"}},
        {{L"#ns", L".inner"}, {"less .deep"}},
        {{L"#missing", L"#ns"}, {"less .button", "less #badge"}},
        {{L"#ns", L"#missing"}, {}},
        {{L".inner"}, {}},
        {{L"#plain"}, {}},
        {{L"#missing"}, {}},
    };
    for (const auto& [aNames, expected] : aCases)
    {
        CACItemList aItems;
        mixins.CollectMixinsByPath(aItems, {}, aNames);
        const std::vector<std::string> aTexts = Texts(m_factory.Take());
        EXPECT_EQ(std::set<std::string>(aTexts.begin(), aTexts.end()), expected) << Narrow(aNames.back());
        EXPECT_EQ(aTexts.size(), expected.size());
    }
    CACItemList aItems;
    mixins.CollectMixinsByPath(aItems, {Level(L"#ns", pRule)}, {});
    const std::vector<std::string> aOutward = Texts(m_factory.Take());
    ASSERT_EQ(aOutward.size(), 4u);
    EXPECT_EQ(std::set<std::string>(aOutward.begin(), aOutward.begin() + 2), (std::set<std::string>{"less .button", "less #badge"}));
    EXPECT_EQ(std::set<std::string>(aOutward.begin() + 2, aOutward.end()), (std::set<std::string>{"less .top-mixin", "less #plain"}));
    CLESSVariablesLoader variables(&tree, &m_regions, &m_factory);
    variables.CollectScope(aItems, {Level(L"#ns", pRule), Level(L".inner", pRule)});
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"less @ns-var", "less @top"}));
}

// ---- JavaScript

// The built-in constructor functions below "__GLOBAL__" (read from the tests' table by the code
// structure): found by name ignoring case, their members collected with those of the functions
// they inherit from, a cycle ending, and two spellings of one parent visited twice.
TEST_F(MemberLoadersTest, JavaScriptConstructorMembersThroughTheCaseBlindSearch)
{
    CMemberTree& tree = JsTree();
    const ISynRegion* pClass = Js().m_pFunction->m_pName2;
    const std::vector<std::tuple<std::wstring, const ISynRegion*, std::wstring>> aProbes = {
        {L"shape", pClass, L"Shape"}, {L"SHAPE", pClass, L"Shape"}, {L"Shape", pClass, L"Shape"},
        {L"gadget", pClass, L"Gadget"}, {L"shape", Js().m_pFunction->m_pName, L""}, {L"Shap", pClass, L""},
        {L"shapes", pClass, L""}, {L"WINDOW", Js().m_pVar->m_pName, L"window"}};
    for (const auto& [sProbe, pRegion, sFound] : aProbes)
    {
        const CNode* pNode = FindMemberNoCase(tree, MakeMemberProbe(sProbe, pRegion));
        EXPECT_EQ(pNode ? pNode->data.m_sName : L"", sFound) << Narrow(sProbe);
    }

    CJSClassMembersCollector collector(&tree, &m_factory, &m_regions);
    CACItemList aItems;
    collector.CollectMembers(aItems, L"Shape");
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"js sides", "js area", "js describe"}));
    collector.CollectMembers(aItems, L"Widget");
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"js label", "js spin", "js spin"}));
    collector.CollectMembers(aItems, L"Nobody");
    EXPECT_TRUE(m_factory.Take().empty());
    EXPECT_EQ(aItems.size(), 6u);

    // The items loader offers the script's own top level, its libraries and the built-ins.
    Add(tree, tree.GetRoot(), {L"mine", Js().m_pVar->m_pName});
    Add(tree, Container(tree, L"__LIBRARY__"), {L"jquery", Js().m_pFunction->m_pName});
    CJSItemsLoader items(&tree, &m_regions, &m_factory);
    items.CollectScope(aItems, {});
    EXPECT_EQ(Texts(m_factory.Take()),
              (std::vector<std::string>{"js mine", "js jquery", "js Shape", "js Base", "js Widget", "js Gadget",
                                        "js window", "js console"}));
    // The entry made for that list is the one offered again: nothing new is made.
    const std::size_t nBefore = aItems.size();
    items.CollectScopeByInitial(aItems, {}, L'w');
    EXPECT_TRUE(m_factory.Take().empty());
    EXPECT_EQ(aItems.size(), nBefore + 1);
}

} // namespace
