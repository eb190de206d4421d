// The members getter's definition tables read from small tables of the tests' own: each
// reader's rules, and what a missing or broken table does.
#include "Synx/Components/DefTables/tests/DefTablesFixture.h"

#include "Interface/Editor/IACItem.h"
#include "Synx/Components/AutoComplete/ACItemFactory.h"
#include "Synx/Components/DefTables/JSDefTables.h"
#include "Synx/Components/DefTables/PhpDefTables.h"

#include <functional>
#include <memory>
#include <thread>

using namespace DefTablesTest;
using namespace QM::SyntaxParser;

namespace
{

class DefTableReadersTest : public CDefTablesFixture
{
protected:
    // The entries as (region, text), from the operation named.
    std::vector<SMadeEntry> Entries(const char* pszOperation, std::initializer_list<std::pair<ISynRegion*, const wchar_t*>> aEntries)
    {
        std::vector<SMadeEntry> aOut;
        for (const auto& [pRegion, szText] : aEntries)
            aOut.push_back({pszOperation, pRegion, szText});
        return aOut;
    }
};

TEST_F(DefTableReadersTest, PhpKeywordsAreOneSetInOrdinalOrderAndDocCommandsKeepFileOrderAndRepeats)
{
    // A keyword twice and in two cases, in no order; the document element is not looked at.
    Write("php_keywords.xml", R"(<keywords><group><keyword name="echo"/><keyword name="abstract"/>
        <keyword name="Echo"/><keyword name="echo"/><other name="while"/></group></keywords>)");
    Write("phpdoc_ac.xml", R"(<root><el name="param"/><el name="return"/><x name="var"/><el name="param"/></root>)");
    CPhpKeywordsLoader keywords(&m_app, &m_factory, &m_regions);
    // The keyword entries are made once, while the table is read.
    EXPECT_EQ(m_factory.Take(), Entries("php", {{PhpKeyword(), L"Echo"}, {PhpKeyword(), L"abstract"}, {PhpKeyword(), L"echo"}}));
    CACItemList aItems;
    keywords.GetKeywords(aItems);
    keywords.GetKeywords(aItems);
    EXPECT_EQ(aItems.size(), 6u);
    EXPECT_TRUE(m_factory.Take().empty());

    CPhpDocCommandsLoader commands(&m_app, &m_factory, &m_regions);
    CACItemList aCommands;
    commands.GetCommands(aCommands);
    EXPECT_EQ(m_factory.Take(),
              Entries("php", {{PhpDocContent(), L"param"}, {PhpDocContent(), L"return"}, {PhpDocContent(), L"param"}}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DefTableReadersTest, TwoCallsForThePhpKeywordsHandOutTheSameEntriesOfTheRealFactory)
{
    Write("php_keywords.xml", R"(<root><keyword name="function"/><keyword name="class"/></root>)");
    CACItemFactory factory(&m_app, &m_regions);
    CPhpKeywordsLoader keywords(&m_app, &factory, &m_regions);
    CACItemList aFirst, aSecond;
    keywords.GetKeywords(aFirst);
    keywords.GetKeywords(aSecond);
    ASSERT_EQ(aFirst.size(), 2u);
    EXPECT_EQ(aFirst, aSecond);
    EXPECT_EQ(aFirst[0]->GetText(), L"class");
    EXPECT_EQ(aFirst[1]->GetText(), L"function");
}

TEST_F(DefTableReadersTest, JavaScriptKeywordsInFileOrderAndGlobalsByTheirIcon)
{
    Write("js_keywords.xml", R"(<root><keyword name="var"/><keyword name="break"/><keyword name="var"/></root>)");
    // Only an icon of exactly "2" makes a function.
    Write("js_ac.xml", R"(<root><element name="alert" icon="2"/><element name="history" icon="02"/>
        <element name="window"/><element name="escape" icon=" 2"/><element name="open" icon="2"/></root>)");
    CJSKeywordsLoader keywords(&m_app, &m_factory, &m_regions);
    CJSGlobalsLoader globals(&m_app, &m_factory, &m_regions);
    CACItemList aItems;
    keywords.GetKeywords(aItems);
    EXPECT_EQ(m_factory.Take(), Entries("js", {{JsKeyword(), L"var"}, {JsKeyword(), L"break"}, {JsKeyword(), L"var"}}));
    globals.GetGlobals(aItems);
    EXPECT_EQ(m_factory.Take(), Entries("js", {{JsFunction(), L"alert"},
                                               {JsVar(), L"history"},
                                               {JsVar(), L"window"},
                                               {JsVar(), L"escape"},
                                               {JsFunction(), L"open"}}));
    EXPECT_EQ(aItems.size(), 8u);
}

TEST_F(DefTableReadersTest, BuiltInTypesMergeARepeatedClassAndDropMembersBeforeTheFirst)
{
    Write("jsdeftypes_ac.xml", R"(<root><var name="lost"/><func name="lostToo"/>
        <class name="String"><var name="length"/><func name="charAt"/></class>
        <class name="Array"><func name="push"/></class>
        <class name="String"><func name="trim"/><var name="extra"/></class>
        <func name="afterEnd"/></root>)");
    CJSDefTypesLoader types(&m_app, &m_factory, &m_regions);
    struct SCase
    {
        const wchar_t* szType;
        std::vector<SMadeEntry> aWanted;
    };
    const SCase aCases[] = {
        // Properties first, then methods, each in file order over both elements; a member after a
        // class's end still goes to it.
        {L"String", Entries("js", {{JsVar(), L"length"}, {JsVar(), L"extra"}, {JsFunction(), L"charAt"},
                                   {JsFunction(), L"trim"}, {JsFunction(), L"afterEnd"}})},
        {L"Array", Entries("js", {{JsFunction(), L"push"}})},
        {L"string", {}},
        {L"", {}},
    };
    for (const SCase& c : aCases)
    {
        CACItemList aItems;
        types.GetTypeMembers(aItems, c.szType);
        EXPECT_EQ(m_factory.Take(), c.aWanted) << std::string(c.szType, c.szType + wcslen(c.szType));
    }
    EXPECT_EQ(types.GetTypes().size(), 2u);
}

TEST_F(DefTableReadersTest, BrowserObjectsTakeTheirMembersByTheRulesOfEachElement)
{
    Write("dhtml_ac.xml", R"(<root>
        <item name="beforeAny"/><prop name="beforeAny"/><met name="beforeAny"/><event name="beforeAny"/>
        <object name="window"><itemtype name="property"/><item name="status"/>
          <itemtype name="method"/><item name="alert"/><itemtype name="event"/><item name="onload"/>
          <prop name="name"/><met name="close"/></object>
        <item name="afterClose"/>
        <tag name="IMG"><prop name="src"/><event name="onerror"/></tag>
        <coll name="forms"><itemtype name="property"/><item name="length"/></coll>
        <input name="window"><prop name="shadowed"/></input>
        <input name="text"><prop name="value"/></input>
        <styles><prop name="color"/><met name="setProperty"/><item name="inStyles"/></styles>
        <commonprops><prop name="id"/><event name="onclick"/></commonprops>
        <object name="window"><itemtype name="property"/><item name="again"/></object>
        <tag name="window"/>
        <object name="IMG"/>
        </root>)");
    CJSObjectsLoader objects(&m_app, &m_factory, &m_regions);
    struct SCase
    {
        const wchar_t* szName;
        bool bStyle;
        std::vector<SMadeEntry> aWanted;
    };
    const auto V = [this](const wchar_t* s) { return std::pair<ISynRegion*, const wchar_t*>{JsVar(), s}; };
    const auto F = [this](const wchar_t* s) { return std::pair<ISynRegion*, const wchar_t*>{JsFunction(), s}; };
    const SCase aCases[] = {
        // Its own members in file order, those after its end (in the kind the last `itemtype`
        // named) and from a repeat too; the `tag` of the same name later leaves it without the
        // common properties, and its input of the same name is never reached.
        {L"window", false, Entries("js", {V(L"status"), F(L"alert"), F(L"onload"), V(L"name"), F(L"close"),
                                          F(L"afterClose"), V(L"again")})},
        // A tag: its own, then the common properties; repeated as an `object`, it keeps its flag.
        {L"IMG", false, Entries("js", {V(L"src"), F(L"onerror"), V(L"id"), F(L"onclick")})},
        {L"forms", false, Entries("js", {V(L"length")})},
        // An input; the `item` written inside `styles` went to it, the entry current then.
        {L"text", false, Entries("js", {V(L"value"), V(L"inStyles")})},
        // With the style flag: the style properties, whatever the known name.
        {L"text", true, Entries("js", {V(L"color"), F(L"setProperty")})},
        {L"IMG", true, Entries("js", {V(L"color"), F(L"setProperty")})},
        {L"unknown", true, {}},
        {L"unknown", false, {}},
        {L"Window", false, {}},
    };
    for (const SCase& c : aCases)
    {
        CACItemList aItems;
        objects.GetObjectMembers(aItems, c.szName, c.bStyle);
        EXPECT_EQ(m_factory.Take(), c.aWanted) << std::string(c.szName, c.szName + wcslen(c.szName)) << " " << c.bStyle;
    }
    // The objects in ordinal order (capitals first); inputs are not among them.
    CACItemList aItems;
    objects.GetObjects(aItems);
    EXPECT_EQ(m_factory.Take(), Entries("js", {V(L"IMG"), V(L"forms"), V(L"window")}));
    objects.GetReturnedObjectMembers(aItems, L"getElementById", false);
    EXPECT_TRUE(m_factory.Take().empty());
    EXPECT_TRUE(Boxes().empty());
}

// Every element-handler reader of the getter, by the table it reads: when its file is missing,
// and when it breaks off after one entry, the reader shows one box naming the file, the next
// reader is still built, and what was read before the fault is kept (the PHP keywords excepted:
// their entries are made only from a whole table).
TEST_F(DefTableReadersTest, AMissingAndABrokenTableAreEachReportedOnceAndTheStartGoesOn)
{
    struct SReader
    {
        const char* pszFile;
        const char* pszEntry;
        std::function<std::size_t(DefTableReadersTest&)> fnBuildAndCount;
    };
    const auto Count = [](auto& reader, auto fnQuery)
    {
        CACItemList aItems;
        fnQuery(reader, aItems);
        return aItems.size();
    };
    const SReader aReaders[] = {
        {"php_keywords.xml", R"(<keyword name="echo"/>)",
         [&](DefTableReadersTest& t)
         {
             CPhpKeywordsLoader r(&t.m_app, &t.m_factory, &t.m_regions);
             return Count(r, [](auto& x, CACItemList& a) { x.GetKeywords(a); });
         }},
        {"phpdoc_ac.xml", R"(<el name="param"/>)",
         [&](DefTableReadersTest& t)
         {
             CPhpDocCommandsLoader r(&t.m_app, &t.m_factory, &t.m_regions);
             return Count(r, [](auto& x, CACItemList& a) { x.GetCommands(a); });
         }},
        {"js_keywords.xml", R"(<keyword name="var"/>)",
         [&](DefTableReadersTest& t)
         {
             CJSKeywordsLoader r(&t.m_app, &t.m_factory, &t.m_regions);
             return Count(r, [](auto& x, CACItemList& a) { x.GetKeywords(a); });
         }},
        {"js_ac.xml", R"(<element name="alert" icon="2"/>)",
         [&](DefTableReadersTest& t)
         {
             CJSGlobalsLoader r(&t.m_app, &t.m_factory, &t.m_regions);
             return Count(r, [](auto& x, CACItemList& a) { x.GetGlobals(a); });
         }},
        {"jsdeftypes_ac.xml", R"(<class name="T"/><var name="v"/>)",
         [&](DefTableReadersTest& t)
         {
             CJSDefTypesLoader r(&t.m_app, &t.m_factory, &t.m_regions);
             return Count(r, [](auto& x, CACItemList& a) { x.GetTypeMembers(a, L"T"); });
         }},
        {"dhtml_ac.xml", R"(<object name="window"/>)",
         [&](DefTableReadersTest& t)
         {
             CJSObjectsLoader r(&t.m_app, &t.m_factory, &t.m_regions);
             return Count(r, [](auto& x, CACItemList& a) { x.GetObjects(a); });
         }},
    };
    const std::size_t aKeptAfterBreak[] = {0, 1, 1, 1, 1, 1};
    for (std::size_t i = 0; i < std::size(aReaders); ++i)
    {
        const SReader& reader = aReaders[i];
        const std::wstring sFile(reader.pszFile, reader.pszFile + strlen(reader.pszFile));
        SCOPED_TRACE(reader.pszFile);
        std::filesystem::remove(m_folder.Path() + "/Data/" + reader.pszFile);
        const std::size_t nBefore = Boxes().size();
        EXPECT_EQ(reader.fnBuildAndCount(*this), 0u);
        ASSERT_EQ(Boxes().size(), nBefore + 1);
        EXPECT_NE(Boxes().back().find(sFile), std::wstring::npos);

        // Well-formed up to the entry, then a tag that never closes properly.
        Write(reader.pszFile, std::string("<root>") + reader.pszEntry + "<broken></root>");
        EXPECT_EQ(reader.fnBuildAndCount(*this), aKeptAfterBreak[i]);
        ASSERT_EQ(Boxes().size(), nBefore + 2);
        EXPECT_NE(Boxes().back().find(sFile), std::wstring::npos);
        m_factory.Take();
    }
}

TEST_F(DefTableReadersTest, ADomListTableFillsItsListsInDocumentOrderAndFailsWithoutAWord)
{
    Write("scssac.xml", R"(<root><function name="map-get"/><atrule name="@use"/><function name="nth"/>
        <group><function name="nested"/></group></root>)");
    std::vector<std::wstring> aFunctions{L"kept"}, aAtRules;
    EXPECT_TRUE(ReadNodeLists(DataPath("scssac.xml"),
                              {{L"/root/function/@name", &aFunctions}, {L"/root/atrule/@name", &aAtRules}}));
    EXPECT_EQ(aFunctions, (std::vector<std::wstring>{L"kept", L"map-get", L"nth"}));
    EXPECT_EQ(aAtRules, std::vector<std::wstring>{L"@use"});

    // Another document element: nothing is found. Missing or broken: false, the lists untouched.
    Write("other.xml", R"(<table><function name="x"/></table>)");
    Write("broken.xml", R"(<root><function name="x"/>)");
    for (const char* pszFile : {"other.xml", "missing.xml", "broken.xml"})
    {
        std::vector<std::wstring> aList{L"kept"};
        EXPECT_EQ(ReadNodeLists(DataPath(pszFile), {{L"/root/function/@name", &aList}}), std::string(pszFile) == "other.xml")
            << pszFile;
        EXPECT_EQ(aList, std::vector<std::wstring>{L"kept"}) << pszFile;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DefTableReadersTest, AFreshDefinesKeeperHandsOutNothingAndLeavesItsLockFree)
{
    CPhpDefinesKeeper keeper(nullptr);
    std::vector<std::wstring> aNames{L"kept"};
    keeper.GetDefines(aNames);
    EXPECT_EQ(aNames, std::vector<std::wstring>{L"kept"});
    bool bFree = false;
    std::thread([&] {
        bFree = keeper.TryLock();
        if (bFree)
            keeper.Unlock();
    }).join();
    EXPECT_TRUE(bFree);
}

} // namespace
