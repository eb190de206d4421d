// The HTML element tables: small files of the tests' own that show each rule of the format, a
// file that is missing or broken (reported once, the tables empty, the code model's start-up
// going on), names that would break or change a query were they pasted into one, and facts of
// the committed Data/html.xml.
#include "Synx/Components/DefTables/tests/DefTablesFixture.h"

#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Synx/Components/DefTables/HtmlACItemsKeeper.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"

#include <algorithm>

using namespace DefTablesTest;
using namespace QM::SyntaxParser;

namespace
{

using TNames = std::vector<std::wstring>;

TNames Names(const CHtmlItemList& aItems)
{
    TNames aNames;
    for (IHtmlACItem* pItem : aItems)
        aNames.push_back(pItem->GetName());
    return aNames;
}

bool Holds(const CHtmlItemList& aItems, const std::wstring& sName)
{
    const TNames aNames = Names(aItems);
    return std::find(aNames.begin(), aNames.end(), sName) != aNames.end();
}

// The path of open elements, outermost first, as the completion hands it over.
CScopePath PathOf(std::initializer_list<const wchar_t*> aNames)
{
    CScopePath aPath;
    int x = 0;
    for (const wchar_t* pName : aNames)
        aPath.emplace_back(pName, nullptr, x, 0, x + 5, 0, 1), x += 5;
    return aPath;
}

// An icon handle the tables only hand on; never drawn.
Win::HICON const kEventIcon = reinterpret_cast<Win::HICON>(0x51);

// Every rule of the format in one small file.
const char* const kTables = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <elementsgroup name="mouse">
    <element name="onpress" description="event"><element name="ignored-value"/></element>
    <element name="shared" description="event"><element name="first"/></element>
  </elementsgroup>
  <elementsgroup name="keys">
    <element name="shared"><element name="second"/></element>
    <element name="accesskey"/>
  </elementsgroup>
  <globalattrs>
    <attr name="dir"><val name="ltr"/><val name="rtl"/></attr>
    <attr name="title"/>
  </globalattrs>
  <tag name="html"><ref name="head"/><ref name="body"/></tag>
  <tag name="head"><ref name="title"/></tag>
  <tag name="title"/>
  <tag name="body"><ref name="main"/><groupref name="flow"/></tag>
  <tag name="main"><groupref name="flow"/></tag>
  <tag name="p">
    <attr name="align"><val name="left"/></attr>
    <groupref name="phrasing"/>
  </tag>
  <attr name="late"><val name="after-the-tag"/></attr>
  <tag name="a"><attr name="href"/><groupref name="transparent"/></tag>
  <tag name="span"><groupref name="phrasing"/></tag>
  <tag name="div"><groupref name="flow"/><elementsgroupref name="mouse"/><elementsgroupref name="keys"/></tag>
  <tag name="button"><elementsgroupref name="keys"/><groupref name="nosuchgroup"/><ref name="nosuchtag"/></tag>
  <tag name="input">
    <attr name="type"><val name="text"/><val name="checkbox"/></attr>
    <attr name="DIR"><val name="own"/></attr>
  </tag>
  <group name="flow"><ref name="p"/><ref name="div"/><ref name="a"/><ref name="SPAN"/><ref name="ghost"/></group>
  <group name="phrasing"><ref name="span"/><ref name="a"/></group>
  <event name="onclick"/>
  <event name="onload"/>
</root>
)";

class HtmlTablesTest : public CDefTablesFixture
{
protected:
    std::unique_ptr<CHtmlACItemsKeeper> Read(const std::string& sXml)
    {
        Write("html.xml", sXml);
        m_aReports.clear();
        return std::make_unique<CHtmlACItemsKeeper>(DataPath("html.xml"), kEventIcon,
                                                    [this](const std::wstring& s) { m_aReports.push_back(s); });
    }

    TNames m_aReports;
};

