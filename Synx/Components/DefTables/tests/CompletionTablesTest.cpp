// The tables the code structure reads into its trees and keeps: the built-in PHP definitions
// below "__GLOBAL__" with the name registry, the parameter values, and the JavaScript
// definitions; from small tables of the tests' own, then through the code structure itself.
#include "Synx/Components/DefTables/tests/DefTablesFixture.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Synx/Components/DefTables/JSDomACXmlReader.h"
#include "Synx/Components/DefTables/PhpACXMLReader.h"
#include "Synx/Components/DefTables/PhpFunctionParamValueKeeper.h"
#include "Synx/Components/DefTables/PhpNameRegistry.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"

#include <map>
#include <random>
#include <set>

using namespace DefTablesTest;
using namespace QM::SyntaxParser;

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

std::string Narrow(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

class CompletionTablesTest : public CDefTablesFixture
{
protected:
    CompletionTablesTest()
    {
        for (CTree* pTree : {&m_php, &m_js})
            pTree->InsertRootFromNode(pTree->GetRoot(),
                                      SSemanticTreeNode(L"__GLOBAL__", m_regions.m_pPhp->m_pGlobal->m_pBlock, 0, 0, 0, 0, 34),
                                      L"");
    }

    static std::vector<CNode*> Children(const CNode* pParent)
    {
        std::vector<CNode*> aNodes;
        for (CNode* c = pParent->first_child; c; c = c->next_sibling)
            aNodes.push_back(c);
        return aNodes;
    }
    static std::vector<std::wstring> Names(const CNode* pParent)
    {
        std::vector<std::wstring> aNames;
        for (const CNode* c : Children(pParent))
            aNames.push_back(c->data.m_sName);
        return aNames;
    }
    CNode* Global(CTree& tree) const { return tree.GetRoot()->first_child; }
    static CNode* Child(const CNode* pParent, const std::wstring& sName)
    {
        for (CNode* c : Children(pParent))
            if (c->data.m_sName == sName)
                return c;
        return nullptr;
    }

    CTree m_php;
    CTree m_js;
    CPhpNameRegistry m_registry{&m_factory, &m_regions};
};

const char* const kPhpTable = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <property name="$stray" type="int"/><parent name="StrayBase"/>
  <const name="PHP_EOL"/>
  <function name="strlen" return="int">
    <description def="strlen(string $string): int" ver="PHP 4, PHP 5, PHP 7, PHP 8" descr="Get string length" ret="The length of the string"/>
    <param name="$string" type="string" descr="The string"/>
  </function>
  <function name="untyped"><param name="$a"/><param name="$b"/></function>
  <function name="versioned"><description ver="8.0"/></function>
  <class name="ArrayIterator">
    <parent name="SeekableIterator"/><parent name="Countable"/>
    <const name="STD_PROP_LIST"/>
    <function name="count" return="int"><description def="public ArrayIterator::count(): int"/></function>
    <property name="$storage" type="array"/>
    <function name="seek" return="void"><param name="$offset" type="int"><flag name="IGNORED_HERE"/></param></function>
  </class>
  <item name="early"/>
  <variable name="$_SERVER" type="array"><item name="REQUEST_URI"/><item name="HTTP_HOST"/></variable>
  <variable name="$argv" type="array"/>
  <variable name="$_SERVER" type="array"><item name="SECOND"/></variable>
</root>)";

