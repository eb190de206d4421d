// The style-sheet tables read from small tables of the tests' own: the CSS properties, values,
// browsers, pseudo-classes, keys and element names, the SCSS and LESS built-in names, and what
// a missing or broken table does.
#include "Synx/Components/DefTables/tests/DefTablesFixture.h"

#include "Interface/Editor/IACItem.h"
#include "Synx/Components/AutoComplete/ACItemFactory.h"
#include "Synx/Components/DefTables/CSSDefTables.h"
#include "Synx/Components/DefTables/StyleSheetACLoaders.h"
#include "Win/CodePage.h"

#include <map>
#include <random>
#include <set>

using namespace DefTablesTest;
using namespace QM::SyntaxParser;

namespace StyleSheetTablesTest
{

using CStrings = std::vector<std::wstring>;

class StyleSheetTablesTest : public CDefTablesFixture
{
protected:
    // The entries the factory was asked for, as (operation, region, text).
    static std::vector<SMadeEntry> Made(const char* pszOperation, ISynRegion* pRegion, const CStrings& aTexts)
    {
        std::vector<SMadeEntry> aOut;
        for (const std::wstring& sText : aTexts)
            aOut.push_back({pszOperation, pRegion, sText});
        return aOut;
    }
    // The value entries for one property, "!important" last.
    static std::vector<SMadeEntry> Values(const std::wstring& sProperty, const CStrings& aValues)
    {
        const std::string sOperation = "cssvalue:" + Win::ToUtf8(sProperty);
        std::vector<SMadeEntry> aOut;
        for (const std::wstring& sValue : aValues)
            aOut.push_back({sOperation, nullptr, sValue});
        aOut.push_back({sOperation, nullptr, L"!important"});
        return aOut;
    }
};

// Each `browser` list of a property, a pseudo-class and a key, and the browsers it reports: a
// first Internet Explorer version from 6 to 9 brings the later ones up to 11 right after it.
TEST_F(StyleSheetTablesTest, AFirstInternetExplorerVersionBringsTheLaterOnesUpToEleven)
{
    struct SCase
    {
        std::vector<const char*> aBrowsers;
        CStrings aReported;
    };
    const SCase aCases[] = {
        {{"ie8"}, {L"ie8", L"ie9", L"ie10", L"ie11"}},
        {{"ie6"}, {L"ie6", L"ie7", L"ie8", L"ie9", L"ie10", L"ie11"}},
        {{"ie7", "ffx"}, {L"ie7", L"ie8", L"ie9", L"ie10", L"ie11", L"ffx"}},
        {{"chr", "ie9"}, {L"chr", L"ie9", L"ie10", L"ie11"}},
        // Versions that bring nothing: the last two, and names that only begin like them.
        {{"ie10", "saf"}, {L"ie10", L"saf"}},
        {{"ie11"}, {L"ie11"}},
        {{"ie5.5", "ie", "IE8", "ie8 "}, {L"ie5.5", L"ie", L"IE8", L"ie8 "}},
        {{"op", "ffx", "chr", "saf"}, {L"op", L"ffx", L"chr", L"saf"}},
        {{}, {}},
    };
    std::string sXml = "<root>";
    for (std::size_t i = 0; i < std::size(aCases); ++i)
        for (const char* pszEntry : {"attribute", "pseudoclass", "key"})
        {
            sXml += std::string("<") + pszEntry + " name=\"p" + std::to_string(i) + "\">";
            for (const char* pszBrowser : aCases[i].aBrowsers)
                sXml += std::string("<browser name=\"") + pszBrowser + "\"/>";
            sXml += std::string("</") + pszEntry + ">";
        }
    Write("css_ac.xml", sXml + "</root>");
    Write("html.xml", "<root/>");
    CCSSAttributesLoader css(&m_app, &m_factory, &m_regions);
    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        SCOPED_TRACE(i);
        const std::wstring sName = L"p" + std::to_wstring(i);
        EXPECT_EQ(css.GetAttributeInfo(sName).aBrowsers, aCases[i].aReported);
        EXPECT_EQ(css.GetPseudoClassInfo(sName), (CSSNamedEntry{sName, aCases[i].aReported}));
        EXPECT_EQ(css.GetKeyInfo(sName), (CSSNamedEntry{sName, aCases[i].aReported}));
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StyleSheetTablesTest, ValuesKeepTheirUnsupportedTextsAndInheritHasTheOldExplorersAppended)
{
    Write("css_ac.xml", R"(<root>
        <attribute name="float"><value name="left" no="ie6"/><value name="inherit" no="ie8"/>
          <value name="none"/><value name="Inherit" no="op"/><value name="inherit"/><value name="inherit " no="x"/>
        </attribute></root>)");
    Write("html.xml", "<root/>");
    CCSSAttributesLoader css(&m_app, &m_factory, &m_regions);
    const CSSAttributeEntry entry = css.GetAttributeInfo(L"float");
    EXPECT_EQ(entry.sName, L"float");
    // Only the exact name "inherit" is changed, also when it has no text; nothing separates the two.
    const std::vector<std::pair<std::wstring, std::wstring>> aWanted = {
        {L"left", L"ie6"}, {L"inherit", L"ie8ie6ie7"}, {L"none", L""},
        {L"Inherit", L"op"}, {L"inherit", L"ie6ie7"},  {L"inherit ", L"x"}};
    EXPECT_EQ(entry.aValues, aWanted);
}

// A property is looked up by its name in lower case, whatever the caller typed; the value entries
// carry the name as typed. A pseudo-class or a key must be named exactly.
TEST_F(StyleSheetTablesTest, PropertiesAreFoundInLowerCaseAndPseudoClassesAndKeysOnlyExactly)
{
    Write("css_ac.xml", R"(<root>
        <attribute name="color"><value name="red"/><value name="inherit"/></attribute>
        <attribute name="Display"><value name="block"/></attribute>
        <pseudoclass name=":hover"/><key name="@media"/></root>)");
    Write("html.xml", "<root/>");
    CCSSAttributesLoader css(&m_app, &m_factory, &m_regions);
    struct SCase
    {
        const wchar_t* szAsked;
        CStrings aValues;
    };
    const SCase aCases[] = {
        {L"color", {L"red", L"inherit"}},
        {L"COLOR", {L"red", L"inherit"}},
        {L"Color", {L"red", L"inherit"}},
        // A property the table writes with a capital is never found: the query is lowered.
        {L"Display", {}},
        {L"display", {}},
        {L"margin", {}},
        {L"", {}},
    };
    for (const SCase& c : aCases)
    {
        CACItemList aItems;
        css.GetValues(aItems, c.szAsked);
        EXPECT_EQ(aItems.size(), c.aValues.size() + 1);
        EXPECT_EQ(m_factory.Take(), Values(c.szAsked, c.aValues)) << Win::ToUtf8(c.szAsked);
    }
    EXPECT_EQ(css.GetAttributeInfo(L"COLOR").sName, L"color");
    EXPECT_EQ(css.GetAttributeInfo(L"Display"), CSSAttributeEntry{});
    EXPECT_EQ(css.GetPseudoClassInfo(L":hover").sName, L":hover");
    EXPECT_EQ(css.GetPseudoClassInfo(L":HOVER"), CSSNamedEntry{});
    EXPECT_EQ(css.GetKeyInfo(L"@MEDIA"), CSSNamedEntry{});
    EXPECT_EQ(css.GetKeyInfo(L":hover"), CSSNamedEntry{});
    EXPECT_EQ(css.GetPseudoClassInfo(L"@media"), CSSNamedEntry{});
}

TEST_F(StyleSheetTablesTest, ARepeatedPropertyKeepsTheFirstAndTheListsComeInTheirOrders)
{
    Write("css_ac.xml", R"(<root>
        <attribute name="width"><browser name="ffx"/><value name="auto"/></attribute>
        <attribute name="Z-index"/>
        <attribute name="width"><browser name="chr"/><value name="fit-content"/></attribute>
        <attribute name="align-content"/>
        <pseudoclass name=":hover"/><pseudoclass name=":active"/><pseudoclass name=":hover"><browser name="op"/></pseudoclass>
        <key name="@page"/><key name="@font-face"/></root>)");
    Write("html.xml", "<root/>");
    CCSSAttributesLoader css(&m_app, &m_factory, &m_regions);
    EXPECT_EQ(css.GetAttributeInfo(L"width"), (CSSAttributeEntry{L"width", {L"ffx"}, {{L"auto", L""}}}));
    CACItemList aItems;
    css.GetAttributes(aItems);
    // Name order is ordinal: a capital comes before every small letter.
    EXPECT_EQ(m_factory.Take(), Made("css", CssParamName(), {L"Z-index", L"align-content", L"width"}));
    css.GetPseudoClasses(aItems);
    // Pseudo-classes stay as the file lists them, repeats too; the first of a name answers.
    EXPECT_EQ(m_factory.Take(), Made("css", CssPseudoClass(), {L":hover", L":active", L":hover"}));
    EXPECT_EQ(css.GetPseudoClassInfo(L":hover").aBrowsers, CStrings{});
    ASSERT_EQ(css.GetKeyEntries().size(), 2u);
    EXPECT_EQ(css.GetKeyEntries()[1].sName, L"@font-face");
    EXPECT_EQ(aItems.size(), 6u);
}

// Browsers that stand between two entries, or before the first, belong to neither: the next
// entry's start drops them. Those inside a value belong to its property.
TEST_F(StyleSheetTablesTest, BrowsersBetweenTwoEntriesAreDropped)
{
    Write("css_ac.xml", R"(<root>
        <browser name="ie6"/>
        <attribute name="a"><value name="x"><browser name="saf"/></value><browser name="op"/></attribute>
        <browser name="ffx"/><browser name="chr"/>
        <pseudoclass name=":p"/>
        <browser name="ie9"/>
        <key name="k"><browser name="op"/></key>
        <browser name="saf"/><tag name="div"/>
        <attribute name="b"/>
        <browser name="chr"/>
        <pseudoclass name=":q"><browser name="ffx"/></pseudoclass></root>)");
    Write("html.xml", "<root/>");
    CCSSAttributesLoader css(&m_app, &m_factory, &m_regions);
    EXPECT_EQ(css.GetAttributeInfo(L"a").aBrowsers, (CStrings{L"saf", L"op"}));
    EXPECT_EQ(css.GetPseudoClassInfo(L":p").aBrowsers, CStrings{});
    EXPECT_EQ(css.GetKeyInfo(L"k").aBrowsers, CStrings{L"op"});
    EXPECT_EQ(css.GetAttributeInfo(L"b").aBrowsers, CStrings{});
    EXPECT_EQ(css.GetPseudoClassInfo(L":q").aBrowsers, CStrings{L"ffx"});
}

TEST_F(StyleSheetTablesTest, ElementNamesComeFromBothFilesInFileOrderWithRepeats)
{
    // The document element is not looked at; html.xml's other elements are its completion's.
    Write("css_ac.xml", R"(<css><tag name="svg"/><attribute name="color"/></css>)");
    Write("html.xml", R"(<root><tag name="div"><attr name="class"><val name="x"/></attr><ref name="p"/></tag>
        <globalattrs><attr name="id"/></globalattrs><event name="onclick"/>
        <group name="flow"><ref name="div"/></group><tag name="input"/><tag name="div"/></root>)");
    CCSSAttributesLoader css(&m_app, &m_factory, &m_regions);
    CACItemList aItems;
    css.GetTags(aItems);
    EXPECT_EQ(m_factory.Take(), Made("css", CssElement(), {L"svg", L"div", L"input", L"div"}));
    EXPECT_EQ(css.GetAttributeMap().size(), 1u);
    EXPECT_TRUE(Boxes().empty());
}

// The two files of the CSS table: a failure of the first is shown once and stops the read (no
// element name then, though html.xml is fine); a failure of the second is shown once and keeps
// the properties. Either way the reader is built and what came before the fault stays.
TEST_F(StyleSheetTablesTest, AMissingOrBrokenFileIsShownOnceAndABrokenPropertyTableSkipsTheElementNames)
{
    const std::string sCss = R"(<root><attribute name="color"/><pseudoclass name=":hover"/>)";
    const std::string sHtml = R"(<root><tag name="div"/>)";
    struct SCase
    {
        const char* pszWhat;
        const char* pszCss;  // null: missing
        const char* pszHtml; // null: missing
        const wchar_t* szReported;
        std::size_t nProperties;
        std::size_t nTags;
    };
    const std::string sCssWhole = sCss + "</root>", sCssBroken = sCss + "<broken></root>";
    const std::string sHtmlWhole = sHtml + "</root>", sHtmlBroken = sHtml + "<broken></root>";
    const SCase aCases[] = {
        {"both whole", sCssWhole.c_str(), sHtmlWhole.c_str(), nullptr, 1, 1},
        {"css missing", nullptr, sHtmlWhole.c_str(), L"css_ac.xml", 0, 0},
        {"css broken", sCssBroken.c_str(), sHtmlWhole.c_str(), L"css_ac.xml", 1, 0},
        {"css empty", "", sHtmlWhole.c_str(), L"css_ac.xml", 0, 0},
        {"html missing", sCssWhole.c_str(), nullptr, L"html.xml", 1, 0},
        {"html broken", sCssWhole.c_str(), sHtmlBroken.c_str(), L"html.xml", 1, 1},
        {"both missing", nullptr, nullptr, L"css_ac.xml", 0, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        std::filesystem::remove(m_folder.Path() + "/Data/css_ac.xml");
        std::filesystem::remove(m_folder.Path() + "/Data/html.xml");
        if (c.pszCss)
            Write("css_ac.xml", c.pszCss);
        if (c.pszHtml)
            Write("html.xml", c.pszHtml);
        std::vector<std::wstring> aReports;
        CCSSAttributesLoader css(&m_app, &m_factory, &m_regions,
                                 [&](const std::wstring& sMessage) { aReports.push_back(sMessage); });
        EXPECT_EQ(css.GetAttributeMap().size(), c.nProperties);
        EXPECT_EQ(css.GetPseudoClassEntries().size(), c.nProperties);
        EXPECT_EQ(css.GetTagNames().size(), c.nTags);
        if (!c.szReported)
            EXPECT_TRUE(aReports.empty());
        else
        {
            ASSERT_EQ(aReports.size(), 1u);
            EXPECT_NE(aReports[0].find(c.szReported), std::wstring::npos) << Win::ToUtf8(aReports[0]);
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StyleSheetTablesTest, TheDefaultReportShowsOneBoxNamingTheFile)
{
    Write("css_ac.xml", "<root><attribute name=\"color\">");
    CCSSAttributesLoader css(&m_app, &m_factory, &m_regions);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(L"css_ac.xml"), std::wstring::npos);
    EXPECT_TRUE(css.GetAttributeMap().empty());
}

// The real factory makes the entries the completion list shows: property, value, pseudo-class
// and element entries with their texts.
TEST_F(StyleSheetTablesTest, TheRealFactoryMakesTheEntriesWithTheirTexts)
{
    Write("css_ac.xml", R"(<root><attribute name="display"><value name="flex"/></attribute>
        <pseudoclass name="hover"/></root>)");
    Write("html.xml", R"(<root><tag name="div"/></root>)");
    CACItemFactory factory(&m_app, &m_regions);
    CCSSAttributesLoader css(&m_app, &factory, &m_regions);
    CACItemList aItems;
    css.GetAttributes(aItems);
    css.GetValues(aItems, L"Display");
    css.GetPseudoClasses(aItems);
    css.GetTags(aItems);
    CStrings aTexts;
    for (const auto& pItem : aItems)
    {
        ASSERT_NE(pItem, nullptr);
        aTexts.push_back(pItem->GetText());
    }
    EXPECT_EQ(aTexts, (CStrings{L"display", L"flex", L"!important", L"hover", L"div"}));
}

TEST_F(StyleSheetTablesTest, ScssAndLessOfferTheirBuiltInNamesWithTheirRegions)
{
    // Only direct children of `root` count; the names stay as written.
    Write("scssac.xml", R"(<root><function name="map-get"/><atrule name="@use"/><function name="nth"/>
        <atrule name="media"/><group><function name="nested"/><atrule name="@nested"/></group></root>)");
    Write("lessac.xml", R"(<root><atrule name="@plugin"/><function name="darken"/><function name="fade"/></root>)");
    // Empty trees: the user has no names of his own.
    CCodeStructureTree<CPhpMember> scssTree, lessTree;
    CSCSSACLoaders scss(&scssTree, &m_regions, &m_factory, &m_app);
    CLESSACLoaders less(&lessTree, &m_regions, &m_factory, &m_app);
    CACItemList aItems;
    scss.GetAtRules(aItems);
    EXPECT_EQ(m_factory.Take(), Made("scss", CssAtRule(), {L"@use", L"media"}));
    scss.GetFunctions(aItems);
    EXPECT_EQ(m_factory.Take(), Made("scss", ScssFunction(), {L"map-get", L"nth"}));
    // A LESS at-rule stands where a class name would: it is offered with that region.
    less.GetAtRules(aItems);
    EXPECT_EQ(m_factory.Take(), Made("scss", CssClassName(), {L"@plugin"}));
    less.GetFunctions(aItems);
    EXPECT_EQ(m_factory.Take(), Made("scss", ScssFunction(), {L"darken", L"fade"}));
    EXPECT_EQ(aItems.size(), 7u);
}

TEST_F(StyleSheetTablesTest, AMissingOrBrokenScssOrLessTableOffersNoBuiltInNamesWithoutAWord)
{
    Write("scssac.xml", R"(<root><function name="map-get"/>)");
    // Another document element: the names are not where the queries look.
    Write("lessac.xml", R"(<less><function name="darken"/><atrule name="@plugin"/></less>)");
    CCodeStructureTree<CPhpMember> tree;
    CSCSSACLoaders scss(&tree, &m_regions, &m_factory, &m_app);
    CLESSACLoaders less(&tree, &m_regions, &m_factory, &m_app);
    EXPECT_TRUE(scss.GetFunctionNames().empty());
    EXPECT_TRUE(less.GetFunctionNames().empty());
    EXPECT_TRUE(less.GetAtRuleNames().empty());
    std::filesystem::remove(m_folder.Path() + "/Data/scssac.xml");
    CSCSSACLoaders missing(&tree, &m_regions, &m_factory, &m_app);
    CACItemList aItems;
    missing.GetFunctions(aItems);
    missing.GetAtRules(aItems);
    EXPECT_TRUE(aItems.empty());
    EXPECT_TRUE(Boxes().empty());
}

// The bundles hand the user's own names over from the language's tree, by the loader each query
// belongs to: SCSS functions of the top level before the built-in ones, mixins of the top level,
// classes and variables walked outward from the scope; LESS mixins by a namespace path, and
// variables walked outward.
TEST_F(StyleSheetTablesTest, TheBundlesOfferTheUsersOwnNamesBesideTheBuiltInOnes)
{
    Write("scssac.xml", R"(<root><function name="map-get"/><function name="nth"/></root>)");
    Write("lessac.xml", R"(<root><function name="darken"/></root>)");
    const SCssRegions& css = *m_regions.m_pCss;
    ISynRegion* pRule = css.m_pBody->m_pBase;
    using CTree = CCodeStructureTree<CPhpMember>;
    const auto Add = [](CTree& tree, CTree::node* pParent, const wchar_t* szName, ISynRegion* pRegion) -> CTree::node*
    { return tree.InsertMember(pParent, CPhpMember(szName, pRegion)); };

    CTree scssTree;
    Add(scssTree, scssTree.GetRoot(), L"$top", css.m_pScss->m_pVariable);
    Add(scssTree, scssTree.GetRoot(), L"double", css.m_pScss->m_pFunction);
    Add(scssTree, scssTree.GetRoot(), L"pad", css.m_pScss->m_pMixin);
    Add(scssTree, scssTree.GetRoot(), L".top-class", CssClassName());
    CTree::node* pScssRule = Add(scssTree, scssTree.GetRoot(), L".card", pRule);
    Add(scssTree, pScssRule, L"$inner", css.m_pScss->m_pVariable);
    Add(scssTree, pScssRule, L"local-fn", css.m_pScss->m_pFunction);
    Add(scssTree, pScssRule, L"shadow", css.m_pScss->m_pMixin);
    Add(scssTree, pScssRule, L".inner-class", CssClassName());
    CSCSSACLoaders scss(&scssTree, &m_regions, &m_factory, &m_app);
    const CScopePath aCard = {MakeMemberProbe(L".card", pRule)};
    CACItemList aItems;
    scss.GetFunctions(aItems);
    EXPECT_EQ(m_factory.Take(), Made("scss", ScssFunction(), {L"double", L"map-get", L"nth"}));
    scss.GetMixins(aItems);
    EXPECT_EQ(m_factory.Take(), Made("scss", css.m_pScss->m_pMixin, {L"pad"}));
    scss.GetClasses(aItems, aCard);
    EXPECT_EQ(m_factory.Take(), Made("scss", CssClassName(), {L".inner-class", L".top-class"}));
    scss.GetVariables(aItems, aCard);
    EXPECT_EQ(m_factory.Take(), Made("scss", css.m_pScss->m_pVariable, {L"$inner", L"$top"}));

    CTree lessTree;
    Add(lessTree, lessTree.GetRoot(), L"@top", css.m_pLess->m_pVariable);
    Add(lessTree, lessTree.GetRoot(), L".top-mixin", CssClassName());
    CTree::node* pNs = Add(lessTree, lessTree.GetRoot(), L"#ns", pRule);
    Add(lessTree, pNs, L".button", CssClassName());
    Add(lessTree, pNs, L"@ns-var", css.m_pLess->m_pVariable);
    CLESSACLoaders less(&lessTree, &m_regions, &m_factory, &m_app);
    less.GetFunctions(aItems);
    EXPECT_EQ(m_factory.Take(), Made("scss", ScssFunction(), {L"darken"}));
    less.GetMixins(aItems, {}, {L"#ns"});
    EXPECT_EQ(m_factory.Take(), Made("less", CssClassName(), {L".button"}));
    less.GetMixins(aItems, {MakeMemberProbe(L"#ns", pRule)}, {});
    EXPECT_EQ(m_factory.Take(), Made("less", CssClassName(), {L".button", L".top-mixin"}));
    less.GetVariables(aItems, {MakeMemberProbe(L"#ns", pRule)});
    EXPECT_EQ(m_factory.Take(), Made("less", css.m_pLess->m_pVariable, {L"@ns-var", L"@top"}));
    EXPECT_EQ(aItems.size(), 14u);
}

// Random CSS tables (names from small pools, so that repeats are common; browsers between
// entries and inside values; pseudo-classes, keys and tags among the properties), written out and
// read back, against what the table says by the reader's rules.
TEST_F(StyleSheetTablesTest, RandomTablesReadBackAsTheirModelSays)
{
    std::mt19937 random(20261221);
    const auto Pick = [&](int n) { return int(random() % unsigned(n)); };
    const char* const aBrowserPool[] = {"ie6", "ie7", "ie8", "ie9", "ie10", "ie11", "op", "ffx", "chr", "saf", "ie5"};
    const std::map<std::string, CStrings> expansions = {
        {"ie6", {L"ie7", L"ie8", L"ie9", L"ie10", L"ie11"}},
        {"ie7", {L"ie8", L"ie9", L"ie10", L"ie11"}},
        {"ie8", {L"ie9", L"ie10", L"ie11"}},
        {"ie9", {L"ie10", L"ie11"}}};
    for (int nRound = 0; nRound < 60; ++nRound)
    {
        std::string sXml = "<root>";
        std::map<std::wstring, CSSAttributeEntry> properties;
        std::vector<CSSNamedEntry> aPseudo, aKeys;
        CStrings aTags;
        // Writes a few browsers and gives what an entry holding them reports.
        const auto Browsers = [&]()
        {
            CStrings aReported;
            for (int b = Pick(3); b > 0; --b)
            {
                const std::string sName = aBrowserPool[Pick(int(std::size(aBrowserPool)))];
                sXml += "<browser name=\"" + sName + "\"/>";
                aReported.push_back(Win::FromUtf8(sName));
                if (const auto it = expansions.find(sName); it != expansions.end())
                    aReported.insert(aReported.end(), it->second.begin(), it->second.end());
            }
            return aReported;
        };
        for (int n = 1 + Pick(10); n > 0; --n)
        {
            const int nKind = Pick(6);
            const std::string sName = std::to_string(Pick(5));
            if (nKind == 0)
            {
                CSSAttributeEntry entry{L"p" + Win::FromUtf8(sName), {}, {}};
                sXml += "<attribute name=\"p" + sName + "\">";
                for (int v = Pick(4); v > 0; --v)
                {
                    const bool bInherit = Pick(4) == 0;
                    const std::string sValue = bInherit ? "inherit" : "v" + std::to_string(Pick(3));
                    const std::string sNo = Pick(2) ? aBrowserPool[Pick(int(std::size(aBrowserPool)))] : "";
                    sXml += "<value name=\"" + sValue + "\"" + (sNo.empty() ? "" : " no=\"" + sNo + "\"") + ">";
                    const CStrings aInside = Browsers();
                    sXml += "</value>";
                    entry.aValues.emplace_back(Win::FromUtf8(sValue), Win::FromUtf8(sNo) + (bInherit ? L"ie6ie7" : L""));
                    entry.aBrowsers.insert(entry.aBrowsers.end(), aInside.begin(), aInside.end());
                    const CStrings aAfter = Browsers();
                    entry.aBrowsers.insert(entry.aBrowsers.end(), aAfter.begin(), aAfter.end());
                }
                sXml += "</attribute>";
                properties.try_emplace(entry.sName, entry);
            }
            else if (nKind == 1 || nKind == 2)
            {
                auto& aList = nKind == 1 ? aPseudo : aKeys;
                const char* pszElement = nKind == 1 ? "pseudoclass" : "key";
                sXml += std::string("<") + pszElement + " name=\":" + sName + "\">";
                aList.push_back({L":" + Win::FromUtf8(sName), Browsers()});
                sXml += std::string("</") + pszElement + ">";
            }
            else if (nKind == 3)
            {
                sXml += "<tag name=\"t" + sName + "\"/>";
                aTags.push_back(L"t" + Win::FromUtf8(sName));
            }
            else if (nKind == 4)
                Browsers(); // between entries: nobody's
            else
                sXml += "<other name=\"p" + sName + "\"><browser name=\"op\"/></other>";
        }
        sXml += "</root>";
        Write("css_ac.xml", sXml);
        Write("html.xml", "<root><tag name=\"html\"/></root>");
        aTags.push_back(L"html");
        SCOPED_TRACE(sXml);
        CCSSAttributesLoader css(&m_app, &m_factory, &m_regions);
        ASSERT_EQ(css.GetAttributeMap(), properties);
        ASSERT_EQ(css.GetPseudoClassEntries(), aPseudo);
        ASSERT_EQ(css.GetKeyEntries(), aKeys);
        ASSERT_EQ(css.GetTagNames(), aTags);
        for (const auto& entry : aPseudo)
        {
            const auto first = std::find_if(aPseudo.begin(), aPseudo.end(), [&](const auto& e) { return e.sName == entry.sName; });
            EXPECT_EQ(css.GetPseudoClassInfo(entry.sName), *first);
        }
        ASSERT_TRUE(Boxes().empty());
    }
}

} // namespace StyleSheetTablesTest