TEST_F(HtmlTablesTest, WhatATagHoldsComesFromItsRefsThenItsGroupsFoundIgnoringCase)
{
    auto pTables = Read(kTables);
    ASSERT_TRUE(pTables->IsLoaded());
    EXPECT_TRUE(m_aReports.empty());
    struct SCase
    {
        const char* pName;
        CScopePath path;
        TNames expected;
    };
    const SCase aCases[] = {
        {"a tag written in capitals", PathOf({L"HTML", L"BODY"}), {L"main", L"p", L"div", L"a", L"span"}},
        {"a group's ref in capitals names the tag; an unknown one is left out", PathOf({L"main"}),
         {L"p", L"div", L"a", L"span"}},
        {"transparent inside p: what p allows", PathOf({L"div", L"p", L"a"}), {L"span", L"a"}},
        {"transparent at the top: the flow members", PathOf({L"a"}), {L"p", L"div", L"a", L"span"}},
        {"transparent twice over", PathOf({L"p", L"a", L"a"}), {L"span", L"a"}},
        {"an unknown element: the flow members", PathOf({L"div", L"blink"}), {L"p", L"div", L"a", L"span"}},
        {"the empty path: the flow members", {}, {L"p", L"div", L"a", L"span"}},
        {"unknown refs and groups add nothing", PathOf({L"button"}), {}},
        {"a tag without content", PathOf({L"title"}), {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(Names(pTables->GetAllowedTags(c.path)), c.expected);
    }
    // The child tags follow no "transparent": a tag and its named groups alone.
    EXPECT_EQ(Names(pTables->GetChildTags(L"P")), (TNames{L"span", L"a"}));
    EXPECT_EQ(Names(pTables->GetChildTags(L"a")), TNames{});
    // The root list: html, what html holds by name and what body holds by name (not its groups).
    const TNames aRoot = {L"html", L"head", L"body", L"main"};
    EXPECT_EQ(Names(pTables->GetChildTags(L"")), aRoot);
    EXPECT_EQ(Names(pTables->GetChildTags(L"nosuchtag")), aRoot);
}

TEST_F(HtmlTablesTest, AttributesAreTheGlobalOnesTheTagsOwnAndTheEvents)
{
    auto pTables = Read(kTables);
    // An attr after a tag, outside any globalattrs, is the tag's.
    EXPECT_EQ(Names(pTables->GetAttributes(L"p")), (TNames{L"dir", L"title", L"align", L"late", L"onclick", L"onload"}));
    EXPECT_EQ(Names(pTables->GetAttributeValues(L"p", L"late")), TNames{L"after-the-tag"});
    // Only the first element group a tag names counts.
    EXPECT_EQ(Names(pTables->GetAttributes(L"DIV")),
              (TNames{L"dir", L"title", L"onpress", L"shared", L"onclick", L"onload"}));
    EXPECT_EQ(Names(pTables->GetAttributes(L"nosuchtag")), TNames{});

    // Two element groups naming one attribute share the entry; its kind and values are the
    // first group's.
    const CHtmlItemList aDiv = pTables->GetAttributes(L"div");
    const CHtmlItemList aButton = pTables->GetAttributes(L"button");
    const auto find = [](const CHtmlItemList& a, const wchar_t* pName) {
        auto it = std::find_if(a.begin(), a.end(), [&](IHtmlACItem* p) { return p->GetName() == pName; });
        return it == a.end() ? nullptr : *it;
    };
    ASSERT_NE(find(aDiv, L"shared"), nullptr);
    EXPECT_EQ(find(aDiv, L"shared"), find(aButton, L"shared"));
    EXPECT_EQ(find(aDiv, L"shared")->GetIcon(), kEventIcon);
    EXPECT_EQ(Names(pTables->GetAttributeValues(L"button", L"shared")), TNames{L"first"});
    EXPECT_EQ(find(aButton, L"accesskey")->GetIcon(), nullptr);
    // Event attributes carry the icon and the attribute kind; others no icon.
    IHtmlACItem* pClick = find(aDiv, L"onclick");
    ASSERT_NE(pClick, nullptr);
    EXPECT_EQ(pClick->GetIcon(), kEventIcon);
    EXPECT_EQ(pClick->GetKind(), L"TagAttrName");
    EXPECT_EQ(find(aDiv, L"dir")->GetIcon(), nullptr);
    EXPECT_EQ(find(aDiv, L"dir")->GetKind(), L"TagAttrName");
    EXPECT_EQ(pTables->GetChildTags(L"html").front()->GetKind(), L"TagName");
    EXPECT_EQ(pTables->GetAttributeValues(L"input", L"type").front()->GetKind(), L"TagAttrValue");
}

TEST_F(HtmlTablesTest, AttributeValuesComeFromTheTagThenTheGlobalsOrByExactNameForUnknownTags)
{
    auto pTables = Read(kTables);
    struct SCase
    {
        const wchar_t* pTag;
        const wchar_t* pAttr;
        TNames expected;
    };
    const SCase aCases[] = {
        {L"input", L"type", {L"text", L"checkbox"}},
        {L"INPUT", L"TYPE", {L"text", L"checkbox"}},
        // The tag's own before the global one, names ignoring case.
        {L"input", L"dir", {L"own"}},
        {L"p", L"Dir", {L"ltr", L"rtl"}},
        {L"p", L"type", {}},
        // An event of the events list is never asked for values.
        {L"p", L"onclick", {}},
        // Unknown tag: the attribute of exactly that name, wherever it was read.
        {L"blink", L"dir", {L"ltr", L"rtl"}},
        {L"blink", L"DIR", {L"own"}},
        {L"blink", L"Dir", {}},
        {L"blink", L"shared", {L"first"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(std::wstring(c.pTag) + L"." + c.pAttr));
        EXPECT_EQ(Names(pTables->GetAttributeValues(c.pTag, c.pAttr)), c.expected);
    }
}

TEST_F(HtmlTablesTest, WithoutHtmlBodyOrFlowTheListsAreEmpty)
{
    auto pTables = Read(R"(<root><tag name="p"><groupref name="phrasing"/></tag>
        <group name="phrasing"><ref name="p"/></group></root>)");
    ASSERT_TRUE(pTables->IsLoaded());
    EXPECT_EQ(Names(pTables->GetChildTags(L"")), TNames{});
    EXPECT_EQ(Names(pTables->GetAllowedTags({})), TNames{});
    EXPECT_EQ(Names(pTables->GetAllowedTags(PathOf({L"blink"}))), TNames{});
    EXPECT_EQ(Names(pTables->GetAllowedTags(PathOf({L"p"}))), TNames{L"p"});
}

TEST_F(HtmlTablesTest, NamesAreComparedNeverPastedIntoAQuery)
{
    // Names that would end a quoted query string, add a predicate or select the whole file.
    auto pTables = Read(R"(<root>
  <tag name="x&quot;]|//tag[@name=&quot;p"><ref name="q&apos;s"/><groupref name="g&quot; or &quot;1&quot;=&quot;1"/>
    <elementsgroupref name="e]/../*[&quot;"/></tag>
  <tag name="q's"/>
  <tag name="p"><ref name="q's"/></tag>
  <group name="g&quot; or &quot;1&quot;=&quot;1"><ref name="p"/></group>
  <group name="other"><ref name="x&quot;]|//tag[@name=&quot;p"/></group>
  <elementsgroup name="e]/../*[&quot;"><element name="a&quot;b"><element name="v&quot;"/></element></elementsgroup>
</root>)");
    ASSERT_TRUE(pTables->IsLoaded());
    EXPECT_TRUE(m_aReports.empty());
    const std::wstring sOdd = L"x\"]|//tag[@name=\"p";
    EXPECT_EQ(Names(pTables->GetChildTags(sOdd)), (TNames{L"q's", L"p"}));
    EXPECT_EQ(Names(pTables->GetChildTags(L"p")), TNames{L"q's"});
    EXPECT_EQ(Names(pTables->GetAttributes(sOdd)), TNames{L"a\"b"});
    EXPECT_EQ(Names(pTables->GetAttributeValues(sOdd, L"a\"b")), TNames{L"v\""});
}

TEST_F(HtmlTablesTest, AMissingOrBrokenFileIsReportedOnceAndLeavesTheTablesEmpty)
{
    struct SCase
    {
        const char* pName;
        const char* pXml;
    };
    const SCase aCases[] = {
        {"missing", nullptr},
        // Broken after a whole tag and group: nothing of what came before is kept.
        {"not well-formed", "<root><tag name=\"p\"/><group name=\"flow\"><ref name=\"p\"/></group><tag name=\"div\">"},
        {"empty", ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        std::filesystem::remove(m_folder.Path() + "/Data/html.xml");
        if (c.pXml)
            Write("html.xml", c.pXml);
        TNames aReports;
        CHtmlACItemsKeeper tables(DataPath("html.xml"), kEventIcon,
                                  [&](const std::wstring& s) { aReports.push_back(s); });
        ASSERT_EQ(aReports.size(), 1u);
        EXPECT_NE(aReports[0].find(L"html.xml"), std::wstring::npos) << Win::ToUtf8(aReports[0]);
        EXPECT_FALSE(tables.IsLoaded());
        EXPECT_EQ(tables.GetTagCount(), 0u);
        EXPECT_EQ(Names(tables.GetAllowedTags(PathOf({L"p"}))), TNames{});
        EXPECT_EQ(Names(tables.GetChildTags(L"")), TNames{});
        EXPECT_EQ(Names(tables.GetAttributes(L"p")), TNames{});
        EXPECT_TRUE(tables.GetAttributeValues(L"p", L"dir").empty());
    }
}

// The program's code model over a program folder whose Data has no html.xml: one box names the
// file, and the code model's later start-up steps still ran.
class CRegionsParser : public QM::Testing::CParserComponentStub
{
public:
    CDefRegions* GetDefRegions() override { return &m_regions; }
    CDefRegions m_regions;
};

TEST_F(HtmlTablesTest, TheCodeModelReportsAMissingFileOnceAndComesUpWhole)
{
    CRegionsParser parser;
    CPhpCodeStructure model;
    model.Init(&m_app, &parser);
    const TNames aBoxes = Boxes();
    const auto nHtml = std::count_if(aBoxes.begin(), aBoxes.end(),
                                     [](const std::wstring& s) { return s.find(L"html.xml") != std::wstring::npos; });
    EXPECT_EQ(nHtml, 1);
    ASSERT_NE(model.GetHtmlACItemsKeeper(), nullptr);
    EXPECT_TRUE(model.GetHtmlACItemsKeeper()->GetAllowedTags({}).empty());
    // The steps after the tables: the members getter and its tables, the project hook.
    EXPECT_NE(model.GetMembersGetter(), nullptr);
    EXPECT_TRUE(model.IsInitialised());
}

#ifdef QM_SOURCE_ROOT
class CommittedHtmlTablesTest : public CCommittedTablesFixture
{
protected:
    CommittedHtmlTablesTest() : CCommittedTablesFixture({"html.xml"}) {}
};

TEST_F(CommittedHtmlTablesTest, TheCommittedFileHoldsWhatTheCompletionReliesOn)
{
    TNames aReports;
    CHtmlACItemsKeeper tables(Source("html.xml"), kEventIcon, [&](const std::wstring& s) { aReports.push_back(s); });
    ASSERT_TRUE(tables.IsLoaded());
    EXPECT_TRUE(aReports.empty());
    const CHtmlItemList aInP = tables.GetAllowedTags(PathOf({L"body", L"p"}));
    EXPECT_TRUE(Holds(aInP, L"span") && Holds(aInP, L"a") && Holds(aInP, L"br"));
    EXPECT_FALSE(Holds(aInP, L"div"));
    EXPECT_FALSE(Holds(aInP, L"p"));
    EXPECT_TRUE(Holds(tables.GetAllowedTags(PathOf({L"body", L"ul"})), L"li"));
    EXPECT_FALSE(Holds(tables.GetAllowedTags(PathOf({L"body", L"ul"})), L"div"));
    EXPECT_TRUE(Holds(tables.GetAllowedTags(PathOf({L"body", L"div"})), L"div"));
    // a inside p holds what p holds.
    EXPECT_FALSE(Holds(tables.GetAllowedTags(PathOf({L"p", L"a"})), L"div"));
    EXPECT_TRUE(Holds(tables.GetAllowedTags(PathOf({L"div", L"a"})), L"div"));
    EXPECT_TRUE(Holds(tables.GetAttributeValues(L"input", L"type"), L"checkbox"));
    EXPECT_TRUE(Holds(tables.GetAttributeValues(L"a", L"target"), L"_blank") ||
                Holds(tables.GetAttributeValues(L"form", L"method"), L"post"));
    const CHtmlItemList aRoot = tables.GetChildTags(L"");
    EXPECT_FALSE(aRoot.empty());
    EXPECT_TRUE(Holds(aRoot, L"html") && Holds(aRoot, L"body"));
    const CHtmlItemList aAttrs = tables.GetAttributes(L"img");
    EXPECT_TRUE(Holds(aAttrs, L"src") && Holds(aAttrs, L"alt") && Holds(aAttrs, L"class") && Holds(aAttrs, L"onclick"));
    // Every name is one a document can hold: no quote, no blank.
    for (const wchar_t* pTag : {L"p", L"input", L"a", L"div", L"select"})
        for (IHtmlACItem* pAttr : tables.GetAttributes(pTag))
        {
            EXPECT_EQ(pAttr->GetName().find_first_of(L"\" "), std::wstring::npos);
            for (IHtmlACItem* pValue : tables.GetAttributeValues(pTag, pAttr->GetName()))
                EXPECT_NE(pValue->GetName(), L"Select Color...");
        }
}
#endif

} // namespace