TEST_F(CompletionTablesTest, ThePhpTableWritesItsMembersBelowGlobalInFileOrderAndClassMembersByKind)
{
    Write("php_ac.xml", kPhpTable);
    std::vector<std::size_t> aNotified;
    m_php.sigMembersAdded.connect([&](std::vector<CNode*> aNodes) { aNotified.push_back(aNodes.size()); });
    CPhpACXMLReader reader(&m_php, &m_regions, &m_registry);
    reader.Load(&m_app);
    EXPECT_TRUE(Boxes().empty());

    const SPhpRegions& php = *m_regions.m_pPhp;
    struct SWanted
    {
        const wchar_t* szName;
        const ISynRegion* pRegion;
    };
    const SWanted aTop[] = {{L"PHP_EOL", php.m_pBase->m_pWord},        {L"strlen", php.m_pGlobal->m_pFuncName},
                            {L"untyped", php.m_pGlobal->m_pFuncName},  {L"versioned", php.m_pGlobal->m_pFuncName},
                            {L"ArrayIterator", php.m_pClass->m_pName}, {L"$_SERVER", php.m_pVar->m_pName},
                            {L"$argv", php.m_pVar->m_pName},           {L"$_SERVER", php.m_pVar->m_pName}};
    const std::vector<CNode*> aNodes = Children(Global(m_php));
    ASSERT_EQ(aNodes.size(), std::size(aTop));
    for (std::size_t i = 0; i < aNodes.size(); ++i)
    {
        const CPhpMember& member = aNodes[i]->data;
        EXPECT_EQ(member.m_sName, aTop[i].szName) << i;
        EXPECT_EQ(member.m_pRegion, aTop[i].pRegion) << Narrow(member.m_sName);
        ASSERT_EQ(member.m_aLocations.size(), 1u);
        EXPECT_EQ(member.m_aLocations[0], (SMemberLocation{CSharedPath(L"GLOBAL"), 0, 0, 0, 0}));
    }
    // Below the class: properties, methods, constants, whatever the file's order; its bases as
    // written inside it (the stray ones before it are gone).
    const CNode* pClass = aNodes[4];
    EXPECT_EQ(pClass->data.m_Info.Bases(), (std::vector<std::wstring>{L"SeekableIterator", L"Countable"}));
    EXPECT_EQ(Names(pClass), (std::vector<std::wstring>{L"$storage", L"count", L"seek", L"STD_PROP_LIST"}));
    const std::vector<CNode*> aMembers = Children(pClass);
    EXPECT_EQ(aMembers[0]->data.m_pRegion, php.m_pVar->m_pName);
    EXPECT_EQ(aMembers[0]->data.m_Info.Type(), L"array");
    EXPECT_EQ(aMembers[1]->data.m_pRegion, php.m_pFunction->m_pName);
    EXPECT_EQ(aMembers[1]->data.m_Info.ReturnType(), L"int");
    EXPECT_EQ(aMembers[2]->data.m_Info.Params(), std::vector<std::wstring>{L"int $offset"});
    EXPECT_EQ(aMembers[3]->data.m_pRegion, php.m_pBase->m_pWord);
    EXPECT_EQ(aNodes[5]->data.m_Info.Type(), L"array");

    // One notification with every node appended, and the list emptied.
    EXPECT_EQ(aNotified, std::vector<std::size_t>{aNodes.size() + aMembers.size()});
    EXPECT_TRUE(m_php.m_aAppended.empty());

    // The registry: the class and the global constant, without "$"; not the class constant, the
    // functions or the variables; the keys of the first $_SERVER, with the item read before it.
    EXPECT_EQ(m_registry.GetClassNames(), std::set<std::wstring>{L"ArrayIterator"});
    EXPECT_EQ(m_registry.GetConstantNames(), std::set<std::wstring>{L"PHP_EOL"});
    ASSERT_NE(m_registry.FindArrayKeys(L"$_SERVER"), nullptr);
    EXPECT_EQ(*m_registry.FindArrayKeys(L"$_SERVER"), (std::vector<std::wstring>{L"early", L"REQUEST_URI", L"HTTP_HOST"}));
    EXPECT_EQ(m_registry.FindArrayKeys(L"$_server"), nullptr);
    EXPECT_EQ(m_registry.FindArrayKeys(L"$argv"), nullptr);
}

