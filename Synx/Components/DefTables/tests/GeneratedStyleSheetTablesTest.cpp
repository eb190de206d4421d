// The committed style-sheet tables of the program's Data folder, read by the real readers: each
// reads whole, without a report, and holds facts known of CSS, the browsers, Sass, LESS and HTML.
#include "Synx/Components/DefTables/tests/DefTablesFixture.h"

#include "Lib/xml/XmlParser.h"
#include "Synx/Components/DefTables/CSSDefTables.h"
#include "Synx/Components/DefTables/StyleSheetACLoaders.h"
#include "Win/CharType.h"

#include <algorithm>
#include <set>

using namespace DefTablesTest;
using namespace QM::SyntaxParser;

namespace GeneratedStyleSheetTablesTest
{

const char* const kStyleSheetTables[] = {"css_ac.xml", "html.xml", "scssac.xml", "lessac.xml"};

class GeneratedStyleSheetTablesTest : public CCommittedTablesFixture
{
protected:
    GeneratedStyleSheetTablesTest()
        : CCommittedTablesFixture({std::begin(kStyleSheetTables), std::end(kStyleSheetTables)})
    {
    }
    static bool Has(const std::vector<std::wstring>& aNames, const std::wstring& sName)
    {
        return std::find(aNames.begin(), aNames.end(), sName) != aNames.end();
    }
};

TEST_F(GeneratedStyleSheetTablesTest, EveryTableIsWellFormed)
{
    for (const char* pszFile : kStyleSheetTables)
    {
        QM::XML::CXmlParser parser;
        EXPECT_NO_THROW(parser.LoadFile(Source(pszFile))) << pszFile;
    }
}

TEST_F(GeneratedStyleSheetTablesTest, ThePropertiesTheirValuesBrowsersAndPseudoClassesAreThere)
{
    std::vector<std::wstring> aReports;
    CCSSAttributesLoader css(&m_app, &m_factory, &m_regions,
                             [&](const std::wstring& sMessage) { aReports.push_back(sMessage); });
    EXPECT_TRUE(aReports.empty());

    CACItemList aItems;
    css.GetValues(aItems, L"display");
    std::vector<std::wstring> aValues;
    for (const SMadeEntry& entry : m_factory.Take())
        aValues.push_back(entry.sText);
    EXPECT_TRUE(Has(aValues, L"flex"));
    EXPECT_TRUE(Has(aValues, L"inline-block"));
    EXPECT_EQ(aValues.back(), L"!important");

    const CSSAttributeEntry borderTopColor = css.GetAttributeInfo(L"border-top-color");
    EXPECT_EQ(borderTopColor.sName, L"border-top-color");
    EXPECT_GE(std::set<std::wstring>(borderTopColor.aBrowsers.begin(), borderTopColor.aBrowsers.end()).size(), 4u);

    EXPECT_EQ(css.GetPseudoClassInfo(L"hover").sName, L"hover");
    EXPECT_FALSE(css.GetPseudoClassInfo(L"hover").aBrowsers.empty());

    // Every property is written in lower case: the lookups lower the name they are given.
    for (const auto& [sName, entry] : css.GetAttributeMap())
        EXPECT_EQ(sName, Win::ToLowerCase(sName)) << Win::ToUtf8(sName);
    // Only the first supporting version of Internet Explorer is written; the reader adds the rest.
    for (const auto& [sName, entry] : css.GetAttributeMap())
        EXPECT_LE(std::count(entry.aBrowsers.begin(), entry.aBrowsers.end(), L"ie11"), 1) << Win::ToUtf8(sName);
}

TEST_F(GeneratedStyleSheetTablesTest, TheElementNamesComeFromTheHtmlTable)
{
    CCSSAttributesLoader css(&m_app, &m_factory, &m_regions);
    EXPECT_TRUE(Has(css.GetTagNames(), L"div"));
    EXPECT_TRUE(Has(css.GetTagNames(), L"input"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GeneratedStyleSheetTablesTest, ScssAndLessOfferTheirBuiltInFunctionsAndAtRules)
{
    CCodeStructureTree<CPhpMember> scssTree, lessTree;
    CSCSSACLoaders scss(&scssTree, &m_regions, &m_factory, &m_app);
    CLESSACLoaders less(&lessTree, &m_regions, &m_factory, &m_app);
    EXPECT_TRUE(Has(scss.GetFunctionNames(), L"map-get"));
    EXPECT_FALSE(scss.GetAtRuleNames().empty());
    EXPECT_TRUE(Has(less.GetFunctionNames(), L"darken"));
    EXPECT_FALSE(less.GetAtRuleNames().empty());
}

} // namespace GeneratedStyleSheetTablesTest