TEST_F(CompletionTablesTest, AFunctionsDescriptionHasTheSectionsItsTextsGiveAndNoneOfTheFunctionBefore)
{
    Write("php_ac.xml", kPhpTable);
    CPhpACXMLReader reader(&m_php, &m_regions, &m_registry);
    reader.Load(&m_app);
    struct SCase
    {
        const wchar_t* szFunction;
        const wchar_t* szDescription;
        std::vector<std::wstring> aParams;
    };
    const SCase aCases[] = {
        {L"strlen",
         L"\nDefinition:\n    strlen(string $string): int\n\nVersion:\n    PHP 4, PHP 5, PHP 7, PHP 8"
         L"\n\nDescription:\n    Get string length\n\nParameters:\n    string $string - The string"
         L"\n\nReturn:\n    The length of the string",
         {L"string $string"}},
        // No `description` of its own: none of strlen's texts (the texts start empty at each
        // function); parameters without types begin with a blank.
        {L"untyped", L"\n\nParameters:\n     $a\n     $b", {L" $a", L" $b"}},
        {L"versioned", L"\n\nVersion:\n    8.0", {}},
    };
    for (const SCase& c : aCases)
    {
        const CNode* pNode = Child(Global(m_php), c.szFunction);
        ASSERT_NE(pNode, nullptr) << Narrow(c.szFunction);
        const SPhpMemberInfo info = pNode->data.m_Info.Unpacked();
        EXPECT_EQ(info.m_sValue, c.szDescription) << Narrow(c.szFunction);
        EXPECT_EQ(info.m_aParams, c.aParams) << Narrow(c.szFunction);
    }
    EXPECT_EQ(Child(Global(m_php), L"strlen")->data.m_Info.ReturnType(), L"int");
}

TEST_F(CompletionTablesTest, AMissingOrBrokenPhpTableIsShownOnceAndKeepsWhatWasRead)
{
    CPhpACXMLReader missing(&m_php, &m_regions, &m_registry);
    int nNotified = 0;
    m_php.sigMembersAdded.connect([&](std::vector<CNode*>) { ++nNotified; });
    missing.Load(&m_app);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(L"php_ac.xml"), std::wstring::npos);
    EXPECT_TRUE(Children(Global(m_php)).empty());

    Write("php_ac.xml", R"(<root><const name="E_ALL"/><function name="f"></root>)");
    CPhpACXMLReader broken(&m_php, &m_regions, &m_registry);
    broken.Load(&m_app);
    ASSERT_EQ(Boxes().size(), 2u);
    // The members before the fault stay, in the tree's appended list too; no notification.
    EXPECT_EQ(Names(Global(m_php)), std::vector<std::wstring>{L"E_ALL"});
    EXPECT_EQ(m_php.m_aAppended.size(), 1u);
    EXPECT_EQ(nNotified, 0);
    EXPECT_EQ(m_registry.GetConstantNames(), std::set<std::wstring>{L"E_ALL"});
}

TEST_F(CompletionTablesTest, DeadCollaboratorsAreRefusedWithTheReadersPlace)
{
    CDefRegions* pDeadRegions = nullptr;
    try
    {
        CPhpACXMLReader reader(&m_php, pDeadRegions, &m_registry);
        ADD_FAILURE() << "no exception";
    }
    catch (const QM::Base::CAccessViolation& e)
    {
        EXPECT_EQ(e.GetLine(), 23);
        EXPECT_EQ(e.GetFile(), "Components/AutoComplete/php/PhpACXMLReader");
    }
    EXPECT_THROW(CPhpACXMLReader(nullptr, &m_regions, &m_registry), QM::Base::CAccessViolation);
    CPhpACXMLReader reader(&m_php, &m_regions, &m_registry);
    EXPECT_THROW(reader.Load(nullptr), QM::Base::CAccessViolation);
}

TEST_F(CompletionTablesTest, TheRegistryOffersItsNamesAsTheirEntries)
{
    const SPhpRegions& php = *m_regions.m_pPhp;
    // A "$" is taken once; only classes and constants count.
    for (const auto& [szName, pRegion] : std::initializer_list<std::pair<const wchar_t*, ISynRegion*>>{
             {L"$$Twice", php.m_pClass->m_pName}, {L"Zeta", php.m_pClass->m_pName}, {L"$E_ALL", php.m_pBase->m_pWord},
             {L"func", php.m_pGlobal->m_pFuncName}, {L"$var", php.m_pVar->m_pName}})
        m_registry.AddTableName(CPhpMember(szName, pRegion));
    m_registry.AddArrayKeys(L"$_GET", {L"'b'", L"'a'"});
    m_registry.AddArrayKeys(L"$_GET", {L"'later'"});
    CACItemList aItems;
    m_registry.AppendClassItems(aItems);
    m_registry.AppendConstantItems(aItems);
    m_registry.AppendArrayKeyItems(aItems, L"$_GET");
    m_registry.AppendArrayKeyItems(aItems, L"$_get");
    EXPECT_EQ(m_factory.Take(), (std::vector<SMadeEntry>{{"php", php.m_pClass->m_pName, L"$Twice"},
                                                         {"php", php.m_pClass->m_pName, L"Zeta"},
                                                         {"php", php.m_pBase->m_pKeyword, L"E_ALL"},
                                                         {"phparray", nullptr, L"'b'"},
                                                         {"phparray", nullptr, L"'a'"}}));

    // The class and constant entries are offered again without being made again, until a
    // name comes.
    CACItemList aAgain;
    m_registry.AppendClassItems(aAgain);
    m_registry.AppendConstantItems(aAgain);
    EXPECT_TRUE(m_factory.Take().empty());
    EXPECT_EQ(aAgain.size(), 3u);
    m_registry.AddTableName(CPhpMember(L"Alpha", php.m_pClass->m_pName));
    m_registry.AddTableName(CPhpMember(L"Zeta", php.m_pClass->m_pName));
    aAgain.clear();
    m_registry.AppendClassItems(aAgain);
    m_registry.AppendConstantItems(aAgain);
    EXPECT_EQ(m_factory.Take(), (std::vector<SMadeEntry>{{"php", php.m_pClass->m_pName, L"$Twice"},
                                                         {"php", php.m_pClass->m_pName, L"Alpha"},
                                                         {"php", php.m_pClass->m_pName, L"Zeta"}}));
    EXPECT_EQ(aAgain.size(), 4u);
}

TEST_F(CompletionTablesTest, ParameterValuesByFunctionMethodAndPosition)
{
    Write("php_ac.xml", R"(<root>
      <function name="json_encode"><param name="$value"/>
        <param name="$flags"><flag name="JSON_HEX_TAG"/><flag name="JSON_PRETTY_PRINT"/></param><param name="$depth"/></function>
      <function name="json_encode"><param name="$v"><flag name="DROPPED"/></param></function>
      <flag name="LOOSE"/>
      <function name="loose_flag"><param name="$a"/><param name="$b"/></function>
      <class name="DateTime">
        <function name="format"><param name="$format"><flag name="DATE_ATOM"/></param></function>
        <function name="noflags"><param name="$x"/></function>
      </class>
      <function name="format"><param name="$f"><flag name="GLOBAL_FORMAT"/></param></function>
      <class name="NoValues"><function name="m"><param name="$x"/></function></class>
      <function name="Json_Encode"><param name="$x"><flag name="OTHER_CASE"/></param></function>
      <function name="plain"><param name="$x"/></function>
    </root>)");
    CPhpFunctionParamValueKeeper keeper;
    keeper.Load(&m_app);
    using V = std::vector<std::wstring>;
    struct SCase
    {
        const wchar_t* szClass;
        const wchar_t* szFunction;
        int nPosition;
        V aWanted;
    };
    const SCase aCases[] = {
        {nullptr, L"json_encode", 1, {L"JSON_HEX_TAG", L"JSON_PRETTY_PRINT"}},
        {nullptr, L"json_encode", 0, {}},
        {nullptr, L"json_encode", 2, {}},
        {nullptr, L"JSON_ENCODE", 1, {}},
        {nullptr, L"Json_Encode", 0, {L"OTHER_CASE"}},
        // A flag outside any parameter counts with the next parameter that ends.
        {nullptr, L"loose_flag", 0, {L"LOOSE"}},
        {nullptr, L"loose_flag", 1, {}},
        // After its class ended a function is global again.
        {nullptr, L"format", 0, {L"GLOBAL_FORMAT"}},
        {nullptr, L"plain", 0, {}},
        {L"DateTime", L"format", 0, {L"DATE_ATOM"}},
        {L"DateTime", L"noflags", 0, {}},
        // A method not listed under its class has none, whatever a global function of its name has.
        {L"DateTime", L"json_encode", 1, {}},
        {L"datetime", L"format", 0, {}},
        {L"NoValues", L"m", 0, {}},
    };
    for (const SCase& c : aCases)
    {
        const V aValues =
            c.szClass ? keeper.GetMethodParamValues(c.szClass, c.szFunction, c.nPosition) : keeper.GetParamValues(c.szFunction, c.nPosition);
        EXPECT_EQ(aValues, c.aWanted) << (c.szClass ? Narrow(c.szClass) + "::" : "") << Narrow(c.szFunction) << " "
                                      << c.nPosition;
    }
    // Only functions and classes with values leave an entry.
    EXPECT_EQ(keeper.GetFunctionCount(), 4u);
    EXPECT_EQ(keeper.GetClassCount(), 1u);
}

TEST_F(CompletionTablesTest, AMissingOrBrokenParameterTableIsNotShownAndKeepsWhatWasRead)
{
    CPhpFunctionParamValueKeeper missing;
    missing.Load(&m_app);
    EXPECT_EQ(missing.GetFunctionCount(), 0u);
    Write("php_ac.xml", R"(<root><function name="f"><param><flag name="A"/></param></function><function name="g"></root>)");
    CPhpFunctionParamValueKeeper broken;
    broken.Load(&m_app);
    EXPECT_EQ(broken.GetParamValues(L"f", 0), std::vector<std::wstring>{L"A"});
    EXPECT_TRUE(Boxes().empty());
}

// Random tables of classes, functions, parameters and flags (names from small pools, so that
// repeats and clashes are common), written out and read back, against what the table says by
// the keeper's rules: the first function of a name in its scope keeps its values, a class or a
// function without any value leaves nothing, a class's functions are its methods.
TEST_F(CompletionTablesTest, RandomParameterTablesReadBackAsTheirModelSays)
{
    std::mt19937 random(20261220);
    const auto Pick = [&](int n) { return int(random() % unsigned(n)); };
    using CParams = std::map<int, std::vector<std::wstring>>;
    for (int nRound = 0; nRound < 40; ++nRound)
    {
        std::string sXml = "<root>";
        std::map<std::wstring, CParams> functions;
        std::map<std::wstring, std::map<std::wstring, CParams>> classes;
        const int nTop = 1 + Pick(8);
        const auto Function = [&](std::map<std::wstring, CParams>& scope)
        {
            const std::wstring sName = L"f" + std::to_wstring(Pick(4));
            sXml += "<function name=\"" + Narrow(sName) + "\">";
            CParams params;
            const int nParams = Pick(4);
            for (int p = 0; p < nParams; ++p)
            {
                sXml += "<param name=\"$p\">";
                const int nFlags = Pick(3) == 0 ? 1 + Pick(3) : 0;
                for (int f = 0; f < nFlags; ++f)
                {
                    const std::wstring sFlag = L"FLAG_" + std::to_wstring(Pick(10));
                    sXml += "<flag name=\"" + Narrow(sFlag) + "\"/>";
                    params[p].push_back(sFlag);
                }
                sXml += "</param>";
            }
            sXml += "</function>";
            if (!params.empty())
                scope.emplace(sName, params);
        };
        std::map<std::wstring, std::map<std::wstring, CParams>> seenClasses;
        for (int n = 0; n < nTop; ++n)
        {
            if (Pick(3) == 0)
            {
                const std::wstring sClass = L"C" + std::to_wstring(Pick(3));
                sXml += "<class name=\"" + Narrow(sClass) + "\">";
                std::map<std::wstring, CParams> methods;
                for (int m = Pick(4); m > 0; --m)
                    Function(methods);
                sXml += "</class>";
                if (!methods.empty())
                    classes.emplace(sClass, methods);
            }
            else
                Function(functions);
        }
        sXml += "</root>";
        Write("php_ac.xml", sXml);
        CPhpFunctionParamValueKeeper keeper;
        keeper.Load(&m_app);
        SCOPED_TRACE(sXml);
        ASSERT_EQ(keeper.GetFunctionCount(), functions.size());
        ASSERT_EQ(keeper.GetClassCount(), classes.size());
        for (int f = 0; f < 4; ++f)
            for (int p = 0; p < 4; ++p)
            {
                const std::wstring sName = L"f" + std::to_wstring(f);
                const auto it = functions.find(sName);
                const auto wanted = it != functions.end() && it->second.count(p) ? it->second.at(p) : std::vector<std::wstring>();
                EXPECT_EQ(keeper.GetParamValues(sName, p), wanted);
                for (int c = 0; c < 3; ++c)
                {
                    const std::wstring sClass = L"C" + std::to_wstring(c);
                    std::vector<std::wstring> aMethod;
                    if (classes.count(sClass) && classes[sClass].count(sName) && classes[sClass][sName].count(p))
                        aMethod = classes[sClass][sName][p];
                    EXPECT_EQ(keeper.GetMethodParamValues(sClass, sName, p), aMethod);
                }
            }
    }
}

TEST_F(CompletionTablesTest, TheJavaScriptTablesGoBelowGlobalAndEachFileStartsWithoutAClass)
{
    Write("js_dom_ac.xml", R"x(<root>
      <method name="orphan"/><member name="orphanMember"/><nodeelement name="X"/><parent name="Y"/>
      <globalv name="document" type="DOMDocument"/>
      <class name="DOMDocument"><parent name="Node"/><parent name="EventTarget"/>
        <method name="getElementById" def="getElementById(elementId: string)" descr="The element" return="DOMElement"/>
        <member name="body" type="DOMElement"/></class>
      <method name="afterEnd" descr="Only a description"/>
      <class name="DOMElementsCollection"><nodeelement name="Node"/><nodeelement name="DOMElement"/></class>
      <globalf name="alert" type="void" def="alert(message?: any): void" return="nothing"/>
    </root>)x");
    Write("nodejs_ac.xml", R"(<root><method name="strayNodeMethod"/><member name="strayNodeMember"/>
      <class name="console"><method name="log" return="void"/></class></root>)");
    CJSDomACXmlReader reader(&m_js, &m_regions);
    reader.Load(&m_app);
    EXPECT_TRUE(Boxes().empty());

    const SJsRegions& js = *m_regions.m_pJs;
    const CNode* pGlobal = Global(m_js);
    EXPECT_EQ(Names(pGlobal), (std::vector<std::wstring>{L"document", L"DOMDocument", L"DOMElementsCollection", L"alert",
                                                          L"console"}));
    const CNode* pDocument = Child(pGlobal, L"DOMDocument");
    EXPECT_EQ(pDocument->data.m_pRegion, js.m_pFunction->m_pName2);
    EXPECT_EQ(pDocument->data.m_Info.Bases(), (std::vector<std::wstring>{L"Node", L"EventTarget"}));
    // A method after its class's end still goes to it; the server's file sends nothing there.
    EXPECT_EQ(Names(pDocument), (std::vector<std::wstring>{L"getElementById", L"body", L"afterEnd"}));
    const SPhpMemberInfo byId = Child(pDocument, L"getElementById")->data.m_Info.Unpacked();
    EXPECT_EQ(Child(pDocument, L"getElementById")->data.m_pRegion, js.m_pFunction->m_pName);
    EXPECT_EQ(byId.m_sReturnType, L"DOMElement");
    EXPECT_EQ(byId.m_aParams, std::vector<std::wstring>{L"elementId: string"});
    EXPECT_EQ(byId.m_sValue, L"\nDefinition:\n    getElementById(elementId: string)\n\nDescription:\n    The element"
                             L"\n\nReturn:\n    DOMElement");
    EXPECT_EQ(Child(pDocument, L"afterEnd")->data.m_Info.Unpacked().m_sValue, L"\n\nDescription:\n    Only a description");
    EXPECT_EQ(Child(pDocument, L"body")->data.m_pRegion, js.m_pVar->m_pName);
    EXPECT_EQ(Child(pDocument, L"body")->data.m_Info.Type(), L"DOMElement");
    // The last `nodeelement` names the element type.
    EXPECT_EQ(Child(pGlobal, L"DOMElementsCollection")->data.m_Info.Type(), L"DOMElement");
    EXPECT_TRUE(Children(Child(pGlobal, L"DOMElementsCollection")).empty());
    // A global function's return type is its `type`; its `return` only feeds the Return part.
    const SPhpMemberInfo alert = Child(pGlobal, L"alert")->data.m_Info.Unpacked();
    EXPECT_EQ(alert.m_sReturnType, L"void");
    EXPECT_EQ(alert.m_aParams, std::vector<std::wstring>{L"message?: any"});
    EXPECT_EQ(alert.m_sValue, L"\nDefinition:\n    alert(message?: any): void\n\nReturn:\n    nothing");
    EXPECT_EQ(Child(pGlobal, L"document")->data.m_Info.Type(), L"DOMDocument");
    EXPECT_EQ(Names(Child(pGlobal, L"console")), std::vector<std::wstring>{L"log"});
    // Nodes are appended for the next owner of the list; no notification here.
    EXPECT_EQ(m_js.m_aAppended.size(), 9u);
}

TEST(JSDefinitionParameters, TheListAfterTheNameIsSplitAtItsOwnCommas)
{
    struct SCase
    {
        const wchar_t* szDefinition;
        std::vector<std::wstring> aParams;
    };
    const SCase aCases[] = {
        {L"getElementById(elementId: string): HTMLElement | null", {L"elementId: string"}},
        {L"now(): number", {}},
        {L"addEventListener<K extends keyof M>(type: K, listener: (this: A, ev: M[K]) => any, options?: boolean): void",
         {L"type: K", L"listener: (this: A, ev: M[K]) => any", L"options?: boolean"}},
        {L"fill(value: { a: 1, b: 2 }, start?: number)", {L"value: { a: 1, b: 2 }", L"start?: number"}},
        {L"console.log([data][, ...args])", {L"[data][, ...args]"}},
        {L"broken(a, b", {}},
        {L"", {}},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(CJSDomACXmlReader::ParametersOf(c.szDefinition), c.aParams) << Narrow(c.szDefinition);
}

TEST_F(CompletionTablesTest, ARepeatedJavaScriptClassIsASecondNodeThatTakesTheMembersAfterIt)
{
    Write("js_dom_ac.xml", R"(<root><class name="Node"><member name="first"/></class>
      <class name="Node"><method name="second"/></class></root>)");
    Write("nodejs_ac.xml", "<root/>");
    CJSDomACXmlReader(&m_js, &m_regions).Load(&m_app);
    const std::vector<CNode*> aNodes = Children(Global(m_js));
    ASSERT_EQ(Names(Global(m_js)), (std::vector<std::wstring>{L"Node", L"Node"}));
    EXPECT_EQ(Names(aNodes[0]), std::vector<std::wstring>{L"first"});
    EXPECT_EQ(Names(aNodes[1]), std::vector<std::wstring>{L"second"});
}

TEST_F(CompletionTablesTest, AMissingServerTableIsShownOnceAfterTheBrowserTableIsIn)
{
    Write("js_dom_ac.xml", R"(<root><class name="Window"><member name="name"/></class></root>)");
    CJSDomACXmlReader(&m_js, &m_regions).Load(&m_app);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind(L"Load js xml error!!!", 0), 0u);
    EXPECT_NE(Boxes()[0].find(L"nodejs_ac.xml"), std::wstring::npos);
    EXPECT_EQ(Names(Global(m_js)), std::vector<std::wstring>{L"Window"});

    // A broken browser table leaves the server's unread.
    Write("js_dom_ac.xml", R"(<root><class name="Broken">)");
    Write("nodejs_ac.xml", R"(<root><class name="process"/></root>)");
    CJSDomACXmlReader(&m_js, &m_regions).Load(&m_app);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Names(Global(m_js)), (std::vector<std::wstring>{L"Window", L"Broken"}));
}

class CRegionsComponent : public QM::Testing::CParserComponentStub
{
public:
    CDefRegions* GetDefRegions() override { return &m_regions; }
    CDefRegions m_regions;
};

// The code structure as the program builds it reads the three tables when it initialises (no
// message loop runs here, so at once) into its own trees and keeper.
TEST_F(CompletionTablesTest, TheCodeStructureReadsItsTablesIntoItsTreesWhenItInitialises)
{
    Write("php_ac.xml", R"(<root><function name="json_encode" return="string|false">
        <param name="$value" type="mixed"/><param name="$flags" type="int"><flag name="JSON_PRETTY_PRINT"/></param>
        </function><class name="ArrayIterator"><parent name="Countable"/></class></root>)");
    Write("js_dom_ac.xml", R"(<root><class name="DOMDocument"/></root>)");
    Write("nodejs_ac.xml", R"(<root><class name="console"><method name="log"/></class></root>)");
    Write("html.xml", "<root/>");
    CRegionsComponent component;
    CPhpCodeStructure model;
    model.Init(&m_app, &component);
    ASSERT_TRUE(model.AreDefinitionTablesLoaded());
    EXPECT_TRUE(Boxes().empty());
    CTree& php = *model.GetPhpTree();
    const CNode* pGlobal = php.GetRoot()->first_child;
    ASSERT_EQ(pGlobal->data.m_sName, L"__GLOBAL__");
    EXPECT_EQ(Names(pGlobal), (std::vector<std::wstring>{L"json_encode", L"ArrayIterator"}));
    EXPECT_EQ(model.GetParamValueKeeper()->GetParamValues(L"json_encode", 1), std::vector<std::wstring>{L"JSON_PRETTY_PRINT"});
    EXPECT_EQ(model.GetNameRegistry()->GetClassNames(), std::set<std::wstring>{L"ArrayIterator"});
    const CNode* pJsGlobal = model.GetJsTree()->GetRoot()->first_child;
    EXPECT_EQ(Names(pJsGlobal), (std::vector<std::wstring>{L"DOMDocument", L"console"}));
    // Asking again reads nothing twice.
    model.LoadDefinitionTables();
    EXPECT_EQ(Names(pGlobal).size(), 2u);
}

// Without its PHP table the code structure says so once and comes up whole: the JavaScript
// tables are read, the keeper answers with nothing.
TEST_F(CompletionTablesTest, TheCodeStructureComesUpWithoutItsPhpTable)
{
    Write("js_dom_ac.xml", R"(<root><class name="DOMDocument"/></root>)");
    Write("nodejs_ac.xml", R"(<root><class name="console"/></root>)");
    Write("html.xml", "<root/>");
    CRegionsComponent component;
    CPhpCodeStructure model;
    model.Init(&m_app, &component);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(L"php_ac.xml"), std::wstring::npos);
    EXPECT_TRUE(model.IsInitialised());
    EXPECT_EQ(model.GetPhpTree()->GetRoot()->first_child->first_child, nullptr);
    EXPECT_TRUE(model.GetParamValueKeeper()->GetParamValues(L"json_encode", 1).empty());
    EXPECT_EQ(Names(model.GetJsTree()->GetRoot()->first_child), (std::vector<std::wstring>{L"DOMDocument", L"console"}));
}

} // namespace
